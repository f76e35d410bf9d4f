#include "LumivastStreamingAppKit/widgets/ApplicationStyle.h"

#include "LumivastStreamingAppKit/platform/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace lumivast {

namespace {

// "»", pointing the way the hidden entries lie, in the colour of the bar's titles: its palette's
// button text, read when the arrow is drawn (a window's dark palette is often set after its bar is made).
class OverflowArrowEngine : public QIconEngine {
public:
    enum class Direction { right, left, down };

    OverflowArrowEngine(Direction direction, const QWidget* bar) : m_direction(direction), m_bar(bar) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Two chevrons on a 16-unit square, scaled to the rectangle asked for.
        QPainterPath chevrons;
        for (const qreal x : {4.0, 9.0}) {
            chevrons.moveTo(x, 4.5);
            chevrons.lineTo(x + 3.5, 8.0);
            chevrons.lineTo(x, 11.5);
        }
        QTransform toRect;
        toRect.translate(rect.x(), rect.y());
        toRect.scale(rect.width() / 16.0, rect.height() / 16.0);
        if (m_direction == Direction::left)
            toRect.translate(16, 0).scale(-1, 1);
        else if (m_direction == Direction::down)
            toRect.translate(16, 0).rotate(90);

        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QPalette palette = m_bar ? m_bar->palette() : QGuiApplication::palette();
        QPen pen(palette.color(group, QPalette::ButtonText), 1.5 * rect.width() / 16.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(toRect.map(chevrons));
        painter->restore();
    }

    // QIconEngine's own leaves the pixmap's other pixels as they came from the allocator.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(style::clear());
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new OverflowArrowEngine(m_direction, m_bar); }

private:
    Direction m_direction;
    QPointer<const QWidget> m_bar;
};

} // namespace

void ApplicationStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    platform::FocusRing::install();
}

void ApplicationStyle::unpolish(QApplication* application)
{
    platform::FocusRing::uninstall();
    QProxyStyle::unpolish(application);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    using Direction = OverflowArrowEngine::Direction;
    if (which == SP_ToolBarHorizontalExtensionButton) {
        const Qt::LayoutDirection layout = option ? option->direction
                                           : widget ? widget->layoutDirection()
                                                    : QGuiApplication::layoutDirection();
        return QIcon(new OverflowArrowEngine(layout == Qt::RightToLeft ? Direction::left : Direction::right, widget));
    }
    if (which == SP_ToolBarVerticalExtensionButton)
        return QIcon(new OverflowArrowEngine(Direction::down, widget));
    return QProxyStyle::standardIcon(which, option, widget);
}

} // namespace lumivast
