/*
 * Passes key presses with Control or Alt that a child window left unused to the window at the top
 * of its parent chain. A single event filter on the application sees the presses, ownerWindow()
 * finds the target, and shortcutAction() looks for a matching menu entry there. Without a match
 * the owner gets a copy of the key event.
 */
#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"

#include "LumivastStreamingAppKit/platform/windowing/ParentWindows.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace lumivast::platform {

namespace {

bool isModifierAlone(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta;
}

class OwnerWindowKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key event reaches a window widget itself only when none of its widgets took it.
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* window = programWindow(watched);
        if (!window || qobject_cast<QMenu*>(window))
            return false;
        QWidget* owner = ownerWindow(window);
        auto* key = static_cast<QKeyEvent*>(event);
        // The copy sent below passes through this same filter; there the owner is the window
        // itself, so it is let through instead of being forwarded again.
        if (owner == window || isModifierAlone(key->key()) || !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (QAction* action = shortcutAction(owner, QKeySequence(key->keyCombination()))) {
            action->trigger();
            return true;
        }
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(owner, &copy);
        return true;
    }
};

} // namespace

void forwardShortcutsToOwnerWindows()
{
    // The filter is a child of the application, so this pointer turns null with it and a later
    // application can install a new one.
    static QPointer<OwnerWindowKeys> installed;
    if (installed || !qApp)
        return;
    installed = new OwnerWindowKeys(qApp);
    qApp->installEventFilter(installed);
}

QWidget* ownerWindow(QWidget* window)
{
    QWidget* owner = window ? window->window() : nullptr;
    while (QWidget* parent = parentWindow(owner))
        owner = parent;
    return owner;
}

QAction* shortcutAction(const QWidget* window, const QKeySequence& keys)
{
    // Doubles as a work queue: submenu entries are appended while it is walked, so the loop uses
    // an index, which stays valid when the list reallocates. An entry with a submenu is only
    // expanded, not matched itself.
    QList<QAction*> actions = window->actions();
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        actions += bar->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (QMenu* menu = action->menu())
            actions += menu->actions();
        else if (action->isEnabled() && action->shortcuts().contains(keys))
            return action;
    }
    return nullptr;
}

} // namespace lumivast::platform
