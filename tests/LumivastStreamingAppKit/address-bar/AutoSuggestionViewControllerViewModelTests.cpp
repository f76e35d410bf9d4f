/*
 * Drives the address bar's suggestion list from outside: each test types text through the fixture,
 * then reads back the rows as "section: titles" strings, the bar's text and context, or what the
 * delegate was asked to open. Channels and well-known sites are expected as soon as type()
 * returns, so they are asserted straight away. Web completions come from server and films from
 * catalogue, and both arrive only while the main queue runs, so those tests install the canned
 * answer before typing and then wait. The list keeps its text, rows and highlight from call to
 * call, so the order of steps within a test matters.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"

#include "AddressBarPrinting.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "SuggestionListFixture.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <algorithm>
#include <vector>

using namespace lumivast;
using lumivast::test::saved;
using lumivast::test::url;
using lumivast::test::answer;
using lumivast::test::RecordingDelegate;
using lumivast::test::SuggestionListTest;
using lumivast::test::catalogueSearchPath;

TEST_F(SuggestionListTest, eachTextShowsItsChannelsAndWellKnownSitesAtOnce)
{
    // Sections are given in display order, channels before web. An empty vector means that no
    // section exists at all, not that a section is there without rows.
    const struct {
        QString typed;
        std::vector<QString> sections;
    } cases[] = {
        // One character: up to ten sites.
        {"e", {"channels: Example TV",
               "web: example.com, exact.org, extra.net, express.co.uk, exotic.io, eagle.com, earth.org, east.net, easy.io, echo.tv"}},
        // A suggestion titled like a saved channel that matches is left out.
        {"ex", {"channels: Example TV", "web: example.com, exact.org, extra.net"}},
        {"EX", {"channels: Example TV", "web: example.com, exact.org, extra.net"}},
        // A later word of the name counts; the middle of a word does not.
        {"pl", {"channels: Disney Plus, Planet Kids", "web: plain.com, plus.tv"}},
        {"sney", {}},
        {"kids", {"channels: Planet Kids"}},
        {"st", {"channels: Star Stories", "web: star.com"}},
    };
    // The list rebuilds its rows at each change it is told of: once per text.
    int changes = 0;
    // The lambda writes to changes by reference, so changes has to be declared first: locals are
    // destroyed in reverse order and the subscription goes before the counter.
    const platform::Disposable counting = list->didChange().observe([&](const platform::Void&) { ++changes; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Reset just before type() and read without running the main queue, so the count covers
        // this one text and only what type() itself announces. Channels and sites announced
        // separately would give 2.
        changes = 0;
        type(c.typed);
        EXPECT_EQ(sections(), c.sections);
        EXPECT_EQ(changes, 1);
    }

    // An empty text leaves the rows as they are.
    type("");
    // These are the rows of "st", the last entry in the table above, so reordering the table
    // changes what is expected here.
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Star Stories", "web: star.com"}));
    // The suggestions are emptied even though the sections still show their rows; the two are not
    // in step after an empty text.
    EXPECT_TRUE(list->suggestions().isEmpty());
}

TEST_F(SuggestionListTest, aPauseInTypingAddsThreeLinksAndFiveSearchTermsForTheLastText)
{
    // The limit of three links is reached before duplicates are removed. The ftp address, the text
    // that is no link and the ENTITY entry do not count, so the three are star.com,
    // starlight.example and stage.example, and fourth.example is one too many. star.com is already
    // shown, which leaves two new links. With one local site and five of the six terms the web
    // section gets 1 + 2 + 5 = 8 rows.
    server.setDefaultResponse(test::CannedResponse::json(
        200, answer("sta", {{"NAVIGATION", "https://star.com"}, // already among the well-known sites
                            {"NAVIGATION", "ftp://files.example/"},
                            {"NAVIGATION", "not a link"},
                            {"NAVIGATION", "https://starlight.example/a"},
                            {"ENTITY", "Star"},
                            {"NAVIGATION", "http://stage.example/"},
                            {"NAVIGATION", "https://fourth.example/"},
                            {"QUERY", "star 1"},
                            {"QUERY", "star 2"},
                            {"QUERY", "star 3"},
                            {"QUERY", "star 4"},
                            {"QUERY", "star 5"},
                            {"QUERY", "star 6"}})));
    std::vector<QString> printed;
    // The sink's lambda appends to printed, which is declared first so that it outlives the sink.
    const platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput,
                                         [&](const QString& line) { printed.push_back(line); });

    // A burst of keystrokes asks once, for the last text; one character asks nothing.
    type("s");
    type("st");
    type("sta");
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Star Stories", "web: star.com"}));
    // Eight rows can only be there once the answer has been merged, so this also marks the point
    // from which the request count is meaningful.
    ASSERT_TRUE(waitForWebSection(8));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().front().rawQuery, "client=chrome&q=sta");

    EXPECT_EQ(sections(), std::vector<QString>({"channels: Star Stories",
                                                "web: star.com, starlight.example/a, stage.example/, star 1, star 2, star 3, "
                                                "star 4, star 5"}));
    // The row title drops the scheme, as in "stage.example/", while the suggestion behind it keeps
    // the full address that is opened.
    EXPECT_EQ(list->suggestions()[2], Suggestion::link("http://stage.example/", ""));
    // ENTITY is the one type in the answer that is neither NAVIGATION nor QUERY. The links that
    // were left out do not print this line.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "*** other suggestion"), 1);
}

TEST_F(SuggestionListTest, anAnswerForAnOlderTextIsDropped)
{
    // The answer for "st" comes late; the one for "sta" at once.
    server.setHandler([](const test::RecordedRequest& request) {
        // The term is the last parameter of the query, as in "client=chrome&q=sta", so everything
        // after "q=" belongs to it. The terms typed here are plain letters and need no decoding.
        const QByteArray term = request.rawQuery.mid(request.rawQuery.indexOf("q=") + 2);
        test::CannedResponse response =
            test::CannedResponse::json(200, answer(QString::fromUtf8(term), {{"QUERY", QString::fromUtf8(term) + " answer"}}));
        // The delay keeps the answer for "st" pending until well after the one for "sta" has been
        // shown.
        response.delayMs = term == "st" ? 800 : 0;
        return response;
    });
    type("st");
    // The request for "st" has to be on its way before the next text is typed. Otherwise both
    // texts would fall within one pause, a single request would be sent and no late answer would
    // exist.
    ASSERT_TRUE(server.waitForRequests(1));
    type("sta");
    // Two rows are star.com, found locally, and the single term answered for "sta".
    ASSERT_TRUE(waitForWebSection(2));
    // The condition never becomes true, so the queue runs for the full 1200 ms, longer than the
    // 800 ms delay. Without this the check below could pass simply because the old answer was
    // still under way.
    test::runMainQueueUntil([&] { return false; }, 1200); // the late answer arrives and goes
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Star Stories", "web: star.com, sta answer"}));

    // Neither is a lookup sent for a text replaced within the pause.
    type("sto");
    // One character asks for nothing, so once "s" has replaced "sto" neither text may add to the
    // two requests already counted.
    type("s");
    test::runMainQueueFor(800);
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(SuggestionListTest, aFailedLookupKeepsTheWellKnownSites)
{
    server.setDefaultResponse(test::CannedResponse{200, {}, {}, 0, true});
    std::vector<QString> printed;
    const platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput,
                                         [&](const QString& line) { printed.push_back(line); });
    type("st");
    // A failed lookup changes no rows, so the printed line is the only sign that it has ended. The
    // assertion also guards front() below, which needs at least one line.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !printed.empty(); }));
    EXPECT_TRUE(printed.front().startsWith("Auto complete error: ")) << printed.front().toStdString();
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Star Stories", "web: star.com"}));
}

TEST_F(SuggestionListTest, downAndUpRunThroughTheRowsAndBackToTheTypedText)
{
    type("ex"); // channels: Example TV; web: example.com, exact.org, extra.net
    // Two sections hold four rows, so the walk is (0,0), (1,0), (1,1), (1,2) and then the typed
    // text. The later indexing into cellViewModels() relies on this shape.
    ASSERT_EQ(list->cellViewModels().size(), 2);
    using P = SuggestionIndexPath;

    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{0, 0}));
    EXPECT_EQ(addressBar->text(), "Example TV");
    EXPECT_EQ(addressBar->context().value().kind(), AddressBarContext::Kind::channel);
    EXPECT_TRUE(list->cellViewModels()[0][0]->isHighlighted());

    list->moveHighlightDown();
    // Down from the last row of a section goes to the first row of the next one; the section
    // boundary is not a stop of its own.
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{1, 0}));
    EXPECT_FALSE(list->cellViewModels()[0][0]->isHighlighted());
    EXPECT_EQ(addressBar->text(), "example.com");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::suggestion(Suggestion::link("https://example.com", "")));

    list->moveHighlightDown();
    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{1, 2}));
    list->moveHighlightDown(); // past the last row: back to what was typed
    // Leaving the rows has three effects that belong together: no index path, the typed text in
    // the bar and the editing context. The next Down then starts again at the top.
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);
    EXPECT_EQ(addressBar->text(), "ex");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::editing());
    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{0, 0}));

    // Up, from a new text on.
    type("ex ");
    // Going through "ex " makes this "ex" a change from the last typed text, so the walk starts
    // afresh instead of from the row at (0,0) highlighted just before.
    type("ex");
    // The result is true for a step from one row to another. It is false here, although the last
    // row does become highlighted, because the step starts from the typed text; it is false again
    // when Up leaves the first row.
    EXPECT_FALSE(list->moveHighlightUp());
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{1, 2}));
    EXPECT_TRUE(list->moveHighlightUp());
    EXPECT_TRUE(list->moveHighlightUp());
    EXPECT_TRUE(list->moveHighlightUp());
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{0, 0}));
    EXPECT_FALSE(list->moveHighlightUp()); // above the first row
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);
    EXPECT_EQ(addressBar->text(), "ex");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::editing());

    // A row highlighted directly: the first Down after a new text still starts at the top.
    type("e");
    type("ex");
    // highlightItem() fills the bar and marks the row just as the keys do, but it does not count
    // as the first key press. The Down that follows goes to (0,0), not to (1,2).
    list->highlightItem({1, 1});
    EXPECT_EQ(addressBar->text(), "exact.org");
    EXPECT_TRUE(list->cellViewModels()[1][1]->isHighlighted());
    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), (P{0, 0}));
    EXPECT_FALSE(list->cellViewModels()[1][1]->isHighlighted());
    list->moveHighlightDown();
    // A Down has been pressed since the text was typed, so the directly highlighted row now counts
    // as the position: from (1,2), the last row, the next Down leads back to the typed text.
    list->highlightItem({1, 2}); // then keys move on from there
    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);

    // Nothing to go through.
    type("zzz");
    EXPECT_FALSE(list->moveHighlightUp());
    // An index path without a row has to be ignored, leaving the typed text in the bar.
    list->highlightItem({3, 0});
    EXPECT_EQ(addressBar->text(), "zzz");
}

TEST_F(SuggestionListTest, rowsArrivingWhileARowIsHighlightedPutTheTypedTextBack)
{
    server.setDefaultResponse(test::CannedResponse::json(200, answer("st", {{"QUERY", "star wars"}})));
    type("st"); // channels: Star Stories; web: star.com
    // The two steps are made before the main queue runs, so the answer cannot be merged until
    // star.com is highlighted.
    list->moveHighlightDown();
    list->moveHighlightDown();
    ASSERT_EQ(addressBar->text(), "star.com");

    ASSERT_TRUE(waitForWebSection(2));
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);
    // With the initial state restored, the next Down is expected at (0,0) instead of going on from
    // the place star.com had.
    EXPECT_TRUE(list->initialHighlight());
    EXPECT_EQ(addressBar->text(), "st");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::editing());
    // Each cell keeps a highlight flag of its own besides the list's index path, so clearing the
    // path alone would leave a row drawn as selected.
    for (const auto& section : list->cellViewModels())
        for (const auto& row : section)
            EXPECT_FALSE(row->isHighlighted()) << row->title().toStdString();
    list->moveHighlightDown();
    EXPECT_EQ(list->currentHighlightedIndexPath(), (SuggestionIndexPath{0, 0}));
}

TEST_F(SuggestionListTest, eachRowOpensWhatItStandsFor)
{
    server.setDefaultResponse(
        test::CannedResponse::json(200, answer("pl", {{"QUERY", "planet & moons #1"}, {"NAVIGATION", "https://planets.example/x?y=1"}})));
    type("pl"); // channels: Disney Plus, Planet Kids; web: plain.com, plus.tv
    // Two local sites and two answered entries make four rows. The answer names the search term
    // first, yet links are placed before terms, so {1,2} is the link and {1,3} the term.
    ASSERT_TRUE(waitForWebSection(4));
    ASSERT_EQ(sections(), std::vector<QString>({"channels: Disney Plus, Planet Kids",
                                                "web: plain.com, plus.tv, planets.example/x, planet & moons #1"}));
    // A channel gets a page of its own; a link or a search opens after the page shown, which
    // Back returns to, as a typed address does.
    const struct {
        // A path with nullopt has no row: there is no section 2, and section 1 ends at item 3. For
        // the term, an unescaped "&" would start another parameter and "#" a fragment, cutting the
        // query to "planet ", hence %26 and %23.
        SuggestionIndexPath row;
        std::optional<QString> opened;
        bool keepingHistory;
    } cases[] = {
        {{0, 0}, "https://disney.example", false},
        {{0, 1}, "https://planet.example/", false},
        {{1, 0}, "https://plain.com", true},
        {{1, 2}, "https://planets.example/x?y=1", true},
        // The term is one query value of the engine's results address.
        {{1, 3}, "https://www.search.test/search?q=planet%20%26%20moons%20%231", true},
        {{2, 0}, std::nullopt, false},
        {{1, 9}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.section << "," << c.row.item);
        // The delegate collects its calls, so both lists are emptied each time round; what the
        // previous row opened would otherwise be compared again.
        delegate.opened.clear();
        delegate.keptHistory.clear();
        list->openItem(c.row);
        EXPECT_EQ(delegate.opened, c.opened ? std::vector<QString>{*c.opened} : std::vector<QString>{});
        EXPECT_EQ(delegate.keptHistory, c.opened ? std::vector<bool>{c.keepingHistory} : std::vector<bool>{});
    }
    // Opening a row is separate from highlighting it: after all these calls no row is selected.
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);

    // The add button of a suggested channel asks for the channel editor.
    std::static_pointer_cast<AutoSuggestionChannelCellViewModel>(list->cellViewModels()[0][1])->addChannel();
    // Cell [0][1] is the second channel row, Planet Kids. The cast is unchecked and depends on
    // section 0 holding channel cells, as asserted above.
    EXPECT_EQ(delegate.edited, std::vector<QString>({"Planet Kids"}));
}

TEST_F(SuggestionListTest, aSavedChannelJoinsTheNextText)
{
    type("mo");
    EXPECT_TRUE(sections().empty());
    // The channel is saved after "mo" has already found nothing. Names collected once, at the
    // first text, would miss it for "mov".
    persistence->add(CustomChannelData{"Movie Night", url("https://movies.example"), std::nullopt});
    type("mov");
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Movie Night"}));
}

TEST_F(SuggestionListTest, aRenamedOrRemovedChannelIsFoundByWhatItIsNowCalledOnly)
{
    // The name covers three cases: the first word, a word with a non-ASCII initial that has to
    // match in either case, and a later word. "resund" finds nothing because "Ö" is a letter of
    // the word and not a break before it.
    const Channel quartz = save("Quartz Öresund Hall", ChannelURL::custom(url("https://quartz.example")));
    const struct {
        QString typed;
        std::vector<QString> sections;
    } before[] = {
        {"qu", {"channels: Quartz Öresund Hall"}},
        {"ÖR", {"channels: Quartz Öresund Hall"}},
        {"hall", {"channels: Quartz Öresund Hall"}},
        {"resund", {}},
    };
    for (const auto& c : before) {
        SCOPED_TRACE(c.typed.toStdString());
        type(c.typed);
        EXPECT_EQ(sections(), c.sections);
    }

    // The address stays the same and only the name changes, so each difference in the next table
    // comes from the name: its old words must stop matching and its new ones must start.
    persistence->update(quartz, CustomChannelData{"Onyx Planet", url("https://quartz.example"), std::nullopt});
    const struct {
        QString typed;
        std::vector<QString> sections;
    } renamed[] = {
        {"qu", {}},
        {"hall", {}},
        {"on", {"channels: Onyx Planet"}},
        // A saved channel named like a suggestion is no longer there to stand in for it.
        {"pla", {"channels: Onyx Planet, Planet Kids", "web: plain.com"}},
    };
    for (const auto& c : renamed) {
        SCOPED_TRACE(c.typed.toStdString());
        type(c.typed);
        EXPECT_EQ(sections(), c.sections);
    }

    // The channel is read back from the store, since quartz was taken before the renaming. Its new
    // name equals that of a suggested channel, which sets up the duplicate checked next.
    persistence->update(persistence->getChannels().last(), CustomChannelData{"Planet Kids", url("https://quartz.example"), std::nullopt});
    type("planet");
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Planet Kids"}))
        << "the suggestion of a saved channel's name shows once, as the saved channel";
    persistence->deleteChannel(persistence->getChannels().last());
    type("planet");
    // The row reads the same as before the deletion, so the titles cannot tell a saved channel
    // from a suggested one. canAddChannel() can: it is true for the suggestion that has taken the
    // row back.
    EXPECT_EQ(sections(), std::vector<QString>({"channels: Planet Kids"}));
    EXPECT_TRUE(std::static_pointer_cast<AutoSuggestionChannelCellViewModel>(list->cellViewModels()[0][0])->canAddChannel())
        << "the removed channel still stands in for the suggestion";
}

TEST_F(SuggestionListTest, aPauseAlsoSearchesFiveFilmsForTheLastTextAndOpensTheirDetail)
{
    catalogue.setResponse(catalogueSearchPath, test::CannedResponse::json(200, test::fixtureData("catalogue/popular-page.json")));
    type("la");
    type("lan");
    // "la" and "lan" match no channel and no site, so the films form the only section and sit at
    // index 0 in the paths used below.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list->cellViewModels().size() == 1; }));
    EXPECT_EQ(sections(), std::vector<QString>({"films: The Lantern Keeper, Harbour Lights, Season 2"}));

    const QList<test::RecordedRequest> searches = catalogue.requests();
    // The catalogue may receive requests for other paths too, so searches are picked out by path
    // and counted separately. A count of one shows that "la" was never searched.
    const auto search = std::find_if(searches.cbegin(), searches.cend(),
                                     [](const test::RecordedRequest& r) { return r.path == catalogueSearchPath; });
    ASSERT_NE(search, searches.cend());
    EXPECT_EQ(std::count_if(searches.cbegin(), searches.cend(),
                            [](const test::RecordedRequest& r) { return r.path == catalogueSearchPath; }),
              1);
    // The search parameters travel as a JSON object inside the "body" query parameter, so the
    // percent-encoding has to be undone before the text can be parsed.
    const QJsonObject body =
        QJsonDocument::fromJson(QUrlQuery(QString::fromUtf8(search->rawQuery)).queryItemValue("body", QUrl::FullyDecoded).toUtf8())
            .object();
    EXPECT_EQ(body.value("query").toString(), "lan");
    // Going through a variant lets the page size be sent either as the number 5 or as the string
    // "5".
    EXPECT_EQ(body.value("page_size").toVariant().toString(), "5");

    // Picking the row, or its watch control, opens the title's detail; nothing else is opened.
    list->openItem({0, 1});
    const auto film = std::static_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(list->cellViewModels()[0][0]);
    film->delegate().get()->openMedia(film->mediaItem());
    // One entry comes from opening row {0,1}, the other from the watch control of row {0,0}. The
    // size is asserted first because both are indexed next.
    ASSERT_EQ(delegate.details.size(), 2u);
    EXPECT_EQ(delegate.details[0]->title(), "Harbour Lights");
    EXPECT_EQ(delegate.details[1], film->mediaItem());
    EXPECT_TRUE(delegate.opened.empty());

    // Highlighting a film puts its title in the bar with the film context.
    list->moveHighlightDown();
    EXPECT_EQ(addressBar->highlightedText().value(), "The Lantern Keeper");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::movie());
}

TEST_F(SuggestionListTest, aLateFilmAnswerForAnOlderTextAddsNoSection)
{
    // Each search answers late; the first is for a text the user has typed past.
    test::CannedResponse late = test::CannedResponse::json(200, test::fixtureData("catalogue/popular-page.json"));
    // The delay applies to both searches, which keeps the first one unanswered while the next text
    // is typed.
    late.delayMs = 600;
    catalogue.setResponse(catalogueSearchPath, late);
    type("la");
    // Waits until the search for "la" has really been sent; typing "lan" any sooner would replace
    // it within the pause and leave no older answer to drop.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        const QList<test::RecordedRequest> requests = catalogue.requests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [](const test::RecordedRequest& r) { return r.path == catalogueSearchPath; });
    }));
    type("lan");
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !list->cellViewModels().isEmpty(); }));
    // Both answers have come back by now: the older one went first.
    test::runMainQueueUntil([&] { return false; }, 300);
    // Both searches are answered with the same titles, so the point is that the films section
    // stands there once and not twice.
    EXPECT_EQ(sections(), std::vector<QString>({"films: The Lantern Keeper, Harbour Lights, Season 2"}));
}

TEST_F(SuggestionListTest, filmsArrivingWhileARowIsHighlightedPutTheTypedTextBack)
{
    test::CannedResponse late = test::CannedResponse::json(200, test::fixtureData("catalogue/popular-page.json"));
    // The films must come later than the web answer and leave time for two key presses in between.
    late.delayMs = 700;
    catalogue.setResponse(catalogueSearchPath, late);
    type("st"); // channels: Star Stories; web: star.com
    // Once the web answer (no rows of its own) has rebuilt the web section, before the films come.
    const auto localWebRow = list->cellViewModels()[1][0];
    // Rebuilding the web section would itself clear a highlight. Waiting for it first makes the
    // films the only cause of the reset checked below.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list->cellViewModels()[1][0] != localWebRow; }));
    list->moveHighlightDown();
    list->moveHighlightDown();
    ASSERT_EQ(addressBar->text(), "star.com");

    // Films join channels and web as a third section, and that arrival has to drop the highlight
    // on star.com.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list->cellViewModels().size() == 3; }));
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt);
    EXPECT_TRUE(list->initialHighlight());
    EXPECT_EQ(addressBar->text(), "st");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::editing());
}
