/*
 * Dresses a LayerButton as a text field from the shared address style, holds its size within fixed
 * limits, and keeps a progress widget along its bottom edge. The widget is placed both when it is
 * set and whenever the field is resized, so the two can come in either order.
 */
#include "LumivastStreamingAppKit/widgets/AddressFieldButton.h"

#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

namespace lumivast {

namespace {

constexpr int progressHeight = 2;

} // namespace

AddressFieldButton::AddressFieldButton(QWidget* parent) : LayerButton(parent)
{
    const style::FieldButton& st = style::fieldButton::address();
    setBackground(st.background);
    mutableLook().cornerRadius = st.cornerRadius;
    setTitleColor(st.title);
    QFont titleFont = font();
    titleFont.setPixelSize(st.fontPixelSize);
    setFont(titleFont);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumWidth(minimumFieldWidth);
    setMaximumWidth(maximumFieldWidth);
    setFixedHeight(fieldHeight);
}

void AddressFieldButton::setProgressIndicator(QWidget* indicator)
{
    m_progressIndicator = indicator;
    if (!indicator)
        return;
    // Read before the new parent hides it. Unlike isVisible(), isHidden() stays false for a bar
    // whose window is merely not shown yet.
    const bool wasHidden = indicator->isHidden();
    indicator->setParent(this);
    // A new parent hides a widget; the bar keeps showing what it showed.
    indicator->setVisible(!wasHidden);
    placeProgressIndicator();
}

QSize AddressFieldButton::sizeHint() const
{
    return QSize(preferredWidth, fieldHeight);
}

QSize AddressFieldButton::minimumSizeHint() const
{
    return QSize(minimumFieldWidth, fieldHeight);
}

void AddressFieldButton::resizeEvent(QResizeEvent* event)
{
    LayerButton::resizeEvent(event);
    placeProgressIndicator();
}

void AddressFieldButton::placeProgressIndicator()
{
    // An indicator since moved to another parent is left alone. In a field 320 by 24 the bar gets
    // (0, 22, 320, 2).
    if (m_progressIndicator && m_progressIndicator->parentWidget() == this)
        m_progressIndicator->setGeometry(0, height() - progressHeight, width(), progressHeight);
}

} // namespace lumivast
