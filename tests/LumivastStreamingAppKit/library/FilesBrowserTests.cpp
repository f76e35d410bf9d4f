/*
 * Tests the local-files browser at two levels: its view model called directly, and the dialog
 * driven by pointer, keyboard and accessibility actions. Both work on real temporary folders and a
 * stored list of grants, one of them for a folder removed before the service loads. A selected row
 * changes the service's path, the service answers with a listing later, and the rows appear once
 * the main queue has delivered it; the tests therefore run the queue before they look at new rows.
 * The page fixture builds on the view-model fixture, so the service is loaded before the dialog
 * asks for it.
 */
#include "../widgets/ControlEvents.h"
#include "LocalFilesFixture.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/library/FileCollectionViewItem.h"
#include "LumivastStreamingAppKit/library/FilesBrowserViewModel.h"
#include "LumivastStreamingAppKit/library/FilesViewController.h"
#include "LumivastStreamingAppKit/library/LocalFilesDialog.h"
#include "LumivastStreamingAppKit/library/ModernFilesBrowserViewController.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "support/EventLoop.h"
#include "support/ForwardingLocalFilesService.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"
#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>

using namespace lumivast;
using platform::Url;
using test::describe;

namespace {

// Forwards to a real service but keeps the listings' completions until the test hands them on.
class HeldListingsService : public test::ForwardingLocalFilesService {
public:
    using ForwardingLocalFilesService::ForwardingLocalFilesService;

    void listCurrentFolder(std::function<void(FolderListing)> completion) override
    {
        // The listing is read at once, as it would be; only its delivery waits.
        auto held = std::make_shared<std::optional<FolderListing>>();
        // The slot is shared because the queued delivery reads it after this call has returned.
        // The optional tells "no answer yet" from an empty listing, which is a valid answer.
        inner().listCurrentFolder([held](FolderListing listing) { *held = std::move(listing); });
        EXPECT_TRUE(test::runMainQueueUntil([&] { return held->has_value(); }));
        // A delivery moves the listing out of the slot, so each entry may be run once only. Tests
        // take an entry off the list as they run it.
        pending.append([held, completion = std::move(completion)] { completion(std::move(**held)); });
    }

    // Deliveries in the order they were asked for. Taking from the front or the back decides the
    // order in which the answers arrive.
    QList<std::function<void()>> pending;
};

// Keeps the selections in order, so a test can check both how many came and which granted folder
// went with each file.
class RecordingFilesDelegate : public FilesBrowserViewModelDelegate {
public:
    void didSelectFile(const Url& file, const std::optional<Url>& folder) override { selected.append({file, folder}); }
    QList<std::pair<Url, std::optional<Url>>> selected;
};

// Two live granted folders and one whose folder is gone. The grants are stored as Films, Gone,
// Series, while the browser shows Films, Series, Gone: a missing folder is listed after the live
// ones whatever its place in the store.
struct FilesBrowser : test::LocalFilesFixture {
    QString films;
    QString series;
    QString action;
    // Lies in action, one level below the grant on films, so the file's own folder and its granted
    // folder differ and a test can tell which one it was given.
    QString film;

    void SetUp() override
    {
        films = folder("Films");
        series = folder("Series");
        action = folder("Films/Action");
        film = file("Films/Action/Chase.mkv");
        file("Films/Holiday.mp4");
        folder("Gone");
        // grantOf expects its folder to exist, so Gone is made, granted and stored first and
        // removed only afterwards.
        store(QVariantList{storedEntry(grantOf(films)), storedEntry(grantOf(temporary.filePath("disk/Gone"))),
                           storedEntry(grantOf(series))});
        // Has to come before the service loads: the folder must already be absent when the stored
        // grants are resolved, or Gone would be an ordinary folder row.
        ASSERT_TRUE(QDir(temporary.filePath("disk/Gone")).removeRecursively());
        loadedService();
        // Drops what loading printed, so a test compares only the lines its own steps cause.
        output.clear();
    }

    static QList<FileNode> nodesOf(const QList<FileListingEntry>& entries)
    {
        QList<FileNode> nodes;
        for (const FileListingEntry& entry : entries)
            nodes << entry.node;
        return nodes;
    }
};

TEST_F(FilesBrowser, theListFollowsTheServiceAndKeepsOnlyTheAnswerForThePositionShown)
{
    // Wraps the fixture's own service, so a path set directly on service also reaches the view
    // model.
    auto held = std::make_shared<HeldListingsService>(service);
    platform::Property<EditMode> editMode(EditMode::off);
    const auto viewModel = FilesBrowserViewModel::make(held, editMode);

    // The first question for the rows asks for them; they are there once the answer arrives.
    EXPECT_TRUE(viewModel->items().isEmpty());
    // Asking again while the first answer is still out must not send a second request: one
    // delivery is pending below, not two.
    EXPECT_TRUE(viewModel->items().isEmpty());
    ASSERT_EQ(held->pending.size(), 1);
    held->pending.takeFirst()();
    ASSERT_TRUE(viewModel->hasItems());
    EXPECT_EQ(describe(nodesOf(viewModel->items())), QStringList({"Films/", "Series/", "missing Gone", "add"}));

    // Into Films, then at once into Films/Action: the answer for Films comes last and is dropped.
    viewModel->didSelectItem(0);
    // The old rows go as soon as the path changes, not when the new answer arrives. Other tests
    // wait on hasItems after a path change and depend on this.
    EXPECT_FALSE(viewModel->hasItems());
    viewModel->didSelectItem(0); // nothing to select while the rows are read
    // The path is set on the service because there are no rows to select. Two deliveries are now
    // pending: Films first, Films/Action second.
    service->setSelectedPath({folderUrl(films), folderUrl(action)});
    ASSERT_EQ(held->pending.size(), 2);
    // Delivers the answer for Action first and the outdated one for Films after it. Without a
    // check against the position shown, the later arrival would replace the right rows.
    held->pending.takeLast()();
    held->pending.takeFirst()();
    EXPECT_EQ(describe(nodesOf(viewModel->items())), QStringList({"back Action", "Chase.mkv"}));
    // Exactly two lines, one for each change of path: the selection made without rows printed
    // nothing, and neither did the two deliveries.
    EXPECT_EQ(output.lines(), QStringList({"local files service changed-> [" + folderUrl(films).absoluteString() + "]",
                                            "local files service changed-> [" + folderUrl(films).absoluteString() + ", "
                                                + folderUrl(action).absoluteString() + "]"}));

    // Back goes up one level, and from the first level to the top.
    viewModel->didSelectItem(0);
    // There is no call to items() before this: the change of position itself asks for the new
    // listing, and takeFirst needs that request to be pending.
    held->pending.takeFirst()();
    EXPECT_EQ(service->selectedPath(), QList<Url>{folderUrl(films)});
    EXPECT_EQ(describe(nodesOf(viewModel->items())), QStringList({"back Films", "Action/", "Holiday.mp4"}));
    viewModel->didSelectItem(0);
    held->pending.takeFirst()();
    EXPECT_TRUE(service->selectedPath().isEmpty());
}

TEST_F(FilesBrowser, selectingAFileGivesItWithItsGrantedFolderAndAMissingFolderDoesNothing)
{
    platform::Property<EditMode> editMode(EditMode::off);
    const auto viewModel = FilesBrowserViewModel::make(service, editMode);
    RecordingFilesDelegate delegate;
    viewModel->setDelegate(delegate.weakReference());
    // Asks for the rows, in case nothing has done so yet, then runs the queue until they are
    // there. The ASSERT returns from the lambda only, so a timeout fails the test but does not
    // stop it.
    const auto waitForRows = [&] {
        viewModel->items();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return viewModel->hasItems(); }));
    };

    waitForRows();
    viewModel->didSelectItem(2); // Gone
    // There are four rows, 0 to 3; an index past the end must be ignored as well.
    viewModel->didSelectItem(99);
    // The counter is attached before the folders are loaded, so zero means that neither loading
    // nor these two selections announced a change.
    EXPECT_EQ(*notifications, 0);

    service->setSelectedPath({folderUrl(films), folderUrl(action)});
    // Works because setting the path has already dropped the top-level rows. Otherwise hasItems
    // would be true at once and row 1 below would be Series instead of Chase.mkv.
    waitForRows();
    viewModel->didSelectItem(1);
    ASSERT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(delegate.selected[0].first, Url::fileUrl(film));
    // The granted folder, not the folder the file is in.
    EXPECT_EQ(delegate.selected[0].second, folderUrl(films));
}

TEST_F(FilesBrowser, eachRowSaysWhatItShows)
{
    platform::Property<EditMode> editMode(EditMode::off);
    const auto viewModel = FilesBrowserViewModel::make(service, editMode);
    viewModel->items();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return viewModel->hasItems(); }));
    // The cells are kept while the browser moves on into Films: each must go on describing its own
    // row after the list has changed.
    std::vector<std::shared_ptr<FileCollectionViewItemViewModel>> top;
    for (int row = 0; row < 4; ++row)
        top.push_back(viewModel->cellViewModel(row));
    // Row 4 is the first index past the four rows and gives a null cell.
    EXPECT_FALSE(viewModel->cellViewModel(4));

    service->setSelectedPath({folderUrl(films)});
    ASSERT_TRUE(test::runMainQueueUntil([&] { return viewModel->hasItems(); }));
    std::vector<std::shared_ptr<FileCollectionViewItemViewModel>> inside;
    for (int row = 0; row < 3; ++row)
        inside.push_back(viewModel->cellViewModel(row));

    // Removable and disclosure vary separately. A missing grant can be removed but not entered,
    // and a folder inside a grant can be entered but not removed, as it has no grant of its own to
    // delete. top[1] is left out because Series is the same case as Films.
    const struct {
        const char* what;
        std::shared_ptr<FileCollectionViewItemViewModel> cell;
        QString title;
        QString detail;
        QString asset;
        bool removable;
        bool disclosure;
    } cases[] = {
        {"a granted folder", top[0], "Films", "", "folder_icon_tintable", true, true},
        {"a missing granted folder", top[2], "Gone", "Not available", "folder_icon_tintable", true, false},
        {"the add row", top[3], "Add Folder", "", "add", false, false},
        {"the back row", inside[0], "Films", "", "back_arrow", false, false},
        {"a folder inside", inside[1], "Action", "", "folder_icon_tintable", false, true},
        {"a file", inside[2], "Holiday.mp4", "", "video_file", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.cell);
        EXPECT_EQ(row.cell->title(), row.title);
        EXPECT_EQ(row.cell->detail(), row.detail);
        EXPECT_EQ(row.cell->icon().assetName, row.asset);
        // Dimming goes with being missing, so the table needs no column for it.
        EXPECT_EQ(row.cell->icon().isDimmed, row.cell->isMissing());
        EXPECT_EQ(row.cell->isRemovableFolder(), row.removable);
        EXPECT_EQ(row.cell->showsDisclosureIndicator(), row.disclosure);
        EXPECT_FALSE(row.cell->showsDeleteButton());
        // The cells made earlier must follow the edit mode as it changes. It is set back to off
        // because the next case begins by expecting no delete button.
        editMode.setValue(EditMode::on);
        EXPECT_EQ(row.cell->showsDeleteButton(), row.removable);
        editMode.setValue(EditMode::off);
    }
    EXPECT_EQ(top[0]->icon().themeName, "inode-directory");
    EXPECT_EQ(inside[2]->icon().themeName, "video-mp4");
}

// The page in its dialog over a main window, driven as a user would with the pointer.
struct FilesPage : FilesBrowser {
    QWidget window;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseNavigationService> navigation;
    // What the navigation handler received last; empty as long as no file has been opened.
    std::optional<Navigation> opened;
    // Becomes null when the dialog is deleted after closing. titles(), click() and TearDown()
    // allow for that; list() does not, so call it only while the dialog exists.
    QPointer<LocalFilesDialog> dialog;

    void SetUp() override
    {
        // The base goes first because it creates the service that the container's factory below
        // hands out.
        FilesBrowser::SetUp();
        container->containerScope()->define<LocalFilesService>([this](di::Resolver&) { return service; });
        navigation = std::make_shared<BaseNavigationService>(container);
        navigation->setNavigationHandler([this](const Navigation& navigation) { opened = navigation; });
        window.resize(900, 700);
        window.show();
        dialog = LocalFilesDialog::present(&window, navigation, container);
        // The rows arrive later than the dialog, and the helpers below need them for titles and
        // rectangles.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return list().model()->rowCount() > 0; }));
    }
    void TearDown() override
    {
        // The dialog is a child of window, which is destroyed after navigation and container.
        // Deleting it here ends it while both members still exist.
        if (dialog)
            delete dialog.data();
    }

    ModernFilesBrowserViewController& list() const
    {
        auto* page = qobject_cast<FilesViewController*>(dialog->coordinator().viewController());
        return *page->filesBrowserViewController();
    }
    // Pointer events go to the viewport, whose coordinates rowRect and deleteButtonRect use.
    QWidget* viewport() const { return list().collectionView()->viewport(); }
    // Titles alone do not tell the back row inside Films from the Films folder at the top: both
    // read "Films". The tests compare the whole list to know the position.
    QStringList titles() const
    {
        QStringList texts;
        if (!dialog)
            return texts;
        for (int row = 0; row < list().model()->rowCount(); ++row)
            texts << list().cellViewModel(row)->title();
        return texts;
    }
    // Clicks the point and waits until the list shows the answer for the position it leads to.
    void click(QPoint at)
    {
        // Read before the press, because a differing list is how the wait knows the click took
        // effect. A click that changes no title waits the full two seconds without failing, so the
        // caller must check the outcome.
        const QStringList before = titles();
        test::mouse(viewport(), QEvent::MouseButtonPress, at);
        test::mouse(viewport(), QEvent::MouseButtonRelease, at);
        // Opening a file closes the dialog instead.
        test::runMainQueueUntil([&] { return !dialog || !dialog->isVisible() || titles() != before; }, 2000);
    }
    void clickRow(const QString& title)
    {
        // Takes the first match, so inside Films the title "Films" means the back row. If the
        // title is missing, the ASSERT leaves this helper only and the test goes on.
        const int row = int(titles().indexOf(title));
        ASSERT_GE(row, 0) << title.toStdString();
        click(list().rowRect(row).center());
    }
    // The result of saving is not checked, so a picture that cannot be written fails no test.
    void save(const QString& name) const
    {
        dialog->grab().save(QDir(test::testArtifactsFolder("library")).filePath(name + ".png"));
    }
};

TEST_F(FilesPage, aUserWalksTheGrantedFoldersEditsThemAndOpensAFileInTheHostWindow)
{
    EXPECT_EQ(dialog->windowTitle(), "My Videos");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(titles(), QStringList({"Films", "Series", "Gone", "Add Folder"}));
    save("my-videos-top-level-with-missing-grant");

    clickRow("Films");
    EXPECT_EQ(titles(), QStringList({"Films", "Action", "Holiday.mp4"}));
    save("my-videos-folder");
    clickRow("Films"); // the back row
    EXPECT_EQ(titles(), QStringList({"Films", "Series", "Gone", "Add Folder"}));

    // Adding: the chooser's folder is listed last before the add row.
    const QString music = folder("Music");
    // Queued before the click, because the chooser answers with an empty list, a cancel, when
    // nothing is waiting.
    chooserAnswers << QList<Url>{folderUrl(music)};
    output.clear();
    clickRow("Add Folder");
    // Music joins the live folders and so stands above Gone, which as a missing folder stays below
    // them.
    EXPECT_EQ(titles(), QStringList({"Films", "Series", "Music", "Gone", "Add Folder"}));
    const QStringList lines = output.lines();
    // Only the first four lines are compared, so more may follow them.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), QStringList({"Add folder", "Should add Folder", "Should add Folder", "[" + folderUrl(music).absoluteString() + "]"}));

    // Edit mode: delete buttons on the granted folders of the top level only, at once.
    test::mouse(dialog->editButton(), QEvent::MouseButtonPress, dialog->editButton()->rect().center());
    test::mouse(dialog->editButton(), QEvent::MouseButtonRelease, dialog->editButton()->rect().center());
    EXPECT_EQ(dialog->editMode().value(), EditMode::on);
    EXPECT_EQ(dialog->editButton()->text(), "Done");
    QList<bool> deletable;
    for (int row = 0; row < list().model()->rowCount(); ++row)
        deletable << list().cellViewModel(row)->showsDeleteButton();
    // True for Films, Series, Music and the missing Gone, false for Add Folder.
    EXPECT_EQ(deletable, QList<bool>({true, true, true, true, false}));
    save("my-videos-edit-mode");

    // Deleting the missing grant removes that entry alone.
    click(list().deleteButtonRect(3).center());
    EXPECT_EQ(titles(), QStringList({"Films", "Series", "Music", "Add Folder"}));
    // The store must follow the list: of the four grants, those for Films, Series and Music
    // remain.
    EXPECT_EQ(storedGrants().size(), 3);

    // Leaving edit mode hides the buttons; a click where one was enters the folder.
    test::mouse(dialog->editButton(), QEvent::MouseButtonPress, dialog->editButton()->rect().center());
    test::mouse(dialog->editButton(), QEvent::MouseButtonRelease, dialog->editButton()->rect().center());
    EXPECT_FALSE(list().cellViewModel(0)->showsDeleteButton());
    click(list().deleteButtonRect(0).center());
    EXPECT_EQ(titles(), QStringList({"Films", "Action", "Holiday.mp4"}));
    clickRow("Action");
    EXPECT_EQ(titles(), QStringList({"Action", "Chase.mkv"}));

    // Opening a file: the host window's navigation gets it with the granted folder, and the
    // dialog closes.
    clickRow("Chase.mkv");
    // click() stops waiting as soon as the dialog is hidden, so the navigation may still be on its
    // way.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return opened.has_value(); }));
    const Navigation::LocalFile* local = opened->asLocalFile();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->accessor->url(), Url::fileUrl(film));
    EXPECT_EQ(local->accessor->folder(), folderUrl(films));
    EXPECT_TRUE(test::runMainQueueUntil([&] { return test::deletedLater(dialog); }));
}

TEST_F(FilesPage, theKeyboardWalksTheRowsOpensAFolderAndEscapeClosesTheDialog)
{
    test::ScopedFocusRing focusRing;
    // Gives the window a focus widget of its own, so there is a definite place for the keyboard to
    // return to when the dialog closes.
    auto* field = new QLineEdit(&window);
    field->setObjectName("windowField");
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QListView* rows = list().collectionView();
    EXPECT_EQ(QApplication::focusWidget(), rows) << "the list has the keyboard";
    const auto currentTitle = [&] {
        const int row = rows->currentIndex().row();
        // Without a current row the index is -1, and while the rows change it may lie past the
        // end; both give "(none)" instead of a read out of range.
        return row >= 0 && row < titles().size() ? titles()[row] : QString("(none)");
    };

    struct Step {
        const char* what;
        Qt::Key key;
        QString current;
        QStringList shown;
    };
    const QStringList top{"Films", "Series", "Gone", "Add Folder"};
    // Hides the fixture's path of the same name within this test.
    const QStringList films{"Films", "Action", "Holiday.mp4"};
    // The walk starts with Films current, so the first Down lands on Series. Entering a folder and
    // going back both make row 0 current; it is titled "Films" either way, so the shown list tells
    // the two apart.
    const Step steps[] = {
        {"Down", Qt::Key_Down, "Series", top},
        {"Down", Qt::Key_Down, "Gone", top},
        {"Up", Qt::Key_Up, "Series", top},
        {"Up", Qt::Key_Up, "Films", top},
        {"Return opens the folder", Qt::Key_Return, "Films", films},
        {"Down", Qt::Key_Down, "Action", films},
        {"Up to the way back", Qt::Key_Up, "Films", films},
        {"Return goes back up", Qt::Key_Return, "Films", top},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        test::pressKey(step.key);
        // Only Return changes the titles, so for the arrow keys this holds at once and the checks
        // after it do the work.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return titles() == step.shown; }, 2000));
        EXPECT_EQ(currentTitle(), step.current);
        EXPECT_EQ(QApplication::focusWidget(), rows);
        if (step.key == Qt::Key_Up && step.current == "Films" && step.shown == films)
            save("my-videos-keyboard-on-back-row");
    }
    EXPECT_EQ(platform::FocusRing::ringedWidget(), nullptr) << "the list marks its row, not itself";

    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->editButton());
    EXPECT_EQ(platform::FocusRing::ringedWidget(), dialog->editButton());

    test::pressKey(Qt::Key_Escape);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !dialog || !dialog->isVisible(); }, 2000)) << "Escape closes My Videos";
    EXPECT_TRUE(test::runMainQueueUntil([&] { return QApplication::focusWidget() == field; }, 2000))
        << "the window has the keyboard back: " << test::focusName().toStdString();
    EXPECT_FALSE(opened.has_value());
}

TEST_F(FilesPage, rowsSpanTheListAndLightUpUnderThePointer)
{
    const int width = viewport()->width();
    // With the list unscrolled, row 0 covers y 4 to 31, as QRect::bottom() is top + height - 1.
    // Row 1 starts at 37, and 37 - 31 - 1 gives the gap of 5.
    for (int row = 0; row < list().model()->rowCount(); ++row) {
        SCOPED_TRACE(row);
        const QRect rect = list().rowRect(row);
        EXPECT_EQ(rect.left(), 0);
        EXPECT_EQ(rect.width(), width);
        EXPECT_EQ(rect.height(), 28);
        if (row == 0)
            EXPECT_EQ(rect.top(), 4);
        else
            EXPECT_EQ(rect.top() - list().rowRect(row - 1).bottom() - 1, 5);
    }
    const int last = list().model()->rowCount() - 1;
    // visualRect is the item's whole extent, which ends 4 pixels below the drawn row, matching the
    // 4 above the first one.
    const QRect lastExtent = list().collectionView()->visualRect(list().collectionView()->model()->index(last, 0));
    EXPECT_EQ(lastExtent.bottom() - list().rowRect(last).bottom(), 4);

    // Between rows there is no row.
    const QPoint gap(10, list().rowRect(0).bottom() + 3);
    // The point is at y 34, inside the free pixels 32 to 36 between the first two rows.
    test::mouse(viewport(), QEvent::MouseMove, gap, Qt::NoButton);
    EXPECT_TRUE(test::colorNear(list().rowBackground(0), QColor(0, 0, 0, 0)));

    const QPoint onFilms = list().rowRect(0).center();
    test::mouse(viewport(), QEvent::MouseMove, onFilms, Qt::NoButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list().rowBackground(0) == ModernFilesBrowserViewController::hoverColor(); }, 1000));
    test::mouse(viewport(), QEvent::MouseMove, list().rowRect(1).center(), Qt::NoButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list().rowBackground(1) == ModernFilesBrowserViewController::hoverColor(); }, 1000));
    // Only the alpha is compared, since a fully transparent background has no visible colour.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return list().rowBackground(0).alpha() == 0; }, 1000));

    // Pressing shows the pressed grey until the pointer moves on.
    test::mouse(viewport(), QEvent::MouseButtonPress, list().rowRect(1).center());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list().rowBackground(1) == ModernFilesBrowserViewController::pressedColor(); }, 1000));
    // Released elsewhere: nothing is selected.
    test::mouse(viewport(), QEvent::MouseButtonRelease, list().rowRect(2).center());
    // There is no event to wait for when nothing should happen, so the queue runs for 50 ms to
    // give an unwanted selection time to show.
    test::runMainQueueFor(50);
    EXPECT_TRUE(service->selectedPath().isEmpty());
    test::leave(viewport());
    EXPECT_TRUE(test::runMainQueueUntil([&] { return list().rowBackground(1).alpha() == 0; }, 1000));
}

} // namespace


// The rows are drawn, not widgets: a screen reader still reads each as an item of the list, by
// its title, and its actions do what a click does.
TEST_F(FilesPage, aScreenReaderReadsTheRowsByTheirTitlesAndOpensOrDeletesThem)
{
    const test::AccessibilityFaults faults = test::accessibilityFaults(dialog.data());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list().collectionView());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->role(), QAccessible::List);
    // Reads the names through the accessible tree and checks that child and indexOfChild agree, so
    // that a row found by index leads back to the same index.
    const auto read = [&] {
        QStringList names;
        for (int index = 0; index < rows->childCount(); ++index) {
            QAccessibleInterface* row = rows->child(index);
            EXPECT_EQ(row->role(), QAccessible::ListItem);
            EXPECT_EQ(rows->indexOfChild(row), index);
            names << row->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(read(), QStringList({"Films", "Series", "Gone", "Add Folder"}));
    EXPECT_EQ(rows->child(2)->text(QAccessible::Description), "Not available");
    // Accessible rectangles are in screen coordinates, so the row's corner is mapped from the
    // viewport while its size stays as it is.
    EXPECT_EQ(rows->child(0)->rect(),
              QRect(list().collectionView()->viewport()->mapToGlobal(list().rowRect(0).topLeft()), list().rowRect(0).size()));
    const auto node = test::findAccessible(dialog.data(), QStringLiteral("Series"), QAccessible::ListItem);
    ASSERT_TRUE(node) << "the audit's walk reaches the rows";

    // Press opens the folder, as a click does.
    rows->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return titles() == QStringList({"Films", "Action", "Holiday.mp4"}); }, 2000));
    EXPECT_EQ(read(), titles());
    // Row 0 is now the way back, which is not a removable folder.
    EXPECT_FALSE(rows->child(0)->actionInterface()->actionNames().contains("Delete"));
    rows->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return titles() == QStringList({"Films", "Series", "Gone", "Add Folder"}); }, 2000));

    // In edit mode a removable folder offers its delete button's action.
    test::mouse(dialog->editButton(), QEvent::MouseButtonPress, dialog->editButton()->rect().center());
    test::mouse(dialog->editButton(), QEvent::MouseButtonRelease, dialog->editButton()->rect().center());
    ASSERT_EQ(dialog->editMode().value(), EditMode::on);
    // Used only up to the deletion. Afterwards row 2 is Add Folder, so the rows are read again
    // from the list.
    QAccessibleActionInterface* gone = rows->child(2)->actionInterface();
    ASSERT_TRUE(gone->actionNames().contains("Delete"));
    EXPECT_FALSE(rows->child(3)->actionInterface()->actionNames().contains("Delete"));
    gone->doAction(QStringLiteral("Delete"));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return titles() == QStringList({"Films", "Series", "Add Folder"}); }, 2000));
    EXPECT_EQ(read(), titles());
}

TEST_F(FilesPage, theRowTheKeysMoveToIsTheOneAScreenReaderSeesFocused)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QListView* view = list().collectionView();
    ASSERT_EQ(QApplication::focusWidget(), view);
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(view);
    // Collects every row that reports focus instead of stopping at the first, so two focused rows
    // at once would fail the comparison.
    const auto focused = [&] {
        QStringList names;
        for (int index = 0; index < rows->childCount(); ++index) {
            if (rows->child(index)->state().focused)
                names << rows->child(index)->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(focused(), QStringList{"Films"});
    // From row 0 the keys lead to rows 1, 2 and back to 1; the accessible focus must have moved by
    // the time each key press returns.
    for (const auto& [key, row] : {std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_Down, 2}, std::pair{Qt::Key_Up, 1}}) {
        SCOPED_TRACE(row);
        test::pressKey(key);
        EXPECT_EQ(focused(), QStringList{titles()[row]});
    }
    // The keyboard elsewhere: no row has it.
    dialog->editButton()->setFocus(Qt::TabFocusReason);
    // The view still has a current row, so a row's focused state must also depend on the view
    // having the keyboard.
    EXPECT_TRUE(focused().isEmpty());
}
