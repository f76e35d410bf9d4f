/*
 * Pins down the text in which channel addresses and identifiers are stored, and the search for the
 * channel that belongs to a url. Addresses and identifiers are checked in both directions, because
 * text that is written must read back as the same value. Text that cannot be read gives no
 * address, but it gives a new identifier.
 */
#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"

#include "PersistenceTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace persistence_test;

namespace {

TEST(ChannelStoredForm, defaultAndCustomAddressesRoundTrip)
{
    // A default address is stored as its name behind the app's own scheme, a custom one as its
    // plain text. The last row shows that a custom address needs no scheme.
    const QList<std::pair<ChannelURL, QString>> cases{
        {ChannelURL::defaultURL("HULU_URL"), "lumivastStreaming://HULU_URL"},
        {ChannelURL::defaultURL("PARAMOUNTPLUS_PLUS"), "lumivastStreaming://PARAMOUNTPLUS_PLUS"},
        {ChannelURL::custom(url("https://www.example.com/a?b=c#d")), "https://www.example.com/a?b=c#d"},
        {ChannelURL::custom(url("netflix.com")), "netflix.com"},
    };
    for (const auto& [channelURL, stored] : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(storedURLString(channelURL), stored);
        EXPECT_EQ(channelURLFromStoredString(stored), channelURL);
    }
    // The name takes the place of the host in the stored url, so one with spaces or an empty one
    // has no stored form.
    EXPECT_EQ(storedURLString(ChannelURL::defaultURL("NOT A HOST")), std::nullopt);
    EXPECT_EQ(storedURLString(ChannelURL::defaultURL("")), std::nullopt);
}

TEST(ChannelStoredForm, onlyTheExactSchemeMarksADefaultAddress)
{
    // Schemes normally ignore case, but here the spelling decides: any other capitals make the
    // text a custom address.
    EXPECT_EQ(channelURLFromStoredString("LumivastStreaming://HULU_URL"),
              ChannelURL::custom(url("LumivastStreaming://HULU_URL")));
    EXPECT_EQ(channelURLFromStoredString("lumivaststreaming://HULU_URL"),
              ChannelURL::custom(url("lumivaststreaming://HULU_URL")));
    // The app's scheme without a host is unreadable; it does not fall back to a custom address.
    for (const QString unreadable : {"", "not a url", "lumivastStreaming:", "lumivastStreaming:///path"})
        EXPECT_EQ(channelURLFromStoredString(unreadable), std::nullopt) << unreadable.toStdString();
}

TEST(ChannelStoredForm, identifiersAreUpperCaseUuidText)
{
    const QUuid id = QUuid::fromString(QStringLiteral("3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69"));
    EXPECT_EQ(uuidText(id), "3B5A0C7E-8F3C-4A51-9A4E-1F2D3C4B5A69");
    EXPECT_EQ(uuidFromText("3B5A0C7E-8F3C-4A51-9A4E-1F2D3C4B5A69"), id);
    EXPECT_EQ(uuidFromText("3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69"), id);
    EXPECT_EQ(uuidFromText("{3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69}"), id);
    // Braces are accepted only as a pair, and neither a short text nor a leading space is
    // tolerated.
    for (const QString other : {"{3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69", "3b5a0c7e-8f3c-4a51-9a4e-1f2d3c4b5a69}", "",
                                "3B5A0C7E", " 3B5A0C7E-8F3C-4A51-9A4E-1F2D3C4B5A69"}) {
        const QUuid fresh = uuidFromText(other);
        EXPECT_FALSE(fresh.isNull());
        // Reading the same bad text twice gives two different identifiers, so channels with
        // damaged ids do not end up sharing one.
        EXPECT_NE(fresh, uuidFromText(other));
    }
}

struct SiteCase {
    const char* url;
    const char* found; // channel name, or null for none
};

TEST(ChannelStoredForm, aUrlFindsTheChannelOfItsSite)
{
    // The Hulu channel stores only a name; this supplies the real address its site is compared by.
    const SiteURLLocalization us{"US", platform::Bundle::main()};
    // The first and last channels share site and path. The earlier one must win, so "Second watch"
    // is never an expected result.
    const QList<Channel> channels{
        customChannel("Watch", 0, "https://www.example.co.uk/watch"),
        customChannel("Root", 1, "https://other.example.org"),
        customChannel("Local", 2, "http://192.168.1.20/tv"),
        {3, std::nullopt, QUuid::createUuid(), "Hulu", ChannelURL::defaultURL("HULU_URL")},
        customChannel("Second watch", 4, "https://example.co.uk/watch"),
    };
    const QList<SiteCase> cases{
        {"https://m.example.co.uk", "Watch"},
        {"https://example.co.uk/watch", "Watch"},
        {"https://example.co.uk/other", nullptr},
        {"https://other.example.org/", "Root"},
        {"https://www.other.example.org/page", nullptr},
        {"https://www.hulu.com/", "Hulu"},
        {"https://secure.hulu.com", "Hulu"},
        {"http://192.168.1.20/tv", "Local"},
        {"http://192.168.1.20", "Local"},
        // Hosts without a registrable domain are the same site only when they are the same host.
        {"http://192.168.1.21/tv", nullptr},
        {"https://co.uk", nullptr},
        {"file:///tmp/movie.mp4", nullptr},
        {"https://unknown.example.net", nullptr},
    };
    for (const SiteCase& test : cases) {
        SCOPED_TRACE(test.url);
        const std::optional<Channel> found = channelMatchingSite(url(test.url), channels, us);
        if (test.found) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->name, test.found);
        } else {
            // The streamed text is evaluated only when the check fails, that is, when a channel
            // was found, so reading its name is valid there.
            EXPECT_FALSE(found) << found->name.toStdString();
        }
    }
}

} // namespace
