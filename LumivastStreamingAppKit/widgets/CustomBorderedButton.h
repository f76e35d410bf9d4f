#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

namespace lumivast {

// A button with a centred title and a rounded border (width 1, corner radius 4), both white
// while the button is enabled and grey while it is disabled.
class CustomBorderedButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomBorderedButton(QWidget* parent = nullptr);

protected:
    void updateLookForDrawing() override;
};

} // namespace lumivast
