#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

class QMessageBox;
class QWidget;

namespace lumivast {

// The text of the message a mail without a mail program gives: where to write and, when the
// mail has one, the subject. Empty for a URL that is no "mailto:" with an address.
QString mailFallbackText(const platform::Url& mail);

// A mail (a feedback mail's "mailto:") that no program on the desktop takes would otherwise go
// nowhere without a word: a box over the window, titled "No Mail Program", says where to write
// instead. Its text can be selected with the pointer or the keys, and "Copy Address" puts the
// address on the clipboard. The box leaves the window usable and deletes itself when closed
// (OK, Copy Address, Escape). None for a URL that mailFallbackText() has nothing for. Main
// thread only.
QMessageBox* showMailFallbackAlert(QWidget* window, const platform::Url& mail);

} // namespace lumivast
