#pragma once

#include <QString>

namespace lumivast {

// `text` as a tool tip that shows it as written. Qt takes a tool tip that looks like markup
// (Qt::mightBeRichText(): "<b>x</b>", "<img src=…>") for rich text, hiding its tags and loading
// what it names; such a text comes back escaped, in a paragraph that keeps its blanks and lines.
// Any other text, and the empty text (no tool tip), comes back unchanged.
QString plainToolTip(const QString& text);

} // namespace lumivast
