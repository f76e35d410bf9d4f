/*
 * Accepts key presses without acting on them, except Escape, which it ignores so that Qt offers it
 * to the parent widget.
 */
#include "LumivastStreamingAppKit/discovery/CustomKeyEventColletionView.h"

#include <QKeyEvent>

namespace lumivast {

CustomKeyEventColletionView::CustomKeyEventColletionView(QWidget* parent) : platform::CollectionView(parent) {}

void CustomKeyEventColletionView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        event->accept();
}

} // namespace lumivast
