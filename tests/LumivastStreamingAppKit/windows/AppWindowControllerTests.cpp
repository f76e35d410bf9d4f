/*
 * Drives a window controller and its window through a fixture that stands in for their
 * surroundings: a coordinator that records what it is asked, a content viewer that records the
 * commands it receives, and a replaceable file panel. Tests send keys, window changes, preference
 * values and notifications, then read the result from picture-in-picture, the chrome service, the
 * toolbar, the touch bar or the stored preferences. Preference changes arrive through the main
 * queue, so a test has to run that queue between writing a value and expecting its effect. The
 * window is built on first access, so anything it should find at its start must be set before it
 * is shown. The stored-frame tests depend on real time, with waits chosen around a delay of one
 * second.
 */
#include "WindowContentFixture.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"

#include "support/RecordingContentViewer.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

using namespace lumivast;
using namespace lumivast::test;

namespace {

using RecordingViewer = test::RecordingContentViewer;

// The window coordinator, as the window controller reaches it.
class RecordingWindowCoordinator : public AppWindowControllerDelegate {
public:
    std::shared_ptr<AppWindowContentViewControllerCoordinator> contentCoordinator() const override { return content; }
    std::shared_ptr<ChromeService> chromeService() const override { return chrome; }
    bool isSoleFullScreenWindow() const override { return soleFullScreenWindow; }
    void windowControllerWillClose() override { ++closes; }
    void resetContentTrackingArea() override { ++trackingResets; }
    // Returns true only when the selector was showing and has now been hidden. Without a chrome
    // service, or with the selector already hidden, it changes nothing and returns false, so the
    // caller can tell whether there was anything to close.
    bool closeChannelSelector() override
    {
        if (!chrome || !chrome->state().siteSelectorVisible)
            return false;
        chrome->hideSiteSelector();
        return true;
    }
    // This request and the two after it append their own name to one list, so a comparison with
    // the whole list checks order, repeats and the absence of other requests at the same time.
    void windowDidHide() override { asked << "windowDidHide"; }
    void goBack() override { asked << "goBack"; }
    void showDropOverlay() override { asked << "showDropOverlay"; }

    std::shared_ptr<AppWindowContentViewControllerCoordinator> content;
    std::shared_ptr<ChromeService> chrome;
    // A plain answer set by the test. It is not derived from the real window, so a test that needs
    // it must also put the window into full screen itself.
    bool soleFullScreenWindow = false;
    int closes = 0;
    int trackingResets = 0;
    QStringList asked;
};

class WindowControllerFixture : public WindowContentFixture {
protected:
    std::shared_ptr<AppWindowControllerViewModel> viewModel;
    std::shared_ptr<AppWindowController> controller;
    RecordingWindowCoordinator coordinator;
    RecordingViewer viewer;
    // Gets one entry for each time the file panel is opened, including the times it is cancelled.
    QList<QWidget*> panelParents;
    // What the replaced file panel returns. Empty stands for a cancelled panel, which is the state
    // every test starts in.
    std::optional<platform::Url> chosenFile;

    void SetUp() override
    {
        WindowContentFixture::SetUp();
        viewModel = std::make_shared<AppWindowControllerViewModel>(pip, contentViewer, preferences, site, navigation,
                                                                   contentSettings, container);
        // The environment's first member replaces the file panel, so no dialog opens and blocks
        // the test. It captures the fixture and reads chosenFile at the time of the call, so a
        // test can change the choice between two openings.
        controller = std::make_shared<AppWindowController>(
            viewModel, WindowMode::newWindow,
            AppWindowControllerEnvironment{[this](QWidget* parent) {
                                               panelParents << parent;
                                               return chosenFile;
                                           },
                                           container});
        coordinator.chrome = chrome;
        // The content factory is made from the controller, so the controller has to exist before
        // this line.
        coordinator.content = std::make_shared<AppWindowContentViewControllerCoordinator>(makeContentFactory(controller));
        // The controller gets only a weak reference. The coordinator is a member of the fixture
        // and stays owned by it.
        controller->setDelegate(coordinator.weakReference());
        contentViewer->registerContentViewer(viewer);
    }

    void TearDown() override
    {
        // Released in the opposite order to SetUp: first the content coordinator, which was made
        // from the controller, then the controller, then its view model. The base fixture's
        // TearDown comes last because the services it set up were handed to all of these.
        coordinator.content.reset();
        controller.reset();
        viewModel.reset();
        WindowContentFixture::TearDown();
    }

    AppWindow* shownWindow()
    {
        // Shows the window, building it if this is the first access. The check below is an EXPECT
        // because GoogleTest's ASSERT macros cannot be used in a function that returns a value, so
        // after a failure a caller may still receive null.
        controller->showWindow();
        AppWindow* window = controller->getWindow();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event goes straight to the window, whichever widget has the focus, and sendEvent()
        // returns only after it has been handled. The effects of a key can therefore be checked on
        // the next line, unless they pass through the main queue. No key release is sent.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(controller->getWindow(), &event);
    }

    int countPosts(const QString& name, const void* sender, const std::function<void()>& action)
    {
        int posts = 0;
        // Delivery is synchronous, so posts made during action() are already counted when it
        // returns, while posts that action() merely queues for later are missed. The callback
        // refers to the local counter, so the observation must not outlive this call; the token is
        // local for the same reason.
        const platform::NotificationToken token = platform::NotificationCenter::defaultCenter().addObserver(
            name, sender, [&](const platform::Notification&) { ++posts; }, platform::NotificationCenter::Delivery::synchronous);
        action();
        return posts;
    }
};

} // namespace

TEST_F(WindowControllerFixture, theWindowIsBuiltOnFirstAccessAndShowsTheToolbarOfEachMode)
{
    // Both checks must come before shownWindow(), since that call builds the window and its
    // toolbar controller.
    EXPECT_FALSE(controller->isWindowLoaded());
    EXPECT_FALSE(controller->toolbarController());
    AppWindow* window = shownWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->delegate(), controller.get());
    EXPECT_EQ(window->pipService(), pip);
    AppWindowToolbarController* toolbar = controller->toolbarController();
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->mode(), ToolbarMode::browser(true));
    window->setCentralWidget(new QWidget);

    struct Row {
        // Also becomes part of the screenshot's file name below, so it must be unique among the
        // rows and usable in a path.
        const char* name;
        ToolbarMode mode;
        QStringList present;
        QStringList absent;
    };
    const Row rows[] = {
        {"browser-with-address-bar", ToolbarMode::browser(true), {"backButton", "forwardButton", "reloadButton", "addressField", "moreActionsButton", "contentSettingsButton", "pipButton"}, {}},
        {"browser-without-address-bar", ToolbarMode::browser(false), {"backButton", "forwardButton", "reloadButton", "contentSettingsButton", "pipButton"}, {"addressField", "moreActionsButton"}},
        {"player-with-address-bar", ToolbarMode::videoPlayer(true), {"backButton", "addressField", "moreActionsButton", "contentSettingsButton", "pipButton"}, {"forwardButton", "reloadButton"}},
        {"player-without-address-bar", ToolbarMode::videoPlayer(false), {"backButton", "contentSettingsButton", "pipButton"}, {"addressField", "forwardButton"}},
        {"home-page", ToolbarMode::homePage(), {}, {"backButton", "pipButton"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        toolbar->update(row.mode);
        // Gives work queued by the update 100 ms to finish before the items are read and the
        // screenshot is taken.
        runMainQueueFor(100);
        const QStringList items = toolbar->itemIdentifiers();
        for (const QString& identifier : row.present)
            EXPECT_TRUE(items.contains(identifier)) << qPrintable(identifier);
        for (const QString& identifier : row.absent)
            EXPECT_FALSE(items.contains(identifier)) << qPrintable(identifier);
        // A mode without a toolbar must leave toolbar() null, not merely empty of items.
        EXPECT_EQ(bool(toolbar->toolbar()), row.mode.hasToolbar());
        window->grab().save(QDir(testArtifactsFolder("main-window")).filePath(QString("toolbar-%1.png").arg(row.name)));
    }
    // A second access builds nothing new.
    EXPECT_EQ(controller->getWindow(), window);
}

TEST_F(WindowControllerFixture, theWindowsKeysPlayTogglePictureInPictureGoBackAndCloseItsOwnSelector)
{
    AppWindow* window = shownWindow();

    press(Qt::Key_Space);
    // Comparing the whole list also shows that opening the window sent the viewer no command of
    // its own.
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::togglePlayPause()});

    // Each press must post exactly one change: the first goes from off to browser mode, the second
    // back to off. A count of 2 would mean that one key was handled twice, even if the final state
    // looked right.
    EXPECT_EQ(countPosts(NotificationName::pipServiceChange(), pip.get(), [&] { press(Qt::Key_P, Qt::ControlModifier); }), 1);
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    EXPECT_EQ(countPosts(NotificationName::pipServiceChange(), pip.get(), [&] { press(Qt::Key_P, Qt::ControlModifier); }), 1);
    EXPECT_EQ(pip->pipState(), PIPState::off());
    // "P" is not "p".
    EXPECT_EQ(countPosts(NotificationName::pipServiceChange(), pip.get(),
                         [&] { press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier); }),
              0);
    EXPECT_EQ(pip->pipState(), PIPState::off());

    chrome->showSiteSelector();
    press(Qt::Key_Escape);
    EXPECT_FALSE(chrome->state().siteSelectorVisible);

    // In full screen Ctrl+P does nothing; the action posts "UpdateTouchBar" and drops the
    // touch bar.
    controller->touchBarController().touchBar();
    // The touch bar was requested just above so that there is one to drop. Without that,
    // hasTouchBar() could be false from the start and the check after the toggle would prove
    // nothing.
    EXPECT_EQ(countPosts(NotificationName::updateTouchBar(), nullptr, [&] { window->toggleWindowFullScreen(); }), 1);
    EXPECT_TRUE(window->isFullScreenByAction());
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_FALSE(controller->touchBarController().hasTouchBar());
    EXPECT_EQ(countPosts(NotificationName::pipServiceChange(), pip.get(), [&] { press(Qt::Key_P, Qt::ControlModifier); }), 0);
    window->toggleWindowFullScreen();
    EXPECT_FALSE(window->isFullScreenByAction());

    // Refused in picture-in-picture.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    window->toggleWindowFullScreen();
    EXPECT_FALSE(window->isFullScreenByAction());
}

TEST_F(WindowControllerFixture, theWindowLeavesGoingBackTheDropOverlayAndItsHidingToItsCoordinator)
{
    AppWindow* window = shownWindow();

    press(Qt::Key_B);
    // Ctrl+Shift+B must not count as Ctrl+B, so the modifiers have to match exactly. Both near
    // misses come before the real key, while the list is still empty.
    press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(coordinator.asked.isEmpty());
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(coordinator.asked, QStringList{"goBack"});

    coordinator.asked.clear();
    QMimeData data;
    data.setUrls({QUrl("https://example.com/")});
    // The drag offers both copy and move, so the copy action found afterwards is the window's own
    // choice. The event only points to the MIME data, which has to live until the event has been
    // handled.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_EQ(coordinator.asked, QStringList{"showDropOverlay"});
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    coordinator.asked.clear();
    window->hide();
    EXPECT_EQ(coordinator.asked, QStringList{"windowDidHide"});
}

TEST_F(WindowControllerFixture, framesAreStoredOnceASecondAfterTheLastMoveAndNeverInFullScreen)
{
    AppWindow* window = shownWindow();
    // Showing the window can schedule a save of its own. That save has to finish, and its change
    // has to be delivered, before counting starts; otherwise it would be counted as a write caused
    // by the moves below.
    ASSERT_TRUE(runMainQueueUntil([&] { return !controller->frameKeeper().isFrameSavePending(); }, 5000));
    runMainQueue();
    auto writes = std::make_shared<int>(0);
    // The counter doubles as the observer object that is handed back to the callback as its first
    // argument. The token is held to the end of the test so that the later writes are counted as
    // well.
    const ObservationToken token =
        preferences->onChange(writes, [](int& count, PreferencesService*, const std::optional<QStringList>&) { ++count; });

    QElapsedTimer sinceLastMove;
    // The moves are about 150 ms apart, well under a second, so each one has to restart the delay.
    // Saving every move separately would end in three writes instead of one. The timer restarts
    // with each move too, so it measures from the last one.
    for (const int x : {140, 180, 220}) {
        platform::setWindowOrigin(window, {double(x), 200});
        sinceLastMove.start();
        runMainQueueFor(150);
    }
    // The last pass of the loop already waited 150 ms, so about 750 ms have gone by since the last
    // move when this returns, which is still short of the one-second delay.
    runMainQueueFor(600);
    // Not yet: less than a second after the last move (unless a busy machine stalled the wait).
    if (sinceLastMove.elapsed() < 900) {
        EXPECT_EQ(*writes, 0);
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return *writes == 1; }, 3000));
    // Waits longer than the delay once more, so that a second write scheduled by the first would
    // show up in the count.
    runMainQueueFor(1200);
    EXPECT_EQ(*writes, 1);
    // Suppose the left border is 4 pixels wide: frameGeometry().x() is 220, geometry().x() is 224,
    // and the stored x must be 224. Without a decoration both are 220.
    const std::optional<platform::Rect> stored = NSRectPreference(preferences, preference::windowFrame).value();
    ASSERT_TRUE(stored);
    // The window without its decoration: the outside was moved to 220, the inside starts past
    // the left edge's decoration, and restoring it must not grow it by the title bar.
    EXPECT_EQ(stored->x, 220 + (window->geometry().x() - window->frameGeometry().x()));
    EXPECT_EQ(*stored, platform::windowContentFrame(window));

    // Closing in full screen keeps the frame from before.
    window->toggleWindowFullScreen();
    window->close();
    // Longer than the one-second delay, so a save left pending by the full-screen change or by the
    // close would have replaced the stored frame by now.
    runMainQueueFor(1300);
    EXPECT_EQ(NSRectPreference(preferences, preference::windowFrame).value(), stored);
    EXPECT_EQ(coordinator.closes, 1);
    EXPECT_EQ(viewer.commands.back(), ContentViewerCommand::pause());
}

// Storing a frame writes the whole settings file at once, on the main thread: a returning
// user's file holds a long history, and a start would stall on rewriting what it just read.
TEST_F(WindowControllerFixture, aWindowOpenedAtItsStoredFrameStoresNothingUntilItMoves)
{
    // Written before the first access to the window, because the stored frame has to be there when
    // the window is built. The queue then runs so that this change is delivered before the counter
    // starts to observe.
    preferences->update({{preference::windowFrame, "{{100, 100}, {640, 480}}"}});
    runMainQueue();
    auto writes = std::make_shared<int>(0);
    const ObservationToken token =
        preferences->onChange(writes, [](int& count, PreferencesService*, const std::optional<QStringList>&) { ++count; });

    AppWindow* window = shownWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // This is a precondition of the test. If the window had opened anywhere else, storing its new
    // frame would be legitimate and a count of 0 could not be expected.
    ASSERT_EQ(platform::windowContentFrame(window), NSRectPreference(preferences, preference::windowFrame).value());
    // Waits out the one-second delay, then makes sure that nothing is still pending, so the count
    // of 0 cannot simply be a save that has yet to happen.
    runMainQueueFor(1300);
    ASSERT_TRUE(runMainQueueUntil([&] { return !controller->frameKeeper().isFrameSavePending(); }, 5000));
    EXPECT_EQ(*writes, 0);

    // The counterpart to the check above: a real move does get stored, which also proves that the
    // counter notices writes.
    platform::setWindowOrigin(window, {300, 200});
    ASSERT_TRUE(runMainQueueUntil([&] { return *writes == 1; }, 3000));
    EXPECT_EQ(NSRectPreference(preferences, preference::windowFrame).value(), platform::windowContentFrame(window));
}

// Each edge of `a` within `tolerance` of the same edge of `b`.
static bool isNear(const platform::Rect& a, const platform::Rect& b, double tolerance)
{
    // Compares edges, not origin and size, so a small shift and a small growth add up. With a
    // tolerance of 2, x 100 and width 640 against x 101 and width 642 differ by 1 on the left but
    // by 3 on the right (740 and 743), and the result is false. A NaN edge also gives false.
    return std::abs(platform::minX(a) - platform::minX(b)) <= tolerance && std::abs(platform::maxX(a) - platform::maxX(b)) <= tolerance
        && std::abs(platform::minY(a) - platform::minY(b)) <= tolerance && std::abs(platform::maxY(a) - platform::maxY(b)) <= tolerance;
}

// Also run on an X server (see tests/CMakeLists.txt): there a window really opens where it is put.
TEST_F(WindowControllerFixture, aStoredFrameOpensOnTheScreenOrGivesWayToTheDefaultAndNothingUnusableIsStoredAgain)
{
    QScreen* screen = platform::mainScreen();
    ASSERT_TRUE(screen);
    const platform::Rect visible = platform::visibleFrame(*screen);
    // Built from the frame keeper's own proportions and the screen in use, so the expected default
    // follows both. The rows with literal numbers still need a visible area large enough to hold
    // them.
    const platform::Rect byDefault = platform::centredFrame(
        platform::sizeRelativeToScreen(AppWindowFrameKeeper::relativeWindowWidth, AppWindowFrameKeeper::relativeWindowHeight, visible),
        visible);
    const double right = platform::maxX(visible);
    // A frame that overlaps the screen is moved or cut to fit. If the visible area spans x 0 to
    // 1920, the second row stores x 1820, which would end at 2460, and expects x 1280, ending at
    // 1920. "beyond int" reaches from -3e9 to 3e9, so it covers the screen and is cut to the
    // visible width, while its y and height stay. The value is a QVariant because the last row
    // stores a plain number.
    const struct {
        const char* name;
        QVariant stored;
        platform::Rect expected;
    } rows[] = {
        {"inside", "{{100, 100}, {640, 480}}", {100, 100, 640, 480}},
        {"partly off the right edge", QString("{{%1, 100}, {640, 480}}").arg(right - 100), {right - 640, 100, 640, 480}},
        {"off every screen", "{{50000, 50000}, {640, 480}}", byDefault},
        {"a billion points square", "{{0, 0}, {1e9, 1e9}}", visible},
        {"beyond int", "{{-3e9, 100}, {6e9, 480}}", {visible.x, 100, visible.width, 480}},
        {"far beyond int", "{{1e300, 1e300}, {640, 480}}", byDefault},
        {"not a number", "{{nan, 100}, {640, 480}}", byDefault},
        {"infinite", "{{100, 100}, {inf, 480}}", byDefault},
        {"three numbers", "{{100, 100}, {640}}", byDefault},
        {"no size", "{{100, 100}, {0, 0}}", byDefault},
        {"negative size", "{{700, 500}, {-640, -480}}", byDefault},
        {"smaller than the window can be", "{{100, 100}, {56, 63}}", byDefault},
        {"no rectangle", "somewhere", byDefault},
        {"a number", 42, byDefault},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        preferences->update({{preference::windowFrame, row.stored}});
        runMainQueue();
        // Each row needs a controller of its own, because a controller builds its window once and
        // the stored frame matters at that moment. This one gets neither a delegate nor a file
        // panel, so showing and closing have to work without them.
        auto restored = std::make_shared<AppWindowController>(viewModel, WindowMode::newWindow,
                                                              AppWindowControllerEnvironment{{}, container});
        restored->showWindow();
        AppWindow* window = restored->getWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const platform::Rect frame = platform::windowFrame(window);
        // Where the platform draws a decoration, the frame may differ by it: a window placed
        // before it was shown knows no decoration yet.
        const QRect inside = window->geometry();
        const QRect outside = window->frameGeometry();
        // Adds up both directions to get one generous tolerance for all edges. With borders of 1
        // pixel and a title bar of 30, the outside is 2 wider and 31 higher, which gives 33.
        // Without a decoration it is 0.
        const double decoration = (outside.width() - inside.width()) + (outside.height() - inside.height());
        // Qt measures y from the top of the screen downwards. The rectangle is flipped using the
        // primary screen's height so that it can be compared with the platform rectangles.
        const platform::Rect content =
            platform::flippedFrame({double(inside.x()), double(inside.y()), double(inside.width()), double(inside.height())},
                                   platform::primaryScreenHeight());
        EXPECT_TRUE(isNear(frame, row.expected, decoration + 1)) // a frame lies on whole pixels
            << frame.toString().toStdString() << " for " << row.expected.toString().toStdString();
        const platform::Rect screenRect = platform::screenFrame(*window->screen());
        // Moves every edge of the screen outwards by the tolerance. The width and height grow by
        // twice that amount because the origin has already moved by it once.
        const platform::Rect withDecoration{screenRect.x - decoration, screenRect.y - decoration, screenRect.width + 2 * decoration,
                                            screenRect.height + 2 * decoration};
        EXPECT_TRUE(platform::contains(withDecoration, content)) << content.toString().toStdString();

        // Closing stores where the window's inside is: a frame that opens as it is, without
        // growing by the decoration each time.
        const platform::Rect shownInside = platform::windowContentFrame(window);
        window->close();
        runMainQueue();
        const std::optional<platform::Rect> stored = NSRectPreference(preferences, preference::windowFrame).value();
        ASSERT_TRUE(stored);
        // Compared as text, so a failure prints both rectangles in readable form.
        EXPECT_EQ(stored->toString().toStdString(), shownInside.toString().toStdString());
        // The old controller goes, and its queued work is run, before the next row writes another
        // frame. Otherwise a late save from this window could replace that row's value.
        restored.reset();
        runMainQueue();
    }
}

TEST_F(WindowControllerFixture, minimizingPausesUnlessVideosPlayWhenMinimized)
{
    AppWindow* window = shownWindow();
    window->showMinimized();
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::pause()});

    window->showNormal();
    BoolPreference(preferences, preference::playVideoWhenMinimized).setValue(true);
    runMainQueue();
    // Removes the pause recorded by the first minimizing. The empty list at the end then speaks
    // for the second one alone.
    viewer.commands.clear();
    window->showMinimized();
    EXPECT_TRUE(viewer.commands.isEmpty());
}

TEST_F(WindowControllerFixture, theTouchBarShowsNavigationUntilAVideoPlaysThenTheWholePlaybackSet)
{
    shownWindow();
    namespace Id = TouchBarItemIdentifier;
    EXPECT_EQ(controller->touchBarController().browserState(), BrowserViewState::browse);
    EXPECT_EQ(controller->touchBarController().touchBar().defaultItemIdentifiers, (QStringList{Id::backItem, Id::forwardItem}));
    EXPECT_EQ(controller->touchBarController().touchBar().items.size(), 2);
    EXPECT_FALSE(controller->touchBarController().touchBar().item(Id::backItem)->isEnabled);

    viewer.report(ContentViewerVideoState::playing(1.0f));
    // A change of the video state drops the built touch bar, and the next call of touchBar()
    // builds one with the new set. A reference from touchBar() should therefore not be kept across
    // a report, and the checks after the next report fetch the bar again.
    EXPECT_FALSE(controller->touchBarController().hasTouchBar());
    EXPECT_EQ(controller->touchBarController().browserState(), BrowserViewState::browseVideoPlaying);
    const platform::TouchBar& bar = controller->touchBarController().touchBar();
    // Seven identifiers but only six items: the one at index 4 is a fixed space, which has no item
    // of its own.
    EXPECT_EQ(bar.defaultItemIdentifiers.size(), 7);
    EXPECT_EQ(bar.defaultItemIdentifiers[4], platform::TouchBar::fixedSpaceLargeIdentifier);
    ASSERT_EQ(bar.items.size(), 6);
    EXPECT_FALSE(bar.item(Id::playItem)->isEnabled);
    EXPECT_TRUE(bar.item(Id::stopItem)->isEnabled);
    EXPECT_EQ(bar.item(Id::label)->imageName, "NSTouchBarEnterFullScreenTemplate");
    EXPECT_EQ(bar.item(Id::pipItem)->imageName, "pip_bottomRight");

    // Paused: the window never goes back to browse.
    viewer.report(ContentViewerVideoState::paused(1.0f));
    EXPECT_EQ(controller->touchBarController().browserState(), BrowserViewState::browseVideoPlaying);
    EXPECT_TRUE(controller->touchBarController().touchBar().item(Id::playItem)->isEnabled);
    viewer.commands.clear();
    // Calls the item's action directly, as a touch would, and follows it all the way to the
    // command that reaches the viewer.
    controller->touchBarController().touchBar().item(Id::playItem)->action();
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::play()});

    struct Row {
        QVariant stored;
        QString image;
    };
    // An unknown corner name and a value that is not text both fall back to the bottom right, the
    // same image that was shown above before any corner was stored.
    const Row rows[] = {{"topLeft", "pip_topLeft"}, {"bottomLeft", "pip_bottomLeft"}, {"middle", "pip_bottomRight"}, {42, "pip_bottomRight"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.toString().toStdString());
        preferences->update({{"pipCorner", row.stored}});
        runMainQueue();
        // Makes a new item from the current preference, so the result does not depend on whether
        // an existing bar has been rebuilt. The next check makes sure that the image named by the
        // item really exists in the bundle.
        EXPECT_EQ(controller->touchBarController().makeTouchBarItem(Id::pipItem)->imageName, row.image);
        EXPECT_TRUE(platform::Bundle::main().pathForResource(row.image, "svg", "images"));
    }

    // A "BrowserViewState" notification sets the state.
    platform::NotificationCenter::defaultCenter().post(BrowserViewStateNotification(BrowserViewState::watch).notification());
    EXPECT_EQ(controller->touchBarController().browserState(), BrowserViewState::watch);
}

TEST_F(WindowControllerFixture, aWindowTakingBackAPlayingVideoShowsItsMediaButtonsAtOnce)
{
    // The content comes back from picture-in-picture with its video playing and zoomable: the page
    // reports again only when that changes.
    viewer.report(ContentViewerVideoState::playing(1.0f));
    contentViewer->isZoomAvailable().setValue(true);
    // Only now is the window built, so its toolbar has to pick up a state reported before it
    // existed. Showing the window earlier would test the handling of changes instead.
    shownWindow();
    runMainQueueFor(100);
    AppWindowToolbarController* toolbar = controller->toolbarController();
    ASSERT_TRUE(toolbar);
    const QStringList items = toolbar->itemIdentifiers();
    EXPECT_TRUE(items.contains("chromeMediaButton")) << qPrintable(items.join(", "));
    EXPECT_TRUE(items.contains("browserContentModeButton")) << qPrintable(items.join(", "));
    EXPECT_TRUE(toolbar->isMediaPlaying());
    EXPECT_EQ(toolbar->mediaButtonTintColor(), QColor("#65D36E"));
    controller->getWindow()->grab().save(QDir(testArtifactsFolder("main-window")).filePath("toolbar-video-taken-back.png"));

    // And follows the video from there.
    viewer.report(ContentViewerVideoState::noVideo());
    // The queue is not run after the report, so the button has to be gone by the time report()
    // returns.
    EXPECT_FALSE(toolbar->itemIdentifiers().contains("chromeMediaButton"));
}

TEST_F(WindowControllerFixture, toolbarActionsAreIgnoredInPictureInPictureAndThePipButtonFollowsThePreferences)
{
    shownWindow();
    auto* button = new QToolButton(controller->getWindow());
    // Hands the action to the controller as the toolbar would. The result of fromTag() is
    // dereferenced unchecked, so only pass kinds that it can turn into an action. The button
    // belongs to the window, which deletes it.
    const auto select = [&](AppWindowToolbarAction::Kind kind) {
        controller->toolbarControllerDidSelect(*controller->toolbarController(), *AppWindowToolbarAction::fromTag(int(kind), button));
    };

    // No video: straight to browser mode.
    select(AppWindowToolbarAction::Kind::pip);
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    // In picture-in-picture every toolbar action is ignored; the touch bar's button still works.
    chrome->hideSiteSelector();
    // The selector was hidden just before, so it would be visible now if this action had been
    // carried out. The second action would likewise have changed the picture-in-picture state.
    select(AppWindowToolbarAction::Kind::siteSelector);
    select(AppWindowToolbarAction::Kind::pip);
    EXPECT_FALSE(chrome->state().siteSelectorVisible);
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    controller->pipButtonAction();
    EXPECT_EQ(pip->pipState(), PIPState::off());

    // Only the mini video player allowed: theater mode.
    BoolPreference(preferences, preference::showMiniBrowser).setValue(false);
    // The changed preference has to be delivered before the next action picks a mode from it.
    runMainQueue();
    select(AppWindowToolbarAction::Kind::pip);
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));
    // Leaves picture-in-picture again; otherwise the toolbar actions that follow would be ignored.
    controller->pipButtonAction();

    // The only full-screen window leaves full screen first and asks once it has left.
    coordinator.soleFullScreenWindow = true;
    controller->getWindow()->showFullScreen();
    select(AppWindowToolbarAction::Kind::pip);
    EXPECT_FALSE(controller->getWindow()->isFullScreen());
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));
    controller->pipButtonAction();

    // The same action that was ignored above now works, because picture-in-picture has just been
    // switched off.
    select(AppWindowToolbarAction::Kind::siteSelector);
    EXPECT_TRUE(chrome->state().siteSelectorVisible);

    QStringList lines;
    // Declared after the list that its callback writes to, so the sink is destroyed first and
    // never refers to a list that is gone.
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines << line; }};
    select(AppWindowToolbarAction::Kind::save);
    EXPECT_EQ(lines, QStringList{"*** saving current url"});

    // The file panel's choice is requested; a cancelled panel requests nothing.
    select(AppWindowToolbarAction::Kind::openFile);
    // chosenFile is still empty here, so this first panel counts as cancelled. It was opened all
    // the same, with the window as its parent.
    EXPECT_EQ(panelParents, QList<QWidget*>{controller->getWindow()});
    EXPECT_FALSE(navigation->requestedNavigation());
    chosenFile = platform::Url::fromString(server.url("/film.m3u8"));
    select(AppWindowToolbarAction::Kind::openFile);
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url(), chosenFile);
}

TEST_F(WindowControllerFixture, ctrlPFollowsThePreferencesAsThePipButtonDoes)
{
    shownWindow();
    struct Row {
        const char* name;
        bool miniBrowser;
        bool miniVideoPlayer;
        bool video;
        std::optional<PIPState> entered; // none: the key changes nothing
        // Whether the key opens a menu instead of entering a mode. This is what tells apart the
        // two rows without an entered state: with both modes allowed and a video the user is
        // asked, with neither allowed nothing happens.
        bool offersTheModes;
    };
    const Row rows[] = {
        {"mini browser only", true, false, false, PIPState::on(PIPMode::browser), false},
        {"mini video player only", false, true, false, PIPState::on(PIPMode::theater), false},
        {"mini video player only, with a video", false, true, true, PIPState::on(PIPMode::theater), false},
        {"both, without a video", true, true, false, PIPState::on(PIPMode::browser), false},
        {"both, with a video", true, true, true, std::nullopt, true},
        {"neither", false, false, true, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoolPreference(preferences, preference::showMiniBrowser).setValue(row.miniBrowser);
        BoolPreference(preferences, preference::showMiniVideoPlayer).setValue(row.miniVideoPlayer);
        viewer.report(row.video ? ContentViewerVideoState::paused(1.0f) : ContentViewerVideoState::noVideo());
        runMainQueue();
        // Each row has to start from off. The row that opens the menu ends in theater mode,
        // because it has no entered state and so skips the final key press that would leave it.
        pip->setPIPState(PIPState::off());

        press(Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(pip->pipState(), row.entered.value_or(PIPState::off()));
        // Without an open popup this is null, and the cast of null stays null, so it also covers
        // the rows that expect no menu.
        auto* modes = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(bool(modes), row.offersTheModes);
        if (modes) {
            EXPECT_EQ(modes->objectName(), "pipOptionsMenu");
            EXPECT_EQ(modes->actions().size(), 2);
            // Chosen by keys, as the menu opened by one.
            modes->actions()[0]->trigger();
            EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));
            // Triggering an action from code does not close its menu. Left open, it would be found
            // as the active popup by the next row, which expects none.
            modes->close();
        }
        if (row.entered) {
            // And the key again leaves picture-in-picture.
            press(Qt::Key_P, Qt::ControlModifier);
            EXPECT_EQ(pip->pipState(), PIPState::off());
        }
    }
}

TEST_F(WindowControllerFixture, aPagesFullScreenWindowTurnsPictureInPictureAndKeepOnTopOffUntilItLeaves)
{
    BoolPreference(preferences, preference::keepWindowOnTop).setValue(true);
    runMainQueue();
    AppWindow* window = shownWindow();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Picture-in-picture and keep-on-top are both on at this point, so the full-screen
    // announcement has something to switch off in each.
    pip->setPIPState(PIPState::on(PIPMode::browser));

    // The announcement carries no sender; the class name is what marks it as coming from a page's
    // full-screen window.
    const QVariantMap fullScreenWindow{{"className", "WebCoreFullScreenWindow"}};
    // Another window's announcement changes nothing.
    platform::NotificationCenter::defaultCenter().post("NSWindowWillEnterFullScreenNotification", nullptr, {{"className", "QWidget"}});
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));

    platform::NotificationCenter::defaultCenter().post("NSWindowWillEnterFullScreenNotification", nullptr, fullScreenWindow);
    EXPECT_EQ(pip->pipState(), PIPState::off());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // In Qt, setWindowFlags() hides a visible window. If the flag is changed that way, the window
    // has to be shown again afterwards, which this check makes sure of.
    EXPECT_TRUE(window->isVisible());
    platform::NotificationCenter::defaultCenter().post("NSWindowWillExitFullScreenNotification", nullptr, fullScreenWindow);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(controller->windowLevel(), AppWindowController::WindowLevel::floating);
}

TEST_F(WindowControllerFixture, keepOnTopReachesAnOpenWindowAtOnceExceptInFullScreen)
{
    AppWindow* window = shownWindow();
    ASSERT_FALSE(platform::isKeptOnTop(window));
    // Kept for the comparison below: a native window that was destroyed and created anew would
    // normally have a different id.
    const WId shownAs = window->winId();
    const BoolPreference keepOnTop(preferences, preference::keepWindowOnTop);

    keepOnTop.setValue(true);
    EXPECT_TRUE(runMainQueueUntil([&] { return platform::isKeptOnTop(window); }));
    EXPECT_EQ(controller->windowLevel(), AppWindowController::WindowLevel::floating);
    // Changed in place: still shown, the same window of the window system.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->winId(), shownAs);

    keepOnTop.setValue(false);
    EXPECT_TRUE(runMainQueueUntil([&] { return !platform::isKeptOnTop(window); }));
    EXPECT_EQ(controller->windowLevel(), AppWindowController::WindowLevel::normal);
    EXPECT_TRUE(window->isVisible());

    // A page's full-screen video stays uncovered until it leaves, whatever the preference does.
    const QVariantMap fullScreenWindow{{"className", "WebCoreFullScreenWindow"}};
    platform::NotificationCenter::defaultCenter().post("NSWindowWillEnterFullScreenNotification", nullptr, fullScreenWindow);
    // The preference is switched on while the page is in full screen, and the queue is run so that
    // the change really arrives and is held back. It was off on entry, so the window can only be
    // on top after the exit if the current value is applied then, not one remembered from before.
    keepOnTop.setValue(true);
    runMainQueue();
    EXPECT_FALSE(platform::isKeptOnTop(window));
    platform::NotificationCenter::defaultCenter().post("NSWindowWillExitFullScreenNotification", nullptr, fullScreenWindow);
    EXPECT_TRUE(platform::isKeptOnTop(window));
}
