#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

namespace lumivast {

// The buttons of the icon picker and the web-data dialogs: the style's title in its border on a
// clear background; while the pointer is inside, the hover title on the hover fill.
class CustomButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomButton(QWidget* parent = nullptr, const style::OutlinedButton& st = style::outlinedButton::standard());

protected:
    void hoverChanged(bool inside) override;

private:
    const style::OutlinedButton& m_st;
};

} // namespace lumivast
