/*
 * Swaps a thin border for a fill during a left press and swaps them back on release, taking the
 * border colour from the palette again at each look update.
 */
#include "LumivastStreamingAppKit/widgets/CustomAppearanceButton.h"

#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <QMouseEvent>

namespace lumivast {

CustomAppearanceButton::CustomAppearanceButton(QWidget* parent) : LayerButton(parent)
{
    mutableLook().borderWidth = 1;
    mutableLook().cornerRadius = 4;
}

void CustomAppearanceButton::updateLookForDrawing()
{
    // The palette follows the desktop's light or dark scheme.
    setBorderColor(palette().color(QPalette::WindowText));
}

void CustomAppearanceButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setBackground(style::palette::lightFill());
        mutableLook().borderWidth = 0;
        update();
    }
    LayerButton::mousePressEvent(event);
}

void CustomAppearanceButton::mouseReleaseEvent(QMouseEvent* event)
{
    LayerButton::mouseReleaseEvent(event);
    // Only the left button ends the flash, so releasing another button while the left one is held
    // changes nothing here.
    if (event->button() == Qt::LeftButton) {
        setBackground(style::palette::clear());
        mutableLook().borderWidth = 1;
        update();
    }
}

} // namespace lumivast
