/*
 * Drives the main menu against the application's own coordinator and real windows. The fixture
 * gives that coordinator to a delegate and builds the menus from the delegate; the tests then
 * trigger entries or pop menus up. Triggering runs a command on the current window, while titles,
 * enabled state and visibility are read after the menu has been opened, which brings them up to
 * date. A recording viewer, registered with a window's content viewer service, reports video
 * states and collects the commands that the entries send.
 */
#include "AppCoordinatorFixture.h"

#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"
#include "support/RecordingContentViewer.h"

using namespace lumivast;
using namespace lumivast::test;

namespace {

using VideoViewer = test::RecordingContentViewer;

// The using-declarations take over the constructors and make setMenuAppCoordinator callable from
// the fixture, which puts its own app coordinator behind the menus.
class DelegateForTests : public BaseAppDelegate {
public:
    using BaseAppDelegate::BaseAppDelegate;
    using BaseAppDelegate::setMenuAppCoordinator;
};

// The main menu of a delegate whose coordinator is the application's own, on real windows.
class MainMenuCoordinatorTest : public AppCoordinatorFixture {
protected:
    MainMenu menus;
    std::unique_ptr<DelegateForTests> delegate;

    void SetUp() override
    {
        // The base comes first, since the container, defaults, dispatcher and folder used below
        // are the fixture's; makeApp then provides the coordinator given to the delegate.
        AppCoordinatorFixture::SetUp();
        makeApp();
        BaseAppDelegate::Dependencies dependencies;
        dependencies.container = container;
        // Settings and dispatcher are passed as plain pointers, so the fixture must keep both
        // alive for as long as the delegate exists.
        dependencies.userDefaults = defaults.get();
        dependencies.dispatcher = &dispatcher;
        dependencies.databasePath = folder.filePath("delegate.realm");
        delegate = std::make_unique<DelegateForTests>(std::move(dependencies));
        delegate->setMenuAppCoordinator(app);
        MainMenuBuilder::build(menus, *delegate);
    }

    void TearDown() override
    {
        // Taken down in reverse of SetUp: the menus were built on the delegate, and the delegate
        // borrows from the base fixture, so each goes before what it relies on.
        menus.removeAllMenus();
        delegate.reset();
        AppCoordinatorFixture::TearDown();
    }

    // Finds an entry among the menu's direct items by its title without the mnemonic marker, so
    // callers need not know which letter is marked. A missing menu or entry records a failure and
    // gives null.
    QAction* entry(const QString& menuTitle, const QString& title) const
    {
        if (QMenu* menu = menus.menu(menuTitle)) {
            for (QAction* item : menu->actions()) {
                if (platform::withoutMnemonic(item->text()) == title)
                    return item;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString() << " in " << menuTitle.toStdString();
        return nullptr;
    }

    // Shows the menu without blocking, as exec would, and hides it again. Showing is what
    // refreshes the entries, so this has to come before their text or state is read.
    void open(const QString& menuTitle) const
    {
        QMenu* menu = menus.menu(menuTitle);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        menu->hide();
    }

    // Returns the set the window itself works with, so a viewer registered through it is the one
    // that menu commands reach.
    static std::shared_ptr<AppWindowControllerServiceFactory> servicesOf(const AppWindowControllerCoordinator& window)
    {
        return window.appWindowControllerFactory()->appWindowControllerServiceFactory();
    }
};

} // namespace

TEST_F(MainMenuCoordinatorTest, aNewTabWithNoWindowOpensAWindowOfItsOwn)
{
    ASSERT_TRUE(mainWindows().isEmpty());
    // The same entry chooses its mode by what is open: with no window it asks for newWindow, and
    // with one window it asks for tab.
    entry("File", "New Tab")->trigger();
    ASSERT_EQ(mainWindows().size(), 1);
    EXPECT_EQ(mainWindows().front()->windowMode(), WindowMode::newWindow);

    // With a window, a tab it is.
    entry("File", "New Tab")->trigger();
    ASSERT_EQ(mainWindows().size(), 2);
    EXPECT_EQ(mainWindows().back()->windowMode(), WindowMode::tab);
}

TEST_F(MainMenuCoordinatorTest, videoEntriesReachTheCurrentWindowsViewer)
{
    const auto window = openLoadedWindow();
    // Video entries act on the current window, so the window is made active before anything is
    // triggered.
    ASSERT_TRUE(activate(windowOf(*window)));
    VideoViewer viewer;
    const auto viewers = servicesOf(*window)->contentViewerService();
    viewers->registerContentViewer(viewer);
    viewers->observeContentViewer();
    // Gives Faster and Slower a rate to step from. Their expected commands in the table are the
    // neighbours of 1.0, taken from PlaybackRate, and hold only for this report.
    viewer.report(ContentViewerVideoState::playing(1.0f));

    struct Row {
        const char* title;
        ContentViewerCommand command;
    };
    const Row rows[] = {
        {"Jump Forward 30 Seconds", ContentViewerCommand::relativeJump(30.0)},
        {"Jump Back 10 Seconds", ContentViewerCommand::relativeJump(-10.0)},
        {"Faster", ContentViewerCommand::playbackRate(PlaybackRate(PlaybackRate::oneQuarter).factor())},
        {"Slower", ContentViewerCommand::playbackRate(PlaybackRate(PlaybackRate::eighth).factor())},
        {"Normal Speed", ContentViewerCommand::playbackRate(1.0f)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        viewer.commands.clear();
        entry("View", row.title)->trigger();
        // Compares the whole list, so a command sent twice fails as well as a wrong one.
        EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{row.command});
    }
}

TEST_F(MainMenuCoordinatorTest, theKeyPictureInPictureWindowDecidesWhenNoMainWindowIsLeft)
{
    const auto window = openLoadedWindow();
    const auto services = servicesOf(*window);
    // Kept as a pointer, because the entry's title changes during the test and a lookup by the old
    // title would then fail.
    QAction* showHide = delegate->mainMenuActions().showHideMenuItem;
    ASSERT_TRUE(showHide);
    open("Lumivast Streaming");
    EXPECT_EQ(platform::withoutMnemonic(showHide->text()), "Hide Lumivast Streaming");

    // The picture-in-picture coordinator is there at once, but the main window goes and the new
    // window appears only as the main queue runs, hence the two waits before activation.
    services->pipService()->togglePIP(PIPMode::theater);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().isEmpty(); }));
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip) && windowOf(*pip)->isVisible(); }));
    ASSERT_TRUE(activate(windowOf(*pip)));

    // Only the picture-in-picture window is visible.
    open("Lumivast Streaming");
    EXPECT_EQ(platform::withoutMnemonic(showHide->text()), "Show Lumivast Streaming");
    // Its content is the current one: its video and its picture-in-picture state count.
    VideoViewer viewer;
    // These services were taken from the main window before it closed. They moved along with the
    // content, so a viewer registered here is found through the picture-in-picture window.
    services->contentViewerService()->registerContentViewer(viewer);
    services->contentViewerService()->observeContentViewer();
    viewer.report(ContentViewerVideoState::playing(1.0f));
    // Both menus are opened, since the jump entry is in one and the location entry in the other.
    open("View");
    open("File");
    EXPECT_TRUE(entry("View", "Jump Forward 30 Seconds")->isEnabled());
    EXPECT_FALSE(delegate->mainMenuActions().openLocationMenuItem->isVisible());
    entry("View", "Jump Forward 30 Seconds")->trigger();
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::relativeJump(30.0)});

    viewer.report(ContentViewerVideoState::noVideo());
    // Opened again so that the entry is validated against the state just reported; with no video
    // there is nothing to jump in.
    open("View");
    EXPECT_FALSE(entry("View", "Jump Forward 30 Seconds")->isEnabled());

    // A main window again: it is current, outside picture-in-picture.
    const auto second = openLoadedWindow();
    ASSERT_TRUE(activate(windowOf(*second)));
    open("Lumivast Streaming");
    open("File");
    EXPECT_EQ(platform::withoutMnemonic(showHide->text()), "Hide Lumivast Streaming");
    EXPECT_TRUE(delegate->mainMenuActions().openLocationMenuItem->isVisible());
}
