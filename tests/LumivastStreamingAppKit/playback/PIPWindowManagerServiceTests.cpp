/*
 * Runs the picture-in-picture window manager against real widgets on the primary screen and checks
 * the frames it returns, records, reports and applies. The fixture joins the manager to
 * preferences kept in a temporary folder, so a test steers it by writing a stored frame and the
 * flag for remembering sizes. A first window gets its frame straight from the call, while a
 * further window's frame arrives through a completion once the main queue runs. Expected frames
 * are worked out from the screen's visible frame, with y growing upwards, so a larger y means
 * higher on the screen.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include "support/EventLoop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Rect;
using test::runMainQueueUntil;

namespace {

// Frames are compared as text, so a failed expectation prints both rectangles in readable form.
std::string text(const Rect& rect)
{
    return rect.toString().toStdString();
}

// Keeps the last content state it was given, so a test can read whether the manager dimmed this
// window or brought it back to normal.
class DimmableWindow : public QWidget, public PIPContentStateProvider {
public:
    PIPContentState contentState() const override { return state; }
    void setContentState(PIPContentState newState) override { state = newState; }
    PIPContentState state = PIPContentState::normal;
};

// The members depend on their order: the defaults need the folder's path, the preferences need the
// defaults and the dispatcher, and the manager needs the preferences. Members are built from top
// to bottom and destroyed in reverse, so moving one up can hand an unbuilt object to another.
struct PIPWindowManagerFixture : ::testing::Test {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<BasePIPWindowManagerService> manager = std::make_shared<BasePIPWindowManagerService>(preferences);
    // Expected frames are offsets from this rectangle, because the screen's size and the strips
    // taken by bars or docks differ between machines.
    Rect visible = platform::visibleFrame(*QGuiApplication::primaryScreen());
    // Where picture-in-picture windows read their preferences.
    std::shared_ptr<di::Container> container = [this] {
        auto made = std::make_shared<di::Container>([](const std::string&) {});
        // Hands out the same preferences object the manager holds, so a value written by a test
        // reaches both the manager and the windows built from this container. The lambda keeps a
        // pointer to the fixture and must not be called after the fixture is gone.
        made->containerScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        return made;
    }();

    // Frames handed to completions, in order.
    QList<Rect> reported;
    // The completion appends to the fixture's list through a captured pointer, so the fixture has
    // to outlive a placement still under way. The length of the list tells how many completions
    // have run.
    PIPWindowManagerService::PlacementCompletion record()
    {
        return [this](const Rect& frame) { reported.append(frame); };
    }
};

TEST_F(PIPWindowManagerFixture, theFirstWindowIsRecordedWhereTheStoredFrameOrItsSizeSays)
{
    QWidget first;
    first.resize(1280, 720);
    const Rect expected = firstPIPWindowFrame({1280, 720}, std::nullopt, visible);
    EXPECT_EQ(text(manager->addPIPWindow(&first)), text(expected));

    // Without this flag the stored frame would give the second window its origin but not its 320
    // by 180 size.
    BoolPreference(preferences, preference::savePipResizing).setValue(true);
    NSRectPreference(preferences, preference::pipWindowFrame).setValue({40, 50, 320, 180});
    // Lets work that the two writes may have left on the main queue finish before the manager is
    // asked for a frame.
    test::runMainQueue();
    QWidget second;
    second.resize(1280, 720);
    // The stored frame is used although another window is already recorded: this call does not
    // look for a free place beside the others.
    EXPECT_EQ(text(manager->addPIPWindow(&second)), text({40, 50, 320, 180}));

    ASSERT_EQ(manager->pipFrames().size(), 2u);
    EXPECT_EQ(manager->pipFrames()[0].window, &first);
    EXPECT_EQ(text(manager->pipFrames()[0].frame), text(expected));
    EXPECT_EQ(manager->pipFrames()[1].window, &second);
}

// Also run on an X server (see tests/CMakeLists.txt): there a window really opens where it is put.
TEST_F(PIPWindowManagerFixture, aStoredFrameOpensTheFirstWindowOnTheNearestScreenOrGivesWayToTheDefault)
{
    const Rect byDefault = firstPIPWindowFrame({1280, 720}, std::nullopt, visible);
    const struct {
        const char* name;
        // Holds the raw stored text instead of a Rect, so a row can contain something that is no
        // rectangle at all, such as the word in the last row.
        QVariant stored;
        Rect expected;
    } rows[] = {
        {"inside", "{{40, 50}, {320, 180}}", {40, 50, 320, 180}},
        {"larger than the screen", "{{0, 0}, {1e9, 1e9}}", visible},
        {"one point square", "{{40, 50}, {1, 1}}", byDefault},
        {"smaller than the window can be", "{{40, 50}, {159, 90}}", byDefault},
        // In at the nearest edge with its own size, not thrown away.
        {"off every screen", "{{-50000, 50}, {320, 180}}", {visible.x, 50, 320, 180}},
        {"off every screen, below and right", "{{50000, -9000}, {320, 180}}", {visible.x + visible.width - 320, visible.y, 320, 180}},
        {"not a number", "{{nan, 50}, {320, 180}}", byDefault},
        {"no rectangle", "corner", byDefault},
    };
    // The sizes stored count: the user asked for them to be remembered.
    BoolPreference(preferences, preference::savePipResizing).setValue(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Goes past the typed rectangle preference, which takes a Rect, to store malformed text
        // exactly as the row spells it.
        preferences->update({{preference::pipWindowFrame, row.stored}});
        test::runMainQueue();
        PIPWindow window(container);
        window.resize(1280, 720);
        const Rect frame = manager->addPIPWindow(&window);
        EXPECT_EQ(text(frame), text(row.expected));
        // The frame the manager returned is applied here by hand, before the window is shown, so
        // that the window opens there and does not jump to it afterwards.
        platform::setWindowFrame(&window, frame);
        window.show();
        // A window system may still adjust a window while it opens, so the frame is read back only
        // after the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const Rect shown = platform::windowFrame(&window);
        EXPECT_EQ(text(shown), text(row.expected));
        // Checks against the full frame of the screen the window really landed on, which may be a
        // different one from the primary screen.
        EXPECT_TRUE(platform::contains(platform::screenFrame(*window.screen()), shown)) << text(shown);
        // The window is destroyed at the end of the iteration, and the next row should begin with
        // an empty list.
        manager->removePIPWindow(&window);
    }
}

TEST_F(PIPWindowManagerFixture, theStoredSizeComesBackOnlyWhenTheUserAskedForIt)
{
    const Rect byDefault = firstPIPWindowFrame({1280, 720}, std::nullopt, visible);
    // Where and how large the user left the last window: larger than the default, inside the screen.
    const Rect stored{visible.x + 40, visible.y + 50, byDefault.width + 100, byDefault.height + 60};
    // Flush with the right edge at the stored width. The default is 100 points narrower, so
    // keeping the origin leaves a gap of 100 points at the edge; a window pushed back against the
    // edge would fail the row.
    const Rect atTheRightEdge{visible.x + visible.width - stored.width, visible.y + 50, stored.width, stored.height};
    const struct {
        const char* name;
        bool rememberSize;
        std::optional<Rect> stored;
        Rect expected;
    } rows[] = {
        {"remembered", true, stored, stored},
        {"not remembered: the default size where the user left it", false, stored,
         {stored.x, stored.y, byDefault.width, byDefault.height}},
        {"not remembered, at the right edge: the origin stays", false, atTheRightEdge,
         {atTheRightEdge.x, atTheRightEdge.y, byDefault.width, byDefault.height}},
        {"not remembered, nothing stored", false, std::nullopt, byDefault},
        {"remembered, nothing stored", true, std::nullopt, byDefault},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BoolPreference(preferences, preference::savePipResizing).setValue(row.rememberSize);
        // The preferences outlive a row, so a row with nothing stored has to write an empty value
        // to clear the frame left by the row before it.
        preferences->update({{preference::pipWindowFrame, row.stored ? QVariant(row.stored->toString()) : QVariant()}});
        test::runMainQueue();
        PIPWindow window(container);
        window.resize(1280, 720);
        const Rect frame = manager->addPIPWindow(&window);
        EXPECT_EQ(text(frame), text(row.expected));
        manager->removePIPWindow(&window);
    }
}

// The control bar of a picture-in-picture window: as tall as the real one.
class BarContent : public QWidget, public WindowToolProvider {
public:
    // Makes a new bar without a parent on each call and keeps no pointer to it, so the caller has
    // to take it over. The fixed size keeps the expected geometry independent of any layout.
    QWidget* toolContentViewController() override
    {
        auto* bar = new QWidget;
        bar->setFixedSize(300, 44);
        return bar;
    }
};

TEST_F(PIPWindowManagerFixture, whateverFrameWasStoredTheWindowAndItsControlBarOpenOnTheScreen)
{
    // The rows cover sizes and origins far beyond the range of a 32-bit integer, negative and zero
    // sizes, values that are not finite (1e999 is too large for a double) and, last, an ordinary
    // frame. They carry no expected frame: the rule is that whatever was stored, the window and
    // its bar end up inside the visible frame.
    const char* const stored[] = {
        "{{0, 0}, {1000000000000, 1000000000000}}",
        "{{-1000000000000, -1000000000000}, {1000000000000, 1000000000000}}",
        "{{1000000000000, 1000000000000}, {320, 180}}",
        "{{-1000000000000, 0}, {2000000000000, 180}}",
        "{{40, 50}, {-320, -180}}",
        "{{0, 0}, {0, 0}}",
        "{{nan, nan}, {inf, inf}}",
        "{{1e999, 0}, {320, 180}}",
        "{{40, 50}, {320, 180}}",
    };
    // The stored sizes count.
    BoolPreference(preferences, preference::savePipResizing).setValue(true);
    for (const char* row : stored) {
        SCOPED_TRACE(row);
        preferences->update({{preference::pipWindowFrame, QString::fromLatin1(row)}});
        test::runMainQueue();
        PIPWindow window(container);
        auto* content = new BarContent;
        // The content is also the provider of the control bar, so it has to be in place before the
        // tool window is shown.
        window.setContentView(content);
        window.resize(1280, 720);
        const Rect frame = manager->addPIPWindow(&window);
        platform::setWindowFrame(&window, frame);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Stricter than lying on the screen: the window must also keep clear of the areas the
        // visible frame leaves out.
        EXPECT_TRUE(platform::contains(visible, platform::windowFrame(&window))) << text(platform::windowFrame(&window));

        showToolWindow(&window);
        const QList<QWidget*> bars = platform::childWindows(&window);
        // Stops here if there is no bar or more than one, since the lines below read the first
        // entry.
        ASSERT_EQ(bars.size(), 1);
        // The bar need not be visible as soon as the call returns, so the main queue runs until it
        // is, up to the given limit.
        ASSERT_TRUE(runMainQueueUntil([&] { return bars.first()->isVisible(); }, 2000));
        const Rect bar = platform::windowFrame(bars.first());
        EXPECT_TRUE(platform::contains(visible, bar)) << "the bar at " << text(bar) << " in " << text(visible);
        hideToolWindows(&window);
        manager->removePIPWindow(&window);
    }
}

TEST_F(PIPWindowManagerFixture, aFurtherWindowIsRecordedAndReportedOnceTheFrameIsFound)
{
    QWidget first;
    QWidget second;
    QWidget third;
    const Rect firstFrame{visible.x, visible.y, 200, 150};
    // Records the given frame as it stands, which lets a test set up neighbours without storing
    // preferences or placing them first.
    manager->addPIPFrame(&first, firstFrame);

    manager->placeWindowBeside(&second, firstFrame, visible, record());
    // Found off the main thread: nothing is recorded or reported before the main queue runs.
    EXPECT_EQ(manager->pipFrames().size(), 1u);
    EXPECT_TRUE(reported.isEmpty());
    ASSERT_TRUE(runMainQueueUntil([&] { return reported.size() == 1; }));
    // A further window takes the size of the reference and sits 12 points from it: 150 for the
    // height plus 12 for the gap puts it 162 higher.
    const Rect above{firstFrame.x, firstFrame.y + 150 + 12, 200, 150};
    EXPECT_EQ(text(reported[0]), text(above));
    ASSERT_EQ(manager->pipFrames().size(), 2u);
    EXPECT_EQ(manager->pipFrames()[1].window, &second);
    EXPECT_EQ(text(manager->pipFrames()[1].frame), text(above));

    // The next placement sees the window recorded before it.
    manager->placeWindowVertically(&third, firstFrame, visible, PIPVerticalPlacement::fromMiddle, record());
    ASSERT_TRUE(runMainQueueUntil([&] { return reported.size() == 2; }));
    EXPECT_EQ(text(reported[1]), text({firstFrame.x, above.y + 150 + 12, 200, 150}));
    // Keeps the queue running a little longer, so that a completion called twice would show up in
    // the count.
    test::runMainQueueFor(50);
    EXPECT_EQ(reported.size(), 2);
    EXPECT_EQ(manager->pipFrames().size(), 3u);
}

TEST_F(PIPWindowManagerFixture, aChainThatFindsNothingPlacesTheWindowAsAFirstWindow)
{
    QWidget first;
    QWidget second;
    // The size matters for the fallback: a window placed beside another takes the reference's
    // size, but a first window's frame is worked out from its own.
    second.resize(1280, 720);
    // Its top lies above the visible frame's height: no column can take a window of its size.
    const Rect nearTheTop{visible.x, visible.height - 100, 200, 150};
    manager->addPIPFrame(&first, nearTheTop);

    manager->placeWindowBeside(&second, nearTheTop, visible, record());
    ASSERT_TRUE(runMainQueueUntil([&] { return reported.size() == 1; }));
    const Rect fallback = firstPIPWindowFrame({1280, 720}, std::nullopt, visible);
    // The fallback travels the same way as a frame that was found: it is reported through the
    // completion and recorded in the list.
    EXPECT_EQ(text(reported[0]), text(fallback));
    ASSERT_EQ(manager->pipFrames().size(), 2u);
    EXPECT_EQ(manager->pipFrames()[1].window, &second);
}

TEST_F(PIPWindowManagerFixture, aWindowDeletedWhilePlacedIsNeitherRecordedNorReported)
{
    QWidget first;
    auto* second = new QWidget;
    manager->addPIPFrame(&first, {0, 0, 200, 150});
    manager->placeWindowBeside(second, {0, 0, 200, 150}, visible, record());
    // Deleted after the search has started but before the main queue runs, so the result arrives
    // for a window that no longer exists.
    delete second;
    // There is no event to wait for when nothing should happen, so the queue simply runs long
    // enough for a late result to show itself.
    test::runMainQueueFor(200);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(manager->pipFrames().size(), 1u);
}

TEST_F(PIPWindowManagerFixture, removingAWindowForgetsItsFirstRecordAndBringsTheOthersBack)
{
    DimmableWindow first;
    DimmableWindow second;
    QWidget stranger;
    manager->addPIPFrame(&first, {0, 0, 200, 150});
    manager->addPIPFrame(&second, {0, 162, 200, 150});
    // The same window is recorded a second time, to tell forgetting one record from forgetting
    // every record of the window.
    manager->addPIPFrame(&first, {0, 324, 200, 150});
    manager->dimPIPWindows(&first);
    // The window passed in is the one left alone; the others are dimmed.
    EXPECT_EQ(second.state, PIPContentState::dimmed);

    // Removing a window that was never recorded leaves the three records alone but still brings
    // dimmed windows back to normal.
    manager->removePIPWindow(&stranger);
    EXPECT_EQ(manager->pipFrames().size(), 3u);
    EXPECT_EQ(second.state, PIPContentState::normal);

    manager->removePIPWindow(&first);
    ASSERT_EQ(manager->pipFrames().size(), 2u);
    EXPECT_EQ(manager->pipFrames()[0].window, &second);
    // The later record of the removed window stays, behind the second window's, so the order of
    // the rest is unchanged.
    EXPECT_EQ(text(manager->pipFrames()[1].frame), text({0, 324, 200, 150}));
}

TEST_F(PIPWindowManagerFixture, aDeletedWindowIsForgottenBeforeTheListIsReadAndAClosedOneIsKept)
{
    auto* deleted = new DimmableWindow;
    DimmableWindow closed;
    DimmableWindow open;
    const Rect reference{visible.x + 100, visible.y, 300, 200};
    manager->addPIPFrame(deleted, reference);
    manager->addPIPFrame(&closed, {visible.x + 800, visible.y, 300, 200});
    // Where a window goes above the reference: the deleted window's frame is no obstacle there.
    manager->addPIPFrame(deleted, {reference.x, reference.y + 212, 300, 200});
    manager->addPIPFrame(&open, {visible.x + 400, visible.y, 300, 200});
    // Closing hides the widget without deleting it, so its record stays. Deleting the other widget
    // drops both of its records, unlike a removal, which drops one.
    closed.close();
    delete deleted;

    ASSERT_EQ(manager->pipFrames().size(), 2u) << "nor is it counted";
    EXPECT_EQ(manager->pipFrames().front().window, &closed) << "the oldest open window is the reference";
    EXPECT_EQ(manager->pipFrames().back().window, &open);

    QWidget placed;
    manager->placeWindowBeside(&placed, reference, visible, record());
    ASSERT_TRUE(runMainQueueUntil([&] { return !reported.isEmpty(); }));
    // The gap of 12 over a height of 200 gives 212. Had the deleted window's second record still
    // counted, this place would be taken and the search would have moved on.
    EXPECT_EQ(text(reported.front()), text({reference.x, reference.y + 212, 300, 200}));
}

TEST_F(PIPWindowManagerFixture, anAccessoryWindowIsMovedWhereThePlacementSays)
{
    // A picture-in-picture window with its tool window below it, and a second window where the
    // panel would go under the tool window: it goes over the first window instead.
    const Rect parentFrame{visible.x + 250, visible.y + 300, 300, 150};
    DimmableWindow parent;
    platform::setWindowFrame(&parent, parentFrame);
    // Being a child of the picture-in-picture window is what ties the tool window to it. It starts
    // 50 below the parent and is 40 high, which leaves a gap of 10.
    auto* tool = new QWidget(&parent, Qt::Tool | Qt::FramelessWindowHint);
    platform::setWindowFrame(tool, {parentFrame.x, parentFrame.y - 50, 300, 40});
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    platform::setWindowFrame(&panel, {0, 0, 200, 120});
    DimmableWindow other;
    manager->addPIPFrame(&parent, parentFrame);
    manager->addPIPFrame(&other, {visible.x + 300, visible.y + 100, 200, 100});

    manager->positionAccessoryWindow(&panel, tool);
    // Centred on the tool window, x is 250 + 150 - 100 = 300. Over the parent, y is its top at 450
    // plus the gap of 12. The panel has moved by the time the call returns, with no turn of the
    // main queue.
    EXPECT_EQ(text(platform::windowFrame(&panel)), text({visible.x + 300, visible.y + 462, 200, 120}));

    // Alone, it goes under the tool window.
    manager->removePIPWindow(&other);
    manager->positionAccessoryWindow(&panel, tool);
    // The tool window's bottom is at 250; less a gap of 10 and the panel's height of 120, that
    // gives 120. The other window covered 100 to 200 and was in the way.
    EXPECT_EQ(text(platform::windowFrame(&panel)), text({visible.x + 300, visible.y + 120, 200, 120}));
}

TEST_F(PIPWindowManagerFixture, anAccessoryWindowOfAWindowAtTheLeftEdgeStaysOnTheScreen)
{
    // The only picture-in-picture window, in the bottom-left corner, its tool window above it:
    // centred over the narrower tool window, the panel would start past the left edge.
    const Rect parentFrame{visible.x, visible.y, 200, 120};
    DimmableWindow parent;
    platform::setWindowFrame(&parent, parentFrame);
    parent.show();
    auto* tool = new QWidget(&parent, Qt::Tool | Qt::FramelessWindowHint);
    platform::setWindowFrame(tool, {parentFrame.x, parentFrame.y + 130, 200, 40});
    tool->show();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    platform::setWindowFrame(&panel, {0, 0, 320, 160});
    panel.show();
    manager->addPIPFrame(&parent, parentFrame);

    manager->positionAccessoryWindow(&panel, tool);
    const Rect placed = platform::windowFrame(&panel);
    EXPECT_TRUE(platform::contains(visible, placed)) << text(placed);
    // Centring gives 100 - 160 = -60 from the edge, so the panel is shifted right by exactly 60.
    EXPECT_EQ(placed.x, visible.x) << "moved in no further than the edge";

    // It follows the picture-in-picture window it belongs to.
    platform::setWindowFrame(tool, {parentFrame.x + 300, parentFrame.y + 130, 200, 40});
    platform::setWindowFrame(&parent, {parentFrame.x + 300, parentFrame.y, 200, 120});
    EXPECT_TRUE(runMainQueueUntil([&] { return platform::windowFrame(&panel).x == visible.x + 300 + 100 - 160; }))
        << text(platform::windowFrame(&panel));
}

} // namespace
