/*
 * Picks a media button's colours by one rule: pressed wins over hovered, and hovered over the
 * button's own layer colour. The rule runs on a hover or colour change and again in
 * updateLookForDrawing(), which is where a press shows up.
 */
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <cmath>

namespace lumivast {

// The style is kept by reference, so `st` has to outlive the button.
ChromeMediaButton::ChromeMediaButton(QWidget* parent, const style::MediaButton& st)
    : LayerButton(parent), m_st(st), m_layerBackgroundColor(st.background)
{
    setBackground(m_layerBackgroundColor);
    setBorderColor(m_layerBackgroundColor);
    setTitleColor(m_st.title);
}

void ChromeMediaButton::setVerticalImagePadding(qreal padding)
{
    m_verticalImagePadding = padding;
    update();
}

void ChromeMediaButton::setHorizontalImagePadding(qreal padding)
{
    m_horizontalImagePadding = padding;
    update();
}

void ChromeMediaButton::setLayerBackgroundColor(const QColor& color)
{
    m_layerBackgroundColor = color;
    applyBackgroundRule();
    update();
}

QRect ChromeMediaButton::contentRect() const
{
    // Paddings round to whole pixels, halves away from zero: 4.5 across and 2 down turn 40 by 30
    // into 30 by 26.
    const int dx = int(std::lround(m_horizontalImagePadding));
    const int dy = int(std::lround(m_verticalImagePadding));
    return rect().adjusted(dx, dy, -dx, -dy);
}

void ChromeMediaButton::applyBackgroundRule()
{
    if (isDown()) {
        // The border keeps its colour.
        setBackground(style::withAlpha(m_st.hoverBackground, m_st.pressedAlpha));
        return;
    }
    const QColor color = m_mouseInTrackingArea ? m_st.hoverBackground : m_layerBackgroundColor;
    setBackground(color);
    setBorderColor(color);
}

void ChromeMediaButton::updateLookForDrawing()
{
    applyBackgroundRule();
    // Half the current height, worked out anew so that the ends stay round after a resize.
    mutableLook().cornerRadius = height() / 2.0;
    setTitleColor(isDown() ? m_st.pressedTitle : m_st.title);
}

void ChromeMediaButton::hoverChanged(bool inside)
{
    // Qt can repeat an enter (a popup closing over the button); observers see one per pass.
    if (inside == m_mouseInTrackingArea)
        return;
    // Flag and colours change before the send, so observers find the button already in its new
    // state.
    m_mouseInTrackingArea = inside;
    applyBackgroundRule();
    m_mouseTrackingObserver.send(inside ? MouseTracking::mouseIn(this) : MouseTracking::mouseOut(this));
}

} // namespace lumivast
