/*
 * Drives the sheet for adding or editing a channel through real windows, mouse events and key
 * presses. The fixture builds a container, a database in a temporary folder and a main window;
 * open() then starts a coordinator on its chooser of ready-made channels, while openEditing()
 * starts one on a stored channel's editor. Tests act on the widgets reached through that
 * coordinator and check three results: which tab the sheet shows, how often the delegate was told
 * of a finish, and what the persistence service holds. A coordinator has to be started before the
 * widget helpers are used, since they go through it without checking.
 */
#include "LumivastStreamingAppKit/channels/HomePageAddChannelCoordinator.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelSelectorViewController.h"

#include "../core/feature-flags/FeatureFlagsTestSupport.h"
#include "../core/persistence/PersistenceTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Stands in for the owner of the sheet and counts how often it is told that the sheet is done. The
// count is a running total for the test, so a second sheet in the same test brings it to 2.
class RecordingStrip : public HomePageAddChannelCoordinatorDelegate {
public:
    int finishes = 0;
    std::function<void()> onFinish;
    void homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator*) override
    {
        // Counted before the hook runs, so a hook that reads the count sees this finish included.
        ++finishes;
        if (onFinish)
            onFinish();
    }
};

class AddChannelSheetTest : public testing::Test {
protected:
    // A failed ASSERT in here makes gtest skip the test body, so the tests can rely on the folder
    // and the exposed window.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto scope = container->containerScope();
        // Hands out the fixture's own flags object, so a test that changes its values afterwards
        // changes what the sheet reads.
        scope->define<FeatureFlagsService>([this](di::Resolver&) { return flags; });
        // An ephemeral session serves the icon lookups, so they leave nothing on disk between
        // tests.
        scope->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
            return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
        });
        scope->define<AppProperties>(
            [](di::Resolver&) -> std::shared_ptr<AppProperties> { return PListBasedAppProperties::make(QStringLiteral("AppProperties")); });
        window.setCentralWidget(new QWidget);
        window.resize(900, 700);
        window.show();
        // The window handle exists only once the window is created natively, so it is tested
        // before asking whether the window is exposed.
        ASSERT_TRUE(runMainQueueUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    }
    void TearDown() override
    {
        // The coordinator goes while the window it presents over is still alive. Objects it leaves
        // to deleteLater are freed by the next line, as no event loop runs here to do it.
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the add flow: no channel is passed, so the sheet begins with the chooser. A failed
    // ASSERT leaves only this helper, and the test body goes on.
    void open()
    {
        coordinator = std::make_shared<HomePageAddChannelCoordinator>(window.centralWidget(), persistence, editMode, container);
        coordinator->setDelegate(strip.weakReference());
        coordinator->start();
        ASSERT_TRUE(runMainQueueUntil([&] { return sheet() && sheet()->isVisible(); }));
        // The tiles are laid out now, so that the items and their positions can be asked for
        // straight away.
        chooserGrid()->layoutIfNeeded();
    }
    // The sheet of one stored channel's editor, as the home page's edit badge opens it.
    void openEditing(const Channel& channel)
    {
        // The extra channel argument is what makes this an edit sheet. There is no chooser in it,
        // so the wait is for the editor instead, and chooser() and the tile helpers must not be
        // used afterwards.
        coordinator = std::make_shared<HomePageAddChannelCoordinator>(window.centralWidget(), persistence, editMode, container, channel);
        coordinator->setDelegate(strip.weakReference());
        coordinator->start();
        ASSERT_TRUE(runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));
    }
    AddChannelSheetViewController* sheet() const { return coordinator->sheetViewController(); }
    // Goes through the chooser's child coordinator without a null check, so it is for sheets
    // started by open() only.
    DefaultChannelSelectorViewController* chooser() const
    {
        return coordinator->childCoordinator<DefaultChannelViewControllerCoordinator>()->defaultChannelSelectorViewController();
    }
    CustomKeyEventColletionView* chooserGrid() const { return chooser()->defaultChannelCollectionView(); }
    // Null when the grid has no item at that place or the item is of another type. The grid has
    // one section, so the path is always {0, item}.
    DefaultChannelCollectionViewItem* tile(int item) const
    {
        return qobject_cast<DefaultChannelCollectionViewItem*>(chooserGrid()->itemAtIndexPath({0, item}));
    }
    // An item without a tile is listed as "?" rather than skipped, so the number of names still
    // equals the number of items.
    QStringList tileNames() const
    {
        QStringList names;
        for (int item = 0; item < chooserGrid()->numberOfItemsInSection(0); ++item)
            names << (tile(item) ? tile(item)->nameLabel()->text() : QString("?"));
        return names;
    }
    // Null until the editor's child coordinator exists, and null again after the editor is
    // cancelled back to the chooser. Waits can therefore poll it.
    ChannelEditorViewController* editor() const
    {
        const auto child = coordinator->childCoordinator<ChannelEditorViewControllerCoordinator>();
        return child ? qobject_cast<ChannelEditorViewController*>(child->viewController()) : nullptr;
    }
    // Mouse events are sent to the sheet's window, not to the tile, so a point in a widget has to
    // be mapped to window coordinates first.
    QPoint inSheet(QWidget* widget, QPoint at) const { return widget->mapTo(sheet()->window(), at); }
    void pointer(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton)
    {
        mouseInWindow(sheet()->window(), type, at, button);
    }
    // Over the tile, pressed and released there, as a user's click.
    void clickTile(int item)
    {
        DefaultChannelCollectionViewItem* target = tile(item);
        ASSERT_TRUE(target);
        // Mapped before the press, because the click may close the sheet and the release must land
        // on the same point.
        const QPoint at = inSheet(target, target->rect().center());
        pointer(QEvent::MouseMove, at);
        pointer(QEvent::MouseButtonPress, at, Qt::LeftButton);
        pointer(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    // Declared before the persistence service, whose initialiser asks it for a path. Members are
    // destroyed in reverse, so the folder also outlasts the service that writes in it.
    QTemporaryDir folder;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    // Production mode is the default here; the chooser's contents depend on this flag.
    std::shared_ptr<TableFeatureFlagsService> flags =
        std::make_shared<TableFeatureFlagsService>(QMap<QString, bool>{{"inProductionMode", true}});
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    platform::Property<EditMode> editMode{EditMode::off};
    QMainWindow window;
    RecordingStrip strip;
    std::shared_ptr<HomePageAddChannelCoordinator> coordinator;
};

} // namespace

TEST_F(AddChannelSheetTest, offersTheReadyMadeChannelsOfTheModeThenOther)
{
    open();
    EXPECT_EQ(sheet()->size(), QSize(594, 539));
    EXPECT_TRUE(platform::isPresentedAsSheet(sheet()));
    EXPECT_EQ(sheet()->tabViewItemCount(), 2) << "the chooser, then the editor";
    // The coordinator's index is an optional, because an edit sheet has no chooser tab.
    EXPECT_EQ(sheet()->selectedTabViewItemIndex(), *coordinator->defaultChannelTabIndex());
    const QStringList names = tileNames();
    // Eight ready-made channels and Other in production mode. Other is therefore item 8, which the
    // tests below click.
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names.last(), "Other");
    EXPECT_EQ(tile(0)->size(), QSize(86, 86));
    EXPECT_TRUE(tile(0)->iconImagView()->isVisible());
    // Lets drawing settle before the picture is taken; no check depends on the length of the wait.
    runMainQueueFor(200);
    EXPECT_TRUE(sheet()->grab().save(QDir(testArtifactsFolder("channels")).filePath("add-channel-sheet.png")));

    // The first sheet is dropped before the flag changes, and a new one is opened to read the new
    // value. Its five names are four channels and Other.
    coordinator.reset();
    flags->values["inProductionMode"] = false;
    open();
    EXPECT_EQ(tileNames().size(), 5) << "four review channels and Other";
}

TEST(DefaultChannelTile, showsAStoredIconWhiteAndNothingThatDrawsAFileOfThisMachine)
{
    const LocalPicture local;
    const Channel readyMade = DefaultChannelProvider().defaultChannels().value(0);
    // value(0) gives a default channel when the list is empty, so this stops the test before a
    // missing icon could make the cases below meaningless.
    ASSERT_TRUE(readyMade.iconImage);
    // Differs from the ready-made channel in its icon alone, so a different result can come only
    // from the icon.
    Channel hostile = readyMade;
    hostile.iconImage = local.svgDrawingIt(64);
    const struct {
        const char* name;
        ChannelCollectionViewItem item;
        bool shown;
    } cases[] = {
        {"ready-made channel", ChannelCollectionViewItem::channel(readyMade), true},
        {"icon drawing a file of this machine", ChannelCollectionViewItem::channel(hostile), false},
        {"other", ChannelCollectionViewItem::action(ChannelActionType::add), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view model is asked directly, without a window: an icon it refuses comes back as an
        // empty optional, and the tile then has no picture to show.
        const std::optional<QImage> icon = DefaultChannelCollectionViewItemViewModel(c.item).iconImage();
        EXPECT_EQ(icon.has_value(), c.shown);
    }
}

TEST_F(AddChannelSheetTest, aPickedChannelIsStoredLastUnderANewIdentifierAndTheSheetCloses)
{
    // Takes index 0, so the two picks below have to be stored at 1 and 2.
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.com/"));
    open();
    const QString first = tile(0)->nameLabel()->text();
    // Kept to show that the stored copy does not reuse the ready-made channel's identifier.
    const QUuid readyMade = tile(0)->viewModel()->channel().asChannel()->id;
    clickTile(0);
    EXPECT_EQ(strip.finishes, 1);
    EXPECT_FALSE(platform::isPresentedAsSheet(sheet()));
    // The same coordinator is started again after it closed its sheet, and the same tile is picked
    // a second time. Both picks must be stored as separate channels.
    coordinator->start();
    clickTile(0);
    const QList<Channel> stored = persistence->getChannels();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(persistence_test::namesOf(stored), QStringList({"Kestrel", first, first}));
    EXPECT_EQ(persistence_test::indexesOf(stored), QList<int>({0, 1, 2}));
    EXPECT_NE(stored[1].id, readyMade);
    // Were the two identifiers equal, the second pick could not be told from the first in later
    // edits or deletions.
    EXPECT_NE(stored[1].id, stored[2].id);
}

TEST_F(AddChannelSheetTest, aPressReleasedOutsideTheTilePicksNothing)
{
    open();
    DefaultChannelCollectionViewItem* target = tile(0);
    const QPoint at = inSheet(target, target->rect().center());
    // Lies 40 to the right of the tile and 60 below it: with a tile of 86 by 86 that is the point
    // (126, 146) counted from its corner.
    const QPoint outside = inSheet(target, QPoint(target->width() + 40, target->height() + 60));
    pointer(QEvent::MouseMove, at);
    pointer(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The pointer moves out with the button still down, so the press belongs to the tile but the
    // release does not.
    pointer(QEvent::MouseMove, outside);
    pointer(QEvent::MouseButtonRelease, outside, Qt::LeftButton);
    EXPECT_TRUE(persistence->getChannels().isEmpty());
    EXPECT_EQ(strip.finishes, 0);
}

TEST_F(AddChannelSheetTest, otherOpensTheEditorAndCancellingItGoesBack)
{
    open();
    // Item 8 is Other, the last of the nine in production mode.
    clickTile(8);
    EXPECT_EQ(sheet()->selectedTabViewItemIndex(), *coordinator->editorTabIndex());
    ASSERT_TRUE(editor());
    EXPECT_TRUE(platform::isPresentedAsSheet(sheet())) << "the sheet stays";

    QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(sheet()->selectedTabViewItemIndex(), *coordinator->defaultChannelTabIndex());
    // Cancelling drops the editor's child coordinator, so the next click on Other has to build a
    // new one.
    EXPECT_FALSE(coordinator->childCoordinator<ChannelEditorViewControllerCoordinator>());
    EXPECT_EQ(strip.finishes, 0);

    // A fresh editor comes back for Other.
    clickTile(8);
    ASSERT_TRUE(editor());
    EXPECT_EQ(sheet()->selectedViewController(), editor());
}

TEST_F(AddChannelSheetTest, savingInTheEditorStoresTheChannelAndClosesTheSheet)
{
    open();
    clickTile(8);
    // The click creates the editor, but typing needs it on screen, so its visibility is awaited.
    ASSERT_TRUE(runMainQueueUntil([&] { return editor() && editor()->isVisible(); }));
    editor()->siteNameTextField()->setFocus();
    QTest::keyClicks(editor()->siteNameTextField(), "Osprey");
    QTest::keyClicks(editor()->siteUrlTextField(), "127.0.0.1:9/osprey");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    // The service already lists the channel right after the click, while the finish is reported
    // only later, once it is written.
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Osprey"}));
    // The sheet closes once the channel is in the file.
    ASSERT_TRUE(runMainQueueUntil([&] { return strip.finishes == 1; }));
    EXPECT_FALSE(platform::isPresentedAsSheet(sheet()));
}

TEST_F(AddChannelSheetTest, cancelClosesTheSheetAndItsButtonLightsUnderThePointer)
{
    open();
    LayerButton* cancel = chooser()->cancelButton();
    // Sends the pointer onto the button without a press, so only the hover look changes.
    enter(cancel);
    EXPECT_TRUE(chooser()->mouseInTrackingArea());
    EXPECT_TRUE(colorNear(cancel->look().background, style::channelSheet().cancelFill.hover));
    leave(cancel);
    // At rest the button has no fill at all, so its background is fully transparent.
    EXPECT_EQ(cancel->look().background.alpha(), 0);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(strip.finishes, 1);
    EXPECT_FALSE(platform::isPresentedAsSheet(sheet()));
    EXPECT_TRUE(persistence->getChannels().isEmpty());
}

TEST_F(AddChannelSheetTest, theKeyboardPicksOtherEscapeGoesBackThenClosesTheSheetAndTheKeyboardGoesBack)
{
    ScopedFocusRing focusRing;
    // Gives the page something that holds the keyboard before the sheet opens. The last step
    // expects the focus to return to this field.
    auto* field = new QLineEdit(window.centralWidget());
    field->setObjectName("pageField");
    field->show();
    ASSERT_TRUE(showActive(&window));
    field->setFocus(Qt::OtherFocusReason);
    open();
    // Focus moves only in an active window, so key presses before this could go elsewhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()->window()));
    EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::focusWidget() == chooserGrid(); }, 2000))
        << "the tiles have the keyboard, not " << focusName().toStdString();
    EXPECT_EQ(chooserGrid()->keyboard().currentIndexPath(), platform::IndexPath({0, 0}));

    // Right along the tiles to Other, the last.
    const int count = chooserGrid()->numberOfItemsInSection(0);
    // The first tile is already current, so one press less than the number of tiles reaches the
    // last: 8 presses for 9 tiles.
    for (int i = 1; i < count; ++i)
        pressKey(Qt::Key_Right);
    ASSERT_EQ(chooserGrid()->keyboard().currentIndexPath(), platform::IndexPath({0, count - 1}));
    ASSERT_TRUE(chooserGrid()->keyboard().currentItemRing());
    EXPECT_TRUE(sheet()->window()->grab().save(QDir(testArtifactsFolder("channels")).filePath("add-channel-sheet-keyboard-on-other.png")));

    // One key press and the state it must leave. An empty page means that the sheet has closed,
    // and finishes is the total so far, not the number this step adds.
    struct Step {
        const char* what;
        Qt::Key key;
        std::optional<int> page;
        QString focus;
        int finishes;
    };
    // The steps run on one sheet, and each starts where the one before ended, so their order
    // matters. Both tab indexes are read here, before any key, as the sheet already has both tabs.
    const Step steps[] = {
        {"Return on Other opens the editor", Qt::Key_Return, coordinator->editorTabIndex(), "siteNameTextField", 0},
        {"Escape cancels the editor", Qt::Key_Escape, coordinator->defaultChannelTabIndex(), "DefaultChannelCollectionView", 0},
        {"Escape in the chooser closes the sheet", Qt::Key_Escape, std::nullopt, "pageField", 1},
    };
    // The steps compare focus by object name, so the grid is given the name they expect before the
    // first key press.
    chooserGrid()->setObjectName("DefaultChannelCollectionView");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        pressKey(step.key);
        if (step.page) {
            EXPECT_TRUE(sheet()->isVisible());
            EXPECT_EQ(sheet()->selectedTabViewItemIndex(), *step.page);
        } else {
            EXPECT_FALSE(sheet()->isVisible());
        }
        // Focus may settle only after the key press has been handled, so it is awaited for up to
        // two seconds.
        EXPECT_TRUE(runMainQueueUntil([&] { return focusName() == step.focus; }, 2000)) << focusName().toStdString();
        EXPECT_EQ(strip.finishes, step.finishes);
    }
    EXPECT_TRUE(persistence->getChannels().isEmpty());
}


TEST_F(AddChannelSheetTest, aChannelsEditSheetIsItsEditorAloneAndSavingRenamesThatChannel)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.example/"));
    persistence->save(persistence_test::customChannel("Heron", 1, "https://heron.example/"));
    // Read back from the service, so the editor gets the channel as stored, with its identifier.
    const Channel kestrel = persistence->getChannels().first();
    openEditing(kestrel);
    EXPECT_FALSE(coordinator->childCoordinator<DefaultChannelViewControllerCoordinator>()) << "no chooser to go back to";
    // The editor is the only tab; the add sheet has two.
    EXPECT_EQ(sheet()->tabViewItemCount(), 1);
    EXPECT_EQ(editor()->siteNameTextField()->text(), "Kestrel");
    EXPECT_EQ(editor()->siteUrlTextField()->text(), "https://kestrel.example/");
    EXPECT_TRUE(editor()->deleteChannelButton()->isEnabled());
    runMainQueueFor(100);
    EXPECT_TRUE(sheet()->window()->grab().save(QDir(testArtifactsFolder("channels")).filePath("home-page-edit-sheet.png")));

    // The field holds the old name, so it is selected for the typed text to replace it.
    editor()->siteNameTextField()->selectAll();
    QTest::keyClicks(editor()->siteNameTextField(), "Zed");
    QTest::mouseClick(editor()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(runMainQueueUntil([&] { return strip.finishes == 1; }));
    EXPECT_FALSE(platform::isPresentedAsSheet(sheet()));
    const QList<Channel> stored = persistence->getChannels();
    EXPECT_EQ(persistence_test::namesOf(stored), QStringList({"Zed", "Heron"})) << "renamed in place, nothing added";
    // The same identifier at the same place shows an update rather than a delete followed by an
    // add.
    EXPECT_EQ(stored.first().id, kestrel.id);
}

TEST_F(AddChannelSheetTest, aChannelsEditSheetClosesOnCancelAndOnDelete)
{
    persistence->save(persistence_test::customChannel("Kestrel", 0, "https://kestrel.example/"));
    const Channel kestrel = persistence->getChannels().first();
    openEditing(kestrel);
    QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(strip.finishes, 1) << "Cancel closes the sheet rather than going to a chooser";
    EXPECT_FALSE(platform::isPresentedAsSheet(sheet()));
    EXPECT_EQ(persistence_test::namesOf(persistence->getChannels()), QStringList({"Kestrel"}));

    // Replaces the first coordinator with a new one for the same channel, which Cancel left
    // stored. The delegate is shared, so its count goes on from 1 to 2.
    openEditing(kestrel);
    QTest::mouseClick(editor()->deleteChannelButton(), Qt::LeftButton);
    ASSERT_TRUE(runMainQueueUntil([&] { return strip.finishes == 2; }));
    EXPECT_TRUE(persistence->getChannels().isEmpty());
}
