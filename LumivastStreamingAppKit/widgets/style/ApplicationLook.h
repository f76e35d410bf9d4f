#pragma once

#include <QColor>
#include <QPalette>

namespace lumivast::style {

// The look of the whole program over the standard controls, whatever the desktop's theme: the
// palette every window, pop-up, menu and message box starts from, and what the application style
// draws the controls' edges with (widgets/ApplicationStyle).

// The program's palette. Every role of every group is set, so that nothing of a desktop
// palette shows through.
QPalette applicationPalette();

// The standard controls as the application style draws them: the edges that show where a
// control is, the tick and the knob. Fills come from the palette.
struct StandardControls {
    QColor edge;
    QColor disabledEdge;
    QColor mark; // the tick of a ticked box, the dot of a chosen radio button
    QColor knob; // a slider's handle
    QColor pressedKnob;
    QColor groove; // a slider's track, beyond the handle
    QColor scrollHandle;
    QColor scrollHandleHover;
    QColor scrollTrack;
    int cornerRadius = 0;
    int grooveThickness = 0;
};
namespace standardControls {
const StandardControls& dark();
}

} // namespace lumivast::style
