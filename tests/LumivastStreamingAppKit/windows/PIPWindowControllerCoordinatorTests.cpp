/*
 * Drives the coordinator that moves a main window's content into a picture-in-picture window:
 * start makes, places and shows the window, stop closes it and gives the content back, and turning
 * picture-in-picture off tells a delegate. Content plays the main window's side with its own
 * services, while the recording manager does the real placement and notes what was asked and when
 * frames came out. The coordinators of a test share one manager, so later windows are placed
 * against earlier ones. Those placements and the showing of a window happen later, so tests run
 * the main queue before they look.
 */
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Rect;
using test::runMainQueueUntil;

namespace {

// Frames are compared as text so that a failure prints readable numbers, and a missing frame reads
// "none". Two missing frames count as equal, so tests check that a frame exists where that
// matters.
std::string text(const std::optional<Rect>& rect)
{
    return rect ? rect->toString().toStdString() : "none";
}

// The content view controller as picture-in-picture sees it: a widget with tool-window state.
class ContentView : public QWidget, public WindowToolProvider {
public:
    ContentView()
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(0x1d, 0x3b, 0x6e));
        palette.setColor(QPalette::WindowText, Qt::white);
        setPalette(palette);
        // A plain child widget does not paint its own background by default, so without this the
        // colour set above would not show inside the window.
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Now playing"));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPointSize(20);
        label->setFont(font);
        layout->addWidget(label);
    }
    // There is no separate tool content here. The tests only use the mouse state that the provider
    // base class keeps.
    QWidget* toolContentViewController() override { return nullptr; }
};

// A main window's content with its own service set, as the window content coordinator has it.
class Content : public PIPWindowContent {
public:
    Content(platform::UserDefaults& defaults, const std::shared_ptr<di::Resolver>& resolver, QSize size)
        : site(std::make_shared<BaseSiteService>(viewer, &defaults, resolver))
        , navigation(std::make_shared<BaseNavigationService>(resolver))
        , view(new ContentView)
    {
        view.get()->resize(size);
    }

    QWidget* contentViewController() const override { return view.get(); }
    std::shared_ptr<PIPService> pipService() const override { return pip; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override { return settings; }
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return viewer; }
    std::shared_ptr<SiteService> siteService() const override { return site; }
    std::shared_ptr<NavigationService> navigationService() const override { return navigation; }

    // The cast holds because the constructor is the only place that fills the view, and it puts a
    // ContentView there.
    ContentView* contentView() const { return static_cast<ContentView*>(view.get()); }

    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<BaseContentSettingService> settings = std::make_shared<BaseContentSettingService>();
    // Has to stay above the site service: members are set up in the order they are declared, and
    // the constructor passes this one on to it.
    std::shared_ptr<BaseContentViewService> viewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BaseSiteService> site;
    std::shared_ptr<BaseNavigationService> navigation;
    // While a picture-in-picture window shows the widget it is a child of that window, and Qt
    // deletes children with their parent. It therefore has to be taken out before the window goes.
    platform::OwnedWidget<QWidget> view;
};

// The real window manager, with a record of what it was asked and when it handed out frames.
class RecordingWindowManager : public BasePIPWindowManagerService {
public:
    // The last frame is the reference the new window was placed against. It stays empty for
    // addPIPWindow, which has no reference.
    struct Placement {
        QString operation;
        QWidget* window;
        std::optional<Rect> lastFrame;
    };
    // The time counts milliseconds since the manager was made, so it can be compared with a later
    // reading of the same clock.
    struct Delivery {
        QWidget* window;
        Rect frame;
        qint64 atMs;
    };

    // A QElapsedTimer has no valid reading until it is started, and deliveries are stamped from
    // it.
    RecordingWindowManager() { clock.start(); }

    Rect addPIPWindow(QWidget* window) override
    {
        // Noted before the real call, here and in the two methods below, so the list keeps the
        // order of the requests even where the frame arrives much later.
        placements.append({QStringLiteral("addPIPWindow"), window, std::nullopt});
        // This variant returns its frame at once, so the delivery can be recorded here. The other
        // two hand their frame to a completion, which is wrapped for that purpose.
        const Rect frame = BasePIPWindowManagerService::addPIPWindow(window);
        deliveries.append({window, frame, clock.elapsed()});
        return frame;
    }
    void placeWindowBeside(QWidget* window, const Rect& lastFrame, const Rect& screenFrame, PlacementCompletion completion) override
    {
        placements.append({QStringLiteral("placeWindowBeside"), window, lastFrame});
        BasePIPWindowManagerService::placeWindowBeside(window, lastFrame, screenFrame, recorded(window, std::move(completion)));
    }
    void placeWindowVertically(QWidget* window, const Rect& lastFrame, const Rect& screenFrame, PIPVerticalPlacement placement,
                               PlacementCompletion completion) override
    {
        placements.append({QStringLiteral("placeWindowVertically"), window, lastFrame});
        BasePIPWindowManagerService::placeWindowVertically(window, lastFrame, screenFrame, placement,
                                                           recorded(window, std::move(completion)));
    }

    // Reads the manager's current list, so the result changes as windows come and go. No value
    // means the window is not registered, which is how tests see that stop has removed it.
    std::optional<Rect> listedFrame(const QWidget* window) const
    {
        for (const PIPWindowFrame& entry : pipFrames()) {
            if (entry.window == window)
                return entry.frame;
        }
        return std::nullopt;
    }
    // Gives the first frame handed out for the window. It stays on record after the window has
    // stopped, unlike the manager's own list.
    std::optional<Delivery> deliveryFor(const QWidget* window) const
    {
        for (const Delivery& delivery : deliveries) {
            if (delivery.window == window)
                return delivery;
        }
        return std::nullopt;
    }

    QElapsedTimer clock;
    QList<Placement> placements;
    QList<Delivery> deliveries;

private:
    // Puts the recording in front of the caller's completion, so the time is taken before anything
    // the completion starts. The wrapper points back to this manager, which has to live until the
    // pending placements are through.
    PlacementCompletion recorded(QWidget* window, PlacementCompletion completion)
    {
        return [this, window, completion = std::move(completion)](const Rect& frame) {
            deliveries.append({window, frame, clock.elapsed()});
            completion(frame);
        };
    }
};

class RecordingDelegate : public PIPWindowControllerDelegate {
public:
    void pipWindowControllerDidEnd(const std::shared_ptr<PIPWindowContent>& contentCoordinator) override
    {
        ended.append(contentCoordinator);
        // Called after the content is recorded, so a test can destroy the coordinator from inside
        // the callback and still find the entry afterwards.
        if (onEnd)
            onEnd();
    }
    QList<std::shared_ptr<PIPWindowContent>> ended;
    std::function<void()> onEnd;
};

struct PIPCoordinatorFixture : ::testing::Test {
    // The folder comes before the settings stored in it, and the settings before the preferences
    // service that uses them. Members are destroyed the other way round, so the folder goes last.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RecordingWindowManager> manager = std::make_shared<RecordingWindowManager>();

    void SetUp() override
    {
        // The lambda holds its own shared reference to the manager, and every coordinator made on
        // this container places its windows through that one object.
        container->containerScope()->define<PIPWindowManagerService>([manager = manager](di::Resolver&) { return manager; });
        // The windows the storyboard makes read their preferences from the process's container.
        mainContainer().transientScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
    }
    void TearDown() override
    {
        // The process's container outlives the fixture, and the factory set before points to the
        // fixture. Replacing it keeps a later test from reaching preferences that no longer exist.
        mainContainer().transientScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; });
    }

    std::shared_ptr<Content> makeContent(QSize size = {480, 270})
    {
        return std::make_shared<Content>(defaults, container, size);
    }
    std::shared_ptr<PIPWindowControllerCoordinator> makeCoordinator(const std::shared_ptr<Content>& content)
    {
        return std::make_shared<PIPWindowControllerCoordinator>(std::make_shared<LVPIPWindowCoordinatorFactory>(content),
                                                                container);
    }

    // Null before the first start and after a stop, since the controller only exists in between.
    static QWidget* windowOf(const PIPWindowControllerCoordinator& coordinator)
    {
        return coordinator.windowController ? coordinator.windowController->window() : nullptr;
    }
    // Starts the coordinator and waits until its window shows.
    static QWidget* startAndShow(PIPWindowControllerCoordinator& coordinator)
    {
        coordinator.start();
        QWidget* window = windowOf(coordinator);
        // EXPECT is used because the function returns a value. The window is checked again in the
        // next line so that a missing one fails the test without being dereferenced while waiting,
        // and callers may get null.
        EXPECT_TRUE(window);
        EXPECT_TRUE(window && runMainQueueUntil([&] { return window->isVisible(); }));
        return window;
    }
};

TEST_F(PIPCoordinatorFixture, theFirstWindowTakesTheFrameTheManagerGaveAndShowsAfterThreeTenthsOfASecond)
{
    const std::shared_ptr<Content> content = makeContent();
    const std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
    EXPECT_FALSE(coordinator->windowController);
    // True as long as the window still has to be placed. It turns false once the window has been
    // placed and shown, as checked further down.
    EXPECT_TRUE(coordinator->setInitialPosition());

    // For the first window, making, framing and registering it are all done when start returns.
    // Only the showing is left for later, so everything up to the visibility check runs without
    // the main queue.
    coordinator->start();
    auto* window = qobject_cast<PIPWindow*>(windowOf(*coordinator));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->contentView(), content->contentView());
    EXPECT_EQ(content->contentView()->window(), window);
    ASSERT_EQ(manager->placements.size(), 1);
    EXPECT_EQ(manager->placements[0].operation, "addPIPWindow");
    const std::optional<RecordingWindowManager::Delivery> delivery = manager->deliveryFor(window);
    ASSERT_TRUE(delivery);
    EXPECT_EQ(text(platform::windowFrame(window)), text(delivery->frame));
    EXPECT_EQ(text(manager->listedFrame(window)), text(delivery->frame));
    // The content's 480 × 270 is capped at a quarter of the screen.
    const Rect visible = platform::visibleFrame(*window->screen());
    // On a screen with 1600 usable pixels across, the window may be at most 400 wide, so content
    // of 480 is made smaller.
    EXPECT_LE(delivery->frame.width, visible.width / 4);
    EXPECT_TRUE(platform::contains(visible, delivery->frame));
    // This has to be checked before the main queue runs, as the timer that shows the window could
    // fire there.
    EXPECT_FALSE(window->isVisible());

    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    const qint64 shownAfterMs = manager->clock.elapsed() - delivery->atMs;
    // Measured from the moment the frame was handed out. The bounds are wide around the three
    // tenths of a second to leave room for coarse timers and slow machines.
    EXPECT_GE(shownAfterMs, 200);
    EXPECT_LT(shownAfterMs, 2000);
    EXPECT_FALSE(coordinator->setInitialPosition());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The main window closes once its content is here: that must not end the program.
    EXPECT_TRUE(window->testAttribute(Qt::WA_QuitOnClose));
    // The frame is compared a second time, as showing a window must not move or resize it.
    EXPECT_EQ(text(platform::windowFrame(window)), text(delivery->frame));
}

TEST_F(PIPCoordinatorFixture, furtherWindowsArePlacedAgainstTheOldestOpenWindow)
{
    const std::shared_ptr<Content> contents[] = {makeContent(), makeContent(), makeContent(), makeContent()};
    std::shared_ptr<PIPWindowControllerCoordinator> coordinators[4];
    QWidget* windows[4] = {};
    for (int i = 0; i < 3; ++i) {
        coordinators[i] = makeCoordinator(contents[i]);
        windows[i] = startAndShow(*coordinators[i]);
        ASSERT_TRUE(windows[i]);
    }
    ASSERT_EQ(manager->placements.size(), 3);
    // The frames are copied now, because the manager's list loses the first one when its window
    // stops and the second is still needed at the end.
    const Rect first = *manager->listedFrame(windows[0]);
    const Rect second = *manager->listedFrame(windows[1]);
    EXPECT_EQ(manager->placements[1].window, windows[1]);
    EXPECT_EQ(text(manager->placements[1].lastFrame), text(first));
    EXPECT_EQ(manager->placements[2].window, windows[2]);
    // The third window is measured against the first again and not against the second, its direct
    // predecessor.
    EXPECT_EQ(text(manager->placements[2].lastFrame), text(first));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(platform::windowFrame(windows[i])), text(manager->listedFrame(windows[i])));
    }
    // Both later windows have the same reference frame, so the manager has to see to it that they
    // do not end up in the same place.
    EXPECT_NE(text(platform::windowFrame(windows[2])), text(second));

    // Once the oldest is gone, the next oldest is the reference.
    coordinators[0]->stop();
    coordinators[3] = makeCoordinator(contents[3]);
    windows[3] = startAndShow(*coordinators[3]);
    ASSERT_EQ(manager->placements.size(), 4);
    // With the first window gone, the second is the oldest still listed, so its frame becomes the
    // reference for the fourth.
    EXPECT_EQ(text(manager->placements[3].lastFrame), text(second));
    EXPECT_EQ(text(platform::windowFrame(windows[3])), text(manager->listedFrame(windows[3])));
}

TEST_F(PIPCoordinatorFixture, onlyTheFirstStartPlacesTheWindow)
{
    // A window has to be open already, because only then is the next one placed in the background,
    // which leaves a gap in which start can be called again.
    const std::shared_ptr<PIPWindowControllerCoordinator> first = makeCoordinator(makeContent());
    startAndShow(*first);
    const std::shared_ptr<PIPWindowControllerCoordinator> second = makeCoordinator(makeContent());
    second->start();
    second->start(); // while it is being placed
    QWidget* window = windowOf(*second);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    // One placement for each window: the repeated start neither asks for another frame nor
    // registers the window twice.
    EXPECT_EQ(manager->placements.size(), 2);
    EXPECT_EQ(manager->pipFrames().size(), 2u);

    // The user moved it; showing all windows again leaves it there.
    const Rect moved{300, 200, 200, 150};
    platform::setWindowFrame(window, moved);
    window->hide();
    second->start();
    // Checked without running the main queue: a window that already has its place is shown at
    // once, with no delay.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(windowOf(*second), window);
    EXPECT_EQ(manager->placements.size(), 2);
    // Longer than the delay before a first show, so a placement or show started by mistake would
    // have moved the window by now.
    test::runMainQueueFor(400);
    EXPECT_EQ(text(platform::windowFrame(window)), text(moved));
}

TEST_F(PIPCoordinatorFixture, stopUnregistersAndClosesTheWindowAndGivesTheContentBack)
{
    const std::shared_ptr<Content> content = makeContent();
    const std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
    // The QPointer turns null when the widget is deleted, so the window can be followed beyond
    // stop.
    const QPointer<QWidget> window = startAndShow(*coordinator);
    ASSERT_TRUE(manager->listedFrame(window));

    coordinator->stop();
    EXPECT_FALSE(manager->listedFrame(window));
    EXPECT_FALSE(coordinator->windowController);
    EXPECT_TRUE(test::deletedLater(window));
    ASSERT_TRUE(content->contentView());
    // No parent means the content was taken out of the window before the window goes, so deleting
    // the window cannot take the content with it.
    EXPECT_EQ(content->contentView()->parentWidget(), nullptr);
    coordinator->stop(); // nothing left to stop

    // Started again, it makes a new window with the same content.
    startAndShow(*coordinator);
    EXPECT_EQ(content->contentView()->window(), windowOf(*coordinator));
}

TEST_F(PIPCoordinatorFixture, aWindowStoppedWhileItIsPlacedIsNeitherListedNorShown)
{
    // The first window gets its frame at once, so a second one is needed to have a placement that
    // is still under way when it is stopped.
    const std::shared_ptr<PIPWindowControllerCoordinator> first = makeCoordinator(makeContent());
    startAndShow(*first);

    // The three moments at which a start can be cut short: while the frame is being worked out,
    // while it waits for the main thread, and while the window waits to be shown.
    enum class StopWhen { beforeTheFrameIsFound, afterItWasFoundBeforeItArrives, beforeTheShow };
    struct Case {
        const char* name;
        StopWhen when;
    };
    const Case cases[] = {
        {"before the frame is found", StopWhen::beforeTheFrameIsFound},
        // The found frame is already queued for the main thread when the window goes.
        {"after it was found, before it arrives", StopWhen::afterItWasFoundBeforeItArrives},
        {"between the frame and the show", StopWhen::beforeTheShow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<PIPWindowControllerCoordinator> second = makeCoordinator(makeContent());
        second->start();
        const QPointer<QWidget> window = windowOf(*second);
        // Blocks until the background work is done without running the main queue. The frame is
        // then found, but its delivery is still waiting in the queue.
        if (c.when == StopWhen::afterItWasFoundBeforeItArrives)
            QThreadPool::globalInstance()->waitForDone();
        if (c.when == StopWhen::beforeTheShow) {
            // The queue runs only until the frame has been handed over. The show comes some tenths
            // of a second later, so stop falls in between.
            ASSERT_TRUE(runMainQueueUntil([&] { return manager->deliveryFor(window).has_value(); }));
        }
        second->stop();
        // Long enough for a late frame or a delayed show to arrive, so the checks below would
        // notice either of them.
        test::runMainQueueFor(500);
        // The one frame left is that of the first window, so a late frame must not put the stopped
        // window back on the list.
        EXPECT_EQ(manager->pipFrames().size(), 1u);
        // The window may be deleted by now, in which case the pointer is null, or still be waiting
        // for deletion, but it must not be visible.
        EXPECT_TRUE(!window || !window->isVisible());
        // A stopped coordinator counts as not yet placed, so another start would place a new
        // window from the beginning.
        EXPECT_TRUE(second->setInitialPosition());
    }
}

TEST_F(PIPCoordinatorFixture, pictureInPictureTurningOffHandsTheContentToTheDelegate)
{
    struct Case {
        const char* name;
        PIPState before;
        bool withDelegate;
        State toolState;
        int delegateCalls;
    };
    // Turning off sets the content's mouse state to mouseOut even when nobody listens, and tells
    // the delegate once if there is one. Turning on leaves both alone.
    const Case cases[] = {
        {"turning on does nothing", PIPState::off(), true, State::mouseOver, 0},
        {"turning off", PIPState::on(PIPMode::theater), true, State::mouseOut, 1},
        {"turning off without delegate", PIPState::on(PIPMode::browser), false, State::mouseOut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Content> content = makeContent();
        const std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
        // Declared after the coordinator and so destroyed before it, which is why the coordinator
        // only gets a weak reference to it.
        RecordingDelegate delegate;
        if (c.withDelegate)
            coordinator->setDelegate(delegate.weakReference());
        content->contentView()->setState(State::mouseOver);
        content->pip->setPIPState(c.before);

        // A toggle switches off whatever mode is on, even when it names another one: the second
        // case starts in theater mode and is toggled with browser.
        content->pip->togglePIP(PIPMode::browser);
        // The checks follow only after the queue has run, so reactions that arrive through it
        // count, also in the cases that expect none.
        test::runMainQueue();
        EXPECT_EQ(content->contentView()->state(), c.toolState);
        EXPECT_EQ(delegate.ended.size(), c.delegateCalls);
        if (c.delegateCalls) {
            EXPECT_EQ(delegate.ended[0], content);
        }
    }
}

TEST_F(PIPCoordinatorFixture, theDelegateMayDropTheCoordinatorItIsTold)
{
    const std::shared_ptr<Content> content = makeContent();
    std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
    startAndShow(*coordinator);
    RecordingDelegate delegate;
    // The coordinator is stopped and destroyed in the middle of its own call to the delegate.
    // After such a call it must not use its members any more.
    delegate.onEnd = [&] {
        coordinator->stop();
        coordinator.reset();
    };
    coordinator->setDelegate(delegate.weakReference());
    content->pip->setPIPState(PIPState::on(PIPMode::theater));
    content->pip->togglePIP(PIPMode::theater);
    ASSERT_TRUE(runMainQueueUntil([&] { return !coordinator; }));
    EXPECT_TRUE(manager->pipFrames().empty());

    // Gone with it: its observer of the service.
    content->pip->togglePIP(PIPMode::theater);
    // The toggle above switched picture-in-picture on and this one switches it off, which is the
    // change that is reported to a delegate. With the coordinator gone the count has to stay at
    // one.
    content->pip->togglePIP(PIPMode::theater);
    test::runMainQueue();
    EXPECT_EQ(delegate.ended.size(), 1);
    ASSERT_TRUE(content->contentView());
}

TEST_F(PIPCoordinatorFixture, theFactoryGivesTheWindowControllerTheServicesOfTheContent)
{
    const std::shared_ptr<Content> content = makeContent();
    LVPIPWindowCoordinatorFactory factory(content);
    // The comparisons are by identity: the factory has to pass on the very services of the
    // content, so that the window and the main window act on the same state.
    EXPECT_EQ(factory.contentControllerCoordinator(), content);
    EXPECT_EQ(factory.pipService(), content->pip);
    EXPECT_EQ(factory.siteService(), content->site);
    EXPECT_EQ(factory.navigationService(), content->navigation);
    EXPECT_EQ(factory.contentSettingService(), content->settings);
    EXPECT_EQ(factory.contentViewerService(), content->viewer);

    const std::unique_ptr<PIPWindowController> controller = factory.makePIPWindowController();
    ASSERT_TRUE(controller && controller->pipWindow());
    EXPECT_EQ(controller->pipService(), content->pip);
    EXPECT_EQ(controller->pipWindow()->pipService(), content->pip);
    EXPECT_EQ(controller->contentSettingService(), content->settings);
    EXPECT_EQ(controller->contentViewerService(), content->viewer);
    // The factory only makes the window and connects the services. Putting the content in and
    // showing it is left to the coordinator's start.
    EXPECT_FALSE(controller->pipWindow()->isVisible());
    EXPECT_EQ(controller->contentViewController(), nullptr);

    // Never started, so this coordinator makes no window. It is only asked for the services it
    // passes on.
    const PIPWindowControllerCoordinator coordinator(std::make_shared<LVPIPWindowCoordinatorFactory>(content), container);
    EXPECT_EQ(coordinator.windowContentControllerCoordinator(), content);
    EXPECT_EQ(coordinator.pipService(), content->pip);
    EXPECT_EQ(coordinator.siteService(), content->site);
    EXPECT_EQ(coordinator.navigationService(), content->navigation);
    EXPECT_TRUE(coordinator.childCoordinators.isEmpty());
    EXPECT_TRUE(coordinator.childWindowCoordinators.isEmpty());

    // Without content there are no services, and the window opens empty.
    const std::shared_ptr<PIPWindowControllerCoordinator> empty =
        std::make_shared<PIPWindowControllerCoordinator>(std::make_shared<LVPIPWindowCoordinatorFactory>(nullptr), container);
    EXPECT_FALSE(empty->pipService());
    EXPECT_FALSE(empty->siteService());
    // An empty window goes through the same placing and showing as one with content.
    auto* window = qobject_cast<PIPWindow*>(startAndShow(*empty));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->contentView(), nullptr);
}

TEST_F(PIPCoordinatorFixture, aPictureInPictureWindowShowsItsContentEdgeToEdge)
{
    const std::shared_ptr<Content> content = makeContent();
    const std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
    QWidget* window = startAndShow(*coordinator);
    ASSERT_TRUE(window);
    // The content's geometry is given in its parent's coordinates, so being equal to the window's
    // rectangle means there is no margin and no offset on any side.
    EXPECT_EQ(content->contentView()->geometry(), window->rect());

    const QImage picture = window->grab().toImage();
    // An image's size is in device pixels and a window's is not, so the two agree at a device
    // pixel ratio of 1.
    EXPECT_EQ(picture.size(), window->size());
    EXPECT_TRUE(picture.save(QDir(test::testArtifactsFolder(QStringLiteral("playback"))).filePath("pip-window.png")));
}

// Every round trip into picture-in-picture and back makes a window and takes it away again:
// after many, nothing of them is left (no widget, QWindow or object of the application, no
// listed frame, nothing added to the content).
TEST_F(PIPCoordinatorFixture, roundTripsLeaveNothingOfTheirWindowsBehind)
{
    const std::shared_ptr<Content> content = makeContent();
    QWidget mainWindow;
    auto* layout = new QVBoxLayout(&mainWindow);
    // Adding the widget to the layout makes it a child of the main window again. Qt hides a widget
    // that changes its parent, so it has to be shown explicitly.
    const auto giveBack = [&] {
        layout->addWidget(content->contentView());
        content->contentView()->show();
    };
    giveBack();
    mainWindow.show();
    const auto roundTrip = [&] {
        const std::shared_ptr<PIPWindowControllerCoordinator> coordinator = makeCoordinator(content);
        // The ASSERT leaves only this lambda. The test itself goes on after a failed trip, with
        // the failure recorded.
        ASSERT_TRUE(startAndShow(*coordinator));
        coordinator->stop();
        giveBack();
        test::runMainQueue();
        // Objects given to deleteLater stay until their event is handled. Sending those events
        // here keeps windows that are only waiting to be deleted out of the counts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Counts {
        qsizetype widgets;
        qsizetype windows;
        qsizetype applicationObjects;
        qsizetype contentObjects;
    };
    // Covers four places where something could stay behind: widgets, native windows, objects
    // hanging on the application and children left inside the content.
    const auto count = [&] {
        return Counts{QApplication::allWidgets().size(), QGuiApplication::allWindows().size(),
                      QCoreApplication::instance()->findChildren<QObject*>().size(),
                      content->contentView()->findChildren<QObject*>().size()};
    };
    // The first window may leave what any window fills once (styles, fonts).
    roundTrip();
    // Taken after one complete trip, so what Qt sets up once is already part of the starting
    // value.
    const Counts before = count();
    // Anything left behind on each trip adds up: a single object per window would make the later
    // count eight higher.
    for (int trip = 0; trip < 8; ++trip)
        roundTrip();
    const Counts after = count();
    EXPECT_EQ(after.widgets, before.widgets);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.applicationObjects, before.applicationObjects);
    EXPECT_EQ(after.contentObjects, before.contentObjects);
    EXPECT_TRUE(manager->pipFrames().empty());
    // After the last trip the content is back in the main window, not in one of the windows that
    // were taken away.
    EXPECT_EQ(content->contentView()->window(), &mainWindow);
}

TEST(PIPCoordinatorDeath, stopsWithoutAWindowManagerToPlaceTheWindow)
{
    // In this style the child process runs the test program anew up to the death test. A simple
    // fork is unreliable once other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Everything is set up inside the statement, so it exists only in the child process that is
    // expected to die. Its container has no definition for the window manager, so start has
    // nothing to place the window with.
    EXPECT_DEATH(
        {
            QTemporaryDir folder;
            platform::UserDefaults defaults(folder.filePath("defaults.plist"));
            auto container = std::make_shared<di::Container>([](const std::string&) {});
            auto content = std::make_shared<Content>(defaults, container, QSize(480, 270));
            PIPWindowControllerCoordinator coordinator(std::make_shared<LVPIPWindowCoordinatorFactory>(content), container);
            coordinator.start();
        },
        "");
}

} // namespace
