#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"

#include <QIcon>

#include <optional>

namespace lumivast {

// The buttons of the discovery, recents and What's New screens: corner radius 6, a border of
// width 1, title (and a mask icon, see QIcon::setIsMask) in grey 225, white while hovered.
// - With a buttonBackgroundColor: filled with it, at alpha 0.8 while hovered; the border
//   follows the fill when shouldUpdateBorderColor is set.
// - Without: clear with a grey 225 border; grey 51 with a white border while hovered.
// - Pressed: "2b2b2b".
// The icon sits left of the title, or alone in the middle with buttonIsImageCentered.
class CustomHiglightButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomHiglightButton(QWidget* parent = nullptr);

    bool buttonIsImageCentered() const { return m_buttonIsImageCentered; }
    void setButtonIsImageCentered(bool centered);

    std::optional<QColor> buttonBackgroundColor() const { return m_buttonBackgroundColor; }
    bool shouldUpdateBorderColor() const { return m_shouldUpdateBorderColor; }

    // Sets the fill (none: clear), the icon (a null icon removes it) and whether the border
    // follows the fill, then applies the current hover look.
    void configure(std::optional<QColor> backgroundColor, const QIcon& image, bool updatesBorderColor);

    bool isMouseInRect() const { return m_isMouseInRect; }

    // 1 by default; 0 draws no border in any state.
    void setBorderWidth(qreal width)
    {
        mutableLook().borderWidth = width;
        update();
    }

protected:
    void updateLookForDrawing() override;
    void hoverChanged(bool inside) override;
    QPixmap iconPixmap() const override;
    bool showsTitle() const override { return !m_buttonIsImageCentered; }

private:
    void applyHoverLook();

    bool m_buttonIsImageCentered = false;
    std::optional<QColor> m_buttonBackgroundColor;
    bool m_shouldUpdateBorderColor = true;
    bool m_isMouseInRect = false;
};

} // namespace lumivast
