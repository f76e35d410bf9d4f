#pragma once

#include <QImage>

#include <optional>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace lumivast {

// The shared build of the suggestion rows: an icon at the left, then the text, one row high.
QHBoxLayout* layOutSuggestionRow(QWidget* row, QLabel* icon, QLabel* text);

// The icon fitted into the row's icon view; an empty view without one.
void showSuggestionRowIcon(QLabel* iconView, const std::optional<QImage>& icon);

} // namespace lumivast
