/*
 * Checks the list of address suggestions with real widgets: how rows are made, placed and painted,
 * what the pointer and the keys do to them, and what the coordinator makes of a chosen row. Some
 * tests put the controller directly on the fixture's list model, others let a coordinator build a
 * controller with a model of its own; both react to the address bar's text. A long section is made
 * in parts, the first at once and the rest in later turns of the event loop, so those tests run
 * the main queue until the rows are there. The coordinator's calls are recorded as strings in one
 * shared vector, which shows their order.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "SuggestionListFixture.h"
#include "support/Accessibility.h"
#include "support/ImageFixtures.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QResizeEvent>
#include <QThread>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <optional>
#include <vector>

using namespace lumivast;
using lumivast::test::SuggestionListTest;
using lumivast::test::url;

namespace {

// Sends the event straight to the row, so the test does not depend on where the real pointer is.
// sendEvent() returns only after the row has handled it, and the effect can be checked on the next
// line. The event wants the same point three times: in the row, in its window and on the screen.
void enter(QWidget* row)
{
    QEnterEvent event(QPointF(4, 4), row->mapTo(row->window(), QPointF(4, 4)), row->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(row, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

struct RecordingRoot : AutoSuggestionViewControllerCoordinatorDelegate {
    void focusAddressBar() override { calls->push_back("focus"); }
    void dismissChannelSelector() override { calls->push_back("dismiss"); }
    void showChannelEditor(const ChannelSuggestion& suggestion) override { calls->push_back("editor " + suggestion.title); }
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override
    {
        calls->push_back("detail " + mediaItem->title());
    }
    // Shared with the recording navigation service, so that opening an address and dismissing the
    // selector appear in the order they happened. It starts out null and has to be set before the
    // first callback.
    std::shared_ptr<std::vector<QString>> calls;
};

// The list as the selector shows it, on the fixture's model.
struct SuggestionListViewTest : SuggestionListTest {
    std::unique_ptr<AutoSuggestionViewController> view;

    void SetUp() override
    {
        SuggestionListTest::SetUp();
        view = std::make_unique<AutoSuggestionViewController>(list);
        view->resize(560, 420);
        // The list has to be shown: rows beyond the first part are made only while it is visible.
        view->show();
    }

    // 120 saved channels whose names start alike, and their first letter typed: the number of
    // rows the key matches, more than the list makes at once.
    std::size_t typeAKeyMatchingHundredsOfChannels()
    {
        for (int i = 0; i < 120; ++i)
            save(QString("Zeta %1").arg(i, 3, 10, QChar('0')), ChannelURL::custom(url(QString("https://zeta%1.example").arg(i))));
        type("z");
        // Returns 0 rather than indexing an empty list, so that the caller's check on the count
        // fails instead of the test crashing.
        if (list->cellViewModels().isEmpty())
            return 0;
        return std::size_t(list->cellViewModels()[0].size());
    }
};

TEST_F(SuggestionListViewTest, eachSectionShowsItsRowsAtTheirHeightsWithALineBetweenSections)
{
    type("e");
    const auto& rows = view->rows();
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 1u);
    ASSERT_EQ(rows[1].size(), 10u);
    EXPECT_EQ(rows[0][0]->height(), AutoSuggestionViewController::channelRowHeight);
    EXPECT_NE(qobject_cast<AutoSuggestionChannelCollectionViewItem*>(rows[0][0]), nullptr);
    for (AutoSuggestionItem* row : rows[1])
        EXPECT_EQ(row->height(), AutoSuggestionViewController::webRowHeight);
    // The row and the model use the same indices: row 3 of section 1 carries cell view model 3 of
    // section 1.
    EXPECT_EQ(rows[1][3]->viewModel(), list->cellViewModels()[1][3]);

    ASSERT_EQ(view->footers().size(), 2u);
    EXPECT_EQ(view->footers()[0]->height(), 16);
    // isVisibleTo() tells whether the line would show whenever the view does, so the answer does
    // not depend on the state of the window.
    EXPECT_TRUE(view->footers()[0]->separatorView()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->footers()[1]->separatorView()->isVisibleTo(view.get())) << "none under the last section";
    // The section's insets: 4 above the first row, 6 under the last one.
    QCoreApplication::processEvents();
    EXPECT_EQ(rows[0][0]->y(), AutoSuggestionViewController::sectionTopInset);
    // QRect::bottom() is the last row of pixels inside, hence the 1: a row at y 4 with height h
    // has its bottom at 3 + h, and with 6 below it the footer starts at 4 + h + 6.
    EXPECT_EQ(view->footers()[0]->y(), rows[0][0]->geometry().bottom() + 1 + AutoSuggestionViewController::sectionBottomInset);

    // A new text rebuilds the list.
    type("st");
    ASSERT_EQ(view->rows().size(), 2u);
    EXPECT_EQ(view->rows()[0].size(), 1u);
    EXPECT_EQ(view->rows()[1].size(), 1u);
    EXPECT_EQ(view->footers().size(), 2u);
    // Counts the child widgets themselves, so old rows that were merely hidden or dropped from
    // rows() would still be found here.
    EXPECT_EQ(view->findChildren<AutoSuggestionItem*>().size(), 2) << "the earlier rows are gone";
}

// The list opens under a pointer that rests where it opens: the row under it is shown, but the
// bar keeps what the user types, and Return opens that, not the row.
TEST_F(SuggestionListViewTest, thePointerShowsTheRowItIsOverButOnlyKeysChooseOne)
{
    type("e");
    // Kept for the rest of the test: comparing this pointer later shows that hovering and
    // highlighting did not rebuild the rows.
    AutoSuggestionItem* row = view->rows()[1][2];
    enter(row);
    EXPECT_TRUE(row->isHoverShown());
    EXPECT_FALSE(row->isHighlightShown());
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt) << "Return would open the row under the pointer";
    EXPECT_EQ(addressBar->text(), "e");
    EXPECT_EQ(addressBar->context().value(), AddressBarContext::editing());
    // Opens the highlighted row, and hovering highlights none, so nothing may be opened.
    view->handleAddressBarCommand(SuggestionListCommand::openHighlighted);
    EXPECT_TRUE(delegate.opened.empty());

    // Another row: the first one is no longer shown.
    enter(view->rows()[0][0]);
    leave(row);
    EXPECT_FALSE(row->isHoverShown());
    EXPECT_TRUE(view->rows()[0][0]->isHoverShown());
    EXPECT_EQ(addressBar->text(), "e");

    // The keys choose, wherever the pointer is; leaving the list or scrolling it keeps their choice.
    view->handleAddressBarCommand(SuggestionListCommand::moveDown);
    view->handleAddressBarCommand(SuggestionListCommand::moveDown);
    EXPECT_EQ(list->currentHighlightedIndexPath(), SuggestionIndexPath({1, 0}));
    EXPECT_TRUE(view->rows()[1][0]->isHighlightShown());
    EXPECT_EQ(addressBar->text(), list->cellViewModels()[1][0]->title());
    leave(view->rows()[0][0]);
    leave(view.get());
    // Makes the list too low for its rows. Without a scroll range the value 40 set below would be
    // clamped to 0 and nothing would scroll.
    view->resize(560, 120);
    QCoreApplication::processEvents();
    ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
    view->verticalScrollBar()->setValue(40);
    EXPECT_EQ(list->currentHighlightedIndexPath(), SuggestionIndexPath({1, 0}));
    EXPECT_EQ(view->rows()[1][2], row) << "a new highlight keeps the rows";

    // A click still opens the row it is on.
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(delegate.opened.size(), 1u);
}

TEST_F(SuggestionListViewTest, theListNeverTakesTheKeyboard)
{
    type("e");
    // With Qt::NoFocus neither a click nor Tab moves the keyboard here, so the address field keeps
    // receiving what is typed. The viewport and the rows are widgets of their own and need the
    // same setting.
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view->viewport()->focusPolicy(), Qt::NoFocus);
    for (AutoSuggestionItem* row : view->rows()[1])
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
}

// The coordinator on services resolved from a container, as the selector makes it.
struct SuggestionListCoordinatorTest : SuggestionListTest {
    // Declared before navigation, whose initializer reads it: members are initialized in the order
    // of their declaration.
    std::shared_ptr<std::vector<QString>> calls = std::make_shared<std::vector<QString>>();
    std::shared_ptr<test::RecordingNavigationService> navigation = [this] {
        auto service = std::make_shared<test::RecordingNavigationService>();
        service->requested = calls;
        return service;
    }();
    RecordingRoot root;
    QWidget container;
    // Declared after root and container, so it is destroyed before them and both outlive it.
    std::shared_ptr<AutoSuggestionViewControllerCoordinator> coordinator;

    void SetUp() override
    {
        SuggestionListTest::SetUp();
        root.calls = calls;
        // The factory gets the fixture's address bar and channel store, so text sent to addressBar
        // also reaches the list that the coordinator makes.
        coordinator = std::make_shared<AutoSuggestionViewControllerCoordinator>(
            std::make_shared<LVAutoSuggestionControllerFactory>(makeServices(), &container, addressBar, navigation, persistence));
        // Set before start(), so that the list has somewhere to report to from the beginning.
        coordinator->setDelegate(root.weakReference());
        container.resize(560, 420);
        container.show();
        coordinator->start();
    }

    AutoSuggestionViewController* view() const { return coordinator->autoSuggestionViewController(); }
};

TEST_F(SuggestionListCoordinatorTest, startingTwiceKeepsOneListThatFillsTheContainer)
{
    AutoSuggestionViewController* first = view();
    ASSERT_NE(first, nullptr);
    coordinator->start();
    EXPECT_EQ(view(), first);
    // Searches the container rather than asking the coordinator, so a second list left behind
    // another one would be noticed.
    EXPECT_EQ(container.findChildren<AutoSuggestionViewController*>().size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(first->geometry(), container.rect());
}

TEST_F(SuggestionListCoordinatorTest, aClickOpensEachKindOfRow)
{
    addressBar->editingString().send("e");
    const struct {
        const char* name;
        SuggestionIndexPath row;
        // The calls in the order expected: the address is opened first, then the selector is
        // dismissed.
        std::vector<QString> calls;
    } cases[] = {
        {"a saved channel", {0, 0}, {"https://example.com (translated)", "dismiss"}},
        {"a well-known site", {1, 1}, {"https://exact.org (translated)", "dismiss"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls->clear();
        // The recording root does not really dismiss anything, so the list and its rows are still
        // there for the next case.
        QTest::mouseClick(view()->rows()[c.row.section][c.row.item], Qt::LeftButton);
        EXPECT_EQ(*calls, c.calls);
    }

    // A suggested channel's add button asks for the channel editor.
    addressBar->editingString().send("pl");
    calls->clear();
    // The cast is needed because the add button belongs to channel rows, not to the general row
    // type.
    auto* planet = qobject_cast<AutoSuggestionChannelCollectionViewItem*>(view()->rows()[0][1]);
    ASSERT_NE(planet, nullptr);
    QTest::mouseClick(planet->addButton(), Qt::LeftButton);
    // The whole vector is compared, so the press on the button must not also count as a click on
    // the row, which would add an opened address and "dismiss".
    EXPECT_EQ(*calls, std::vector<QString>({"editor Planet Kids"}));
}

TEST_F(SuggestionListCoordinatorTest, keysMoveTheHighlightAndUpFromTheFirstRowGoesBackToTheField)
{
    addressBar->editingString().send("st");
    view()->handleKeyDown(Qt::Key_Down);
    EXPECT_EQ(list->currentHighlightedIndexPath(), std::nullopt) << "the fixture's own model is not the list's";
    ASSERT_EQ(view()->viewModel()->currentHighlightedIndexPath(), SuggestionIndexPath({0, 0}));

    // Up from {0, 0} removes the highlight and asks for the focus to return to the address field.
    view()->handleKeyDown(Qt::Key_Up);
    EXPECT_EQ(*calls, std::vector<QString>({"focus"}));
    EXPECT_EQ(view()->viewModel()->currentHighlightedIndexPath(), std::nullopt);

    // From the bar: the field keeps the keyboard whatever Up does.
    calls->clear();
    // The same moves as commands from the bar: two steps down reach {1, 0}, two steps up pass {0,
    // 0} and end with no highlight. Unlike handleKeyDown(), this way must not ask for the focus,
    // as the field already has it.
    view()->handleAddressBarCommand(SuggestionListCommand::moveDown);
    view()->handleAddressBarCommand(SuggestionListCommand::moveDown);
    EXPECT_EQ(view()->viewModel()->currentHighlightedIndexPath(), SuggestionIndexPath({1, 0}));
    view()->handleAddressBarCommand(SuggestionListCommand::moveUp);
    view()->handleAddressBarCommand(SuggestionListCommand::moveUp);
    EXPECT_TRUE(calls->empty());
    // With no highlight left, one step down chooses the first row again, and that is the row
    // opened next.
    view()->handleAddressBarCommand(SuggestionListCommand::moveDown);
    view()->handleAddressBarCommand(SuggestionListCommand::openHighlighted);
    EXPECT_EQ(*calls, std::vector<QString>({"https://stories.example/ (translated)", "dismiss"}));

    // Return with nothing highlighted opens nothing.
    calls->clear();
    // The new text also drops the highlight left on the row just opened; otherwise Return would
    // open a row here.
    addressBar->editingString().send("sta");
    view()->handleKeyDown(Qt::Key_Return);
    EXPECT_TRUE(calls->empty());
}

TEST_F(SuggestionListCoordinatorTest, pictureOfTheListWithAHighlightedRow)
{
    // The answer is put in place before the text is sent, so that the request the text leads to
    // finds it. Its three entries and the two well-known sites make up the 5 suggestions waited
    // for below.
    server.setDefaultResponse(test::CannedResponse::json(
        200, test::answer("pl", {{"QUERY", "planet kids episodes"}, {"QUERY", "plus tv guide"}, {"NAVIGATION", "https://plan.example/"}})));
    addressBar->editingString().send("pl");
    // The two well-known sites, then the answer's link and terms.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return view()->viewModel()->suggestions().size() == 5; }));
    // Entering marks the row as hovered; it does not set the highlight that the keys choose.
    enter(view()->rows()[1][1]);
    container.resize(560, 330);
    QCoreApplication::processEvents();
    const QImage picture = container.grab().toImage();
    // No pixels are compared: beyond the wait for the suggestions, the test fails only if the
    // picture cannot be written.
    EXPECT_TRUE(picture.save(QDir(test::testArtifactsFolder(QStringLiteral("address-bar"))).filePath("suggestion-list.png")));
}

} // namespace

TEST_F(SuggestionListViewTest, aKeyMatchingHundredsOfChannelsShowsTheFirstRowsAtOnceAndTheRestInTheNextTurns)
{
    const std::size_t matching = typeAKeyMatchingHundredsOfChannels();
    // The test needs more matches than are made in one go; otherwise there would be no later rows
    // to check.
    ASSERT_GT(matching, std::size_t(AutoSuggestionViewController::rowsMadeAtOnce));
    ASSERT_FALSE(view->rows().empty());
    // Checked before the main queue is run again, so these are the rows made directly in answer to
    // the key.
    EXPECT_EQ(view->rows()[0].size(), std::size_t(AutoSuggestionViewController::rowsMadeAtOnce))
        << "a key waited for every row to be made";
    ASSERT_TRUE(test::runMainQueueUntil([&] { return view->rows()[0].size() == matching; }));
    QCoreApplication::processEvents();
    const std::vector<AutoSuggestionItem*>& rows = view->rows()[0];
    for (std::size_t i = 0; i < matching; ++i) {
        // Rows that are added later must continue the model's order, with neither gaps nor
        // repeats.
        EXPECT_EQ(rows[i]->viewModel(), list->cellViewModels()[0][qsizetype(i)]);
        if (i > 0) {
            EXPECT_EQ(rows[i]->y(), rows[i - 1]->geometry().bottom() + 1) << "row " << i << " is out of its place";
        }
    }
    EXPECT_EQ(view->footers()[0]->y(), rows.back()->geometry().bottom() + 1 + AutoSuggestionViewController::sectionBottomInset);

    // Newer texts while rows are still to be made: only the newest text's rows are made.
    type("ze");
    type("zeta 011");
    // Gives leftover rows of the earlier texts time to turn up; without this wait the count below
    // would pass too early.
    test::runMainQueueFor(200); // less than the wait before the web is asked
    qsizetype wanted = 0;
    for (const auto& section : list->cellViewModels())
        wanted += section.size();
    EXPECT_LT(std::size_t(wanted), matching);
    // Counts all row widgets under the view, including any that an earlier text made and that
    // rows() no longer lists.
    EXPECT_EQ(view->findChildren<AutoSuggestionItem*>().size(), wanted) << "rows of an earlier text were made after it";
}

TEST_F(SuggestionListViewTest, theRowsStillToBeMadeWaitWhileTheListIsHiddenAndFollowOnceItShows)
{
    const std::size_t matching = typeAKeyMatchingHundredsOfChannels();
    ASSERT_GT(matching, std::size_t(AutoSuggestionViewController::rowsMadeAtOnce));

    // The field emptied: the selector hides the list and keeps its rows.
    view->hide();
    // Long enough for further rows to be made if hiding the list did not hold them back.
    test::runMainQueueFor(200);
    EXPECT_EQ(view->rows()[0].size(), std::size_t(AutoSuggestionViewController::rowsMadeAtOnce))
        << "rows were made for a hidden list";

    // Showing the list again is all it takes: the text is not typed anew, so the remaining rows
    // have to follow by themselves.
    view->show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return view->rows()[0].size() == matching; }));
}

namespace {

// The sizes each suggestion row is given while shown, and how many rows the list had when a
// row was first painted.
class RowEvents : public QObject {
public:
    explicit RowEvents(const AutoSuggestionViewController& view) : m_view(view)
    {
        // A filter on the application sees events before the objects they are meant for, so rows
        // that do not exist yet are covered without being registered one by one.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~RowEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The sizes of each row in the order they came, so that a wrong first size is still on record
    // after a later one has corrected it.
    std::map<QObject*, std::vector<QSize>> sizes;
    // Empty until a row is painted; only the first paint sets it, so later rows do not change the
    // count.
    std::optional<std::size_t> rowsAtFirstPaint;

protected:
    // Only watches: returning false in each case lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!qobject_cast<AutoSuggestionItem*>(watched))
            return false;
        if (event->type() == QEvent::Resize)
            sizes[watched].push_back(static_cast<QResizeEvent*>(event)->size());
        // A paint that comes while the list has no sections counts as 0 instead of indexing an
        // empty vector.
        if (event->type() == QEvent::Paint && !rowsAtFirstPaint)
            rowsAtFirstPaint = m_view.rows().empty() ? 0 : m_view.rows()[0].size();
        return false;
    }

private:
    const AutoSuggestionViewController& m_view;
};

} // namespace

TEST_F(SuggestionListViewTest, theFirstRowsOfAKeyShowAtTheirPlaceAndArePaintedBeforeTheRestAreMade)
{
    for (int i = 0; i < 120; ++i)
        save(QString("Zeta %1").arg(i, 3, 10, QChar('0')), ChannelURL::custom(url(QString("https://zeta%1.example").arg(i))));
    // Runs what saving the channels may have left in the queue, so that it does not mix with the
    // events recorded below.
    test::runMainQueueFor(50);

    // Installed before the key is typed, because the rows may get their first size while type() is
    // still running.
    RowEvents events(*view);
    type("z");
    // A turn of the event loop may come late, after the wait before the next rows is over.
    QThread::msleep(2 * AutoSuggestionViewController::rowsTurnDelayMs);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return events.rowsAtFirstPaint.has_value(); }));
    EXPECT_EQ(*events.rowsAtFirstPaint, std::size_t(AutoSuggestionViewController::rowsMadeAtOnce))
        << "rows were made before the first rows were on the screen";

    // Copies the pointers of the first part, as rows() keeps growing while the queue runs.
    const std::vector<AutoSuggestionItem*> first(view->rows()[0].begin(),
                                                 view->rows()[0].begin() + AutoSuggestionViewController::rowsMadeAtOnce);
    // The list's own scroll bar may still narrow the column once; a row is never laid out at
    // a size of its own first.
    for (AutoSuggestionItem* row : first) {
        ASSERT_FALSE(events.sizes[row].empty());
        // A scroll bar that appears makes the viewport narrower, so an earlier size may be wider
        // than the final one but not smaller. The width at the end has to match exactly.
        for (const QSize size : events.sizes[row])
            EXPECT_GE(size.width(), view->viewport()->width()) << "a row was laid out at another size than its place";
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->width(), view->viewport()->width());
    }
    // The rest still follow, each in its place.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return view->rows()[0].size() == 120; }));
    QCoreApplication::processEvents();
    for (std::size_t i = 1; i < 120; ++i)
        EXPECT_EQ(view->rows()[0][i]->y(), view->rows()[0][i - 1]->geometry().bottom() + 1) << "row " << i;
}

TEST_F(SuggestionListViewTest, eachRowShowsItsOwnChannelsPictureAlsoWhenTheSamePicturesShowAgain)
{
    const QByteArray red = test::pngBytes(QSize(64, 64), Qt::red);
    const QByteArray blue = test::pngBytes(QSize(64, 64), Qt::blue);
    persistence->save(Channel{0, red, QUuid::createUuid(), "Quince Red", ChannelURL::custom(url("https://red.example"))});
    persistence->save(Channel{0, blue, QUuid::createUuid(), "Quince Blue", ChannelURL::custom(url("https://blue.example"))});
    test::runMainQueueFor(50);

    // Takes the pixel in the middle of the icon. With pictures of a single colour this tells them
    // apart whatever size the icon is drawn at.
    const auto centre = [](AutoSuggestionItem* row) {
        auto* icon = row->findChild<QLabel*>(QStringLiteral("iconImageView"));
        const QImage picture = icon->pixmap().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // The second round asks for the same two pictures again, so a picture kept from the first
    // round and given to the wrong row would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        type("q");
        ASSERT_EQ(view->rows().size(), 1u);
        ASSERT_EQ(view->rows()[0].size(), 2u);
        EXPECT_EQ(view->rows()[0][0]->viewModel()->title(), "Quince Red");
        EXPECT_EQ(centre(view->rows()[0][0]), QColor(Qt::red));
        EXPECT_EQ(centre(view->rows()[0][1]), QColor(Qt::blue));
        // Two other texts in between, so that the "q" of the next round is a change and the list
        // is made anew.
        type("");
        type("x");
    }
}

TEST_F(SuggestionListViewTest, aStoredChannelWithoutAPictureShowsTheLettermarkOfItsName)
{
    type("d"); // "Disney Plus", stored without an icon
    ASSERT_FALSE(list->cellViewModels().isEmpty());
    const auto channel = std::dynamic_pointer_cast<AutoSuggestionChannelCellViewModel>(list->cellViewModels()[0][0]);
    ASSERT_NE(channel, nullptr);
    const std::optional<QImage> icon = channel->iconImage();
    ASSERT_TRUE(icon && !icon->isNull()) << "a grey square with nothing in it";
    // Counts pixels that are nearly opaque and nearly white, which is how the letters stand out
    // from the tile.
    int white = 0;
    for (int y = 0; y < icon->height(); ++y)
        for (int x = 0; x < icon->width(); ++x)
            white += qAlpha(icon->pixel(x, y)) > 200 && qGray(icon->pixel(x, y)) > 200;
    // More than a fiftieth of the tile has to be white: on one of 64 by 64 pixels, 4096 / 50 gives
    // 81, so at least 82 pixels.
    EXPECT_GT(white, icon->width() * icon->height() / 50) << "no letters on the tile";
    // The count above would accept any letters; comparing with the mark drawn for this name at the
    // same width makes sure they are the right ones.
    EXPECT_EQ(*icon, channelLettermark("Disney Plus", icon->width()));
}

// A screen reader reads the suggestions as a list of named rows, the one the keys chose as
// selected, and a row's press opens it as a click does; a suggested channel's add button is named.
TEST_F(SuggestionListCoordinatorTest, aScreenReaderReadsTheRowsAndOpensOne)
{
    addressBar->editingString().send("pl");
    QCoreApplication::processEvents();
    const test::AccessibilityFaults faults = test::accessibilityFaults(view());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    EXPECT_TRUE(test::findAccessible(view(), "Address suggestions", QAccessible::List));
    EXPECT_TRUE(test::findAccessible(view(), "Add channel", QAccessible::Button));
    // Looked up before a key is pressed, so its state shows the row unselected. The same node is
    // pressed at the end.
    const std::optional<test::AccessibleNode> site = test::findAccessible(view(), "https://plain.com", QAccessible::ListItem);
    ASSERT_TRUE(site) << faults.report().toStdString();
    EXPECT_FALSE(site->state.selected);

    view()->handleKeyDown(Qt::Key_Down);
    const std::optional<test::AccessibleNode> first = test::findAccessible(view(), "Disney Plus", QAccessible::ListItem);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->state.selected) << "the row the keys chose";

    calls->clear();
    // Another row is selected by now, so this also shows that a press opens the row it is made on
    // and not the highlighted one.
    ASSERT_TRUE(test::pressAccessible(*site));
    EXPECT_EQ(*calls, std::vector<QString>({"https://plain.com (translated)", "dismiss"}));
}
