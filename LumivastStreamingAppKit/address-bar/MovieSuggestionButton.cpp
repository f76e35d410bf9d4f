#include "LumivastStreamingAppKit/address-bar/MovieSuggestionButton.h"

namespace lumivast {

MovieSuggestionButton::MovieSuggestionButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().cornerRadius = 6.0;
    mutableLook().borderWidth = 1.0;
    setBorderColor(QColor::fromHsvF(0.3, 0.0, 0.6));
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
            QColor opaque = *m_layerBackgroundColor;
            opaque.setAlphaF(1.0);
            setBackground(opaque);
            setBorderColor(opaque);
        } else {
            // Pressed and outlined: the border stays as it was drawn last.
            setBackground(QColor::fromRgbF(0.6, 0.6, 0.6, 0.5));
        }
        return;
    }
    if (m_layerBackgroundColor) {
        setBackground(*m_layerBackgroundColor);
        setBorderColor(*m_layerBackgroundColor);
    } else {
        setBackground(Qt::transparent);
        setBorderColor(Qt::white);
    }
}

} // namespace lumivast
