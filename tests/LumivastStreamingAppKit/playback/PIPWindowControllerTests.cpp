/*
 * Checks the controller that ties a picture-in-picture window to the app's services. Moves and
 * resizes of the window end up as one delayed write of its frame to the preferences, content
 * settings drive its opacity, background and shadow, and the viewer's video state decides which
 * touch bar buttons are enabled. The fixture uses real services over a defaults file in a
 * temporary folder, so a stored frame can be read back as a later run would. The timing tests run
 * the event loop for real time, and their waits are chosen around the one-second write delay.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"

#include "support/EventLoop.h"
#include "support/RecordingContentViewer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Rect;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// Declaration order matters: the file path needs the folder, and the preferences are built on the
// defaults and the dispatcher, so those must be created earlier and destroyed later. GoogleTest
// makes a new fixture for each test, so no stored frame carries over from one to another.
struct PIPWindowControllerFixture : ::testing::Test {
    QTemporaryDir folder;
    QString settingsFile = folder.filePath("defaults.plist");
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(settingsFile);
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(*defaults, dispatcher);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>(container);
    std::shared_ptr<BaseContentSettingService> settings = std::make_shared<BaseContentSettingService>();
    std::shared_ptr<BaseContentViewService> viewer = std::make_shared<BaseContentViewService>();

    void SetUp() override
    {
        container->containerScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
    }

    // The container must already offer the preferences, which SetUp sees to. The services are set
    // after construction, so what a test does to them before this call shows how the controller
    // treats state that is already there.
    std::unique_ptr<PIPWindowController> makeController()
    {
        auto controller = std::make_unique<PIPWindowController>(container);
        controller->setPIPService(pip);
        controller->setContentSettingService(settings);
        controller->setContentViewerService(viewer);
        return controller;
    }
};

TEST_F(PIPWindowControllerFixture, aBurstOfMovesStoresTheFrameOnceASecondAfterTheLastAndTheNextWindowOpensThere)
{
    const std::unique_ptr<PIPWindowController> controller = makeController();
    PIPWindow* window = controller->pipWindow();
    window->resize(320, 180);
    window->show();
    // Longer than the one-second delay, so the write caused by the first resize and show is over
    // before counting starts.
    runMainQueueFor(1200); // the first frame has been written meanwhile
    const auto stored = [&] { return NSRectPreference(preferences, preference::pipWindowFrame).value(); };

    QList<qint64> writes;
    QElapsedTimer clock;
    clock.start();
    std::optional<Rect> last = stored();
    // The handler can be called for preference changes other than the frame, so a write counts
    // only when the stored frame differs from the last one seen.
    preferences->onChange(controller->pipWindow(), [&](QWidget&, PreferencesService*, const std::optional<QStringList>&) {
        if (stored() != last) {
            last = stored();
            writes << clock.elapsed();
        }
    });
    qint64 lastMove = 0;
    // The moves come 250 ms apart, well inside the delay, so each must start the wait again. The
    // resize follows about 750 ms after the first move, and the write is due about 1000 ms after
    // the resize. A delay counted from the first move would write only some 250 ms after the
    // resize and miss the lower bound below.
    for (const QPoint position : {QPoint(120, 100), QPoint(140, 110), QPoint(160, 120)}) {
        window->move(position);
        lastMove = clock.elapsed();
        runMainQueueFor(250);
    }
    window->resize(400, 225);
    // Read after the resize returns, so the delay may have begun slightly earlier than this time;
    // the lower bound of 990 ms leaves room for that.
    lastMove = clock.elapsed();
    ASSERT_TRUE(runMainQueueUntil([&] { return !writes.isEmpty(); }, 3000));
    // Waits past another full delay, so that a second write would be caught by the count.
    runMainQueueFor(1300);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_GE(writes.front() - lastMove, 990);
    EXPECT_LT(writes.front() - lastMove, 1500);
    const Rect frame = platform::windowFrame(window);
    // The single write must hold the final frame, with the last position and the resized size, not
    // one from the middle of the burst.
    EXPECT_EQ(stored(), frame);

    // The settings file holds it: the next first picture-in-picture window opens there.
    controller->close();
    // Puts the values in the file, because the second UserDefaults below shares nothing with the
    // first but the path.
    defaults->synchronize();
    platform::UserDefaults reread(settingsFile);
    Dispatcher otherDispatcher;
    auto nextPreferences = std::make_shared<StoreBasedPreferencesService>(reread, otherDispatcher);
    BasePIPWindowManagerService manager(nextPreferences);
    QWidget next;
    // Differs from the stored 400 by 225, so the results show whether a size came from the
    // preferences or from elsewhere.
    next.resize(640, 360);
    // Its size too when the user asked for it to be remembered; else its default size.
    const Rect atDefaultSize = manager.addPIPWindow(&next);
    EXPECT_EQ(atDefaultSize.x, frame.x);
    EXPECT_EQ(atDefaultSize.y, frame.y);
    BoolPreference(nextPreferences, preference::savePipResizing).setValue(true);
    // The new value may not be readable as soon as it is set, and the manager must see it before
    // the next window is added.
    ASSERT_TRUE(runMainQueueUntil([&] { return BoolPreference(nextPreferences, preference::savePipResizing).value(); }));
    QWidget remembered;
    remembered.resize(640, 360);
    EXPECT_EQ(manager.addPIPWindow(&remembered), frame);
}

TEST_F(PIPWindowControllerFixture, aFrameIsNotWrittenForAWindowThatIsGone)
{
    const std::unique_ptr<PIPWindowController> controller = makeController();
    // The move makes a frame write due in a second, and the close comes before that. The wait then
    // runs past the due time, and the preference must still be empty.
    controller->pipWindow()->move(150, 150);
    controller->close();
    runMainQueueFor(1300);
    EXPECT_FALSE(NSRectPreference(preferences, preference::pipWindowFrame).value());
}

TEST_F(PIPWindowControllerFixture, theWindowsOpacityFollowsTheContentSettingsFromTheirFirstChange)
{
    // Set before the controller exists: the window must stay opaque when wired and react only to
    // later changes.
    settings->setWindowOpacity(0.5);
    const std::unique_ptr<PIPWindowController> controller = makeController();
    PIPWindow* window = controller->pipWindow();
    runMainQueueFor(50);
    EXPECT_EQ(window->windowOpacity(), 1.0) << "nothing when wired";
    // Expected even while the window is opaque, because Qt picks a surface with an alpha channel
    // when the native window is created.
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));

    struct Case {
        double opacity;
        QColor background;
        bool shadow;
    };
    // Below 1.0 the background is transparent and the shadow is off; at exactly 1.0 the background
    // is black and the shadow is back. The values alternate so that both directions are covered.
    const Case cases[] = {
        {0.8, Qt::transparent, false},
        {1.0, Qt::black, true},
        {0.2, Qt::transparent, false},
        {1.0, Qt::black, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        settings->setWindowOpacity(c.opacity);
        // Compared with a tolerance, as an opacity such as 0.8 may be rounded on its way through
        // the window. The background and shadow are checked with no further wait, so they must be
        // up to date by the time the opacity is.
        ASSERT_TRUE(runMainQueueUntil([&] { return qAbs(window->windowOpacity() - c.opacity) < 0.01; }));
        EXPECT_EQ(window->palette().color(QPalette::Window), c.background);
        EXPECT_EQ(window->hasShadow(), c.shadow);
    }

    // Another window's settings do nothing here.
    BaseContentSettingService other;
    other.setWindowOpacity(0.3);
    // Gives a wrongly connected change time to arrive. The last case left the opacity at 1.0, so
    // 0.3 would show.
    runMainQueueFor(50);
    EXPECT_EQ(window->windowOpacity(), 1.0);
}

TEST_F(PIPWindowControllerFixture, theTouchBarFollowsTheVideoAndItsButtonsActOnTheServices)
{
    namespace Id = TouchBarItemIdentifier;
    PIPWindowController bare(container);
    EXPECT_TRUE(bare.isVideoPlaying()) << "until a viewer says otherwise";
    // With no viewer the video counts as playing, so play is disabled and stop is enabled.
    EXPECT_FALSE(bare.touchBar().item(Id::playItem)->isEnabled);
    EXPECT_TRUE(bare.touchBar().item(Id::stopItem)->isEnabled);
    bare.touchBar().item(Id::pipItem)->action(); // no service: nothing
    bare.touchBar().item(Id::playItem)->action();

    test::RecordingContentViewer page;
    viewer->registerContentViewer(page);
    // Reported before the controller is made, so the controller has to pick up the current state
    // when wired, not wait for the next report.
    page.report(ContentViewerVideoState::paused(1.0f));
    const std::unique_ptr<PIPWindowController> controller = makeController();
    EXPECT_FALSE(controller->isVideoPlaying()) << "the current state first";
    // This reference is good only until the video state changes, because the controller then drops
    // its bar. After the next report the test asks for the bar again.
    const platform::TouchBar& bar = controller->touchBar();
    EXPECT_EQ(bar.defaultItemIdentifiers,
              (QStringList{platform::TouchBar::fixedSpaceLargeIdentifier, Id::pipItem,
                           platform::TouchBar::fixedSpaceLargeIdentifier, Id::playItem, Id::stopItem}));
    EXPECT_EQ(bar.item(Id::pipItem)->imageName, "pip_off");
    EXPECT_TRUE(bar.item(Id::playItem)->isEnabled);
    EXPECT_FALSE(bar.item(Id::stopItem)->isEnabled);
    bar.item(Id::playItem)->action();
    // Comparing the whole list shows that the click sent one command, and that neither wiring the
    // controller nor building the bar sent any.
    EXPECT_EQ(page.commands, QList<ContentViewerCommand>{ContentViewerCommand::play()});

    page.report(ContentViewerVideoState::playing(1.0f));
    // The state change discards the old bar without making a new one; the next touchBar() call
    // builds it with the buttons the other way round.
    EXPECT_FALSE(controller->hasTouchBar()) << "built again with the new state";
    EXPECT_FALSE(controller->touchBar().item(Id::playItem)->isEnabled);
    EXPECT_TRUE(controller->touchBar().item(Id::stopItem)->isEnabled);
    controller->touchBar().item(Id::stopItem)->action();
    EXPECT_EQ(page.commands.back(), ContentViewerCommand::pause());

    // The button leaves picture-in-picture, whichever mode it is in.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    controller->touchBar().item(Id::pipItem)->action();
    EXPECT_EQ(pip->pipState(), PIPState::off());
    // The action is a toggle: the first click went from theater to off, and this one goes from off
    // to browser mode.
    controller->touchBar().item(Id::pipItem)->action();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
}

} // namespace
