#pragma once

#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

namespace lumivast::test {

// The program's focus ring for one test: the application style installs it in the program, and
// tests run without that style.
class ScopedFocusRing {
public:
    ScopedFocusRing() { platform::FocusRing::install(); }
    ~ScopedFocusRing() { platform::FocusRing::uninstall(); }
    ScopedFocusRing(const ScopedFocusRing&) = delete;
    ScopedFocusRing& operator=(const ScopedFocusRing&) = delete;
};

// Shows the window and makes it the active one, as a user's click on it would.
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A key pressed and released where the keyboard is now, as a user types it.
inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key, modifiers);
}

// Presses Tab until `reached` holds, at most `limit` times: false when Tab never gets there, so
// that a test of a missing stop fails instead of going round for ever.
inline bool tabUntil(const std::function<bool()>& reached, int limit = 40)
{
    for (int tab = 0; tab < limit; ++tab) {
        if (reached())
            return true;
        pressKey(Qt::Key_Tab);
    }
    return reached();
}

// What has the keyboard, by object name (its class when it has none); "(nothing)" when nothing.
inline QString focusName()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("(nothing)");
    return focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className()) : focused->objectName();
}

} // namespace lumivast::test
