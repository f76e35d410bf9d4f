/*
 * Keeps the button's colours in step with two flags, edit mode and hover. Pointer changes arrive
 * through hoverChanged() and mode changes through updateAppearance(); both end in
 * applyMouseInRectRule(), which picks the colours for the current pair of flags.
 */
#include "LumivastStreamingAppKit/widgets/EditButton.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast {

EditButton::EditButton(QWidget* parent, const style::EditButton& st) : LayerButton(parent), m_st(st)
{
    Look& look = mutableLook();
    look.border = m_st.tint;
    look.borderWidth = m_st.borderWidth;
    look.background = style::palette::clear();
    look.cornerRadius = m_st.cornerRadius;
    look.title = m_st.tint;
    QFont titleFont = font();
    titleFont.setPixelSize(m_st.fontPixelSize);
    setFont(titleFont);
}

void EditButton::setMouseInRect(bool inside)
{
    m_isMouseInRect = inside;
    applyMouseInRectRule();
}

void EditButton::applyMouseInRectRule()
{
    // Only the fill depends on hover here; the title colour and the zero border width must already
    // have been set by updateAppearance().
    if (m_isEditModeOn) {
        setBackground(m_isMouseInRect ? m_st.editingHoverFill : m_st.editingFill);
    } else {
        const QColor color = m_isMouseInRect ? m_st.hoverTint : m_st.tint;
        setTitleColor(color);
        setBorderColor(color);
        setBackground(m_isMouseInRect ? m_st.hoverFill : style::palette::clear());
    }
    update();
}

void EditButton::updateAppearance()
{
    if (text() == QLatin1String("Done") || text() == QLatin1String("Edit"))
        setText(m_isEditModeOn ? QStringLiteral("Done") : QStringLiteral("Edit"));
    // Lasts only in edit mode: otherwise the rule applied at the end puts the tint back.
    setTitleColor(m_st.editingTitle);
    mutableLook().borderWidth = m_isEditModeOn ? 0 : m_st.borderWidth;
    setBackground(m_isEditModeOn ? m_st.editingFill : style::palette::clear());
    // Cleared before the rule runs, so that it picks the unhovered colours.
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
