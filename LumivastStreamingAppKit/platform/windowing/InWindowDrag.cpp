/*
 * Runs a drag and drop within one window by filtering the application's events in a nested event
 * loop. Mouse events set the position, buttons and modifiers, and moveTo() turns them into enter,
 * move and leave events for the widget below the pointer. Releasing the last button or pressing
 * Escape leads to finish(), which sends the drop or a leave and quits the loop, so that run() can
 * return the action. Handlers called on the way may destroy widgets, which is why the window,
 * picture and target are held in QPointers.
 */
#include "LumivastStreamingAppKit/platform/windowing/InWindowDrag.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace lumivast::platform {

namespace {

class InWindowDrag : public QObject {
public:
    InWindowDrag(QDrag& drag, Qt::DropActions actions, QWidget& window)
        : m_drag(drag), m_actions(actions), m_window(&window), m_picture(new QLabel(&window))
    {
        // Also keeps childAt() in targetAt() from finding the picture, which lies right under the
        // pointer, instead of the widget beneath it.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setPixmap(drag.pixmap());
        // In logical pixels: a 64 by 64 pixmap with a device pixel ratio of 2 needs a label of 32
        // by 32.
        m_picture->resize(drag.pixmap().deviceIndependentSize().toSize());
    }

    ~InWindowDrag() override { delete m_picture.data(); }

    Qt::DropAction run()
    {
        QApplication::instance()->installEventFilter(this);
        m_picture->show();
        m_picture->raise();
        // Gives the widget already under the pointer its enter event before the first mouse event
        // comes.
        moveTo(QCursor::pos());
        m_loop.exec();
        QApplication::instance()->removeEventFilter(this);
        return m_result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Destroying the window sends no signal here; the next event that passes through the
        // filter notices it and ends the loop.
        if (!m_window) {
            finish(false);
            return false;
        }
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Taken where the window system hands them in, before any widget sees them.
            if (!watched->isWindowType())
                return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            m_buttons = mouse->buttons();
            m_modifiers = mouse->modifiers();
            // A press or release where the pointer already was is no move for the target.
            if (event->type() == QEvent::MouseMove || mouse->globalPosition().toPoint() != m_at)
                moveTo(mouse->globalPosition().toPoint());
            // buttons() holds what is still pressed after the release. Letting go of the right
            // button while the left one is down doesn't end the drag.
            if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
                finish(true);
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                finish(false);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    // The widget under the point that takes drops; none outside the window.
    QWidget* targetAt(const QPoint& global) const
    {
        const QPoint inWindow = m_window->mapFromGlobal(global);
        if (!m_window->rect().contains(inWindow))
            return nullptr;
        QWidget* widget = m_window->childAt(inWindow);
        // childAt() finds nothing over the window's bare surface, where the window itself may take
        // the drop.
        if (!widget)
            widget = m_window;
        // Climbs to the nearest ancestor that accepts drops and stops at the window, so the drag
        // doesn't reach a parent window behind it.
        while (widget && !widget->acceptDrops() && !widget->isWindow())
            widget = widget->parentWidget();
        return widget && widget->acceptDrops() ? widget : nullptr;
    }

    void moveTo(const QPoint& global)
    {
        if (m_finished || !m_window)
            return;
        // Keeps the hot spot under the pointer: with the pointer at (100, 80) in the window and a
        // hot spot of (10, 5), the picture goes to (90, 75).
        if (m_picture)
            m_picture->move(m_window->mapFromGlobal(global) - m_drag.hotSpot());
        QWidget* target = targetAt(global);
        if (target != m_target) {
            leaveTarget();
            if (target) {
                QDragEnterEvent enter(target->mapFromGlobal(global), m_actions, m_drag.mimeData(), m_buttons, m_modifiers);
                QCoreApplication::sendEvent(target, &enter);
                // A widget that refuses the enter doesn't become the target, so it gets no move or
                // drop and is offered the enter again at the next move.
                if (enter.isAccepted()) {
                    m_target = target;
                    m_accepted = enter.dropAction();
                }
            }
        }
        if (m_target) {
            QDragMoveEvent move(m_target->mapFromGlobal(global), m_actions, m_drag.mimeData(), m_buttons, m_modifiers);
            QCoreApplication::sendEvent(m_target, &move);
            // The latest move decides: a target may accept at one spot and refuse at another, and
            // a refusal here means that a release won't drop.
            m_accepted = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        }
        m_at = global;
    }

    void leaveTarget()
    {
        if (!m_target)
            return;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_target, &leave);
        m_target.clear();
        m_accepted = Qt::IgnoreAction;
    }

    void finish(bool drop)
    {
        if (m_finished)
            return;
        // Set before any event is sent, because a drop handler may run an event loop of its own
        // and bring mouse events back into the filter. From here on moveTo() and a second finish()
        // do nothing.
        m_finished = true;
        if (drop && m_target && m_accepted != Qt::IgnoreAction) {
            QDropEvent dropped(QPointF(m_target->mapFromGlobal(m_at)), m_actions, m_drag.mimeData(), Qt::NoButton, m_modifiers);
            // Hands the target the action it agreed to in its last move, rather than the default
            // one the event would propose.
            dropped.setDropAction(m_accepted);
            QCoreApplication::sendEvent(m_target, &dropped);
            m_result = dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
            // Cleared without a leave event, as the drop already ends the target's part.
            m_target.clear();
        } else {
            leaveTarget();
        }
        if (m_picture)
            m_picture->hide();
        m_loop.quit();
    }

    QDrag& m_drag;
    Qt::DropActions m_actions;
    QPointer<QWidget> m_window;
    // The window's child: gone with the window.
    QPointer<QLabel> m_picture;
    QPointer<QWidget> m_target;
    Qt::DropAction m_accepted = Qt::IgnoreAction;
    Qt::DropAction m_result = Qt::IgnoreAction;
    // The first moveTo() runs before any mouse event has reported the buttons, and a drag is
    // assumed to start with the left one held.
    Qt::MouseButtons m_buttons = Qt::LeftButton;
    Qt::KeyboardModifiers m_modifiers;
    // The last global position handled, where finish() places the drop.
    QPoint m_at;
    bool m_finished = false;
    QEventLoop m_loop;
};

} // namespace

// Blocks until the drag is over while events keep being processed, so the QDrag has to outlive the
// call.
Qt::DropAction runInWindowDrag(QDrag& drag, Qt::DropActions supportedActions)
{
    auto* source = qobject_cast<QWidget*>(drag.parent());
    QWidget* window = source ? source->window() : nullptr;
    if (!window)
        return Qt::IgnoreAction;
    InWindowDrag running(drag, supportedActions, *window);
    return running.run();
}

} // namespace lumivast::platform
