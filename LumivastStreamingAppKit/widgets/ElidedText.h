#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace lumivast {

// Both show the text as written, never as markup (the label is made plain text, the tool tip
// escaped where it looks like markup).
//
// Shows `text` on one line of `label`, cut at the end with "…" where it is wider than the label,
// and cut anew whenever the label's size, font or style sheet changes, so the label never clips
// a letter in half. The whole text becomes the tool tip of `toolTipOwner`: the label itself, or
// the widget under it when the label lets the mouse through (such a label never gets a tool tip
// event). None sets no tool tip. Calling again replaces the text.
void showElidedText(QLabel& label, const QString& text, QWidget* toolTipOwner);

// Shows `text` in `label` wrapped at word boundaries, as many whole lines as the label's height
// holds: where the text goes on, the last line shown ends with "…". It is laid out anew whenever
// the label's size, font or style sheet changes, so no line is ever drawn cut in half. The label
// asks its layout for no size of its own and shows what fits in the room it is given (a
// layout's stretch); the whole text becomes the tool tip of `toolTipOwner` when some is left out.
void showWholeLines(QLabel& label, const QString& text, QWidget* toolTipOwner);

// The text last given to showElidedText() or showWholeLines() for the label, whole; empty before.
QString elidedTextSource(const QLabel& label);

} // namespace lumivast
