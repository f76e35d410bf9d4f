/*
 * Drives an AppCoordinator with real windows, web pages, a channel database and user defaults, and
 * checks which coordinators, windows and pages are left after a command. Most tests record an
 * update first, so that the launch counts as a later one and brings no onboarding, then call
 * makeApp and open windows. Much of the work finishes on the main queue, so tests wait for a
 * condition with runMainQueueUntil before they look. Objects are often compared by identity, to
 * show that content and services were moved and not made anew.
 */
#include "AppCoordinatorFixture.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"

#include "support/TestFilm.h"

#include <QApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace lumivast;
using namespace lumivast::test;

namespace {

class AppCoordinatorTest : public AppCoordinatorFixture {
protected:
    // Looked up afresh on each call, and empty when the app has no onboarding coordinator. Closing
    // the tour's window does not by itself make it empty; finishing the tour does.
    std::shared_ptr<OnBoardingWindowCoordinator> onBoarding() const
    {
        return firstCoordinatorOfType<OnBoardingWindowCoordinator>(app->childCoordinators());
    }

    // Ends the tour through a click on its real button, so that the app reacts as it would to a
    // user. An onboarding coordinator must exist, since it is dereferenced unchecked.
    void finishOnBoarding() const
    {
        const auto controller = onBoarding()->onBoardingWindowFactory()->makeOnBoardingWindowController();
        controller->window()->findChild<QAbstractButton*>(QStringLiteral("getStartedButton"))->click();
    }

    // A trace that records an update from an earlier version, still with no launch counted.
    void recordAnUpdate()
    {
        // Reports one fixed number for both version strings, so two services can pretend to belong
        // to different releases of the program.
        struct Versions : AppVersionsProvider {
            explicit Versions(QString version) : number(std::move(version)) {}
            QString version() const override { return number; }
            QString shortVersion() const override { return number; }
            QString number;
        };
        // Building this service is enough to leave 1.0 in the shared defaults. The second service,
        // built over the same defaults with 2.0, then finds an older version there and reports an
        // update. In the other order there would be no step from 1.0 to 2.0 to find.
        BaseAppTraceService earlier(*defaults, std::make_shared<Versions>("1.0"));
        appTrace = std::make_shared<BaseAppTraceService>(*defaults, std::make_shared<Versions>("2.0"));
        // The launch count must still be 0, so that a main window at start can be put down to the
        // update and not to earlier launches.
        ASSERT_TRUE(appTrace->update());
        ASSERT_EQ(appTrace->launchCount(), 0);
    }

    // Replaces whatever is stored with channels numbered from 1. Their addresses lie on the test
    // server, /c1, /c2 and so on, so choosing one loads a page that a test can recognise.
    void storeChannels(int count)
    {
        for (const Channel& channel : database->getChannels())
            database->deleteChannel(channel);
        for (int number = 1; number <= count; ++number) {
            database->add({QStringLiteral("Channel %1").arg(number), *platform::Url::fromString(server.url(QStringLiteral("/c%1").arg(number))),
                           std::nullopt});
        }
    }

    // Reads the menu as it stands, without asking for an update first. The main menu must have a
    // Channels menu.
    QStringList channelsMenuTitles() const
    {
        QStringList titles;
        for (const QAction* item : mainMenu.menu("Channels")->actions())
            titles << item->text();
        return titles;
    }
};

} // namespace

TEST_F(AppCoordinatorTest, aFirstLaunchShowsOnlyTheOnboardingAndItsEndOpensOneMainWindow)
{
    // No update is recorded here, which makes this a first launch.
    makeApp();
    app->start();

    ASSERT_EQ(app->childCoordinators().size(), 1);
    ASSERT_TRUE(onBoarding());
    EXPECT_TRUE(windowOf(*onBoarding())->isVisible());
    EXPECT_TRUE(mainWindows().isEmpty());

    // While it runs, the production flag decides the favourite sites.
    const QList<SiteIdentifier> eight = {SiteIdentifier::netflix, SiteIdentifier::youtube, SiteIdentifier::amazonPrime,
                                         SiteIdentifier::disneyPlus, SiteIdentifier::hulu, SiteIdentifier::hbo,
                                         SiteIdentifier::showtime, SiteIdentifier::twitchtv};
    // The rows build on each other. The first stores the eight sites; the next three turn the flag
    // off but do not name it, so the list stays; the last names it and the list is cleared. A
    // missing list of identifiers and an empty one are both tried, and neither counts as naming
    // the flag.
    const struct {
        const char* change;
        bool inProduction;
        FeatureFlagsChange identifiers;
        QList<SiteIdentifier> stored;
    } changes[] = {
        {"production on", true, QStringList{"otherFlag", "inProductionMode"}, eight},
        {"no identifiers", false, std::nullopt, eight},
        {"empty list", false, QStringList{}, eight},
        {"another flag", false, QStringList{"otherFlag"}, eight},
        {"production off", false, QStringList{"inProductionMode"}, {}},
    };
    for (const auto& row : changes) {
        SCOPED_TRACE(row.change);
        // The value is set before the announcement, which carries just the names of the flags;
        // whoever hears it has to read the value from the flags.
        announcingFlags->inProductionMode = row.inProduction;
        announcingFlags->announce(row.identifiers);
        EXPECT_EQ(BaseFavoritesSiteService::favoriteSites(*defaults), row.stored);
    }

    // Held weakly, so that the test does not keep the coordinator alive and its expiry shows that
    // the app has let go of it.
    const std::weak_ptr<OnBoardingWindowCoordinator> finished = onBoarding();
    finishOnBoarding();
    // Still one child, but now the main window: it has taken the place of the onboarding.
    ASSERT_EQ(app->childCoordinators().size(), 1);
    EXPECT_TRUE(finished.expired());
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_EQ(mainWindows().front()->windowMode(), WindowMode::newWindow);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/home"));
    EXPECT_TRUE(windowOf(*mainWindows().front())->isVisible());
}

TEST_F(AppCoordinatorTest, aLaunchAfterAnUpdateOpensTheMainWindowAndLeavesTheFavouritesAlone)
{
    recordAnUpdate();
    makeApp();
    app->start();

    ASSERT_EQ(app->childCoordinators().size(), 1);
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_FALSE(onBoarding());
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/home"));

    // The same announcement stores eight sites while the onboarding runs. Here there is no
    // onboarding, so the favourites must stay empty.
    announcingFlags->inProductionMode = true;
    announcingFlags->announce(QStringList{"inProductionMode"});
    EXPECT_TRUE(BaseFavoritesSiteService::favoriteSites(*defaults).isEmpty());
}

TEST_F(AppCoordinatorTest, onboardingOnDemandOnlyLeavesWhenFinished)
{
    recordAnUpdate();
    makeApp();
    app->start();
    const auto main = mainWindows().front();

    app->showOnBoarding();
    // The second call must find the running tour. Two children are expected afterwards: the main
    // window and one tour.
    app->showOnBoarding();
    ASSERT_EQ(app->childCoordinators().size(), 2);
    ASSERT_TRUE(onBoarding());
    finishOnBoarding();
    // The whole list is compared, so a second main window would fail the test. Unlike the tour of
    // a first launch, this one opens nothing when it ends.
    EXPECT_EQ(app->childCoordinators(), QList<std::shared_ptr<WindowCoordinator>>{main});
}

TEST_F(AppCoordinatorTest, showingAllWindowsOpensOneOnlyWhenThereIsNoneAndHidingKeepsThem)
{
    recordAnUpdate();
    makeApp();
    // Making the app opens no window; that is left to start or to the first show.
    EXPECT_FALSE(app->isAnyWindowVisible());

    app->showAllWindows();
    ASSERT_EQ(app->childCoordinators().size(), 1);
    const auto window = mainWindows().front();
    EXPECT_TRUE(showsPage(*window->contentCoordinator(), "/home"));
    EXPECT_TRUE(app->isAnyWindowVisible());
    EXPECT_TRUE(app->isAnyMainWindowVisible());
    // The status item was made and shows that a window is visible.
    ASSERT_TRUE(statusItem);
    EXPECT_EQ(statusItem->statusImageName(), "status_icon");

    app->hideAllWindows();
    EXPECT_FALSE(windowOf(*window)->isVisible());
    EXPECT_FALSE(app->isAnyWindowVisible());
    EXPECT_EQ(statusItem->statusImageName(), "status_icon_off");
    // A hidden window stays the current one.
    EXPECT_EQ(app->currentAppWindowCoordinator(), window);

    // The hidden window still counts as one, so it is shown again and no second one is opened.
    app->showAllWindows();
    EXPECT_EQ(mainWindows(), QList<std::shared_ptr<AppWindowControllerCoordinator>>{window});
    EXPECT_TRUE(windowOf(*window)->isVisible());
    EXPECT_EQ(statusItem->statusImageName(), "status_icon");
}

TEST_F(AppCoordinatorTest, hidingPausesTheMainWindowsOutsidePictureInPictureUnlessVideoPlaysWhenHidden)
{
    recordAnUpdate();
    makeApp();
    const auto playing = openLoadedWindow();
    const auto inPIP = openLoadedWindow();
    RecordingViewer playingViewer;
    RecordingViewer pipViewer;
    playing->appWindowController()->viewModel()->contentViewerService()->registerContentViewer(playingViewer);
    inPIP->appWindowController()->viewModel()->contentViewerService()->registerContentViewer(pipViewer);
    // The state is set directly and not toggled, so this window can still be examined as a main
    // window that is in picture in picture.
    inPIP->pipService()->setPIPState(PIPState::on(PIPMode::theater));

    app->hideAllWindows();
    EXPECT_EQ(playingViewer.pauses(), 1);
    EXPECT_EQ(pipViewer.pauses(), 0);
    EXPECT_FALSE(windowOf(*playing)->isVisible());
    EXPECT_FALSE(windowOf(*inPIP)->isVisible()) << "hidden whatever its state";

    BoolPreference(preferences, preference::playVideoWhenHidden).setValue(true);
    // Waits until the new value can be read back, because a hide before that could still follow
    // the old one.
    ASSERT_TRUE(runMainQueueUntil([&] { return BoolPreference(preferences, preference::playVideoWhenHidden).value(); }));
    app->showAllWindows();
    playing->appWindowController()->viewModel()->contentViewerService()->registerContentViewer(playingViewer);
    app->hideAllWindows();
    // The count still includes the pause from the first hide, so 1 means that the second hide
    // added none.
    EXPECT_EQ(playingViewer.pauses(), 1);
    EXPECT_FALSE(windowOf(*playing)->isVisible());
}

// With several main windows a command goes to the one the user works in, not the oldest.
TEST_F(AppCoordinatorTest, theActiveMainWindowIsTheCurrentOneAndGetsTheCommands)
{
    recordAnUpdate();
    makeApp();
    const auto first = openLoadedWindow();
    const auto second = openLoadedWindow();

    // The window opened last is made active, so a coordinator that always picked the first would
    // fail the checks below.
    ASSERT_TRUE(activate(windowOf(*second)));
    EXPECT_EQ(app->currentAppWindowCoordinator(), second);
    EXPECT_EQ(app->currentSiteService(), second->siteService());
    EXPECT_EQ(app->windows().currentWindowCoordinator(), second);
    // Compares addresses: the commands must belong to the content of this very window, not merely
    // to something equal.
    EXPECT_EQ(app->currentPage().get(), &second->contentCoordinator()->pageCommands());

    // A channel chosen in a menu opens in that window.
    storeChannels(2);
    // value() gives null for a missing entry where at() would stop the program, so a short menu
    // ends in the assertion below. Index 1 is the second channel, which leads to /c2.
    QAction* channel = mainMenu.menu("Channels")->actions().value(1);
    ASSERT_TRUE(channel);
    channel->trigger();
    EXPECT_TRUE(showsPage(*second->contentCoordinator(), "/c2"));
    EXPECT_TRUE(showsPage(*first->contentCoordinator(), "/home"));

    ASSERT_TRUE(activate(windowOf(*first)));
    EXPECT_EQ(app->currentAppWindowCoordinator(), first);
    // The menu's page commands follow the window: Back goes to the page in front of this one.
    const auto content = first->contentCoordinator();
    EXPECT_EQ(app->currentPage().get(), &content->pageCommands());
    // The page behind the commands must be the one the browser shows now.
    EXPECT_EQ(app->currentPage()->page(), content->browserCoordinator()->browserViewController()->currentPage());
    app->openLocation();
    EXPECT_TRUE(first->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);
    EXPECT_FALSE(second->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);

    // The window activated last stays current while no main window is active.
    QWidget other;
    // A plain widget that belongs to no coordinator: activating it takes the focus away from the
    // main windows without making another one current.
    other.show();
    ASSERT_TRUE(activate(&other));
    EXPECT_EQ(app->currentAppWindowCoordinator(), first);
}

// The application delegate of the test's coordinator.
class DelegateOf : public BaseAppDelegate {
public:
    DelegateOf(std::shared_ptr<AppCoordinator> app, Dependencies dependencies) : BaseAppDelegate(std::move(dependencies))
    {
        // Gives the delegate the coordinator that the test already uses, so that its notifications
        // act on the windows opened there.
        setMenuAppCoordinator(std::move(app));
    }
};

// Another program taking the focus closes the channel selector of every main window; the focus
// moving among the program's own windows (a selector, its address field, a main window) closes
// none.
TEST_F(AppCoordinatorTest, theProgramLosingTheFocusClosesEverySelectorAndFocusWithinItClosesNone)
{
    recordAnUpdate();
    makeApp();
    const QList<std::shared_ptr<AppWindowControllerCoordinator>> windows{openLoadedWindow(), openLoadedWindow()};
    QList<QPointer<SiteSelectorWindow>> selectors;
    QList<QWidget*> focusStops;
    for (const auto& window : windows) {
        // openLocation goes to the current window, so each window is activated before its selector
        // is asked for. Otherwise both calls could land in the same one.
        ASSERT_TRUE(activate(windowOf(*window)));
        app->openLocation();
        const auto selector = window->channelSelectorCoordinator();
        ASSERT_TRUE(selector && selector->isOpen());
        ASSERT_TRUE(runMainQueueUntil([&] { return selector->selectorWindow()->isVisible(); }));
        selectors << selector->selectorWindow();
        const auto bar = selector->rootTabCoordinator()->rootCoordinator()->childCoordinator<AddressBarViewControllerCoordinator>();
        ASSERT_TRUE(bar);
        QWidget* field = bar->addressBarViewController()->addressBarTextField();
        // Three stops for each window, so six in all: the selector, the address field inside it
        // and the main window.
        focusStops << selector->selectorWindow() << field << windowOf(*window);
    }
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);

    for (QWidget* stop : focusStops) {
        SCOPED_TRACE(stop->metaObject()->className());
        // Activation works on top-level windows, so for the address field its window is activated
        // first and the field gets the focus afterwards.
        ASSERT_TRUE(activate(stop->window()));
        stop->setFocus(Qt::OtherFocusReason);
        // Lets queued reactions to the focus change run; a selector closing one turn late would
        // otherwise go unnoticed.
        runMainQueue();
        EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // Both windows are checked at every stop, because moving the focus into one of them must
        // not close the selector of the other.
        for (const auto& window : windows) {
            EXPECT_TRUE(window->channelSelectorCoordinator() && window->channelSelectorCoordinator()->isOpen());
            EXPECT_TRUE(window->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);
        }
    }

    BaseAppDelegate::Dependencies dependencies;
    dependencies.container = container;
    dependencies.userDefaults = defaults.get();
    dependencies.dispatcher = &dispatcher;
    DelegateOf delegate(app, std::move(dependencies));
    // The loss of focus is announced by hand, so the test needs no second program to take it.
    delegate.applicationWillResignActive({QStringLiteral("ApplicationWillResignActive"), QCoreApplication::instance(), {}});
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(windows[i]->channelSelectorCoordinator()) << "closed and dropped";
        EXPECT_FALSE(windows[i]->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);
        // Either outcome is accepted: QPointer turns null when the window is deleted, and a window
        // that still exists must be hidden.
        EXPECT_TRUE(selectors[i].isNull() || !selectors[i]->isVisible());
        EXPECT_TRUE(windowOf(*windows[i])->isVisible()) << "the main window stays";
    }
}

TEST_F(AppCoordinatorTest, theChannelsMenuFollowsTheStoredChannelsAndTheCurrentWindow)
{
    recordAnUpdate();
    makeApp();
    // Storing is enough: the menu has followed the database without a call to updateChannelsMenu.
    // Of the 11 channels nine are listed.
    storeChannels(11);
    EXPECT_EQ(channelsMenuTitles().size(), 9) << "no current window: no \" Show All\"";

    const auto window = openLoadedWindow(WindowMode::newWindow, "/c1");
    // The channels are stored once more to bring about a rebuild now that a current window exists.
    // Nine channels and Show All make 10 entries.
    storeChannels(11);
    EXPECT_EQ(channelsMenuTitles().size(), 10);
    EXPECT_EQ(channelsMenuTitles().front(), " Channel 1");
    EXPECT_EQ(channelsMenuTitles().back(), " Show All");
    // The status item was rebuilt with the channels too.
    ASSERT_TRUE(statusItem);
    // Counts the entries with the identifier of the channels menu. Exactly one shows that
    // rebuilding replaced the old entry and did not add another.
    int statusChannelsMenus = 0;
    for (const QAction* entry : statusItem->statusMenu()->actions())
        statusChannelsMenus += entry->objectName() == kChannelsStatusMenuIdentifier;
    EXPECT_EQ(statusChannelsMenus, 1);

    window->pipService()->setPIPState(PIPState::on(PIPMode::browser));
    app->updateChannelsMenu();
    EXPECT_EQ(channelsMenuTitles().size(), 9);

    window->pipService()->setPIPState(PIPState::off());
    app->updateChannelsMenu();
    // The last entry is Show All again, since the window has left picture in picture. Before the
    // update it would have been the ninth channel.
    mainMenu.menu("Channels")->actions().back()->trigger();
    EXPECT_TRUE(window->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);
}

TEST_F(AppCoordinatorTest, preferencesOpenOnceAndAreMadeAnewAfterTheirWindowCloses)
{
    recordAnUpdate();
    makeApp();
    app->showGlobalPreferences(GlobalPreferenceTab::general);
    // The repeated call must bring back the window already open, which leaves one child.
    app->showGlobalPreferences(GlobalPreferenceTab::general);
    ASSERT_EQ(app->childCoordinators().size(), 1);
    const std::weak_ptr<WindowCoordinator> first = app->childCoordinators().front();
    QWidget* window = windowOf(*first.lock());
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_TRUE(app->isAnyMainWindowVisible()) << "the preferences window counts";

    window->close();
    EXPECT_TRUE(app->childCoordinators().isEmpty());
    app->showGlobalPreferences(GlobalPreferenceTab::general);
    ASSERT_EQ(app->childCoordinators().size(), 1);
    // This holds in either case: if the old coordinator is gone, lock() gives null, and if
    // something still keeps it, the new one must be a different object.
    EXPECT_NE(app->childCoordinators().front(), first.lock());
}

TEST_F(AppCoordinatorTest, aSheetGoesOnTheFirstMainWindowOnly)
{
    makeApp();
    app->start(); // onboarding first
    const auto main = openLoadedWindow();
    ASSERT_EQ(app->childCoordinators().size(), 2);

    QDialog refused;
    // The onboarding is first among the children and is not a main window, so the sheet is
    // refused: the call returns false, the dialog stays hidden and its callback must not run.
    EXPECT_FALSE(app->presentSheet(&refused, [](int) { ADD_FAILURE() << "no sheet without a main window first"; }));
    EXPECT_FALSE(refused.isVisible());

    // Removes the onboarding from the app's own list, which moves the main window to the front and
    // lets the next sheet be accepted.
    app->childCoordinators().removeFirst();
    // Made on the heap because the sheet gets the main window as its parent, and a Qt parent
    // deletes its children.
    auto* sheet = new QDialog;
    int result = -1;
    EXPECT_TRUE(app->presentSheet(sheet, [&](int value) { result = value; }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), windowOf(*main));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The code given to done() must reach the callback unchanged. The result starts at -1, so a
    // callback that never ran would show.
    sheet->done(3);
    EXPECT_EQ(result, 3);
}

TEST_F(AppCoordinatorTest, aSheetGoesOnTheWindowItWasAskedFromAndLeavesTheOthersWhereTheyAre)
{
    recordAnUpdate();
    makeApp();
    const auto first = openLoadedWindow();
    const auto second = openLoadedWindow();
    ASSERT_TRUE(activate(windowOf(*second)));

    auto* sheet = new QDialog;
    EXPECT_TRUE(app->presentSheet(sheet, [](int) {}));
    EXPECT_EQ(sheet->parentWidget(), windowOf(*second)) << "not on the first window, which would come forward";
    EXPECT_TRUE(sheet->isVisible());
    sheet->done(0);

    ASSERT_TRUE(activate(windowOf(*first)));
    // A finished sheet is not deleted, so the same dialog can be presented again; it then changes
    // its parent from the second window to the first.
    EXPECT_TRUE(app->presentSheet(sheet, [](int) {}));
    EXPECT_EQ(sheet->parentWidget(), windowOf(*first));
    sheet->done(0);
}

TEST_F(AppCoordinatorTest, aNewWindowOpensOffsetFromTheWindowsAlreadyOpen)
{
    recordAnUpdate();
    makeApp();
    const auto first = openLoadedWindow();
    const auto second = openLoadedWindow();
    // geometry() leaves out the window frame, so positions and sizes of the inner areas are
    // compared.
    const QRect a = windowOf(*first)->geometry();
    const QRect b = windowOf(*second)->geometry();
    // Right of and below it by a step, give or take the decorations the platform adds on show.
    const QPoint offset = b.topLeft() - a.topLeft();
    EXPECT_TRUE(offset.x() >= 24 && offset.x() <= 48 && offset.y() >= 24 && offset.y() <= 48)
        << "not offset from the first, which it would hide: " << a.x() << "," << a.y() << " / " << b.x() << "," << b.y();
    EXPECT_EQ(b.size(), a.size());
}

TEST_F(AppCoordinatorTest, pictureInPictureMovesTheContentOutAndBackIntoANewTab)
{
    recordAnUpdate();
    makeApp();
    // Only the coordinator keeps its main windows' coordinators, as in the application.
    std::weak_ptr<AppWindowControllerCoordinator> window = openLoadedWindow();
    // Content and services are held strongly, since they must be compared and used after the main
    // window and its coordinator have gone.
    const auto content = window.lock()->contentCoordinator();
    const auto services = window.lock()->appWindowControllerFactory()->appWindowControllerServiceFactory();
    QWidget* contentView = content->contentViewController();
    QPointer<QWidget> mainWindow = windowOf(*window.lock());

    // Started before the toggle, so the measured time can only be longer than the real delay and
    // the lower bound of 350 ms does not fail by chance.
    QElapsedTimer sinceEntry;
    sinceEntry.start();
    services->pipService()->togglePIP(PIPMode::theater);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    EXPECT_EQ(pip->contentCoordinator(), content);
    // The cast gives the app's address as that interface, which with several base classes can
    // differ from the address of the object itself.
    EXPECT_EQ(pip->delegate().get(), static_cast<PIPWindowControllerDelegate*>(app.get()));
    EXPECT_EQ(contentView->window(), windowOf(*pip)) << "the content moved into the picture-in-picture window";
    runMainQueue();
    EXPECT_TRUE(mainWindow->isVisible()) << "the main window closes later";

    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    EXPECT_GE(sinceEntry.elapsed(), 350);
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(!mainWindow || !mainWindow->isVisible());
    // The picture-in-picture window becomes visible some time after its coordinator exists, and
    // until then windowOf may give null; so the condition tests the pointer first.
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip) && windowOf(*pip)->isVisible(); }));

    // Asking again for the same content reuses its picture-in-picture window.
    app->showPIPWindow(content);
    EXPECT_EQ(app->windows().pipWindowCoordinators(), QList<std::shared_ptr<PIPWindowControllerCoordinator>>{pip});

    // With only the picture-in-picture window: commands reach its content when it is active,
    // and hiding pauses it whatever the preference says.
    ASSERT_TRUE(activate(windowOf(*pip)));
    EXPECT_EQ(app->windows().currentWindowCoordinator(), pip);
    // The main window is gone, yet its site service is still the current one: the services travel
    // with the content.
    EXPECT_EQ(app->currentSiteService(), services->siteService());
    app->openLocation();
    EXPECT_FALSE(services->chromeService()->state().siteSelectorVisible) << "no main window to show it";
    RecordingViewer viewer;
    services->contentViewerService()->registerContentViewer(viewer);
    BoolPreference(preferences, preference::playVideoWhenHidden).setValue(true);
    ASSERT_TRUE(runMainQueueUntil([&] { return BoolPreference(preferences, preference::playVideoWhenHidden).value(); }));
    // The pointer is checked before it is used to send the video command below.
    ASSERT_TRUE(app->currentPage());
    EXPECT_EQ(app->currentPage().get(), &content->pageCommands());
    app->currentPage()->jumpVideo(30.0);
    app->hideAllWindows();
    // The complete list is compared: the jump by 30 seconds, sent through the current page, and
    // then one pause from hiding. The pause comes although the preference lets video play when
    // hidden, which spares main windows only.
    EXPECT_EQ(viewer.commands, (QList<ContentViewerCommand>{ContentViewerCommand::relativeJump(30.0),
                                                                   ContentViewerCommand::pause()}));
    EXPECT_FALSE(windowOf(*pip)->isVisible());
    app->showAllWindows();
    EXPECT_TRUE(mainWindows().isEmpty()) << "the picture-in-picture window alone comes back";
    EXPECT_TRUE(windowOf(*pip)->isVisible());

    // Leaving: a new main window, as a tab, takes the content back with its services.
    services->pipService()->togglePIP(PIPMode::theater);
    ASSERT_EQ(mainWindows().size(), 1);
    const auto restored = mainWindows().front();
    EXPECT_EQ(restored->windowMode(), WindowMode::tab);
    EXPECT_EQ(restored->appWindowControllerFactory()->appWindowControllerServiceFactory(), services);
    EXPECT_EQ(restored->contentCoordinator(), content);
    EXPECT_EQ(contentView->window(), windowOf(*restored));
    EXPECT_TRUE(app->windows().pipWindowCoordinators().isEmpty());
    // The test still holds this coordinator, so it can check that the window controller has been
    // released although the coordinator itself lives on.
    EXPECT_FALSE(pip->windowController);

    // One picture-in-picture use counted.
    ASSERT_TRUE(runMainQueueUntil([&] { return appTrace->pipCount() == 1; }));
    runMainQueueFor(300);
    EXPECT_EQ(appTrace->pipCount(), 1);
}

TEST_F(AppCoordinatorTest, contentSettingsStayWithTheirWindowAndGoIntoPictureInPictureAndBackWithTheContent)
{
    recordAnUpdate();
    makeApp();
    const auto first = openLoadedWindow();
    const auto second = openLoadedWindow();
    const auto services = first->appWindowControllerFactory()->appWindowControllerServiceFactory();
    const auto otherServices = second->appWindowControllerFactory()->appWindowControllerServiceFactory();
    const std::shared_ptr<ContentSettingService> settings = services->contentSettingService();
    // Each window has its own settings object; a shared one would carry the brightness and opacity
    // set below into the other window.
    ASSERT_NE(settings, otherServices->contentSettingService());
    const auto content = first->contentCoordinator();
    QWidget* firstWindow = windowOf(*first);
    // Reads the filter that the page really has. The script answers later through a callback, so
    // the result sits in a shared optional: it outlives a timeout, and it tells an empty filter
    // from no answer at all.
    const auto pageFilter = [](AppWindowContentViewControllerCoordinator& shown) {
        TransparentWKWebView* view = shown.currentWebView();
        if (!view)
            return QString("no page");
        const auto answer = std::make_shared<std::optional<QString>>();
        view->page()->runJavaScript("document.documentElement.style.filter",
                                    [answer](const QVariant& value) { *answer = value.toString(); });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(QString("no answer"));
    };
    const QString brightened = "brightness(1.5) saturate(1) contrast(1)";

    settings->setVideoBrightness(1.5);
    settings->setWindowOpacity(0.8);
    // Polled, since the setting reaches the page after the call returns. Only brightness differs
    // from its neutral value, so the other two factors stay at 1.
    EXPECT_TRUE(runMainQueueUntil([&] { return pageFilter(*content) == brightened; }, webTimeoutMs));
    EXPECT_NEAR(firstWindow->windowOpacity(), 0.8, 1e-9);
    EXPECT_EQ(pageFilter(*second->contentCoordinator()), "") << "the other window's page";
    EXPECT_EQ(windowOf(*second)->windowOpacity(), 1.0) << "the other window";

    services->pipService()->togglePIP(PIPMode::browser);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip) && windowOf(*pip)->isVisible(); }));
    // Waits for the first main window to close, which leaves the second. The count of 2 after the
    // next toggle then means that exactly one window was restored.
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().size() == 1; }));
    services->pipService()->togglePIP(PIPMode::browser);
    ASSERT_EQ(mainWindows().size(), 2);
    // The restored window is added at the end of the list, behind the one that stayed open.
    const auto restored = mainWindows().back();
    ASSERT_NE(restored, second);
    EXPECT_EQ(restored->appWindowControllerFactory()->appWindowControllerServiceFactory(), services);
    EXPECT_EQ(restored->appWindowControllerFactory()->appWindowControllerServiceFactory()->contentSettingService(), settings);
    EXPECT_EQ(restored->contentCoordinator(), content);
    EXPECT_NEAR(windowOf(*restored)->windowOpacity(), 0.8, 1e-9);
    // The filter is read without polling for it: the page was moved and not loaded again, so the
    // filter must still be there.
    EXPECT_EQ(pageFilter(*content), brightened);
    EXPECT_EQ(windowOf(*second)->windowOpacity(), 1.0);
}

TEST_F(AppCoordinatorTest, aPlayingPageGoesIntoPictureInPictureWithCtrlPAndBackWithoutReloading)
{
    const QByteArray film = filmBytes();
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg made no film";
    // The page counts the film's load starts in window.loadStarts. A film set up again inside the
    // same page would raise it to 2, which the request count for the page could not show.
    const QByteArray watchPage = R"html(<html><head><title>/watch</title></head><body style="margin:0;background:#000">
<video id="v" muted autoplay style="display:block;width:100vw;height:100vh" src="/film.webm"></video>
<script>window.loadStarts = 0; document.getElementById('v').addEventListener('loadstart', function () { window.loadStarts++; });</script>
</body></html>)html";
    // Film and page are captured by value, because the server belongs to the fixture and outlives
    // the locals of this test. A path with no special answer gets a small page with the path as
    // its title.
    server.setHandler([film, watchPage](const RecordedRequest& request) {
        if (request.path == "/film.webm")
            return filmResponse(request, film);
        if (request.path == "/watch")
            return CannedResponse{200, {{"Content-Type", "text/html"}}, watchPage};
        return CannedResponse{200, {{"Content-Type", "text/html"}}, "<html><head><title>" + request.path + "</title></head></html>"};
    });
    recordAnUpdate();
    makeApp();
    const auto window = openLoadedWindow();
    const auto content = window->contentCoordinator();
    const auto services = window->appWindowControllerFactory()->appWindowControllerServiceFactory();
    services->navigationService()->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/watch")), false));
    ASSERT_TRUE(showsPage(*content, "/watch"));
    // Kept as a plain pointer and compared after each move: the same address means that the view
    // still shows the same page object.
    QWebEnginePage* page = content->currentWebView()->page();
    // Runs a script and waits for its answer. On a timeout the result is an invalid QVariant,
    // which reads as 0, so the checks for 42 and 1 below fail and do not hang.
    const auto run = [&](const QString& script) {
        const auto answer = std::make_shared<std::optional<QVariant>>();
        page->runJavaScript(script, [answer](const QVariant& value) { *answer = value; });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(QVariant());
    };
    const auto time = [&] { return run("document.getElementById('v').currentTime").toDouble(); };
    // The value 42 lives only in the loaded document, so a reload would lose it. It is read back
    // at the end.
    run("document.getElementById('v').play(); window.kept = 42; 1");
    // Waits until the film has moved past 0.3 seconds, so that playing on can later be told from
    // starting again.
    ASSERT_TRUE(runMainQueueUntil([&] { return time() > 0.3; }, webTimeoutMs)) << "the film plays";
    const double beforePIP = time();

    // Typed into the page, as a user would: the page leaves the key to its window.
    ASSERT_TRUE(activate(windowOf(*window)));
    content->currentWebView()->setFocus();
    // The key is sent to the native window and not to the view, so it takes the usual way through
    // focus and shortcuts.
    QTest::keyClick(windowOf(*window)->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    // With a video, and both modes allowed, the key offers the two as the toolbar's button does;
    // the keys choose "Browser Mode".
    QMenu* modes = nullptr;
    // The popup is waited for, since the key passes through the page before the window acts on it.
    // The condition also stores the menu it finds.
    ASSERT_TRUE(runMainQueueUntil([&] { return (modes = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    EXPECT_EQ(modes->objectName(), "pipOptionsMenu");
    QTest::keyClick(modes, Qt::Key_Down);
    QTest::keyClick(modes, Qt::Key_Down);
    QTest::keyClick(modes, Qt::Key_Return);
    ASSERT_TRUE(runMainQueueUntil([&] { return services->pipService()->pipState().isOn(); }, webTimeoutMs));
    EXPECT_EQ(services->pipService()->pipState(), PIPState::on(PIPMode::browser));
    ASSERT_TRUE(runMainQueueUntil([&] {
        // The size is tested before front(), which must not be called on an empty list, and the
        // window pointer before it is used.
        const auto& pips = app->windows().pipWindowCoordinators();
        return pips.size() == 1 && windowOf(*pips.front()) && windowOf(*pips.front())->isVisible();
    }));
    const auto pip = app->windows().pipWindowCoordinators().front();
    EXPECT_EQ(content->currentWebView()->page(), page) << "the same page";
    EXPECT_EQ(content->currentWebView()->window(), windowOf(*pip));
    // Requires 0.2 seconds more than before the move, so a film standing still in the new window
    // would not pass.
    EXPECT_TRUE(runMainQueueUntil([&] { return time() > beforePIP + 0.2; }, webTimeoutMs)) << "it plays on";
    const double inPIP = time();
    runMainQueueFor(1000); // a frame drawn in the new window
    // The picture is written for people to look at; the test checks just that it could be saved.
    EXPECT_TRUE(windowOf(*pip)->grab().save(QDir(testArtifactsFolder("playback")).filePath("pip-window-playing.png")));

    // Back through the window's own button.
    pip->pipWindowController()->touchBar().item(TouchBarItemIdentifier::pipItem)->action();
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().size() == 1 && app->windows().pipWindowCoordinators().isEmpty(); }));
    const auto restored = mainWindows().front();
    EXPECT_EQ(restored->contentCoordinator(), content);
    EXPECT_EQ(content->currentWebView()->page(), page);
    EXPECT_EQ(content->currentWebView()->window(), windowOf(*restored));
    // Together these checks rule out a reload: the position has not gone back, the script variable
    // has survived, the film was loaded once and the server was asked once for the page.
    EXPECT_GE(time(), inPIP) << "not restarted";
    EXPECT_EQ(run("window.kept").toInt(), 42);
    EXPECT_EQ(run("window.loadStarts").toInt(), 1);
    EXPECT_EQ(requestsFor("/watch"), 1);
}

TEST_F(AppCoordinatorTest, pictureInPictureFromFullScreenClosesTheMainWindowAtOnce)
{
    recordAnUpdate();
    makeApp();
    const auto window = openLoadedWindow();
    windowOf(*window)->showFullScreen();
    // Full screen is granted by the window system and may take some turns, so the state is waited
    // for before it is used.
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*window)->isFullScreen(); }));
    EXPECT_TRUE(app->isSoleFullScreenWindow(*window));

    window->pipService()->togglePIP(PIPMode::browser);
    // Closed at the first turn of the main queue, not after the usual delay.
    runMainQueue();
    // The test's own pointer keeps the coordinator alive, which allows a look at its window
    // controller after one turn. The coordinator may leave the app's list later, so that is waited
    // for.
    EXPECT_FALSE(window->windowController);
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
}

TEST_F(AppCoordinatorTest, commandsWithoutAnyWindowDoNothing)
{
    recordAnUpdate();
    makeApp();
    storeChannels(2);
    EXPECT_FALSE(app->currentPage()) << "no page for the menu's Back, Forward, Reload and video entries";
    // Called directly with no window, this has no effect. The menu action at the end of the test,
    // by contrast, opens a window for the same request.
    app->openLocation();
    mainMenu.menu("Channels")->actions().front()->trigger();
    EXPECT_FALSE(app->currentSiteService());
    EXPECT_FALSE(app->windows().currentWindowCoordinator());
    EXPECT_TRUE(app->childCoordinators().isEmpty());
    // A null content must be accepted when there is no picture-in-picture window to close.
    app->closePIPWindows(nullptr);
    app->closeChannelSelectorWindows();

    // A window's menu action opens a window first.
    app->handleMenuItemAction(LumivastMenuItemAction::openLocation());
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(mainWindows().front()->appWindowControllerFactory()->chromeService()->state().siteSelectorVisible);
}

TEST_F(AppCoordinatorTest, aUrlHandedToTheProgramReachesAMainWindowWhateverIsOpen)
{
    const auto url = [this](const char* path) { return *platform::Url::fromString(server.url(path)); };

    // During the launch onboarding: the main window that Get Started opens takes it, and opens
    // with it rather than with the default site.
    makeApp();
    app->start();
    // The address is kept until the tour ends, since no main window may appear beside the
    // onboarding of a first launch.
    app->requestNavigationInMainWindow(url("/early"));
    EXPECT_TRUE(mainWindows().isEmpty()) << "the onboarding stays alone until it is finished";
    finishOnBoarding();
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/early"));
    // The default page must not even have been requested. Loading it first and then going to the
    // handed-over address would still show /early, but would be counted here.
    EXPECT_EQ(requestsFor("/home"), 0);

    // With a main window: that window, no other.
    app->requestNavigationInMainWindow(url("/second"));
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/second"));

    // With only a picture-in-picture window: a new main window, the picture-in-picture one kept.
    const auto services = mainWindows().front()->appWindowControllerFactory()->appWindowControllerServiceFactory();
    // Kept so that the picture-in-picture window showing this content can be named when it is
    // closed further down.
    const auto content = mainWindows().front()->contentCoordinator();
    services->pipService()->togglePIP(PIPMode::theater);
    // The old main window closes after a delay. Without this wait the next address could still go
    // to it, and no new window would be needed.
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    app->requestNavigationInMainWindow(url("/third"));
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/third"));
    EXPECT_EQ(app->windows().pipWindowCoordinators().size(), 1);

    // With no window at all.
    app->closePIPWindows(content);
    windowOf(*mainWindows().front())->close();
    // Waits until no child is left, neither main window nor picture in picture, so that the last
    // request really starts from nothing.
    ASSERT_TRUE(runMainQueueUntil([&] { return app->childCoordinators().isEmpty(); }));
    app->requestNavigationInMainWindow(url("/fourth"));
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/fourth"));
}

TEST_F(AppCoordinatorTest, showingAllWindowsAfterTheFirstStartsTourWasClosedBringsAMainWindowWithTheTour)
{
    makeApp();
    app->start();
    // Still on the screen, the first start's tour stays alone: its Get Started opens the window.
    app->showAllWindows();
    EXPECT_TRUE(windowOf(*onBoarding())->isVisible());
    EXPECT_TRUE(mainWindows().isEmpty());

    // Closing the tour's window does not finish the tour. Its coordinator stays, so the next show
    // can bring the tour back along with a main window.
    windowOf(*onBoarding())->close();
    ASSERT_FALSE(app->isAnyWindowVisible());
    app->showAllWindows();
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(windowOf(*mainWindows().front())->isVisible());
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/home"));
    EXPECT_TRUE(windowOf(*onBoarding())->isVisible()) << "the tour comes with the window";

    // Finishing it then opens no second window.
    finishOnBoarding();
    // A main window exists by now, so the end of the tour must not open the one it would open
    // after a first launch.
    EXPECT_FALSE(onBoarding());
    EXPECT_EQ(mainWindows().size(), 1);
}

TEST_F(AppCoordinatorTest, showingAllWindowsAfterTheTourAndTheLastMainWindowClosedBringsAMainWindow)
{
    recordAnUpdate();
    makeApp();
    app->start();
    // After an update, start has already opened a main window, and this adds the tour on demand.
    // Both are then closed, so nothing is visible when the next show comes.
    app->showOnBoarding();
    windowOf(*onBoarding())->close();
    windowOf(*mainWindows().front())->close();
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    ASSERT_FALSE(app->isAnyWindowVisible());

    // The tray's Show and a later start both come here.
    app->showAllWindows();
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(windowOf(*mainWindows().front())->isVisible());
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/home"));
    ASSERT_TRUE(app->currentAppWindowCoordinator());

    // The tour closed again, and the window too: a URL handed over opens in a main window.
    if (onBoarding())
        windowOf(*onBoarding())->close();
    windowOf(*mainWindows().front())->close();
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    app->requestNavigationInMainWindow(*platform::Url::fromString(server.url("/asked")));
    // The address has already brought a main window, so this show must not add one with the
    // default page: one window, showing /asked, is expected.
    app->showAllWindows();
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(windowOf(*mainWindows().front())->isVisible());
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/asked"));
}

TEST_F(AppCoordinatorTest, hidingAllWindowsHidesThePreferencesAndTheTourAndShowingBringsThemBack)
{
    recordAnUpdate();
    makeApp();
    const auto main = openLoadedWindow();
    app->showGlobalPreferences(GlobalPreferenceTab::general);
    app->showOnBoarding();
    // This local name hides the fixture's member of the same name, which other tests hand to
    // BoolPreference.
    const auto preferences = firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(app->childCoordinators());
    ASSERT_TRUE(preferences && windowOf(*preferences)->isVisible());
    ASSERT_TRUE(windowOf(*onBoarding())->isVisible());

    app->hideAllWindows();
    EXPECT_FALSE(windowOf(*main)->isVisible());
    EXPECT_FALSE(windowOf(*preferences)->isVisible());
    EXPECT_FALSE(windowOf(*onBoarding())->isVisible());
    EXPECT_FALSE(app->isAnyWindowVisible());
    // The preferences window counts as a main window in this query, so the result is false only
    // because that window is hidden too.
    EXPECT_FALSE(app->isAnyMainWindowVisible());
    EXPECT_EQ(statusItem->statusImageName(), "status_icon_off");
    // The text offers the opposite of the present state: Show while the windows are hidden, Hide
    // once they are back. The comparison is exact, including the space before Hide.
    EXPECT_EQ(statusItem->panicMenuItem()->text(), "Show " + platform::Bundle::main().name());
    // Hidden, not closed: the same windows stay.
    EXPECT_EQ(firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(app->childCoordinators()), preferences);

    app->showAllWindows();
    EXPECT_TRUE(windowOf(*main)->isVisible());
    EXPECT_TRUE(windowOf(*preferences)->isVisible());
    EXPECT_TRUE(windowOf(*onBoarding())->isVisible());
    EXPECT_EQ(mainWindows().size(), 1);
    EXPECT_EQ(statusItem->panicMenuItem()->text(), " Hide " + platform::Bundle::main().name());

    // A window the user closed since is not brought back by a later show.
    app->hideAllWindows();
    app->showAllWindows();
    // The tour was brought back once and is then closed while visible. What to restore must be
    // worked out anew at the next hide; a list kept from the first one would bring the tour back
    // here.
    windowOf(*onBoarding())->close();
    app->hideAllWindows();
    app->showAllWindows();
    EXPECT_FALSE(windowOf(*onBoarding())->isVisible());
}

// Hide from the menu bar with no tray item left nothing on the screen to come back by.
TEST_F(AppCoordinatorTest, hidingWithoutTheTrayItemPutsTheWindowsInTheTaskbarAndShowingRestoresThem)
{
    recordAnUpdate();
    makeApp();
    const auto main = openLoadedWindow();
    app->showGlobalPreferences(GlobalPreferenceTab::general);
    const auto preferences = firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(app->childCoordinators());
    ASSERT_TRUE(preferences);
    // Set before hiding, because this is how the app can tell that no tray item is there to bring
    // windows back, and it then minimises them.
    QApplication::setQuitOnLastWindowClosed(true); // what the program runs with while no tray item is shown

    app->hideAllWindows();
    for (QWidget* window : {windowOf(*main), windowOf(*preferences)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        // In Qt a minimised window still counts as visible, so the two checks do not contradict
        // each other; a hidden window would fail the first.
        EXPECT_TRUE(window->isVisible()) << "still in the taskbar";
        EXPECT_TRUE(window->isMinimized());
    }
    ASSERT_EQ(mainWindows().size(), 1);

    app->showAllWindows();
    for (QWidget* window : {windowOf(*main), windowOf(*preferences)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }
    EXPECT_EQ(mainWindows().size(), 1);
}

TEST_F(AppCoordinatorTest, aChannelChosenInTheTrayWithNoWindowOpensAMainWindowOnIt)
{
    recordAnUpdate();
    makeApp();
    // Makes the status item, which does not exist until the app first refreshes it.
    app->refreshStatusItem();
    ASSERT_TRUE(statusItem);
    // Builds a channel that is not in the database. The tray handler takes the channel from the
    // menu entry, so nothing has to be stored.
    const auto channelAt = [this](const char* path) {
        Channel channel;
        channel.name = QString::fromLatin1(path);
        channel.channelURL = ChannelURL::custom(*platform::Url::fromString(server.url(path)));
        return channel;
    };
    QAction item;
    // The entry carries the channel as its represented object; its text is left empty and plays no
    // part.
    platform::setRepresentedObject(item, channelAt("/chosen"));
    ASSERT_FALSE(app->windows().currentWindowCoordinator());

    statusItem->handleChannelSelection(&item);
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(windowOf(*mainWindows().front())->isVisible());
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/chosen"));
    // The new window has to open on the channel at once, without loading the default page first.
    EXPECT_EQ(requestsFor("/home"), 0);

    // With a window, the channel opens there and no other window comes.
    QAction other;
    platform::setRepresentedObject(other, channelAt("/other"));
    statusItem->handleChannelSelection(&other);
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_TRUE(showsPage(*mainWindows().front()->contentCoordinator(), "/other"));
}

TEST_F(AppCoordinatorTest, aClosedMainWindowGoesWithItsContentAndPagesAndTheLastOneKeepsItsSelection)
{
    recordAnUpdate();
    makeApp();
    // This window stays open throughout, so none of the three closed below is the last one.
    openLoadedWindow();
    // Holds weak pointers and QPointers only, so that the record itself keeps nothing alive and
    // can show what has really gone.
    struct Closed {
        std::weak_ptr<AppWindowControllerCoordinator> coordinator;
        std::weak_ptr<AppWindowContentViewControllerCoordinator> content;
        QPointer<QWidget> window;
        QPointer<QWidget> page;
        std::weak_ptr<platform::WindowController> controller;
    };
    QList<Closed> closed;
    for (int opened = 0; opened < 3; ++opened) {
        // The strong pointer ends with each turn of the loop; from then on the test holds these
        // windows weakly.
        const auto window = openLoadedWindow();
        closed.append({window, window->contentCoordinator(), windowOf(*window), window->contentCoordinator()->currentWebView(),
                       window->windowController});
    }
    // One window that stays and three to close.
    ASSERT_EQ(mainWindows().size(), 4);
    for (const Closed& window : closed)
        window.window->close();
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().size() == 1; }));
    // Widgets are deleted some time after their window closes. This carries out the deletions that
    // are due, so the QPointers below can be expected to be null.
    platform::deleteDueWidgets();
    for (const Closed& window : closed) {
        EXPECT_TRUE(window.coordinator.expired());
        EXPECT_TRUE(window.content.expired());
        EXPECT_TRUE(window.controller.expired()) << window.controller.use_count();
        EXPECT_FALSE(window.window);
        EXPECT_FALSE(window.page);
    }
    EXPECT_FALSE(defaults->object("selectedNavigation").isValid()) << "a main window is still open";

    // The last one: its selection is kept, for the start after a quit without any window.
    const auto last = mainWindows().front();
    windowOf(*last)->close();
    // The selection is read after the last coordinator has gone, since it is stored as part of
    // closing the last main window.
    ASSERT_TRUE(runMainQueueUntil([&] { return app->childCoordinators().isEmpty(); }));
    EXPECT_EQ(defaults->object("selectedNavigation").toMap().value("url"), server.url("/home"));
}

TEST_F(AppCoordinatorTest, releasingAllWindowsLetsGoOfEveryWindow)
{
    recordAnUpdate();
    makeApp();
    // Held weakly, because a strong pointer here would keep the coordinator alive and hide whether
    // the app lets go of it.
    const std::weak_ptr<AppWindowControllerCoordinator> main = openLoadedWindow();
    const QPointer<QWidget> page = main.lock()->contentCoordinator()->currentWebView();
    // Gives the app both kinds of window, so that the release has to clear the main windows and
    // the picture-in-picture list.
    app->showPIPWindow(openLoadedWindow()->contentCoordinator());
    app->releaseAllWindows();
    EXPECT_TRUE(app->childCoordinators().isEmpty());
    EXPECT_TRUE(app->windows().pipWindowCoordinators().isEmpty());
    EXPECT_TRUE(main.expired());
    // Releasing the coordinators does not delete the web view at once; the deletion that is due
    // runs here.
    platform::deleteDueWidgets();
    EXPECT_FALSE(page);
}

TEST_F(AppCoordinatorTest, aPopupOpensInANewTabWindowOfItsOwnWhosePageIsReturned)
{
    recordAnUpdate();
    makeApp();
    const auto opener = openLoadedWindow();
    // The popup is asked for with the opener's profile. A QWebEngineProfile holds cookies and
    // other storage, so the new page shares them with its opener.
    QWebEngineProfile* profile = opener->contentCoordinator()->currentWebView()->page()->profile();

    QWebEnginePage* popup = app->openWindowForPopup(WebViewConfiguration{profile});
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(mainWindows().size(), 2);
    const auto window = mainWindows().back();
    EXPECT_EQ(window->windowMode(), WindowMode::tab);
    // The returned page must be the one shown in the new window, since whatever asked for the
    // popup will load into that page.
    EXPECT_EQ(popup, window->contentCoordinator()->currentWebView()->page());
    EXPECT_EQ(popup->profile(), profile);
    // The popup shares the profile but not the services: state such as site selection or picture
    // in picture belongs to one window and must not pass to the other.
    EXPECT_NE(window->appWindowControllerFactory()->appWindowControllerServiceFactory(),
              opener->appWindowControllerFactory()->appWindowControllerServiceFactory());
}

TEST_F(AppCoordinatorTest, aPictureInPictureWindowTakesTheMenusKeys)
{
    recordAnUpdate();
    makeApp();
    auto* file = mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("File")));
    int quits = 0;
    // The action only counts, so the test can trigger Quit without ending the program.
    QAction* quit = file->addAction(QStringLiteral("Quit"), [&] { ++quits; });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    const auto services = openLoadedWindow()->appWindowControllerFactory()->appWindowControllerServiceFactory();
    services->pipService()->togglePIP(PIPMode::theater);
    // Waits until the picture-in-picture window is the only one left, so the key cannot be handled
    // through a main window.
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    QWidget* pip = windowOf(*app->windows().pipWindowCoordinators().front());
    ASSERT_TRUE(activate(pip));
    QTest::keyClick(pip, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
}

// Runs where the test platform has a second screen (the test "PictureInPictureOnTwoScreens").
TEST_F(AppCoordinatorTest, onTwoScreensThePictureInPictureWindowOpensOnTheScreenOfItsMainWindow)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The test needs a second screen and is skipped, not failed, where there is none.
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen";
    QScreen* other = nullptr;
    for (QScreen* screen : screens) {
        // Picks a screen other than the primary one, so that a window opening at a default place
        // on the primary screen would fail. With several candidates the last one is used.
        if (screen != QGuiApplication::primaryScreen())
            other = screen;
    }
    ASSERT_TRUE(other);
    recordAnUpdate();
    makeApp();
    const auto window = openLoadedWindow();
    QWidget* mainWindow = windowOf(*window);
    const QRect area = other->availableGeometry();
    mainWindow->setGeometry(area.x() + 100, area.y() + 80, 900, 600);
    // The move takes effect once the platform has handled it. Picture in picture is entered after
    // that, because its window is placed by the screen the main window is on.
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow->screen() == other; }));
    const auto services = window->appWindowControllerFactory()->appWindowControllerServiceFactory();

    services->pipService()->togglePIP(PIPMode::browser);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip) && windowOf(*pip)->isVisible(); }));
    QWidget* pipWindow = windowOf(*pip);
    EXPECT_EQ(pipWindow->screen(), other);
    // The whole inner area of the window must lie within the usable part of that screen, so one
    // that starts there and reaches over the edge does not pass.
    EXPECT_TRUE(area.contains(pipWindow->geometry()))
        << pipWindow->geometry().x() << "," << pipWindow->geometry().y() << " " << pipWindow->width() << "x"
        << pipWindow->height();
    services->pipService()->togglePIP(PIPMode::browser);
}
