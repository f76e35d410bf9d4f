#include "LumivastStreamingAppKit/widgets/CustomButton.h"

#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

CustomButton::CustomButton(QWidget* parent) : LayerButton(parent)
{
    Look& look = mutableLook();
    look.borderWidth = 1;
    look.border = style::gray();
    look.cornerRadius = 4;
    look.background = style::clear();
    look.title = style::white();
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Medium);
    setFont(titleFont);
}

void CustomButton::hoverChanged(bool inside)
{
    setBackground(inside ? QColor::fromRgbF(0.937f, 0.941f, 0.945f) : style::clear());
    setTitleColor(inside ? QColor(Qt::black) : style::white());
}

} // namespace lumivast
