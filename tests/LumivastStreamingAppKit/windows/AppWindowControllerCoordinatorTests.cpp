/*
 * Drives whole main windows through their coordinators, with a recording application coordinator
 * above them and a recording workspace below. A window is put together from a service set, a
 * factory and a coordinator, and start() then opens it. The tests act through menu actions,
 * services and key events, and read the result from the toolbar, the selector, the window and the
 * recorders. New windows get service sets of their own over shared preferences, while a restored
 * window takes the set its content came with. Part of the work lands later in the event loop,
 * hence the waits for a change, or for a fixed time where none may come.
 */
#include "WindowContentFixture.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"

#include "support/RecordingAppCoordinator.h"
#include "support/RecordingFileWriter.h"
#include "support/StoredSettings.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTest>
#include <QWebEngineView>

#include <deque>
#include <functional>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Pages load (every address is web content); what the window opens with the desktop is kept.
class RecordingWorkspace : public ScriptedWorkspace {
public:
    bool open(const platform::Url& url) override
    {
        // Only noted down, so that no mail program or browser starts on the machine running the
        // tests; the true result reports the address as opened.
        opened << url.absoluteString();
        return true;
    }
    QStringList opened;
};

// The application coordinator: what it is asked, and what the windows tell it.
class RecordingApplication : public RecordingAppCoordinator, public AppWindowCoordinatorDelegate {
public:
    void appWindowCoordinatorDidClose(AppWindowControllerCoordinator& coordinator) override
    {
        // Compares addresses, as the caller passes a reference and the list holds shared pointers.
        // This drops the application's reference only; a test that still holds the coordinator can
        // go on asking it.
        children.removeIf([&](const std::shared_ptr<WindowCoordinator>& child) { return child.get() == &coordinator; });
    }
    void appWindowCoordinatorDidChangePIPState(AppWindowControllerCoordinator& coordinator, const PIPState& state) override
    {
        // Keeps the coordinator's address along with the state, so a test can tell which window
        // the change came from.
        pipChanges << std::make_pair(&coordinator, state);
    }
    void handleMenuItemAction(const LumivastMenuItemAction& action) override { menuActions << action; }

    QList<std::pair<AppWindowControllerCoordinator*, PIPState>> pipChanges;
    QList<LumivastMenuItemAction> menuActions;
};

// One main window as the application coordinator opens it.
struct MainWindow {
    // The strong references here keep a window's parts alive after the application has let go of
    // them, so they can still be inspected once it has closed.
    std::shared_ptr<AppWindowControllerServiceFactory> services;
    std::shared_ptr<RecordingWorkspace> workspace;
    std::shared_ptr<LVAppWindowControllerFactory> factory;
    std::shared_ptr<AppWindowControllerCoordinator> coordinator;

    // Dereferenced unchecked, so the factory must have its window controller by the time this or
    // the helpers below are called.
    AppWindowController& controller() const { return *factory->windowController(); }
    QMainWindow* window() const { return controller().getWindow(); }
    QString addressText() const
    {
        // The cast gives null both for a missing item and for one that is no button. The
        // placeholder text then makes a comparison fail readably where a null pointer would crash.
        auto* field = qobject_cast<QAbstractButton*>(controller().toolbarController()->item("addressField"));
        return field ? field->text() : QStringLiteral("<no field>");
    }
};

class WindowCoordinatorFixture : public WindowContentFixture {
protected:
    std::shared_ptr<RecordingApplication> app = std::make_shared<RecordingApplication>();
    std::deque<MainWindow> windows; // references stay good as windows are added

    // Takes the windows down before the base fixture goes. The resets drop this fixture's
    // references, and a coordinator still listed in app->children lives until that list is
    // cleared. Widgets handed to deleteLater() would wait for an event loop that is not running
    // here, so their deletion is delivered by hand.
    void TearDown() override
    {
        for (MainWindow& window : windows) {
            window.coordinator.reset();
            window.factory.reset();
        }
        windows.clear();
        app->children.clear();
        // The pages go before the profiles they were made in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowContentFixture::TearDown();
    }

    std::shared_ptr<AppWindowControllerServiceFactory> newServiceSet()
    {
        // Each call makes separate services over the same application, preferences, container and
        // defaults, so windows share their settings but not their state.
        return std::make_shared<LVAppWindowControllerServiceFactory>(app, preferences, container, defaults.get());
    }

    // Opens a window as the application coordinator does, without waiting for its page.
    MainWindow& open(std::shared_ptr<AppWindowControllerServiceFactory> services, AppWindowControllerContentContext context,
                     WindowMode mode)
    {
        MainWindow window;
        window.services = std::move(services);
        // The factory's environment returns this one workspace for whatever it is asked, so what
        // the window opens can be read back from it.
        window.workspace = std::make_shared<RecordingWorkspace>();
        window.factory = std::make_shared<LVAppWindowControllerFactory>(
            window.services, std::move(context), mode,
            AppWindowControllerFactoryEnvironment{container, [workspace = window.workspace](auto) { return workspace; }, {}});
        window.coordinator = std::make_shared<AppWindowControllerCoordinator>(window.factory);
        // The delegate and the entry in children are in place before start(), so whatever the
        // window reports while opening already reaches the application.
        window.coordinator->setDelegate(app);
        app->children.append(window.coordinator);
        window.coordinator->start();
        // Stores a copy that shares the same pointers. The reference returned is to the element in
        // the deque, not to the local.
        windows.push_back(window);
        return windows.back();
    }

    MainWindow& openLoaded(WindowMode mode = WindowMode::newWindow)
    {
        MainWindow& window = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), mode);
        // An EXPECT, because the fatal ASSERT macros can only be used in functions returning void;
        // on a failure the caller still gets its window.
        EXPECT_TRUE(showsPage(*window.coordinator->contentCoordinator(), "/home"));
        return window;
    }

    // Counts the chrome changes announced while the action runs. One that is announced after the
    // action has returned is not counted.
    int chromeChanges(ChromeService& chrome, const std::function<void()>& action)
    {
        auto count = std::make_shared<int>(0);
        // The token is kept in a local until the function returns, so it outlives the action being
        // observed.
        const ObservationToken token = chrome.onChange(count, [](int& c, ChromeService*, const ChromeStateChange&) { ++c; });
        action();
        return *count;
    }

    void saveGrab(const MainWindow& window, const QString& name)
    {
        // Gives the page time to paint first. The pictures are for looking at, and no check
        // depends on them.
        runMainQueueFor(500);
        window.window()->grab().save(QDir(testArtifactsFolder("main-window")).filePath(name));
    }
};

} // namespace

TEST_F(WindowCoordinatorFixture, twoWindowsEachHearOnlyTheirOwnServices)
{
    MainWindow& first = openLoaded();
    MainWindow& second = openLoaded();
    ASSERT_TRUE(first.window() && second.window());
    EXPECT_TRUE(first.window()->isVisible());
    EXPECT_EQ(first.window()->windowTitle(), "/home");

    for (const auto& [a, b] : {std::pair{first.services->siteService().get(), second.services->siteService().get()}}) {
        EXPECT_NE(a, b);
    }
    EXPECT_NE(first.services->navigationService(), second.services->navigationService());
    EXPECT_NE(first.services->contentViewerService(), second.services->contentViewerService());
    EXPECT_NE(first.services->pipService(), second.services->pipService());
    EXPECT_NE(first.services->chromeService(), second.services->chromeService());
    EXPECT_NE(first.services->menuItemService(), second.services->menuItemService());
    // The one service compared here that is shared, as both sets were built over the fixture's
    // preferences.
    EXPECT_EQ(first.services->preferencesService(), second.services->preferencesService());
    EXPECT_TRUE(first.services->channelSelectorContext().asChannelSelector());

    // A site change of one window names its own address field only.
    const QString before = second.addressText();
    auto site = first.services->siteService();
    site->setSelectedNavigation(Navigation::site(*platform::Url::fromString("https://films.example/")), std::nullopt, site->activeTab());
    ASSERT_TRUE(runMainQueueUntil([&] { return first.addressText() == "films.example"; })) << qPrintable(first.addressText());
    // Read only after the first field has changed, so a change leaking into the second window had
    // the same time to show.
    EXPECT_EQ(second.addressText(), before);

    // A menu action of one window reaches the application once; a feedback mail opens through
    // that window's workspace.
    first.services->menuItemService()->menuItemActionSubject().send(LumivastMenuItemAction::allMedia());
    // Read straight after send(), with no event loop run between, and compared as a whole list, so
    // a second delivery would fail it.
    EXPECT_EQ(app->menuActions, QList<LumivastMenuItemAction>{LumivastMenuItemAction::allMedia()});
    first.services->menuItemService()->openURLSubject().send(*platform::Url::fromString("mailto:support@lumivast.test"));
    EXPECT_EQ(first.workspace->opened, QStringList{"mailto:support@lumivast.test"});
    EXPECT_TRUE(second.workspace->opened.isEmpty());

    // Picture-in-picture changes are told with their window.
    first.services->pipService()->togglePIP(PIPMode::browser);
    // The report comes by way of the event loop, unlike the menu action above. The entry carries
    // the coordinator's address, which must be the first window's.
    ASSERT_TRUE(runMainQueueUntil([&] { return app->pipChanges.size() == 1; }));
    EXPECT_EQ(app->pipChanges.front().first, first.coordinator.get());
    EXPECT_EQ(app->pipChanges.front().second, PIPState::on(PIPMode::browser));
    first.services->pipService()->togglePIP(PIPMode::browser);

    saveGrab(first, "first-window.png");
    saveGrab(second, "second-window.png");

    // Closing a window lets the application drop its coordinator.
    second.window()->close();
    // The coordinator lets go of its controller within close(), while its removal from the
    // application's list is waited for below. The test's own reference keeps it alive to be asked.
    EXPECT_FALSE(second.coordinator->windowController);
    ASSERT_TRUE(runMainQueueUntil([&] { return app->children.size() == 1; }));
    EXPECT_EQ(app->children.front(), first.coordinator);
}

// An empty tab has no page to take a title from and shows a fixed one, while a window on a page
// takes the page's title.
TEST_F(WindowCoordinatorFixture, aNewTabsWindowIsTitledByWhatItShows)
{
    // Untitled, a window manager would show the program's file name.
    MainWindow& tab = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), WindowMode::tab);
    ASSERT_TRUE(tab.coordinator->contentCoordinator()->homePageCoordinator());
    // Compared as std::string so that a failure prints readable text, which gtest does not do for
    // a QString.
    EXPECT_EQ(tab.window()->windowTitle().toStdString(), "New Tab");
    MainWindow& plain = openLoaded(WindowMode::newWindow);
    EXPECT_EQ(plain.window()->windowTitle().toStdString(), "/home");
}

TEST_F(WindowCoordinatorFixture, aNewTabOpensItsChannelSelectorOnceAndHidingItBringsTheAddressBarBack)
{
    // A new empty tab opens on its home page, which has no toolbar, and loads no page.
    MainWindow& tab = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), WindowMode::tab);
    // Opened with open() because openLoaded() waits for /home, which an empty tab does not load.
    ASSERT_TRUE(tab.coordinator->contentCoordinator()->homePageCoordinator());
    MainWindow& plain = openLoaded(WindowMode::newWindow);
    // The selector opens some time after start() has returned, so it has to be waited for.
    ASSERT_TRUE(runMainQueueUntil([&] { return bool(tab.coordinator->channelSelectorCoordinator()); }));
    EXPECT_TRUE(tab.coordinator->channelSelectorCoordinator()->isOpen());
    // Opening by itself is spent once it has happened, which is why the later start() leaves the
    // selector closed.
    EXPECT_FALSE(tab.coordinator->shouldShowChannelSelector());
    EXPECT_EQ(tab.controller().toolbarController()->mode(), ToolbarMode::homePage());
    runMainQueueFor(400);
    // The plain window had the same time to open a selector, and must not have done so.
    EXPECT_FALSE(plain.coordinator->channelSelectorCoordinator());

    // Hiding it: the home page's chrome comes back and the selector's coordinator goes.
    tab.services->chromeService()->hideSiteSelector();
    // On the home page the mode is the same with the selector open and after it. The window on a
    // page below switches between browser(false) and browser(true).
    EXPECT_EQ(tab.controller().toolbarController()->mode(), ToolbarMode::homePage());
    EXPECT_FALSE(tab.coordinator->channelSelectorCoordinator());
    // A window on a page: the address bar goes with the selector and comes back after it.
    plain.coordinator->showSiteSelector();
    EXPECT_EQ(plain.controller().toolbarController()->mode(), ToolbarMode::browser(false));
    plain.services->chromeService()->hideSiteSelector();
    EXPECT_EQ(plain.controller().toolbarController()->mode(), ToolbarMode::browser(true));
    // A later start does not open it again.
    tab.coordinator->start();
    runMainQueueFor(400);
    EXPECT_FALSE(tab.coordinator->channelSelectorCoordinator());

    // showSiteSelector() acts once; the open-location entry every time.
    ChromeService& chrome = *plain.services->chromeService();
    // The first call opens the selector and announces one change; the second finds it open and
    // announces nothing.
    EXPECT_EQ(chromeChanges(chrome, [&] {
                  plain.coordinator->showSiteSelector();
                  plain.coordinator->showSiteSelector();
              }),
              1);
    const auto selector = plain.coordinator->channelSelectorCoordinator();
    ASSERT_TRUE(selector);
    // The selector is already open from the block above, yet both calls announce a change, so the
    // count is 2 and not 0.
    EXPECT_EQ(chromeChanges(chrome, [&] {
                  plain.coordinator->handleMenuItemAction(LumivastMenuItemAction::openLocation());
                  plain.coordinator->handleMenuItemAction(LumivastMenuItemAction::openLocation());
              }),
              2);
    // The open selector is started again as it was made.
    plain.coordinator->handleMenuItemAction(LumivastMenuItemAction::allRecents());
    // With a selector open, the menu entry reuses its coordinator, which keeps the context it was
    // made with.
    EXPECT_EQ(plain.coordinator->channelSelectorCoordinator(), selector);
    EXPECT_TRUE(selector->channelSelectorContext().asChannelSelector());

    // Closing the selector goes through the window's chrome service.
    selector->stop();
    // stop() reaches the chrome state and then the window's coordinator before it returns, so
    // neither has to be waited for.
    EXPECT_FALSE(chrome.state().siteSelectorVisible);
    EXPECT_FALSE(plain.coordinator->channelSelectorCoordinator());
    // Chosen with no selector open, so a new one is made, and this time the menu entry decides its
    // context.
    plain.coordinator->handleMenuItemAction(LumivastMenuItemAction::discovery());
    ASSERT_TRUE(plain.coordinator->channelSelectorCoordinator());
    EXPECT_TRUE(plain.coordinator->channelSelectorCoordinator()->channelSelectorContext().isTavrin());
    // So does the home page's discovery strip, for its filter.
    plain.coordinator->channelSelectorCoordinator()->stop();
    // Has to be closed first: the selector left from the menu entry already has this context, and
    // reusing it would pass the check below without proving anything.
    ASSERT_FALSE(plain.coordinator->channelSelectorCoordinator());
    plain.coordinator->contentNeedsMediasFilter();
    ASSERT_TRUE(plain.coordinator->channelSelectorCoordinator());
    EXPECT_TRUE(plain.coordinator->channelSelectorCoordinator()->channelSelectorContext().isTavrin());

    plain.coordinator->handleMenuItemAction(LumivastMenuItemAction::preferences());
    // Preferences are passed up to the application coordinator, and nothing else in this test may
    // have called it.
    EXPECT_EQ(app->calls, QStringList{"showGlobalPreferences(general)"});
}

TEST_F(WindowCoordinatorFixture, escapeInTheMainWindowClosesItsSelectorAndVeilWhicheverRoadOpenedIt)
{
    MainWindow& window = openLoaded();
    AppWindowToolbarController& toolbar = *window.controller().toolbarController();
    // Each row opens the same kind of selector by another call. The rows run one after another on
    // one window, so each pass must leave it as it was found.
    const struct {
        const char* road;
        std::function<void()> open;
    } roads[] = {
        {"the site selector button", [&] { window.coordinator->showSiteSelector(); }},
        {"All Recents", [&] { window.coordinator->handleMenuItemAction(LumivastMenuItemAction::allRecents()); }},
        {"All Media", [&] { window.coordinator->handleMenuItemAction(LumivastMenuItemAction::allMedia()); }},
        {"Discovery", [&] { window.coordinator->handleMenuItemAction(LumivastMenuItemAction::discovery()); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        road.open();
        const auto selector = window.coordinator->channelSelectorCoordinator();
        // Fatal, because with no selector open the checks after Escape would hold without Escape
        // having done anything.
        ASSERT_TRUE(selector && selector->isOpen());
        ASSERT_EQ(window.window()->findChildren<WindowOverlayView*>().size(), 1);
        EXPECT_EQ(toolbar.mode(), ToolbarMode::browser(false));

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Goes straight to the window, whatever has the focus. Escape typed into the page is
        // covered by the next test.
        QCoreApplication::sendEvent(window.window(), &escape);

        // The local shared pointer keeps the selector alive for this question after the window has
        // dropped it.
        EXPECT_FALSE(selector->isOpen());
        EXPECT_FALSE(window.coordinator->channelSelectorCoordinator());
        EXPECT_FALSE(window.services->chromeService()->state().siteSelectorVisible);
        EXPECT_EQ(toolbar.mode(), ToolbarMode::browser(true));
        // The veil goes later than the selector. Waiting for it here also matters to the next
        // pass, which asserts that exactly one veil exists.
        EXPECT_TRUE(runMainQueueUntil([&] { return window.window()->findChildren<WindowOverlayView*>().isEmpty(); }))
            << "the veil stayed";
    }
    // With none open, Escape is harmless.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window.window(), &escape);
    EXPECT_FALSE(window.coordinator->channelSelectorCoordinator());
}

// A page holding the keyboard takes every key it is given, so the main window never sees Escape
// as a key press of its own.
TEST_F(WindowCoordinatorFixture, escapeTypedIntoThePageClosesTheSelectorOpenedFromAMenu)
{
    MainWindow& window = openLoaded();
    window.coordinator->handleMenuItemAction(LumivastMenuItemAction::discovery());
    const auto selector = window.coordinator->channelSelectorCoordinator();
    ASSERT_TRUE(selector && selector->isOpen());

    auto* page = window.window()->findChild<QWebEngineView*>();
    ASSERT_TRUE(page);
    window.window()->activateWindow();
    // Qt has a focus widget only while one of the program's windows is active, so setFocus() must
    // wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window()));
    page->setFocus();
    // A web view hands the focus to a widget of its own inside it, so the key target is looked up
    // and may be the view or a descendant.
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_TRUE(keyboard && (keyboard == page || page->isAncestorOf(keyboard)));

    // Sent where real typing would arrive. A key sent to the window would go around the page and
    // prove nothing about it.
    QTest::keyClick(keyboard, Qt::Key_Escape);

    EXPECT_FALSE(selector->isOpen());
    EXPECT_FALSE(window.coordinator->channelSelectorCoordinator());
    EXPECT_TRUE(runMainQueueUntil([&] { return window.window()->findChildren<WindowOverlayView*>().isEmpty(); }))
        << "the veil stayed";
}

TEST_F(WindowCoordinatorFixture, aTabOpenedByAPageShowsNoChannelSelector)
{
    // The mode is the same as for the empty tab whose selector opens by itself; the configuration
    // in the context makes the difference.
    MainWindow& popup = open(newServiceSet(), AppWindowControllerContentContext::newWindow(WebViewConfiguration{&profile}),
                             WindowMode::tab);
    // There is no event to wait for when nothing should happen, so the test gives a selector ample
    // time to appear.
    runMainQueueFor(600);
    EXPECT_FALSE(popup.coordinator->channelSelectorCoordinator());
}

TEST_F(WindowCoordinatorFixture, contentDetachedForPictureInPictureComesBackWholeInARestoredWindow)
{
    MainWindow& first = openLoaded(WindowMode::newWindow);
    const auto content = first.coordinator->contentCoordinator();
    QWidget* contentView = content->contentViewController();
    TransparentWKWebView* webView = content->currentWebView();
    ASSERT_TRUE(webView);

    // With picture-in-picture off there is nothing to detach: the result is null and the content
    // stays in the window.
    EXPECT_FALSE(first.coordinator->detachContentForPIP(PIPState::off()));
    EXPECT_EQ(first.window()->centralWidget(), contentView);

    // A state that is on returns the content coordinator, and an overlay takes the content's place
    // in the window.
    EXPECT_EQ(first.coordinator->detachContentForPIP(PIPState::on(PIPMode::browser)), content);
    ASSERT_TRUE(first.coordinator->overlayView());
    EXPECT_EQ(first.window()->centralWidget(), first.coordinator->overlayView());
    EXPECT_EQ(first.coordinator->overlayView()->overlayType(), WindowOverlayType::pip);
    // setCentralWidget() disposes of the widget it replaces, so the content view has to be taken
    // out beforehand to survive and move to another window.
    EXPECT_FALSE(contentView->parentWidget());
    EXPECT_EQ(first.coordinator->contentCoordinator(), content); // still its child
    saveGrab(first, "detached-for-pip.png");

    // Opened over the services the content already uses, since a fresh set would cut it off from
    // its own site and navigation.
    MainWindow& restored =
        open(content->appWindowContentControllerFactory()->appWindowControllerServiceFactory(),
             AppWindowControllerContentContext::restore(content), WindowMode::tab);
    EXPECT_EQ(restored.coordinator->contentCoordinator(), content);
    EXPECT_EQ(restored.window()->centralWidget(), contentView);
    // The same web view object as before, so the page was moved over and not loaded into a new
    // view.
    EXPECT_EQ(content->currentWebView(), webView);
    // The content and its factory each refer to a window controller, and both references must now
    // lead to the new window.
    EXPECT_EQ(content->windowController(), restored.factory->windowController());
    EXPECT_EQ(content->appWindowContentControllerFactory()->windowController(), restored.factory->windowController());
    EXPECT_EQ(restored.services->siteService(), first.services->siteService());
    runMainQueueFor(400);
    // Opened as a tab, but restored content is no empty new window, so the selector stays closed.
    EXPECT_FALSE(restored.coordinator->channelSelectorCoordinator());
    saveGrab(restored, "restored-after-pip.png");
}

// The window's controller gives it its frame as it loads, and the content, put in after, leaves
// it there: a new window, a new tab, and the window that takes content back from
// picture-in-picture alike. Each opens with no other main window shown, which would cascade it.
TEST_F(WindowCoordinatorFixture, everyRoadOpensAMainWindowAtTheStoredFrameElseAtItsShareOfTheScreen)
{
    // A frame save still waiting would overwrite the frame stored for the next window.
    const auto hideEveryWindow = [&] {
        for (const MainWindow& window : windows) {
            window.controller().frameKeeper().savePendingWindowFrame();
            window.window()->hide();
        }
    };

    const MainWindow& newWindow = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    // Reckoned from the screen the test runs on, as the default frame has no fixed size.
    const platform::Rect visible = platform::visibleFrame(*platform::mainScreen());
    const platform::Rect byDefault = platform::centredFrame(platform::sizeRelativeToScreen(0.6, 0.65, visible), visible);
    // Only width and height are compared, with 10 units of leeway; the position is left open.
    EXPECT_NEAR(platform::windowFrame(newWindow.window()).width, byDefault.width, 10); // the frame holds the decorations
    EXPECT_NEAR(platform::windowFrame(newWindow.window()).height, byDefault.height, 10);
    hideEveryWindow();

    const platform::Rect stored{100, 120, 500, 350};
    // Stored only after the earlier window has saved its pending frame and been hidden, so this
    // value is the one the next window reads.
    NSRectPreference(preferences, preference::windowFrame).setValue(stored);
    runMainQueue();

    const MainWindow& another = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    // The frame without decorations is compared here, so it can match exactly where the default
    // size above needed leeway.
    EXPECT_EQ(platform::windowContentFrame(another.window()), stored) << "a new window";
    hideEveryWindow();

    const MainWindow& tab = open(newServiceSet(), AppWindowControllerContentContext::newWindow(), WindowMode::tab);
    EXPECT_EQ(platform::windowContentFrame(tab.window()), stored) << "a new tab";
    hideEveryWindow();

    // The content comes from the first window, hidden by now, so the restored window opens with no
    // other main window showing.
    const auto content = newWindow.coordinator->detachContentForPIP(PIPState::on(PIPMode::browser));
    ASSERT_TRUE(content);
    const MainWindow& restored =
        open(content->appWindowContentControllerFactory()->appWindowControllerServiceFactory(),
             AppWindowControllerContentContext::restore(content), WindowMode::tab);
    EXPECT_EQ(platform::windowContentFrame(restored.window()), stored) << "back from picture-in-picture";
}

TEST_F(WindowCoordinatorFixture, theSelectedSiteIsSavedAtQuitAndAnEarlierOneKeptWhenNothingWasSelected)
{
    const QVariantMap earlier = Navigation::site(*platform::Url::fromString(server.url("/earlier"))).dictionary();
    // Written straight into the defaults, standing for what an earlier run left behind.
    defaults->set("selectedNavigation", earlier);
    // A window of this run that selected nothing (not started: nothing loads).
    auto services = newServiceSet();
    auto coordinator = std::make_shared<AppWindowControllerCoordinator>(std::make_shared<LVAppWindowControllerFactory>(
        services, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow,
        AppWindowControllerFactoryEnvironment{container, [](auto) { return std::make_shared<RecordingWorkspace>(); }, {}}));
    coordinator->saveSelectedNavigation();
    // Saving with nothing selected must not replace the stored entry with an empty one.
    EXPECT_EQ(defaults->dictionary("selectedNavigation"), earlier);

    // The coordinator's factory was built over this same set, so a selection made here is the one
    // it saves next.
    auto site = services->siteService();
    const Navigation chosen = Navigation::site(*platform::Url::fromString(server.url("/chosen")));
    site->setSelectedNavigation(chosen, std::nullopt, site->activeTab());
    coordinator->saveSelectedNavigation();
    EXPECT_EQ(defaults->dictionary("selectedNavigation"), chosen.dictionary());
}

// The last main window closing saves the selection while the program runs on in the tray: the
// settings' writer takes it to the file off the main thread, which never waits for the disk.
TEST_F(WindowCoordinatorFixture, theSavedSelectionReachesTheFileByTheSettingsWriterOffTheMainThread)
{
    test::RecordingFileWriter disk;
    // Put in place before anything is saved, so the recorder sees the write from the start.
    defaults->setFileWriter(disk.writer());
    auto services = newServiceSet();
    auto coordinator = std::make_shared<AppWindowControllerCoordinator>(std::make_shared<LVAppWindowControllerFactory>(
        services, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow,
        AppWindowControllerFactoryEnvironment{container, [](auto) { return std::make_shared<RecordingWorkspace>(); }, {}}));
    auto site = services->siteService();
    const Navigation chosen = Navigation::site(*platform::Url::fromString(server.url("/chosen")));
    site->setSelectedNavigation(chosen, std::nullopt, site->activeTab());

    coordinator->saveSelectedNavigation();
    // Checked before the event loop runs, to catch a write made inside saveSelectedNavigation()
    // itself.
    EXPECT_EQ(disk.writesOnTheMainThread(), 0) << "the main thread wrote the settings file";
    ASSERT_TRUE(runMainQueueUntil([&] {
        // The file may not exist yet or may hold older settings; value_or() turns a missing result
        // into an empty map, and the wait goes on.
        return test::storedSettings(defaults->filePath()).value_or(QVariantMap()).value("selectedNavigation") == chosen.dictionary();
    }));
    // Asked again because the write took place during the wait, after the first check.
    EXPECT_EQ(disk.writesOnTheMainThread(), 0);
}
