#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

namespace lumivast {

// The buttons of the icon picker and the web-data dialogs: a white 15-point medium title in a
// grey border (width 1, corner radius 4) on a clear background; while the pointer is inside,
// a black title on a light fill (0.937, 0.941, 0.945).
class CustomButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomButton(QWidget* parent = nullptr);

protected:
    void hoverChanged(bool inside) override;
};

} // namespace lumivast
