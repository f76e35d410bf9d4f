/*
 * Checks what a title reports when it is built from a decoded catalogue record, a set of address
 * roots and the provider catalogue, which is shared by the whole process. The title helper edits a
 * JSON fixture, decodes it and builds the item; a table row pairs such an edit with a function
 * that flattens one property to text, so that unlike properties fit one loop. Because the provider
 * catalogue is global, the tests that install one empty it again when they finish.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JWMediaItem.h"

#include "CatalogueTestSupport.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::tavrin;
using platform::Url;

namespace {

using Edit = std::function<void(nlohmann::json&)>;
using Property = std::function<QString(const MediaItem&)>;

// Stands for an absent value, so that it cannot be confused with an empty text or an empty list.
const QString kNone = QStringLiteral("<none>");

QString text(const std::optional<Url>& url)
{
    return url ? url->absoluteString() : kNone;
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(kNone);
}

// Keeps list order and repeats, so one text comparison checks both. The name, address and type are
// filled in by a single arg call, because in a chain of calls a percent escape in an address could
// be taken for a placeholder.
QString text(const QList<OfferProvider>& offers)
{
    QStringList entries;
    for (const OfferProvider& offer : offers)
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(offer.id)
                       .arg(offer.providerName, offer.url.absoluteString(),
                            offer.offerType == OfferType::flatrate ? QStringLiteral("flatrate") : QStringLiteral("rentBuy"));
    return entries.join(QStringLiteral(" | "));
}

JWMediaItem title(const Edit& edit)
{
    // Calling an empty std::function throws, so a row without an edit gets one that does nothing.
    const QByteArray bytes = test::editedFixture(QStringLiteral("title-offers.json"), edit ? edit : Edit([](nlohmann::json&) {}));
    const Decoded<JWItem> record = JWItem::decode(bytes);
    EXPECT_TRUE(record) << (record ? std::string() : record.error().description().toStdString());
    // After a failed decode, already recorded above, the item is built from an empty record and
    // the remaining rows still run.
    return JWMediaItem(record ? record.value() : JWItem{}, test::exampleRoots());
}

struct Row {
    const char* name;
    Edit edit; // none: the fixture as it is
    Property property;
    QString beforeCatalogue;
    std::optional<QString> afterCatalogue = std::nullopt; // none: as before
};

const Property posterURL = [](const MediaItem& item) { return text(item.posterURL()); };
const Property detailPageURL = [](const MediaItem& item) { return text(item.detailPageURL()); };
const Property playMediaURLs = [](const MediaItem& item) { return test::urlTexts(item.playMediaURLs()).join(" | "); };
const Property uniqueIdentifier = [](const MediaItem& item) { return item.uniqueIdentifier(); };
const Property imdbURL = [](const MediaItem& item) { return text(item.imdbURL()); };
const Property genres = [](const MediaItem& item) { return item.genres().join(" | "); };
const Property offerProviders = [](const MediaItem& item) { return text(item.offerProviders()); };
const Property streamingProviders = [](const MediaItem& item) { return text(item.streamingProviders()); };
// No scoring at all gives the absent marker, while an empty scoring list gives an empty text.
const Property scores = [](const MediaItem& item) {
    const std::optional<QList<Scoring>> scores = item.scores();
    if (!scores)
        return kNone;
    QStringList entries;
    for (const Scoring& score : *scores)
        entries << QStringLiteral("%1 %2").arg(score.providerName).arg(score.value);
    return entries.join(" | ");
};

// The lambda keeps the pointer and not a copy of its text, so the argument must outlive the edit;
// string literals do. The path is a JSON pointer, as in "/external_ids/1/external_id", and a
// missing last member is created.
Edit set(const char* pointer, nlohmann::json value)
{
    return [pointer, value](nlohmann::json& tree) { tree[nlohmann::json::json_pointer(pointer)] = value; };
}

// Takes a plain top-level key without the slash that set needs; erasing a key that is not there
// changes nothing.
Edit erase(const char* key)
{
    return [key](nlohmann::json& tree) { tree.erase(key); };
}

TEST(JWMediaItem, derivesEveryPropertyFromTheRecordAndTheProviderCatalogueOfTheMoment)
{
    // The rows built on these prefixes show how the lists differ. The subscription list keeps
    // provider 8 twice and includes Showroom; the list of every offer has provider 8 once and
    // leaves Showroom out, because its marketplace address is not a watch page and its name does
    // not mention the marketplace.
    const QString streamflix = "https://streamflix.example.com/title/5005";
    const QString marketplace = "https://www.amazon.example.com/gp/video/detail/";
    // A row without a fifth value states that its property does not depend on the provider
    // catalogue. The offer lists do: they are empty until one is set, while play addresses are
    // there from the start. In poster paths each {profile} becomes s332, and ? and # are escaped
    // to stay in the path, but an existing %20 is not escaped again. The ratings id must stay a
    // single segment, so its slashes become %2F, and an id of ".." gives no address at all.
    const Row rows[] = {
        {"title", {}, [](const MediaItem& i) { return i.title(); }, "The Glass Orchard"},
        {"show title", {}, [](const MediaItem& i) { return text(i.showTitle()); }, kNone},
        {"identifier", {}, [](const MediaItem& i) { return i.identifier(); }, "5005"},
        {"description", {}, [](const MediaItem& i) { return text(i.description()); },
         "Two sisters inherit an orchard that grows in winter."},
        {"media type", {}, [](const MediaItem& i) { return i.mediaType(); }, "movie"},
        {"release year", {}, [](const MediaItem& i) { return QString::number(i.releaseYear().value_or(-1)); }, "2024"},
        {"rating", {}, [](const MediaItem& i) { return text(i.rating()); }, "R"},
        {"poster", {}, posterURL, "https://images.example.com/poster/9001/s332"},
        {"poster with the size twice", set("/poster", "/a/{profile}/b/{profile}"), posterURL,
         "https://images.example.com/a/s332/b/s332"},
        {"poster without a leading slash", set("/poster", "poster/1/{profile}"), posterURL,
         "https://images.example.com/poster/1/s332"},
        // An answer's text is a path on the image host, whatever it looks like.
        {"poster naming another host", set("/poster", "@other.example.net/x/{profile}"), posterURL,
         "https://images.example.com/@other.example.net/x/s332"},
        {"poster starting with two slashes", set("/poster", "//other.example.net/{profile}"), posterURL,
         "https://images.example.com//other.example.net/s332"},
        {"poster with query and fragment marks", set("/poster", "/p/a b?c#d"), posterURL,
         "https://images.example.com/p/a%20b%3Fc%23d"},
        {"poster with an escape of its own", set("/poster", "/p/a%20b"), posterURL, "https://images.example.com/p/a%20b"},
        {"no poster", erase("poster"), posterURL, kNone},
        {"title page", {}, detailPageURL, "https://www.example.com/us/movie/the-glass-orchard"},
        {"title page naming another host", set("/full_path", "@other.example.net"), detailPageURL,
         "https://www.example.com/@other.example.net"},
        {"play addresses", {}, playMediaURLs,
         streamflix + " | " + marketplace + "C5005/watch-nightline | " + marketplace
             + "D5005 | https://elsewhere.example.com/5005"},
        {"no offers", erase("offers"), playMediaURLs, ""},
        {"genres in table order, once each", {}, genres, "Action & Adventure | Made in Europe"},
        {"unknown genre", set("/genre_ids", {99}), genres, ""},
        {"no genres", set("/genre_ids", nullptr), genres, ""},
        {"scores of known sources", {}, scores, "Rotten Tomatoes 91 | IMDB 7.8"},
        {"empty scoring", set("/scoring", nlohmann::json::array()), scores, ""},
        {"no scoring", erase("scoring"), scores, kNone},
        {"clips", {}, [](const MediaItem& i) {
             QStringList clips;
             for (const MediaClip& clip : i.mediaClips())
                 clips << clip.type + ' ' + clip.provider + ' ' + clip.externalId;
             return clips.join(" | ");
         },
         "trailer videos clip-one_1 | teaser videos clip-two_2"},
        {"unique identifier", {}, uniqueIdentifier, "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=movie"},
        {"unique identifier without entity", erase("jw_entity_id"), uniqueIdentifier,
         "justwatch:///?jw_entity_id=&identifier=5005&mediatype=movie"},
        {"unique identifier of a season", set("/object_type", "show_season"), uniqueIdentifier,
         "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=show_season"},
        // An entity id cannot add query items of its own.
        {"unique identifier with an entity holding a query", set("/jw_entity_id", "tm1&identifier=666"), uniqueIdentifier,
         "justwatch:///?jw_entity_id=tm1%26identifier%3D666&identifier=5005&mediatype=movie"},
        {"ratings page of the first imdb id", {}, imdbURL, "http://ratings.example.com:8080/title/tt0000501/"},
        {"ratings page id is one segment", set("/external_ids/1/external_id", "tt1/../x?y#z"), imdbURL,
         "http://ratings.example.com:8080/title/tt1%2F..%2Fx%3Fy%23z/"},
        {"ratings page id that would climb", set("/external_ids/1/external_id", ".."), imdbURL, kNone},
        {"no imdb id", set("/external_ids", {{{"provider", "tmdb"}, {"external_id", "1"}}}), imdbURL, kNone},
        {"no external ids", set("/external_ids", nlohmann::json::array()), imdbURL, kNone},
        {"subscription offers, repeats kept", {}, streamingProviders, "",
         "8 Streamflix " + streamflix + " flatrate | 8 Streamflix " + streamflix + " flatrate | 9 Amazon Prime Video "
             + marketplace + "B5005 flatrate | 43 Nightline " + marketplace + "C5005/watch-nightline flatrate | "
             + "44 Showroom " + marketplace + "D5005 flatrate"},
        {"every offer", {}, offerProviders, "",
         "8 Streamflix " + streamflix + " flatrate | 9 Amazon Prime Video " + marketplace + "B5005 flatrate | "
             + "43 Nightline Amazon Channel " + marketplace + "C5005/watch-nightline flatrate | "
             + "10 Amazon Video " + marketplace + "B5005?offer=rent rentBuy | "
             + "2 Apple iTunes https://tv.apple.example.com/movie/the-glass-orchard rentBuy | "
             + "3 Google Play Movies https://play.google.example.com/store/movies/details?id=5005 rentBuy | "
             + "12 Youtube https://videos.example.com/watch?v=5005 rentBuy"},
        // A later provider whose name is held by a listed one is left out, not the other way.
        {"offer names contained one way", set("/offers", {
             {{"monetization_type", "rent"}, {"provider_id", 2}, {"presentation_type", "hd"}, {"urls", {{"standard_web", "https://a.example.com/1"}}}},
             {{"monetization_type", "rent"}, {"provider_id", 12}, {"presentation_type", "hd"}, {"urls", {{"standard_web", "https://b.example.com/1"}}}},
             {{"monetization_type", "buy"}, {"provider_id", 2}, {"presentation_type", "hd"}, {"urls", {{"standard_web", "https://c.example.com/1"}}}},
         }),
         offerProviders, "", "2 Apple iTunes https://a.example.com/1 rentBuy | 12 Youtube https://b.example.com/1 rentBuy"},
        {"no offers at all", erase("offers"), offerProviders, ""},
    };
    // The first pass expects no providers, so whatever is installed must be cleared before it.
    tavrin::setJustWatchProviders({}); // as the process starts
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.property(title(row.edit)), row.beforeCatalogue);
    }
    // Installed only after the first pass and kept to the end of the test. Each row builds a new
    // item, so nothing worked out without the catalogue carries over.
    const test::ScopedProviderCatalogue catalogue;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.property(title(row.edit)), row.afterCatalogue.value_or(row.beforeCatalogue));
    }
}

TEST(JWMediaItem, aSavedTitleFindsItsOwnIdentifierAgain)
{
    // Written unescaped, this entity id would add a second identifier and media type to the saved
    // address. Its & and = are escaped, so reading the address back still finds 5005 and movie.
    const JWMediaItem item = title(set("/jw_entity_id", "tm1&identifier=666&mediatype=show"));
    const std::optional<JustWatchReference> reference = savedMediaItem(item).justWatchReference();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->identifier, "5005");
    EXPECT_EQ(reference->mediaType, "movie");
}

TEST(JWMediaItem, anAddressWithoutARootIsNone)
{
    const JWItem record = JWItem::decode(test::fixtureData("catalogue/title-offers.json")).value();
    // The poster, title page and ratings page are joined to a root and vanish without one. Play
    // addresses come whole from the record, so all four remain.
    const JWMediaItem item(record, TitleAddressRoots{});
    EXPECT_EQ(item.posterURL(), std::nullopt);
    EXPECT_EQ(item.detailPageURL(), std::nullopt);
    EXPECT_EQ(item.imdbURL(), std::nullopt);
    EXPECT_EQ(item.playMediaURLs().size(), 4);
}

TEST(JWMediaItem, theMarketplaceRuleNamesChannelsAndDropsOtherMarketplaceOffers)
{
    struct Case {
        const char* address;
        qint64 providerId;
        QString listedAs; // "" when left out
    };
    // On a marketplace address, a watch page gets the channel suffix, and any other page is
    // dropped unless the provider's own name mentions the marketplace, as provider 9 does. With
    // AMAZON in capitals the address no longer counts as the marketplace, so provider 43 keeps its
    // plain name even on a view page.
    const Case cases[] = {
        {"https://www.amazon.example.com/channel/watch", 43, "Nightline Amazon Channel"},
        {"https://www.amazon.example.com/channel/view", 43, ""},
        {"https://www.amazon.example.com/channel/view", 9, "Amazon Prime Video"},
        // The address test is case-sensitive; the name test is not.
        {"https://www.AMAZON.example.com/channel/view", 43, "Nightline"},
        {"https://other.example.com/watch", 43, "Nightline"},
    };
    const test::ScopedProviderCatalogue catalogue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // Replaces the whole offer list with a single offer, so the first result can come from
        // nothing else.
        const JWMediaItem item = title(set("/offers", {{{"monetization_type", "flatrate"},
                                                        {"provider_id", c.providerId},
                                                        {"presentation_type", "hd"},
                                                        {"urls", {{"standard_web", c.address}}}}}));
        const QList<OfferProvider> offers = item.offerProviders();
        // front() may not be called on an empty list, so a dropped offer is turned into an empty
        // text first.
        EXPECT_EQ(offers.isEmpty() ? QString() : offers.front().providerName, c.listedAs);
    }
}

TEST(JWMediaItem, onlyTheFourStoresStayAmongPayPerTitleOffers)
{
    struct Case {
        const char* name;
        bool stays;
    };
    // A name stays when it contains a store's name in exactly that case: "Youtube Premium"
    // contains "Youtube", but "YouTube" and "itunes" differ in case.
    const Case cases[] = {
        {"Apple iTunes", true}, {"itunes", false}, {"Corner Video Store", false}, {"Google Play Movies", true},
        {"Youtube Premium", true}, {"YouTube", false}, {"Amazon Video", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture provider serves as the template, so just the id and the name have to be set.
        JustWatchProvider store = JustWatchProvider::decodeCatalogue(test::fixtureData("catalogue/providers.json"))->front();
        store.id = 77;
        store.clearName = c.name;
        tavrin::setJustWatchProviders({store});
        const JWMediaItem item = title(set("/offers", {{{"monetization_type", "rent"},
                                                        {"provider_id", 77},
                                                        {"presentation_type", "hd"},
                                                        {"urls", {{"standard_web", "https://store.example.com/1"}}}}}));
        EXPECT_EQ(item.offerProviders().size(), c.stays ? 1 : 0);
    }
    // This test installs its lists directly, without the scoped helper, so it must empty the
    // catalogue itself.
    tavrin::setJustWatchProviders({});
}

TEST(JWMediaItem, aPayPerTitleNameNotShownStillKeepsOutAShownStoreItHolds)
{
    struct Row {
        QStringList offered; // rent offers in order, each from a provider of its own
        QStringList shown;
    };
    // Names are compared before the store test removes anything. "AMAZON VIDEO" fails the store
    // test, yet it contains "Amazon" when case is ignored, so it keeps the later "Amazon" out and
    // nothing is shown. Containment counts in one direction: "iTunes" does not contain "Apple
    // iTunes", so both appear, while "Google Play" falls to the earlier "The Google Play Shop".
    const Row rows[] = {
        // The store test counts case, the name test does not.
        {{"AMAZON VIDEO", "Amazon"}, {}},
        {{"YOUTUBE KIDS", "Youtube"}, {}},
        {{"Amazon", "AMAZON VIDEO"}, {"Amazon"}},
        {{"Corner Video", "Amazon"}, {"Amazon"}},
        {{"Amazon Video", "Amazon"}, {"Amazon Video"}},
        {{"The Google Play Shop", "Google Play", "iTunes", "Apple iTunes"}, {"The Google Play Shop", "iTunes", "Apple iTunes"}},
    };
    JustWatchProvider entry = JustWatchProvider::decodeCatalogue(test::fixtureData("catalogue/providers.json"))->front();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offered.join(" | ").toStdString());
        QList<JustWatchProvider> providers;
        nlohmann::json offers = nlohmann::json::array();
        for (qsizetype i = 0; i < row.offered.size(); ++i) {
            // Separate ids make sure that an offer is left out for its name and not for a repeated
            // provider.
            entry.id = 100 + i;
            entry.clearName = row.offered[i];
            providers << entry;
            offers.push_back({{"monetization_type", "rent"},
                              {"provider_id", entry.id},
                              {"presentation_type", "hd"},
                              {"urls", {{"standard_web", "https://store.example.com/" + std::to_string(i)}}}});
        }
        // The catalogue has to be in place before the offers are listed, since their names come
        // from it.
        tavrin::setJustWatchProviders(providers);
        QStringList shown;
        for (const OfferProvider& offer : title(set("/offers", offers)).offerProviders())
            shown << offer.providerName;
        EXPECT_EQ(shown, row.shown);
    }
    tavrin::setJustWatchProviders({});
}

} // namespace
