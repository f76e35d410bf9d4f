/*
 * Colours the chip from one optional fill. The constructor sets the corner radius and border
 * width; setLayerBackgroundColor() only stores the colour and schedules a repaint, and
 * updateLookForDrawing() picks the fill and border from that colour and the pressed state.
 */
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionButton.h"

#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

namespace lumivast {

MovieSuggestionButton::MovieSuggestionButton(QWidget* parent) : LayerButton(parent)
{
    const style::ChipStyle& look = style::saveChip();
    mutableLook().cornerRadius = look.cornerRadius;
    mutableLook().borderWidth = look.borderWidth;
    setBorderColor(look.outline);
}

void MovieSuggestionButton::setLayerBackgroundColor(std::optional<QColor> color)
{
    m_layerBackgroundColor = std::move(color);
    update();
}

void MovieSuggestionButton::updateLookForDrawing()
{
    if (isDown()) {
        if (m_layerBackgroundColor) {
            // A translucent colour goes opaque while the chip is down, say from alpha 0.3 to 1.0,
            // on a copy so that the stored colour survives the press.
            QColor opaque = *m_layerBackgroundColor;
            opaque.setAlphaF(1.0);
            setBackground(opaque);
            setBorderColor(opaque);
        } else {
            // Pressed and outlined: the border stays as it was drawn last.
            setBackground(style::saveChip().pressedFill);
        }
        return;
    }
    if (m_layerBackgroundColor) {
        setBackground(*m_layerBackgroundColor);
        setBorderColor(*m_layerBackgroundColor);
    } else {
        const style::ChipStyle& look = style::saveChip();
        setBackground(look.restingFill);
        setBorderColor(look.restingOutline);
    }
}

} // namespace lumivast
