#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace lumivast {

namespace {

constexpr int rowHeight = 32;
constexpr int iconViewSide = 24;
constexpr int iconSide = 18;

} // namespace

QHBoxLayout* layOutSuggestionRow(QWidget* row, QLabel* icon, QLabel* text)
{
    row->setFixedHeight(rowHeight);
    icon->setFixedSize(iconViewSide, iconViewSide);
    icon->setAlignment(Qt::AlignCenter);
    text->setTextFormat(Qt::PlainText);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(10);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return layout;
}

void showSuggestionRowIcon(QLabel* iconView, const std::optional<QImage>& icon)
{
    if (!icon) {
        iconView->setPixmap(QPixmap());
        return;
    }
    const qreal ratio = iconView->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        icon->scaled(QSize(iconSide, iconSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    iconView->setPixmap(pixmap);
}

} // namespace lumivast
