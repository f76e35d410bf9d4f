/*
 * Lets a window close by key through an event filter that is the window's child and lives as long
 * as it does. A closing key passes the filter twice: first as a shortcut override, which is only
 * accepted so that Qt delivers the key as a press instead of firing a shortcut, then as that
 * press, which closes. Other events pass through untouched.
 */
#include "LumivastStreamingAppKit/platform/keys/ClosingKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace lumivast::platform {

namespace {

// Key events a widget leaves alone go on to its window: the filter on the window sees only
// what its widgets did not take.
class ClosingKeysFilter : public QObject {
public:
    ClosingKeysFilter(QWidget& window, std::function<void()> close, ClosingKeySet keys)
        : QObject(&window), m_window(&window), m_close(std::move(close)), m_keys(keys)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isClosingKey(*key, m_keys))
            return false;
        event->accept();
        // Closing on the override as well would run the close twice for one key.
        if (event->type() == QEvent::KeyPress) {
            if (m_close)
                m_close();
            else if (m_window)
                m_window->close();
        }
        return true;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_close;
    ClosingKeySet m_keys;
};

} // namespace

bool isClosingKey(const QKeyEvent& key, ClosingKeySet keys)
{
    // Escape counts only without modifiers: Shift+Escape goes on to the close key test.
    if (keys == ClosingKeySet::escapeAndCloseKey && key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier)
        return true;
    return key.matches(QKeySequence::Close);
}

void closeOnClosingKeys(QWidget& window, std::function<void()> close, ClosingKeySet keys)
{
    new ClosingKeysFilter(window, std::move(close), keys);
}

} // namespace lumivast::platform
