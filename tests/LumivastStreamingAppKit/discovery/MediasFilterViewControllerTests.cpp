#include "LumivastStreamingAppKit/discovery/MediasFilterViewController.h"

#include "LumivastStreamingAppKit/discovery/MediasFilterGenresCollectionViewitem.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/DoubleSlider.h"

#include "../widgets/ControlEvents.h"
#include "RecordingMediasFilterDelegates.h"
#include "support/EventLoop.h"
#include "support/StubTavrinClient.h"
#include "support/TestArtifacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace lumivast;
using namespace lumivast::tavrin;
using lumivast::platform::Property;
using lumivast::test::RecordingMediasFilterUpdater;
using lumivast::test::runMainQueueUntil;
using lumivast::test::StubTavrinClient;

namespace {

// Builds a new filter on every call, so a test can change its copy and still compare against an
// untouched default.
MediasFilter defaultFilter()
{
    return MediasFilter::defaultFilter(StubTavrinClient());
}

// The discovery page the sheet is laid over; it puts its own filter button in the toolbar.
class StandInPage : public QWidget, public ToolbarItemProvider {
public:
    // The button starts without a parent. The selector's toolbar layout adopts it once the page's
    // items are shown.
    StandInPage() : filterButton(new QPushButton(QStringLiteral(" Filter")))
    {
        // A plain child widget paints its palette's Window colour only with this switched on;
        // without it the grey set below would not show.
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(0x3a, 0x3a, 0x3a));
        setPalette(palette);
    }
    // The toolbar may be gone with its window first, taking the button along.
    ~StandInPage() override { delete filterButton.data(); }
    QList<QAbstractButton*> rightBarButtonItems() const override { return {filterButton}; }

    // A guarded pointer turns null when the toolbar deletes the button first, and the destructor
    // then deletes null, which does nothing. A plain pointer would be deleted twice in that order.
    QPointer<QPushButton> filterButton;
};

// The channel selector around the page: a toolbar over its container. Its router part shows the
// buttons of whichever controller becomes visible, as the selector's router does.
class StandInSelector : public PresentationAnimatorDelegate {
public:
    StandInSelector()
    {
        window.resize(900, 780);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        toolbar = new QWidget(&window);
        toolbar->setFixedHeight(44);
        toolbar->setAutoFillBackground(true);
        QPalette palette = toolbar->palette();
        palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
        toolbar->setPalette(palette);
        toolbarLayout = new QHBoxLayout(toolbar);
        page = new StandInPage;
        layout->addWidget(toolbar);
        // The stretch gives the page all the height under the toolbar: 780 - 44 = 736 at the
        // opening size. The sheet's expected height is worked out from this.
        layout->addWidget(page, 1);
        showToolbarOf(page);
        window.show();
        window.activateWindow();
    }

    void presentationAnimatorDidPresent(QWidget* controller) override { showToolbarOf(controller); }
    // The controller named here is the one that comes back into view, not the sheet that leaves:
    // after a dismissal the toolbar is expected to show the page's button again.
    void presentationAnimatorWillDismiss(QWidget* controller) override { showToolbarOf(controller); }

    // "left | right" by title, as the toolbar shows them now.
    QString toolbarTitles() const
    {
        // Trimming removes the leading space of the page's button text, so an empty left side and
        // that one button read as " | Filter".
        auto titles = [](const QList<QAbstractButton*>& buttons) {
            QStringList list;
            for (QAbstractButton* button : buttons)
                list.append(button->text().trimmed());
            return list.join(' ');
        };
        return titles(left) + " | " + titles(right);
    }

    QWidget window;
    QWidget* toolbar;
    QHBoxLayout* toolbarLayout;
    StandInPage* page;
    // Plain pointers to buttons that belong to the provider shown last. They must still exist at
    // the next change of toolbar, which hides them and takes them out.
    QList<QAbstractButton*> left;
    QList<QAbstractButton*> right;

private:
    // Swaps the toolbar's contents in three steps: release the old buttons, empty the layout, then
    // add the new provider's buttons to the left and right of a stretch. The old ones have to go
    // first, because left and right are overwritten on the way.
    void showToolbarOf(QWidget* controller)
    {
        // The toolbar lays the buttons out but never owns them.
        for (QAbstractButton* button : left + right) {
            toolbarLayout->removeWidget(button);
            button->hide();
            // Adding a button to the layout made the toolbar its parent. Undoing that keeps the
            // toolbar from deleting a button that its provider still holds.
            button->setParent(nullptr);
        }
        // The buttons' own layout items went with removeWidget, so what is left here is the
        // stretch from the previous call. Without this, stretches would pile up with each change.
        while (QLayoutItem* item = toolbarLayout->takeAt(0))
            delete item;
        // Casts across from QWidget to a separate base class, which needs the runtime check. A
        // controller that is no provider, or a null one, gives null and leaves the toolbar without
        // buttons.
        auto* provider = dynamic_cast<ToolbarItemProvider*>(controller);
        left = provider ? provider->leftBarButtonItems() : QList<QAbstractButton*>();
        right = provider ? provider->rightBarButtonItems() : QList<QAbstractButton*>();
        for (QAbstractButton* button : left) {
            toolbarLayout->addWidget(button);
            button->show();
        }
        toolbarLayout->addStretch(1);
        for (QAbstractButton* button : right) {
            toolbarLayout->addWidget(button);
            button->show();
        }
    }
};

// The discovery screen's coordinator: opens the sheet through its factory and drops the sheet's
// coordinator when it finishes.
struct StandInDiscovery : MediasFilterViewControllerCoordinatorDelegate {
    explicit StandInDiscovery(QStringList& log) : log(log) {}

    std::optional<MediasFilter> defaultMediasFilter() override
    {
        // Logged so that a test can tell that a reset asked for the default and did nothing else
        // outside the sheet.
        log.append("default");
        return defaultFilter;
    }
    void mediasFilterCoordinatorDidFinish(MediasFilterViewControllerCoordinator* finished) override
    {
        log.append("finished");
        EXPECT_EQ(finished, coordinator.get());
        // This may release the last owner of the coordinator, so nothing after it may use
        // finished. The identity check stands before it for that reason.
        if (dropsFinishedCoordinator)
            coordinator.reset();
    }

    // Refers to the list in Sheet, which has to outlive this object.
    QStringList& log;
    // The leading :: is needed: inside the struct the bare name means this member, not the free
    // function. A test may empty it to stand for a page with no default.
    std::optional<MediasFilter> defaultFilter = ::defaultFilter();
    // Switched off by the test that starts the same coordinator again after it has finished.
    bool dropsFinishedCoordinator = true;
    std::shared_ptr<MediasFilterViewControllerCoordinator> coordinator;
};

// The complete setting for one test. Each instance has its own window, coordinator, event list and
// updater, so cases run in a loop do not affect one another.
struct Sheet {
    explicit Sheet(MediasFilter applied = defaultFilter())
    {
        auto factory = std::make_shared<LVMediasFilterControllerFactory>(selector.page, selector.weakReference(), applied,
                                                                         userChannelsResultsOnly, updater);
        discovery.coordinator = std::make_shared<MediasFilterViewControllerCoordinator>(factory);
        discovery.coordinator->setDelegate(discovery.weakReference());
        discovery.coordinator->start();
        // The cast is unchecked and relies on this factory making a MediasFilterViewController. It
        // comes after start, which puts the sheet on screen.
        controller = static_cast<MediasFilterViewController*>(discovery.coordinator->viewController());
        // The sheet fades in through its parent, the layer between it and the page. Waiting for an
        // alpha of 1 as well as visibility keeps clicks and saved pictures from meeting a sheet
        // that is still appearing.
        EXPECT_TRUE(runMainQueueUntil([&] {
            return controller->isVisible() && platform::viewAlpha(controller->parentWidget()) == 1;
        }));
    }

    // Valid only while the sheet exists. After Apply with the usual settings the sheet is deleted
    // from the event loop, so tests look at the guarded pointer itself from then on.
    MediasFilterViewController& view() { return *controller; }
    // Reads the filter as it is being edited. What has been sent out is in the updater's applied
    // list instead.
    const MediasFilter& workingCopy() { return controller->viewModel()->mediasFilter(); }

    // Uses key events rather than setText, so the field reacts as it does to a user. The old text
    // is deleted as a step of its own, so that an empty text still clears the field. The editing
    // is left open: the caller decides whether Return, Tab or a change of focus ends it.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Eight pixels from the left edge falls on the mark of a check box or radio button. The middle
    // of a wide one could lie right of its text, where Qt does not take the click.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }

    void save(const QString& name)
    {
        // Grabs the whole window, toolbar included. The result of saving is not checked, so a
        // picture that cannot be written fails no test.
        selector.window.grab().save(QDir(test::testArtifactsFolder("discovery")).filePath(name));
    }

    QStringList events;
    // The channels check box writes here at the click, apart from the filter, so Cancel and Reset
    // do not bring the old value back.
    Property<bool> userChannelsResultsOnly{true};
    std::shared_ptr<RecordingMediasFilterUpdater> updater = std::make_shared<RecordingMediasFilterUpdater>(events);
    StandInSelector selector;
    StandInDiscovery discovery{events};
    // Guarded, so it turns null when the sheet is deleted instead of pointing at freed memory.
    QPointer<MediasFilterViewController> controller;
};

// A filter from 1990 to 2010.
MediasFilter nineties()
{
    // Both years lie strictly inside the default range. A field put back to its year in force
    // shows 1990 or 2010 and cannot be mistaken for one set to a bound.
    MediasFilter filter = defaultFilter();
    filter.releaseYearFrom = 1990;
    filter.releaseYearUntil = 2010;
    return filter;
}

} // namespace

TEST(MediasFilterViewController, isPresentedOverThePageWithItsButtonsInTheToolbar)
{
    Sheet sheet;
    MediasFilterViewController& view = sheet.view();
    EXPECT_EQ(view.parentWidget()->parentWidget(), sheet.selector.page) << "laid over the page, dimmed";
    // With the page 736 high the sheet is 736 - 70 = 666 high. It starts 2 below the page's top,
    // which leaves 68 free under it.
    EXPECT_EQ(view.geometry(), QRect(0, 2, sheet.selector.page->width(), sheet.selector.page->height() - 70));
    EXPECT_EQ(sheet.selector.toolbarTitles(), "Cancel | Reset Apply");
    EXPECT_EQ(view.cancelButton()->size(), QSize(80, 30));
    EXPECT_EQ(view.resetButton()->size(), QSize(70, 30));
    EXPECT_EQ(view.applyButton()->size(), QSize(70, 30));

    // The default filter, control by control.
    const QString thisYear = QString::number(currentCalendarYear());
    EXPECT_EQ(view.releaseYearFromTextField()->text(), "1900");
    EXPECT_EQ(view.releaseYearUntilTextField()->text(), thisYear);
    EXPECT_EQ(view.doubleSlider()->minValue(), 1900);
    EXPECT_EQ(view.doubleSlider()->maxValue(), currentCalendarYear());
    EXPECT_EQ(view.doubleSlider()->firstValue(), 1900);
    EXPECT_EQ(view.doubleSlider()->secondValue(), currentCalendarYear());
    EXPECT_EQ(view.imdbSlider()->value(), 0);
    EXPECT_EQ(view.imdbLabel()->text(), "0");
    EXPECT_TRUE(view.popularRadioButton()->isChecked());
    EXPECT_FALSE(view.newMediaRadioButton()->isChecked());
    EXPECT_TRUE(view.allMediaTypesRadioButton()->isChecked());
    EXPECT_TRUE(view.userChannelsOnlyCheckbox()->isChecked());
    EXPECT_EQ(view.userChannelsOnlyCheckbox()->text(), "Only movies in my Channel");
    // With every genre on there is nothing left to select, so this button is off while its
    // opposite is on.
    EXPECT_FALSE(view.selectAllGenresButton()->isEnabled());
    EXPECT_TRUE(view.clearSelectGernesButton()->isEnabled());

    // Every genre shows, three to a row, none cut off.
    ASSERT_EQ(view.genreItems().size(), 18);
    for (int item = 0; item < view.genreItems().size(); ++item) {
        SCOPED_TRACE(item);
        MediasFilterGenresCollectionViewitem* cell = view.genreItems()[item];
        // Shown as named: an ampersand is no shortcut mark.
        EXPECT_EQ(cell->mediasFilterGenre()->text(), QString(justWatchGenres()[item].name).replace("&", "&&"));
        EXPECT_TRUE(cell->mediasFilterGenre()->isChecked());
        // 140 x 18 at the least, in columns and rows 6 apart.
        EXPECT_GE(cell->width(), 140);
        EXPECT_GE(cell->height(), 18);
        // Each cell is compared with the head of its column and the first cell of its row. Item 7
        // must share its x with item 1 (7 % 3) and its y with item 6 (7 - 1).
        const QRect columnTop = view.genreItems()[item % 3]->geometry();
        const QRect rowStart = view.genreItems()[item - item % 3]->geometry();
        EXPECT_EQ(cell->x(), columnTop.x());
        EXPECT_EQ(cell->y(), rowStart.y());
        // QRect's right and bottom name the last pixel inside, hence the + 1: a cell at x 0 that
        // is 140 wide ends at 139, so its neighbour starts at 146 or later. The gap between
        // columns is a minimum, while the gap between rows must be exactly 6.
        if (item % 3 > 0)
            EXPECT_GE(cell->x(), view.genreItems()[item - 1]->geometry().right() + 1 + 6);
        if (item >= 3)
            EXPECT_EQ(cell->y(), view.genreItems()[item - 3]->geometry().bottom() + 1 + 6);
        EXPECT_TRUE(view.genreCollectionView()->rect().contains(cell->geometry()));
        EXPECT_TRUE(cell->isVisible());
    }
    // The checks in the loop place the cells inside their collection only. This one maps the
    // collection into the sheet's coordinates and places it inside the sheet, so at this size the
    // genres show without scrolling.
    EXPECT_TRUE(view.rect().contains(QRect(view.genreCollectionView()->mapTo(&view, QPoint()),
                                           view.genreCollectionView()->size())));
    sheet.save("MediasFilterSheet-default.png");
}

namespace {

// The controls a user sees and clicks on the sheet: every button, field, slider and label.
QList<QWidget*> sheetControls(MediasFilterViewController& view)
{
    QList<QWidget*> controls;
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        // A scroll bar is a QAbstractSlider too and would be counted as a control below.
        // Visibility is asked relative to the sheet, so hidden controls drop out whatever the
        // state of the windows around it.
        if (qobject_cast<QScrollBar*>(widget) || !widget->isVisibleTo(&view))
            continue;
        if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSlider*>(widget)
            || qobject_cast<QLabel*>(widget) || qobject_cast<DoubleSlider*>(widget))
            controls << widget;
    }
    return controls;
}

QString controlName(const QWidget* widget)
{
    // The shown text comes first because it is what a reader of a failure recognises. Fields,
    // sliders and buttons without text fall back to their object name.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
        return label->text();
    return widget->objectName();
}

// Every pair of controls that share pixels, by name; none when the layout holds.
QStringList overlappingControls(MediasFilterViewController& view)
{
    // Compares each pair once, since b starts after a: 36 controls make 36 * 35 / 2 = 630 pairs.
    const QList<QWidget*> controls = sheetControls(view);
    QStringList overlaps;
    for (int a = 0; a < controls.size(); ++a) {
        // The controls have different parents, so their own positions cannot be compared. Both
        // rectangles are mapped into the sheet's coordinates first.
        const QRect first(controls[a]->mapTo(&view, QPoint()), controls[a]->size());
        for (int b = a + 1; b < controls.size(); ++b) {
            const QRect second(controls[b]->mapTo(&view, QPoint()), controls[b]->size());
            // Controls that merely touch do not count: one covering x 0 to 9 and the next starting
            // at 10 share no pixel.
            if (first.intersects(second))
                overlaps << controlName(controls[a]) + " over " + controlName(controls[b]);
        }
    }
    return overlaps;
}

} // namespace

TEST(MediasFilterViewController, noControlLiesOverAnotherWhateverTheSheetsSize)
{
    {
        SCOPED_TRACE("on its own, at its own size and at the smallest it allows");
        QStringList events;
        auto viewModel = std::make_shared<MediasFilterViewControllerViewModel>(defaultFilter(), Property<bool>(false),
                                                                                 std::make_shared<RecordingMediasFilterUpdater>(events));
        MediasFilterViewController view(viewModel);
        // The three sizes are read before the first resize, so a layout changed by one pass does
        // not alter the sizes of the next.
        for (const QSize size : {view.sizeHint(), view.minimumSizeHint(), view.minimumSize()}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
            view.resize(size);
            view.show();
            // The scroll area sizes its page once the page's layout has told it what it needs.
            lumivast::test::runMainQueueFor(50);
            EXPECT_EQ(sheetControls(view).size(), 18 + 18) << "18 genres and the other controls";
            EXPECT_EQ(overlappingControls(view), QStringList());
        }
    }
    // The smallest window asks the sheet to make do with 300 - 44 - 70 = 186 of height. Its
    // controls may then scroll out of view but must not be pushed over each other.
    for (const QSize window : {QSize(900, 780), QSize(594, 640), QSize(594, 480), QSize(480, 300)}) {
        SCOPED_TRACE(QStringLiteral("presented in a selector of %1 x %2").arg(window.width()).arg(window.height()).toStdString());
        Sheet sheet;
        sheet.selector.window.resize(window);
        // Waits until the sheet has followed the page to its new size. Measuring earlier could
        // judge the old layout, so a timeout ends the test here.
        ASSERT_TRUE(runMainQueueUntil([&] { return sheet.view().height() == sheet.selector.page->height() - 70; }));
        EXPECT_EQ(overlappingControls(sheet.view()), QStringList());
        if (window == QSize(594, 480))
            sheet.save("MediasFilterSheet-short.png");
    }
}

namespace {

// Where a control draws its text: beside a check box's or radio button's mark, inside a label's
// margins, inside a button's border.
QRect textRoom(QWidget* control)
{
    // box stays null for a radio button, which still enters this branch. The choice further down
    // uses that to ask for the right kind of contents.
    if (auto* box = qobject_cast<QCheckBox*>(control); box || qobject_cast<QRadioButton*>(control)) {
        auto* button = static_cast<QAbstractButton*>(control);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        // How much room the mark and its spacing take depends on the style and the font, so the
        // style is asked instead of taking off a fixed width.
        return button->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
    }
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // One pixel of border on each side: a button of 80 x 30 has 78 x 28 for its text.
    return control->rect().adjusted(1, 1, -1, -1);
}

// Each text of the sheet and its toolbar buttons that does not fit where it is drawn, with the
// room it needed and had; none when every text shows whole.
QStringList cutTexts(MediasFilterViewController& view)
{
    QList<QWidget*> controls;
    for (QWidget* widget : view.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&view) && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget)))
            controls << widget;
    }
    // These three sit in the selector's toolbar while the sheet is shown, so the search through
    // the sheet's children does not find them.
    controls << view.cancelButton() << view.resetButton() << view.applyButton();
    QStringList cut;
    for (QWidget* control : controls) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            text = button->text();
        else
            text = static_cast<QLabel*>(control)->text();
        // As shown: "&&" draws one ampersand.
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        // A control without visible text has nothing that could be cut.
        if (text.trimmed().isEmpty())
            continue;
        // Measured as one line in the control's own font. A label that wrapped its text over
        // several lines would be reported here for its full width.
        const QFontMetrics metrics(control->font());
        const QRect room = textRoom(control);
        const int width = metrics.horizontalAdvance(text);
        if (width > room.width() || metrics.height() > room.height())
            cut << QStringLiteral("\"%1\" needs %2 x %3 in %4 x %5")
                       .arg(text)
                       .arg(width)
                       .arg(metrics.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    return cut;
}

// The application's font at another size for the scope, as the desktop's font setting makes it.
class ScopedApplicationFont {
public:
    // The font in force is kept before the change and put back at the end of the scope, also when
    // an assertion leaves the test early.
    explicit ScopedApplicationFont(int points) : m_original(QApplication::font())
    {
        QFont font = m_original;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~ScopedApplicationFont() { QApplication::setFont(m_original); }
    // A copy would put the original font back when the first of the two ends, while the other is
    // still meant to be in force.
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont m_original;
};

} // namespace

TEST(MediasFilterViewController, noTextIsCutAtTheDesktopsFontSizes)
{
    for (const int points : {9, 10, 11, 12}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        // Stands before the sheet on purpose: the widgets are built with this font, and they are
        // gone again before the old one is restored.
        const ScopedApplicationFont font(points);
        Sheet sheet;
        // The channel selector's size.
        sheet.selector.window.resize(594, 610);
        runMainQueueUntil([&] { return sheet.view().height() == sheet.selector.page->height() - 70; });
        // Gives the scroll area time to size its contents after the sheet itself has its final
        // height.
        lumivast::test::runMainQueueFor(50);
        EXPECT_EQ(cutTexts(sheet.view()), QStringList());
        EXPECT_EQ(overlappingControls(sheet.view()), QStringList());
        // A maximum of 0 means that there is nothing to scroll to sideways. Scrolling up and down
        // is allowed at this size.
        EXPECT_EQ(sheet.view().scrollArea()->horizontalScrollBar()->maximum(), 0) << "the controls' right edge lies out of view";
        if (points == 12)
            sheet.save("MediasFilterSheet-12pt.png");
    }
}

TEST(MediasFilterViewController, tabGoesThroughTheControlsInTheOrderTheyStand)
{
    Sheet sheet;
    MediasFilterViewController& view = sheet.view();
    // What Tab reaches after the first year field, in the sheet's own controls.
    QList<QWidget*> stops;
    // The focus chain is a ring through the whole window, toolbar and page included, so the walk
    // ends when it is back at the first year field. The condition in the loop keeps what Tab would
    // really stop at inside the sheet.
    for (QWidget* next = view.releaseYearFromTextField()->nextInFocusChain(); next != view.releaseYearFromTextField();
         next = next->nextInFocusChain()) {
        if (view.isAncestorOf(next) && next->isVisibleTo(&view) && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus))
            stops << next;
    }
    // Read as the sheet is laid out: the years, the genres' buttons and the genres row by row,
    // the rating, then the listing.
    QList<QWidget*> expected{view.releaseYearUntilTextField(), view.clearSelectGernesButton()};
    for (MediasFilterGenresCollectionViewitem* cell : view.genreItems())
        expected << cell->mediasFilterGenre();
    expected << view.imdbSlider() << view.popularRadioButton();
    // Turns widgets into object name plus button text, so that a failed comparison prints readable
    // names instead of addresses.
    const auto names = [](const QList<QWidget*>& widgets) {
        std::vector<std::string> named;
        for (QWidget* widget : widgets) {
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            named.push_back((widget->objectName() + (button ? u' ' + button->text() : QString())).toStdString());
        }
        return named;
    };
    // Only as many stops as are listed are compared: 2 + 18 + 2 = 22. The button that selects all
    // genres is not among them because it is disabled while every genre is on.
    EXPECT_EQ(names(stops.mid(0, expected.size())), names(expected));
}

TEST(MediasFilterViewController, aClickOnEveryGenreOfAShortSheetTogglesIt)
{
    Sheet sheet;
    sheet.selector.window.resize(594, 480);
    MediasFilterViewController& view = sheet.view();
    ASSERT_TRUE(runMainQueueUntil([&] { return view.height() == sheet.selector.page->height() - 70; }));
    for (int item = 0; item < view.genreItems().size(); ++item) {
        SCOPED_TRACE(item);
        QCheckBox* box = view.genreItems()[item]->mediasFilterGenre();
        // At this window size the sheet is only 480 - 44 - 70 = 366 high, so a genre may have to
        // be scrolled into view before it can be clicked.
        if (view.scrollArea())
            view.scrollArea()->ensureWidgetVisible(box);
        QCoreApplication::processEvents();
        // Where the user would click: the box's middle, as the window finds it.
        const QPoint inWindow = box->mapTo(&sheet.selector.window, QPoint(8, box->height() / 2));
        // childAt returns the topmost widget at the point. Anything lying over the box shows up
        // here, even though an event sent straight to the box would still have reached it.
        EXPECT_EQ(sheet.selector.window.childAt(inWindow), box);
        QWidget* underPointer = sheet.selector.window.childAt(inWindow);
        ASSERT_TRUE(underPointer);
        // The click goes to whatever the window found at that point, in that widget's own
        // coordinates, as a real click would.
        QTest::mouseClick(underPointer, Qt::LeftButton, {}, underPointer->mapFrom(&sheet.selector.window, inWindow));
        EXPECT_FALSE(sheet.workingCopy().mediaGenres[item].isSelected) << "switched off";
        EXPECT_FALSE(box->isChecked());
    }
    sheet.save("MediasFilterSheet-short-genres-off.png");
}

TEST(MediasFilterViewController, yearBoundsAtTheEndsOf64BitsOpenWithTheKnobsOnTheSlider)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    // Bounds and years are given separately, so a row can place the years outside the bounds or
    // turn the bounds around. In the second row the distance between the bounds does not fit in 64
    // bits, so subtracting them as integers would overflow.
    struct Row {
        const char* name;
        qint64 minimumYear, maximumYear, from, until;
    };
    const Row rows[] = {
        {"the largest year as the upper bound", 1900, largest, 1990, largest},
        {"the outermost years as bounds", smallest, largest, smallest, largest},
        {"years far outside the bounds", 1900, 2026, -10863, 99999},
        {"reversed bounds with years past both", 2026, 1900, 5000, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MediasFilter filter = defaultFilter();
        filter.minimumReleaseYear = row.minimumYear;
        filter.maximumReleaseYear = row.maximumYear;
        filter.releaseYearFrom = row.from;
        filter.releaseYearUntil = row.until;
        Sheet sheet(filter);
        MediasFilterViewController& view = sheet.view();
        DoubleSlider* slider = view.doubleSlider();
        // Both edges of each knob have to be on the slider; otherwise the user could not take hold
        // of it.
        for (const QXCustomKnob* knob : {slider->leftKnob(), slider->rightKnob()}) {
            EXPECT_GE(knob->x(), 0);
            EXPECT_LE(knob->x() + knob->width(), slider->width());
        }
        // Both the fields and the slider hand years on within what a year can be.
        sheet.type(view.releaseYearFromTextField(), "2000");
        // Losing the focus ends the editing, so the typed year is handled before the drag begins.
        view.releaseYearFromTextField()->clearFocus();
        // The drag follows the typing, so the fields are checked after both ways of changing a
        // year have been used on the same extreme bounds.
        const QPoint start = slider->rightKnob()->geometry().center();
        test::mouse(slider, QEvent::MouseButtonPress, start);
        test::mouse(slider, QEvent::MouseMove, start - QPoint(10, 0));
        test::mouse(slider, QEvent::MouseButtonRelease, start - QPoint(10, 0));
        EXPECT_TRUE(yearNumber(view.releaseYearFromTextField()->text()));
        EXPECT_TRUE(yearNumber(view.releaseYearUntilTextField()->text()));
    }
}

TEST(MediasFilterViewController, aTypedYearIsTakenOrRestoredWhenEditingEnds)
{
    // The highest year accepted moves with the calendar, so the cases at the upper edge are built
    // from it: this year is taken, the next one is refused.
    const qint64 lastYear = currentCalendarYear();
    enum Field { from, until };
    enum Ending { byReturn, byLeaving };
    // The shown text and the years in force are listed apart because they can differ. A number
    // that is refused for its range is put back, so 1899 turns into 1990 again. A text that is no
    // 64-bit number, such as 19a5, stays in the field while the filter keeps 1990.
    struct Case {
        const char* name;
        Field field;
        QString typed;
        Ending ending;
        QString shown;
        qint64 workingFrom;
        qint64 workingUntil;
    };
    // The sheet opens on 1990 to 2010.
    const Case cases[] = {
        {"an earlier start", from, "1995", byReturn, "1995", 1995, 2010},
        {"a start written with a plus", from, "+1995", byReturn, "1995", 1995, 2010},
        {"a start below the lowest year", from, "1899", byReturn, "1990", 1990, 2010},
        {"a start after the end", from, "2011", byReturn, "1990", 1990, 2010},
        {"a start with letters stays as typed", from, "19a5", byReturn, "19a5", 1990, 2010},
        {"an empty start stays empty", from, "", byReturn, "", 1990, 2010},
        {"a start taken when the field is left", from, "2001", byLeaving, "2001", 2001, 2010},
        {"a later end", until, "2015", byReturn, "2015", 1990, 2015},
        {"the last year as the end", until, QString::number(lastYear), byReturn, QString::number(lastYear), 1990, lastYear},
        {"an end beyond the highest year", until, QString::number(lastYear + 1), byReturn, "2010", 1990, 2010},
        {"an end before the start", until, "1989", byLeaving, "2010", 1990, 2010},
        {"an end beyond 64 bits stays as typed", until, "99999999999999999999", byReturn, "99999999999999999999", 1990, 2010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case, so that a year taken in one does not become the start of the
        // next.
        Sheet sheet(nineties());
        MediasFilterViewController& view = sheet.view();
        QLineEdit* field = c.field == from ? view.releaseYearFromTextField() : view.releaseYearUntilTextField();
        QLineEdit* other = c.field == from ? view.releaseYearUntilTextField() : view.releaseYearFromTextField();
        // A field gets the focus, and later loses it, only in the active window. Without this wait
        // the cases that end by leaving the field could pass or fail by timing.
        ASSERT_TRUE(runMainQueueUntil([&] { return view.isActiveWindow(); }));

        sheet.type(field, c.typed);
        if (c.ending == byReturn)
            QTest::keyClick(field, Qt::Key_Return);
        else
            other->setFocus();
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(sheet.workingCopy().releaseYearFrom, c.workingFrom);
        EXPECT_EQ(sheet.workingCopy().releaseYearUntil, c.workingUntil);
        // The knobs show the years in force.
        EXPECT_EQ(view.doubleSlider()->firstValue(), c.workingFrom);
        EXPECT_EQ(view.doubleSlider()->secondValue(), c.workingUntil);
    }
}

TEST(MediasFilterViewController, draggingTheRangeSliderWritesBothYearsOnEveryStep)
{
    Sheet sheet(nineties());
    MediasFilterViewController& view = sheet.view();
    DoubleSlider* slider = view.doubleSlider();
    ASSERT_TRUE(runMainQueueUntil([&] { return view.isActiveWindow(); }));
    // Leaves an unfinished year in the end field and the focus in it. The drag has to end that
    // editing and replace the text, not take 20 as a year.
    sheet.type(view.releaseYearUntilTextField(), "20");
    ASSERT_TRUE(view.releaseYearUntilTextField()->hasFocus());

    const QPoint start = slider->leftKnob()->geometry().center();
    test::mouse(slider, QEvent::MouseButtonPress, start);
    // Four steps of 8 pixels end at 32, the point where the button is released, so the release
    // adds no further movement.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        test::mouse(slider, QEvent::MouseMove, start + QPoint(8 * step, 0));
        // The slider's values have fractions and years do not. They are cut, not rounded: 1996.7
        // would count as 1996.
        const qint64 first = qint64(std::trunc(slider->firstValue()));
        const qint64 second = qint64(std::trunc(slider->secondValue()));
        // Since the value is cut to a whole year, the first 8 pixels already have to move the knob
        // to 1991 or beyond.
        EXPECT_GT(first, 1990);
        EXPECT_EQ(view.releaseYearFromTextField()->text(), QString::number(first));
        EXPECT_EQ(view.releaseYearUntilTextField()->text(), QString::number(second));
        EXPECT_EQ(sheet.workingCopy().releaseYearFrom, first);
        EXPECT_EQ(sheet.workingCopy().releaseYearUntil, second);
        EXPECT_FALSE(view.releaseYearUntilTextField()->hasFocus()) << "the year field's editing ended";
    }
    test::mouse(slider, QEvent::MouseButtonRelease, start + QPoint(32, 0));
    // Shows that the unfinished 20 never reached the working copy, and that dragging one knob
    // leaves the other year alone.
    EXPECT_EQ(sheet.workingCopy().releaseYearUntil, 2010) << "the end knob did not move";
}

TEST(MediasFilterViewController, clicksEditTheCopyAndApplySendsItThenCloses)
{
    Sheet sheet;
    MediasFilterViewController& view = sheet.view();
    QCheckBox* comedy = view.genreItems()[2]->mediasFilterGenre();

    // Starting from no genre makes the two that are clicked on afterwards the only ones selected
    // in the filter that is sent.
    sheet.click(view.clearSelectGernesButton());
    EXPECT_TRUE(view.selectAllGenresButton()->isEnabled());
    EXPECT_FALSE(view.clearSelectGernesButton()->isEnabled());
    for (MediasFilterGenresCollectionViewitem* cell : view.genreItems())
        EXPECT_FALSE(cell->mediasFilterGenre()->isChecked());

    sheet.click(comedy);
    EXPECT_TRUE(comedy->isChecked());
    // With some genres on and some off, both buttons have something to do, so both are enabled.
    EXPECT_TRUE(view.selectAllGenresButton()->isEnabled());
    EXPECT_TRUE(view.clearSelectGernesButton()->isEnabled());
    sheet.click(view.genreItems()[5]->mediasFilterGenre());

    sheet.click(view.newMediaRadioButton());
    EXPECT_FALSE(view.popularRadioButton()->isChecked());
    sheet.click(view.tvShowTypeRadioButton());
    EXPECT_FALSE(view.allMediaTypesRadioButton()->isChecked());

    view.imdbSlider()->setFocus();
    // Three pages of 10 and one single step make 31. The slider counts tenths, so the label reads
    // 3.1.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view.imdbSlider(), Qt::Key_PageUp);
    QTest::keyClick(view.imdbSlider(), Qt::Key_Right);
    EXPECT_EQ(view.imdbSlider()->value(), 31);
    EXPECT_EQ(view.imdbLabel()->text(), "3.1");

    sheet.click(view.userChannelsOnlyCheckbox());
    EXPECT_FALSE(sheet.userChannelsResultsOnly.value()) << "at the click, before any Apply";

    sheet.type(view.releaseYearFromTextField(), "1970");
    // Tab ends the editing (Return would too, and apply: it is the sheet's default button).
    QTest::keyClick(view.releaseYearFromTextField(), Qt::Key_Tab);
    EXPECT_TRUE(sheet.events.isEmpty()) << "nothing leaves the sheet before Apply";
    sheet.save("MediasFilterSheet-edited.png");

    sheet.click(view.applyButton());
    EXPECT_EQ(sheet.events, (QStringList{"update", "finished"}));
    ASSERT_EQ(sheet.updater->applied.size(), 1);
    MediasFilter expected = defaultFilter();
    // Items 2 and 5 were clicked, and their genres carry the ids 3 and 6. The expected filter is
    // built from the default and not read from the sheet, so an edit that got lost shows up.
    for (MediaFilterGenre& genre : expected.mediaGenres)
        genre.isSelected = genre.genre.id == 3 || genre.genre.id == 6;
    expected.filterFetchType = DiscoverableMediaFetchType::newMedias;
    expected.mediaType = MediaType::tvshows;
    // The second scoring entry is the one that the sheet's rating slider edits.
    expected.scoringFilter[1].minimumScoringValue = 3.1;
    expected.releaseYearFrom = 1970;
    EXPECT_EQ(sheet.updater->applied[0], expected);

    EXPECT_EQ(sheet.selector.toolbarTitles(), " | Filter") << "the page's buttons are back";
    // The delegate dropped its pointer during the click on Apply. The sheet itself goes later,
    // from the event loop, hence the wait on the next line.
    EXPECT_EQ(sheet.discovery.coordinator, nullptr);
    EXPECT_TRUE(runMainQueueUntil([&] { return test::deletedLater(sheet.controller); }));
}

TEST(MediasFilterViewController, cancelSendsNothingButTheChannelsCheckBoxHasTakenEffect)
{
    Sheet sheet(nineties());
    MediasFilterViewController& view = sheet.view();
    // Every genre is already on, so this button is disabled and the click changes nothing. The
    // next click switches the first genre off.
    sheet.click(view.selectAllGenresButton());
    sheet.click(view.genreItems()[0]->mediasFilterGenre());
    sheet.click(view.movieTypeRadioButton());
    sheet.click(view.userChannelsOnlyCheckbox());

    sheet.click(view.cancelButton());
    // No "update" stands before it: the edits above stay in the working copy and are dropped with
    // the sheet.
    EXPECT_EQ(sheet.events, QStringList{"finished"});
    EXPECT_TRUE(sheet.updater->applied.isEmpty());
    EXPECT_FALSE(sheet.userChannelsResultsOnly.value());
    EXPECT_EQ(sheet.selector.toolbarTitles(), " | Filter");
}

TEST(MediasFilterViewController, resetShowsTheDefaultInEveryControlAndKeepsTheSheetOpen)
{
    // Differs from the default in years, listing, media type, rating and one genre, so a control
    // that Reset forgot keeps a value the checks below reject.
    MediasFilter applied = nineties();
    applied.filterFetchType = DiscoverableMediaFetchType::newMedias;
    applied.mediaType = MediaType::movie;
    applied.scoringFilter[1].minimumScoringValue = 6.5;
    applied.mediaGenres[1].isSelected = false;
    Sheet sheet(applied);
    MediasFilterViewController& view = sheet.view();
    EXPECT_EQ(view.imdbLabel()->text(), "6.5");
    EXPECT_FALSE(view.genreItems()[1]->mediasFilterGenre()->isChecked());
    sheet.click(view.userChannelsOnlyCheckbox());

    sheet.click(view.resetButton());
    const QString thisYear = QString::number(currentCalendarYear());
    EXPECT_EQ(view.releaseYearFromTextField()->text(), "1900");
    EXPECT_EQ(view.releaseYearUntilTextField()->text(), thisYear);
    EXPECT_EQ(view.doubleSlider()->firstValue(), 1900);
    EXPECT_EQ(view.doubleSlider()->secondValue(), currentCalendarYear());
    EXPECT_TRUE(view.popularRadioButton()->isChecked());
    EXPECT_TRUE(view.allMediaTypesRadioButton()->isChecked());
    EXPECT_EQ(view.imdbSlider()->value(), 0);
    EXPECT_EQ(view.imdbLabel()->text(), "0");
    for (MediasFilterGenresCollectionViewitem* cell : view.genreItems())
        EXPECT_TRUE(cell->mediasFilterGenre()->isChecked());
    EXPECT_FALSE(view.selectAllGenresButton()->isEnabled());
    EXPECT_FALSE(view.userChannelsOnlyCheckbox()->isChecked()) << "not part of the filter";
    // Compares the filter behind the controls as a whole, so a reset that only repainted them
    // would fail.
    EXPECT_EQ(sheet.workingCopy(), defaultFilter());

    // One request for the default and nothing more: Reset neither sends the filter nor finishes
    // the coordinator.
    EXPECT_EQ(sheet.events, QStringList{"default"});
    EXPECT_EQ(sheet.selector.toolbarTitles(), "Cancel | Reset Apply");
    EXPECT_TRUE(view.isVisible());
}

TEST(MediasFilterViewControllerCoordinator, aSecondStartShowsTheSameSheetAgain)
{
    Sheet sheet;
    sheet.discovery.dropsFinishedCoordinator = false;
    const std::shared_ptr<MediasFilterViewControllerCoordinator> coordinator = sheet.discovery.coordinator;
    sheet.click(sheet.view().newMediaRadioButton());
    sheet.click(sheet.view().cancelButton());
    // Waits for the sheet to be really gone, so the wait after the second start cannot be met by
    // the first showing.
    ASSERT_TRUE(runMainQueueUntil([&] { return !sheet.view().isVisible(); }));
    EXPECT_EQ(sheet.selector.toolbarTitles(), " | Filter");

    coordinator->start();
    EXPECT_EQ(coordinator->viewController(), sheet.controller.data());
    EXPECT_TRUE(runMainQueueUntil([&] { return sheet.view().isVisible(); }));
    // The choice made before Cancel is still there, which shows that the second start reuses the
    // sheet's state and does not begin with the applied filter again.
    EXPECT_TRUE(sheet.view().newMediaRadioButton()->isChecked()) << "the same view model";
    EXPECT_EQ(sheet.selector.toolbarTitles(), "Cancel | Reset Apply");
    EXPECT_TRUE(coordinator->childCoordinators.isEmpty());
}

TEST(MediasFilterViewControllerCoordinator, withoutADelegateResetDoesNothingAndDismissStillCloses)
{
    Sheet sheet(nineties());
    const std::shared_ptr<MediasFilterViewControllerCoordinator> coordinator = sheet.discovery.coordinator;
    // Clears the delegate while the sheet is open. There is then nobody to ask for a default, so
    // the call below returns nothing.
    coordinator->setDelegate({});
    EXPECT_EQ(coordinator->defaultMediasFilter(), std::nullopt);

    sheet.click(sheet.view().resetButton());
    // Without a default to show, Reset leaves the years as they were; the lowest year, 1900, would
    // mean that it had made one up.
    EXPECT_EQ(sheet.view().releaseYearFromTextField()->text(), "1990");
    sheet.click(sheet.view().cancelButton());
    // Both "default" and "finished" are written by the delegate that was removed. The toolbar
    // still changes back because the selector is told about the dismissal by another way.
    EXPECT_TRUE(sheet.events.isEmpty());
    EXPECT_EQ(sheet.selector.toolbarTitles(), " | Filter");
}

TEST(MediasFilterViewController, withoutAViewModelTheControlsDoNothing)
{
    MediasFilterViewController view(nullptr);
    EXPECT_TRUE(view.genreItems().isEmpty());
    // The handlers are called directly, and getting through them without a crash is most of the
    // test. The two toolbar lists are still expected to hold their one and two buttons.
    view.applyButtonClicked();
    view.cancelButtonClicked();
    view.resetButtonClicked();
    view.doubleSliderDidChange();
    view.releaseYearFromTextDidChange("1999");
    QTest::mouseClick(view.popularRadioButton(), Qt::LeftButton);
    EXPECT_EQ(view.leftBarButtonItems().size(), 1);
    EXPECT_EQ(view.rightBarButtonItems().size(), 2);
}

TEST(MediasFilterViewController, deletedWhileAYearIsBeingTypedLeavesItsViewModelAlone)
{
    // The focus leaves a year field while the sheet is torn down, after its view model is gone;
    // under the address sanitizer a late call into it aborts the test.
    enum Field { from, until };
    struct Case {
        const char* name;
        Field field;
        bool ownWindow;
    };
    const Case cases[] = {
        {"the start, inside a window", from, false},
        {"the end, inside a window", until, false},
        {"the start, as its own window", from, true},
        {"the end, as its own window", until, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList events;
        auto updater = std::make_shared<RecordingMediasFilterUpdater>(events);
        auto viewModel = std::make_shared<MediasFilterViewControllerViewModel>(nineties(), Property<bool>(false), updater);
        // Watches the view model without owning it, so the test can tell when it is destroyed.
        std::weak_ptr<MediasFilterViewControllerViewModel> released = viewModel;
        auto window = std::make_unique<QWidget>();
        // Moving the pointer in leaves the test without a share of its own. The check for expiry
        // after the deletion depends on that: a copy kept here would hold the view model alive.
        auto* view = new MediasFilterViewController(std::move(viewModel), c.ownWindow ? nullptr : window.get());
        // As its own window the sheet is shown directly; otherwise the window around it is shown
        // and the sheet appears as its child.
        QWidget* shown = c.ownWindow ? static_cast<QWidget*>(view) : window.get();
        shown->show();
        shown->activateWindow();
        ASSERT_TRUE(runMainQueueUntil([&] { return view->isActiveWindow(); }));
        QLineEdit* field = c.field == from ? view->releaseYearFromTextField() : view->releaseYearUntilTextField();
        field->setFocus();
        // One key starts an edit that nothing finishes, so the year is still open when the sheet
        // is deleted.
        QTest::keyClick(field, Qt::Key_Backspace);
        ASSERT_TRUE(field->hasFocus());

        // Deleting the sheet while its field has the focus makes the focus leave in the middle of
        // the destruction, which is the moment under test.
        delete view;
        EXPECT_TRUE(released.expired());
        // The half-typed year must not be sent to the updater on the way out either.
        EXPECT_TRUE(updater->applied.isEmpty());
        // The sheet took itself out of its parent when it was deleted, so the window can go
        // afterwards without deleting it a second time.
        window.reset();
    }
}

// Every control of the filter sheet reads by a name with its role: the genres, both year fields,
// the sliders and the buttons.
TEST(MediasFilterViewController, aScreenReaderReadsEveryControlOfTheSheet)
{
    Sheet sheet;
    sheet.selector.window.setAccessibleName(QStringLiteral("Channels"));
    QWidget* root = &sheet.selector.window;
    const test::AccessibilityFaults faults = test::accessibilityFaults(root);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
}
