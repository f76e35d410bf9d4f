/*
 * Carries frames computed in y-up coordinates over to Qt windows and reads Qt's own geometry back.
 * Rectangles from widgets and screens pass through yUpFrame(), the plain arithmetic works on them,
 * and qtTopLeft() turns the result back into a Qt position; both use the primary screen's height.
 * Lasting placements go through placeWindow(), which leaves one helper object on the window that
 * asks a rule for the frame again when the window shows, its decorations change or its owner
 * moves. Popovers, views' child windows and restored windows build on that, while dragging and
 * sliding set the origin directly.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"

#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"

#include <QApplication>
#include <QGridLayout>
#include <QMargins>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <memory>

namespace lumivast::platform {

namespace {

// Object names under which later calls find these helpers again, so that a second call stops,
// reuses or replaces the first one's helper instead of adding another.
const char* const kConstrainAnimation = "lumivast-constrain-frame";
const char* const kPinLayout = "lumivast-pin-to-superview-edges";
const char* const kPlacer = "lumivast-window-placer";
const char* const kPopoverBehaviour = "lumivast-popover";
// 30 checks 100 ms apart: the watch for late decorations lasts about three seconds.
constexpr int decorationWatchIntervalMs = 100;
constexpr int decorationWatchChecks = 30;

Rect rectFromQt(const QRect& rect)
{
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

Rect yUpFrame(const QRect& qtRect)
{
    return flippedFrame(rectFromQt(qtRect), primaryScreenHeight());
}

// The corner for move() is the frame's top-left, although its y is the bottom edge: with a primary
// screen 1080 high, a frame at y 100 and 300 high gives 1080 - (100 + 300) = 680.
QPoint qtTopLeft(const Rect& frame)
{
    const Rect qt = flippedFrame(frame, primaryScreenHeight());
    return {qRound(qt.x), qRound(qt.y)};
}

// QRect's right() and bottom() name the last pixel, one less than the true edge, but the
// differences cancel that. An inside of 800 x 600 at (100, 130) within an outside of 804 x 632 at
// (98, 100) gives left 2, top 30, right 901 - 899 = 2 and bottom 731 - 729 = 2.
QMargins decorations(const QWidget* window)
{
    const QRect outside = decoratedGeometry(window);
    const QRect inside = window->geometry();
    return {inside.left() - outside.left(), inside.top() - outside.top(), outside.right() - inside.right(),
            outside.bottom() - inside.bottom()};
}

// The screen under the frame's centre comes first, so a frame that straddles two screens goes to
// the one holding its middle. Where the centre lies on no screen, the owner's screen decides, then
// the window's, then the primary one.
QScreen* screenOf(const Rect& frame, const QWidget* owner, const QWidget* window)
{
    const Rect qt = flippedFrame(frame, primaryScreenHeight());
    if (QScreen* under = QGuiApplication::screenAt(QPointF(qt.x + qt.width / 2, qt.y + qt.height / 2).toPoint()))
        return under;
    if (owner && owner->screen())
        return owner->screen();
    return window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Without any screen the wanted frame is returned as it is.
Rect placedOnScreen(const WindowPlace& place, const QWidget* owner, const QWidget* window)
{
    const QScreen* screen = screenOf(place.frame, owner, window);
    return screen ? placedFrame(place.frame, visibleFrame(*screen), place.anchor) : place.frame;
}

// Keeps a window where its rule says: watches the window (for its decorations) and its owner
// (and the owner's window) for moves and new sizes.
class WindowPlacer : public QObject {
public:
    // The placer is a child of its window and goes when the window does, so m_window can be a
    // plain pointer, while the owner, which may go earlier, is held by QPointer.
    explicit WindowPlacer(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QString::fromLatin1(kPlacer));
        window->installEventFilter(this);
        // A window manager may frame a window without moving its inside, which tells the window
        // nothing: for a while after it shows, the window looks at its decorations itself.
        m_decorationWatch.setInterval(decorationWatchIntervalMs);
        connect(&m_decorationWatch, &QTimer::timeout, this, [this] {
            // The last check stops the timer but still compares the decorations below.
            if (++m_decorationChecks >= decorationWatchChecks)
                m_decorationWatch.stop();
            if (decorations(m_window) != m_placedWith)
                place();
        });
    }

    // Replaces the owner and the rule together, so one placer serves a window however often it is
    // placed.
    void follow(QWidget* owner, WindowPlaceRule rule)
    {
        for (QWidget* watched : {m_owner.data(), m_ownerWindow.data()}) {
            if (watched)
                watched->removeEventFilter(this);
        }
        m_owner = owner;
        m_ownerWindow = owner ? owner->window() : nullptr;
        // An owner that is itself a window appears twice here; Qt keeps a filter installed twice
        // on an object just once, so its events still arrive once.
        for (QWidget* watched : {m_owner.data(), m_ownerWindow.data()}) {
            if (watched && watched != m_window)
                watched->installEventFilter(this);
        }
        m_rule = std::move(rule);
        // Runs at once, even for a hidden window, so that it already has its place when it first
        // shows.
        place();
        // A window that is already visible sends no Show event to start the watch, so it starts
        // here.
        if (m_window->isVisible()) {
            m_decorationChecks = 0;
            m_decorationWatch.start();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
            return false;
        if (watched == m_window) {
            if (type == QEvent::Show) {
                m_decorationChecks = 0;
                m_decorationWatch.start();
            }
            // Moves and sizes of its own are the user's (or ours); only decorations that arrived
            // since it was placed re-place it.
            if (type == QEvent::Show || decorations(m_window) != m_placedWith)
                place();
        } else if (m_window->isVisible()) {
            // A hidden window need not follow its owner: its own Show event places it afresh.
            place();
        }
        // Events are only observed here; each one goes on to its widget.
        return false;
    }

private:
    void place()
    {
        // Moving or resizing the window below can send Move and Resize events straight back into
        // eventFilter(); m_placing keeps those from starting a second placement inside the first.
        if (!m_rule || m_placing)
            return;
        m_placing = true;
        // Noted before the rule runs, and even when it gives no place, so that later checks call
        // the rule again only after the decorations differ from these.
        m_placedWith = decorations(m_window);
        const Rect frame = windowFrame(m_window);
        // The rule is given the size with decorations and answers with a frame that includes them
        // too. An empty answer leaves the window where it is.
        if (const std::optional<WindowPlace> place = m_rule({frame.width, frame.height})) {
            const Rect target = placedOnScreen(*place, m_owner, m_window);
            // A size is set only when it differs, as when placedFrame() had to shorten the frame;
            // otherwise the window is just moved, and a window already in place is left alone.
            if (target.width != frame.width || target.height != frame.height)
                setWindowFrame(m_window, target);
            else if (target.x != frame.x || target.y != frame.y)
                setWindowOrigin(m_window, {target.x, target.y});
        }
        m_placing = false;
    }

    QWidget* m_window;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_ownerWindow;
    WindowPlaceRule m_rule;
    QMargins m_placedWith;
    bool m_placing = false;
    QTimer m_decorationWatch;
    int m_decorationChecks = 0;
};

void stopConstraining(QWidget* window)
{
    if (auto* running = window->findChild<QPropertyAnimation*>(kConstrainAnimation, Qt::FindDirectChildrenOnly))
        running->stop(); // deletes itself when stopped
}

} // namespace

// Without a primary screen this is 0; flipping with 0 is still its own inverse, so frames survive
// the round trip.
double primaryScreenHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

Rect screenFrame(const QScreen& screen)
{
    return yUpFrame(screen.geometry());
}

// Unlike screenFrame(), this leaves out the space the desktop reports as taken, such as panels, so
// windows placed with it stay clear of them.
Rect visibleFrame(const QScreen& screen)
{
    return yUpFrame(screen.availableGeometry());
}

// The screen of the program's active window, else the primary one; it can therefore change from
// call to call as the user switches windows.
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

// Uniting the two guarantees that the outside contains the inside, so the decoration widths taken
// from it cannot be negative. Where both are equal, the window counts as having no decorations,
// which restoreWindowContentFrame() and ContentSizeKeeper rely on.
QRect decoratedGeometry(const QRect& frameGeometry, const QRect& geometry)
{
    return frameGeometry.united(geometry);
}

QRect decoratedGeometry(const QWidget* window)
{
    return decoratedGeometry(window->frameGeometry(), window->geometry());
}

Rect windowFrame(const QWidget* window)
{
    return yUpFrame(decoratedGeometry(window));
}

Rect contentFrame(const QWidget* window)
{
    return yUpFrame(window->geometry());
}

void setWindowFrame(QWidget* window, const Rect& frame)
{
    // Qt sizes the inside of a window but places its outside; the decorations make the difference.
    const QRect outside = decoratedGeometry(window);
    const QRect inside = window->geometry();
    // With an inside of 800 x 600 and an outside of 804 x 632, a wanted frame of 1000 x 700 sizes
    // the inside to 996 x 668.
    window->resize(qRound(frame.width) - (outside.width() - inside.width()),
                   qRound(frame.height) - (outside.height() - inside.height()));
    window->move(qtTopLeft(frame));
}

std::optional<Rect> restorableFrame(const std::optional<Rect>& stored, const QWidget* window)
{
    if (!stored || !window)
        return std::nullopt;
    // A widget without a minimum of its own reports 0 x 0 here; the floor of one point in the
    // arithmetic then applies.
    const QSize minimum = window->minimumSize();
    return restorableFrame(*stored, {double(minimum.width()), double(minimum.height())}, visibleFrames());
}

namespace {

// On Wayland itself, decorations Qt draws itself are known only once the window shows, and the
// compositor's first sizes count them in the size given before: the inside came out smaller by
// them, window after window. For a moment after the window shows, the size it was given is
// given again once its decorations are known.
class ContentSizeKeeper : public QObject {
public:
    // Has to be made before the window shows: nothing is corrected until a Show event has been
    // seen.
    ContentSizeKeeper(QWidget* window, QSize content) : QObject(window), m_window(window), m_content(content)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            // Ends the correction 1.5 seconds after the first show, so that later changes of size
            // stand.
            QTimer::singleShot(keepingMs, this, [this] { deleteLater(); });
        }
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && m_shown
            && decoratedGeometry(m_window) != m_window->geometry() && lostItsSize()) {
            // Put off until the current event has been handled, so that the window is not resized
            // from inside its own resize event. The size is checked again because it may have been
            // put right or the window maximized in between.
            QTimer::singleShot(0, this, [this] {
                if (lostItsSize())
                    m_window->resize(m_content);
            });
        }
        return false;
    }

private:
    // A maximized or full-screen window gets its size from the window system, so a difference
    // there is no loss.
    bool lostItsSize() const
    {
        return m_window->size() != m_content && !m_window->isMaximized() && !m_window->isFullScreen();
    }

    static constexpr int keepingMs = 1500;
    QWidget* m_window;
    QSize m_content;
    bool m_shown = false;
};

} // namespace

// False means that the stored frame was no use and the window has not been touched. The stored
// frame is that of the inside, without decorations.
bool restoreWindowContentFrame(QWidget* window, const std::optional<Rect>& stored)
{
    const std::optional<Rect> frame = restorableFrame(stored, window);
    if (!frame)
        return false;
    setWindowContentFrame(window, *frame);
    if (isNativeWayland()) {
        // The compositor places the window, and fits it onto the screen.
        new ContentSizeKeeper(window, QSize(qRound(frame->width), qRound(frame->height)));
        return true;
    }
    // Once: a window the user moves partly off the screen afterwards stays where it was put.
    auto fitted = std::make_shared<bool>(false);
    // The placer first asks before decorations may exist and gets no answer; it asks again when
    // they arrive, and the shared flag lets that be answered once. There is no owner, so only the
    // window's own events lead here.
    placeWindow(window, nullptr, [window, fitted](const Size&) -> std::optional<WindowPlace> {
        const QScreen* screen = window->screen();
        if (*fitted || !screen || window->isMaximized() || window->isFullScreen()
            || decoratedGeometry(window) == window->geometry())
            return std::nullopt;
        *fitted = true;
        // The inside was fitted to the screen without its title bar, so the whole can still be too
        // large. An inside 1040 high on a visible frame 1040 high, with a title bar of 30, makes
        // 1070; cut to 1040, it leaves the inside 1010.
        const Rect decorated = windowFrame(window);
        const QSize minimum = window->minimumSize();
        const std::optional<Rect> onScreen = frameMovedOnto(
            decorated, {double(minimum.width()), double(minimum.height())}, visibleFrame(*screen));
        if (!onScreen || *onScreen == decorated)
            return std::nullopt;
        return WindowPlace{*onScreen, std::nullopt};
    });
    return true;
}

Rect windowContentFrame(const QWidget* window)
{
    return yUpFrame(window->geometry());
}

void setWindowContentFrame(QWidget* window, const Rect& frame)
{
    // Placing the inside (not move(), which places the outside) has the window manager keep the
    // decorations around the given rectangle.
    const QPoint topLeft = qtTopLeft(frame);
    window->setGeometry(topLeft.x(), topLeft.y(), qRound(frame.width), qRound(frame.height));
}

void setWindowOrigin(QWidget* window, const Point& origin)
{
    // The current height is needed because the origin is the bottom-left corner while move() takes
    // the top-left: on a primary screen 1080 high, an origin of y 200 for a window 300 high gives
    // a Qt y of 580.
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

void placeWindow(QWidget* window, QWidget* owner, WindowPlaceRule rule)
{
    if (!window)
        return;
    // Looked up among direct children only, so that the placer of a child window is not taken for
    // this window's. A later call thus replaces the earlier rule and owner.
    auto* placer = window->findChild<WindowPlacer*>(QString::fromLatin1(kPlacer), Qt::FindDirectChildrenOnly);
    if (!placer)
        placer = new WindowPlacer(window);
    placer->follow(owner, std::move(rule));
}

// Both `wanted` and the result are top-left corners in Qt's global coordinates. With an anchor
// view, the pop-up is kept clear of it as well as on the screen; without one, the screen is the
// one under the pop-up's centre, else the primary one.
QPoint popupPosition(const QWidget* anchorView, const QSize& size, const QPoint& wanted)
{
    const Rect frame = yUpFrame(QRect(wanted, size));
    const std::optional<Rect> anchor = anchorView ? std::optional(viewFrameOnScreen(anchorView)) : std::nullopt;
    return qtTopLeft(placedOnScreen({frame, anchor}, anchorView, nullptr));
}

Rect viewFrameOnScreen(const QWidget* view)
{
    return yUpFrame(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
}

QScreen* containingScreen(const QWidget* window)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<Rect> frames;
    for (const QScreen* screen : screens)
        frames.append(screenFrame(*screen));
    // The index counts in the order of `screens`, so both lists must be built from the same
    // snapshot.
    const std::optional<qsizetype> index = containingScreenIndex(windowFrame(window), frames);
    return index ? screens[*index] : nullptr;
}

void setAppearanceIncludingChildWindows(QWidget* window, const QPalette& appearance)
{
    window->setPalette(appearance);
    // A palette passes down to child widgets but by default not to separate windows, so those are
    // given it one by one.
    for (QWidget* child : childWindows(window))
        child->setPalette(appearance);
}

void resizeRelativeToMainScreen(QWidget* window, double width, double height)
{
    const QScreen* main = mainScreen();
    if (!main)
        return;
    // On a visible frame of 1920 x 1040, a width of 0.5 and a height of 700 give 960 x 700.
    const Size size = sizeRelativeToScreen(width, height, visibleFrame(*main));
    setWindowFrame(window, {0, 0, size.width, size.height});
    // Asked after the first placement: the size comes from the main screen, the centre from the
    // screen the window is on by then.
    if (const QScreen* own = window->screen())
        setWindowFrame(window, centredFrame(size, visibleFrame(*own)));
}

ReferenceWindow referenceWindow(const QWidget* reference)
{
    ReferenceWindow made{windowFrame(reference), std::nullopt, std::nullopt};
    if (const QWidget* parent = parentWindow(reference)) {
        made.parentFrame = windowFrame(parent);
        // A parent lying across two screens has no containing screen, so its screen frame stays
        // empty.
        if (const QScreen* screen = containingScreen(parent))
            made.parentScreenFrame = screenFrame(*screen);
    }
    return made;
}

namespace {

// A panel of a toolbar button hangs from the bar's bottom edge rather than the button's, which
// may end above it: its title bar then leaves the whole bar in sight.
Rect hangingFrameOnScreen(const QWidget* view)
{
    QRect frame(view->mapToGlobal(QPoint(0, 0)), view->size());
    // The search goes up from the view to its nearest toolbar and ends at the window, so a toolbar
    // further out is not considered.
    for (const QWidget* holder = view->parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget()) {
        if (qobject_cast<const QToolBar*>(holder)) {
            // The maximum lets the frame grow downwards but not shrink: a button ending at row 60
            // in a bar ending at row 67 gives 67. The last row is height - 1, to match
            // QRect::bottom().
            frame.setBottom(std::max(frame.bottom(), holder->mapToGlobal(QPoint(0, holder->height() - 1)).y()));
            break;
        }
    }
    return yUpFrame(frame);
}

} // namespace

void positionRelativeTo(QWidget* child, QWidget* view)
{
    const QWidget* window = view ? view->window() : nullptr;
    // A view that is itself a window has no surrounding window to hang in, so the child is left as
    // it was.
    if (!window || window == view)
        return;
    // The rule is kept by the placer and can outlive the view; once the view is gone it gives no
    // place and the child stays put.
    const QPointer<QWidget> anchor(view);
    placeWindow(child, view, [anchor](const Size& size) -> std::optional<WindowPlace> {
        if (!anchor)
            return std::nullopt;
        // Measured anew on each call, since the rule runs again after the view or its window has
        // moved.
        const Rect onScreen = hangingFrameOnScreen(anchor);
        const Point origin = originBesideView(size, onScreen, windowFrame(anchor->window()));
        // Handing over the view's frame as the anchor lets the child go above the view when there
        // is no room below it.
        return WindowPlace{{origin.x, origin.y, size.width, size.height}, onScreen};
    });
}

namespace {

// What makes a pop-up window a popover of its view (a toolbar button). A press outside closes it
// and goes on to what lies there, except a press on the view, which would open it again. Keys
// with Control or Alt, which a pop-up would keep from every other window, are its window's
// shortcuts (forwardShortcutsToOwnerWindows()).
class PopoverBehaviour : public QObject {
public:
    PopoverBehaviour(QWidget* popover, QWidget* view) : QObject(popover), m_popover(popover), m_view(view)
    {
        setObjectName(QString::fromLatin1(kPopoverBehaviour));
        popover->installEventFilter(this);
        forwardShortcutsToOwnerWindows();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_popover)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            // A pop-up receives presses made outside it as well, so the global position decides
            // which kind this is.
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (m_popover->rect().contains(m_popover->mapFromGlobal(global)))
                return false;
            // Without this, Qt would replay the closing press to the button, which would open the
            // popover again at once.
            if (m_view && QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()).contains(global))
                m_popover->setAttribute(Qt::WA_NoMouseReplay);
            m_popover->close();
            // The press has been dealt with by closing, so the popover's own handling does not see
            // it.
            return true;
        }
        return false;
    }

private:
    QWidget* m_popover;
    QPointer<QWidget> m_view;
};

} // namespace

void attachAsVibrantChild(QWidget* child, QWidget* view, const QPalette& appearance)
{
    QWidget* window = view ? view->window() : nullptr;
    if (!window || window == view)
        return;
    // A pop-up: no title bar or window buttons, closed by a click anywhere else.
    child->setParent(window, Qt::Popup | Qt::FramelessWindowHint);
    child->setWindowTitle(QString());
    child->setPalette(appearance);
    child->setAutoFillBackground(true);
    // An earlier attachment's behaviour still holds the former view and would handle each press a
    // second time, so it goes before the new one is made.
    if (auto* behaviour = child->findChild<QObject*>(QString::fromLatin1(kPopoverBehaviour), Qt::FindDirectChildrenOnly))
        delete behaviour;
    new PopoverBehaviour(child, view);
    // Placed before it is shown, so that it does not appear elsewhere first. Setting the parent
    // has hidden it, hence the explicit show() afterwards.
    positionRelativeTo(child, view);
    child->show();
    child->raise();
    child->activateWindow();
}

bool dragFrame(QWidget* window, WindowDragState& state, const QPointF& globalPosition)
{
    const QScreen* main = mainScreen();
    const std::optional<Rect> visible = main ? std::optional(visibleFrame(*main)) : std::nullopt;
    const Rect frame = windowFrame(window);
    // The location has to be relative to the frame's bottom-left corner, y up: on a primary screen
    // 1080 high, a pointer at Qt (500, 300) is at (500, 780), and for a frame at (400, 500) that
    // makes (100, 280).
    const Point pointer = flippedPoint({globalPosition.x(), globalPosition.y()}, primaryScreenHeight());
    const DragStep step = platform::dragFrame(state, frame, {pointer.x - frame.x, pointer.y - frame.y}, visible);
    if (step.origin) {
        // A slide still running would keep setting the position and pull the window away from the
        // pointer.
        stopConstraining(window);
        setWindowOrigin(window, *step.origin);
    }
    return step.passOn;
}

void slideWindowOrigin(QWidget* window, const Point& origin)
{
    // Stopped before the frame is read, so that the new slide starts from where the old one left
    // the window, and so that asking for the present position still ends a running slide.
    stopConstraining(window);
    const Rect frame = windowFrame(window);
    if (frame.x == origin.x && frame.y == origin.y)
        return;
    // No start value is set, so the animation begins at the current position. It drives "pos", the
    // outside's corner, which is what qtTopLeft() gives for the decorated frame.
    auto* slide = new QPropertyAnimation(window, "pos", window);
    slide->setObjectName(kConstrainAnimation);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setEndValue(qtTopLeft({origin.x, origin.y, frame.width, frame.height}));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Slides the window back by its nearest way without resizing it; one already inside the visible
// frame gets its own origin back and stays.
void constrainFrameToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const Rect target = constrainedFrame(windowFrame(window), visibleFrame(*screen));
    slideWindowOrigin(window, {target.x, target.y});
}

// In a size of 400 x 300 with a band of 6, x below 6 is the left edge and x from 394 the right
// one; a corner gives two edges. Where the bands overlap in a very small window, left and top win.
Qt::Edges edgesNear(const QSize& size, const QPointF& position, int band)
{
    Qt::Edges edges;
    if (position.x() < band)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - band)
        edges |= Qt::RightEdge;
    if (position.y() < band)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - band)
        edges |= Qt::BottomEdge;
    return edges;
}

bool pinToSuperviewEdges(QWidget* view)
{
    QWidget* parent = view->isWindow() ? nullptr : view->parentWidget();
    if (!parent)
        return false;
    auto* grid = qobject_cast<QGridLayout*>(parent->layout());
    // The first pinned view creates the grid without margins or gaps; later ones share its single
    // cell, so each fills the parent and they lie over one another.
    if (!parent->layout()) {
        grid = new QGridLayout(parent);
        grid->setObjectName(kPinLayout);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
    } else if (!grid || grid->objectName() != QLatin1String(kPinLayout)) {
        // A parent with a layout of another kind keeps it, and the view is not added.
        return false;
    }
    grid->addWidget(view, 0, 0);
    return true;
}

bool hasKeyboardFocus(const QWidget* field)
{
    const QWidget* window = field ? field->window() : nullptr;
    // A window remembers its focus widget while it is inactive, so this can be true when the keys
    // currently go to another window.
    return window && window->focusWidget() == field;
}

} // namespace lumivast::platform
