/*
 * Builds the two parts of the program's dark look from the shared palette colours: a QPalette for
 * the standard roles, and a table of colours and sizes for control details. The palette is
 * assembled anew and returned by value on each call, while the table is built once and handed out
 * by reference.
 */
#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast::style {

QPalette applicationPalette()
{
    using namespace palette;
    QPalette look;
    // Active and Inactive get the same colour, so a window does not change its look when it loses
    // focus. For WindowText, both take bodyText() and Disabled takes dimmed().
    const auto set = [&look](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
        look.setColor(QPalette::Active, role, active);
        look.setColor(QPalette::Inactive, role, active);
        look.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, raisedBackground(), raisedBackground());
    set(QPalette::WindowText, bodyText(), dimmed());
    // A field and an unticked box: a little darker than the sheet they lie on.
    set(QPalette::Base, pageBackground(), raisedBackground());
    set(QPalette::AlternateBase, controlFill(), raisedBackground());
    set(QPalette::Button, controlFill(), raisedBackground());
    set(QPalette::ButtonText, bodyText(), dimmed());
    set(QPalette::Text, bodyText(), dimmed());
    set(QPalette::BrightText, text(), text());
    set(QPalette::PlaceholderText, secondaryText(), dimmed());
    set(QPalette::Highlight, selection(), hoverFill());
    set(QPalette::HighlightedText, text(), dimmed());
    set(QPalette::Link, accent(), dimmed());
    set(QPalette::LinkVisited, accent(), dimmed());
    set(QPalette::ToolTipBase, controlFill(), controlFill());
    set(QPalette::ToolTipText, bodyText(), dimmed());
    // The shades a frame's bevel and a separator line are drawn with.
    set(QPalette::Light, separator(), hoverFill());
    set(QPalette::Midlight, hoverFill(), controlFill());
    set(QPalette::Mid, controlFill(), raisedBackground());
    set(QPalette::Dark, deepBackground(), deepBackground());
    set(QPalette::Shadow, shadow(), shadow());
    return look;
}

namespace standardControls {
const StandardControls& dark()
{
    using namespace palette;
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Designated initialisers must follow the order in which the struct declares its members; one
    // left out would silently take its default.
    static const StandardControls look{
        .edge = controlEdge(),
        .disabledEdge = hoverFill(),
        .mark = text(),
        .knob = bodyText(),
        .pressedKnob = softText(),
        .groove = controlEdge(),
        .scrollHandle = controlEdge(),
        .scrollHandleHover = lightFill(),
        .scrollTrack = pageBackground(),
        .cornerRadius = 4,
        .grooveThickness = 4,
    };
    return look;
}
} // namespace standardControls

} // namespace lumivast::style
