/*
 * Types into a search field against a local catalogue server and checks what the user sees, what
 * is printed and what is requested. A key changes the view model's term and opens or closes the
 * results window at once; after a pause the term is printed and, unless it is empty, searched,
 * which sets the loading term until an answer or a failure arrives. The first fixture drives that
 * whole path through a real window. The second calls search on the view model directly, so
 * overlapping answers can be ordered by delays set on the server. Checks that something did not
 * happen first run the main queue for a while, since a late request would otherwise go unseen.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"

#include "AutocompleteFixture.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"
#include "support/CapturedOutput.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

using namespace lumivast;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

namespace {

// The search field in a window, its catalogue client on the test's own server.
struct SearchFieldTest : ::testing::Test {
    // Members are destroyed in reverse order, so the host and the search controller in it go
    // before the catalogue that the client factory below reads through this.
    test::SearchCatalogue catalogue;
    test::CapturedOutput output;
    QWidget host;
    // Needs the host to be built already, because it is the parent. The factory is a callback, so
    // the catalogue is asked for a client when the controller wants one.
    SearchTextFieldViewController* search =
        new SearchTextFieldViewController(&host, [this] { return catalogue.client(); });

    // Brings the fixture to a quiet state: an active window, the focus in the field and no output
    // left. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        host.setGeometry(100, 100, 900, 120);
        search->setGeometry(200, 30, 500, SearchTextFieldViewController::fieldHeight);
        host.show();
        host.activateWindow();
        // Activation is granted by the window system some time after the request, and the field
        // has keyboard focus only in the active window.
        ASSERT_TRUE(runMainQueueUntil([&] { return host.isActiveWindow(); }));
        field()->setFocus();
        // The first, empty term passes the pause too; the tests begin after it.
        ASSERT_TRUE(runMainQueueUntil([&] { return searchTermLines() == QStringList{"SearchTerm "}; }));
        // Drops the line of the empty first term, so the tests can compare whole lists of lines
        // and not just look for one among them.
        output.clear();
    }

    AutocompletableTextField* field() const { return search->searchTextField(); }
    AutocompleteWindowController* windowController() const { return search->autocompleteWindowController(); }
    std::shared_ptr<AutocompleteViewModel> viewModel() const { return windowController()->viewModel(); }
    AutocompleteViewController* results() const { return windowController()->autocompleteViewController(); }
    bool shown() const { return windowController()->autocompleteWindow()->isVisible(); }
    // The prefix has no trailing blank, and the printed line is the prefix, one blank and the
    // term. An empty term therefore gives "SearchTerm " with the blank at its end.
    QStringList searchTermLines() const { return output.linesStartingWith("SearchTerm"); }
    QStringList resultLines() const { return output.linesStartingWith("Result for"); }
};

// Separates what happens at the key (the window opens, the term changes) from what waits for the
// pause (the printed line and the request).
TEST_F(SearchFieldTest, aBurstOfKeysOpensTheResultsAtOnceAndSearchesOnceForTheFinalTextAfterAPause)
{
    // The first letter is typed alone and the window is checked before the main queue runs, so an
    // opening that waited for the pause would fail.
    QTest::keyClick(field(), 'l');
    EXPECT_TRUE(shown()) << "the first key opens the results window";
    EXPECT_TRUE(host.isActiveWindow());
    QTest::keyClicks(field(), "ant");
    // Started after the last key and read once the server has the query, so it covers the pause
    // and the request. A search sent straight from a key would come in well under 250 ms.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    EXPECT_EQ(viewModel()->searchTerm().value(), "lant");
    EXPECT_EQ(field()->text(), "lant") << "typing stays in the field";

    ASSERT_TRUE(runMainQueueUntil([&] { return !catalogue.queries().isEmpty(); }));
    EXPECT_GE(sinceLastKey.elapsed(), 250);
    ASSERT_TRUE(runMainQueueUntil([&] { return !resultLines().isEmpty(); }));
    // Leaves time for a surplus search, such as one for "l" or "lan", to reach the server before
    // the exact lists are compared.
    runMainQueueFor(400);
    EXPECT_EQ(catalogue.queries(), QStringList{"lant"});
    // A single page of nine titles is asked for, and the 9 at the end of the result line below is
    // the number of items that came back.
    EXPECT_EQ(catalogue.pageSizes(), QList<qint64>{9});
    EXPECT_EQ(searchTermLines(), QStringList{"SearchTerm lant"});
    EXPECT_EQ(resultLines(), QStringList{"Result for lant 9"});
    // Keeps just the title requests among all that the server recorded. Comparing the whole list
    // also catches a repeated request, which the list of distinct paths alone would hide.
    QList<QByteArray> titleRequests;
    for (const test::RecordedRequest& request : catalogue.server.requests()) {
        if (request.path.startsWith("/content/titles/"))
            titleRequests << request.path;
    }
    EXPECT_EQ(titleRequests, QList<QByteArray>{"/content/titles/en_US/popular"});
}

// An empty term still passes the pause and is printed, but it closes the window at the key and
// sends no request.
TEST_F(SearchFieldTest, clearingTheTextClosesTheResultsAtOnceAndSearchesNothing)
{
    QTest::keyClicks(field(), "ab");
    ASSERT_TRUE(runMainQueueUntil([&] { return !resultLines().isEmpty(); }));
    ASSERT_TRUE(shown());
    // With everything selected, one Backspace takes the text from "ab" to empty in a single
    // change, so no term "a" comes in between.
    field()->selectAll();
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(shown()) << "closed at the key, not after the pause";
    EXPECT_FALSE(windowController()->isMonitoringPresses());
    // Two lines are awaited, the one for "ab" and the one for the empty term, which shows that the
    // pause has passed for the emptied field too.
    ASSERT_TRUE(runMainQueueUntil([&] { return searchTermLines().size() == 2; }));
    EXPECT_EQ(searchTermLines(), (QStringList{"SearchTerm ab", "SearchTerm "}));
    // The empty term has been printed by now; the further 300 ms would let a request for it show
    // up in the queries.
    runMainQueueFor(300);
    EXPECT_EQ(catalogue.queries(), QStringList{"ab"});
    EXPECT_EQ(viewModel()->loading().value(), std::nullopt);
}

// Only an empty string counts as no term. A blank is not trimmed, so it opens the window and goes
// to the server unchanged.
TEST_F(SearchFieldTest, aSingleBlankOpensTheResultsAndIsSearchedAsItIs)
{
    QTest::keyClick(field(), ' ');
    EXPECT_TRUE(shown());
    ASSERT_TRUE(runMainQueueUntil([&] { return !resultLines().isEmpty(); }));
    EXPECT_EQ(catalogue.queries(), QStringList{" "});
    // Two blanks follow the word: the separator and the searched blank itself.
    EXPECT_EQ(searchTermLines(), QStringList{"SearchTerm  "});
}

// Text put in by code must neither open the window nor start a search. The wait gives a delayed
// search the time to appear, as an immediate check would pass even if one were coming.
TEST_F(SearchFieldTest, textSetByTheProgramIsNoSearch)
{
    field()->setText(QStringLiteral("pasted"));
    runMainQueueFor(400);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(catalogue.queries().isEmpty());
}

// Follows one search through its three labels. The term label changes with the typing, the loading
// label when the search starts after the pause, and the result label when the answer comes.
TEST_F(SearchFieldTest, theStatusLinesShowTheTermTheSearchRunningAndTheTermTheResultsAnswerAndNoPlaceholder)
{
    EXPECT_EQ(results()->loadingTermLabel()->text(), "");
    EXPECT_EQ(results()->resultTermLabel()->text(), "");
    // Holds the answer back for half a second, so the state between request and answer lasts long
    // enough to be observed.
    catalogue.delay("slow", 500);
    QTest::keyClicks(field(), "slow");
    EXPECT_EQ(results()->searchTermLabel()->text(), "slow");
    ASSERT_TRUE(runMainQueueUntil([&] { return results()->loadingTermLabel()->text() == "slow"; }));
    EXPECT_EQ(viewModel()->loading().value(), std::optional<QString>("slow"));
    EXPECT_EQ(results()->resultTermLabel()->text(), "");
    EXPECT_EQ(results()->collectionView()->numberOfItemsInSection(0), 0);

    ASSERT_TRUE(runMainQueueUntil([&] { return results()->loadingTermLabel()->text().isEmpty(); }));
    EXPECT_EQ(results()->resultTermLabel()->text(), "slow");
    EXPECT_EQ(resultLines(), QStringList{"Result for slow 9"});
    EXPECT_EQ(results()->collectionView()->numberOfItemsInSection(0), 9);
}

// A failure is delivered as an empty result that carries its term. That ends the loading and
// prints a count of 0, so the user does not see a search that runs forever.
TEST_F(SearchFieldTest, aFailedSearchShowsNoTilesUnderItsTerm)
{
    catalogue.fail("gone");
    QTest::keyClicks(field(), "gone");
    ASSERT_TRUE(runMainQueueUntil([&] { return !resultLines().isEmpty(); }));
    EXPECT_EQ(resultLines(), QStringList{"Result for gone 0"});
    EXPECT_EQ(results()->resultTermLabel()->text(), "gone");
    EXPECT_EQ(results()->loadingTermLabel()->text(), "");
    EXPECT_EQ(results()->collectionView()->numberOfItemsInSection(0), 0);
}

// The view model alone, its searches started by hand.
struct AutocompleteSearchTest : ::testing::Test {
    // The watch is declared last and so is destroyed first, before the list its callback writes to
    // and before the view model it observes.
    test::SearchCatalogue catalogue;
    test::CapturedOutput output;
    std::shared_ptr<AutocompleteViewModel> viewModel = std::make_shared<AutocompleteViewModel>(nullptr, catalogue.client());
    QStringList answeredTerms;
    // The value is empty until a search has been answered; those notifications carry no term and
    // are skipped.
    platform::Disposable watching = viewModel->searchResults().observe([this](const std::optional<AutocompleteSearchResults>& results) {
        if (results)
            answeredTerms << results->term;
    });
};

// Starts two searches back to back and lets either one be answered first. In both orders just the
// newer term may reach the results, and just its answer may clear the loading.
TEST_F(AutocompleteSearchTest, onlyTheLatestSearchsAnswerIsShownAndItIsTheOneThatEndsTheLoading)
{
    // With delays 800 and 0 the newer answer is in at the midway check and nothing is loading.
    // With 0 and 800 the older answer has had time to come, yet no term is recorded and "newer
    // 800" is still loading.
    const struct {
        const char* name;
        int olderDelay;
        int newerDelay;
        // Once the quicker answer has come.
        QStringList answeredMidway;
        std::optional<QString> loadingMidway;
    } cases[] = {
        {"the older answers last", 800, 0, {"newer 0"}, std::nullopt},
        {"the older answers first", 0, 800, {}, "newer 800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay is part of the term, so the four terms differ and a delay set for one case
        // does not touch the other.
        const QString older = QStringLiteral("older %1").arg(c.olderDelay);
        const QString newer = QStringLiteral("newer %1").arg(c.newerDelay);
        catalogue.delay(older, c.olderDelay);
        catalogue.delay(newer, c.newerDelay);
        answeredTerms.clear();
        // The main queue does not run between the two calls, so the second search starts while the
        // first is unanswered.
        viewModel->search(older);
        viewModel->search(newer);
        EXPECT_EQ(viewModel->loading().value(), std::optional<QString>(newer));

        // Midway: the newer answer when it is the quick one; otherwise a while in which only the
        // older one can have come, and it is dropped.
        if (c.newerDelay == 0)
            ASSERT_TRUE(runMainQueueUntil([&] { return !answeredTerms.isEmpty(); }, 10000));
        else
            runMainQueueFor(300);
        EXPECT_EQ(answeredTerms, c.answeredMidway);
        EXPECT_EQ(viewModel->loading().value(), c.loadingMidway);

        // The newer answer ends the loading; the older one, when it comes last, changes nothing.
        ASSERT_TRUE(runMainQueueUntil([&] { return !viewModel->loading().value(); }, 10000));
        // In the first case this waits 1000 ms, past the older answer's 800, so a late answer that
        // replaced the results would be seen by the checks below.
        runMainQueueFor(c.olderDelay + 200);
        EXPECT_EQ(answeredTerms, QStringList{newer});
        ASSERT_TRUE(viewModel->searchResults().value());
        EXPECT_EQ(viewModel->searchResults().value()->term, newer);
        EXPECT_EQ(viewModel->searchResults().value()->collection.items.size(), 9);
        EXPECT_EQ(viewModel->loading().value(), std::nullopt);
        EXPECT_EQ(catalogue.queries().mid(catalogue.queries().size() - 2).size(), 2) << "both searches went out";
    }
    // Two cases with two searches each give four lines, and the view model's own empty first term
    // gives the fifth.
    EXPECT_EQ(output.linesStartingWith("SearchTerm").size(), 5) << "the empty first term and four searches";
}

// A null string counts as empty: search prints it, sends nothing and leaves no term loading. The
// wait lets a request reach the server before the list is checked.
TEST_F(AutocompleteSearchTest, anEmptyTermIsPrintedAndNotSearched)
{
    viewModel->search(QString());
    runMainQueueFor(300);
    EXPECT_TRUE(catalogue.queries().isEmpty());
    EXPECT_EQ(viewModel->loading().value(), std::nullopt);
    EXPECT_TRUE(output.linesStartingWith("SearchTerm ").contains("SearchTerm "));
}

// Only the item number selects a title. Items count from 0 and the catalogue's titles from 1, so
// item 2 in section 3 gives "harbour 3". With nine results, item 8 is the last; 9 and -1 give a
// null view model, as does asking before there are results.
TEST_F(AutocompleteSearchTest, aTileAsksForTheTitleAtItsItemWhateverTheSection)
{
    EXPECT_EQ(viewModel->itemViewModel({0, 0}), nullptr) << "no results yet";
    viewModel->search(QStringLiteral("harbour"));
    ASSERT_TRUE(runMainQueueUntil([&] { return viewModel->searchResults().value().has_value(); }));
    const struct {
        platform::IndexPath path;
        std::optional<QString> title;
    } cases[] = {
        {{0, 0}, "harbour 1"},
        {{0, 8}, "harbour 9"},
        {{3, 2}, "harbour 3"},
        {{0, 9}, std::nullopt},
        {{0, -1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.item);
        // A null view model is turned into an empty optional, so rows with and without a title go
        // through the same comparison.
        const auto item = viewModel->itemViewModel(c.path);
        EXPECT_EQ(item ? std::optional<QString>(item->item()->title()) : std::nullopt, c.title);
    }
}

} // namespace
