/*
 * Places windows in a coordinate space whose y axis points up, while Qt's points down. Frames are
 * read from Qt through yUpFrame, worked out as plain Rect and Point values, and written back
 * through qtTopLeft. Both directions flip by the primary screen's height, so windows on different
 * screens share one space. Frames include the window decorations. Palettes, edge pinning and a
 * focus test for the same windows are here too.
 */
#include "LumivastStreamingAppKit/platform/WindowPlacement.h"

#include <QApplication>
#include <QGridLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

namespace lumivast::platform {

namespace {

// The object name by which stopConstraining finds a running slide again.
const char* const kConstrainAnimation = "lumivast-constrain-frame";
// Marks a grid made by pinToSuperviewEdges, so that a parent's own layout is not mistaken for it.
const char* const kPinLayout = "lumivast-pin-to-superview-edges";

Rect rectFromQt(const QRect& rect)
{
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

Rect yUpFrame(const QRect& qtRect)
{
    return flippedFrame(rectFromQt(qtRect), primaryScreenHeight());
}

QPoint qtTopLeft(const Rect& frame)
{
    const Rect qt = flippedFrame(frame, primaryScreenHeight());
    return {qRound(qt.x), qRound(qt.y)};
}

// A slide left running would keep writing the window's position and undo a move made meanwhile.
void stopConstraining(QWidget* window)
{
    if (auto* running = window->findChild<QPropertyAnimation*>(kConstrainAnimation, Qt::FindDirectChildrenOnly))
        running->stop(); // deletes itself when stopped
}

// The parent's frame stays empty for a window without a parent, and the screen's frame also when
// no screen is found to contain that parent.
ReferenceWindow referenceWindow(const QWidget* reference)
{
    ReferenceWindow made{windowFrame(reference), std::nullopt, std::nullopt};
    if (const QWidget* parent = parentWindow(reference)) {
        made.parentFrame = windowFrame(parent);
        if (const QScreen* screen = containingScreen(parent))
            made.parentScreenFrame = screenFrame(*screen);
    }
    return made;
}

} // namespace

// Gives 0 without a screen.
double primaryScreenHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

Rect screenFrame(const QScreen& screen)
{
    return yUpFrame(screen.geometry());
}

// Leaves out what the desktop reserves, such as panels, where the platform reports it.
Rect visibleFrame(const QScreen& screen)
{
    return yUpFrame(screen.availableGeometry());
}

// activeWindow() knows this application's windows only, so the primary screen is used while
// another program is active. Null without any screen.
QScreen* mainScreen()
{
    if (const QWidget* active = QApplication::activeWindow())
        return active->screen();
    return QGuiApplication::primaryScreen();
}

QList<Rect> visibleFrames()
{
    QList<Rect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.append(visibleFrame(*screen));
    return frames;
}

Rect windowFrame(const QWidget* window)
{
    return yUpFrame(window->frameGeometry());
}

void setWindowFrame(QWidget* window, const Rect& frame)
{
    // Qt sizes the inside of a window but places its outside; the decorations make the difference.
    const QRect outside = window->frameGeometry();
    const QRect inside = window->geometry();
    // With an outside of 800x630 and an inside of 800x600, a frame height of 500 leaves 470 for
    // the inside.
    window->resize(qRound(frame.width) - (outside.width() - inside.width()),
                   qRound(frame.height) - (outside.height() - inside.height()));
    window->move(qtTopLeft(frame));
}

// Gives none without a stored frame or a window; otherwise the overload for plain values decides,
// from the window's minimum size and the visible areas of all screens.
std::optional<Rect> restorableFrame(const std::optional<Rect>& stored, const QWidget* window)
{
    if (!stored || !window)
        return std::nullopt;
    const QSize minimum = window->minimumSize();
    return restorableFrame(*stored, {double(minimum.width()), double(minimum.height())}, visibleFrames());
}

void setWindowOrigin(QWidget* window, const Point& origin)
{
    // In y-up space the origin is the bottom left corner, so the frame's size is needed to find
    // the top left that move() takes.
    const Rect frame = windowFrame(window);
    window->move(qtTopLeft({origin.x, origin.y, frame.width, frame.height}));
}

void centreOnMainScreen(QWidget* window)
{
    QScreen* screen = mainScreen();
    if (!window || !screen)
        return;
    const Rect frame = windowFrame(window);
    const Rect centred = centredFrame({frame.width, frame.height}, visibleFrame(*screen));
    setWindowOrigin(window, {centred.x, centred.y});
}

QWidget* parentWindow(const QWidget* window)
{
    const QWidget* parent = window ? window->parentWidget() : nullptr;
    return parent ? parent->window() : nullptr;
}

QList<QWidget*> childWindows(const QWidget* window)
{
    QList<QWidget*> found;
    // The search is recursive; the test below keeps just the windows whose parent lies directly in
    // this one.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow() && parentWindow(widget) == window)
            found.append(widget);
    }
    return found;
}

QScreen* containingScreen(const QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Frames are listed in the order of the screens, so the index found among them picks the right
    // screen.
    QList<Rect> frames;
    for (const QScreen* screen : screens)
        frames.append(screenFrame(*screen));
    const std::optional<qsizetype> index = containingScreenIndex(windowFrame(window), frames);
    return index ? screens[*index] : nullptr;
}

// Roles not set here keep their defaults. Setting a colour without a group covers active, inactive
// and disabled alike, so disabled text looks the same as enabled text.
QPalette vibrantDarkAppearance()
{
    QPalette palette;
    const QColor background(40, 40, 40, 235);
    const QColor text(235, 235, 235);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    palette.setColor(QPalette::Button, QColor(60, 60, 60));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

void setAppearanceIncludingChildWindows(QWidget* window, const QPalette& appearance)
{
    // A palette does not normally pass from a window to its child windows, so these are set one by
    // one; windows further down are not reached.
    window->setPalette(appearance);
    for (QWidget* child : childWindows(window))
        child->setPalette(appearance);
}

void resizeRelativeToMainScreen(QWidget* window, double width, double height)
{
    const QScreen* main = mainScreen();
    if (!main)
        return;
    // The size is measured against the main screen, but the centring below uses the window's own
    // screen. If that is missing, the window stays at the origin of the space.
    const Size size = sizeRelativeToScreen(width, height, visibleFrame(*main));
    setWindowFrame(window, {0, 0, size.width, size.height});
    if (const QScreen* own = window->screen())
        setWindowFrame(window, centredFrame(size, visibleFrame(*own)));
}

// Judges by frames alone and moves nothing.
bool canBePlacedBelow(const QWidget* window, const QWidget* reference)
{
    return platform::canBePlacedBelow(windowFrame(window), referenceWindow(reference));
}

Point originRelativeTo(const QWidget* window, const QWidget* reference, bool below)
{
    return platform::originRelativeTo(windowFrame(window), referenceWindow(reference), below);
}

void positionRelativeTo(QWidget* child, const QWidget* view)
{
    const QWidget* window = view ? view->window() : nullptr;
    // A view that is itself a window has no surrounding window to be placed against.
    if (!window || window == view)
        return;
    // A widget's own position is relative to its parent, so it is mapped to the screen before the
    // flip.
    const QRect onScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const Rect childFrame = windowFrame(child);
    setWindowOrigin(child, originBesideView({childFrame.width, childFrame.height}, yUpFrame(onScreen),
                                            windowFrame(window)));
}

// The view's window becomes the child's Qt parent and so its owner. Changing parent and flags
// hides the child, so it has to be shown again here.
void attachAsVibrantChild(QWidget* child, QWidget* view)
{
    QWidget* window = view ? view->window() : nullptr;
    if (!window || window == view)
        return;
    // A tool window with a parent stays above it and leaves the taskbar alone.
    child->setParent(window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    child->setWindowTitle(QString());
    child->setPalette(vibrantDarkAppearance());
    child->setAutoFillBackground(true);
    // Placed once shown: only then does Qt know the decorations that make up the frame.
    child->show();
    positionRelativeTo(child, view);
    child->raise();
    child->activateWindow();
}

// The caller keeps the state between events and passes the pointer in Qt's global coordinates. The
// result tells whether the event should be passed on.
bool dragFrame(QWidget* window, WindowDragState& state, const QPointF& globalPosition)
{
    const QScreen* main = mainScreen();
    const std::optional<Rect> visible = main ? std::optional(visibleFrame(*main)) : std::nullopt;
    const Rect frame = windowFrame(window);
    const Point pointer = flippedPoint({globalPosition.x(), globalPosition.y()}, primaryScreenHeight());
    // The pointer is given relative to the frame's origin: (350, 700) over a frame at (300, 500)
    // becomes (50, 200).
    const DragStep step = platform::dragFrame(state, frame, {pointer.x - frame.x, pointer.y - frame.y}, visible);
    if (step.origin) {
        // A drag takes over from a slide still running, which would otherwise pull the window
        // back.
        stopConstraining(window);
        setWindowOrigin(window, *step.origin);
    }
    return step.passOn;
}

void constrainFrameToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // Stop first, so that the frame read next is not still changing and two slides do not compete
    // for the position.
    stopConstraining(window);
    const Rect frame = windowFrame(window);
    const Rect target = constrainedFrame(frame, visibleFrame(*screen));
    if (target == frame)
        return;
    // Without a start value the slide begins where the window is now. Only the position is
    // animated; the target's size is not applied. As a child of the window, the animation goes
    // away with it.
    auto* slide = new QPropertyAnimation(window, "pos", window);
    slide->setObjectName(kConstrainAnimation);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setEndValue(qtTopLeft(target));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Returns false, changing nothing, for a window, a view without a parent, or a parent that already
// has a layout of another kind.
bool pinToSuperviewEdges(QWidget* view)
{
    QWidget* parent = view->isWindow() ? nullptr : view->parentWidget();
    if (!parent)
        return false;
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    if (!parent->layout()) {
        grid = new QGridLayout(parent);
        grid->setObjectName(kPinLayout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    } else if (!grid || grid->objectName() != QLatin1String(kPinLayout)) {
        return false;
    }
    // Each pinned view goes into the same cell, so several views in one parent lie over each
    // other, all filling it.
    grid->addWidget(view, 0, 0);
    return true;
}

bool hasKeyboardFocus(const QWidget* field)
{
    const QWidget* window = field ? field->window() : nullptr;
    // The window remembers its focus widget while inactive, so this can be true when another
    // window has the keyboard.
    return window && window->focusWidget() == field;
}

} // namespace lumivast::platform
