/*
 * Draws the program's controls, list texts, menus, tooltips and windows over a simulated light
 * desktop, then judges them by the pixels grabbed and, for whole windows, by their palettes too.
 * Each test puts a ScopedApplicationLook in place before it makes the widgets it judges, since
 * that object applies the light desktop first and the program's look over it. The test of controls
 * crosses a table of kinds with a list of dark grounds: a row makes its widget, says where to read
 * it once it is laid out, and names the contrast it needs. The test of windows drives the running
 * application from one window to the next and hands each to the same check. Pictures are saved
 * among the test artifacts in several of the tests, so that a failed number can be compared with
 * what was drawn.
 */
#include "AppCoordinatorFixture.h"
#include "ApplicationLookFixture.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"

#include "LumivastStreamingAppKit/playback/ContentSettingsViewController.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/DoubleSlider.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// How a part of a control is read: its outer band (an edge around what may hold text), or all of it.
enum class Reading { edge, whole };

// A control of one kind, the part of it that shows where it is (in the control's coordinates),
// and what that part stands against: the ground it lies on, or a point of the control's own fill
// (a title on a button).
struct ControlKind {
    const char* name;
    // Runs once for each ground, so it has to return a new widget without a parent; the test's
    // layout then takes it over.
    std::function<QWidget*()> make;
    // Asked only after the host is shown, because the answer depends on the size the layout gave
    // the control and on the style in use.
    std::function<QRect(QWidget&)> part;
    Reading reading;
    double needed; // 3 for an edge or a mark, 4.5 for text
    // Left empty, the ground is a pixel in the host's margin. Text inside a filled control needs a
    // point here, in the control's coordinates, that no letter covers.
    std::function<QPoint(QWidget&)> groundAt = {};
};

// The outer band of a rectangle, two pixels wide: where its edge is drawn.
QList<QRect> band(const QRect& rect)
{
    // QRect's bottom() and right() name the last row and column inside it, hence the step back by
    // one. For a button of 84 by 22 at the origin, bottom() is 21, so the lower strip starts at 20
    // and covers rows 20 and 21; the right one covers columns 82 and 83. The strips overlap at the
    // corners, which does no harm to a maximum.
    return {QRect(rect.left(), rect.top(), rect.width(), 2), QRect(rect.left(), rect.bottom() - 1, rect.width(), 2),
            QRect(rect.left(), rect.top(), 2, rect.height()), QRect(rect.right() - 1, rect.top(), 2, rect.height())};
}

// Asks the widget's own style where it draws the box or circle, so that the label beside it is not
// measured: the text alone could reach 3:1 and hide a mark that can't be seen.
QRect indicator(QWidget& widget, QStyle::SubElement element)
{
    QStyleOptionButton option;
    option.initFrom(&widget);
    return widget.style()->subElementRect(element, &option, &widget);
}

// Fills by hand what the slider's own initStyleOption would, as that method is protected. The
// style computes the groove and handle from these values, so one left out would move the rectangle
// away from what is on the screen.
QStyleOptionSlider sliderOption(QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    // The rule for a horizontal slider, which is what the table makes. Left to right and not
    // inverted gives false != false, so the minimum is at the left; a right-to-left layout gives
    // false != true and turns it round.
    option.upsideDown = slider.invertedAppearance() != (slider.layoutDirection() == Qt::RightToLeft);
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    return option;
}

// The groove beyond the handle of a slider at its minimum: the part that is not filled.
QRect grooveBeyondHandle(QWidget& widget)
{
    // The cast is unchecked: only rows whose make returns a QSlider may use this function.
    auto& slider = static_cast<QSlider&>(widget);
    const QStyleOptionSlider option = sliderOption(slider);
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // Starts four pixels past the handle and stops two short of the groove's end, to keep the
    // handle's edge and the groove's rounded or framed end out of the reading. With the handle
    // ending at x = 10 and the groove at 239, columns 14 to 237 are read. A slider away from its
    // minimum would have a shorter stretch here, or none at its maximum.
    return QRect(QPoint(handle.right() + 4, groove.top()), QPoint(groove.right() - 2, groove.bottom()));
}

// The knob's rectangle at the slider's present value. The cast asks for a QSlider, as in
// grooveBeyondHandle.
QRect sliderHandle(QWidget& widget)
{
    auto& slider = static_cast<QSlider&>(widget);
    const QStyleOptionSlider option = sliderOption(slider);
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
}

// Finds the movable part of a scroll bar through its style, so that it holds for the application's
// style as well as for a sheet set on the bar itself. Needs a QScrollBar.
QRect scrollHandle(QWidget& widget)
{
    auto& bar = static_cast<QScrollBar&>(widget);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    // Names all parts of the bar as present, so the style lays out the handle among the others as
    // it does when it paints the whole bar.
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// The label has no parent; the caller adds it to a layout, whose widget then owns and deletes it.
QLabel* textLabel(const QString& text, const style::SheetRule& look)
{
    auto* label = new QLabel(text);
    style::apply(*label, look);
    return label;
}

// Without a sheet the bar keeps what the application's look gives it, so the two rows that use
// this compare the general bar with the grid's own.
QScrollBar* scrollBar(std::optional<style::ScrollBarSheet> sheet)
{
    auto* bar = new QScrollBar(Qt::Vertical);
    // The range is wider than nothing and the page step smaller than the whole, which leaves a
    // handle that covers only part of the track: 100 of 400 + 100, a fifth where a style draws it
    // in proportion.
    bar->setRange(0, 400);
    bar->setPageStep(100);
    bar->setFixedSize(14, 120);
    if (sheet)
        style::apply(*bar, *sheet);
    return bar;
}

// Built on the first call and kept, so that repeated calls give the same rows in the same order.
// The test relies on this when it pairs the widgets it made with their rows by index.
const QList<ControlKind>& controlKinds()
{
    static const QList<ControlKind> kinds = {
        {"an unticked check box", [] { return new QCheckBox("Keep the window on top"); },
         [](QWidget& w) { return indicator(w, QStyle::SE_CheckBoxIndicator); }, Reading::whole, 3},
        {"a ticked check box",
         [] {
             auto* box = new QCheckBox("Keep playing when hidden");
             box->setChecked(true);
             return box;
         },
         [](QWidget& w) { return indicator(w, QStyle::SE_CheckBoxIndicator); }, Reading::whole, 3},
        {"a radio button", [] { return new QRadioButton("Movies"); },
         [](QWidget& w) { return indicator(w, QStyle::SE_RadioButtonIndicator); }, Reading::whole, 3},
        {"a chosen radio button",
         [] {
             auto* button = new QRadioButton("Series");
             button->setChecked(true);
             return button;
         },
         [](QWidget& w) { return indicator(w, QStyle::SE_RadioButtonIndicator); }, Reading::whole, 3},
        {"a field's edge",
         [] {
             auto* field = new QLineEdit("1990");
             field->setFixedWidth(64);
             return field;
         },
         [](QWidget& w) { return w.rect(); }, Reading::edge, 3},
        {"a field's placeholder",
         [] {
             // Left without text, or the placeholder would not be drawn. The width of 160 leaves
             // room after the short word: the ground is read at x = 154, in the field's own fill,
             // while the part leaves out four pixels on each side so that the frame can't pass for
             // text.
             auto* field = new QLineEdit;
             field->setPlaceholderText("Name");
             field->setFixedWidth(160);
             return field;
         },
         [](QWidget& w) { return w.rect().adjusted(4, 4, -4, -4); }, Reading::whole, 4.5,
         [](QWidget& w) { return QPoint(w.width() - 6, w.height() / 2); }},
        {"a slider's groove",
         [] {
             // The value stays at the minimum, as grooveBeyondHandle needs, which leaves the
             // unfilled groove to be read. The ticks are drawn outside the groove's rectangle.
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setTickInterval(10);
             slider->setTickPosition(QSlider::TicksBelow);
             slider->setFixedWidth(240);
             return slider;
         },
         grooveBeyondHandle, Reading::whole, 3},
        {"a slider's knob",
         [] {
             // Half way along, so the knob has groove on both sides and is clear of the ends.
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             slider->setFixedWidth(240);
             return slider;
         },
         sliderHandle, Reading::whole, 3},
        {"a filter panel's level slider",
         [] {
             // The part is given in plain numbers for this width: columns 120 to 179 of 200, over
             // the full height. Change the width and the rectangle has to change with it.
             auto* slider = new CustomSliderCell;
             slider->setRange(0, 100);
             slider->setFixedWidth(200);
             return slider;
         },
         [](QWidget& w) { return QRect(120, 0, 60, w.height()); }, Reading::whole, 3},
        {"a range slider's line",
         [] {
             // At 240 wide the part is 160 wide, columns 40 to 199, which leaves 40 pixels out at
             // each end.
             auto* slider = new DoubleSlider;
             slider->setFixedSize(240, 20);
             return slider;
         },
         [](QWidget& w) { return QRect(40, 0, w.width() - 80, w.height()); }, Reading::whole, 3},
        {"a push button's edge", [] { return new QPushButton("OK"); }, [](QWidget& w) { return w.rect(); }, Reading::edge, 3},
        {"a push button's title", [] { return new QPushButton("Cancel"); }, [](QWidget& w) { return w.rect().adjusted(4, 4, -4, -4); },
         Reading::whole, 4.5, [](QWidget& w) { return QPoint(6, w.height() / 2); }},
        {"an outlined button", [] {
             auto* button = new CustomBorderedButton;
             button->setText("Select All");
             button->setFixedSize(84, 22);
             return button;
         },
         [](QWidget& w) { return w.rect(); }, Reading::edge, 3},
        {"the Edit button", [] {
             auto* button = new EditButton;
             button->setText("Edit");
             button->setFixedSize(66, 30);
             return button;
         },
         [](QWidget& w) { return w.rect(); }, Reading::edge, 3},
        {"a scroll bar's handle", [] { return scrollBar(std::nullopt); }, scrollHandle, Reading::whole, 3},
        {"a grid's light scroll bar", [] { return scrollBar(style::scrollBar::light()); }, scrollHandle, Reading::whole, 3},
        {"body text", [] { return new QLabel("Picture-in-picture follows across workspaces"); },
         [](QWidget& w) { return w.rect(); }, Reading::whole, 4.5},
        {"secondary text", [] { return textLabel("https://second.example/", style::historyRow().secondary); },
         [](QWidget& w) { return w.rect(); }, Reading::whole, 4.5},
    };
    return kinds;
}

struct Surface {
    const char* name;
    QColor colour;
};

} // namespace

// Each kind of control the program shows in its dark look, on each of the dark grounds it lies
// on: its edge (or its mark) at 3:1 at least against the ground, its text at 4.5:1, measured in
// the pixels drawn.
TEST(ApplicationLook, everyKindOfControlStandsOutFromEachDarkGroundItLiesOn)
{
    // Declared ahead of the hosts, so they are built under the look and are gone before the old
    // style and palette come back.
    ScopedApplicationLook look;
    const Surface surfaces[] = {
        {"deep", style::palette::deepBackground()},
        {"page", style::palette::pageBackground()},
        {"raised", style::palette::raisedBackground()},
    };
    for (const Surface& surface : surfaces) {
        // Names the ground in a failure's message; together with the trace of the control's name
        // below it tells which pairing failed.
        SCOPED_TRACE(surface.name);
        // As the program's panels and sheets set their palette, on the ground of the row.
        QWidget host;
        QPalette palette = style::vibrantDarkAppearance();
        // A palette holds separate colours for the three groups, and which one is drawn depends on
        // whether the window has the focus. Setting the ground in all of them makes the result
        // independent of that.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Window, surface.colour);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        // The margin also keeps the pixel at (2, 2) free of controls: it is the ground that most
        // rows are compared with.
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        QList<QWidget*> controls;
        for (const ControlKind& kind : controlKinds()) {
            QWidget* control = kind.make();
            // Aligned left, a control keeps its own width instead of being stretched over the
            // column. The layout makes the host its parent, so it is deleted with the host at the
            // end of the round.
            column->addWidget(control, 0, Qt::AlignLeft);
            controls << control;
        }
        host.resize(320, host.sizeHint().height());
        host.show();
        // Laying out and polishing are finished only once the window is really shown; rectangles
        // asked for earlier could be out of date.
        ASSERT_TRUE(runMainQueueUntil([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }));
        runMainQueueFor(50);
        // Widget coordinates are used as pixel coordinates from here on, which holds while the
        // device pixel ratio is 1.
        const QImage picture = host.grab().toImage();
        picture.save(QDir(testArtifactsFolder("lifecycle")).filePath(QStringLiteral("controls-on-the-%1.png").arg(surface.name)));
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const ControlKind& kind = controlKinds()[i];
            QWidget& control = *controls[i];
            SCOPED_TRACE(kind.name);
            // The row's rectangle and point are relative to the control, the picture to the host;
            // this offset brings them together.
            const QPoint origin = control.mapTo(&host, QPoint(0, 0));
            const QRect part = kind.part(control).translated(origin);
            const QColor ground = picture.pixelColor(kind.groundAt ? kind.groundAt(control) + origin : QPoint(2, 2));
            // The strongest pixel counts, not the mean, because smoothed letters and thin lines
            // are mostly blends with the ground. It starts at 1, the ratio of equal colours, so a
            // part that lies outside the picture or is empty fails instead of passing.
            double strongest = 1;
            for (const QRect& piece : kind.reading == Reading::edge ? band(part) : QList<QRect>{part})
                strongest = std::max(strongest, strongestContrast(picture, piece, ground));
            // An expectation rather than an assertion, so one weak control does not keep the rest
            // from being measured.
            EXPECT_GE(strongest, kind.needed) << "against " << ground.name().toStdString();
        }
    }
}

// The texts of the lists and rows that have grounds of their own.
TEST(ApplicationLook, theListsTextsReadOnTheirOwnGrounds)
{
    ScopedApplicationLook look;
    // Pairs a text's rule with the ground of the list it belongs to. Where the style gives only a
    // colour, the row adds the pixel size, as size affects how much of a letter reaches its full
    // colour.
    const struct {
        const char* name;
        style::SheetRule text;
        QColor ground;
    } cases[] = {
        {"a local file's detail", {.text = style::files().detail, .fontPixelSize = 12}, style::files().dialogBackground},
        {"a missing folder's name", {.text = style::files().missingTitle, .fontPixelSize = 13}, style::files().dialogBackground},
        {"a visit's address", style::historyRow().secondary, style::recents().background},
        {"no visits yet", style::recents().empty, style::recents().background},
        {"a web suggestion's search term", style::suggestionList().autocompleteTerm, style::suggestionList().autocompleteBackground},
        {"a title's year in the suggestions", {.text = style::movieSuggestion().releaseYear, .fontPixelSize = 12},
         style::suggestionList().background},
        {"a section of the add-channel sheet", {.text = style::channelSheet().sectionTitle, .fontPixelSize = 12},
         style::channelSheet().background},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QWidget host;
        QPalette palette = host.palette();
        // Without a colour group the call sets the ground for all of them, focused or not.
        palette.setColor(QPalette::Window, row.ground);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        QLabel* label = textLabel("Wednesday 16 December, folder Films", row.text);
        column->addWidget(label);
        host.show();
        ASSERT_TRUE(runMainQueueUntil([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }));
        const QImage picture = host.grab().toImage();
        // The pixel near the corner stands for the ground, outside the label's letters; the
        // label's geometry is already in the host's coordinates, as it is a direct child.
        EXPECT_GE(strongestContrast(picture, label->geometry(), picture.pixelColor(1, 1)), 4.5);
    }
}

// A menu of the program: its entries, and the chosen one, read at 4.5:1.
TEST(ApplicationLook, aMenusEntriesReadAndItsChosenEntryToo)
{
    ScopedApplicationLook look;
    QMenu menu;
    menu.addAction("New Window");
    QAction* chosen = menu.addAction("New Tab");
    menu.addSeparator();
    menu.addAction("Open File…");
    // popup() returns at once, where exec() would wait for a choice and hold up the test.
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(runMainQueueUntil([&] { return menu.isVisible(); }));
    // Highlights the entry without a mouse, whose position the test does not control.
    menu.setActiveAction(chosen);
    runMainQueueFor(50);
    const QImage picture = menu.grab().toImage();
    picture.save(QDir(testArtifactsFolder("lifecycle")).filePath("menu.png"));
    const QRect plain = menu.actionGeometry(menu.actions().front());
    const QRect highlighted = menu.actionGeometry(chosen);
    // Each entry is compared with a pixel of its own row, two in from the left, because the chosen
    // row has a fill of its own: light text may stand out from the menu's ground and still be lost
    // on the highlight.
    EXPECT_GE(strongestContrast(picture, plain, picture.pixelColor(plain.left() + 2, plain.center().y())), 4.5);
    EXPECT_GE(strongestContrast(picture, highlighted, picture.pixelColor(highlighted.left() + 2, highlighted.center().y())), 4.5);
    EXPECT_LT(meanBrightness(picture), 90) << "a dark menu";
}

TEST(ApplicationLook, aTooltipReadsUnderALightDesktopThemesTooltipColours)
{
    // A light theme gives tooltips their own colours, apart from the application's palette:
    // dark text on mid-grey.
    const QPalette before = QToolTip::palette();
    // ScopedApplicationLook puts back only the application's style and palette, so the tooltips'
    // palette needs its own way back. Being declared first, this guard runs after the look has
    // gone, also when an assertion ends the test early.
    const auto restore = qScopeGuard([&] { QToolTip::setPalette(before); });
    QPalette desktopTips = lightDesktopPalette();
    desktopTips.setColor(QPalette::ToolTipBase, QColor(118, 118, 118));
    // By the fixture's formulas these two greys have luminances of about 0.013 and 0.181, so their
    // contrast is 0.231 / 0.063, about 3.7:1. That is under the 4.5 asked for below, so the test
    // fails if the desktop's tooltip colours stay in force.
    desktopTips.setColor(QPalette::ToolTipText, QColor(30, 30, 30));
    QToolTip::setPalette(desktopTips);
    // Comes after the tooltip palette is set, so that the look is applied over the desktop's
    // colours, as at a real start.
    ScopedApplicationLook look;

    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QToolTip::showText(owner.mapToGlobal(QPoint(20, 20)), QStringLiteral("Wayland does not let a program do that."), &owner);
    // The label goes by itself a while later.
    QPointer<QWidget> tip;
    // Qt offers no access to the tooltip's widget, a private class, so it is looked for by class
    // name among the visible top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    const QImage picture = tip->grab().toImage();
    picture.save(QDir(testArtifactsFolder("lifecycle")).filePath("tooltip.png"));
    // Three pixels off each side leave out the frame, which might contrast well where the text
    // does not. The corner of what remains is the tooltip's fill.
    const QRect inside = tip->rect().adjusted(3, 3, -3, -3);
    EXPECT_GE(strongestContrast(picture, inside, picture.pixelColor(inside.topLeft())), 4.5);
    QToolTip::hideText();
}

// ---- every window of the program under a light desktop ------------------------------------------

namespace {

class ApplicationLookWindowsTest : public AppCoordinatorFixture {
protected:
    void SetUp() override
    {
        // Before the program's first window, as at its start.
        look = std::make_unique<ScopedApplicationLook>();
        AppCoordinatorFixture::SetUp();
    }
    // Undoes SetUp in reverse: the application's fixture is taken down while the look still holds,
    // and the process's own style returns last.
    void TearDown() override
    {
        AppCoordinatorFixture::TearDown();
        look.reset();
    }

    std::shared_ptr<OnBoardingWindowCoordinator> onBoarding() const
    {
        return firstCoordinatorOfType<OnBoardingWindowCoordinator>(app->childCoordinators());
    }

    // A pointer, so that SetUp and TearDown decide when the look begins and ends rather than the
    // construction of the fixture.
    std::unique_ptr<ScopedApplicationLook> look;
};

// Gives the first visible pop-up, or null. Menus have this window type too, so an open one has to
// be hidden before another pop-up is looked for.
QWidget* shownPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Popup)
            return widget;
    }
    return nullptr;
}

} // namespace

// The onboarding, a main window, its channel selector, the preferences, a menu, a message box,
// a pop-up and a picture-in-picture window, all made while the desktop's palette and style are
// light ones: each takes the program's dark palette (dark grounds, light texts, its selection
// colour) and looks dark.
TEST_F(ApplicationLookWindowsTest, everyWindowTheProgramMakesIsDarkUnderALightDesktop)
{
    const QPalette program = style::applicationPalette();
    // A window with a page in it is pictured by its bars; a picture-in-picture window is all page.
    const auto checkWindow = [&](const QString& name, QWidget* window, QWidget* pictured) {
        SCOPED_TRACE(name.toStdString());
        // An assertion inside this lambda leaves only the lambda: the failure is recorded and the
        // test goes on with the next window.
        ASSERT_TRUE(window);
        const QPalette palette = window->palette();
        // Lightness runs from 0 to 255. The light desktop's button colour, 239 in all channels, is
        // far above the limit of 70, so a window that kept the desktop's palette is caught even if
        // a style sheet paints it dark.
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase, QPalette::ToolTipBase})
            EXPECT_LT(palette.color(QPalette::Active, role).lightness(), 70) << "a dark ground, role " << int(role);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                                               QPalette::PlaceholderText, QPalette::HighlightedText})
            EXPECT_GT(palette.color(QPalette::Active, role).lightness(), 130) << "a light text, role " << int(role);
        EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), program.color(QPalette::Active, QPalette::Highlight));
        // Null means that the palette alone is judged.
        if (!pictured)
            return;
        runMainQueueFor(50);
        const QImage picture = pictured->grab().toImage();
        // Spaces in the name become hyphens: "main window" is saved as
        // light-desktop-main-window.png.
        picture.save(QDir(testArtifactsFolder("lifecycle")).filePath(QStringLiteral("light-desktop-%1.png").arg(name).replace(u' ', u'-')));
        EXPECT_LT(meanBrightness(picture), 90) << "looks dark";
    };

    makeApp();
    app->start();
    ASSERT_TRUE(onBoarding());
    QWidget* onboarding = windowOf(*onBoarding());
    ASSERT_TRUE(runMainQueueUntil([&] { return onboarding->isVisible(); }));
    checkWindow("onboarding", onboarding, onboarding);

    const auto main = openLoadedWindow();
    QWidget* window = windowOf(*main);
    ASSERT_TRUE(activate(window));
    checkWindow("main window", window, window->findChild<QWidget*>(QStringLiteral("appWindowToolbar")));

    app->showGlobalPreferences(GlobalPreferenceTab::general);
    QWidget* preferences = nullptr;
    // Found by elimination: the child coordinator's window that is neither the main one nor the
    // onboarding. Another window opened earlier in this test would have to be left out here as
    // well.
    for (const auto& child : app->childCoordinators()) {
        if (auto* candidate = windowOf(*child); candidate && candidate != window && candidate != onboarding)
            preferences = candidate;
    }
    ASSERT_TRUE(preferences);
    ASSERT_TRUE(runMainQueueUntil([&] { return preferences->isVisible(); }));
    checkWindow("preferences", preferences, preferences);

    ASSERT_TRUE(activate(window));
    app->openLocation();
    const auto selector = main->channelSelectorCoordinator();
    ASSERT_TRUE(selector && selector->isOpen());
    ASSERT_TRUE(runMainQueueUntil([&] { return selector->selectorWindow()->isVisible(); }));
    checkWindow("channel selector", selector->selectorWindow(), selector->selectorWindow());
    selector->stop();

    // The menu bar's Channels menu.
    QMenu* menu = mainMenu.menu("Channels");
    ASSERT_TRUE(menu);
    // An entry is added so that the menu has a row to draw.
    if (menu->actions().isEmpty())
        menu->addAction("Channel 1");
    menu->popup(window->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(runMainQueueUntil([&] { return menu->isVisible(); }));
    checkWindow("menu", menu, menu);
    // Hidden now, since shownPopup() would otherwise find this menu in place of the filters.
    menu->hide();

    platform::NotificationCenter center;
    // Watches a notification centre made for this test, declared first so that it outlives the
    // alerts. The function supplies the main window when it is asked for one.
    StorageFailureAlerts alerts([window] { return window; }, center);
    center.post(platform::StorageFailure::notificationName(), nullptr,
                platform::StorageFailure::userInfo("Channels and saved titles", "The disk is full.", false));
    // The box is looked up by the same text the notification carried, so the two strings must stay
    // equal.
    QMessageBox* box = alerts.alert("Channels and saved titles");
    ASSERT_TRUE(box);
    ASSERT_TRUE(runMainQueueUntil([&] { return box->isVisible(); }));
    checkWindow("message box", box, box);
    box->close();

    ASSERT_TRUE(activate(window));
    auto* filters = window->findChild<QAbstractButton*>(QStringLiteral("contentSettingsButton"));
    ASSERT_TRUE(filters);
    filters->click();
    // The pop-up is recognised by type alone, which works because the menu was hidden and the
    // message box is not of that type.
    ASSERT_TRUE(runMainQueueUntil([&] { return shownPopup() != nullptr; }));
    checkWindow("filters pop-up", shownPopup(), shownPopup());
    shownPopup()->close();

    const auto services = main->appWindowControllerFactory()->appWindowControllerServiceFactory();
    services->pipService()->togglePIP(PIPMode::theater);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip) && windowOf(*pip)->isVisible(); }));
    // No picture is taken: this window is all page, so its brightness would tell of the page and
    // not of the program's look.
    checkWindow("picture-in-picture", windowOf(*pip), nullptr);
}
