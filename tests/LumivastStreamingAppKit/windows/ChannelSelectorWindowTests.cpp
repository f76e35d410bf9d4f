/*
 * Checks the channel selector, a frameless window laid over a main window, from its frame
 * arithmetic up to what a screen reader finds in it. The base fixture shows a main window and
 * prepares a temporary store and a container of services; open() wraps them in a factory and a
 * coordinator, and the accessors walk down from that coordinator to the page, strip or editor a
 * test needs. Input goes in as mouse, key or accessibility events or as direct calls, and results
 * are read from the coordinator, the store, the requested navigation and the count of hides.
 * Derived fixtures add suggestion services, a long channel list or a catalogue server, which must
 * be in place before open(). Fades, saves and fetches finish later, so tests run the main queue
 * until a condition holds.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"

#include "../address-bar/SuggestionListFixture.h"
#include "../core/feature-flags/FeatureFlagsTestSupport.h"
#include "../core/persistence/PersistenceTestSupport.h"
#include "../discovery/DiscoveryTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterGenresCollectionViewitem.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewController.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewController.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorContainerTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"
#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/Keyboard.h"
#include "support/ScopedEnvironment.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace {

using namespace lumivast;

// Rectangles here are x, y, width, height with y growing upwards, so y is the bottom edge. For the
// first row the content's top is 200 + 700 = 900; less 48 for the toolbar that gives 852, and a
// height of 610 puts the bottom at 242. Full screen drops the 48. Horizontally, half of 594 is
// taken from the content's centre: 600 - 297 = 303.
TEST(ChannelSelectorFrame, liesCentredUnderTheToolbarOrAtTheTopInFullScreen)
{
    struct Row {
        const char* name;
        platform::Rect content;
        bool fullScreen;
        platform::Rect expected;
    };
    // No room is passed for these rows, so nothing holds the frame back. The 400-wide content
    // gives x = 500 - 297 = 203, left of the content's own 300, and y = 500 - 48 - 610 = -158. The
    // odd width keeps its half point: 400.5 - 297 = 103.5, with no rounding.
    const Row rows[] = {
        {"window", {100, 200, 1000, 700}, false, {100 + 500 - 297, 200 + 700 - 48 - 610, 594, 610}},
        {"odd width", {0, 0, 801, 900}, false, {400.5 - 297, 900 - 48 - 610, 594, 610}},
        {"narrower than the selector", {300, 0, 400, 500}, false, {300 + 200 - 297, 500 - 48 - 610, 594, 610}},
        {"full screen", {0, 0, 1440, 900}, true, {720 - 297, 900 - 610, 594, 610}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::channelSelectorFrame(row.content, row.fullScreen), row.expected);
    }
}

// The top edge stays 48 under the content's top and the height gives way: it is the distance down
// to the room's bottom, capped at 610 and no less than 320. In the small screen row the top is 114
// + 500 - 48 = 566 and the room starts at 0, so the height is 566. In the panel row it is 852 -
// 400 = 452.
TEST(ChannelSelectorFrame, isShortenedToTheRoomBelowTheToolbarRatherThanRiseOverIt)
{
    struct Row {
        const char* name;
        platform::Rect content;
        platform::Rect room;
        platform::Rect expected;
    };
    const platform::Rect small{0, 0, 1366, 768};
    // The low window row shows the lower bound winning over the room: its top is 300 - 48 = 252,
    // which leaves 252 points, less than 320. The height stays 320 and y becomes 252 - 320 = -68,
    // outside the room. This function doesn't correct that; the expected values in the window
    // tests pass through onScreen() for it.
    const Row rows[] = {
        // A 820 x 500 window 154 points from the top of a 1366 x 768 screen: 566 points below its toolbar.
        {"a small screen", {273, 114, 820, 500}, small, {273 + 410 - 297, 0, 594, 566}},
        {"room enough", {100, 200, 1000, 600}, {0, 0, 1440, 900}, {100 + 500 - 297, 200 + 600 - 48 - 610, 594, 610}},
        {"a room ending above the screen's bottom (a panel)", {100, 300, 1000, 600}, {0, 400, 1440, 500},
         {100 + 500 - 297, 400, 594, 452}},
        // Lower than that it would be of no use: it keeps its least height and goes onto the screen
        // as every window does.
        {"a window low on the screen", {0, 0, 800, 300}, small, {400 - 297, 252 - 320, 594, 320}},
        {"inside its window", {0, 0, 800, 500}, {0, 0, 800, 500}, {400 - 297, 0, 594, 452}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::channelSelectorFrame(row.content, false, row.room), row.expected);
    }
}

// With n buttons there are n - 1 separators, separator i standing between buttons i and i + 1. A
// button therefore touches i - 1 and i, less those that fall off either end: button 2 of 4 gives
// {1, 2}, while button 2 of 3 gives {1} because separator 2 does not exist.
TEST(SelectorSegmentedControl, separatorsBesideAButton)
{
    struct Row {
        int index;
        int count;
        QList<int> expected;
    };
    const Row rows[] = {{0, 3, {0}}, {1, 3, {0, 1}}, {2, 3, {1}}, {0, 2, {0}}, {1, 2, {0}}, {2, 4, {1, 2}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " of " << row.count);
        EXPECT_EQ(SelectorSegmentedControl::separatorsBeside(row.index, row.count), row.expected);
    }
}

// The selector's delegate in these tests. It counts instead of acting, so that a test can tell one
// notification from two, and tell a close that reports to the delegate from a coordinator simply
// being dropped, which must leave the count at 0.
class CountingHides : public SiteSelectorWindowCoordinatorDelegate {
public:
    void hideSiteSelector() override { ++hides; }
    int hides = 0;
};

// The page of a main window: records the mouse presses that reach it.
class PressRecordingPage : public QWidget {
public:
    PressRecordingPage()
    {
        // A child widget does not paint its palette's window colour unless autoFillBackground is
        // on. With it, the saved pictures show a coloured page behind the selector and its veil.
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(29, 94, 140));
        setPalette(palette);
    }
    QList<Qt::MouseButton> presses;

protected:
    // The base handler is not called: QWidget's would ignore the event and let it travel on to the
    // parent. Left accepted, a press ends here and is listed once, which is what the press count
    // in the mouse button test relies on.
    void mousePressEvent(QMouseEvent* event) override { presses << event->button(); }
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(rect().adjusted(40, 120, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A streaming site"));
    }
};

// A main window with its page and a channel store, and the channel selector of that window.
class SelectorWindowTest : public testing::Test {
protected:
    // Fills the container before a selector exists, since open() hands it to the factory. The
    // persistence and flags factories capture this and return the fixture's own objects, so what a
    // test saves or switches there is what the selector reads. The favicon lookup gets an
    // ephemeral URL session.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        container->containerScope()->define<FeatureFlagsService>([this](di::Resolver&) { return flags; });
        container->containerScope()->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
            return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
        });
        container->containerScope()->define<AppProperties>(
            [](di::Resolver&) -> std::shared_ptr<AppProperties> { return PListBasedAppProperties::make(QStringLiteral("AppProperties")); });
        auto* window = new QMainWindow;
        // setCentralWidget makes the main window the owner of page, so the raw pointer in the
        // fixture is good only as long as that window lives. Tests must not touch page after
        // TearDown has dropped mainController.
        window->setCentralWidget(page);
        window->setGeometry(120, 80, 1100, 760);
        mainController = std::make_shared<platform::WindowController>(window);
        window->show();
        // A window that has been shown is not yet one the platform has put up. Waiting for it to
        // be exposed gives the later grabs, geometry comparisons and mouse positions a real window
        // to work with.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    }

    // The selector's window is a child of the main window, so its coordinator goes first, while
    // the parent still exists. Sending the DeferredDelete events then carries out pending
    // deleteLater() calls here, rather than in the event loop of the next test.
    void TearDown() override
    {
        coordinator.reset();
        mainController.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* mainWindow() const { return mainController->window(); }
    // Where a frame lands on the screen: inside its visible frame.
    static platform::Rect onScreen(const platform::Rect& frame)
    {
        return platform::placedFrame(frame, platform::visibleFrame(*QGuiApplication::primaryScreen()));
    }

    // Builds a new factory and coordinator at each call, so a test may open the selector several
    // times, each time with another context; assigning to coordinator lets go of the previous one.
    // The delegate is set before start() so that no hide can be missed. It returns once the window
    // is visible, and it returns void because the ASSERT macros leave the function without a
    // value.
    void open(ChannelSelectorContext context = ChannelSelectorContext::channelSelector())
    {
        auto factory = std::make_shared<LVChannelSelectorWindowControllerFactory>(mainController, site, navigation, context, container);
        coordinator = std::make_shared<ChannelSelectorWindowControllerCoordinator>(factory);
        coordinator->setDelegate(hides.weakReference());
        coordinator->start();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return selector() && selector()->isVisible(); }));
    }

    // Null before open() and after coordinator.reset(), which lets a wait condition call it at any
    // moment. The accessors below it do not check coordinator and may be used only between those
    // two points.
    SiteSelectorWindow* selector() const { return coordinator ? coordinator->selectorWindow() : nullptr; }
    // The selector's tab controller, where the channel editor opens as a page of its own.
    std::shared_ptr<ChannelSelectorRootTabViewControllerCoordinator> tabCoordinator() const { return coordinator->rootTabCoordinator(); }
    platform::TabViewController* tabs() const { return qobject_cast<platform::TabViewController*>(tabCoordinator()->viewController()); }
    // Null while no editor coordinator exists. Tests use this both ways: a pointer proves that an
    // action opened the editor, null that it did not. It is looked up again at each call, so a
    // pointer kept by a test may outlive the editor it names.
    ChannelEditorViewController* editor() const
    {
        const auto child = tabCoordinator()->channelEditorCoordinator();
        return child ? qobject_cast<ChannelEditorViewController*>(child->viewController()) : nullptr;
    }
    // The tree these accessors walk runs from the window's coordinator to the root tab
    // coordinator, then to the root, whose children hold the pages and the strip. Children are
    // found by their type.
    std::shared_ptr<ChannelSelectorRootViewControllerCoordinator> root() const
    {
        return coordinator->rootTabCoordinator()->rootCoordinator();
    }
    std::shared_ptr<ChannelSelectorTabViewControllerCoordinator> pages() const
    {
        return root()->childCoordinator<ChannelSelectorTabViewControllerCoordinator>();
    }
    ChannelTabSelectorViewController* strip() const
    {
        return root()->childCoordinator<ChannelTabSelectorViewControllerCoordinator>()->tabSelectorViewController();
    }
    // The index inside the page container: 0 for channels, 1 for user items, 2 for discovery. It
    // is a different index from the one in tabs(), where the whole selector is one tab and the
    // channel editor another.
    int selectedPage() const { return pages()->containerTabViewController()->selectedTabViewItemIndex(); }
    // The veil is laid inside the page, not in the selector's window, so the search starts at
    // page. It stays in this list while it fades, which is why tests wait for the list to become
    // empty instead of checking it straight after a close.
    QList<WindowOverlayView*> overlays() const { return page->findChildren<WindowOverlayView*>(); }

    // The main window with the selector over it, as the user sees the two windows.
    QImage screen() const
    {
        QImage image = mainWindow()->grab().toImage();
        QPainter painter(&image);
        painter.drawPixmap(selector()->geometry().topLeft() - mainWindow()->geometry().topLeft(), selector()->grab());
        return image;
    }
    // Needs an open selector, since screen() grabs it; call it before the step that closes the
    // window. A picture that cannot be written fails the test but does not stop it.
    void savePicture(const QString& name) const
    {
        EXPECT_TRUE(screen().save(QDir(test::testArtifactsFolder("channels")).filePath(name)));
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The store and the defaults take their paths from folder, and site keeps a pointer
    // to defaults. Moving folder or defaults below their users would hand out paths or a pointer
    // from an object not yet built.
    QTemporaryDir folder;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<BaseSiteService> site = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    // The table is shared with the container, so a test can still change flags->values before it
    // calls open(). The flag starts on, which is what makes the channel editor offer suggestions.
    std::shared_ptr<test::TableFeatureFlagsService> flags =
        std::make_shared<test::TableFeatureFlagsService>(QMap<QString, bool>{{"inProductionMode", true}});
    PressRecordingPage* page = new PressRecordingPage;
    std::shared_ptr<platform::WindowController> mainController;
    CountingHides hides;
    std::shared_ptr<ChannelSelectorWindowControllerCoordinator> coordinator;
};

// Starts the coordinator twice, since an open selector must not gain a second veil, and then moves
// the main window to see the selector go with it.
TEST_F(SelectorWindowTest, opensUnderTheToolbarOfItsMainWindowOverOneVeilAndFollowsTheWindow)
{
    open();
    coordinator->start();
    EXPECT_EQ(overlays().size(), 1) << "a second start lays no second veil";
    EXPECT_EQ(overlays().value(0)->geometry(), page->rect());
    EXPECT_EQ(coordinator->clickOverlay(), overlays().value(0));

    EXPECT_TRUE(selector()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(selector()->parentWidget(), mainWindow()) << "the window belongs to its main window";
    EXPECT_EQ(platform::windowFrame(selector()), onScreen(platform::channelSelectorFrame(platform::contentFrame(mainWindow()), false)));
    // The width is fixed and the height gives way on a low screen. With 1040 points available the
    // size is 594 x 610; with 580 it would be 594 x 580.
    EXPECT_EQ(selector()->size(), QSize(594, std::min(610, QGuiApplication::primaryScreen()->availableGeometry().height())));

    mainWindow()->move(mainWindow()->pos() + QPoint(60, 30));
    // The selector catches up through events, so the comparison is repeated until it holds. The
    // expected frame is worked out afresh at each try, because the main window's own reported
    // position may also lag behind the move.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        return platform::windowFrame(selector()) == onScreen(platform::channelSelectorFrame(platform::contentFrame(mainWindow()), false));
    }));
    EXPECT_EQ(hides.hides, 0);
}

// A 500-wide main window is narrower than the 594-wide selector, which when centred sticks out by
// 47 on either side: 250 - 297 = -47. At a screen edge that part would be off the screen, so the
// selector has to be shifted inwards while still covering its window's centre line.
TEST_F(SelectorWindowTest, underANarrowMainWindowAtAScreenEdgeItStaysOnTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool rightEdge : {false, true}) {
        SCOPED_TRACE(rightEdge ? "at the right edge" : "at the left edge");
        // QRect::right() is left + width - 1, hence the + 1. On a 1440-wide area starting at 0
        // this gives x = 1439 + 1 - 500 = 940, a window that ends exactly at the edge.
        mainWindow()->setGeometry(rightEdge ? available.right() + 1 - 500 : available.left(), available.top() + 30, 500, 500);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return mainWindow()->width() == 500; }));
        open();
        const QRect frame = selector()->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_EQ(frame.width(), 594);
        // Pairs the main window's centre x with the selector's own centre y, so only the
        // horizontal place is tested. A selector pushed away sideways until it no longer covered
        // the middle of its window would fail here.
        EXPECT_TRUE(frame.contains(mainWindow()->geometry().center().x(), frame.center().y())) << "still over its window";
        if (!rightEdge) {
            // The screen as a user sees it: the narrow window, and the selector over it.
            QImage picture(available.size(), QImage::Format_RGB32);
            picture.fill(Qt::darkGray);
            QPainter painter(&picture);
            painter.drawPixmap(mainWindow()->geometry().topLeft() - available.topLeft(), mainWindow()->grab());
            painter.drawPixmap(frame.topLeft() - available.topLeft(), selector()->grab());
            painter.end();
            EXPECT_TRUE(picture.save(QDir(test::testArtifactsFolder("channels")).filePath("selector-under-a-narrow-window.png")));
        }
        // Closes the selector before the next pass moves the main window to the other edge, so
        // that each pass measures a fresh opening and not a selector that followed its window
        // there.
        coordinator->stop();
        coordinator.reset();
    }
}

// A press outside the selector has two effects at once: it closes the selector and still arrives
// at the page, so the user need not click twice. The second press comes when the selector is
// already closed and must reach the page without a second notice to the delegate.
TEST_F(SelectorWindowTest, anyMouseButtonPressedInTheMainWindowClosesItOnceAndStillReachesThePage)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        hides.hides = 0;
        page->presses.clear();
        open();
        // The point is chosen beside the selector: centred in a window 1100 wide, the selector
        // covers x from 253 to 847, and 30 lies to the left of that. mapTo turns the page's
        // coordinates into those of the main window, which mouseInWindow is given.
        const QPoint at = page->mapTo(mainWindow(), QPoint(30, 400));
        test::mouseInWindow(mainWindow(), QEvent::MouseButtonPress, at, button);
        test::mouseInWindow(mainWindow(), QEvent::MouseButtonRelease, at, button);
        test::mouseInWindow(mainWindow(), QEvent::MouseButtonPress, at, button);
        EXPECT_EQ(hides.hides, 1);
        EXPECT_EQ(page->presses.size(), 2);
        // The coordinator lets go of its window and children within the press itself, so these are
        // checked without waiting. Only the veil is left to fade, and that is awaited below.
        EXPECT_FALSE(coordinator->isOpen());
        EXPECT_FALSE(coordinator->windowController);
        EXPECT_TRUE(coordinator->childCoordinators.isEmpty());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return overlays().isEmpty(); })) << "the veil fades away";
    }
}

TEST_F(SelectorWindowTest, escapeClosesItAndOtherKeysGoNoFurther)
{
    open();
    // A QPointer turns null when its object is deleted. Closing may delete the window at once or
    // only hide it and delete it later, and the last check of this test accepts both.
    QPointer<SiteSelectorWindow> window = selector();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(window, &letter);
    // The event has to come back accepted. An ignored key event would be passed on to the parent
    // widget, which for this window is the main window, and typing in the selector would then act
    // on the page behind it.
    EXPECT_TRUE(letter.isAccepted());
    EXPECT_TRUE(coordinator->isOpen());

    // Escape in the grid goes up to the window.
    auto grid = pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()
                    ->channelSelectorCollectionView();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &escape);
    EXPECT_EQ(hides.hides, 1);
    EXPECT_FALSE(coordinator->isOpen());
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

// Drops the coordinator without stop(). Its destruction has to clear away the window and the veil
// by itself, while the delegate hears nothing: the count stays 0 because nobody asked for the
// selector to be hidden.
TEST_F(SelectorWindowTest, aSelectorDroppedWhileOpenTakesItsWindowAndVeilWithoutTellingTheDelegate)
{
    open();
    QPointer<SiteSelectorWindow> window = selector();
    coordinator.reset();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(hides.hides, 0);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return overlays().isEmpty(); }));
}

TEST_F(SelectorWindowTest, aChannelClickLoadsItsSiteAndClosesTheSelector)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.example/watch"));
    open();
    auto grid = pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()
                    ->channelSelectorCollectionView();
    // The count includes the add tile, which comes after the channels: one saved channel makes two
    // items. Tiles are built by layout, so layoutIfNeeded() has to run before itemAtIndexPath()
    // can be expected to return one.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid->numberOfItemsInSection(0) == 2; }));
    grid->layoutIfNeeded();
    auto* tile = qobject_cast<ChannelSelectorCollectionViewItem*>(grid->itemAtIndexPath({0, 0}));
    ASSERT_TRUE(tile);
    const QPoint at = tile->mapTo(selector(), tile->rect().center());
    // The move comes first, as it does with a real pointer, and press and release share one point,
    // because a tile is picked by both together. All positions are in the selector window's
    // coordinates.
    test::mouseInWindow(selector(), QEvent::MouseMove, at);
    test::mouseInWindow(selector(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    test::mouseInWindow(selector(), QEvent::MouseButtonRelease, at, Qt::LeftButton);

    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://kestrel.example/watch");
    EXPECT_EQ(hides.hides, 1);
    EXPECT_FALSE(coordinator->isOpen());
}

TEST_F(SelectorWindowTest, thePagesKeepTheirOrderAndTheStripItsGeometry)
{
    open();
    // The page indexes are spelled out as numbers since other tests rely on them through
    // selectedPage(). A reordered page would have to be changed there as well. savedMedia is a tab
    // value too, yet it has no page and so does not appear in the map.
    const std::map<ChannelSelectorTab, int> expected{
        {ChannelSelectorTab::channels, 0}, {ChannelSelectorTab::userItems, 1}, {ChannelSelectorTab::tavrin, 2}};
    EXPECT_EQ(pages()->tabIndexes(), expected);
    EXPECT_EQ(pages()->containerTabViewController()->tabViewItemCount(), 3);
    EXPECT_EQ(selectedPage(), 0);

    auto* tabs = qobject_cast<ChannelSelectorRootTabViewController*>(coordinator->rootTabCoordinator()->viewController());
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(tabs->config().mainWindowMode) << "rounded, in the selector window";
    EXPECT_EQ(tabs->selectedViewController(), root()->viewController());

    SelectorSegmentedControl* control = strip()->segmentedControl();
    EXPECT_EQ(control->height(), 36);
    // Three buttons of 140 make 420, centred in the control: in one 594 wide, the group would
    // start at (594 - 420) / 2 = 87. Button positions below are relative to this group, so they
    // start at 0 whatever the control's width.
    EXPECT_EQ(control->contronContainerView()->geometry(), QRect((control->width() - 420) / 2, 0, 420, 36));
    QList<QRect> buttons;
    QStringList titles;
    for (SegmentedControlButton* button : control->segmentedButtons()) {
        buttons << button->geometry();
        titles << button->text();
    }
    EXPECT_EQ(buttons, (QList<QRect>{{0, 0, 140, 36}, {140, 0, 140, 36}, {280, 0, 140, 36}}));
    EXPECT_EQ(titles, (QStringList{" Channels", " My Streaming", " Discover"}));
    ASSERT_EQ(control->separatorViews().size(), 2);
    // Each separator is 2 wide and straddles the edge between two buttons: with the edge at 140 it
    // covers 139 and 140. Four points are left free above and below, 4 + 28 + 4 = 36. Those
    // touching the selected button are hidden, which for button 0 of 3 is separator 0 alone.
    EXPECT_EQ(control->separatorViews()[0]->geometry(), QRect(139, 4, 2, 28));
    EXPECT_EQ(control->separatorViews()[1]->geometry(), QRect(279, 4, 2, 28));
    EXPECT_TRUE(control->separatorViews()[0]->isHidden()) << "beside the selected first button";
    EXPECT_FALSE(control->separatorViews()[1]->isHidden());
}

TEST_F(SelectorWindowTest, clickingTheStripChangesPagesAndEndsEditMode)
{
    open();
    SelectorSegmentedControl* control = strip()->segmentedControl();
    // Goes through the window's mouse events instead of calling the control, so the button's own
    // handling of hover, press and release is part of what is tested. The index counts from the
    // left, like selectedPage().
    auto clickButton = [&](int index) {
        SegmentedControlButton* button = control->segmentedButtons()[index];
        const QPoint at = button->mapTo(selector(), button->rect().center());
        test::mouseInWindow(selector(), QEvent::MouseMove, at);
        test::mouseInWindow(selector(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(selector(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    };
    // This copy shares its value with the coordinator's property: setting it here switches the
    // selector's edit mode, and a click on the strip shows up in editMode.value().
    platform::Property<EditMode> editMode = coordinator->rootTabCoordinator()->editMode();
    int sent = 0;
    platform::Disposable counting = editMode.observe([&](const EditMode&) { ++sent; });
    // Set back after observing, so that a call made on subscription is not counted. From here on
    // sent counts changes alone: on makes 1, and the click that ends edit mode makes 2.
    sent = 0;

    editMode.setValue(EditMode::on);
    clickButton(2);
    EXPECT_EQ(selectedPage(), 2);
    EXPECT_EQ(strip()->selectedTab(), ChannelSelectorTab::tavrin);
    EXPECT_EQ(editMode.value(), EditMode::off);
    EXPECT_TRUE(control->separatorViews()[1]->isHidden());
    EXPECT_FALSE(control->separatorViews()[0]->isHidden());
    EXPECT_EQ(sent, 2) << "on, then off";

    // Again on the selected button: nothing at all.
    clickButton(2);
    EXPECT_EQ(sent, 2);

    clickButton(1);
    EXPECT_EQ(selectedPage(), 1);
    EXPECT_EQ(sent, 2) << "edit mode was already off: nothing sent";
    EXPECT_TRUE(control->separatorViews()[0]->isHidden());
    EXPECT_TRUE(control->separatorViews()[1]->isHidden());

    // A press on a button and a release outside it pick nothing.
    SegmentedControlButton* first = control->segmentedButtons()[0];
    // The release at (5, 500) is far below the strip, which is 36 high. Letting go elsewhere is
    // how a user takes back a press, so page 1 must stay selected although the press was on button
    // 0.
    test::mouseInWindow(selector(), QEvent::MouseButtonPress, first->mapTo(selector(), first->rect().center()), Qt::LeftButton);
    test::mouseInWindow(selector(), QEvent::MouseButtonRelease, QPoint(5, 500), Qt::LeftButton);
    EXPECT_EQ(selectedPage(), 1);

    // A page without a page of its own ends edit mode only.
    editMode.setValue(EditMode::on);
    // Selecting a tab that has no page leaves the container where it is, yet it still counts as
    // leaving what one was doing: edit mode ends. The earlier click on the selected button
    // differs, as it sends nothing.
    pages()->select(ChannelSelectorTab::savedMedia);
    EXPECT_EQ(selectedPage(), 1);
    EXPECT_EQ(editMode.value(), EditMode::off);
}

TEST_F(SelectorWindowTest, theTabBarIsOneTabStopWhoseArrowsChangePages)
{
    open();
    SelectorSegmentedControl* control = strip()->segmentedControl();
    // Qt::TabFocus leaves out Qt::ClickFocus, so a mouse click on the strip does not take the
    // keyboard from where it was. The buttons have no focus of their own; otherwise Tab would stop
    // three more times on the way through.
    EXPECT_EQ(control->focusPolicy(), Qt::TabFocus) << "reached by Tab, not taken by a click";
    for (SegmentedControlButton* button : control->segmentedButtons())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    struct Step {
        Qt::Key key;
        int page;
    };
    // The steps build on each other, each starting on the page the last one left. At both ends the
    // arrow changes nothing and does not wrap round: Right on page 2 stays at 2 and Left on page 0
    // stays at 0. The key is accepted even then, so it doesn't wander on to another widget.
    const Step steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1}, {Qt::Key_Left, 0}, {Qt::Key_Left, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to page " + std::to_string(step.page));
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(selectedPage(), step.page);
        EXPECT_EQ(control->selectedIndex(), step.page);
    }
}

// A context has to arrive in three places that could drift apart: the page container, the strip's
// selected tab and the strip's highlighted button. The user items page serves three contexts,
// which differ only in the kind it is given: normal, all recent history or the detail of a saved
// item.
TEST_F(SelectorWindowTest, aContextOpensItsPageInTheStripAndTheContainer)
{
    struct Row {
        const char* name;
        ChannelSelectorContext context;
        int page;
        ChannelSelectorTab tab;
        UserItemsContext::Kind userItems;
    };
    SavedMediaItem item;
    const Row rows[] = {
        {"channels", ChannelSelectorContext::channelSelector(), 0, ChannelSelectorTab::channels, UserItemsContext::Kind::normal},
        {"user items", ChannelSelectorContext::userItems(), 1, ChannelSelectorTab::userItems, UserItemsContext::Kind::normal},
        {"recents", ChannelSelectorContext::recentsHistory(), 1, ChannelSelectorTab::userItems, UserItemsContext::Kind::allRecentHistory},
        {"saved media", ChannelSelectorContext::savedMedia(item), 1, ChannelSelectorTab::userItems, UserItemsContext::Kind::mediaDetail},
        {"discovery", ChannelSelectorContext::tavrin(), 2, ChannelSelectorTab::tavrin, UserItemsContext::Kind::normal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(row.context);
        EXPECT_EQ(selectedPage(), row.page);
        EXPECT_EQ(strip()->selectedTab(), row.tab);
        EXPECT_EQ(strip()->segmentedControl()->selectedIndex(), row.page);
        EXPECT_EQ(pages()->childCoordinator<UserItemsViewControllerCoordinator>()->userItemsContext().kind(), row.userItems);
        // Closes this selector before the next row opens one with another context. The context is
        // read when the selector is built, so a fresh one is needed for every row.
        coordinator->stop();
    }
}

TEST_F(SelectorWindowTest, theSuggestionPlaceFollowsTheViewContextAndTheToolbarItsState)
{
    open();
    auto* rootView = root()->rootViewController();
    QWidget* suggestions = rootView->autoSuggestionContainverView();
    platform::Property<ChannelSelectorViewContext> context = root()->viewContext();
    EXPECT_FALSE(suggestions->isVisible());

    struct Step {
        ChannelSelectorViewContext set;
        bool shown;
        ChannelSelectorViewContext after;
    };
    // The order of the steps is part of the test. The second and fourth both set channelSelector,
    // but the fourth follows detailSearch, and there the property itself moves on to
    // autoSuggestion and the list shows. That is why each step records the value it expects
    // afterwards besides the one it sets.
    const Step steps[] = {
        {ChannelSelectorViewContext::autoSuggestion, true, ChannelSelectorViewContext::autoSuggestion},
        {ChannelSelectorViewContext::channelSelector, false, ChannelSelectorViewContext::channelSelector},
        {ChannelSelectorViewContext::detailSearch, false, ChannelSelectorViewContext::detailSearch},
        // Leaving a title opened from the list brings the list back.
        {ChannelSelectorViewContext::channelSelector, true, ChannelSelectorViewContext::autoSuggestion},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.set));
        context.setValue(step.set);
        EXPECT_EQ(suggestions->isVisible(), step.shown);
        EXPECT_EQ(context.value(), step.after);
    }
    EXPECT_GT(suggestions->y(), rootView->addressBarControllerContainerView()->y()) << "under the address bar";

    // The channels page and discovery list toolbar buttons; the user items page none yet.
    EXPECT_EQ(rootView->toolbarContainerView()->height(), 68);
    pages()->select(ChannelSelectorTab::userItems);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return rootView->toolbarContainerView()->height() == 0; }));
    pages()->select(ChannelSelectorTab::tavrin);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return rootView->toolbarContainerView()->height() == 68; }));
}

// Covers the moment when the context already says the list shows but no list exists.
// handleKeyDown() must then answer false, meaning it did not use the key, and the same key sent to
// the window must neither crash nor close the selector.
TEST_F(SelectorWindowTest, keysReachTheSuggestionListOnlyWhileItShows)
{
    open();
    // No list is built yet: a key while it should show goes nowhere and breaks nothing.
    root()->viewContext().setValue(ChannelSelectorViewContext::autoSuggestion);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_FALSE(root()->handleKeyDown(&down));
    QCoreApplication::sendEvent(selector(), &down);
    EXPECT_TRUE(coordinator->isOpen());
}

TEST_F(SelectorWindowTest, picturesOfEachPage)
{
    // Fourteen channels and the add tile give the 15 items awaited below. The pause after that
    // lets drawing settle before the picture is taken; the pictures are for looking at and are not
    // compared with anything here.
    for (int i = 0; i < 14; ++i)
        persistence->save(persistence_test::customChannel(QString("Channel %1").arg(i + 1), i, QString("https://site%1.example/").arg(i)));
    open();
    auto grid = pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()
                    ->channelSelectorCollectionView();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid->numberOfItemsInSection(0) == 15; }));
    test::runMainQueueFor(200);
    savePicture("selector-window-channels.png");
    const std::pair<ChannelSelectorTab, const char*> others[] = {{ChannelSelectorTab::userItems, "selector-window-user-items.png"},
                                                                 {ChannelSelectorTab::tavrin, "selector-window-discover.png"}};
    for (const auto& [tab, name] : others) {
        strip()->segmentedControl()->selectTab(tab);
        test::runMainQueueFor(100);
        savePicture(name);
    }
}

// The selector as the program opens it, with its suggestion list: the list's services are in
// the process-wide container, where the selector finds them, and its search endpoint is on a
// local server.
class SelectorWithSuggestionsTest : public SelectorWindowTest {
protected:
    // Registers the services in the process-wide container before a selector is opened, since the
    // suggestion list looks them up there. Anything put there would outlive this test, which is
    // why TearDown replaces it. The server's default response has to be set as well, for typing
    // may send a request at any time.
    void SetUp() override
    {
        server.setDefaultResponse(test::CannedResponse::json(200, test::answer("", {})));
        const auto scope = mainContainer().transientScope();
        scope->define<AppProperties>([](di::Resolver&) -> std::shared_ptr<AppProperties> {
            // A property list that fails to parse becomes an empty QVariant and then an empty map,
            // so the service is still built, only without properties.
            return std::make_shared<BaseAppProperties>(
                platform::PropertyList::parse(test::appPropertyList).value_or(QVariant()).toMap());
        });
        // endpoint is captured by value: the container keeps the factory and may run it long after
        // SetUp has returned, when a reference to this local would no longer be good.
        const QString endpoint = server.baseUrl() + "/complete/search?client=chrome&q=%@";
        scope->define<WebAutocompleteService>([endpoint](di::Resolver&) -> std::shared_ptr<WebAutocompleteService> {
            return std::make_shared<GoogleChromeWebAutocompleteService>(endpoint, api::UrlSession::ephemeral());
        });
        scope->define<TopDomainsService>([](di::Resolver&) -> std::shared_ptr<TopDomainsService> {
            return std::make_shared<BaseTopDomainsService>(test::topDomains);
        });
        SelectorWindowTest::SetUp();
    }

    // The base TearDown comes first, so the selector is gone before its services are taken away.
    // The container has the life of the process; the null factories stop later tests from finding
    // services that point to this test's server, which ends with the fixture.
    void TearDown() override
    {
        SelectorWindowTest::TearDown();
        const auto scope = mainContainer().transientScope();
        scope->define<AppProperties>([](di::Resolver&) { return nullptr; });
        scope->define<WebAutocompleteService>([](di::Resolver&) { return nullptr; });
        scope->define<TopDomainsService>([](di::Resolver&) { return nullptr; });
    }

    QLineEdit* field() const
    {
        return root()->childCoordinator<AddressBarViewControllerCoordinator>()->addressBarViewController()->addressBarTextField();
    }
    AutoSuggestionViewController* list() const
    {
        return root()->childCoordinator<AutoSuggestionViewControllerCoordinator>()->autoSuggestionViewController();
    }
    QWidget* suggestions() const { return root()->rootViewController()->autoSuggestionContainverView(); }
    ChannelSelectorViewContext viewContext() const { return root()->viewContext().value(); }
    // Gives nothing both when no navigation was requested and when the requested one has no URL,
    // so a test can check that no site was opened with one EXPECT_FALSE. The this-> is needed
    // because the local variable has the member's name.
    std::optional<QString> requested() const
    {
        const auto navigation = this->navigation->requestedNavigation();
        return navigation && navigation->url() ? std::optional(navigation->url()->absoluteString()) : std::nullopt;
    }

    test::TestHttpServer server;
};

TEST_F(SelectorWithSuggestionsTest, opensWithTheAddressFieldFocusedAndTypingShowsTheListUnderIt)
{
    open();
    ASSERT_TRUE(list()) << "the selector builds its suggestion list";
    EXPECT_TRUE(test::runMainQueueUntil([&] { return field()->hasFocus(); }));
    EXPECT_FALSE(suggestions()->isVisible());

    QTest::keyClicks(field(), "st");
    EXPECT_EQ(viewContext(), ChannelSelectorViewContext::autoSuggestion);
    EXPECT_TRUE(suggestions()->isVisible());

    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(field()->text(), "Star Stories");
    EXPECT_TRUE(field()->hasFocus()) << "the field keeps the keyboard";
    EXPECT_TRUE(coordinator->isOpen());
    test::runMainQueueFor(100);
    savePicture("selector-window-typing.png");

    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(requested(), "https://stories.example/");
    EXPECT_EQ(hides.hides, 1);
    EXPECT_FALSE(coordinator->isOpen());
}

TEST_F(SelectorWithSuggestionsTest, clearingTheTextHidesTheListAndEscapeClosesWithoutOpeningAnything)
{
    open();
    QTest::keyClicks(field(), "e");
    ASSERT_TRUE(suggestions()->isVisible());
    // One letter was typed, so one Backspace empties the field, and an empty field is what turns
    // the context back to channelSelector. The Escape after it has no list to deal with and closes
    // the selector, leaving no navigation behind.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(viewContext(), ChannelSelectorViewContext::channelSelector);
    EXPECT_FALSE(suggestions()->isVisible());

    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(hides.hides, 1);
    EXPECT_FALSE(coordinator->isOpen());
    EXPECT_FALSE(requested());
}

TEST_F(SelectorWithSuggestionsTest, keysTheWindowGetsWhileTheListShowsMoveItsHighlightOnce)
{
    open();
    QTest::keyClicks(field(), "st");
    ASSERT_TRUE(suggestions()->isVisible());
    // What reaches the selector window itself goes to the list, and from there nowhere else.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The key is given to the window itself, past the address field. One Down must move the
    // highlight by one row: were the key handled twice on its way, Return would open another row
    // and the requested address below would not be that of the first suggestion.
    QCoreApplication::sendEvent(selector(), &down);
    ASSERT_TRUE(list()->viewModel()->currentHighlightedIndexPath());
    EXPECT_TRUE(coordinator->isOpen());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(selector(), &enter);
    EXPECT_EQ(requested(), "https://stories.example/");
    EXPECT_FALSE(coordinator->isOpen());
}

// Paints of the watched widgets and all their descendants.
class PaintCounter : public QObject {
public:
    // A filter on the application object sees events before the widgets do, whichever widget they
    // are meant for, so children created later are counted too without being registered. The
    // watched widget must outlive the counter, which keeps a bare pointer to it.
    explicit PaintCounter(QWidget* under) : m_under(under) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == m_under || m_under->isAncestorOf(widget)))
                ++paints;
        }
        // Returning false lets the event go on to its widget. The counter only looks; returning
        // true would swallow the paint and leave the window undrawn.
        return false;
    }

private:
    QWidget* m_under;
};

TEST_F(SelectorWithSuggestionsTest, theListCoversThePagesSoAKeyPaintsNoneOfThemAgain)
{
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return field()->hasFocus(); }));
    // Gives the paints and fades of opening time to finish, so that none of them is counted
    // against the first key.
    test::runMainQueueFor(300);
    QWidget* pages = root()->rootViewController()->channelSelectorControllerContainerView();
    ASSERT_TRUE(pages->isVisible());

    for (const char* key : {"e", "x"}) {
        SCOPED_TRACE(key);
        // New counters for every key start at 0. The list's counter is the control: waiting until
        // it has counted a paint proves that drawing took place after the key, without which a
        // count of 0 for the pages would say nothing. Another 100 ms catches paints that come
        // late.
        PaintCounter pagePaints(pages);
        PaintCounter listPaints(suggestions());
        QTest::keyClicks(field(), key);
        ASSERT_TRUE(suggestions()->isVisible());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return listPaints.paints > 0; }));
        test::runMainQueueFor(100);
        EXPECT_EQ(pagePaints.paints, 0) << "the pages under the list were painted for a key";
    }
    // What is drawn where the list is: the list's own colour around its rows.
    const QImage shown = suggestions()->grab().toImage();
    // Samples a pixel close to the lower right corner of the list's area, where no row is drawn.
    // Finding the list's own colour there shows that the list fills its whole area, which is what
    // lets it hide the pages beneath.
    EXPECT_EQ(shown.pixelColor(shown.width() - 2, shown.height() - 2), AutoSuggestionViewController::backgroundColor());

    // The field emptied: the pages show again.
    QTest::keyClick(field(), Qt::Key_Backspace);
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(suggestions()->isVisible());
    EXPECT_TRUE(pages->isVisible());
}

// ---- the channel editor page

struct SelectorEditorTest : SelectorWindowTest {
    CustomKeyEventColletionView* grid() const
    {
        return pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()
            ->channelSelectorCollectionView();
    }
    // A full click in the selector's coordinates: move, press and release at the widget's centre.
    // The widget has to be laid out and lie inside the selector, since its place is worked out
    // from its current geometry.
    void click(QWidget* widget)
    {
        const QPoint at = widget->mapTo(selector(), widget->rect().center());
        test::mouseInWindow(selector(), QEvent::MouseMove, at);
        test::mouseInWindow(selector(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(selector(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // item counts from 0 over the channels and then the add tile, so with one channel stored
    // clickTile(1) presses the add tile. The layout is brought up to date first, because a tile
    // that has not been built cannot be found.
    void clickTile(int item)
    {
        grid()->layoutIfNeeded();
        auto* tile = grid()->itemAtIndexPath({0, item});
        ASSERT_TRUE(tile);
        click(tile);
    }
};

TEST_F(SelectorEditorTest, theAddTileOpensTheEditorAndSavingAddsATileAtTheEnd)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/"));
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == 2; }));
    clickTile(1);
    ASSERT_TRUE(editor());
    // In tabs() the selector's normal content is one tab and the editor is added as another, so 2
    // means the editor is open and 1 means it has been taken out again.
    EXPECT_EQ(tabs()->tabViewItemCount(), 2);
    EXPECT_EQ(tabs()->selectedViewController(), editor());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor()->isVisible(); }));
    EXPECT_TRUE(editor()->contentConstraintsActive()) << "suggestions with inProductionMode on";
    EXPECT_EQ(editor()->siteNameTextField()->text(), "");
    test::runMainQueueFor(100);
    savePicture("selector-window-channel-editor.png");

    editor()->siteNameTextField()->setFocus();
    QTest::keyClicks(editor()->siteNameTextField(), "Osprey");
    QTest::keyClicks(editor()->siteUrlTextField(), "127.0.0.1:9/osprey");
    ASSERT_TRUE(editor()->saveButton()->isEnabled());
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);

    // The store lists the new channel as soon as Save is clicked, while the editor stays until the
    // write is done. Its coordinator is therefore awaited and not checked at once, and so is the
    // tab count.
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel", "Osprey"}));
    // The editor goes once the channel is in the file.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !tabCoordinator()->channelEditorCoordinator(); }));
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
    // Three items are Kestrel, Osprey and the add tile. The new channel is thus expected at index
    // 1, with the add tile moved on to index 2.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tabs()->tabViewItemCount() == 1 && grid()->numberOfItemsInSection(0) == 3; }));
    grid()->layoutIfNeeded();
    auto* added = qobject_cast<ChannelSelectorCollectionViewItem*>(grid()->itemAtIndexPath({0, 1}));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->nameLabel()->text(), "Osprey") << "last of the channels, before the add tile";
    EXPECT_TRUE(coordinator->isOpen());
}

TEST_F(SelectorEditorTest, aChannelsEditButtonOpensTheEditorFilledWithIt)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/"));
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == 2; }));
    grid()->layoutIfNeeded();
    auto* tile = qobject_cast<ChannelSelectorCollectionViewItem*>(grid()->itemAtIndexPath({0, 0}));
    ASSERT_TRUE(tile);
    // Calls the tile's edit handler directly, so neither edit mode nor a hover is needed to bring
    // up its button. From the editor onwards the test uses real clicks: Delete removes the only
    // channel and leaves one item, the add tile.
    tile->handleEditAction();
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->siteNameTextField()->text(), "Kestrel");
    EXPECT_TRUE(editor()->deleteChannelButton()->isEnabled());
    QTest::mouseClick(editor()->deleteChannelButton(), Qt::LeftButton);
    EXPECT_TRUE(persistence->getChannels().isEmpty());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == 1; }));
}

TEST_F(SelectorEditorTest, withTheProductionFlagOffTheEditorHasNoSuggestions)
{
    // Switched before open(), since the fixture's flags object is the one the container gives out.
    // The check is made on the editor's factory, where the flag's effect can be read without
    // looking at the layout.
    flags->values["inProductionMode"] = false;
    open();
    tabCoordinator()->showEmptyChannelEditor();
    ASSERT_TRUE(editor());
    ASSERT_TRUE(tabCoordinator()->channelEditorCoordinator()->factory());
    EXPECT_FALSE(tabCoordinator()->channelEditorCoordinator()->factory()->shouldDisplayChannelSuggestions());
}

TEST_F(SelectorEditorTest, leavingWithoutAnEditorOnlySelectsTheRoot)
{
    open();
    const int pagesBefore = tabs()->tabViewItemCount();
    // A cancel can arrive when no editor is there. It must then add or remove no tab and simply
    // leave the root selected, with the selector still open.
    tabCoordinator()->channelEditorDidCancel();
    EXPECT_EQ(tabs()->tabViewItemCount(), pagesBefore);
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
    EXPECT_TRUE(coordinator->isOpen());
}

TEST_F(SelectorEditorTest, aSecondOpenKeepsTheOpenEditorAndItsContext)
{
    open();
    tabCoordinator()->showChannelEditor(ChannelEditorContext::channel(persistence_test::customChannel("Kestrel")));
    ChannelEditorViewController* first = editor();
    // The second request is for an empty editor while one for Kestrel is open. It must not replace
    // it: same view controller, still two tabs, and a context that still holds the channel, so
    // that a user's unsaved input is not lost.
    tabCoordinator()->showEmptyChannelEditor();
    EXPECT_EQ(editor(), first);
    EXPECT_EQ(tabs()->tabViewItemCount(), 2);
    EXPECT_TRUE(tabCoordinator()->channelEditorCoordinator()->editorContext().value().asChannel());
    EXPECT_EQ(tabs()->selectedViewController(), editor());

    QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(tabCoordinator()->channelEditorCoordinator());
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
}

TEST_F(SelectorEditorTest, escapeInTheEditorLeavesItAndASecondEscapeClosesTheSelector)
{
    open();
    tabCoordinator()->showEmptyChannelEditor();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));
    // The editor claims Escape before the selector's shortcut on its main window can take it.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor()->siteNameTextField(), &override);
    EXPECT_TRUE(override.isAccepted());

    QTest::keyClick(editor()->siteNameTextField(), Qt::Key_Escape);
    EXPECT_TRUE(coordinator->isOpen()) << "Escape is the editor's Cancel";
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
    EXPECT_EQ(hides.hides, 0);
    QTest::keyClick(selector(), Qt::Key_Escape);
    EXPECT_FALSE(coordinator->isOpen());
    EXPECT_EQ(hides.hides, 1);
}

TEST_F(SelectorEditorTest, chooserAnswersStoreACopyOrOpenTheEditor)
{
    open();
    const Channel readyMade = persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/");
    // Picking the same ready-made channel twice stores two channels. Each is a copy with a new id,
    // different from the original's and from the other's; a shared id would make the two one and
    // the same entry in the store.
    tabCoordinator()->defaultChannelSelectorDidPick(ChannelCollectionViewItem::channel(readyMade));
    tabCoordinator()->defaultChannelSelectorDidPick(ChannelCollectionViewItem::channel(readyMade));
    const QList<Channel> stored = persistence->getChannels();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_NE(stored[0].id, readyMade.id);
    EXPECT_NE(stored[0].id, stored[1].id);
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());

    // Of the two actions tried here, add opens nothing and other opens an editor with an empty
    // context. The cancel after it belongs to the chooser, and brings the root tab back.
    tabCoordinator()->defaultChannelSelectorDidPick(ChannelCollectionViewItem::action(ChannelActionType::add));
    EXPECT_FALSE(editor());
    tabCoordinator()->defaultChannelSelectorDidPick(ChannelCollectionViewItem::action(ChannelActionType::other));
    ASSERT_TRUE(editor());
    EXPECT_TRUE(tabCoordinator()->channelEditorCoordinator()->editorContext().value().isEmpty());
    tabCoordinator()->defaultChannelSelectorDidCancel();
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
}

// ---- a grid longer than the selector

struct LongChannelGridTest : SelectorEditorTest {
    // Enough channels to make the grid longer than the selector; with the add tile it holds 16
    // items. They are saved before open(), with their order equal to their index, so Channel 3 is
    // the tile at index 3.
    static constexpr int channels = 15;

    void SetUp() override
    {
        SelectorEditorTest::SetUp();
        for (int index = 0; index < channels; ++index)
            persistence->save(persistence_test::customChannel(QStringLiteral("Channel %1").arg(index), index,
                                                              QStringLiteral("https://channel%1.example/").arg(index)));
    }

    // What the user needs to reach every tile: the grid ends inside the selector, its scroll bar
    // has somewhere to go, and the wheel over it moves it.
    ::testing::AssertionResult scrolls()
    {
        grid()->layoutIfNeeded();
        const QRect inSelector(grid()->mapTo(selector(), QPoint(0, 0)), grid()->size());
        // QRect::bottom() is top + height - 1, so in a selector 610 high the last row inside is
        // 609 and a bottom of 610 is already outside. A grid that grew to its full content would
        // end out here and have nothing to scroll.
        if (inSelector.bottom() >= selector()->height())
            return ::testing::AssertionFailure() << "the grid reaches " << inSelector.bottom() << " in a selector of height "
                                                 << selector()->height();
        QScrollBar* bar = grid()->verticalScrollBar();
        if (bar->maximum() <= 0)
            return ::testing::AssertionFailure() << "no room to scroll, the grid being " << grid()->height() << " high";
        // The bar starts at 0, so a value above 0 afterwards can only come from the wheel. An
        // angle delta of -120 is one notch towards the user, which scrolls down. The event goes to
        // the viewport, since that is the widget under the pointer in a scroll area.
        bar->setValue(0);
        const QPointF at = grid()->viewport()->rect().center();
        QWheelEvent wheel(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid()->viewport(), &wheel);
        if (bar->value() <= 0)
            return ::testing::AssertionFailure() << "the wheel did not move the grid";
        bar->setValue(0);
        return ::testing::AssertionSuccess();
    }

    // The add tile by the arrow keys, as a user without a mouse reaches it: it is scrolled into view.
    ::testing::AssertionResult addTileReachedByKeys()
    {
        grid()->setFocus(Qt::TabFocusReason);
        // Puts both the current item and the scroll position back to the start. If the grid were
        // already scrolled down, the add tile might be in view without the keys having done
        // anything.
        grid()->keyboard().setCurrentIndexPath(platform::IndexPath{0, 0});
        grid()->verticalScrollBar()->setValue(0);
        const int last = grid()->numberOfItemsInSection(0) - 1;
        // Right moves by one item and carries on into the next row, so reaching index 15 of 16
        // items takes 15 presses.
        for (int press = 0; press < last; ++press)
            QTest::keyClick(grid(), Qt::Key_Right);
        if (grid()->keyboard().currentIndexPath() != platform::IndexPath{0, last})
            return ::testing::AssertionFailure() << "the keys did not reach the add tile";
        const auto attributes = grid()->collectionViewLayout()->layoutAttributesForItem(platform::IndexPath{0, last});
        if (!attributes)
            return ::testing::AssertionFailure() << "the add tile has no place";
        // Layout frames are in the content's coordinates; taking off the scroll offset gives the
        // place in the viewport. A tile at y = 900 with the content scrolled by 500 lies at 400.
        // Both the viewport and the selector have to contain it, because a viewport reaching past
        // the window would count a tile as visible that the user cannot see.
        const QRectF inViewport = attributes->frame.translated(-grid()->scrolling().contentOffset());
        const QRect inSelector(grid()->viewport()->mapTo(selector(), inViewport.topLeft().toPoint()), inViewport.size().toSize());
        if (!selector()->rect().contains(inSelector) || !grid()->viewport()->rect().contains(inViewport.toRect()))
            return ::testing::AssertionFailure() << "the add tile the keys are on is out of view, at " << inSelector.y()
                                                 << " in the selector";
        return ::testing::AssertionSuccess();
    }
};

// Goes through one selector with three changes in a row: an edit cancelled, a channel added, a
// tile moved. Each one lays the grid out again, and scrolling is tested after each because a grid
// given the wrong height at any of them would stop at the window's edge.
TEST_F(LongChannelGridTest, theGridStillScrollsAfterTheEditorIsCancelledOrSavedAndAfterATileIsMoved)
{
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == channels + 1; }));
    test::runMainQueueFor(50);
    ASSERT_TRUE(scrolls()) << "as it opens";

    grid()->layoutIfNeeded();
    auto* tile = qobject_cast<ChannelSelectorCollectionViewItem*>(grid()->itemAtIndexPath({0, 0}));
    ASSERT_TRUE(tile);
    tile->handleEditAction();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));
    QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible(); }));
    test::runMainQueueFor(50);
    EXPECT_TRUE(scrolls()) << "after Cancel";
    EXPECT_TRUE(addTileReachedByKeys()) << "after Cancel";

    tabCoordinator()->showEmptyChannelEditor();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));
    editor()->siteNameTextField()->setFocus();
    QTest::keyClicks(editor()->siteNameTextField(), "Osprey");
    QTest::keyClicks(editor()->siteUrlTextField(), "127.0.0.1:9/osprey");
    ASSERT_TRUE(editor()->saveButton()->isEnabled());
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The 15 channels, the new one and the add tile make channels + 2 = 17 items. Visibility is
    // awaited as well, since the editor covers the grid until the save is done.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && grid()->numberOfItemsInSection(0) == channels + 2; }));
    test::runMainQueueFor(50);
    EXPECT_TRUE(scrolls()) << "after Save";

    const auto model = pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()->viewModel();
    // Moves the fourth tile to the front through the view model, without a drag. The store is then
    // awaited: Channel 3 being first there shows that the new order was saved and not merely
    // displayed.
    ASSERT_TRUE(model->moveChannel({0, 3}, {0, 0}));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return persistence_test::namesOf(persistence->getChannels()).first() == "Channel 3"; }));
    test::runMainQueueFor(50);
    EXPECT_TRUE(scrolls()) << "after a tile moved";
    EXPECT_TRUE(addTileReachedByKeys()) << "after a tile moved";
}

// ---- the roads into the editor from the address bar and its suggestion list

struct SelectorRoadsToTheEditorTest : SelectorWithSuggestionsTest {
    AddressBarViewController* bar() const
    {
        return root()->childCoordinator<AddressBarViewControllerCoordinator>()->addressBarViewController();
    }
    // The first channel row of the list that offers to add its site.
    AutoSuggestionChannelCollectionViewItem* addableChannelRow() const
    {
        for (auto* row : list()->findChildren<AutoSuggestionChannelCollectionViewItem*>()) {
            if (row->isVisible() && row->addButton()->isVisible())
                return row;
        }
        return nullptr;
    }
};

TEST_F(SelectorRoadsToTheEditorTest, theAddressBarsAddButtonOpensTheEditorForTheAddressShown)
{
    // The window shows a page of a site the user has no channel for.
    site->setActiveTab(SiteServiceTab::browser);
    // Set before open(), so that the address field is filled with this page's address when the
    // selector comes up. With no channel stored for the site, the bar shows its add button.
    site->setSelectedNavigation(Navigation::site(*platform::Url::fromString("https://kestrel.example/live")), std::nullopt,
                                SiteServiceTab::browser);
    open();
    EXPECT_EQ(field()->text(), "https://kestrel.example/live");
    ASSERT_TRUE(test::runMainQueueUntil([&] { return bar()->addButton()->isVisible(); })) << "the bar offers to add the site";
    QTest::mouseClick(bar()->addButton(), Qt::LeftButton);

    ASSERT_TRUE(editor()) << "the add button opened no editor";
    EXPECT_EQ(tabs()->selectedViewController(), editor());
    // The address is carried over but the name is left empty, so the test has to type one before
    // saving. The store starts empty, and the list with exactly one name shows that the channel
    // was saved once.
    EXPECT_EQ(editor()->siteUrlTextField()->text(), "https://kestrel.example/live");
    EXPECT_EQ(editor()->siteNameTextField()->text(), "");
    EXPECT_EQ(viewContext(), ChannelSelectorViewContext::channelSelector) << "the list steps aside";
    EXPECT_TRUE(coordinator->isOpen());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor()->isVisible(); }));
    test::runMainQueueFor(100);
    savePicture("selector-window-editor-from-the-address-bar.png");

    QTest::keyClicks(editor()->siteNameTextField(), "Kestrel");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel"}));
}

TEST_F(SelectorRoadsToTheEditorTest, aSuggestedChannelsAddButtonOpensTheEditorFilledWithThatSite)
{
    open();
    QTest::keyClicks(field(), "st");
    ASSERT_TRUE(suggestions()->isVisible());
    AutoSuggestionChannelCollectionViewItem* row = nullptr;
    // The condition also stores the row it finds, so the row that ends the wait is the one clicked
    // next. Searching again later could give another row if the list had been rebuilt.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return (row = addableChannelRow()) != nullptr; })) << "a suggested site to add";
    QTest::mouseClick(row->addButton(), Qt::LeftButton);

    ASSERT_TRUE(editor()) << "the suggestion's add button opened no editor";
    EXPECT_EQ(tabs()->selectedViewController(), editor());
    // The context is a suggestion and not a stored channel. It fills in both the name and the
    // address, so Save can be clicked below without typing.
    EXPECT_TRUE(tabCoordinator()->channelEditorCoordinator()->editorContext().value().asChannelSuggestion());
    EXPECT_EQ(editor()->siteNameTextField()->text(), "Star Stories");
    EXPECT_EQ(editor()->siteUrlTextField()->text(), "https://stories.example/");
    EXPECT_EQ(viewContext(), ChannelSelectorViewContext::channelSelector);
    EXPECT_FALSE(requested()) << "adding a site does not open it";
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor()->isVisible(); }));
    test::runMainQueueFor(100);
    savePicture("selector-window-editor-from-a-suggestion.png");

    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Star Stories"}));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !tabCoordinator()->channelEditorCoordinator(); }));
    EXPECT_EQ(tabs()->selectedTabViewItemIndex(), *tabCoordinator()->selectorRootTabIndex());
}

TEST_F(SelectorWindowTest, theDiscoverPageShowsTheCataloguesPostersAndEscapeInItsGridClosesOnlyThisSelector)
{
    test::CatalogueServer catalogue;
    // The variables are set before open(), so that the discovery page asks the local server from
    // its first request. The guards are locals and last until the end of the test, while the page
    // may still be loading.
    const test::ScopedEnvironment listings("LUMIVAST_CATALOGUE_URL", catalogue.server.baseUrl().toUtf8());
    const test::ScopedEnvironment titles("LUMIVAST_CATALOGUE_DETAIL_URL", catalogue.server.baseUrl().toUtf8());
    const test::ScopedEnvironment posters("LUMIVAST_CATALOGUE_IMAGE_URL", catalogue.server.baseUrl().toUtf8());

    // Another main window with a selector of its own, which Escape here must leave open.
    auto* otherWindow = new QMainWindow;
    otherWindow->setCentralWidget(new QWidget);
    otherWindow->setGeometry(200, 120, 900, 700);
    auto otherController = std::make_shared<platform::WindowController>(otherWindow);
    otherWindow->show();
    CountingHides otherHides;
    // The second selector shares site, navigation and container with the first, as two windows of
    // one program do, but has its own window controller and delegate. An Escape handled too widely
    // would show up in otherHides or in other->isOpen().
    auto otherFactory = std::make_shared<LVChannelSelectorWindowControllerFactory>(otherController, site, navigation,
                                                                                   ChannelSelectorContext::channelSelector(), container);
    auto other = std::make_shared<ChannelSelectorWindowControllerCoordinator>(otherFactory);
    other->setDelegate(otherHides.weakReference());
    other->start();

    open(ChannelSelectorContext::tavrin());
    EXPECT_EQ(selectedPage(), 2);
    EXPECT_EQ(strip()->selectedTab(), ChannelSelectorTab::tavrin);
    const auto discovery = pages()->childCoordinator<TavrinViewControllerCoordinator>();
    ASSERT_TRUE(discovery);
    TavrinViewController* page = discovery->tavrinViewController();
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] {
            // Waits for a grid that is ready for a picture: tiles in view, each with its poster
            // and with no graphics effect still running on it. The test for an empty list is
            // needed because all_of is true for no tiles at all, and would end the wait before the
            // first answer arrived.
            const auto tiles = page->mediasCollectionView()->visibleItems();
            return page->mediasCollectionView()->isVisible() && !tiles.isEmpty()
                && std::all_of(tiles.begin(), tiles.end(), [](platform::CollectionViewItem* item) {
                       auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(item);
                       return tile && !tile->mediaPoster()->pixmap().isNull() && !tile->mediaPoster()->graphicsEffect();
                   });
        },
        10000));
    EXPECT_TRUE(page->filterButton()->isVisible()) << "the filter button is in the selector's toolbar";
    savePicture("selector-window-discover-grid.png");

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page->mediasCollectionView(), &escape);
    EXPECT_EQ(hides.hides, 1);
    EXPECT_FALSE(coordinator->isOpen());
    EXPECT_EQ(otherHides.hides, 0);
    EXPECT_TRUE(other->isOpen());
    // Taken down in the same order as in the fixture: the selector first and then the controller
    // of the window it belongs to.
    other.reset();
    otherController.reset();
}

// The selector of a main window opened on its Discover page, over a catalogue on 127.0.0.1.
class DiscoverSelectorTest : public SelectorWindowTest {
protected:
    // Discover opens on the catalogue's popular titles: a filter another test applied is stored
    // for the next selector, as for a user's next.
    void SetUp() override
    {
        // The filter is stored in the standard defaults, which are shared by the tests of this
        // process, not in the fixture's temporary defaults. It is removed before the selector is
        // built and again after it is gone; otherwise a test that applies new titles would change
        // what the next one opens on.
        platform::UserDefaults::standard().remove(QString::fromLatin1(mediasFilterDefaultsKey));
        SelectorWindowTest::SetUp();
    }
    void TearDown() override
    {
        SelectorWindowTest::TearDown();
        platform::UserDefaults::standard().remove(QString::fromLatin1(mediasFilterDefaultsKey));
    }

    void openDiscover()
    {
        open(ChannelSelectorContext::tavrin());
        ASSERT_TRUE(discoverPage());
        ASSERT_TRUE(test::runMainQueueUntil(
            [&] { return grid()->isVisible() && !grid()->visibleItems().isEmpty(); }, 10000));
        // The key tests send keys to whatever has the focus, and QApplication reports a focus
        // widget only within the active window. Without this wait the first key could be sent
        // before the selector is active.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return QApplication::activeWindow() == selector(); }));
    }
    std::shared_ptr<TavrinViewControllerCoordinator> discovery() const
    {
        return pages()->childCoordinator<TavrinViewControllerCoordinator>();
    }
    TavrinViewController* discoverPage() const { return discovery() ? discovery()->tavrinViewController() : nullptr; }
    CustomKeyEventColletionView* grid() const { return discoverPage()->mediasCollectionView(); }
    MediasFilterViewController* filterSheet() const
    {
        const auto sheet = discovery()->childCoordinator<MediasFilterViewControllerCoordinator>();
        return sheet ? dynamic_cast<MediasFilterViewController*>(sheet->viewController()) : nullptr;
    }
    // The coordinator can exist without its page being on show, so its existence alone is not
    // enough; isDetailPresented() decides. Null therefore means that no title page is in front.
    MediaDetailViewController* titlePage() const
    {
        const auto detail = discovery()->childCoordinator<MediaDetailControllerCoordinator>();
        return detail && detail->isDetailPresented() ? detail->detailViewController() : nullptr;
    }
    // The filter button, pressed as a user does.
    MediasFilterViewController* showFilterSheet()
    {
        discoverPage()->filterButton()->click();
        test::runMainQueueUntil([&] { return filterSheet() && filterSheet()->isVisible(); });
        return filterSheet();
    }
    // Return on the grid's current poster.
    MediaDetailViewController* showTitlePage()
    {
        // Return acts on the grid's current poster, so the grid is given the keyboard first. The
        // wait goes on until the details have been fetched, so that the controls tested next are
        // those of a filled page. Ten seconds leave time for the local server.
        grid()->setFocus(Qt::TabFocusReason);
        test::pressKey(Qt::Key_Return);
        test::runMainQueueUntil([&] {
            return titlePage() && titlePage()->isVisible() && !titlePage()->viewModel()->isFteching().value();
        }, 10000);
        return titlePage();
    }
    // The number of listing requests so far. Tests note it before an action and use it twice: an
    // unchanged number shows that nothing was asked, and the number itself is the index of the
    // first request made afterwards.
    int listingRequests() const { return int(catalogue.listings().size()); }

    // The server is built first, since the address below is read from it and the environment
    // variables are set from that address. As members they are all ready before SetUp runs, and in
    // reverse order the variables go before the server does.
    test::CatalogueServer catalogue;
    const QByteArray catalogueUrl = catalogue.server.baseUrl().toUtf8();
    const test::ScopedEnvironment listings{"LUMIVAST_CATALOGUE_URL", catalogueUrl};
    const test::ScopedEnvironment titles{"LUMIVAST_CATALOGUE_DETAIL_URL", catalogueUrl};
    const test::ScopedEnvironment posters{"LUMIVAST_CATALOGUE_IMAGE_URL", catalogueUrl};
    const test::ScopedEnvironment stills{"LUMIVAST_CLIP_STILL_URL", catalogueUrl};
};

TEST_F(DiscoverSelectorTest, escapeClosesTheFilterSheetWhereverTheKeyboardIsAndNothingElse)
{
    struct Row {
        const char* where;
        std::function<QWidget*(MediasFilterViewController&)> focus;
    };
    // The last row puts the keyboard outside the sheet, in the selector's own address field. Even
    // there Escape has to mean the sheet in front and not the selector.
    const Row rows[] = {
        {"a year field", [](MediasFilterViewController& sheet) -> QWidget* { return sheet.releaseYearFromTextField(); }},
        {"a genre", [](MediasFilterViewController& sheet) -> QWidget* { return sheet.genreItems().value(1)->mediasFilterGenre(); }},
        {"the toolbar's Apply", [](MediasFilterViewController& sheet) -> QWidget* { return sheet.applyButton(); }},
        {"the address field", [this](MediasFilterViewController&) -> QWidget* {
             return selector()->findChild<QLineEdit*>(QStringLiteral("addressBarTextField"));
         }},
    };
    openDiscover();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        MediasFilterViewController* sheet = showFilterSheet();
        ASSERT_TRUE(sheet);
        // Makes a change that is not yet applied. If Escape applied the sheet instead of
        // cancelling it, there would be a new listing request within the 300 ms and the filter
        // would no longer say popular.
        sheet->newMediaRadioButton()->click();
        QWidget* focus = row.focus(*sheet);
        ASSERT_TRUE(focus && focus->isVisible());
        focus->setFocus(Qt::TabFocusReason);
        const int asked = listingRequests();
        test::pressKey(Qt::Key_Escape);
        ASSERT_TRUE(coordinator->isOpen()) << "Escape closed the selector under the sheet";
        EXPECT_FALSE(discovery()->childCoordinator<MediasFilterViewControllerCoordinator>()) << "the sheet is still up";
        EXPECT_EQ(hides.hides, 0);
        test::runMainQueueFor(300);
        EXPECT_EQ(listingRequests(), asked) << "Escape is Cancel: nothing is applied";
        EXPECT_EQ(discoverPage()->viewModel()->mediasFilter().filterFetchType, DiscoverableMediaFetchType::popular);
    }
    // The same key as in the loop, now with no sheet in front: the selector itself closes, once.
    test::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(coordinator->isOpen()) << "with nothing in front, Escape closes the selector";
    EXPECT_EQ(hides.hides, 1);
}

TEST_F(DiscoverSelectorTest, returnInTheFilterSheetAppliesItAfterTheYearTypedThere)
{
    openDiscover();
    struct Row {
        const char* where;
        bool typeYear;
    };
    // The second row uses the year field while its text is still being edited. Return has to take
    // over the typed year before it applies the sheet; in the opposite order the filter would be
    // sent with the old year.
    for (const Row& row : {Row{"a genre's check box", false}, Row{"the year field being typed in", true}}) {
        SCOPED_TRACE(row.where);
        MediasFilterViewController* sheet = showFilterSheet();
        ASSERT_TRUE(sheet);
        sheet->newMediaRadioButton()->click();
        if (row.typeYear) {
            sheet->releaseYearFromTextField()->setFocus(Qt::TabFocusReason);
            // Selects what is in the field so that the typed digits replace it. Otherwise 2001
            // would be added to a year already there.
            sheet->releaseYearFromTextField()->selectAll();
            QTest::keyClicks(sheet->releaseYearFromTextField(), "2001");
        } else {
            sheet->genreItems().value(2)->mediasFilterGenre()->setFocus(Qt::TabFocusReason);
        }
        const int asked = listingRequests();
        test::pressKey(Qt::Key_Return);
        EXPECT_FALSE(discovery()->childCoordinator<MediasFilterViewControllerCoordinator>()) << "Apply closes the sheet";
        EXPECT_EQ(discoverPage()->viewModel()->mediasFilter().filterFetchType, DiscoverableMediaFetchType::newMedias);
        if (row.typeYear) {
            EXPECT_EQ(discoverPage()->viewModel()->mediasFilter().releaseYearFrom, 2001);
        }
        ASSERT_TRUE(test::runMainQueueUntil([&] { return listingRequests() > asked; }, 10000));
        // asked is the number of requests before Return, which makes it the index of the first one
        // after it: with 3 earlier requests at 0 to 2, the new one is at 3. Looking at the request
        // itself shows that the filter reached the server and not just the view model.
        EXPECT_TRUE(catalogue.listings().value(asked).newTitles);
        EXPECT_TRUE(coordinator->isOpen());
    }
}

TEST_F(DiscoverSelectorTest, escapeClosesTheTitlePageThenTheSelector)
{
    openDiscover();
    struct Row {
        const char* where;
        std::function<QWidget*(MediaDetailViewController&)> focus;
    };
    // The first row leaves the keyboard wherever opening the page by Return has put it, so that a
    // user who presses Return and then Escape is covered too. That widget may be null, and the
    // loop then moves nothing.
    const Row rows[] = {
        {"where Return left it", [](MediaDetailViewController&) -> QWidget* { return QApplication::focusWidget(); }},
        {"the toolbar's Save", [](MediaDetailViewController& page) -> QWidget* { return page.saveButton(); }},
        {"the score", [](MediaDetailViewController& page) -> QWidget* { return page.imdbScoreButton(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        MediaDetailViewController* page = showTitlePage();
        ASSERT_TRUE(page);
        if (QWidget* focus = row.focus(*page))
            focus->setFocus(Qt::TabFocusReason);
        test::pressKey(Qt::Key_Escape);
        ASSERT_TRUE(coordinator->isOpen()) << "Escape closed the selector under the title page";
        EXPECT_FALSE(titlePage()) << "the title page is still up";
        EXPECT_EQ(hides.hides, 0);
        // Lets the page finish fading out, with 50 ms to spare, before the next row opens one.
        // Otherwise the Return of the next row could meet a page that is still on its way out.
        test::runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 50);
    }
    test::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(coordinator->isOpen());
    EXPECT_EQ(hides.hides, 1);
}

// Where the keyboard is, as the user sees it: a shown control, not under anything, in its ring
// (or, for a grid, its current poster's ring). Empty when all is well.
QString focusProblem(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return QStringLiteral("the keyboard left the selector");
    const QString name = test::focusName();
    if (!focus->isVisible() || focus->width() <= 2 || focus->height() <= 2)
        return name + QStringLiteral(" is not shown");
    // A widget may paint its ring itself; if it doesn't, the ring is drawn around the widget that
    // FocusRing names. That second widget need not be the focused one, and the test for being
    // covered is made on the one that shows the ring.
    QWidget* shown = platform::FocusRing::isDrawnByWidget(focus) ? focus : platform::FocusRing::ringedWidget();
    if (!shown)
        return name + QStringLiteral(" shows no ring");
    if (auto* grid = qobject_cast<platform::CollectionView*>(focus); grid && !grid->keyboard().currentItemRing())
        return name + QStringLiteral(" marks no poster");
    const QPoint middle = shown->mapTo(window, shown->rect().center());
    // childAt() gives the topmost child at a point. At the centre of the ringed widget that has to
    // be the widget itself or something inside it; anything else lies on top. A null result counts
    // as a problem as well, and is reported without a name.
    QWidget* top = window->childAt(middle);
    if (top != shown && !shown->isAncestorOf(top))
        return name + QStringLiteral(" lies under ") + (top ? top->objectName() + u' ' + top->metaObject()->className() : QString());
    return {};
}

TEST_F(DiscoverSelectorTest, everyTabStopIsAShownControlInItsRing)
{
    const test::ScopedFocusRing ring;
    openDiscover();
    struct Row {
        const char* screen;
        std::function<bool()> show;
    };
    // Each row brings up the screen to be walked through. Discover is already there once
    // openDiscover() returns, so its function has nothing to do and only says so.
    const Row rows[] = {
        {"Discover", [] { return true; }},
        {"the title page", [this] { return showTitlePage() != nullptr; }},
        {"the filter sheet", [this] { return showFilterSheet() != nullptr; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        ASSERT_TRUE(row.show());
        test::runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 50);
        QList<QWidget*> stops;
        // Tab goes round in a ring, so the walk ends at the first widget met a second time; 40 is
        // the limit if that never happens. The check comes before the break, so the repeated stop
        // is looked at once more. Fewer than 4 different stops means that the keyboard is stuck or
        // skips controls.
        for (int tab = 0; tab < 40; ++tab) {
            test::pressKey(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            SCOPED_TRACE(testing::Message() << "Tab " << tab + 1 << ": " << test::focusName().toStdString());
            EXPECT_EQ(focusProblem(selector()).toStdString(), "");
            if (stops.contains(focus))
                break;
            stops << focus;
        }
        EXPECT_GE(stops.size(), 4);
        savePicture(QStringLiteral("selector-tab-stops-%1.png").arg(QString::fromLatin1(row.screen).replace(u' ', u'-')));
        // Back to Discover for the next screen.
        if (titlePage() || filterSheet()) {
            // Puts the screen in front away so that the next row starts from Discover. If Escape
            // took the whole selector with it, the rows after it would have nothing to work on, so
            // the test stops there.
            test::pressKey(Qt::Key_Escape);
            test::runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 50);
            ASSERT_TRUE(coordinator->isOpen()) << "Escape closed the selector, not the screen in front";
        }
    }
}

} // namespace

// ---- what a screen reader reads ----------------------------------------------------------------

// The selector's window, its address field, its tabs and its channel tiles, each by name and
// role, with nothing a user reaches left unnamed or without an action; a tile's action opens its
// channel as a click does.
TEST_F(SelectorWindowTest, aScreenReaderReadsTheChannelsPageAndATilesActionOpensItsChannel)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.example/watch"));
    open();
    auto grid = pages()->childCoordinator<ChannelSelectorViewControllerCoordinator>()->channelSelectorViewController()
                    ->channelSelectorCollectionView();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid->numberOfItemsInSection(0) == 2; }));
    grid->layoutIfNeeded();

    // Looks through the whole selector and gathers what it finds, so a failure prints a report of
    // all the faults and not just the first. The named controls below are then checked one by one,
    // because a control that is absent altogether is not a fault of this kind.
    const test::AccessibilityFaults faults = test::accessibilityFaults(selector());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(selector())->text(QAccessible::Name).isEmpty());

    struct Expected {
        QString name;
        QAccessible::Role role;
    };
    const Expected controls[] = {
        {"Address", QAccessible::EditableText}, {"Sections", QAccessible::PageTabList},
        {"Channels", QAccessible::PageTab},     {"Discover", QAccessible::PageTab},
        {"Kestrel", QAccessible::ListItem},     {"Add", QAccessible::ListItem},
    };
    for (const Expected& control : controls)
        EXPECT_TRUE(test::findAccessible(selector(), control.name, control.role)) << control.name.toStdString();
    EXPECT_FALSE(test::findAccessible(selector(), "Channels", QAccessible::CheckBox)) << "a tab, not a check box";
    const auto channels = test::findAccessible(selector(), "Channels", QAccessible::PageTab);
    ASSERT_TRUE(channels);
    EXPECT_TRUE(channels->state.selected);

    const auto kestrel = test::findAccessible(selector(), "Kestrel", QAccessible::ListItem);
    ASSERT_TRUE(kestrel);
    // Uses the accessible action in place of a mouse or key event, and expects the same outcome as
    // the click test: the channel's address is requested and the selector closes. The request is
    // awaited, as the action need not be carried out within the call.
    EXPECT_TRUE(test::pressAccessible(*kestrel));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return bool(navigation->requestedNavigation()); }));
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://kestrel.example/watch");
    EXPECT_FALSE(coordinator->isOpen());
}

// A tab's press changes the page as a click on it does, and the tab says it is selected.
TEST_F(SelectorWindowTest, aScreenReadersPressOnATabChangesThePage)
{
    open();
    const auto discover = test::findAccessible(selector(), "Discover", QAccessible::PageTab);
    ASSERT_TRUE(discover);
    EXPECT_FALSE(discover->state.selected);
    EXPECT_TRUE(test::pressAccessible(*discover));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return selectedPage() == 2; }));
    // The state is asked of the interface again, because the record was filled in when the tab was
    // found and that was before the press. For the same reason the Channels tab is looked up
    // afresh below: its earlier selection has to be gone.
    EXPECT_TRUE(discover->interface->state().selected);
    EXPECT_FALSE(test::findAccessible(selector(), "Channels", QAccessible::PageTab)->state.selected);
}

// The editor's window: its fields and buttons by name, nothing a user reaches left unnamed.
TEST_F(SelectorEditorTest, aScreenReaderReadsTheEditor)
{
    open();
    // Nothing is stored in this test, so the one item is the add tile. Pressing it by its
    // accessible action opens the editor, and the faults are gathered only once the editor is
    // visible, so that its fields and buttons are part of what is examined.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == 1; }));
    const auto add = test::findAccessible(selector(), "Add", QAccessible::ListItem);
    ASSERT_TRUE(add);
    EXPECT_TRUE(test::pressAccessible(*add));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));

    const test::AccessibilityFaults faults = test::accessibilityFaults(selector());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    for (const QString& name : {QStringLiteral("Save"), QStringLiteral("Cancel")})
        EXPECT_TRUE(test::findAccessible(selector(), name, QAccessible::PushButton)) << name.toStdString();
}
