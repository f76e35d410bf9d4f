/*
 * Sends keys and clicks to a small window and checks which widget carries the focus ring and where
 * the ring's pixels fall. Form builds the window and registers the ring settings of its widgets;
 * each test then shows it, moves the keyboard about and compares object names. The focused widget
 * and the ringed one are checked separately, because a widget can have the keyboard without a ring
 * or hand its ring to another. The steps of the first test share one form, each starting where the
 * last one ended, so their order matters.
 */
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"

#include "support/Keyboard.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>

using namespace lumivast;
using namespace lumivast::test;
using platform::FocusRing;

namespace {

// A button that paints itself, as the program's styled buttons do.
class PaintedButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Draws no sign of focus of its own, so a highlight at its edge can only come from the ring.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 96, 223)); }
};

// A dark form: a frameless field inside an outlined box, a desktop button, a painted button and a
// slider, in that Tab order.
struct Form {
    // Only the window is owned here. The widgets below become its children once the layouts take
    // them, and are deleted with it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* box = new QWidget;
    QLineEdit* field = new QLineEdit(box);
    QPushButton* button = new QPushButton(QStringLiteral("Desktop"));
    PaintedButton* painted = new PaintedButton;
    QSlider* slider = new QSlider(Qt::Horizontal);

    Form()
    {
        // ringedName returns these object names, and the tables of expected results spell them
        // out.
        window->setObjectName("window");
        box->setObjectName("box");
        field->setObjectName("field");
        button->setObjectName("button");
        painted->setObjectName("painted");
        slider->setObjectName("slider");
        QPalette dark = window->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::Highlight, QColor(10, 132, 255));
        window->setPalette(dark);
        window->setAutoFillBackground(true);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(10, 0, 10, 0);
        boxLayout->addWidget(field);
        field->setFrame(false);
        box->setFixedSize(240, 36);
        painted->setFixedSize(96, 32);
        // While the field has the keyboard, the ring goes around the box, and ringedWidget reports
        // the box rather than the field.
        FocusRing::setTarget(field, box);
        FocusRing::setCornerRadius(painted, 6);
        auto* layout = new QVBoxLayout(window.get());
        // The casts give the braced list a single element type; with mixed pointer types it would
        // not compile.
        for (QWidget* widget : {box, static_cast<QWidget*>(button), static_cast<QWidget*>(painted), static_cast<QWidget*>(slider)})
            layout->addWidget(widget);
        window->resize(300, 220);
    }
};

// Names the widget the ring is drawn around, which is not necessarily the one with the keyboard.
// The placeholder keeps a null pointer from being read when there is no ring.
QString ringedName()
{
    const QWidget* ringed = FocusRing::ringedWidget();
    return ringed ? ringed->objectName() : QStringLiteral("(none)");
}

} // namespace

TEST(FocusRing, showsAroundWhatHasTheKeyboardOnlyWhileTheUserWorksByKeys)
{
    ScopedFocusRing ring;
    Form form;
    ASSERT_TRUE(showActive(form.window.get()));
    // This reason is not a keyboard one, so the first step expects focus without a ring.
    form.field->setFocus(Qt::OtherFocusReason);

    struct Step {
        const char* what;
        std::function<void()> act;
        QString focus;
        QString ringed;
    };
    // Clicking the button moves the focus there without a ring; Ctrl+L then leaves the focus alone
    // and brings the ring back. The slider is last in Tab order, so Shift+Tab from the field wraps
    // round to it and Tab wraps back.
    const Step steps[] = {
        {"the program gives the field the keyboard", [] {}, "field", "(none)"},
        {"Tab", [] { pressKey(Qt::Key_Tab); }, "button", "button"},
        {"Tab to a button that paints itself", [] { pressKey(Qt::Key_Tab); }, "painted", "painted"},
        {"Tab", [] { pressKey(Qt::Key_Tab); }, "slider", "slider"},
        {"an arrow keeps it", [] { pressKey(Qt::Key_Right); }, "slider", "slider"},
        {"a click on the field", [&] { QTest::mouseClick(form.field, Qt::LeftButton); }, "field", "(none)"},
        {"typing is no keyboard navigation", [&] { QTest::keyClicks(form.field, "abc"); }, "field", "(none)"},
        {"Shift+Tab goes round to the slider", [] { pressKey(Qt::Key_Backtab, Qt::ShiftModifier); }, "slider", "slider"},
        {"Tab: the field's ring is its box", [] { pressKey(Qt::Key_Tab); }, "field", "box"},
        {"a click on a button", [&] { QTest::mouseClick(form.button, Qt::LeftButton); }, "button", "(none)"},
        {"a shortcut is a key", [] { pressKey(Qt::Key_L, Qt::ControlModifier); }, "button", "button"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(focusName(), step.focus);
        EXPECT_EQ(ringedName(), step.ringed);
    }

    // The ring lies just inside its target's edge, in the palette's highlight.
    pressKey(Qt::Key_Tab);
    // The last step left the keyboard on the desktop button, so one Tab leads here. The pixel
    // checks below mean nothing unless this holds.
    ASSERT_EQ(ringedName(), "painted");
    form.window->repaint();
    const QImage picture = form.window->grab().toImage();
    picture.save(QDir(testArtifactsFolder("widgets")).filePath("FocusRing-painted-button.png"));
    const QRect painted = form.painted->geometry();
    // Sampled halfway along the edge, clear of the corners rounded by a radius of 6. Widget
    // coordinates are used as picture pixels, which presumes a device pixel ratio of 1.
    EXPECT_EQ(QColor(picture.pixel(painted.left() + 1, painted.center().y())), QColor(10, 132, 255));
    EXPECT_EQ(QColor(picture.pixel(painted.center().x(), painted.top() + 1)), QColor(10, 132, 255));
    EXPECT_EQ(QColor(picture.pixel(painted.center())), QColor(0, 96, 223)) << "the button's face stays as it is";
    EXPECT_EQ(QColor(picture.pixel(painted.left() - 2, painted.center().y())), QColor(30, 30, 30)) << "nothing outside it";
}

TEST(FocusRing, followsItsWidgetAndLeavesWithTheKeyboard)
{
    ScopedFocusRing ring;
    Form form;
    // A widget that shows its keyboard itself gets no ring.
    FocusRing::setDrawnByWidget(form.slider);
    ASSERT_TRUE(showActive(form.window.get()));
    form.button->setFocus(Qt::OtherFocusReason);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(ringedName(), "painted");
    // The ring is a child widget of the one it surrounds, so its geometry is in that widget's
    // coordinates and can be compared with rect() directly.
    const QWidget* drawn = form.painted->findChild<QWidget*>("focusRing");
    ASSERT_NE(drawn, nullptr);

    form.painted->setFixedSize(120, 40);
    // Lets posted layout events run, so that both rectangles are compared once they have settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn->geometry(), form.painted->rect()) << "it grows with its widget";

    // Qt takes the focus away from a widget that is hidden. Where it goes next is left open; it
    // just may not stay here, and neither may the ring.
    form.painted->hide();
    EXPECT_NE(focusName(), "painted");
    EXPECT_NE(ringedName(), "painted");

    // In the first test an arrow key on the slider kept its ring, so its absence here is down to
    // setDrawnByWidget.
    form.slider->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(focusName(), "slider");
    EXPECT_EQ(ringedName(), "(none)");
}
