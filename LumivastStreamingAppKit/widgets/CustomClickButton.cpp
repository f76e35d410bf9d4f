#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"

#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

CustomClickButton::CustomClickButton(QWidget* parent) : LayerButton(parent) {}

QPixmap CustomClickButton::iconPixmap() const
{
    // Tinted from the original each time, so repeated presses never wear the shape down.
    return tinted(LayerButton::iconPixmap(), isDown() ? style::palette::lightFill() : style::palette::text());
}

} // namespace lumivast
