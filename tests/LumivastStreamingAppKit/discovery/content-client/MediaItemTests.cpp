/*
 * Checks how a catalogue title is turned into the record kept for saved media: the identifier and
 * poster are carried over, and the title shown is that of the show when there is one.
 */
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "support/StubMediaItem.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Url;

namespace {

// An episode of a show when it has a show title, else a film.
test::StubMediaItem discoveredTitle(std::optional<QString> showTitle, std::optional<Url> poster)
{
    test::MediaItemValues values;
    values.uniqueIdentifier = "justwatch:///?jw_entity_id=ts1&identifier=1&mediatype=show";
    // The title is "Episode 1" in both cases, so only the show title decides which of the two the
    // saved item carries.
    values.showTitle = std::move(showTitle);
    values.title = "Episode 1";
    values.posterURL = std::move(poster);
    return test::StubMediaItem(std::move(values));
}

TEST(SavedMediaItemOfACatalogueItem, takesTheShowTitleOfAnEpisode)
{
    const std::optional<Url> poster = Url::fromString("https://images.example/poster/1.jpg");
    const SavedMediaItem episode = savedMediaItem(discoveredTitle("The Show", poster));
    EXPECT_EQ(episode.id, "justwatch:///?jw_entity_id=ts1&identifier=1&mediatype=show");
    EXPECT_EQ(episode.title, "The Show");
    EXPECT_EQ(episode.posterURL, poster);

    // With no show title the item's own title is used, and a missing poster stays missing.
    const SavedMediaItem film = savedMediaItem(discoveredTitle(std::nullopt, std::nullopt));
    EXPECT_EQ(film.title, "Episode 1");
    EXPECT_EQ(film.posterURL, std::nullopt);
}

} // namespace
