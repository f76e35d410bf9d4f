/*
 * Converts between document coordinates, scroll bar values and viewport pixels. The scroll bars
 * alone hold the position: a document offset is a bar's value less the left or top inset. The
 * reading methods derive from that, and scrolling to items works out an offset and passes it to
 * setContentOffset(), which moves the bars at once or by an animation. The bars clamp to the range
 * updateScrollBars() last gave them, so it has to run after the content, the viewport or the
 * insets change and before a scroll that relies on the new size.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewScrolling.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumivast::platform {

namespace {

constexpr int kScrollAnimationMilliseconds = 200;

} // namespace

CollectionViewScrolling::CollectionViewScrolling(CollectionViewScrollingGrid& grid) : m_grid(grid) {}

QSize CollectionViewScrolling::viewportSize() const
{
    const QAbstractScrollArea& area = m_grid.scrollArea();
    // A grid sized while hidden has not placed its viewport yet: that waits for the resize
    // event its first show delivers.
    return area.testAttribute(Qt::WA_PendingResizeEvent) ? area.maximumViewportSize() : area.viewport()->size();
}

QSizeF CollectionViewScrolling::insetViewportSize() const
{
    // Insets wider or higher than the viewport leave 0, not a negative size: 100 wide with 60 on
    // either side gives 0.
    const QSize size = viewportSize();
    return QSizeF(std::max<qreal>(0, size.width() - m_contentInsets.left() - m_contentInsets.right()),
                  std::max<qreal>(0, size.height() - m_contentInsets.top() - m_contentInsets.bottom()));
}

QSize CollectionViewScrolling::insetContentSize() const
{
    const QSizeF contentSize = m_grid.contentSize();
    const qreal width = contentSize.width() + m_contentInsets.left() + m_contentInsets.right();
    const qreal height = contentSize.height() + m_contentInsets.top() + m_contentInsets.bottom();
    // Rounded up so that a last fraction of a pixel can still be scrolled to: 1000.2 high with
    // insets of 20 and 30 gives 1051.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void CollectionViewScrolling::updateScrollBars()
{
    QAbstractScrollArea& area = m_grid.scrollArea();
    const QSize viewportSize = this->viewportSize();
    const QSize document = insetContentSize();
    area.horizontalScrollBar()->setPageStep(viewportSize.width());
    area.verticalScrollBar()->setPageStep(viewportSize.height());
    // The largest value puts the document's far edge, inset included, at the viewport's edge: 1051
    // high in a viewport of 600 gives 0 to 451. A document that fits gets 0 to 0, and setting a
    // range also pulls in a value that lies outside it.
    area.horizontalScrollBar()->setRange(0, std::max(0, document.width() - viewportSize.width()));
    area.verticalScrollBar()->setRange(0, std::max(0, document.height() - viewportSize.height()));
}

void CollectionViewScrolling::setContentInsets(const QMarginsF& insets)
{
    if (insets == m_contentInsets)
        return;
    // The scroll bars keep their values: a grid at rest stays at rest below the new top inset.
    m_contentInsets = insets;
    // Comes after the insets are stored, so that what the grid works out through this class during
    // the call already uses the new ones.
    m_grid.contentInsetsDidChange();
}

QPointF CollectionViewScrolling::contentOffset() const
{
    QAbstractScrollArea& area = m_grid.scrollArea();
    // With a top inset of 20, a bar at 0 gives y = -20 and a bar at 120 gives y = 100.
    return QPointF(area.horizontalScrollBar()->value() - m_contentInsets.left(),
                   area.verticalScrollBar()->value() - m_contentInsets.top());
}

void CollectionViewScrolling::setContentOffset(const QPointF& offset, bool animated, std::function<void()> completion)
{
    QAbstractScrollArea& area = m_grid.scrollArea();
    // The reverse of contentOffset(), rounded because scroll bars hold whole numbers.
    const int x = int(std::lround(offset.x() + m_contentInsets.left()));
    const int y = int(std::lround(offset.y() + m_contentInsets.top()));
    auto* running = area.findChild<QVariantAnimation*>(QStringLiteral("lumivastScroll"), Qt::FindDirectChildrenOnly);
    if (running) {
        running->stop();
        running->deleteLater();
    }
    if (!animated) {
        area.horizontalScrollBar()->setValue(x);
        area.verticalScrollBar()->setValue(y);
        if (completion)
            completion();
        return;
    }
    auto* animation = new QVariantAnimation(&area);
    animation->setObjectName(QStringLiteral("lumivastScroll"));
    animation->setDuration(kScrollAnimationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Both ends are scroll bar values with the insets already added, so each step is written to
    // the bars unconverted. The end is not clamped here: with a target of 600 and a maximum of 451
    // the bars stop at 451 while the animation runs on to its full time.
    animation->setStartValue(QPointF(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value()));
    animation->setEndValue(QPointF(x, y));
    QObject::connect(animation, &QVariantAnimation::valueChanged, &area, [&area](const QVariant& value) {
        const QPointF point = value.toPointF();
        area.horizontalScrollBar()->setValue(int(std::lround(point.x())));
        area.verticalScrollBar()->setValue(int(std::lround(point.y())));
    });
    if (completion)
        QObject::connect(animation, &QVariantAnimation::finished, &area, std::move(completion));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRectF CollectionViewScrolling::visibleRect() const
{
    // Takes in the strips of the viewport that lie under the insets, so it can begin above or left
    // of the document's origin.
    return QRectF(contentOffset(), QSizeF(viewportSize()));
}

void CollectionViewScrolling::scrollToItems(const QList<IndexPath>& indexPaths, ScrollPosition position, bool animated,
                                            std::function<void()> completion)
{
    const std::optional<QRectF> united = m_grid.laidOutFrameOfItems(indexPaths);
    if (!united) {
        if (completion)
            completion();
        return;
    }
    const QRectF frame = *united;

    const QSizeF area = insetViewportSize();
    QPointF offset = contentOffset();
    const qreal top = m_contentInsets.top();
    const qreal left = m_contentInsets.left();
    switch (position) {
    // Each axis moves only if the frame sticks out of the room between the insets. With a top
    // inset of 20, a room 500 high and an offset of 100, that room shows 120 to 620; a frame from
    // 600 to 700 moves the offset to 180, which shows 200 to 700. A frame that begins before the
    // room is aligned by its near edge, even if it is also too large to fit.
    case ScrollPosition::nearest:
        if (frame.top() < offset.y() + top)
            offset.setY(frame.top() - top);
        else if (frame.bottom() > offset.y() + top + area.height())
            offset.setY(frame.bottom() - top - area.height());
        if (frame.left() < offset.x() + left)
            offset.setX(frame.left() - left);
        else if (frame.right() > offset.x() + left + area.width())
            offset.setX(frame.right() - left - area.width());
        break;
    // From here on each position sets one axis, and the other keeps the current offset.
    case ScrollPosition::top:
        offset.setY(frame.top() - top);
        break;
    case ScrollPosition::centeredVertically:
        // With the same inset and room, a frame centred at 650 gives 650 - 20 - 250 = 380, so the
        // room shows 400 to 900 with the frame in its middle.
        offset.setY(frame.center().y() - top - area.height() / 2);
        break;
    case ScrollPosition::bottom:
        offset.setY(frame.bottom() - top - area.height());
        break;
    case ScrollPosition::left:
        offset.setX(frame.left() - left);
        break;
    case ScrollPosition::centeredHorizontally:
        offset.setX(frame.center().x() - left - area.width() / 2);
        break;
    case ScrollPosition::right:
        offset.setX(frame.right() - left - area.width());
        break;
    }
    setContentOffset(offset, animated, std::move(completion));
}

QRectF CollectionViewScrolling::prefetchRect() const
{
    const QRectF visible = visibleRect();
    // Twice the viewport's width and height about the same centre: 800 by 600 at (0, 1000) becomes
    // 1600 by 1200 at (-400, 700). It may reach past the document's edges.
    return visible.adjusted(-visible.width() / 2, -visible.height() / 2, visible.width() / 2, visible.height() / 2);
}

QPoint CollectionViewScrolling::viewportPointFor(const QPointF& documentPoint) const
{
    // With a top inset of 20 and the bar at 0 the offset is -20, so document y 0 lands at viewport
    // y 20.
    const QPointF point = documentPoint - contentOffset();
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

} // namespace lumivast::platform
