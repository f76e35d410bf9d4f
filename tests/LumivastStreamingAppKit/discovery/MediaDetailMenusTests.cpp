/*
 * Tests the menus that list where a title can be watched and which pages exist about it, by
 * turning each menu into lines of text. An entry carries its target as a represented object, and
 * describe() prints that next to the title, while HandlerLog shows which handler a triggered entry
 * reaches. The tests go from the offer sections alone to whole menus built from a model, and end
 * with the sums that place a menu above its button.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailMenus.h"

#include "MediaDetailTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::test;
using tavrin::OfferType;

namespace {

// Each entry as "[Section]" (disabled, no object) or "Title -> what it opens".
// An entry's text as the menu draws it: "&&" is an "&", a single "&" only marks the next letter.
QString drawnText(const QAction& action)
{
    const QString text = action.text();
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps the character after it: "Tunes && More" gives "Tunes & More",
        // and "&File" gives "File". An ampersand at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        drawn += text[i];
    }
    return drawn;
}

// Tries the three target types in turn and treats an entry with none of them as a section title. A
// title that is enabled by mistake gets " enabled!" added, so the comparison with the expected
// lines fails.
QStringList describe(const QMenu& menu)
{
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        const QString text = drawnText(*action);
        if (const auto* offer = platform::representedObject<tavrin::OfferProvider>(action))
            lines << text + " -> " + offer->url.absoluteString();
        else if (const auto* provider = platform::representedObject<MediaStreamingProvider>(action))
            lines << text + " -> " + provider->channel.name + " " + provider->mediaURL.absoluteString();
        else if (const auto* url = platform::representedObject<platform::Url>(action))
            lines << text + " -> " + url->absoluteString();
        else
            lines << "[" + text + "]" + (action->isEnabled() ? " enabled!" : "");
    }
    return lines;
}

// Which handler an entry runs, by triggering it.
struct HandlerLog {
    QStringList calls;
    // Filled by position, and all four take the same argument, so swapping two would still
    // compile. The lambdas hold this, so a copied log would go on writing to the original.
    MediaDetailMenuHandlers handlers{
        [this](QAction* item) { calls << "offer " + drawnText(*item); },
        [this](QAction* item) { calls << "channel " + drawnText(*item); },
        [this](QAction* item) { calls << "imdb " + drawnText(*item); },
        [this](QAction* item) { calls << "justwatch " + drawnText(*item); },
    };
};

// Tests pick offers by index (0 Streamflix, 2 Prime, 3 the Store rental), so new ones belong at
// the end. Streamflix and Store appear twice to show that the first offer of a provider wins.
const QList<tavrin::OfferProvider> kOffers = {
    offer(8, "Streamflix", "https://streamflix.example.com/title/1"),
    offer(8, "Streamflix", "https://streamflix.example.com/title/1-again"),
    offer(9, "Prime", "https://www.amazon.com/gp/video/detail/B1"),
    offer(10, "Store", "https://store.example.com/rent", OfferType::rentBuy),
    offer(10, "Store", "https://store.example.com/buy", OfferType::rentBuy),
    offer(2, "Tunes", "https://tunes.example.com/m/1", OfferType::rentBuy),
};

} // namespace

TEST(MediaDetailMenus, offerSectionsFollowTheWatchNowProvider)
{
    // Has the same address as kOffers[0], which is how that offer is recognised and left out of
    // the stream section.
    const MediaStreamingProvider watchNow{"Streamflix", channelAt("Films", "https://streamflix.example.com/"),
                                          webURL("https://streamflix.example.com/title/1")};
    struct Row {
        const char* name;
        QList<tavrin::OfferProvider> offers;
        std::optional<MediaStreamingProvider> watchNow;
        QStringList expected;
    };
    // Without a watch-now provider the stream title always appears, even with no offers. With one,
    // rent/buy offers take the place of the stream section. Other subscriptions are listed only
    // when there is nothing to rent or buy, and if nothing is left the menu stays empty.
    const QList<Row> rows = {
        {"no channel match: both sections, each provider once with its first offer",
         kOffers,
         std::nullopt,
         {"[Stream]", "Streamflix -> https://streamflix.example.com/title/1",
          "Prime -> https://www.amazon.com/gp/video/detail/B1", "[Rent / Buy]", "Store -> https://store.example.com/rent",
          "Tunes -> https://tunes.example.com/m/1"}},
        {"no offers at all: the stream title alone", {}, std::nullopt, {"[Stream]"}},
        {"a watch-now provider and rent/buy offers: rent/buy only",
         kOffers,
         watchNow,
         {"[Rent / Buy]", "Store -> https://store.example.com/rent", "Tunes -> https://tunes.example.com/m/1"}},
        {"a watch-now provider and other subscriptions only: stream without the watch-now address",
         {kOffers[0], kOffers[2]},
         watchNow,
         {"[Stream]", "Prime -> https://www.amazon.com/gp/video/detail/B1"}},
        {"only the watch-now offer: nothing", {kOffers[0]}, watchNow, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QMenu menu;
        addOfferSections(menu, row.offers, row.watchNow, {});
        EXPECT_EQ(describe(menu), row.expected);
    }
}

TEST(MediaDetailMenus, theOfferProvidersMenuHoldsTheOfferSectionsOfTheLoadedTitle)
{
    DetailModelFixture fixture;
    MediaItemValues values;
    values.title = "T";
    values.offerProviders = {kOffers[0], kOffers[3]};
    // Set to show that page links stay out of this menu even when the title has them.
    values.imdbURL = webURL("https://ratings.example.com/title/tt1/");
    auto model = fixture.loadedModel(values);
    HandlerLog log;

    const std::unique_ptr<QMenu> menu = makeOfferProvidersMenu(*model, log.handlers);

    EXPECT_EQ(menu->title(), "Offer Providers");
    EXPECT_EQ(describe(*menu), QStringList({"[Stream]", "Streamflix -> https://streamflix.example.com/title/1", "[Rent / Buy]",
                                            "Store -> https://store.example.com/rent"}));
    // Section titles count as entries: 0 is "Stream", 1 Streamflix, 2 "Rent / Buy" and 3 Store.
    menu->actions()[1]->trigger();
    menu->actions()[3]->trigger();
    menu->actions()[0]->trigger(); // a section title runs nothing
    EXPECT_EQ(log.calls, QStringList({"offer Streamflix", "offer Store"}));
}

TEST(MediaDetailMenus, additionalLinksListFurtherChannelsOffersAndThePages)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://streamflix.example.com/");
    fixture.addChannel("Shop", "https://www.amazon.com/");
    fixture.addChannel("Tunes", "https://tunes.test/"); // a site of its own: example.com would be Films' too
    MediaItemValues values;
    values.title = "T";
    values.streamingProviders = {kOffers[0], offer(9, "Amazon Prime Video", "https://www.amazon.com/gp/video/detail/B1"),
                                 offer(2, "Tunes & More", "https://tunes.test/m/1")};
    values.offerProviders = {kOffers[0], kOffers[3]};
    values.imdbURL = webURL("https://ratings.example.com/title/tt1/");
    values.detailPageURL = webURL("https://www.catalogue.example.com/us/movie/t");
    auto model = fixture.loadedModel(values);
    // Drops the first provider, Streamflix on the Films channel, so only Shop and Tunes are left
    // for the "Watch On" section.
    const QList<MediaStreamingProvider> additional = model->mediaStreamingProviders().mid(1);
    HandlerLog log;

    const std::unique_ptr<QMenu> menu = makeAdditionalLinksMenu(*model, additional, log.handlers);

    EXPECT_EQ(menu->title(), "Additional Links");
    EXPECT_EQ(describe(*menu),
              QStringList({"[Watch On]", "Amazon Prime Video -> Shop https://www.amazon.com/gp/video/detail/B1",
                           "Tunes & More -> Tunes https://tunes.test/m/1", "[Rent / Buy]",
                           "Store -> https://store.example.com/rent", "[Reviews & Trailers]",
                           "IMDB -> https://ratings.example.com/title/tt1/",
                           "Just Watch -> https://www.catalogue.example.com/us/movie/t"}));
    // Triggers all eight entries, section titles included. Only five calls are expected, as the
    // three titles are disabled.
    for (QAction* action : menu->actions())
        action->trigger();
    EXPECT_EQ(log.calls, QStringList({"channel Amazon Prime Video", "channel Tunes & More", "offer Store", "imdb IMDB",
                                      "justwatch Just Watch"}));
}

TEST(MediaDetailMenus, theLinksSectionShowsOnlyThePagesTheTitleHas)
{
    struct Row {
        const char* name;
        bool loaded;
        bool imdb;
        bool detailPage;
        QStringList links;
    };
    const QList<Row> rows = {
        {"no loaded title", false, true, true, {}},
        {"neither page", true, false, false, {}},
        {"the catalogue page only", true, false, true, {"[Reviews & Trailers]", "Just Watch -> https://www.catalogue.example.com/t"}},
        {"the IMDb page only", true, true, false, {"[Reviews & Trailers]", "IMDB -> https://ratings.example.com/t"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DetailModelFixture fixture;
        MediaItemValues values;
        values.title = "T";
        if (row.imdb)
            values.imdbURL = webURL("https://ratings.example.com/t");
        if (row.detailPage)
            values.detailPageURL = webURL("https://www.catalogue.example.com/t");
        // The unloaded model is given the same values, both addresses included, but its load is
        // never answered. Links must come from the loaded title alone.
        auto model = row.loaded ? fixture.loadedModel(values)
                                : fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(values)));

        const std::unique_ptr<QMenu> menu = makeAdditionalLinksMenu(*model, {}, {});
        // The title has no offers and no channels, so the stream heading stands alone in front of
        // the links in each row.
        EXPECT_EQ(describe(*menu), QStringList{"[Stream]"} + row.links);
    }
}

// Both results are relative to the control's top left corner, with negative y above it. For the
// real menu size, x is (120 - 200) / 2 = -40 and y is minus the menu's height, -110.
TEST(MediaDetailMenus, theAnchorIsCentredAndOneEighteenPointRowPerItemAboveTheControl)
{
    // Half the width of 120 gives 60, and five rows of 18 give -90. The control's own height of 30
    // plays no part.
    EXPECT_EQ(offerMenuAnchor(QSizeF(120, 30), 5), QPointF(60, -90));
    EXPECT_EQ(offerMenuAnchor(QSizeF(32, 30), 0), QPointF(16, 0));
    // On screen the real menu size replaces the estimate: centred, its bottom on the top edge.
    EXPECT_EQ(offerMenuTopLeft(QSizeF(120, 30), QSize(200, 110)), QPoint(-40, -110));
}
