#include "LumivastStreamingAppKit/platform/keys/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace lumivast::platform {

namespace {

// How long after the dialog went the desktop may still hand its activation to the dialog's
// parent; a later change is the user's own.
constexpr int settleMs = 1000;

bool canTakeFocus(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled() && widget->window()->isVisible();
}

void giveBack(QWidget* previous)
{
    QWidget* window = previous->window();
    window->raise();
    window->activateWindow();
    previous->setFocus(Qt::ActiveWindowFocusReason);
}

class FocusReturner : public QObject {
public:
    explicit FocusReturner(QWidget* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog)
            return false;
        if (event->type() == QEvent::Show) {
            // Sent before the desktop activates the dialog: the keyboard is still where it was.
            QWidget* focused = QApplication::focusWidget();
            m_previous = focused && focused->window() != m_dialog->window() ? focused : nullptr;
        } else if (event->type() == QEvent::Hide) {
            handBack();
        }
        return false;
    }

private:
    void handBack()
    {
        const QPointer<QWidget> previous = std::exchange(m_previous, nullptr);
        const QPointer<QWidget> dialogParent = m_dialog->parentWidget() ? m_dialog->parentWidget()->window() : nullptr;
        // After the hiding is done: Qt and the desktop first move the keyboard themselves.
        QTimer::singleShot(0, qApp, [previous, dialogParent] {
            if (!canTakeFocus(previous))
                return;
            giveBack(previous);
            // The desktop may still activate the dialog's parent a moment later, as it does for
            // a window whose transient went: the keyboard goes back again then.
            if (!dialogParent || dialogParent == previous->window())
                return;
            auto* watcher = new QObject(qApp);
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, watcher, [previous, dialogParent](QWindow* focused) {
                if (canTakeFocus(previous) && dialogParent && focused && focused == dialogParent->windowHandle())
                    giveBack(previous);
            });
            QTimer::singleShot(settleMs, watcher, [watcher] { watcher->deleteLater(); });
        });
    }

    QWidget* m_dialog;
    QPointer<QWidget> m_previous;
};

} // namespace

void returnFocusWhenHidden(QWidget* dialog)
{
    if (dialog)
        new FocusReturner(dialog);
}

} // namespace lumivast::platform
