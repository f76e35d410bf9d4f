/*
 * Derives the button's fill, border and corner radius from a few stored values. The setters and
 * hoverChanged() store state and refresh, while updateLookForDrawing() works the colours and
 * radius out again; a new alpha type shows only through that, since setAlphaType() does not
 * recolour.
 */
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"

#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

ToolBarButton::ToolBarButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().borderWidth = 1;
    setTitleColor(style::palette::text());
}

void ToolBarButton::setLayerBackgroundColor(std::optional<QColor> color)
{
    m_layerBackgroundColor = color;
    applyColors();
    update();
}

void ToolBarButton::setLayerCornerRadius(std::optional<qreal> radius)
{
    m_layerCornerRadius = radius;
    update();
}

void ToolBarButton::setAlphaType(BackgroundAlphaType type)
{
    m_alphaType = type;
    update();
}

void ToolBarButton::applyColors()
{
    // Stays an invalid QColor while no layer colour is set. Pressed is tested before hovered, so a
    // low-alpha button held under the pointer gets 0.5, not 0.9.
    QColor color;
    if (m_layerBackgroundColor) {
        if (isDown() && isEnabled())
            color = style::withAlpha(*m_layerBackgroundColor, m_alphaType == BackgroundAlphaType::low ? 0.5 : 0.8);
        else if (m_mouseInTrackingArea)
            color = style::withAlpha(*m_layerBackgroundColor, 0.9);
        else
            color = *m_layerBackgroundColor;
    }
    setBackground(color);
    setBorderColor(color);
}

void ToolBarButton::updateLookForDrawing()
{
    applyColors();
    mutableLook().cornerRadius = m_layerCornerRadius.value_or(height() / 2.0);
}

void ToolBarButton::hoverChanged(bool inside)
{
    m_mouseInTrackingArea = inside;
    applyColors();
}

} // namespace lumivast
