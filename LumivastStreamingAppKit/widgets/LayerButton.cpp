/*
 * Measures and paints a button from a stored look plus the icon and text of QAbstractButton. Each
 * paint first lets the subclass adjust the look, then draws background, border, icon and title in
 * that order, so later parts cover earlier ones. The look setters only store colours; entering and
 * leaving the button call the hover hook and then schedule the repaint that shows its changes.
 */
#include "LumivastStreamingAppKit/widgets/LayerButton.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace lumivast {

namespace {

constexpr int iconTitleSpacing = 4;
constexpr int horizontalMargin = 8;
constexpr int verticalMargin = 4;

bool paints(const QColor& color)
{
    return color.isValid() && color.alpha() > 0;
}

} // namespace

LayerButton::LayerButton(QWidget* parent) : QAbstractButton(parent) {}

// A 16 x 16 icon with a title 40 wide and 15 high gives 16 + 4 + 40 + 2 * 8 = 76 by 16 + 2 * 4 =
// 24. The gap counts only when both are present.
QSize LayerButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width = iconSize().width();
        height = iconSize().height();
    }
    if (showsTitle() && !text().isEmpty()) {
        width += (width > 0 ? iconTitleSpacing : 0) + metrics.horizontalAdvance(text());
        height = std::max(height, metrics.height());
    }
    return QSize(width + 2 * horizontalMargin, height + 2 * verticalMargin);
}

QRect LayerButton::contentRect() const
{
    return rect();
}

// QIcon may return less than iconSize() but not more, so paintEvent() centres by the size of the
// pixmap it gets.
QPixmap LayerButton::iconPixmap() const
{
    if (icon().isNull())
        return {};
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    return icon().pixmap(iconSize(), devicePixelRatioF(), mode);
}

void LayerButton::paintEvent(QPaintEvent*)
{
    updateLookForDrawing();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Limited to half the shorter side: a radius of 50 on a 100 x 30 button becomes 15, giving
    // fully round ends.
    const qreal radius = std::clamp(m_look.cornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2);

    if (paints(m_look.background)) {
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, m_look.background);
    }
    if (paints(m_look.border) && m_look.borderWidth > 0) {
        // A layer's border lies inside its bounds.
        const qreal half = m_look.borderWidth / 2;
        QPainterPath path;
        // A pen is centred on its path, so the path moves in by half the width. With border 2 and
        // radius 10 the path lies 1 inside with radius 9, and the stroke's outer edge meets the
        // background's.
        path.addRoundedRect(bounds.adjusted(half, half, -half, -half), std::max(0.0, radius - half),
                            std::max(0.0, radius - half));
        painter.strokePath(path, QPen(m_look.border, m_look.borderWidth));
    }

    const QRect content = contentRect();
    const QPixmap pixmap = iconPixmap();
    const QSize iconArea = pixmap.isNull() ? QSize() : (pixmap.deviceIndependentSize().toSize());
    const QString title = showsTitle() ? text() : QString();
    const QFontMetrics metrics(font());
    const int titleWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    const int spacing = (!iconArea.isEmpty() && titleWidth > 0) ? iconTitleSpacing : 0;
    const int groupWidth = iconArea.width() + spacing + titleWidth;
    // With content 100 wide, an icon of 16 and a title of 40, the group is 60 wide: the icon
    // starts at 20 and the title at 40.
    int x = content.x() + (content.width() - groupWidth) / 2;

    if (!pixmap.isNull()) {
        const int y = content.y() + (content.height() - iconArea.height()) / 2;
        painter.drawPixmap(QPoint(x, y), pixmap);
        x += iconArea.width() + spacing;
    }
    if (titleWidth > 0) {
        painter.setPen(m_look.title.isValid() ? m_look.title : palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(QRect(x, content.y(), titleWidth, content.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         title);
    }
}

void LayerButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hoverChanged(true);
    update();
}

void LayerButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hoverChanged(false);
    update();
}

} // namespace lumivast
