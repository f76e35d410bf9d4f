/*
 * Checks how a clip's external id becomes a still address and a player address, and when it
 * becomes none. Most cases pass fixed example roots; the last reads them from environment
 * variables through MediaClipAddresses::standard().
 */
#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"
#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItemViewModel.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

MediaClipAddresses exampleAddresses()
{
    // Different hosts and schemes, so a still built from the player's root, or the reverse, fails
    // the comparison.
    return {tavrin::ServiceRoot::fromString("http://stills.example.com"),
            tavrin::ServiceRoot::fromString("https://player.example.com")};
}

tavrin::MediaClip clip(const QString& externalId)
{
    return {"trailer", "videos", externalId};
}

QString text(const std::optional<platform::Url>& url)
{
    // A missing address turns into text that no expected address equals, so a failure prints
    // readably.
    return url ? url->absoluteString() : QStringLiteral("<none>");
}

} // namespace

TEST(MediaClipAddresses, theStillIsPlainHttpAndThePlayerHttpsWithAutoplay)
{
    EXPECT_EQ(text(mediaClipStillURL(clip("abc"), exampleAddresses())), "http://stills.example.com/vi/abc/mqdefault.jpg");
    EXPECT_EQ(text(mediaClipPlayerURL(clip("abc"), exampleAddresses())), "https://player.example.com/embed/abc?autoplay=1");
    EXPECT_EQ(text(MediaClipCollectionViewItemViewModel(clip("abc"), exampleAddresses()).thumbnailURL()),
              "http://stills.example.com/vi/abc/mqdefault.jpg");
}

TEST(MediaClipAddresses, onlyIdsOfLettersDigitsUnderscoreAndDashFormAddresses)
{
    // The rejected ids would otherwise alter the path, query, fragment or host. "abc%2F" shows
    // that an escaped slash is refused as well, and "é" that letters means ASCII ones.
    const QList<std::pair<QString, bool>> rows = {
        {"dQw-4_w9WgXcQ", true}, {"A", true},          {"", false},           {"..", false},
        {"a/b", false},          {"a?x=1", false},     {"a#b", false},        {"a b", false},
        {"../../admin", false},  {"abc%2F", false},    {"é", false},          {"a@evil.example", false},
    };
    for (const auto& [id, valid] : rows) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(isValidClipExternalId(id), valid);
        EXPECT_EQ(mediaClipStillURL(clip(id), exampleAddresses()).has_value(), valid);
        EXPECT_EQ(mediaClipPlayerURL(clip(id), exampleAddresses()).has_value(), valid);
    }
}

TEST(MediaClipAddresses, theHostsAreSettingsWithPlaceholders)
{
    {
        // Confined to this block so that the checks after it do not see these two values.
        test::ScopedEnvironment still("LUMIVAST_CLIP_STILL_URL", "http://127.0.0.1:8123");
        test::ScopedEnvironment player("LUMIVAST_CLIP_PLAYER_URL", "http://127.0.0.1:8124");
        EXPECT_EQ(text(mediaClipStillURL(clip("x"), MediaClipAddresses::standard())), "http://127.0.0.1:8123/vi/x/mqdefault.jpg");
        EXPECT_EQ(text(mediaClipPlayerURL(clip("x"), MediaClipAddresses::standard())),
                  "http://127.0.0.1:8124/embed/x?autoplay=1");
    }
    test::ScopedEnvironment noStill("LUMIVAST_CLIP_STILL_URL", "");
    const MediaClipAddresses standard = MediaClipAddresses::standard();
    // Stops the test here if either root is absent, since the next lines dereference both.
    ASSERT_TRUE(standard.still && standard.player);
    EXPECT_TRUE(standard.still->text().startsWith("http://"));
    EXPECT_TRUE(standard.player->text().startsWith("https://"));
    // Without roots, even a valid id gives no address.
    EXPECT_EQ(mediaClipStillURL(clip("x"), MediaClipAddresses{}), std::nullopt);
}
