#pragma once

#include <QColor>

class QMessageBox;

namespace lumivast::style {

// A message box over the program's windows (a store that cannot keep the user's work, a question
// before quitting): dark as the windows it stands over, a heading over its text, and buttons
// whose edges and focus stand out against its ground.
struct MessageBox {
    QColor background;
    QColor heading;
    QColor text;
    int headingPixelSize = 0;
    QColor buttonFill;
    QColor buttonText;
    QColor buttonEdge;
    QColor defaultButtonFill;
    QColor defaultButtonEdge;
    QColor defaultButtonText;
    QColor focusEdge;
    // The text under the heading is at least this wide, so that a heading of a few words is never
    // cut and the box's title fits in its title bar.
    int minimumTextWidth = 0;
};
namespace messageBox {
const MessageBox& standard();
}

// Gives the box the look: its palette, and the sheet of its heading, text and buttons.
void apply(QMessageBox& box, const MessageBox& look);

} // namespace lumivast::style
