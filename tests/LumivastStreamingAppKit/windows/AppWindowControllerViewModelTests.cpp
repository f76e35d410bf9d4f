/*
 * Exercises the window's view model against Base service objects and checks what its signals send
 * when those services change. A fixture builds the services and then the view model. A test
 * attaches a Recorder to a signal, changes a service or posts its notification, and reads the
 * recorded values. Picture-in-picture, address, opacity and preference events need the main queue
 * to run before they can be read, while the viewer, zoom and progress relays are read straight
 * after the call. Where silence is expected, the queue runs for a fixed time first.
 */
#include "LumivastStreamingAppKit/windows/AppWindowControllerViewModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "support/EventLoop.h"
#include "support/RecordingContentViewer.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace lumivast;
using platform::Url;
using test::runMainQueue;
using test::runMainQueueUntil;

namespace {

using FakeViewer = test::RecordingContentViewer;

// Everything a subject of the view model sent, kept for the test to read.
template <class T>
struct Recorder {
    // Kept in order of arrival, so comparing against a whole vector catches a duplicate or an
    // extra value as well as a wrong one.
    std::vector<T> values;
    // Declared after values and so destroyed before them. A second listen() replaces it by
    // assignment.
    platform::Disposable subscription;

    // The handler captures this, so a Recorder has to stay at its address once it listens; copying
    // or moving it would leave the handler writing into the old object.
    void listen(const platform::Signal<T>& signal)
    {
        subscription = signal.observe([this](const T& value) { values.push_back(value); });
    }
};

// Members are initialised in declaration order, and that order matters: defaults and dispatcher
// come before the preferences service, the content viewer service before the site service, and
// everything before the view model.
struct ViewModelFixture : ::testing::Test {
    // A new folder per test, so no stored preference or selection carries over from another one.
    // It is declared before defaults and is therefore removed after them.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BasePIPService> pipService = std::make_shared<BasePIPService>();
    std::shared_ptr<BaseContentViewService> contentViewerService = std::make_shared<BaseContentViewService>();
    std::shared_ptr<StoreBasedPreferencesService> preferencesService =
        std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<BaseSiteService> siteService =
        std::make_shared<BaseSiteService>(contentViewerService, &defaults, container);
    std::shared_ptr<BaseNavigationService> navigationService = std::make_shared<BaseNavigationService>(container);
    std::shared_ptr<BaseContentSettingService> contentSettingService = std::make_shared<BaseContentSettingService>();
    // Held by pointer so that a test can destroy the view model with reset() while the services
    // live on.
    std::unique_ptr<AppWindowControllerViewModel> viewModel = makeViewModel();

    // Runs as the initialiser of the last member, when the services it passes already exist.
    // Moving viewModel further up would make this read shared pointers that are not constructed
    // yet.
    std::unique_ptr<AppWindowControllerViewModel> makeViewModel()
    {
        return std::make_unique<AppWindowControllerViewModel>(pipService, contentViewerService, preferencesService,
                                                              siteService, navigationService, contentSettingService,
                                                              container);
    }
};

// A missing mode means browser when the toggle turns picture in picture on, and has no effect when
// it turns it off. From off, nullopt gives on(browser); from on(theater), nullopt gives off.
TEST_F(ViewModelFixture, togglesPictureInPictureAndPostsEveryTime)
{
    struct Case {
        const char* name;
        PIPState start;
        std::optional<PIPMode> mode;
        PIPState expected;
    };
    const Case cases[] = {
        {"off, theater", PIPState::off(), PIPMode::theater, PIPState::on(PIPMode::theater)},
        {"off, browser", PIPState::off(), PIPMode::browser, PIPState::on(PIPMode::browser)},
        {"off, no mode", PIPState::off(), std::nullopt, PIPState::on(PIPMode::browser)},
        // A toggle while on never switches modes.
        {"on browser, theater", PIPState::on(PIPMode::browser), PIPMode::theater, PIPState::off()},
        {"on theater, browser", PIPState::on(PIPMode::theater), PIPMode::browser, PIPState::off()},
        {"on theater, no mode", PIPState::on(PIPMode::theater), std::nullopt, PIPState::off()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the counter and the recorder exist, so the count below covers the toggle
        // alone.
        pipService->setPIPState(c.start);
        int posts = 0;
        // Synchronous delivery lets posts be read as soon as togglePIP() returns. The cast
        // identifies the sender by its interface pointer, the same form the later tests post with.
        const platform::NotificationToken counting = platform::NotificationCenter::defaultCenter().addObserver(
            NotificationName::pipServiceChange(), static_cast<PIPService*>(pipService.get()),
            [&](const platform::Notification&) { ++posts; }, platform::NotificationCenter::Delivery::synchronous);
        Recorder<PIPState> states;
        states.listen(viewModel->pipStateDidChangeSubject);

        viewModel->togglePIP(c.mode);

        EXPECT_EQ(pipService->pipState(), c.expected);
        EXPECT_EQ(posts, 1);
        // The signal arrives through the main queue, unlike the counter. The one-element
        // comparison that follows also fails if the starting state was reported along with the new
        // one.
        ASSERT_TRUE(runMainQueueUntil([&] { return !states.values.empty(); }));
        EXPECT_EQ(states.values, std::vector<PIPState>{c.expected});
    }
}

// The text follows the site service: a selected site gives its display name, no selection gives a
// fixed prompt. The notification posted by hand makes the view model report without any selection
// having been made.
TEST_F(ViewModelFixture, addressTextIsTheSelectedSiteOrSelectSite)
{
    Recorder<QString> texts;
    texts.listen(viewModel->addressBarTextChange);

    // Nothing selected in this run and nothing stored under "selectedNavigation".
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceChange(),
                                                       static_cast<SiteService*>(siteService.get()));
    ASSERT_TRUE(runMainQueueUntil([&] { return texts.values.size() == 1; }));
    EXPECT_EQ(texts.values.back(), "Select Site");

    const Navigation site = Navigation::site(*Url::fromString("https://www.netflix.com/browse"));
    siteService->setSelectedNavigation(site, std::nullopt, siteService->activeTab());
    ASSERT_TRUE(runMainQueueUntil([&] { return texts.values.size() == 2; }));
    EXPECT_EQ(texts.values.back(), site.displayName());
    // Two empty strings would satisfy the comparison above, so this makes sure that a real name
    // was sent.
    EXPECT_FALSE(texts.values.back().isEmpty());

    // Another window's site service is not this window's.
    BaseSiteService other(contentViewerService, &defaults, container);
    other.setSelectedNavigation(site, std::nullopt, other.activeTab());
    // There is no condition to wait for when nothing should happen, so the queue runs for a fixed
    // time and the count must still be 2.
    test::runMainQueueFor(50);
    EXPECT_EQ(texts.values.size(), 2u);
}

TEST_F(ViewModelFixture, windowOpacityArrivesAfterEachContentSettingChange)
{
    Recorder<double> opacities;
    opacities.listen(viewModel->transparencyValueChange);

    // The value is handed through without arithmetic, which is why an exact comparison of doubles
    // works here.
    contentSettingService->setWindowOpacity(0.4);
    ASSERT_TRUE(runMainQueueUntil([&] { return !opacities.values.empty(); }));
    EXPECT_EQ(opacities.values, std::vector<double>{0.4});

    // Any content-setting change reports the opacity again.
    contentSettingService->setVideoBrightness(0.7);
    // The second value is 0.4 and not 0.7: the event carries the current opacity, whichever
    // setting was changed.
    ASSERT_TRUE(runMainQueueUntil([&] { return opacities.values.size() == 2; }));
    EXPECT_EQ(opacities.values.back(), 0.4);
}

// The queue is not run in this test, so these values have to arrive before the calls that cause
// them return.
TEST_F(ViewModelFixture, relaysTheContentViewerServiceAndTheProgress)
{
    Recorder<ContentViewerVideoState> videoStates;
    videoStates.listen(viewModel->contenViewStateChangeSubject);
    Recorder<BrowserVideoState> zoom;
    zoom.listen(viewModel->browserVideoStateObserver);
    Recorder<bool> zoomAvailable;
    zoomAvailable.listen(viewModel->isZoomAvailable);
    Recorder<ProgressIndicatorChange> progress;
    progress.listen(viewModel->progressIndicatorChange);

    FakeViewer viewer;
    contentViewerService->registerContentViewer(viewer);
    contentViewerService->observeContentViewer();
    // Comes after registering and observing, because the state travels from the viewer through the
    // service to the view model.
    viewer.report(ContentViewerVideoState::playing(1.0f));
    contentViewerService->toggleBrowserVideoState();
    contentViewerService->isZoomAvailable().setValue(true);
    navigationService->onProgessValueChangeObservationCenter().notify(42.0, navigationService.get());

    // Only the last state is compared, which leaves room for states sent while the viewer was
    // being registered and observed.
    ASSERT_FALSE(videoStates.values.empty());
    EXPECT_EQ(videoStates.values.back(), ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(zoom.values, std::vector<BrowserVideoState>{BrowserVideoState::zoomed});
    EXPECT_EQ(zoomAvailable.values, std::vector<bool>{true});
    ASSERT_EQ(progress.values.size(), 1u);
    EXPECT_EQ(progress.values[0].progressValue, 42.0);
    // The event names the service that made the progress, compared here by address.
    EXPECT_EQ(progress.values[0].navigationService, navigationService.get());
}

TEST_F(ViewModelFixture, preferencesChangesSendOneEventEach)
{
    Recorder<platform::Void> changes;
    changes.listen(viewModel->preferencesChangeSubject);

    preferencesService->update({{"keepWindowOnTop", true}});
    ASSERT_TRUE(runMainQueueUntil([&] { return changes.values.size() == 1; }));
    // Runs the queue once more after the first event, so that a second event still waiting there
    // would raise the count.
    runMainQueue();
    EXPECT_EQ(changes.values.size(), 1u);
}

TEST_F(ViewModelFixture, aDestroyedViewModelHearsNothing)
{
    // Copies of the subjects outlive the view model; nothing may reach them any more.
    Recorder<PIPState> pipStates;
    pipStates.listen(viewModel->pipStateDidChangeSubject);
    Recorder<QString> texts;
    texts.listen(viewModel->addressBarTextChange);
    Recorder<double> opacities;
    opacities.listen(viewModel->transparencyValueChange);
    Recorder<ProgressIndicatorChange> progress;
    progress.listen(viewModel->progressIndicatorChange);
    Recorder<platform::Void> preferenceChanges;
    preferenceChanges.listen(viewModel->preferencesChangeSubject);
    Recorder<bool> zoomAvailable;
    zoomAvailable.listen(viewModel->isZoomAvailable);

    // Destroyed while its services and the recorders are still alive, so what follows reaches
    // whatever handlers it left behind.
    viewModel.reset();

    // A control: it shows that the notification was delivered to a live observer, so the empty
    // recorders below mean something.
    int otherHandlers = 0;
    const platform::NotificationToken counting = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::pipServiceChange(), static_cast<PIPService*>(pipService.get()),
        [&](const platform::Notification&) { ++otherHandlers; }, platform::NotificationCenter::Delivery::synchronous);
    platform::NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(),
                                                       static_cast<PIPService*>(pipService.get()));
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceChange(),
                                                       static_cast<SiteService*>(siteService.get()));
    // From here on come the changes that the earlier tests show reaching these recorders while the
    // view model exists.
    contentSettingService->setWindowOpacity(0.4);
    navigationService->onProgessValueChangeObservationCenter().notify(10.0, navigationService.get());
    preferencesService->update({{"keepWindowOnTop", true}});
    contentViewerService->isZoomAvailable().setValue(true);
    test::runMainQueueFor(100);

    EXPECT_EQ(otherHandlers, 1); // the post itself went out
    EXPECT_TRUE(pipStates.values.empty());
    EXPECT_TRUE(texts.values.empty());
    EXPECT_TRUE(opacities.values.empty());
    EXPECT_TRUE(progress.values.empty());
    EXPECT_TRUE(preferenceChanges.values.empty());
    EXPECT_TRUE(zoomAvailable.values.empty());
    // Goes further than silence: the view model's registration is gone from the progress centre,
    // not just ignored when called.
    EXPECT_EQ(navigationService->onProgessValueChangeObservationCenter().registrationCount(), 0u);
}

// True for exactly one window: none gives false, one gives true, two give false again.
TEST_F(ViewModelFixture, countsTheOpenPictureInPictureWindows)
{
    auto manager = std::make_shared<BasePIPWindowManagerService>();
    // Defined after the fixture built the view model, so the manager has to be looked up when the
    // question is asked. The lambda returns the same shared object each time, which lets the test
    // add frames that the view model then counts.
    container->containerScope()->define<PIPWindowManagerService>([manager](di::Resolver&) { return manager; });
    QWidget first;
    QWidget second;

    EXPECT_FALSE(viewModel->hasSinglePIPWindow());
    manager->addPIPFrame(&first, {0, 0, 320, 180});
    EXPECT_TRUE(viewModel->hasSinglePIPWindow());
    manager->addPIPFrame(&second, {400, 0, 320, 180});
    EXPECT_FALSE(viewModel->hasSinglePIPWindow());
}

// A plain TEST without the fixture, as the objects are built inside the statement that runs in the
// child process. The container gets no window manager, so asking for the count must end that
// process; the test program itself carries on.
TEST(AppWindowControllerViewModelDeath, stopsWithoutAPictureInPictureWindowManager)
{
    // This style starts the test binary afresh for the child instead of going on from a bare fork,
    // which matters once other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            QTemporaryDir folder;
            platform::UserDefaults defaults(folder.filePath("defaults.plist"));
            Dispatcher dispatcher;
            auto container = std::make_shared<di::Container>([](const std::string&) {});
            auto contentViewer = std::make_shared<BaseContentViewService>();
            AppWindowControllerViewModel viewModel(
                std::make_shared<BasePIPService>(), contentViewer,
                std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher),
                std::make_shared<BaseSiteService>(contentViewer, &defaults, container),
                std::make_shared<BaseNavigationService>(container), std::make_shared<BaseContentSettingService>(),
                container);
            (void)viewModel.hasSinglePIPWindow();
        },
        "");
}

} // namespace
