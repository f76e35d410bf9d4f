/*
 * Exercises window geometry and child-window behaviour on real Qt widgets, so it needs a running
 * QApplication and a primary screen. Geometry goes in as y-up rectangles measured from the bottom
 * of the primary screen, and is read back as Qt's y-down frames or through windowFrame. A window
 * system may apply a show or a move late, so such checks poll with runMainQueueUntil before
 * reading a frame. Later cases attach panels to a button as pop-ups and send clicks and keys
 * through a window that records what reaches it. The last case is plain arithmetic on rectangles.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace lumivast::platform;
using lumivast::test::runMainQueue;
using lumivast::test::runMainQueueUntil;

namespace {

// Comparing the printed form makes a failed expectation show both rectangles as readable text
// instead of raw bytes.
std::string text(const Rect& rect)
{
    return rect.toString().toStdString();
}

// A shown top-level window; Qt knows a window's decorations only once it is shown.
std::unique_ptr<QWidget> shownWindow(const QRect& geometry = {100, 100, 400, 300})
{
    // The helper uses EXPECT because gtest's ASSERT macros need a function returning void. A
    // window that fails to show is therefore still returned, and the caller goes on with it.
    auto window = std::make_unique<QWidget>();
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    return window;
}

QRect primaryGeometry()
{
    return QGuiApplication::primaryScreen()->geometry();
}

} // namespace

TEST(WindowPlacement, aWindowLandsWhereTheYUpFrameSays)
{
    const auto window = shownWindow();
    // The full screen height is needed here, not the available one: the y-up origin is the bottom
    // edge of the whole screen. On a screen 1080 high, y 200 with height 180 becomes the Qt top
    // 1080 - 380 = 700.
    const double height = primaryGeometry().height();
    setWindowFrame(window.get(), {120, 200, 320, 180});

    // The frame's top edge is 200 + 180 points above the bottom of the primary screen.
    const QRect expected(120, int(height) - 380, 320, 180);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->frameGeometry() == expected; }))
        << "frame at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    EXPECT_EQ(text(windowFrame(window.get())), text({120, 200, 320, 180}));

    // Only the origin changes. With the bottom edge at y 0 and the height still 180, the Qt top
    // must be the screen height minus 180.
    setWindowOrigin(window.get(), {10, 0});
    ASSERT_TRUE(runMainQueueUntil([&] { return window->frameGeometry().topLeft() == QPoint(10, int(height) - 180); }));
    EXPECT_EQ(window->frameGeometry().size(), QSize(320, 180));
}

TEST(WindowPlacement, screensAreSeenInYUpCoordinates)
{
    const QScreen& primary = *QGuiApplication::primaryScreen();
    const QRect geometry = primary.geometry();
    EXPECT_EQ(primaryScreenHeight(), geometry.height());
    EXPECT_EQ(text(screenFrame(primary)), text({double(geometry.x()), 0, double(geometry.width()), double(geometry.height())}));
    EXPECT_EQ(mainScreen(), &primary);

    const auto inside = shownWindow({50, 50, 200, 100});
    EXPECT_EQ(containingScreen(inside.get()), &primary);
    // QRect::right() is the last column inside the rectangle, so starting at right - 50 leaves 51
    // columns on the primary screen and pushes 149 past it. A screen must hold the whole window to
    // count as containing it, hence the null result.
    const auto straddling = shownWindow({geometry.right() - 50, 50, 200, 100});
    EXPECT_EQ(containingScreen(straddling.get()), nullptr);
}

TEST(WindowPlacement, resizingRelativeToTheMainScreenCentresTheWindow)
{
    const auto window = shownWindow();
    resizeRelativeToMainScreen(window.get(), 0.5, 0.5);

    // The expected frame is built from the same pure helpers on the visible frame, so this checks
    // that the live window ends up where the arithmetic puts it, whatever the size of the screen.
    const Rect visible = visibleFrame(*QGuiApplication::primaryScreen());
    const Size size = sizeRelativeToScreen(0.5, 0.5, visible);
    const Rect expected = centredFrame(size, visible);
    ASSERT_TRUE(runMainQueueUntil([&] { return windowFrame(window.get()) == expected; })) << text(windowFrame(window.get()));
}

TEST(WindowPlacement, constrainingSlidesTheWindowBackOntoItsScreen)
{
    const auto window = shownWindow();
    const Rect visible = visibleFrame(*window->screen());
    setWindowFrame(window.get(), {visible.x - 50, visible.y + 20, 300, 200});
    // The off-screen position has to be in effect before constraining. Otherwise the call could
    // see the old frame, which needs no correction, and the check below would prove nothing.
    ASSERT_TRUE(runMainQueueUntil([&] { return windowFrame(window.get()).x == visible.x - 50; }));

    // Only x was out of range, by 50 to the left, so only x may change. The offset of 20 above the
    // visible bottom and the 300 x 200 size must survive.
    constrainFrameToScreen(window.get());
    EXPECT_TRUE(runMainQueueUntil([&] { return windowFrame(window.get()) == Rect{visible.x, visible.y + 20, 300, 200}; }))
        << text(windowFrame(window.get()));
}

TEST(WindowPlacement, theMainWindowFollowsADragAndKeepsItsTopOnTheScreen)
{
    const auto window = shownWindow({200, 200, 300, 200});
    const QPoint start = window->frameGeometry().topLeft();
    // The state lives with the caller and carries the drag from one event to the next, so the same
    // object has to be passed for each pointer position of a drag.
    WindowDragState state;

    // Pointer positions are Qt's global ones, as mouse events carry them.
    EXPECT_FALSE(dragFrame(window.get(), state, QPointF(start + QPoint(50, 50))));
    // The first event just starts the drag and records where the pointer took hold. The next one
    // is 30 right and 20 down from it, and the window moves by exactly that difference.
    EXPECT_TRUE(state.isDragging);
    EXPECT_FALSE(dragFrame(window.get(), state, QPointF(start + QPoint(80, 70))));
    ASSERT_TRUE(runMainQueueUntil([&] { return window->frameGeometry().topLeft() == start + QPoint(30, 20); }));

    // Far above the screen: the top edge stops at the visible frame's top.
    const QPoint moved = window->frameGeometry().topLeft();
    // The pointer keeps its horizontal grip of 50, so x stays put, while the top would land 1000
    // pixels higher without the limit. The position is taken from the frame read back above, which
    // is why that move had to be finished first.
    EXPECT_FALSE(dragFrame(window.get(), state, QPointF(moved + QPoint(50, 50 - 1000))));
    const int visibleTop = QGuiApplication::primaryScreen()->availableGeometry().top();
    ASSERT_TRUE(runMainQueueUntil([&] { return window->frameGeometry().top() == visibleTop; }))
        << window->frameGeometry().top();

    // On the window's left edge the drag ends and the event goes on.
    const QPoint atTop = window->frameGeometry().topLeft();
    EXPECT_TRUE(dragFrame(window.get(), state, QPointF(atTop + QPoint(0, 20))));
    EXPECT_FALSE(state.isDragging);
    // Clearing the starting point along with the flag lets a later drag begin from its own first
    // position instead of jumping by the distance to the old one.
    EXPECT_FALSE(state.initialLocation);
}

TEST(WindowPlacement, accessoryWindowsArePlacedAgainstAReferenceAndItsParent)
{
    const auto parent = shownWindow({50, 50, 600, 400});
    // Qt::Tool makes a widget with a parent a window of its own, so it counts as a child window
    // rather than as content. The parent still deletes it.
    auto* reference = new QWidget(parent.get(), Qt::Tool);
    reference->setGeometry(150, 300, 300, 40);
    reference->show();
    // The accessory is never shown; just its 200 x 100 size matters to the placement arithmetic.
    QWidget accessory;
    accessory.resize(200, 100);
    ASSERT_TRUE(runMainQueueUntil([&] { return reference->isVisible(); }));

    EXPECT_EQ(parentWindow(reference), parent.get());
    EXPECT_EQ(childWindows(parent.get()), QList<QWidget*>{reference});
    // Put together by hand from the individual frames, as the yardstick for what referenceWindow
    // gathers by itself from the reference, its parent and the screen.
    const ReferenceWindow expected{windowFrame(reference), windowFrame(parent.get()),
                                   screenFrame(*QGuiApplication::primaryScreen())};
    const ReferenceWindow made = referenceWindow(reference);
    EXPECT_EQ(made.frame, expected.frame);
    EXPECT_EQ(made.parentFrame, expected.parentFrame);
    EXPECT_EQ(made.parentScreenFrame, expected.parentScreenFrame);
    const Rect frame = windowFrame(&accessory);
    EXPECT_EQ(canBePlacedBelow(frame, made), canBePlacedBelow(frame, expected));
    // Both directions are compared, since below works from the reference while above also has to
    // take the parent's top edge into account, with a gap of 10.
    for (const bool below : {true, false}) {
        SCOPED_TRACE(below ? "below" : "above");
        EXPECT_EQ(originRelativeTo(frame, made, below), originRelativeTo(frame, expected, below));
    }
    // The parent reaches higher than the reference's bottom: above means above the parent.
    EXPECT_EQ(originRelativeTo(frame, made, false).y, maxY(windowFrame(parent.get())) + 10);
}

TEST(WindowPlacement, aVibrantChildIsAFramelessDarkPopoverBesideItsView)
{
    const auto window = shownWindow({100, 100, 500, 400});
    window->setWindowTitle(QStringLiteral("Main"));
    auto* button = new QPushButton(window.get());
    button->setGeometry(20, 30, 100, 30);
    button->show();
    // Created without a parent on purpose: attaching is what gives the panel to the button's
    // window, which from then on owns and deletes it.
    auto* panel = new QWidget;
    panel->setWindowTitle(QStringLiteral("Panel"));
    panel->resize(200, 150);

    attachAsVibrantChild(panel, button, lumivast::style::vibrantDarkAppearance());

    EXPECT_EQ(panel->parentWidget(), window.get());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowType(), Qt::Popup);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    // These hints have to be absent, not merely ineffective, so the mask is tested as a whole: a
    // single one left over makes the expectation fail.
    EXPECT_FALSE(panel->windowFlags() & (Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                         | Qt::WindowCloseButtonHint));
    EXPECT_TRUE(panel->windowTitle().isEmpty());
    EXPECT_EQ(panel->palette().color(QPalette::Window), lumivast::style::vibrantDarkAppearance().color(QPalette::Window));
    EXPECT_TRUE(panel->isVisible());

    // The button's rectangle is taken in Qt's global y-down coordinates and then flipped for
    // originBesideView. On a screen 1080 high, a button 30 high with its top at 130 has its y-up
    // bottom at 1080 - 130 - 30 = 920.
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    const Rect panelFrame = windowFrame(panel);
    const Point expected = originBesideView({panelFrame.width, panelFrame.height}, flippedFrame({double(buttonOnScreen.x()), double(buttonOnScreen.y()),
                                                                      100, 30}, primaryScreenHeight()),
                                            windowFrame(window.get()));
    ASSERT_TRUE(runMainQueueUntil([&] {
        const Rect frame = windowFrame(panel);
        return frame.x == expected.x && frame.y == expected.y;
    })) << text(windowFrame(panel));
    EXPECT_EQ(QApplication::activePopupWidget(), panel) << "it has the keyboard";
    panel->close();

    // A view in no window leaves the child alone.
    QWidget lone;
    QWidget untouched;
    attachAsVibrantChild(&untouched, &lone, lumivast::style::vibrantDarkAppearance());
    EXPECT_EQ(untouched.parentWidget(), nullptr);
    EXPECT_FALSE(untouched.isVisible());
}

namespace {

// A main window that records the keys reaching it, with a menu bar and a button that opens a popover.
class KeyRecordingWindow : public QWidget {
public:
    KeyRecordingWindow()
    {
        setGeometry(100, 100, 500, 400);
        auto* bar = new QMenuBar(this);
        bar->setGeometry(0, 0, 500, 24);
        QMenu* menu = bar->addMenu(QStringLiteral("File"));
        quit = menu->addAction(QStringLiteral("Quit"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        button = new QPushButton(this);
        button->setGeometry(20, 30, 100, 30);
        // The counter is shared with the lambda because the window's own members are destroyed
        // before the QWidget base deletes the button. The lambda's copy keeps the integer alive as
        // long as the connection can fire.
        pressed = std::make_shared<int>(0);
        // Connected to pressed rather than clicked, so a press that reaches the button counts even
        // when no release follows.
        QObject::connect(button, &QPushButton::pressed, button, [count = pressed] { ++*count; });
    }
    QAction* quit = nullptr;
    QPushButton* button = nullptr;
    std::shared_ptr<int> pressed;
    QList<QKeyCombination> keys;

protected:
    // The base handler is not called, so a key ends here as handled. A key taken by a menu
    // shortcut does not arrive, which lets the list tell the two routes apart.
    void keyPressEvent(QKeyEvent* event) override { keys << event->keyCombination(); }
};

// A press as the window system delivers it to a window: while a pop-up shows, Qt routes it there.
void pressAt(QWidget* window, const QPoint& at)
{
    // The event goes to the QWindow, not to the widget, so that it passes through Qt's own pop-up
    // routing. The window must have been shown, because windowHandle() is null before that.
    // Delivery is synchronous, so callers can check the result right after the call.
    QMouseEvent event(QEvent::MouseButtonPress, at, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    // A release reports the buttons still held, which are none, whereas the press above reports
    // the left one as down.
    QMouseEvent up(QEvent::MouseButtonRelease, at, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &up);
}

} // namespace

TEST(WindowPlacement, aPopoverClosesOnAClickOutsideAndOnItsButtonWithoutOpeningAgain)
{
    KeyRecordingWindow window;
    window.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible(); }));
    auto* panel = new QWidget;
    panel->resize(200, 150);

    attachAsVibrantChild(panel, window.button, lumivast::style::vibrantDarkAppearance());
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    pressAt(&window, window.button->geometry().center());
    EXPECT_FALSE(panel->isVisible()) << "a click on its button closes it";
    // Qt can replay the press that closed a pop-up to the widget beneath it. Running the queue
    // gives such a late press its chance to arrive before the counter is read.
    runMainQueue();
    EXPECT_EQ(*window.pressed, 0) << "and does not reach the button, which would open it again";

    // The same panel is attached again, so closing may hide it but must not delete it.
    attachAsVibrantChild(panel, window.button, lumivast::style::vibrantDarkAppearance());
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    // This point lies inside the 500 x 400 window but clear of the menu bar (y 0 to 24) and of the
    // button (x 20 to 120, y 30 to 60).
    pressAt(&window, QPoint(400, 300));
    EXPECT_FALSE(panel->isVisible()) << "a click elsewhere in the window closes it";

    attachAsVibrantChild(panel, window.button, lumivast::style::vibrantDarkAppearance());
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible()) << "Escape closes it";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(WindowPlacement, aPopoverWithTheKeyboardLetsItsWindowsShortcutsThrough)
{
    KeyRecordingWindow window;
    window.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible(); }));
    int quits = 0;
    QObject::connect(window.quit, &QAction::triggered, [&] { ++quits; });
    auto* panel = new QWidget;
    panel->resize(200, 150);
    attachAsVibrantChild(panel, window.button, lumivast::style::vibrantDarkAppearance());
    // Being visible is not enough here: the keys below are meant for the pop-up that holds the
    // keyboard, so the wait is for the panel to become the active one.
    ASSERT_TRUE(runMainQueueUntil([&] { return QApplication::activePopupWidget() == panel; }));

    // Ctrl+P, the window's own key (picture-in-picture), and a menu's shortcut.
    QTest::keyClick(panel, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(panel, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+P matches no action and falls through to the window, while Ctrl+Q is used up by the
    // Quit action. So the list holds one entry and the action has fired once.
    EXPECT_EQ(window.keys, QList<QKeyCombination>{Qt::CTRL | Qt::Key_P});
    EXPECT_EQ(quits, 1);
    // Plain keys stay in the popover.
    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_EQ(window.keys.size(), 1);
    panel->close();
}

TEST(WindowPlacement, anAppearanceReachesTheWindowAndItsChildWindowsOnly)
{
    QWidget window;
    // Qt hands a palette down to ordinary children but by default not to child windows, so the
    // tool window gets the dark colour only if the function sets it there itself.
    auto* tool = new QWidget(&window, Qt::Tool);
    auto* inside = new QWidget(&window);
    QWidget other;
    const QPalette dark = lumivast::style::vibrantDarkAppearance();

    setAppearanceIncludingChildWindows(&window, dark);

    EXPECT_EQ(window.palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(tool->palette().color(QPalette::Window), dark.color(QPalette::Window));
    EXPECT_EQ(inside->palette().color(QPalette::Window), dark.color(QPalette::Window)) << "inherited from the window";
    // The unrelated window is the control. It also shows that the dark colour differs from the
    // default one, without which the checks above would pass for nothing.
    EXPECT_NE(other.palette().color(QPalette::Window), dark.color(QPalette::Window));
}

TEST(WindowPlacement, pinnedViewsFillTheirParentWithoutMargin)
{
    QWidget alone;
    // Without a parent there is nothing to pin to: the call reports false and must not leave a
    // layout behind on the widget.
    EXPECT_FALSE(pinToSuperviewEdges(&alone));
    EXPECT_EQ(alone.layout(), nullptr);

    QWidget parent;
    auto* first = new QWidget(&parent);
    auto* second = new QWidget(&parent);
    EXPECT_TRUE(pinToSuperviewEdges(first));
    // A second pin into the same parent must succeed as well, although a parent with a layout of
    // another kind is refused further down.
    EXPECT_TRUE(pinToSuperviewEdges(second));
    parent.resize(333, 222);
    parent.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return first->geometry() == parent.rect(); })) << first->width();
    EXPECT_EQ(second->geometry(), parent.rect()) << "pinned views overlap";
    // The width grows from 333 to 400 while the height shrinks from 222 to 120, so views that
    // could only grow or only keep their proportions would fail.
    parent.resize(400, 120);
    EXPECT_TRUE(runMainQueueUntil([&] { return first->geometry() == parent.rect() && second->geometry() == parent.rect(); }));

    QWidget laidOut;
    auto* column = new QVBoxLayout(&laidOut);
    auto* child = new QWidget(&laidOut);
    EXPECT_FALSE(pinToSuperviewEdges(child)) << "another layout is left alone";
    EXPECT_EQ(laidOut.layout(), column);
    // Having the laid-out widget as parent does not put the child into its layout, and the refused
    // call must not have added it either.
    EXPECT_EQ(column->indexOf(child), -1);
}

TEST(WindowPlacement, aFieldHasTheKeyboardFocusWhenItIsItsWindowsFocusWidget)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    EXPECT_FALSE(hasKeyboardFocus(first));

    first->setFocus();
    // Read without waiting: setFocus records the focus widget of the window at once, even if the
    // window system has not made that window active.
    EXPECT_TRUE(hasKeyboardFocus(first));
    EXPECT_FALSE(hasKeyboardFocus(second));
    second->setFocus();
    EXPECT_FALSE(hasKeyboardFocus(first));
    EXPECT_TRUE(hasKeyboardFocus(second));

    QLineEdit unfocused;
    EXPECT_FALSE(hasKeyboardFocus(&unfocused));
    EXPECT_FALSE(hasKeyboardFocus(nullptr));
}

TEST(WindowPlacement, aPlacedWindowStaysOnTheScreenClearOfItsAnchorAndFollowsItsOwner)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A window whose button sits 40 pixels above the bottom of the screen.
    const auto window = shownWindow({available.left() + 100, available.bottom() - 140, 400, 100});
    auto* button = new QPushButton(window.get());
    // With the window at bottom - 140, the button covers the rows from bottom - 100 to bottom -
    // 71. That leaves 71 rows below it, while the panel needs 6 + 150 = 156, so it has to go
    // above.
    button->setGeometry(20, 40, 100, 30);
    button->show();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(200, 150);
    panel.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return panel.isVisible(); }));

    int asked = 0;
    // Asked 6 pixels under the button, past the bottom of the screen.
    placeWindow(&panel, button, [&](const Size& size) -> std::optional<WindowPlace> {
        // Counting the calls proves later that moving the owner's window asks the rule again,
        // instead of shifting the panel by some stored offset.
        ++asked;
        const Rect anchor = viewFrameOnScreen(button);
        // In y-up coordinates the origin is the bottom edge, so going under the anchor means
        // subtracting the gap and then the panel's own height. The second value is the area the
        // panel must stay clear of.
        return WindowPlace{{anchor.x, anchor.y - 6 - size.height, size.width, size.height}, anchor};
    });
    const auto placedOverTheButton = [&] {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect frame = panel.frameGeometry();
        // The 6 pixel gap must survive the change of side. QRect::bottom() is the last row inside,
        // so one is added to get the edge before the gap is measured.
        return available.contains(frame) && !frame.intersects(onScreen) && frame.bottom() + 1 + 6 == onScreen.top()
            && frame.left() == onScreen.left();
    };
    EXPECT_TRUE(placedOverTheButton()) << text(windowFrame(&panel));

    // The owner's window moves: the panel comes along, at once.
    const int before = asked;
    window->move(window->x() + 150, window->y());
    ASSERT_TRUE(runMainQueueUntil([&] { return asked > before && placedOverTheButton(); })) << text(windowFrame(&panel));
    EXPECT_EQ(panel.frameGeometry().left(), button->mapToGlobal(QPoint(0, 0)).x());

    // A rule that says nothing leaves the window where it is.
    const QRect kept = panel.geometry();
    // Neither an owner nor a place is given: an empty answer must leave position and size alike
    // untouched.
    placeWindow(&panel, nullptr, [](const Size&) { return std::optional<WindowPlace>(); });
    EXPECT_EQ(panel.geometry(), kept);
}

TEST(WindowPlacement, aPopupOpensBelowItsButtonOrOverItWhereTheScreenEnds)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const auto window = shownWindow({available.left() + 100, available.top() + 50, 400, 100});
    auto* button = new QPushButton(window.get());
    button->setGeometry(20, 40, 100, 30);
    button->show();
    const QSize menu(120, 200);
    // The lower left corner of the button, the usual spot for a drop-down. Its row is
    // available.top() + 50 + 40 + 30, so a menu 200 high ends 320 below the top of the available
    // area.
    const QPoint under = button->mapToGlobal(QPoint(0, button->height()));
    EXPECT_EQ(popupPosition(button, menu, under), under) << "room below: as asked";

    window->move(window->x(), available.bottom() - 120);
    // The move must have taken effect before the button is mapped again. Its lower edge is now
    // about 50 rows above the end of the screen, too little for a menu 200 high.
    ASSERT_TRUE(runMainQueueUntil([&] { return window->geometry().bottom() > available.bottom() - 100; }));
    const QPoint top = button->mapToGlobal(QPoint(0, 0));
    const QPoint placed = popupPosition(button, menu, button->mapToGlobal(QPoint(0, button->height())));
    // Unlike the placed panel above there is no gap: the menu's height is taken straight off the
    // button's top row.
    EXPECT_EQ(placed, QPoint(top.x(), top.y() - menu.height())) << "over the button, touching it";
}

TEST(WindowPlacement, aVibrantChildGoesAlongWhenItsViewsWindowMoves)
{
    const auto window = shownWindow({100, 100, 500, 300});
    auto* button = new QPushButton(window.get());
    button->setGeometry(20, 30, 100, 30);
    button->show();
    auto* panel = new QWidget;
    panel->resize(200, 150);
    attachAsVibrantChild(panel, button, lumivast::style::vibrantDarkAppearance());
    // Centred on the button it would reach past the window's left edge: it keeps to that edge.
    const auto besideTheButton = [&] {
        const QPoint buttonOnScreen = button->mapToGlobal(QPoint(0, 0));
        const QRect frame = panel->frameGeometry();
        // The button's centre is at x 70, so a panel 200 wide centred on it would start at -30. It
        // is held at the left edge of the window's frame instead, childGap below the button, which
        // is 30 high.
        return frame.top() == buttonOnScreen.y() + 30 + int(childGap) && frame.left() == window->frameGeometry().left();
    };
    ASSERT_TRUE(runMainQueueUntil(besideTheButton)) << text(windowFrame(panel));

    // Both coordinates change and nothing is attached again, so the panel can only arrive by
    // following the window.
    window->move(260, 180);
    EXPECT_TRUE(runMainQueueUntil(besideTheButton)) << "the panel stayed behind: " << text(windowFrame(panel));
}

TEST(WindowPlacement, aPanelOfAToolbarButtonHangsBelowTheWholeToolbar)
{
    // The button is shorter than its bar: hung from the button, the panel's top would lie on the bar.
    const auto window = shownWindow({100, 100, 600, 400});
    auto* bar = new QToolBar(window.get());
    bar->setGeometry(0, 0, 600, 60);
    // The button sits one level deeper than the bar's direct children, so finding the toolbar
    // means climbing past the immediate parent. Its lower edge is at 5 + 5 + 24 = 34 within a bar
    // 60 high.
    auto* holder = new QWidget(bar);
    holder->setGeometry(200, 5, 140, 40);
    auto* button = new QPushButton(holder);
    button->setGeometry(10, 5, 100, 24);
    // Widgets added to a window that is already visible stay hidden until shown; showing the bar
    // brings the holder and the button along.
    bar->show();
    auto* panel = new QWidget;
    panel->resize(200, 150);

    attachAsVibrantChild(panel, button, lumivast::style::vibrantDarkAppearance());

    const int barBottom = bar->mapToGlobal(QPoint(0, bar->height())).y();
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->frameGeometry().top() == barBottom + int(childGap); }))
        << "the panel's frame " << text(windowFrame(panel)) << " against the bar's bottom at " << barBottom;
}

TEST(WindowPlacement, decorationsMeasuredAgainstAFrameStillBeingMadeDoNotShrinkTheWindow)
{
    // The last column and row of this rectangle are 359 and 899, the values against which the
    // right and bottom decorations are measured.
    const QRect window(0, 675, 360, 225);
    const struct {
        const char* name;
        QRect frameGeometry;
        QRect decorated;
    } rows[] = {
        {"no decorations", window, window},
        {"a title bar and borders", QRect(-4, 651, 368, 253), QRect(-4, 651, 368, 253)},
        // The window manager's frame was 1 x 1 when Qt measured it: right and bottom come out
        // as -359 and -224.
        {"measured against a 1 x 1 frame", QRect(0, 675, 1, 1), window},
        {"a title bar, measured against a small frame", QRect(-4, 651, 8, 30), QRect(-4, 651, 364, 249)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Negative decorations count as none. In the last row the left is 4 and the top 24, while
        // right and bottom come out as 3 - 359 and 680 - 899 and are dropped, giving 360 + 4 = 364
        // by 225 + 24 = 249.
        EXPECT_EQ(decoratedGeometry(row.frameGeometry, window), row.decorated);
    }
}
