#include "LumivastStreamingAppKit/address-bar/SuggestionRowLayout.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <utility>

namespace lumivast {

namespace {

constexpr int rowHeight = 32;
constexpr int iconViewSide = 24;
constexpr int iconSide = 18;

// Icons fitted into a row, by the picture's data and the screen's density. Every key shows the
// same few pictures again in a new row (the bundled link and search icons, each channel's
// kept picture), and smooth scaling costs more than the rest of a row. Main thread only.
constexpr qsizetype keptFittedIcons = 256;

QPixmap fittedIcon(const QImage& icon, qreal ratio)
{
    static QHash<std::pair<qint64, qreal>, QPixmap> fitted;
    const std::pair<qint64, qreal> key{icon.cacheKey(), ratio};
    if (const auto kept = fitted.constFind(key); kept != fitted.cend())
        return *kept;
    QPixmap pixmap = QPixmap::fromImage(
        icon.scaled(QSize(iconSide, iconSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    if (fitted.size() >= keptFittedIcons)
        fitted.clear();
    fitted.insert(key, pixmap);
    return pixmap;
}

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
    iconView->setPixmap(fittedIcon(*icon, iconView->devicePixelRatioF()));
}

} // namespace lumivast
