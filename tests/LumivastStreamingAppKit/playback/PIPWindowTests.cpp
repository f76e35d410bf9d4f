/*
 * Drives a shown PIPWindow with synthetic mouse, key and preference events and checks where it
 * ends up and what it tells its collaborators. The fixture builds the preferences, the container,
 * the recording window system and the picture-in-picture service, and makeWindow joins them to a
 * window with a web page in it. A drag needs pressAt first, then dragTo or jumpTo, then releaseAt,
 * because the pointer helpers work from the place the press recorded. Slides, delayed tool windows
 * and answers from the page arrive through the main queue, so the tests run it until a condition
 * holds or a time is up. The service is the state shared between test and window: positions and
 * states go in through it, and the moving flag and the on or off state are read back from it.
 */
#include "LumivastStreamingAppKit/playback/PIPWindow.h"

#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewController.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/playback/WindowBackgroundDrag.h"

#include "support/EventLoop.h"
#include "support/RecordingWindowSystem.h"
#include "support/TestArtifacts.h"
#include "tests/support/Accessibility.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace lumivast;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// An upper limit for waits on the web engine, which loads and answers asynchronously. The waits
// end once their condition holds.
constexpr int webTimeoutMs = 60000;
// The slides last 0.25 s.
constexpr int slideMs = 600;

// A main window's content as picture-in-picture shows it: a web page, and a control bar for the
// tool window.
class PageContent : public QWidget, public WindowToolProvider {
public:
    // The page is a child of the view and so goes with this widget. It uses the profile without
    // owning it, so the profile has to outlive the page.
    explicit PageContent(QWebEngineProfile& profile) : view(new QWebEngineView(this))
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins the page reaches the edges, so a test point such as (60, 60) lands on
        // the page and not on a border.
        layout->setContentsMargins(0, 0, 0, 0);
        view->setPage(new QWebEnginePage(&profile, view));
        layout->addWidget(view);
    }
    // The label has no parent here, so the caller has to take it over. The fixed size gives the
    // bar a known extent.
    QWidget* toolContentViewController() override
    {
        auto* bar = new QLabel(QStringLiteral("controls"));
        bar->setFixedSize(200, 30);
        return bar;
    }
    QWebEngineView* view;
};

// Child windows of other kinds and hidden tool windows are left out, so an empty list means that
// no bar can be seen, not that none exists.
QList<ToolWindow*> visibleToolWindows(QWidget* window)
{
    QList<ToolWindow*> found;
    for (QWidget* child : platform::childWindows(window)) {
        if (auto* tool = qobject_cast<ToolWindow*>(child); tool && tool->isVisible())
            found.append(tool);
    }
    return found;
}

// Members are built from top to bottom and destroyed in reverse. The folder therefore exists
// before the defaults take a path in it, and the profile outlives the window whose page uses it.
// Keep that order when adding members.
struct PIPWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    // GoogleTest makes a new fixture for each test, so the file lies in a fresh folder and no test
    // sees preferences another one wrote.
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<test::RecordingWindowSystem> windowSystem = std::make_shared<test::RecordingWindowSystem>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>(container);
    QWebEngineProfile profile;
    std::unique_ptr<PIPWindow> window;
    // A QPointer turns null by itself when the widget is deleted, so it does not dangle if the
    // content goes before the fixture.
    QPointer<PageContent> content;
    QRect screen;
    // Where the test's pointer is, on the screen.
    QPoint pointer;

    void SetUp() override
    {
        // Has to come before the first PIPWindow, which gets the container in its constructor. The
        // resolver hands out the fixture's own object, so a change a test makes through
        // `preferences` is one the window can hear.
        container->containerScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        // The area without panels and docks. The expected resting places of the window are
        // computed from it.
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCursor::setPos(screen.right(), screen.top()); // away from every window of the tests
    }
    void TearDown() override
    {
        // The window goes first and the queue runs after it, so that work still queued at that
        // moment meets a living service, container and preferences.
        window.reset();
        runMainQueue();
    }
    static void runMainQueue() { test::runMainQueue(); }

    // A shown window at `geometry` (Qt coordinates) with the service and a blank page.
    PIPWindow* makeWindow(QRect geometry = {100, 100, 320, 180})
    {
        // In a loop over cases this replaces the previous window. The new one is built before the
        // assignment destroys the old one, so the two exist side by side for a moment.
        window = std::make_unique<PIPWindow>(container, windowSystem);
        window->setPIPService(pip);
        content = new PageContent(profile);
        window->setContentView(content);
        window->setGeometry(geometry);
        window->show();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to
        // return. The wait is needed because the pointer helpers send their events to the native
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }

    // The left button goes down at a point of the window, in the window's coordinates.
    void pressAt(QPoint local)
    {
        // Kept in screen coordinates, because window coordinates shift as the window moves. With
        // the window at (100, 100), a press at (50, 50) puts the pointer at (150, 150).
        pointer = window->pos() + local;
        // Sent to the window handle and not to a chosen widget, so the event takes the way of real
        // input and reaches whatever lies under the point.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, local);
    }
    // The pointer, button held, moves to a point of the screen in one event.
    void jumpTo(QPoint global)
    {
        pointer = global;
        // The local point is worked out anew at every call from where the window is now. An
        // earlier event may have moved the window, and an old offset would then point elsewhere.
        QTest::mouseMove(window->windowHandle(), global - window->pos());
    }
    // The same as a hand moves it, in steps of a few pixels: the window follows the pointer.
    void dragTo(QPoint global)
    {
        // A copy, because jumpTo overwrites `pointer` at every step.
        const QPoint start = pointer;
        // From (150, 150) to (200, 180) the Manhattan length is 80, which makes 10 steps of (5,
        // 3). At least one step is taken, so a short way still sends an event and the division
        // below is never by zero. The last step lands exactly on `global`.
        const int steps = std::max(1, (global - start).manhattanLength() / 8);
        for (int step = 1; step <= steps; ++step)
            jumpTo(start + (global - start) * step / steps);
    }
    // Takes a screen point like the drag helpers and leaves `pointer` as it was.
    void releaseAt(QPoint global) { QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, global - window->pos()); }

    // The position has to match exactly, so passing through during a slide is no match unless the
    // slide crosses that very point. The two seconds are well above the length of a slide.
    bool settlesAt(QPoint position)
    {
        return runMainQueueUntil([&] { return window->pos() == position; }, 2000);
    }
};

TEST_F(PIPWindowFixture, aPressAnywhereDragsTheWindowAndTheReleaseBringsItsToolWindowBack)
{
    makeWindow();
    // The bar has to be on show before the drag, otherwise its absence during the drag would prove
    // nothing.
    showToolWindow(window.get());
    ASSERT_EQ(visibleToolWindows(window.get()).size(), 1);
    EXPECT_FALSE(window->mouseUp());

    // Grips the window at (150, 150) on the screen. The window keeps this offset of (50, 50) to
    // the pointer throughout the drag.
    pressAt({50, 50});
    EXPECT_EQ(window->mouseUp(), false);
    // The pointer travels 50 right and 30 down, which takes the window from (100, 100) to (150,
    // 130).
    dragTo({200, 180});
    EXPECT_EQ(window->pos(), QPoint(150, 130)) << "the window follows the pointer";
    EXPECT_TRUE(window->isDragging());
    EXPECT_TRUE(pip->pipWindowIsMoving());
    EXPECT_TRUE(visibleToolWindows(window.get()).isEmpty()) << "hidden while the window moves";
    // The pointer moves with the window, over it all the time.
    handleToolWindowMouseMoved(window.get(), platform::flippedPoint({200.0, 180.0}, platform::primaryScreenHeight()));
    EXPECT_TRUE(visibleToolWindows(window.get()).isEmpty()) << "the pointer brought the bar back during the drag";

    QElapsedTimer sinceRelease;
    releaseAt({200, 180});
    // Started after releaseAt has returned, so the clock may read slightly less than the real
    // delay. The bound of 240 ms below leaves room for that.
    sinceRelease.start();
    EXPECT_EQ(window->mouseUp(), true);
    EXPECT_FALSE(window->isDragging());
    EXPECT_FALSE(pip->pipWindowIsMoving()) << "at once";
    // Dragging and the moving flag end with the release itself, while the bar is still away: its
    // return is a separate, later step.
    EXPECT_TRUE(visibleToolWindows(window.get()).isEmpty());
    ASSERT_TRUE(runMainQueueUntil([&] { return !visibleToolWindows(window.get()).isEmpty(); }));
    EXPECT_GE(sinceRelease.elapsed(), 240) << "the tool window comes back a quarter second later";
    EXPECT_EQ(window->pos(), QPoint(150, 130)) << "on screen already";
}

TEST_F(PIPWindowFixture, dragsKeepTheTopOnScreenAndReleasesSlideTheWindowBackIntoIt)
{
    // Points count from the screen's top left corner, which need not be (0, 0). The grip is 50
    // pixels in, so the dragged position is the pointer less (50, 50): a pointer at (-100, 150)
    // gives (-150, 100). In the first row that would be (100, -250), and the top edge holds it at
    // (100, 0).
    struct Case {
        const char* name;
        QSize size;
        QPoint pointerTo;            // from a press at (50, 50) of a window at (100, 100)
        QPoint whileDragged;         // the window's position then, from the screen's corner
        std::optional<QPoint> after; // once released; none: where it was dragged
    };
    const QSize small(320, 180);
    // The largest x at which the small window still fits: on a screen 1920 wide, 1920 - 320 =
    // 1600. `bottom` is the same for y.
    const int right = screen.width() - 320;
    const int bottom = screen.height() - 180;
    // In the last row x comes to -200, whatever the screen: the window is 200 wider than it, so
    // its left 200 pixels stay outside, and so do its lowest 100.
    const Case cases[] = {
        // The window stops at the top; the pointer goes on, above the window.
        {"upwards past the top", small, {150, -200}, {100, 0}, std::nullopt},
        {"past the left edge", small, {-100, 150}, {-150, 100}, QPoint{0, 100}},
        {"past the right edge", small, {screen.width() + 20, 150}, {screen.width() - 30, 100}, QPoint{right, 100}},
        {"past the bottom", small, {150, screen.height() + 40}, {100, screen.height() - 10}, QPoint{100, bottom}},
        // Larger than the screen: flush with its right and top edges.
        {"too large", screen.size() + QSize(200, 100), {160, 160}, {110, 110},
         QPoint{screen.width() - (screen.width() + 200), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that neither a slide nor an earlier release carries over
        // into the next one.
        makeWindow(QRect(screen.topLeft() + QPoint(100, 100), c.size));
        pressAt({50, 50});
        dragTo(screen.topLeft() + c.pointerTo);
        EXPECT_EQ(window->pos(), screen.topLeft() + c.whileDragged);
        releaseAt(screen.topLeft() + c.pointerTo);
        // A row without `after` expects the dragged position itself, since the window already lies
        // within the screen.
        EXPECT_TRUE(settlesAt(screen.topLeft() + c.after.value_or(c.whileDragged))) << window->pos().x() << "," << window->pos().y();
    }
}

TEST_F(PIPWindowFixture, aDragEventLeftOfOrBelowTheWindowEndsTheDragAndMovesNothing)
{
    makeWindow();
    pressAt({50, 50});
    dragTo({140, 170});
    ASSERT_TRUE(window->isDragging());
    // Both jumps below are measured from this place, and the window has to be still here after
    // them. They use jumpTo, because in small steps the window would keep up and the pointer would
    // never leave it.
    const QPoint moved = window->pos();

    // A pointer faster than the window, left of its left edge: the event is the page's.
    jumpTo(moved + QPoint(-5, 60));
    EXPECT_FALSE(window->isDragging());
    EXPECT_FALSE(pip->pipWindowIsMoving());
    EXPECT_EQ(window->pos(), moved);
    // Below its bottom edge.
    jumpTo(moved + QPoint(60, 181));
    // The window is 180 high, so its rows run from 0 to 179 and a y of 181 lies below it. The drag
    // that ended on the left does not start again here, although the button is still down.
    EXPECT_FALSE(window->isDragging());
    EXPECT_EQ(window->pos(), moved);
    releaseAt(moved + QPoint(60, 181));
}

TEST_F(PIPWindowFixture, thePageUnderThePointerStillGetsItsClicks)
{
    makeWindow();
    bool loaded = false;
    QObject::connect(content->view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    // The page counts its own presses. A body of full height without margin makes every point of
    // the window count.
    content->view->setHtml("<html><body style='margin:0;height:100vh' "
                           "onmousedown='window.presses = (window.presses || 0) + 1'>page</body></html>");
    ASSERT_TRUE(runMainQueueUntil([&] { return loaded; }, webTimeoutMs));
    const auto presses = [&] {
        // The answer arrives later through the callback, so both sides share its storage: one that
        // comes after the time limit still writes to living memory. The result is then -1, which
        // no count can be.
        auto answer = std::make_shared<std::optional<int>>();
        content->view->page()->runJavaScript("window.presses || 0", [answer](const QVariant& v) { *answer = v.toInt(); });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(-1);
    };
    // The engine takes input once its view has drawn a first frame.
    ASSERT_TRUE(runMainQueueUntil(
        [&] {
            // Clicks again at every check, since clicks before the first frame may be lost. How
            // many get through is unknown, which is why `before` is read afterwards.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, {60, 60});
            return presses() > 0;
        },
        webTimeoutMs));
    const int before = presses();
    pressAt({60, 60});
    // The drag ends at (190, 180), which is 30 right and 20 down from the press at (160, 160). The
    // window is then at (130, 120), so the release below, 60 pixels in, falls on that same screen
    // point.
    dragTo(window->pos() + QPoint(90, 80));
    releaseAt(window->pos() + QPoint(60, 60));
    // Exactly one more: the press reaches the page once, and the moves of the drag add none.
    EXPECT_TRUE(runMainQueueUntil([&] { return presses() == before + 1; }, webTimeoutMs));
    EXPECT_EQ(window->pos(), QPoint(130, 120)) << "and the window moved";
}

TEST_F(PIPWindowFixture, cornerPositionsOfTheServiceSlideTheWindowIntoThatCorner)
{
    makeWindow();
    const QSize size = window->size();
    struct Case {
        PIPDefaultPosition position;
        QPoint origin;
    };
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a screen from 0 to
    // 1919 a window 320 wide starts at 1919 + 1 - 320 = 1600.
    const Case cases[] = {
        {PIPDefaultPosition::topLeft, screen.topLeft()},
        {PIPDefaultPosition::topRight, {screen.right() + 1 - size.width(), screen.top()}},
        {PIPDefaultPosition::bottomLeft, {screen.left(), screen.bottom() + 1 - size.height()}},
        {PIPDefaultPosition::bottomRight, {screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        pip->pipPosition().send(c.position);
        EXPECT_TRUE(settlesAt(c.origin));
        EXPECT_EQ(window->size(), size);
    }
    // A service handed over later is followed instead.
    auto other = std::make_shared<BasePIPService>(container);
    // The window rests in the bottom right corner after the loop, so if it still followed the
    // first service, the request below would visibly move it.
    window->setPIPService(other);
    pip->pipPosition().send(PIPDefaultPosition::topLeft);
    // That nothing happens can only be shown by waiting longer than a slide would take.
    runMainQueueFor(slideMs);
    EXPECT_NE(window->pos(), screen.topLeft());
    other->pipPosition().send(PIPDefaultPosition::topLeft);
    EXPECT_TRUE(settlesAt(screen.topLeft()));
}

TEST_F(PIPWindowFixture, aPreferencesChangeSlidesTheWindowBackOnlyOnceReleasedAndStill)
{
    // The first three flags set the scene, the last is what is expected. Only the row where all
    // the conditions are met slides.
    struct Case {
        const char* name;
        bool released;
        bool withService;
        bool moving;
        bool slidesBack;
    };
    const Case cases[] = {
        {"before the first release", false, true, false, false},
        {"released and still", true, true, false, true},
        {"while a window moves", true, true, true, false},
        {"without a service", true, false, false, false},
    };
    int change = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service is shared by all rows, and the row with a moving window leaves this flag
        // set.
        pip->setPIPWindowIsMoving(false);
        makeWindow();
        // A press and a release on the same spot are enough, no drag is needed.
        if (c.released) {
            pressAt({50, 50});
            releaseAt(window->pos() + QPoint(50, 50));
        }
        // Taken away after the release, so that this row differs from the sliding one in the
        // service alone.
        if (!c.withService)
            window->setPIPService(nullptr);
        // Set after the click, because a release clears the flag.
        pip->setPIPWindowIsMoving(c.moving);
        // Only 100 of the window's 320 pixels are left on the screen. Moving it by program, not by
        // a drag, means there is no release that could slide it back.
        const QPoint offScreen(screen.right() - 100, 100);
        window->move(offScreen);
        // The counter gives the setting a new value in each row, so every update is a real change.
        preferences->update({{QStringLiteral("someSetting"), ++change}});
        const QPoint inside(screen.right() + 1 - window->width(), 100);
        if (c.slidesBack) {
            EXPECT_TRUE(settlesAt(inside));
        } else {
            runMainQueueFor(slideMs);
            EXPECT_EQ(window->pos(), offScreen);
        }
    }
}

TEST_F(PIPWindowFixture, theWindowManagerHearsWhereTheWindowShowsOnceItIsOnTheDisplayAndAtEveryChange)
{
    // Waits until the new value can be read back, so that the checks after it do not run ahead of
    // the change.
    const auto setPreference = [&](bool onEveryWorkspace) {
        BoolPreference(preferences, preference::windowSpaceSwitchingLocation).setValue(onEveryWorkspace);
        ASSERT_TRUE(runMainQueueUntil(
            [&] { return BoolPreference(preferences, preference::windowSpaceSwitchingLocation).value() == onEveryWorkspace; }));
    };
    // Built by hand, because makeWindow shows the window and the first check is about the time
    // before that.
    window = std::make_unique<PIPWindow>(container, windowSystem);
    window->resize(320, 180);
    EXPECT_TRUE(window->isOnAllWorkspaces()) << "on unless switched off";
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), QList<bool>{})
        << "a window manager may lose what it hears of a window it does not manage yet";
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Lets anything the show has queued run before the calls are read.
    runMainQueue();
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), QList<bool>{true});

    setPreference(false);
    EXPECT_FALSE(window->isOnAllWorkspaces()) << "an open window follows the preference";
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), (QList<bool>{true, false}));
    // A change of another preference tells the window manager nothing new.
    BoolPreference(preferences, preference::savePipResizing).setValue(true);
    ASSERT_TRUE(runMainQueueUntil([&] { return BoolPreference(preferences, preference::savePipResizing).value(); }));
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), (QList<bool>{true, false}));

    // Hidden, the window manager forgets the window's states: it hears them again at the next show.
    window->hide();
    // The change reaches the preference while the window is hidden, but the window manager is not
    // told until the next show, which adds the third entry.
    setPreference(true);
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), (QList<bool>{true, false}));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    runMainQueue();
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), (QList<bool>{true, false, true}));

    // The new window is built before the old one is freed, so the two have different addresses and
    // the calls for the new one start from an empty list.
    window = std::make_unique<PIPWindow>(container, windowSystem);
    // The preference was still on when this window was built. It changes before the show, so the
    // window manager hears the final value and no `true` before it.
    setPreference(false);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    runMainQueue();
    EXPECT_FALSE(window->isOnAllWorkspaces());
    EXPECT_EQ(windowSystem->onAllWorkspacesCalls(window.get()), QList<bool>{false});
}

TEST_F(PIPWindowFixture, ctrlPTypedIntoThePageEndsPictureInPicture)
{
    makeWindow();
    bool loaded = false;
    QObject::connect(content->view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    content->view->setHtml("<html><body>page</body></html>");
    ASSERT_TRUE(runMainQueueUntil([&] { return loaded; }, webTimeoutMs));
    // Switched on before the observer is added, so that `changes` counts what the keys do and not
    // this step.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    int changes = 0;
    const platform::NotificationToken observation = pip->observe([&](const PIPState&) { ++changes; });
    // Active window and focused page together make the keys go to the page first, which is the
    // case under test.
    window->activateWindow();
    content->view->setFocus();
    // Keys reach the window in order, after the page has left them: once Ctrl+P has ended
    // picture-in-picture, the others before it have done nothing.
    const Qt::KeyboardModifiers others[] = {Qt::NoModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                            Qt::ControlModifier | Qt::AltModifier};
    // P alone, Ctrl+Shift+P and Ctrl+Alt+P: the shortcut has to match its modifiers exactly.
    for (const Qt::KeyboardModifiers modifiers : others)
        QTest::keyClick(window->windowHandle(), Qt::Key_P, modifiers);
    QTest::keyClick(window->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    // The key goes through the web engine before the window gets it back, so the result cannot be
    // checked at once.
    ASSERT_TRUE(runMainQueueUntil([&] { return changes > 0; }, webTimeoutMs));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(pip->pipState().isOff());
}

// A page may take a double click as its cue for full screen: in picture-in-picture the double
// click is the window's, and the page sees a single click.
TEST_F(PIPWindowFixture, aDoubleClickOrEscapeEndsPictureInPictureAndThePageSeesNoDoubleClick)
{
    makeWindow();
    bool loaded = false;
    QObject::connect(content->view, &QWebEngineView::loadFinished, [&](bool) { loaded = true; });
    content->view->setHtml("<html><body style='margin:0;height:100vh' "
                           "onmousedown='window.presses = (window.presses || 0) + 1' "
                           "ondblclick='window.doubles = (window.doubles || 0) + 1'>page</body></html>");
    ASSERT_TRUE(runMainQueueUntil([&] { return loaded; }, webTimeoutMs));
    // A counter the page has not set yet reads as 0 through `|| 0`, and an answer that does not
    // come in time gives -1.
    const auto read = [&](const QString& name) {
        auto answer = std::make_shared<std::optional<int>>();
        content->view->page()->runJavaScript("window." + name + " || 0", [answer](const QVariant& v) { *answer = v.toInt(); });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(-1);
    };
    ASSERT_TRUE(runMainQueueUntil(
        [&] {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, {60, 60});
            return read("presses") > 0;
        },
        webTimeoutMs));
    // Placed by hand over the page and outside the layout. It covers (0, 0) to (39, 23), so a
    // click at (10, 10) hits the button and one at (160, 90), the middle of the window, hits the
    // page.
    auto* button = new QPushButton("play", content);
    button->setGeometry(0, 0, 40, 24);
    button->show();
    button->raise();
    int buttonClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    int changes = 0;
    const platform::NotificationToken observation = pip->observe([&](const PIPState&) { ++changes; });

    struct Row {
        const char* what;
        std::function<void()> act;
        bool ends;
    };
    const Row rows[] = {
        {"a double click on the page", [&] { QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, {160, 90}); }, true},
        {"a double click on a button", [&] { QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, {10, 10}); }, false},
        {"Escape typed into the page", [&] {
             window->activateWindow();
             content->view->setFocus();
             QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
         }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pip->setPIPState(PIPState::on(PIPMode::theater));
        // Cleared after switching on, as that step is itself a change when the row before has
        // ended picture-in-picture.
        changes = 0;
        row.act();
        if (row.ends) {
            ASSERT_TRUE(runMainQueueUntil([&] { return changes > 0; }, webTimeoutMs));
            EXPECT_EQ(changes, 1);
            EXPECT_TRUE(pip->pipState().isOff());
        } else {
            // There is no event to wait for when nothing should happen, so a fixed time has to
            // pass.
            runMainQueueFor(300);
            EXPECT_EQ(changes, 0);
            EXPECT_TRUE(pip->pipState().isOn());
        }
    }
    // A double click holds two presses and two releases, and each pair makes the button emit
    // clicked once.
    EXPECT_EQ(buttonClicks, 2) << "the button kept both of its clicks";
    // The page's first press came through, and with it nothing a page could take for a double click.
    runMainQueueFor(300);
    EXPECT_EQ(read("doubles"), 0);
    // Escape while not in picture-in-picture turns nothing on.
    changes = 0;
    // The last row has left picture-in-picture off, which is the state this check starts from.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    runMainQueueFor(100);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(pip->pipState().isOff());
}

// Run on an X server by the StoredWindowFramesOnXServer test; skipped elsewhere.
TEST_F(PIPWindowFixture, onAnXServerTheWindowIsOnEveryDesktopUnlessSwitchedOff)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // What another X client reads of a shown window.
    const auto properties = [](const QWidget& shown) {
        // A separate process reads the properties from the server, so the test sees what has
        // arrived there and not what Qt believes it has set.
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(shown.winId()), "_NET_WM_STATE", "_NET_WM_DESKTOP"});
        xprop.waitForFinished(10000);
        return QString::fromUtf8(xprop.readAllStandardOutput());
    };
    const struct {
        bool onEveryDesktop;
    } rows[] = {{true}, {false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.onEveryDesktop);
        // Set before the window is built, so the value is in place at its first show.
        BoolPreference(preferences, preference::windowSpaceSwitchingLocation).setValue(row.onEveryDesktop);
        ASSERT_TRUE(runMainQueueUntil(
            [&] { return BoolPreference(preferences, preference::windowSpaceSwitchingLocation).value() == row.onEveryDesktop; }));
        PIPWindow shown(container); // the X11 window system
        shown.resize(320, 180);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        const QString read = properties(shown);
        EXPECT_EQ(read.contains("_NET_WM_STATE_STICKY"), row.onEveryDesktop) << read.toStdString();
        // Both properties are checked in both rows: each has to be there when the preference is on
        // and missing when it is off.
        EXPECT_EQ(read.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295"), row.onEveryDesktop) << read.toStdString();
    }
}

TEST_F(PIPWindowFixture, writingTheContentStateOnlyStoresIt)
{
    makeWindow();
    // A rendering taken before the change. The comparison below goes through QImage, which
    // compares pixels, while QPixmap offers no such comparison.
    const QPixmap before = window->grab();
    window->setContentState(PIPContentState::dimmed);
    EXPECT_EQ(window->contentState(), PIPContentState::dimmed);
    EXPECT_EQ(window->grab().toImage(), before.toImage());
}

// Where the window system moves windows (X11, Wayland), a drag is its move: a Wayland program
// cannot place its own windows.
TEST_F(PIPWindowFixture, aDragPastTheDragDistanceIsTheWindowSystemsMoveUntilThePointerComesBack)
{
    // Three ways for the window to learn that the system's move is over. Each takes the fixture as
    // an argument, because the window it acts on is made only later, in the loop.
    struct Row {
        const char* name;
        std::function<void(PIPWindowFixture&)> pointerBack;
    };
    const Row rows[] = {
        {"the release", [](PIPWindowFixture& f) { f.releaseAt(f.pointer); }},
        {"the pointer entering the window",
         [](PIPWindowFixture& f) {
             QEnterEvent enter(QPointF(60, 60), QPointF(60, 60), f.window->pos() + QPointF(60, 60));
             QCoreApplication::sendEvent(f.window->windowHandle(), &enter);
         }},
        {"a move without the button",
         [](PIPWindowFixture& f) {
             QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), f.window->pos() + QPointF(60, 60), Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
             QCoreApplication::sendEvent(f.window->windowHandle(), &move);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeWindow();
        showToolWindow(window.get());
        // The window owns the object that handles its drags, so the test can reach it as a child
        // and put its own system move in place.
        auto* drag = window->findChild<WindowBackgroundDrag*>();
        ASSERT_NE(drag, nullptr);
        QList<QWindow*> asked;
        // Returning true says that the window system has taken over the move. The handle is
        // recorded to show which window was asked for, and how often.
        drag->setSystemMove([&](QWindow& handle) {
            asked << &handle;
            return true;
        });
        const QPoint start = window->pos();

        pressAt({50, 50});
        // 3 right and 2 down, still within the drag distance, so the press could yet become a
        // click.
        jumpTo(start + QPoint(53, 52));
        EXPECT_TRUE(asked.isEmpty()) << "a click's jitter is no drag";
        EXPECT_FALSE(window->isDragging());
        // Many pointer moves follow, but the request is made once, at the first move past the drag
        // distance.
        dragTo(start + QPoint(150, 130));
        EXPECT_EQ(asked, QList<QWindow*>{window->windowHandle()}) << "asked once, for the window";
        EXPECT_EQ(window->pos(), start) << "the window system moves it, not the program";
        EXPECT_TRUE(window->isDragging());
        EXPECT_TRUE(pip->pipWindowIsMoving());
        EXPECT_TRUE(visibleToolWindows(window.get()).isEmpty()) << "hidden while the window moves";

        // The window is shifted by (100, 80), just as the pointer went from (50, 50) to (150,
        // 130), so the pointer is over the gripped point again.
        window->move(start + QPoint(100, 80)); // where the window system put it
        row.pointerBack(*this);
        EXPECT_FALSE(window->isDragging());
        EXPECT_FALSE(pip->pipWindowIsMoving());
        EXPECT_EQ(window->mouseUp(), true);
        EXPECT_TRUE(runMainQueueUntil([&] { return !visibleToolWindows(window.get()).isEmpty(); })) << "the bar comes back";
        EXPECT_EQ(window->pos(), start + QPoint(100, 80));
        // In the last two rows the button is still down for the test, and this lets it go. In the
        // first it is a second release, which has to change nothing.
        releaseAt(pointer);
        EXPECT_EQ(asked.size(), 1) << "the drag is over";
    }
}

TEST_F(PIPWindowFixture, aWindowSystemThatRefusesToMoveTheWindowLeavesTheDragToIt)
{
    makeWindow();
    int asked = 0;
    // Returning false is the refusal: the window then has to move itself.
    window->findChild<WindowBackgroundDrag*>()->setSystemMove([&](QWindow&) {
        ++asked;
        return false;
    });
    pressAt({50, 50});
    dragTo({200, 180});
    // The drag makes 10 moves, yet the refusal is remembered and the window system is not asked
    // again at each of them.
    EXPECT_EQ(asked, 1);
    // The whole way of (50, 30) counts, including the first pixels before the drag distance was
    // passed.
    EXPECT_EQ(window->pos(), QPoint(150, 130)) << "the window follows the pointer";
    EXPECT_TRUE(window->isDragging());
    releaseAt({200, 180});
    EXPECT_FALSE(window->isDragging());
    EXPECT_EQ(asked, 1);
}

// A window system may give the keyboard to the control bar, or to a panel opened from it.
TEST_F(PIPWindowFixture, ctrlPInItsControlBarOrAPanelOfTheBarEndsPictureInPicture)
{
    // `target` returns the widget that gets the key, which may be one it first has to create.
    struct Row {
        const char* name;
        std::function<QWidget*(ToolWindow& bar)> target;
    };
    const Row rows[] = {
        {"the control bar", [](ToolWindow& bar) -> QWidget* { return &bar; }},
        {"a panel of the bar",
         [](ToolWindow& bar) -> QWidget* {
             // The panel belongs to the bar and not to the picture-in-picture window, so a key
             // typed in it has one more window to get past.
             auto* panel = new ToolAccessoryWindow(&bar);
             auto* button = new QPushButton(QStringLiteral("1x"));
             panel->setContentViewController(button);
             panel->show();
             return button;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeWindow();
        showToolWindow(window.get());
        ASSERT_EQ(visibleToolWindows(window.get()).size(), 1);
        QWidget* target = row.target(*visibleToolWindows(window.get()).first());
        ASSERT_TRUE(runMainQueueUntil([&] { return target->isVisible(); }));
        // Switched on again for each row, since the row before ended with it off.
        pip->setPIPState(PIPState::on(PIPMode::theater));

        QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(pip->pipState().isOn()) << "only Ctrl+P";
        QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
        // Checked without waiting: no web page stands between these widgets and the shortcut.
        EXPECT_TRUE(pip->pipState().isOff());
    }
}

} // namespace

TEST_F(PIPWindowFixture, escapeInTheFiltersPanelClosesThePanelOnlyAndEscapeInTheWindowStillEndsPictureInPicture)
{
    makeWindow();
    pip->setPIPState(PIPState::on(PIPMode::browser));
    int changes = 0;
    const platform::NotificationToken token = pip->observe([&](const PIPState&) { ++changes; });
    // The panel floats over the picture-in-picture window and shares its service, so an Escape
    // that went too far would show up in `changes`.
    const auto coordinator = std::make_shared<ContentSettingsViewControllerCoordinator>(
        std::make_shared<LumivastStreamingContentSettingsControllerFactory>(
            std::make_shared<BaseContentSettingService>(), ContentSettingDisplayContext::floating(window.get()), pip,
            std::make_shared<BasePIPWindowManagerService>()));
    coordinator->start();
    QWidget* panel = coordinator->window();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return panel->isVisible(); }));
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    auto* slider = panel->findChild<QSlider*>();
    ASSERT_TRUE(slider);
    // The focus sits on a control inside the panel, so Escape has to find its way from there to
    // the panel.
    slider->setFocus();

    QTest::keyClick(slider, Qt::Key_Escape);
    // Anything Escape has queued runs now, so a late end of picture-in-picture would be counted
    // before the checks.
    runMainQueue();
    EXPECT_FALSE(panel->isVisible()) << "Escape left the Filters panel open";
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(pip->pipState().isOn()) << "Escape in the Filters panel ended picture-in-picture";

    // The counterpart: the same key in the window itself still works once the panel is closed.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return changes > 0; }));
    EXPECT_TRUE(pip->pipState().isOff());
}

// Frameless windows show no title: a screen reader still names each.
TEST_F(PIPWindowFixture, aScreenReaderNamesTheWindowItsBarAndTheBarsPanels)
{
    makeWindow();
    showToolWindow(window.get());
    ASSERT_EQ(visibleToolWindows(window.get()).size(), 1);
    ToolWindow* bar = visibleToolWindows(window.get()).first();
    // Takes the place of the label from toolContentViewController. The bar is expected to report
    // the name of its content.
    auto* controls = new QWidget;
    controls->setAccessibleName(QStringLiteral("Picture in picture controls"));
    bar->setContentViewController(controls);
    auto* panel = new ToolAccessoryWindow(bar);
    panel->setContentViewController(new ContentSettingsViewController);
    panel->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));

    // Qt keeps these interfaces in a cache and owns them, so they are not deleted here.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.get())->text(QAccessible::Name), "Picture in picture");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name), "Picture in picture controls");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), "Filters");
    const test::AccessibilityFaults faults = test::accessibilityFaults(panel);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
}
