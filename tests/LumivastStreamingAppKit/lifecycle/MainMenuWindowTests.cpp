/*
 * Drives real main windows through the process-wide menu, by triggered entries, popups and key
 * presses, and checks what arrives in the window, its services or the recording objects around it.
 * The fixture installs the menu for a delegate whose coordinator is a recording application, and
 * openWindow() builds each window from its services, workspace, factory and coordinator. A test
 * picks the window the entries act on by assigning currentWindowCoordinator, so that has to happen
 * before a menu is opened or an entry triggered. Entries whose state depends on the window are
 * read after open() has popped their menu up.
 */
#include "../windows/WindowContentFixture.h"

#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"
#include "LumivastStreamingAppKit/library/LocalFilesDialog.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"
#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include "support/RecordingAppCoordinator.h"
#include "support/RecordingContentViewer.h"
#include "support/TestArtifacts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <deque>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Notes each address it is asked for, in order, instead of handing it to the desktop. As a window
// gets its own recorder, a test can tell which window a request went through.
class RecordingWorkspace : public ScriptedWorkspace {
public:
    bool open(const platform::Url& url) override
    {
        opened << url.absoluteString();
        // Reporting success makes the caller see each address as taken by some program.
        return true;
    }
    QStringList opened;
};

// Plays the application's part for the windows: it keeps their coordinators in children and drops
// one when that window reports that it closed. An empty children list is therefore proof that the
// close was reported and not merely that a window is hidden.
class RecordingApplication : public RecordingAppCoordinator, public AppWindowCoordinatorDelegate {
public:
    void appWindowCoordinatorDidClose(AppWindowControllerCoordinator& coordinator) override
    {
        // Compared by address, because the callback gives a reference while the list holds shared
        // pointers. The fixture's MainWindow still holds the coordinator, so removing it here does
        // not destroy it in the middle of its own callback.
        children.removeIf([&](const std::shared_ptr<WindowCoordinator>& child) { return child.get() == &coordinator; });
    }
    void appWindowCoordinatorDidChangePIPState(AppWindowControllerCoordinator&, const PIPState&) override {}
    void handleMenuItemAction(const LumivastMenuItemAction&) override {}
};

using RecordingViewer = test::RecordingContentViewer;

// Keeps the pieces of one window together so that a test can reach behind it: services to feed it
// state, workspace to read what it opened. The window itself is reached through the factory, so
// window() must not be called once TearDown has reset that pointer.
struct MainWindow {
    std::shared_ptr<AppWindowControllerServiceFactory> services;
    // Records nothing when openWindow() was given a makeWorkspace of its own, since the window
    // then uses the service made there.
    std::shared_ptr<RecordingWorkspace> workspace;
    std::shared_ptr<LVAppWindowControllerFactory> factory;
    std::shared_ptr<AppWindowControllerCoordinator> coordinator;

    QMainWindow* window() const { return factory->windowController()->getWindow(); }
};

// Republishes setMenuAppCoordinator so that the fixture can put its recording application behind
// the menu.
class DelegateForTests : public BaseAppDelegate {
public:
    using BaseAppDelegate::BaseAppDelegate;
    using BaseAppDelegate::setMenuAppCoordinator;
};

// Real main windows, opened as the application coordinator opens them, under the process's
// main menu, built for a delegate on the test's container and settings.
class MainMenuWindowTest : public WindowContentFixture {
protected:
    std::shared_ptr<RecordingApplication> app = std::make_shared<RecordingApplication>();
    // The menu is built for this delegate. As a member it lives on until after TearDown, which
    // empties the menu first.
    std::unique_ptr<DelegateForTests> delegate;
    // A deque, because push_back leaves references to its elements valid: tests keep `first` while
    // they open `second`, and a vector could move the elements when it grows.
    std::deque<MainWindow> windows;

    void SetUp() override
    {
        WindowContentFixture::SetUp();
        BaseAppDelegate::Dependencies dependencies;
        dependencies.container = container;
        dependencies.userDefaults = defaults.get();
        dependencies.dispatcher = &dispatcher;
        dependencies.databasePath = folder.filePath("default.realm");
        delegate = std::make_unique<DelegateForTests>(std::move(dependencies));
        // Set before install, so the recording application is already in place while the menu is
        // being built.
        delegate->setMenuAppCoordinator(app);
        MainMenuBuilder::install(*delegate);
    }

    void TearDown() override
    {
        // Within a window the coordinator is let go before the factory it was made from, and the
        // fixture gives up its windows before the menus they show are emptied.
        for (MainWindow& window : windows) {
            window.coordinator.reset();
            window.factory.reset();
        }
        windows.clear();
        // The list holds shared pointers of its own, so clearing `windows` alone would leave the
        // coordinators alive.
        app->children.clear();
        app->currentWindowCoordinator.reset();
        // The menu belongs to the process and not to the fixture: entries left in it would still
        // be there when the next test installs its own.
        MainMenu::shared().removeAllMenus();
        // deleteLater() only posts an event. Sending the deferred deletions now destroys those
        // objects while the fixture's members still exist, not in some later test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WindowContentFixture::TearDown();
    }

    // The window's workspace service records what it opens, unless `makeWorkspace` makes it.
    MainWindow& openWindow(std::function<std::shared_ptr<WorkspaceService>(std::shared_ptr<platform::WindowController>)>
                               makeWorkspace = {})
    {
        MainWindow window;
        // The factory below gets this same object, so state that a test sets through `services` is
        // state of this very window.
        window.services = std::make_shared<LVAppWindowControllerServiceFactory>(app, preferences, container, defaults.get());
        window.workspace = std::make_shared<RecordingWorkspace>();
        // The lambda captures a shared pointer, so the window writes to the same recorder that
        // MainWindow holds, also after the struct has been copied into the deque.
        if (!makeWorkspace)
            makeWorkspace = [workspace = window.workspace](auto) { return workspace; };
        window.factory = std::make_shared<LVAppWindowControllerFactory>(
            window.services, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow,
            AppWindowControllerFactoryEnvironment{container, std::move(makeWorkspace), {}});
        window.coordinator = std::make_shared<AppWindowControllerCoordinator>(window.factory);
        // Delegate and list entry are in place before start(), so whatever the coordinator reports
        // from then on finds the application ready.
        window.coordinator->setDelegate(app);
        app->children.append(window.coordinator);
        window.coordinator->start();
        windows.push_back(window);
        // An expectation and not an assertion: GoogleTest's fatal assertions return without a
        // value, which a function returning a reference cannot do. A window with the wrong page is
        // therefore still handed out, with the failure recorded.
        EXPECT_TRUE(showsPage(*window.coordinator->contentCoordinator(), "/home"));
        return windows.back();
    }

    // Finds an entry by its title with the mnemonic marker taken out, so tests name it as a user
    // reads it. The first match counts and submenus are not searched. If the menu or the entry is
    // not there, the failure is recorded and null is returned.
    static QAction* entry(const QString& menuTitle, const QString& title)
    {
        if (QMenu* menu = MainMenu::shared().menu(menuTitle)) {
            for (QAction* item : menu->actions()) {
                if (platform::withoutMnemonic(item->text()) == title)
                    return item;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString() << " in " << menuTitle.toStdString();
        return nullptr;
    }

    // Showing a menu makes it signal that it is about to show, the moment at which entries can be
    // brought up to date. Hiding it at once leaves the entries to be read with no popup in the
    // way. The assertion inside returns only from this helper, so the calling test goes on after
    // it.
    static void open(const QString& menuTitle)
    {
        QMenu* menu = MainMenu::shared().menu(menuTitle);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        menu->hide();
    }
};

} // namespace

// Both menu bars must hold the very same QMenu objects in the same order: the lists compare
// pointers, so equal-looking copies made per window would fail.
TEST_F(MainMenuWindowTest, everyMainWindowShowsTheSameMenus)
{
    MainWindow& first = openWindow();
    MainWindow& second = openWindow();
    const QList<QMenu*> menus = MainMenu::shared().menus();
    ASSERT_EQ(menus.size(), 7);
    for (const MainWindow* window : {&first, &second}) {
        QList<QMenu*> shown;
        for (QAction* item : window->window()->menuBar()->actions())
            shown << item->menu();
        EXPECT_EQ(shown, menus);
    }

    // From here on the test only takes pictures for a person to look at; no expectation depends on
    // them.
    first.window()->show();
    runMainQueueFor(300);
    const QDir artifacts(testArtifactsFolder("main-menu"));
    first.window()->grab().save(artifacts.filePath("main-window-menu-bar.png"));
    QMenu* file = MainMenu::shared().menu("File");
    file->popup(first.window()->mapToGlobal(QPoint(40, 20)));
    runMainQueueFor(100);
    file->grab().save(artifacts.filePath("file-menu.png"));
    file->hide();
}

// Reports one video state after another to the current window's viewer service and reads the
// entries after opening the View menu anew each time.
TEST_F(MainMenuWindowTest, videoEntriesFollowTheCurrentWindowsVideo)
{
    MainWindow& window = openWindow();
    app->currentWindowCoordinator = window.coordinator;
    RecordingViewer viewer;
    // The viewer is registered with the first window's service only, which is what lets the last
    // part of the test tell the two windows apart.
    const std::shared_ptr<ContentViewerService> viewers = window.services->contentViewerService();
    viewers->registerContentViewer(viewer);
    viewers->observeContentViewer();

    const char* videoEntries[] = {"Jump Forward 30 Seconds", "Jump Back 10 Seconds", "Faster", "Slower", "Normal Speed"};
    struct Row {
        const char* name;
        ContentViewerVideoState state;
        bool enabled;
    };
    // A paused video is still a video: the five entries stay enabled for it and are turned off
    // only when there is none.
    const Row rows[] = {
        {"playing", ContentViewerVideoState::playing(1.0f), true},
        {"paused", ContentViewerVideoState::paused(), true},
        {"no video", ContentViewerVideoState::noVideo(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        viewer.report(row.state);
        open("View");
        for (const char* title : videoEntries) {
            SCOPED_TRACE(title);
            EXPECT_EQ(entry("View", title)->isEnabled(), row.enabled);
        }
    }

    // Another window's video does not count.
    MainWindow& other = openWindow();
    app->currentWindowCoordinator = other.coordinator;
    // This still goes to the first window's service, while the menu now asks the second window,
    // for which the test registered no viewer.
    viewer.report(ContentViewerVideoState::playing());
    open("View");
    EXPECT_FALSE(entry("View", "Faster")->isEnabled());
}

// Takes the current window from no picture-in-picture to theater mode and back, expecting the
// entry shown, hidden and shown again. The menu is opened after each change, so the entry need not
// react while the menu is closed.
TEST_F(MainMenuWindowTest, openLocationHidesWhileTheCurrentWindowIsInPictureInPicture)
{
    MainWindow& window = openWindow();
    app->currentWindowCoordinator = window.coordinator;
    open("File");
    EXPECT_TRUE(delegate->mainMenuActions().openLocationMenuItem->isVisible());

    window.services->pipService()->setPIPState(PIPState::on(PIPMode::theater));
    open("File");
    EXPECT_FALSE(delegate->mainMenuActions().openLocationMenuItem->isVisible());

    window.services->pipService()->setPIPState(PIPState::off());
    open("File");
    EXPECT_TRUE(delegate->mainMenuActions().openLocationMenuItem->isVisible());
}

TEST_F(MainMenuWindowTest, helpPagesOpenThroughTheCurrentMainWindow)
{
    QVariantMap properties = appProperties->dictionary();
    // Inserting a map replaces the values under these keys and leaves the other properties as they
    // were.
    properties.insert({{"feedback", QVariantMap{{"email", "help@example.com"}, {"subject", "Lumivast"}}},
                       {"itcID", "123456"},
                       {"support", QVariantMap{{"pageUrl", "http://127.0.0.1:9/support"}}}});
    // Replaced before the windows open, so that whatever a window reads while it is created
    // already has these values.
    appProperties = std::make_shared<BaseAppProperties>(properties);
    MainWindow& first = openWindow();
    MainWindow& second = openWindow();
    app->currentWindowCoordinator = second.coordinator;

    entry("Help", "Lumivast Streaming Support")->trigger();
    entry("Help", "Ask a Question…")->trigger();
    entry("Help", "Contact the Developer…")->trigger();
    entry("Lumivast Streaming", "Rate Lumivast Streaming…")->trigger();

    // The first window must see nothing: the entries follow the current window, not the one opened
    // first.
    EXPECT_TRUE(first.workspace->opened.isEmpty());
    // Fatal, because the checks below index the list up to 3.
    ASSERT_EQ(second.workspace->opened.size(), 4);
    EXPECT_EQ(second.workspace->opened[0], "http://127.0.0.1:9/support");
    // A question puts its own prefix before the configured subject, giving "Question - Lumivast"
    // with each space written as %20. Contacting the developer, at index 2, sends the configured
    // subject without a prefix.
    EXPECT_TRUE(second.workspace->opened[1].startsWith("mailto:help@example.com?subject=Question%20-%20Lumivast"));
    EXPECT_TRUE(second.workspace->opened[1].endsWith("(M)"));
    EXPECT_TRUE(second.workspace->opened[2].startsWith("mailto:help@example.com?subject=Lumivast"));
    EXPECT_TRUE(second.workspace->opened[3].contains("/app/id123456?mt=12&ls=1"));
    // The rating's action reaches the test's dispatcher before the dispatcher goes.
    runMainQueueFor(50);
}

// Follows one film from the dialog to the navigation request: the list of folders, then the
// folder, then the file. The dialog and the request must both belong to the current window and
// leave the other one untouched.
TEST_F(MainMenuWindowTest, myVideosOpensOverTheCurrentWindowAndAFileChosenThereOpensInIt)
{
    QTemporaryDir disk;
    ASSERT_TRUE(QDir().mkpath(disk.filePath("Films")));
    QFile film(disk.filePath("Films/Holiday.mkv"));
    ASSERT_TRUE(film.open(QIODevice::WriteOnly));
    const platform::Url films = platform::Url::fileUrl(disk.filePath("Films"), true);
    // The callback supplies Films as the chosen folder, so addFolder() needs nobody to pick one.
    auto localFiles = std::make_shared<BaseLocalFilesService>(*defaults, [films] { return QList<platform::Url>{films}; });
    localFiles->addFolder();
    // Defined before the windows open, and each resolution returns the same object, so a window
    // sees the folder added above.
    container->containerScope()->define<LocalFilesService>([localFiles](di::Resolver&) { return localFiles; });
    MainWindow& first = openWindow();
    MainWindow& second = openWindow();
    app->currentWindowCoordinator = second.coordinator;
    second.window()->show();

    QAction* myVideos = entry("File", "My Videos…");
    ASSERT_NE(myVideos, nullptr);
    myVideos->trigger();
    auto* dialog = second.window()->findChild<LocalFilesDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(first.window()->findChild<LocalFilesDialog*>(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Window-modal keeps input from the window the dialog lies over, without blocking the whole
    // application.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    const std::shared_ptr<FilesBrowserViewModel> list = dialog->coordinator().filesViewModel()->filesBrowserViewModel();
    ASSERT_TRUE(runMainQueueUntil([&] { return list->items().size() == 2; }));
    list->didSelectItem(0);
    // The list has two items before and after the folder is entered, so the size alone would
    // already be satisfied by the old list. A parent entry at index 0 shows that the folder's own
    // content has arrived, which makes index 1 the film.
    ASSERT_TRUE(runMainQueueUntil([&] { return list->items().size() == 2 && list->items()[0].node.asParent(); }));
    list->didSelectItem(1);

    const std::optional<Navigation>& requested = second.services->navigationService()->requestedNavigation();
    ASSERT_TRUE(requested && requested->asLocalFile());
    EXPECT_EQ(requested->asLocalFile()->accessor->url(), platform::Url::fileUrl(disk.filePath("Films/Holiday.mkv")));
    EXPECT_EQ(requested->asLocalFile()->accessor->folder(), films);
    // The first window may have a request of its own, such as the page it started with, so only a
    // local file counts against it.
    EXPECT_FALSE(first.services->navigationService()->requestedNavigation()
                 && first.services->navigationService()->requestedNavigation()->asLocalFile());
    // QPointer becomes null when the dialog is destroyed, so the wait below can keep asking about
    // it.
    const QPointer<LocalFilesDialog> closing(dialog);
    EXPECT_TRUE(runMainQueueUntil([&] { return deletedLater(closing); }));
}

// Four requests in a row must leave a single visible dialog. After that one is closed, a fifth
// request must show another instead of reviving it.
TEST_F(MainMenuWindowTest, myVideosAskedForAgainBringsTheOneOpenForwardAndOnceClosedOpensAnew)
{
    MainWindow& window = openWindow();
    app->currentWindowCoordinator = window.coordinator;
    window.window()->show();
    QAction* myVideos = entry("File", "My Videos…");
    ASSERT_NE(myVideos, nullptr);

    for (int asked = 1; asked <= 4; ++asked)
        myVideos->trigger();
    const QList<LocalFilesDialog*> open = window.window()->findChildren<LocalFilesDialog*>();
    ASSERT_EQ(open.size(), 1) << "one My Videos per window, however often it is asked for";
    EXPECT_TRUE(open.front()->isVisible());

    const QPointer<LocalFilesDialog> closed(open.front());
    closed->close();
    myVideos->trigger();
    const QList<LocalFilesDialog*> after = window.window()->findChildren<LocalFilesDialog*>();
    // Counted by visibility and not by the length of the list, because the closed dialog can still
    // be a child of the window while it awaits deletion.
    const auto shown = std::count_if(after.begin(), after.end(), [](const LocalFilesDialog* dialog) { return dialog->isVisible(); });
    EXPECT_EQ(shown, 1);
    // If the closed dialog is already gone, the pointer is null and not in the list, so
    // isVisible() is not called on it.
    EXPECT_FALSE(after.contains(closed.data()) && closed->isVisible()) << "the closed one is not shown again";
    EXPECT_TRUE(runMainQueueUntil([&] { return deletedLater(closed); }));
}

// An entry's name is its position and the page its window shows, and the current window's entry is
// checked. The numbers follow the open windows: "2 /q&a" becomes "1 /q&a" once the first window
// has closed.
TEST_F(MainMenuWindowTest, theWindowMenuNamesEachMainWindowByWhatItShowsAndBringsTheChosenOneForward)
{
    MainWindow& first = openWindow();
    MainWindow& second = openWindow();
    // A page's title is data: an "&" in it is shown, not taken for a mnemonic.
    second.services->navigationService()->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/q&a"))));
    // The page has to be there before the menu is opened, as the entry is named after what the
    // window shows.
    ASSERT_TRUE(showsPage(*second.coordinator->contentCoordinator(), "/q&a"));
    app->currentWindowCoordinator = second.coordinator;
    first.window()->show();
    second.window()->show();

    QMenu* menu = MainMenu::shared().menu("Window");
    ASSERT_NE(menu, nullptr);
    open("Window");
    QStringList names;
    QList<bool> checked;
    for (const QAction* item : menu->actions()) {
        names << platform::withoutMnemonic(item->text());
        checked << item->isChecked();
    }
    EXPECT_EQ(names, (QStringList{"1 /home", "2 /q&a"}));
    EXPECT_EQ(checked, (QList<bool>{false, true}));

    const QDir artifacts(testArtifactsFolder("main-menu"));
    menu->popup(second.window()->mapToGlobal(QPoint(200, 20)));
    runMainQueueFor(100);
    menu->grab().save(artifacts.filePath("window-menu.png"));
    menu->hide();

    menu->actions().front()->trigger();
    // The window system confirms activation some time after the request, hence the wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(first.window()));
    // Choosing an entry changes the window in front, not the entry.
    EXPECT_FALSE(menu->actions().front()->isChecked());

    // A closed window leaves the menu.
    first.window()->close();
    app->currentWindowCoordinator = second.coordinator;
    open("Window");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(platform::withoutMnemonic(menu->actions().front()->text()), "1 /q&a");
}

// Uses key presses alone to open menus from the menu bar, to choose an entry and to close the
// window. The window has to be active before each round, or the keys would not reach its menu bar.
TEST_F(MainMenuWindowTest, theKeysReachTheMenuBarAndCloseTheWindow)
{
    MainWindow& window = openWindow();
    app->currentWindowCoordinator = window.coordinator;
    QMainWindow* shown = window.window();
    // Wide enough for every menu title: none waits behind the menu bar's overflow arrow.
    shown->resize(900, 500);
    shown->show();
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));

    // Keys go where the desktop sends them: to the widget with the keyboard (the page's view).
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // With a null widget QTest finds the target itself: an open popup if there is one,
        // otherwise the widget with the focus. The same lambda thus serves the page and an open
        // menu.
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    };
    // The offscreen platform, unlike a desktop, makes a menu its active window and keeps it so
    // once the menu closed: the keyboard is given back to the window as a desktop gives it.
    const auto backToTheWindow = [shown] {
        shown->activateWindow();
        return QTest::qWaitForWindowActive(shown);
    };
    // History and Help begin with the same letter: H belongs to Help, and History answers to S.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* opens;
    } rows[] = {
        {"F10 opens the first menu", Qt::Key_F10, Qt::NoModifier, "Lumivast Streaming"},
        {"Alt+F opens File", Qt::Key_F, Qt::AltModifier, "File"},
        {"Alt+S opens History", Qt::Key_S, Qt::AltModifier, "History"},
        {"Alt+H opens Help", Qt::Key_H, Qt::AltModifier, "Help"},
        {"Alt+W opens Window", Qt::Key_W, Qt::AltModifier, "Window"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QMenu* menu = MainMenu::shared().menu(row.opens);
        ASSERT_NE(menu, nullptr);
        press(row.key, row.modifiers);
        EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::activePopupWidget() == menu; }));
        // Escape closes the menu, then leaves the menu bar.
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() || shown->menuBar()->hasFocus()); ++i) {
            // At most three presses: one for the menu, one for the menu bar and one to spare. A
            // menu that stays open then fails the check below instead of keeping the test in this
            // loop.
            press(Qt::Key_Escape);
            runMainQueueFor(20);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_TRUE(backToTheWindow());
    }

    // In an open menu an entry's letter chooses it.
    press(Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(runMainQueueUntil([&] { return QApplication::activePopupWidget() == MainMenu::shared().menu("File"); }));
    const QDir artifacts(testArtifactsFolder("main-menu"));
    QApplication::activePopupWidget()->grab().save(artifacts.filePath("file-menu-by-keys.png"));
    press(Qt::Key_N);
    EXPECT_TRUE(runMainQueueUntil([&] { return app->calls.contains("openNewWindow(newWindow)"); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Ctrl+W closes the window as its close button does: the application hears of it.
    ASSERT_TRUE(backToTheWindow());
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(runMainQueueUntil([&] { return !shown->isVisible(); }));
    // The list is emptied by appWindowCoordinatorDidClose, so a window that was merely hidden
    // would leave its coordinator here.
    EXPECT_TRUE(app->children.isEmpty());
}

// Triggers Close Window while a sheet is the active window and expects nothing to close, neither
// the sheet nor the main window under it.
TEST_F(MainMenuWindowTest, closeWindowLeavesASheetToItsOwnButtonsAndItsWindowOpen)
{
    MainWindow& window = openWindow();
    app->currentWindowCoordinator = window.coordinator;
    QMainWindow* shown = window.window();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));

    // A sheet's presenter hears of its end only through the sheet's own buttons.
    QWidget sheet;
    sheet.resize(200, 100);
    platform::presentAsSheet(&sheet, shown->centralWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.activateWindow();
    // Without the sheet in front, the entry would be tried on the main window and the test would
    // say nothing about sheets.
    ASSERT_TRUE(runMainQueueUntil([&] { return QApplication::activeWindow() == &sheet; }));

    QAction* close = entry("File", "Close Window");
    ASSERT_NE(close, nullptr);
    close->trigger();
    // Gives a close that was only posted the time to happen, so the checks below cannot pass
    // merely by running too early.
    runMainQueueFor(20);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(platform::isPresentedAsSheet(&sheet));
    EXPECT_TRUE(shown->isVisible());
    // The sheet lives on the stack, so its presentation is ended before it goes out of scope.
    platform::dismissSheet(&sheet);
}

// Gives the window a workspace service that really looks for a mail program, on a desktop that has
// none, and expects an alert with the address to write to. Three ways of asking lead to the same
// alert and differ only in the subject it names.
TEST_F(MainMenuWindowTest, aFeedbackMailNoProgramTakesSaysInTheWindowWhereToWrite)
{
    QVariantMap properties = appProperties->dictionary();
    properties.insert({{"feedback", QVariantMap{{"email", "help@example.com"}, {"subject", "Lumivast"}}}});
    appProperties = std::make_shared<BaseAppProperties>(properties);
    // The desktop as a machine without a mail program has it: no application for "mailto".
    QTemporaryDir desktop;
    // Both paths lie in an empty temporary folder and the other fields are blank, so the
    // applications installed on the machine running the test play no part.
    platform::XdgDirectories directories{desktop.filePath("config"), {}, desktop.filePath("data"), {}, {}};
    MainWindow& window = openWindow([directories](std::shared_ptr<platform::WindowController> controller) {
        platform::DefaultApplications applications(directories);
        return std::make_shared<BaseWorkSpaceService>(std::move(controller),
                                                      std::make_shared<platform::DesktopUrlOpener>(applications), applications);
    });
    app->currentWindowCoordinator = window.coordinator;
    window.window()->show();

    // Searches anew on each call and gives null when there is no alert, so it serves both to wait
    // for the alert and to wait for it to go.
    const auto alert = [&] { return window.window()->findChild<QMessageBox*>("mailFallbackAlert"); };
    const struct {
        const char* name;
        std::function<void()> ask;
        const char* subject;
    } rows[] = {
        {"Help > Report an Issue", [&] { entry("Help", "Report an Issue…")->trigger(); }, "Issue - Lumivast"},
        {"Help > Contact the Developer", [&] { entry("Help", "Contact the Developer…")->trigger(); }, "Lumivast"},
        {"the window's own Help menu", [&] {
             // This row goes through the window's own menu item service and not through the shared
             // menu, to show that both end at the same alert.
             const auto menus = std::dynamic_pointer_cast<BaseMenuItemService>(window.coordinator->menuItemService());
             ASSERT_NE(menus, nullptr);
             menus->askAQuestion(nullptr);
         }, "Question - Lumivast"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool firstRow = &row == &rows[0];
        row.ask();
        // The desktop's files are read off the main thread first: the message comes with their answer.
        QMessageBox* box = nullptr;
        ASSERT_TRUE(runMainQueueUntil([&] { return (box = alert()) != nullptr; }));
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "No Mail Program");
        EXPECT_TRUE(box->text().contains("Write to help@example.com")) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QString::fromUtf8(row.subject))) << box->text().toStdString();
        EXPECT_TRUE(box->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

        QAbstractButton* copy = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "Copy Address")
                copy = button;
        }
        ASSERT_NE(copy, nullptr);
        if (firstRow)
            box->grab().save(QDir(testArtifactsFolder("main-menu")).filePath("mail-fallback.png"));
        // Cleared for each row, so that the address found after the click was copied by this alert
        // and not by the one before.
        QApplication::clipboard()->clear();
        copy->click();
        EXPECT_EQ(QApplication::clipboard()->text(), "help@example.com");
        // Has to be gone before the next row asks, or that row's search could find this alert and
        // check the wrong one.
        EXPECT_TRUE(runMainQueueUntil([&] { return alert() == nullptr; }));
    }
}
