#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

namespace lumivast {

// A borderless icon button: its icon is drawn white, light grey while the button is pressed.
// Without an icon it is a plain borderless button with its title.
class CustomClickButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomClickButton(QWidget* parent = nullptr);

protected:
    QPixmap iconPixmap() const override;
};

} // namespace lumivast
