/*
 * Picks the button's background from its stored button state, media state and hover flag. Hover
 * changes call updateAppearance() themselves, but a caller that sets either state must call it
 * afterwards.
 */
#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"

#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast {

WindowToolbarButton::WindowToolbarButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().cornerRadius = style::toolbarButton::standard().cornerRadius;
    setBackground(style::palette::clear());
}

void WindowToolbarButton::updateAppearance()
{
    const style::ToolbarButton& st = style::toolbarButton::standard();
    // Toggled is decided first, so hovering changes nothing there; the media state matters only in
    // this branch.
    if (m_buttonState == WindowToolbarButtonState::toggled) {
        setBackground(m_mediaState == WindowToolbarButtonMediaState::playing ? st.playingFill : st.pausedFill);
    } else {
        setBackground(m_mouseInTrackingArea ? st.hoverFill : style::palette::clear());
    }
    update();
}

void WindowToolbarButton::hoverChanged(bool inside)
{
    m_mouseInTrackingArea = inside;
    updateAppearance();
}

} // namespace lumivast
