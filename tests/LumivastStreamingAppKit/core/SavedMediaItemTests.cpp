/*
 * Builds a SavedMediaItem from each identifier in a table and checks which of them
 * justWatchReference turns into an identifier and a media type.
 */
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

TEST(SavedMediaItem, justWatchReferenceReadsTheIdentifierAndMediaType)
{
    struct Case {
        QString id;
        std::optional<JustWatchReference> reference;
    };
    // Parameter names match in any case, the first of a repeated name counts, and percent escapes
    // are decoded. "identifier=" is present but empty and gives "", while a bare "identifier" has
    // no value and gives nothing, even with "identifier=2" after it. The scheme must be lower case
    // "justwatch".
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
        // The extra parentheses keep the commas of the braced initialiser from splitting the
        // macro's arguments.
        EXPECT_EQ((SavedMediaItem{c.id, "Title", std::nullopt}.justWatchReference()), c.reference);
    }
}

} // namespace
