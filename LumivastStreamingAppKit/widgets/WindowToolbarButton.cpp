#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"

#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

WindowToolbarButton::WindowToolbarButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().cornerRadius = 6;
    setBackground(style::clear());
}

void WindowToolbarButton::updateAppearance()
{
    if (m_buttonState == WindowToolbarButtonState::toggled) {
        setBackground(colorFromHexString(m_mediaState == WindowToolbarButtonMediaState::playing
                                             ? QStringLiteral("37543a")
                                             : QStringLiteral("544a37")));
    } else {
        setBackground(m_mouseInTrackingArea ? QColor::fromRgbF(0.27f, 0.27f, 0.27f, 0.85f) : style::clear());
    }
    update();
}

void WindowToolbarButton::hoverChanged(bool inside)
{
    m_mouseInTrackingArea = inside;
    updateAppearance();
}

} // namespace lumivast
