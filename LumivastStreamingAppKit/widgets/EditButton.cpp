#include "LumivastStreamingAppKit/widgets/EditButton.h"

#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

EditButton::EditButton(QWidget* parent) : LayerButton(parent)
{
    Look& look = mutableLook();
    look.border = style::grey(188);
    look.borderWidth = 1;
    look.background = style::clear();
    look.cornerRadius = 6;
    look.title = style::grey(188);
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    setFont(titleFont);
}

void EditButton::setMouseInRect(bool inside)
{
    m_isMouseInRect = inside;
    applyMouseInRectRule();
}

void EditButton::applyMouseInRectRule()
{
    if (m_isEditModeOn) {
        setBackground(style::grey(m_isMouseInRect ? 60 : 76));
    } else {
        const QColor color = m_isMouseInRect ? style::white() : style::grey(188);
        setTitleColor(color);
        setBorderColor(color);
        setBackground(m_isMouseInRect ? style::grey(51) : style::clear());
    }
    update();
}

void EditButton::updateAppearance()
{
    if (text() == QLatin1String("Done") || text() == QLatin1String("Edit"))
        setText(m_isEditModeOn ? QStringLiteral("Done") : QStringLiteral("Edit"));
    setTitleColor(style::white());
    mutableLook().borderWidth = m_isEditModeOn ? 0 : 1;
    setBackground(m_isEditModeOn ? style::grey(76) : style::clear());
    if (!m_isEditModeOn && m_isMouseInRect)
        m_isMouseInRect = false;
    applyMouseInRectRule();
}

void EditButton::hoverChanged(bool inside)
{
    if (m_buttonState == ToolbarButtonState::disabled)
        return;
    setMouseInRect(inside);
}

} // namespace lumivast
