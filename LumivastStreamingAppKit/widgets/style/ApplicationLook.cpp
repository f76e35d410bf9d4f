#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

QColor controlEdge()
{
    return grey(140);
}

QColor selection()
{
    return QColor(0, 112, 230);
}

QPalette applicationPalette()
{
    QPalette palette;
    const QColor text(235, 235, 235);
    // A disabled control's edges and texts: dimmed, as a disabled control has to read.
    const QColor dimmed = grey(110);
    const auto set = [&palette](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
        palette.setColor(QPalette::Active, role, active);
        palette.setColor(QPalette::Inactive, role, active);
        palette.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, sheetBackground(), sheetBackground());
    set(QPalette::WindowText, text, dimmed);
    // A field and an unticked box: a little darker than the sheet they lie on.
    set(QPalette::Base, grey(30), sheetBackground());
    set(QPalette::AlternateBase, grey(50), grey(45));
    set(QPalette::Button, grey(60), grey(48));
    set(QPalette::ButtonText, text, dimmed);
    set(QPalette::Text, text, dimmed);
    set(QPalette::BrightText, white(), white());
    set(QPalette::PlaceholderText, secondaryText(), dimmed);
    set(QPalette::Highlight, selection(), grey(70));
    set(QPalette::HighlightedText, white(), dimmed);
    set(QPalette::Link, QColor(100, 170, 255), dimmed);
    set(QPalette::LinkVisited, QColor(180, 150, 255), dimmed);
    set(QPalette::ToolTipBase, grey(60), grey(60));
    set(QPalette::ToolTipText, text, dimmed);
    // The shades a frame's bevel and a separator line are drawn with.
    set(QPalette::Light, grey(90), grey(70));
    set(QPalette::Midlight, grey(75), grey(60));
    set(QPalette::Mid, grey(50), grey(45));
    set(QPalette::Dark, grey(20), grey(20));
    set(QPalette::Shadow, black(), black());
    return palette;
}

namespace standardControls {
const StandardControls& dark()
{
    static const StandardControls look{
        .edge = controlEdge(),
        .disabledEdge = grey(75),
        .mark = white(),
        .knob = grey(225),
        .pressedKnob = grey(190),
        .groove = controlEdge(),
        .scrollHandle = controlEdge(),
        .scrollHandleHover = grey(170),
        .scrollTrack = grey(30),
        .cornerRadius = 4,
        .grooveThickness = 4,
    };
    return look;
}
} // namespace standardControls

} // namespace lumivast::style
