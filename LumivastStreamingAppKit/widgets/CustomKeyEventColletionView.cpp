#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace lumivast {

namespace {

const char* const kLightScrollerStyle = R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 120); border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)";

} // namespace

CustomKeyEventColletionView::CustomKeyEventColletionView(QWidget* parent) : platform::CollectionView(parent) {}

void CustomKeyEventColletionView::useLightScroller()
{
    // On the scroll bar alone: a style sheet on the grid would take over the tiles' own colours.
    verticalScrollBar()->setStyleSheet(QString::fromLatin1(kLightScrollerStyle));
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
    default:
        event->accept();
        break;
    }
}

} // namespace lumivast
