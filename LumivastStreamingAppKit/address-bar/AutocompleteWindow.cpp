/*
 * Sets up a tool window that shows without taking activation or focus, and hands on key presses
 * that reach it anyway.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace lumivast {

AutocompleteWindow::AutocompleteWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("AutocompleteWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(defaultSize);
}

void AutocompleteWindow::keyPressEvent(QKeyEvent* event)
{
    if (!m_parentElement) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A copy on the stack is enough: sendEvent() delivers it before returning and does not take
    // ownership.
    QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
    QCoreApplication::sendEvent(m_parentElement, &forwarded);
}

} // namespace lumivast
