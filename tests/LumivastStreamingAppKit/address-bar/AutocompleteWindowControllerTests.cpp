/*
 * Checks where the autocomplete results window opens, what closes it and which presses still reach
 * their target. Two pure functions give the position and the height; the other tests call begin
 * with a field and cancelSuggestions on a controller, with real windows on screen. While the
 * window is shown, the controller watches presses and loss of activation, and both watches must
 * end when it closes. Activation, moves and resizes are settled by the window system, so the tests
 * wait for them before they judge a result.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"

#include "LumivastStreamingAppKit/address-bar/AutocompletableTextField.h"
#include "support/EventLoop.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <vector>

using namespace lumivast;
using lumivast::test::runMainQueueUntil;

namespace {

// Every press a widget receives, whoever it is.
class PressLog : public QObject {
public:
    // A filter on the application sees events for the objects of the whole program before they are
    // delivered. That lets the log notice a press without knowing in advance which widget will get
    // it.
    PressLog() { qApp->installEventFilter(this); }
    ~PressLog() override { qApp->removeEventFilter(this); }

    std::vector<QWidget*> receivers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            // The native window that takes the press first is a QWindow and not a QWidget, so it
            // is not recorded. A press stopped at that stage therefore leaves the list empty,
            // which is how the tests tell swallowed from delivered.
            if (auto* widget = qobject_cast<QWidget*>(watched))
                receivers.push_back(widget);
        }
        // The log only watches; returning true would stop the event and change the very behaviour
        // under test.
        return false;
    }
};

// A window with the field and a button beside it, the results window's controller, and a
// second window of the program.
struct AutocompleteWindowTest : ::testing::Test {
    // The field and the button belong to the host, their parent. The controller is declared last,
    // so it is destroyed first, while the field and both windows still exist.
    QWidget host;
    AutocompletableTextField* field = new AutocompletableTextField(&host);
    QPushButton* button = new QPushButton(QStringLiteral("Elsewhere"), &host);
    QWidget other;
    std::unique_ptr<AutocompleteWindowController> controller = AutocompleteWindowController::instantiate(QStringLiteral("Autocomplete"));

    // Both windows must be on screen first, because press needs their native handles. The host is
    // activated last, since showing the second window may have moved activation there.
    void SetUp() override
    {
        host.setGeometry(100, 100, 1000, 300);
        field->setGeometry(250, 40, 300, 24);
        button->setGeometry(700, 40, 120, 30);
        other.setGeometry(100, 700, 300, 200);
        host.show();
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        activate(host);
    }

    // Activation is a request to the window system, so the call returns before it takes effect and
    // the result has to be awaited.
    static void activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(runMainQueueUntil([&] { return window.isActiveWindow(); }));
    }

    AutocompleteWindow* results() const { return controller->autocompleteWindow(); }
    bool shown() const { return results()->isVisible(); }

    // A press as the window system delivers it: to the window first, then to the widget there.
    static void press(QWidget* window, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        // The overload for a QWindow sends the press through the window, which finds the widget at
        // that point. The overload for a QWidget would hand the event straight to the widget and
        // bypass a watch on the window. The position is in the window's coordinates.
        QTest::mousePress(window->windowHandle(), button, {}, local);
        QTest::mouseRelease(window->windowHandle(), button, {}, local);
    }
};

// The left edge is the field's left plus half the difference of the widths, (field - 460) / 2, and
// the top is the field's top plus its height plus 14. For the 700-wide field that gives 100 + 120
// = 220 and 50 + 30 + 14 = 94. For the 301-wide field the division -159 / 2 is cut to -79, so the
// left edge is 10 - 79 = -69; rounding down would give -70.
TEST(AutocompleteWindowGeometry, theResultsAre460WideCentredUnderTheFieldAnd14Below)
{
    const struct {
        const char* name;
        QRect field;
        int height;
        QRect expected;
    } cases[] = {
        // The documented case: 80 to the left of a 300-point field.
        {"a field narrower than the results", QRect(400, 100, 300, 22), 500, QRect(320, 136, 460, 500)},
        {"a field wider than the results", QRect(100, 50, 700, 30), 300, QRect(220, 94, 460, 300)},
        {"as wide as the results", QRect(0, 0, 460, 20), 100, QRect(0, 34, 460, 100)},
        {"an odd difference rounds toward the field's left", QRect(10, 10, 301, 20), 100, QRect(-69, 44, 460, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(autocompleteWindowGeometry(c.field, c.height), c.expected);
    }
}

// The height is the wanted one, limited to the room between the results' top and 12 above the
// window's bottom, but that limit never falls below the minimum height.
TEST(AutocompleteWindowGeometry, theResultsEndInsideTheFieldsWindowWithARowOfTitlesAtLeast)
{
    // The field ends at 132: the results start at 146 and end 12 above the window's bottom.
    const QRect field(100, 100, 300, 32);
    // With a window ending at 600 the room is 600 - 12 - 146 = 442, and a window from -200 with
    // height 800 ends at 600 as well. A window ending at 300 leaves 142, so the minimum applies. A
    // wanted height of 200 stays 200, because the minimum limits the shrinking and does not
    // stretch shorter results.
    const struct {
        const char* name;
        QRect window;
        int preferred;
        int expected;
    } cases[] = {
        {"a window with room for all", QRect(0, 0, 900, 1000), 700, 700},
        {"a window that ends 442 under the results' top", QRect(0, 0, 900, 600), 700, 442},
        {"a window lower on the screen", QRect(0, -200, 900, 800), 700, 442},
        {"a window with room for less than a row", QRect(0, 0, 900, 300), 700, autocompleteWindowMinimumHeight},
        {"results wanted shorter than a row", QRect(0, 0, 900, 300), 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(autocompleteWindowHeight(field, c.window, c.preferred), c.expected);
    }
}

TEST_F(AutocompleteWindowTest, theResultsOpenInsideTheFieldsWindow)
{
    // On the test's 600-point screen, with room under the field for more than a row.
    host.resize(1000, 440);
    // The new size must have taken effect, because begin works out the room from the window as it
    // is at that moment.
    ASSERT_TRUE(runMainQueueUntil([&] { return host.height() == 440; }));
    controller->begin(field);
    ASSERT_TRUE(shown());
    // The inner area of the host in screen coordinates, the same system as the geometry of the
    // results window. QRect::bottom is the last row inside on both sides, so the two can be
    // compared directly.
    const QRect window(host.mapToGlobal(QPoint(0, 0)), host.size());
    EXPECT_LE(results()->geometry().bottom(), window.bottom() - autocompleteWindowBottomMargin)
        << "results at " << results()->geometry().y() << "+" << results()->height() << ", window at " << window.y() << "+"
        << window.height();
    // Nothing found yet: the room of a row, not all the window has.
    EXPECT_EQ(results()->height(), autocompleteWindowMinimumHeight);
    controller->cancelSuggestions();
}

// Opens and closes the window three times on one controller, so each turn also shows that nothing
// is left from the one before.
TEST_F(AutocompleteWindowTest, showsTheResultsUnderTheFieldAboveItsWindowWhateverTheFieldsWidth)
{
    // Room for the results under the field and beside it on the test's small screen.
    results()->resize(460, 300);
    field->move(50, 40);
    // The left edge should be 80 left of a 300-wide field, 70 right of the edge of a 600-wide one
    // and level with a 460-wide one.
    for (const int width : {300, 600, 460}) {
        SCOPED_TRACE(width);
        field->resize(width, 24);
        controller->begin(field);
        ASSERT_TRUE(shown());
        const QPoint fieldTopLeft = field->mapToGlobal(QPoint(0, 0));
        const QRect placed = results()->geometry();
        EXPECT_EQ(placed.width(), 460);
        EXPECT_EQ(placed.height(), autocompleteWindowMinimumHeight)
            << "a row of titles at least, where the window has less room under the field";
        EXPECT_EQ(placed.left() - fieldTopLeft.x(), (width - 460) / 2);
        EXPECT_EQ(placed.left() + placed.width() / 2, fieldTopLeft.x() + width / 2) << "centred on the field";
        // 24 is the height the field was just given, and 14 is the gap below it.
        EXPECT_EQ(placed.top(), fieldTopLeft.y() + 24 + 14);
        // The transient parent keeps the results above the field's window. It is set when they
        // open and must be gone after cancelSuggestions, as checked at the end of the loop.
        EXPECT_EQ(results()->windowHandle()->transientParent(), host.windowHandle());
        EXPECT_TRUE(results()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_EQ(results()->windowType(), Qt::Tool) << "a popup would take the keyboard from the field";
        EXPECT_TRUE(host.isActiveWindow()) << "showing the results leaves the field's window active";
        controller->cancelSuggestions();
        EXPECT_FALSE(shown());
        EXPECT_EQ(results()->windowHandle()->transientParent(), nullptr);
    }
}

// Where the screen has no room below the field, the same 14 gap and the same centring apply above
// it. When the window moves, the results must follow without another call to begin.
TEST_F(AutocompleteWindowTest, nearTheBottomOfTheScreenTheResultsGoOverTheFieldAndFollowItsWindow)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    results()->resize(460, 300);
    // The host's top is put about 120 above the screen's end, and the field sits 40 further down
    // in it, so results as high as these cannot fit underneath.
    host.move(available.left() + 50, available.bottom() - 120);
    ASSERT_TRUE(runMainQueueUntil([&] { return host.geometry().bottom() > available.bottom() - 60; }));
    // Reads both positions afresh on each call, so it serves as a single check and as the
    // condition polled after the move. QRect::bottom is the last row inside, hence the 1 added
    // before the gap of 14.
    const auto clearOfTheField = [&] {
        const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
        const QRect placed = results()->frameGeometry();
        return available.contains(placed) && placed.bottom() + 1 + 14 == fieldOnScreen.top()
            && placed.left() + placed.width() / 2 == fieldOnScreen.left() + fieldOnScreen.width() / 2;
    };
    controller->begin(field);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(clearOfTheField()) << "results at " << results()->frameGeometry().y() << ", field at "
                                   << field->mapToGlobal(QPoint(0, 0)).y();

    // The field stays too low for the results to fit below it, so they should keep to its upper
    // side at the new place. The move reaches the controller through events, so the check polls.
    host.move(host.x() + 60, host.y() - 30);
    EXPECT_TRUE(runMainQueueUntil(clearOfTheField))
        << "the results stayed where the field was: results at " << results()->frameGeometry().x() << ","
        << results()->frameGeometry().y() << ", field at " << field->mapToGlobal(QPoint(0, 0)).x() << ","
        << field->mapToGlobal(QPoint(0, 0)).y() << ", window at " << host.x() << "," << host.y();
    controller->cancelSuggestions();
}

// The first field has no parent and is not shown itself; the second sits in a hidden window. In
// both cases begin must also leave no watch behind, as nothing would be open for it to close.
TEST_F(AutocompleteWindowTest, aFieldInNoShownWindowShowsNothing)
{
    AutocompletableTextField loose;
    controller->begin(&loose);
    EXPECT_FALSE(shown());
    QWidget hidden;
    auto* inside = new AutocompletableTextField(&hidden);
    controller->begin(inside);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(controller->isMonitoringPresses());
    EXPECT_FALSE(controller->isObservingFocusLoss());
}

// Presses in the results or in the field keep the window open and are delivered. A press elsewhere
// in the field's window closes it and is swallowed while the field has the focus; without the
// focus it changes nothing and is delivered. A press in another window closes the results and is
// delivered in either case.
TEST_F(AutocompleteWindowTest, aPressClosesTheResultsOrNotAndReachesItsTargetOrNot)
{
    enum class Target { results, field, button, otherWindow };
    const struct {
        const char* name;
        Target target;
        bool editing;
        Qt::MouseButton mouseButton;
        bool staysOpen;
        bool delivered;
    } cases[] = {
        {"in the results while editing", Target::results, true, Qt::LeftButton, true, true},
        {"in the field while editing moves the caret", Target::field, true, Qt::LeftButton, true, true},
        {"elsewhere in the window while editing closes and does nothing else", Target::button, true, Qt::LeftButton, false, false},
        {"a right press elsewhere while editing too", Target::button, true, Qt::RightButton, false, false},
        {"elsewhere in the window while not editing", Target::button, false, Qt::LeftButton, true, true},
        {"in the field while not editing", Target::field, false, Qt::LeftButton, true, true},
        {"in another window while editing", Target::otherWindow, true, Qt::LeftButton, false, true},
        {"in another window while not editing", Target::otherWindow, false, Qt::LeftButton, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that press in the other window may leave that one active, so each row starts by
        // activating the host again.
        activate(host);
        field->setText(QStringLiteral("lantern keeper"));
        if (c.editing) {
            field->setFocus();
            // The caret starts at the beginning of the text, so a press further right has to move
            // it to pass the check below.
            field->setCursorPosition(0);
        } else {
            // Gives the focus to the button, so that the field is shown with results but is not
            // being edited.
            button->setFocus();
        }
        ASSERT_EQ(host.focusWidget() == field, c.editing);
        controller->begin(field);
        ASSERT_TRUE(shown());

        // Created after begin and once per row, so it starts empty and holds just the presses this
        // row sends.
        PressLog log;
        QWidget* window = nullptr;
        QPoint at;
        switch (c.target) {
        case Target::results:
            window = results();
            at = QPoint(230, 300);
            break;
        case Target::field:
            window = &host;
            // Field and button geometry are relative to the host, which matches the window
            // coordinates press expects. The point is right of the field's middle, away from the
            // caret at 0.
            at = field->geometry().center() + QPoint(100, 0);
            break;
        case Target::button:
            window = &host;
            at = button->geometry().center();
            break;
        case Target::otherWindow:
            window = &other;
            at = QPoint(50, 50);
            break;
        }
        press(window, at, c.mouseButton);
        // Lets closing and activation changes that arrive through the event queue finish before
        // the state is read.
        test::runMainQueueFor(50);

        EXPECT_EQ(shown(), c.staysOpen);
        EXPECT_EQ(!log.receivers.empty(), c.delivered);
        if (c.target == Target::field) {
            EXPECT_GT(field->cursorPosition(), 0) << "the caret moved to the press";
        }
        if (c.target == Target::button && c.editing) {
            EXPECT_EQ(host.focusWidget(), field) << "the swallowed press took no focus";
        }
        // Both watches should live exactly as long as the results are open: a watch left behind
        // would react with nothing shown, and a missing one would let the results stay.
        EXPECT_EQ(controller->isMonitoringPresses(), c.staysOpen);
        EXPECT_EQ(controller->isObservingFocusLoss(), c.staysOpen);
        controller->cancelSuggestions();
    }
}

// No press is involved here, so closing has to come from the watch on activation alone, and it
// must take the press watch down with it.
TEST_F(AutocompleteWindowTest, theFieldsWindowLosingActivationClosesTheResults)
{
    field->setFocus();
    controller->begin(field);
    ASSERT_TRUE(shown());
    activate(other);
    EXPECT_TRUE(runMainQueueUntil([&] { return !shown(); }));
    EXPECT_FALSE(controller->isMonitoringPresses());
    EXPECT_FALSE(controller->isObservingFocusLoss());
}

// One cancelSuggestions must undo two calls of begin, so the second begin may not add watches
// beside the first ones.
TEST_F(AutocompleteWindowTest, cancellingTwiceOrWhileHiddenIsHarmlessAndARepeatedShowLeavesOneWatch)
{
    controller->cancelSuggestions();
    controller->begin(field);
    controller->cancelSuggestions();
    controller->cancelSuggestions();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(controller->isMonitoringPresses());

    controller->begin(field);
    controller->begin(field);
    ASSERT_TRUE(shown());
    controller->cancelSuggestions();
    // Shown again without its watches: a watch left over from the first call would close it.
    results()->show();
    press(&other, QPoint(50, 50));
    activate(other);
    activate(host);
    test::runMainQueueFor(50);
    EXPECT_TRUE(shown());
    // The window was shown directly and not through begin, so it is hidden directly as well.
    results()->hide();
}

// The results are a separate window, so a screen reader finds them from the field only through
// this link. It must exist in both directions while they are shown and vanish in both when they
// close.
TEST_F(AutocompleteWindowTest, whileShownTheFieldsAccessibleChildrenEndWithTheResultsWindow)
{
    // Qt keeps this interface, so the test does not delete it. The same pointer is asked again
    // after each step, which shows that the children are worked out at the time of the call.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::EditableText);
    // The count before opening is the baseline. Children count from 0, so the added window has to
    // be found at exactly this index.
    const int usual = element->childCount();

    controller->begin(field);
    ASSERT_EQ(element->childCount(), usual + 1);
    QAccessibleInterface* last = element->child(usual);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->object(), results());
    EXPECT_EQ(element->indexOfChild(last), usual);
    EXPECT_EQ(results()->parentElement(), field);
    EXPECT_EQ(field->suggestionWindow(), results());

    controller->cancelSuggestions();
    EXPECT_EQ(element->childCount(), usual);
    EXPECT_EQ(results()->parentElement(), nullptr);
    EXPECT_EQ(field->suggestionWindow(), nullptr);
}

// begin takes a plain QLineEdit too. The accessible link needs the special field, so here the
// window opens but stays without a parent element.
TEST(AutocompleteFieldAccessibility, aPlainFieldGetsNoWindowLinkButStillShowsTheResults)
{
    QWidget host;
    auto* field = new QLineEdit(&host);
    field->setGeometry(10, 10, 200, 24);
    host.resize(400, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto controller = AutocompleteWindowController::instantiate(QStringLiteral("Autocomplete"));
    controller->begin(field);
    EXPECT_TRUE(controller->autocompleteWindow()->isVisible());
    EXPECT_EQ(controller->autocompleteWindow()->parentElement(), nullptr);
    controller->cancelSuggestions();
}

} // namespace
