#include "LumivastStreamingAppKit/widgets/style/MessageBoxStyle.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/widgets/style/StyleSheet.h"

#include <QMessageBox>
#include <QPalette>

namespace lumivast::style {

namespace messageBox {
const MessageBox& standard()
{
    using namespace palette;
    static const MessageBox look{
        .background = raisedBackground(),
        .heading = text(),
        .text = bodyText(),
        .headingPixelSize = 15,
        .buttonFill = hoverFill(),
        .buttonText = text(),
        .buttonEdge = controlEdge(),
        // The selection's blue carries a white title; its edge is the brighter accent, which stands out.
        .defaultButtonFill = selection(),
        .defaultButtonEdge = accent(),
        .defaultButtonText = text(),
        .focusEdge = text(),
        .minimumTextWidth = 360,
    };
    return look;
}
} // namespace messageBox

void apply(QMessageBox& box, const MessageBox& look)
{
    // Selected text keeps the program's selection colours; the default button has its own.
    QPalette palette = box.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, look.background);
        palette.setColor(group, QPalette::Base, look.background);
        palette.setColor(group, QPalette::WindowText, look.text);
        palette.setColor(group, QPalette::Text, look.text);
        palette.setColor(group, QPalette::Button, look.buttonFill);
        palette.setColor(group, QPalette::ButtonText, look.buttonText);
    }
    box.setPalette(palette);
    box.setAutoFillBackground(true);

    // The width goes on the text under the heading only: the box measures its heading to choose
    // between one line and wrapping, and a minimum width set on the heading answers for it, so
    // that a long heading stays on one line too narrow for it.

    const QString sheet =
        QStringLiteral("QMessageBox { background: %1; }"
                       " QLabel#qt_msgbox_label { color: %2; font-size: %3px; font-weight: 600; }"
                       " QLabel#qt_msgbox_informativelabel { color: %5; min-width: %4px; }"
                       " QPushButton { color: %6; background: %7; border: 1px solid %8; border-radius: 4px;"
                       " padding: 4px 16px; min-width: 64px; }"
                       " QPushButton:default { color: %9; background: %10; border-color: %11; }"
                       " QPushButton:focus { border: 2px solid %12; }")
            .arg(cssColor(look.background), cssColor(look.heading), QString::number(look.headingPixelSize),
                 QString::number(look.minimumTextWidth), cssColor(look.text), cssColor(look.buttonText),
                 cssColor(look.buttonFill), cssColor(look.buttonEdge), cssColor(look.defaultButtonText))
            .arg(cssColor(look.defaultButtonFill), cssColor(look.defaultButtonEdge), cssColor(look.focusEdge));
    box.setStyleSheet(sheet);
}

} // namespace lumivast::style
