/*
 * Picks one colour from the enabled state at each look update and gives it to border and title
 * alike, so the two match.
 */
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"

#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

CustomBorderedButton::CustomBorderedButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().borderWidth = 1;
    mutableLook().cornerRadius = 4;
}

void CustomBorderedButton::updateLookForDrawing()
{
    const QColor color = isEnabled() ? style::palette::text() : style::palette::disabledBorder();
    setBorderColor(color);
    setTitleColor(color);
}

} // namespace lumivast
