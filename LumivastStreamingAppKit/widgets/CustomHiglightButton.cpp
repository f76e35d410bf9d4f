#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"

#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

CustomHiglightButton::CustomHiglightButton(QWidget* parent) : LayerButton(parent)
{
    Look& look = mutableLook();
    look.background = style::clear();
    look.border = style::grey(225);
    look.borderWidth = 1;
    look.cornerRadius = 6;
    look.title = style::grey(225);
}

void CustomHiglightButton::setButtonIsImageCentered(bool centered)
{
    m_buttonIsImageCentered = centered;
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
        setBackground(style::clear());
        if (updatesBorderColor)
            setBorderColor(style::grey(225));
    }
    setIcon(image);
    m_buttonBackgroundColor = backgroundColor;
    update();
    applyHoverLook();
}

void CustomHiglightButton::applyHoverLook()
{
    setTitleColor(m_isMouseInRect ? style::white() : style::grey(225));
    if (m_buttonBackgroundColor) {
        const QColor fill = m_isMouseInRect ? style::withAlpha(*m_buttonBackgroundColor, 0.8) : *m_buttonBackgroundColor;
        setBackground(fill);
        if (m_shouldUpdateBorderColor)
            setBorderColor(fill);
    } else {
        setBackground(m_isMouseInRect ? style::grey(51) : style::clear());
        setBorderColor(m_isMouseInRect ? style::white() : style::grey(225));
    }
}

void CustomHiglightButton::updateLookForDrawing()
{
    if (isDown()) {
        setBackground(colorFromHexString(QStringLiteral("2b2b2b")));
    } else if (m_isMouseInRect) {
        // Back from a press under the pointer: the hover fill again, not the press colour.
        applyHoverLook();
    } else if (!m_buttonBackgroundColor) {
        setBackground(style::clear());
        setBorderColor(style::grey(225));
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
    return tinted(pixmap, look().title);
}

} // namespace lumivast
