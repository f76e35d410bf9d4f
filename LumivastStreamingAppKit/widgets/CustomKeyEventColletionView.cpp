#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"

#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace lumivast {

CustomKeyEventColletionView::CustomKeyEventColletionView(QWidget* parent) : platform::CollectionView(parent) {}

void CustomKeyEventColletionView::useLightScroller()
{
    // On the scroll bar alone: a style sheet on the grid would take over the tiles' own colours.
    style::apply(*verticalScrollBar(), style::scrollBar::light());
}

void CustomKeyEventColletionView::useDarkPageLook()
{
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useLightScroller();
}

void CustomKeyEventColletionView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->ignore();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        platform::CollectionView::keyPressEvent(event);
        break;
    case Qt::Key_Delete:
    case Qt::Key_F2:
    case Qt::Key_F10:
    case Qt::Key_Menu:
        // For the current tile; a tile that has no use for the key lets it end here all the same.
        platform::CollectionView::keyPressEvent(event);
        event->accept();
        break;
    default:
        event->accept();
        break;
    }
}

} // namespace lumivast
