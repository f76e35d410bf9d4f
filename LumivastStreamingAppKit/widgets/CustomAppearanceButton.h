#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

namespace lumivast {

// A button with a thin rounded border (width 1, corner radius 4) in the palette's text colour.
// While the left button is held down on it, it flashes light grey without a border; the border
// comes back when the button is released, inside it or not.
class CustomAppearanceButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomAppearanceButton(QWidget* parent = nullptr);

protected:
    void updateLookForDrawing() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace lumivast
