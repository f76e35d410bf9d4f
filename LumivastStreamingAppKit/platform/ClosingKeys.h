#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace lumivast::platform {

// Whether the key is one that closes a window: Escape alone, or the desktop's close key
// (QKeySequence::Close: Ctrl+W, Ctrl+F4).
bool isClosingKey(const QKeyEvent& key);

// A secondary window (preferences, a tour, a message) closes with Escape and Ctrl+W, whichever
// of its widgets has the keyboard, as long as that widget does not use the key itself (a field
// that answers Escape keeps it). The keys are claimed before the shortcuts of the program's
// other windows, which may reach this window too. `close` is how the window closes; none means
// QWidget::close(). Main thread only.
void closeOnClosingKeys(QWidget& window, std::function<void()> close = {});

} // namespace lumivast::platform
