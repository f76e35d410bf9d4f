#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace lumivast::platform {

enum class ClosingKeySet {
    // Escape alone, and the desktop's close key (QKeySequence::Close: Ctrl+W, Ctrl+F4).
    escapeAndCloseKey,
    // The close key only: for a window that Escape, pressed by mistake, should not end.
    closeKeyOnly,
};

// Whether the key is one of the set.
bool isClosingKey(const QKeyEvent& key, ClosingKeySet keys = ClosingKeySet::escapeAndCloseKey);

// A secondary window (preferences, a tour, a message) closes with Escape and Ctrl+W (or the
// keys of the set), whichever of its widgets has the keyboard, as long as that widget does not
// use the key itself (a field that answers Escape keeps it). The keys are claimed before the
// shortcuts of the program's other windows, which may reach this window too. `close` is how the
// window closes; none means QWidget::close(). Main thread only.
void closeOnClosingKeys(QWidget& window, std::function<void()> close = {},
                        ClosingKeySet keys = ClosingKeySet::escapeAndCloseKey);

} // namespace lumivast::platform
