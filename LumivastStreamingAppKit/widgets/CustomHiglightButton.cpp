/*
 * Keeps a button's fill, border and title in step with hover, press and an optional fill colour.
 * configure() and hoverChanged() store their state and end in applyHoverLook(), while
 * updateLookForDrawing() picks colours again from that state, so a press colour does not stay
 * behind.
 */
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"

#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast {

CustomHiglightButton::CustomHiglightButton(QWidget* parent, const style::HighlightButton& st)
    : LayerButton(parent), m_st(st)
{
    Look& look = mutableLook();
    look.background = style::palette::clear();
    look.border = m_st.tint;
    look.borderWidth = m_st.borderWidth;
    look.cornerRadius = m_st.cornerRadius;
    look.title = m_st.tint;
}

void CustomHiglightButton::setButtonIsImageCentered(bool centered)
{
    m_buttonIsImageCentered = centered;
    // The title is not shown in this mode, so the layout must ask for the size again.
    updateGeometry();
    update();
}

void CustomHiglightButton::configure(std::optional<QColor> backgroundColor, const QIcon& image,
                                     bool updatesBorderColor)
{
    m_shouldUpdateBorderColor = updatesBorderColor;
    if (backgroundColor) {
        setBackground(*backgroundColor);
        if (updatesBorderColor)
            setBorderColor(*backgroundColor);
    } else {
        setBackground(style::palette::clear());
        if (updatesBorderColor)
            setBorderColor(m_st.tint);
    }
    setIcon(image);
    // Must be stored before applyHoverLook(), which reads it to choose between the filled and the
    // clear look.
    m_buttonBackgroundColor = backgroundColor;
    update();
    applyHoverLook();
}

void CustomHiglightButton::applyHoverLook()
{
    setTitleColor(m_isMouseInRect ? m_st.hoverTint : m_st.tint);
    if (m_buttonBackgroundColor) {
        const QColor fill = m_isMouseInRect ? style::withAlpha(*m_buttonBackgroundColor, m_st.hoverAlpha) : *m_buttonBackgroundColor;
        setBackground(fill);
        if (m_shouldUpdateBorderColor)
            setBorderColor(fill);
    } else {
        setBackground(m_isMouseInRect ? m_st.hoverFill : style::palette::clear());
        // Without a fill the border follows hover whatever m_shouldUpdateBorderColor says; here
        // the flag counts only for a filled button.
        setBorderColor(m_isMouseInRect ? m_st.hoverTint : m_st.tint);
    }
}

void CustomHiglightButton::updateLookForDrawing()
{
    // A press changes only the fill; border and title keep the colours they had.
    if (isDown()) {
        setBackground(m_st.pressedFill);
    } else if (m_isMouseInRect) {
        // Back from a press under the pointer: the hover fill again, not the press colour.
        applyHoverLook();
    } else if (!m_buttonBackgroundColor) {
        setBackground(style::palette::clear());
        setBorderColor(m_st.tint);
    } else {
        setBackground(*m_buttonBackgroundColor);
        if (m_shouldUpdateBorderColor)
            setBorderColor(*m_buttonBackgroundColor);
    }
}

void CustomHiglightButton::hoverChanged(bool inside)
{
    m_isMouseInRect = inside;
    applyHoverLook();
}

QPixmap CustomHiglightButton::iconPixmap() const
{
    const QPixmap pixmap = LayerButton::iconPixmap();
    if (pixmap.isNull() || !icon().isMask())
        return pixmap;
    // look().title already holds the tint or the hover tint, so a mask icon changes colour
    // together with the title.
    return tinted(pixmap, look().title);
}

} // namespace lumivast
