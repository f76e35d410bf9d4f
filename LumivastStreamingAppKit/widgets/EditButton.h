#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

namespace lumivast {

enum class ToolbarButtonState { enabled, disabled };

// The "Edit"/"Done" toggle of the channel screens: the title and border in the style's tint.
// Outside edit mode, hovering gives them the hover tint on the hover fill. In edit mode the
// button is borderless with the editing title on the editing fill (its hover fill while hovered).
class EditButton : public LayerButton {
    Q_OBJECT
public:
    explicit EditButton(QWidget* parent = nullptr, const style::EditButton& st = style::editButton::standard());

    // Stored only; updateAppearance() applies it.
    bool isEditModeOn() const { return m_isEditModeOn; }
    void setEditModeOn(bool on) { m_isEditModeOn = on; }

    // While disabled the button ignores the pointer.
    ToolbarButtonState buttonState() const { return m_buttonState; }
    void setButtonState(ToolbarButtonState state) { m_buttonState = state; }

    // The hover flag; setting it re-applies the hover look of the current mode.
    bool isMouseInRect() const { return m_isMouseInRect; }
    void setMouseInRect(bool inside);

    // Applies the mode: a title of "Edit" or "Done" becomes "Done" in edit mode and "Edit"
    // otherwise (any other title stays). Leaving edit mode forgets the hover flag, so the
    // button looks unhovered until the pointer comes in again.
    void updateAppearance();

protected:
    void hoverChanged(bool inside) override;

private:
    void applyMouseInRectRule();

    const style::EditButton& m_st;
    bool m_isEditModeOn = false;
    bool m_isMouseInRect = false;
    ToolbarButtonState m_buttonState = ToolbarButtonState::enabled;
};

} // namespace lumivast
