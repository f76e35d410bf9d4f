#pragma once

#include <QEvent>
#include <QKeyEvent>

namespace lumivast::platform {

// A window's Escape shortcut (the channel selector closes on one) takes the key before any
// widget inside sees it. A screen that answers Escape itself calls this from its event() first:
// it accepts the shortcut override of a plain Escape, so the key press comes to the screen.
inline bool claimEscapeBeforeShortcuts(QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    event->accept();
    return true;
}

} // namespace lumivast::platform
