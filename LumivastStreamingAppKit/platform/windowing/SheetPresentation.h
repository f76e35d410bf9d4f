#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <QList>

class QWidget;

namespace lumivast::platform {

// A sheet: a frameless window-modal dialog over the presenter's window, centred on its top
// edge, that blocks that window (and only it) until it is dismissed. A sheet that does not fit
// on its window (wider or taller than it) is a titled window of its own, centred on the window.
// Either lies inside the visible frame of its screen and follows the window as it moves
// (placeWindow()). The presenter is the widget (a view controller) that presents it; it must be
// in a window. Main thread only.

// Where a sheet of `sheet` size goes on a window whose inside is `windowContent` (y-up): hanging
// from the top edge, or in the middle as a window of its own. Before the screen's visible frame
// is applied.
Rect sheetFrame(const Size& sheet, const Rect& windowContent, bool ownWindow);

// Makes the sheet a dialog of the presenter's window and shows it; a sheet that shows already is
// brought forward. Nothing when the presenter is in no window of its own. The sheet is
// dismissed when the window is hidden or closed.
void presentAsSheet(QWidget* sheet, QWidget* presenter);
// Hides the sheet and frees the window, which has the keyboard back; the sheet is not deleted.
void dismissSheet(QWidget* sheet);
// Whether the widget is a sheet on show.
bool isPresentedAsSheet(const QWidget* sheet);
// The visible sheets the presenter presents, in the order they were presented.
QList<QWidget*> presentedSheets(const QWidget* presenter);

} // namespace lumivast::platform
