#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"

#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <cmath>

namespace lumivast {

namespace {

QColor hoverColor()
{
    return colorFromHexString(QStringLiteral("4F4E4D"));
}

} // namespace

ChromeMediaButton::ChromeMediaButton(QWidget* parent)
    : LayerButton(parent), m_layerBackgroundColor(colorFromHexString(QStringLiteral("3b3a39")))
{
    setBackground(m_layerBackgroundColor);
    setBorderColor(m_layerBackgroundColor);
    setTitleColor(colorFromHexString(QStringLiteral("e6e6e6")));
}

void ChromeMediaButton::setVerticalImagePadding(qreal padding)
{
    m_verticalImagePadding = padding;
    update();
}

void ChromeMediaButton::setHorizontalImagePadding(qreal padding)
{
    m_horizontalImagePadding = padding;
    update();
}

void ChromeMediaButton::setLayerBackgroundColor(const QColor& color)
{
    m_layerBackgroundColor = color;
    applyBackgroundRule();
    update();
}

QRect ChromeMediaButton::contentRect() const
{
    const int dx = int(std::lround(m_horizontalImagePadding));
    const int dy = int(std::lround(m_verticalImagePadding));
    return rect().adjusted(dx, dy, -dx, -dy);
}

void ChromeMediaButton::applyBackgroundRule()
{
    if (isDown()) {
        // The border keeps its colour.
        setBackground(style::withAlpha(hoverColor(), 0.8));
        return;
    }
    const QColor color = m_mouseInTrackingArea ? hoverColor() : m_layerBackgroundColor;
    setBackground(color);
    setBorderColor(color);
}

void ChromeMediaButton::updateLookForDrawing()
{
    applyBackgroundRule();
    mutableLook().cornerRadius = height() / 2.0;
    setTitleColor(colorFromHexString(isDown() ? QStringLiteral("666666") : QStringLiteral("e6e6e6")));
}

void ChromeMediaButton::hoverChanged(bool inside)
{
    // Qt can repeat an enter (a popup closing over the button); observers see one per pass.
    if (inside == m_mouseInTrackingArea)
        return;
    m_mouseInTrackingArea = inside;
    applyBackgroundRule();
    m_mouseTrackingObserver.send(inside ? MouseTracking::mouseIn(this) : MouseTracking::mouseOut(this));
}

} // namespace lumivast
