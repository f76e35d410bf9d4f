#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

#include <QColor>

#include <optional>

namespace lumivast {

// The save chip of a film row: a rounded chip with a thin border, filled with its colour when
// it has one (a saved title) and only outlined when it has none.
class MovieSuggestionButton : public LayerButton {
    Q_OBJECT
public:
    explicit MovieSuggestionButton(QWidget* parent = nullptr);

    const std::optional<QColor>& layerBackgroundColor() const { return m_layerBackgroundColor; }
    // Redraws the chip with the colour, or outlined without one.
    void setLayerBackgroundColor(std::optional<QColor> color);

protected:
    void updateLookForDrawing() override;

private:
    std::optional<QColor> m_layerBackgroundColor;
};

} // namespace lumivast
