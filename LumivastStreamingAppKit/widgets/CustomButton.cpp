/*
 * Copies an outlined style into the button's look once, then swaps only fill and title colour as
 * the pointer enters and leaves; the border stays as built.
 */
#include "LumivastStreamingAppKit/widgets/CustomButton.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast {

// The style is held by reference, so it must outlive the button.
CustomButton::CustomButton(QWidget* parent, const style::OutlinedButton& st) : LayerButton(parent), m_st(st)
{
    Look& look = mutableLook();
    look.borderWidth = m_st.borderWidth;
    look.border = m_st.border;
    look.cornerRadius = m_st.cornerRadius;
    look.background = style::palette::clear();
    look.title = m_st.title;
    QFont titleFont = font();
    titleFont.setPixelSize(m_st.fontPixelSize);
    titleFont.setWeight(m_st.fontWeight);
    setFont(titleFont);
}

void CustomButton::hoverChanged(bool inside)
{
    setBackground(inside ? m_st.hoverFill : style::palette::clear());
    setTitleColor(inside ? m_st.hoverTitle : m_st.title);
}

} // namespace lumivast
