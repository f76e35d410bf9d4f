#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

#include <optional>

namespace lumivast {

// The play/pause, panic and watch buttons: a white title on a fill of layerBackgroundColor,
// bordered in the same colour (width 1). The colour takes alpha 0.9 while hovered, and 0.8 -
// or 0.5 with the low alpha type - while pressed. Without a colour there is neither fill nor
// border. The corners are rounded by layerCornerRadius, or by half the height (a pill) when
// none is set.
class ToolBarButton : public LayerButton {
    Q_OBJECT
public:
    enum class BackgroundAlphaType { defaultAlpha, low };

    explicit ToolBarButton(QWidget* parent = nullptr);

    std::optional<QColor> layerBackgroundColor() const { return m_layerBackgroundColor; }
    void setLayerBackgroundColor(std::optional<QColor> color);
    std::optional<qreal> layerCornerRadius() const { return m_layerCornerRadius; }
    void setLayerCornerRadius(std::optional<qreal> radius);
    BackgroundAlphaType alphaType() const { return m_alphaType; }
    void setAlphaType(BackgroundAlphaType type);

    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }

protected:
    void updateLookForDrawing() override;
    void hoverChanged(bool inside) override;

private:
    void applyColors();

    std::optional<QColor> m_layerBackgroundColor;
    std::optional<qreal> m_layerCornerRadius;
    BackgroundAlphaType m_alphaType = BackgroundAlphaType::defaultAlpha;
    bool m_mouseInTrackingArea = false;
};

} // namespace lumivast
