/*
 * Checks the equality of channels and of their addresses, and how an address is resolved. A
 * channel URL is either a key, looked up in a bundle's string tables for a region at the moment of
 * the call, or a custom URL that is returned as it is.
 */
#include "LumivastStreamingAppKit/core/Channel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

Url url(const QString& text)
{
    // Text that does not parse throws here and ends the test.
    return Url::fromString(text).value();
}

Channel hulu()
{
    // The id is fixed so that two calls give equal channels; a random one would make every
    // comparison fail.
    return {3, std::nullopt, QUuid::fromString(QStringLiteral("{3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69}")), "Hulu",
            ChannelURL::defaultURL("HULU_URL")};
}

TEST(Channel, isEqualOnlyWhenEveryFieldIs)
{
    EXPECT_EQ(hulu(), hulu());

    Channel moved = hulu();
    moved.index = 4;
    Channel withIcon = hulu();
    // The length is passed because the bytes include a zero, which would otherwise end the text
    // early.
    withIcon.iconImage = QByteArray("II*\0", 4);
    Channel withOtherIcon = withIcon;
    withOtherIcon.iconImage = QByteArray("MM\0*", 4);
    Channel renamed = hulu();
    renamed.name = "Hulu+";
    Channel other = hulu();
    other.id = QUuid::createUuid();
    Channel custom = hulu();
    custom.channelURL = ChannelURL::custom(url("https://www.hulu.com/"));

    // Each copy differs from the original in a single field.
    for (const Channel& changed : {moved, withIcon, renamed, other, custom})
        EXPECT_NE(changed, hulu());
    EXPECT_NE(withIcon, withOtherIcon);
    EXPECT_EQ(withIcon, Channel(withIcon));
}

TEST(ChannelURL, aKeyNeverEqualsACustomUrl)
{
    EXPECT_EQ(ChannelURL::defaultURL("HULU_URL"), ChannelURL::defaultURL("HULU_URL"));
    EXPECT_NE(ChannelURL::defaultURL("HULU_URL"), ChannelURL::defaultURL("NETFLIX_URL"));
    EXPECT_EQ(ChannelURL::custom(url("https://www.hulu.com/")), ChannelURL::custom(url("https://www.hulu.com/")));

    const SiteURLLocalization platformDefault{"US", platform::Bundle::main()};
    const std::optional<Url> resolved = ChannelURL::defaultURL("HULU_URL").url(platformDefault);
    ASSERT_TRUE(resolved);
    // Even a custom URL with the very address the key resolves to stays different from the key.
    EXPECT_NE(ChannelURL::custom(*resolved), ChannelURL::defaultURL("HULU_URL"));
    EXPECT_NE(ChannelURL::custom(url("HULU_URL")), ChannelURL::defaultURL("HULU_URL"));
}

TEST(ChannelURL, resolvesAKeyThroughTheRegionsTableOnEveryCall)
{
    QTemporaryDir root;
    const std::pair<QString, QByteArray> tables[] = {
        {"en-GB.lproj/SiteURL.strings", R"("NETFLIX_URL" = "https://gb.example/";)"},
        {"SiteURL.strings", R"("NETFLIX_URL" = "https://main.example/";)"},
    };
    for (const auto& [relative, line] : tables) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, at the end of each pass, before the bundle reads it.
        file.write(line);
    }
    const platform::Bundle bundle(root.path());
    const ChannelURL netflix = ChannelURL::defaultURL("NETFLIX_URL");

    EXPECT_EQ(netflix.url({"GB", bundle}), url("https://gb.example/"));
    // No table exists for SE, so the main one answers.
    EXPECT_EQ(netflix.url({"SE", bundle}), url("https://main.example/"));
    // A key found in no table is itself parsed as a URL. "two words" does not parse, so it gives
    // nothing.
    EXPECT_EQ(ChannelURL::defaultURL("HULU_URL").url({"GB", bundle}), url("HULU_URL"));
    EXPECT_EQ(ChannelURL::defaultURL("two words").url({"GB", bundle}), std::nullopt);
    // A custom URL keeps its text exactly.
    EXPECT_EQ(ChannelURL::custom(url("lumivastStreaming://NETFLIX_URL")).url({"GB", bundle}),
              url("lumivastStreaming://NETFLIX_URL"));
    EXPECT_EQ(netflix.key(), "NETFLIX_URL");
    EXPECT_EQ(ChannelURL::custom(url("https://a.example")).key(), std::nullopt);
}

} // namespace
