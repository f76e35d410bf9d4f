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
    values.showTitle = std::move(showTitle);
    values.title = "Episode 1";
    values.posterURL = std::move(poster);
    return test::StubMediaItem(std::move(values));
}

TEST(SavedMediaItem, takesTheShowTitleOfAnEpisode)
{
    const std::optional<Url> poster = Url::fromString("https://images.example/poster/1.jpg");
    const SavedMediaItem episode = SavedMediaItem::fromMediaItem(discoveredTitle("The Show", poster));
    EXPECT_EQ(episode.id, "justwatch:///?jw_entity_id=ts1&identifier=1&mediatype=show");
    EXPECT_EQ(episode.title, "The Show");
    EXPECT_EQ(episode.posterURL, poster);

    const SavedMediaItem film = SavedMediaItem::fromMediaItem(discoveredTitle(std::nullopt, std::nullopt));
    EXPECT_EQ(film.title, "Episode 1");
    EXPECT_EQ(film.posterURL, std::nullopt);
}

TEST(SavedMediaItem, justWatchReferenceReadsTheIdentifierAndMediaType)
{
    struct Case {
        QString id;
        std::optional<JustWatchReference> reference;
    };
    const Case cases[] = {
        {"justwatch:///?jw_entity_id=&identifier=42&mediatype=show", JustWatchReference{"42", "show"}},
        {"justwatch:///?jw_entity_id=tm9&IDENTIFIER=7&MediaType=Movie", JustWatchReference{"7", "Movie"}},
        {"justwatch:///?identifier=1&identifier=2&mediatype=show", JustWatchReference{"1", "show"}},
        {"justwatch:///?identifier=a%20b&mediatype=show", JustWatchReference{"a b", "show"}},
        {"justwatch:///?identifier=&mediatype=show", JustWatchReference{"", "show"}},
        {"JustWatch:///?identifier=42&mediatype=show", std::nullopt},
        {"https://example.com/?identifier=42&mediatype=show", std::nullopt},
        {"/?identifier=42&mediatype=show", std::nullopt},
        {"justwatch:///?identifier=42", std::nullopt},
        {"justwatch:///?identifier&mediatype=show", std::nullopt},
        {"justwatch:///?identifier&identifier=2&mediatype=show", std::nullopt},
        {"justwatch:///", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ((SavedMediaItem{c.id, "Title", std::nullopt}.justWatchReference()), c.reference);
    }
}

} // namespace
