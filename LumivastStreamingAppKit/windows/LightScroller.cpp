/*
 * Styles scroll areas for dark pages; the grid set-up includes the scroll bar styling. Both
 * functions need a non-null area.
 */
#include "LumivastStreamingAppKit/windows/LightScroller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace lumivast {

void setLightScrollerKnobStyle(QAbstractScrollArea* scrollArea)
{
    // Static, so the string is built once. Zero-height line buttons remove the arrows, and the
    // minimum height keeps the knob from shrinking further on long content.
    static const QString style = QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 120); border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
)");
    scrollArea->verticalScrollBar()->setStyleSheet(style);
}

void setUpDarkPageGrid(QAbstractScrollArea* grid)
{
    grid->viewport()->setAutoFillBackground(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLightScrollerKnobStyle(grid);
}

} // namespace lumivast
