#pragma once

#include "LumivastStreamingAppKit/widgets/LayerButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QIcon>

#include <optional>

namespace lumivast {

// The buttons of the discovery, recents and What's New screens: title (and a mask icon, see
// QIcon::setIsMask) and border in the style's tint, its hover tint while hovered.
// - With a buttonBackgroundColor: filled with it, at the style's hover alpha while hovered; the
//   border follows the fill when shouldUpdateBorderColor is set.
// - Without: clear with a tinted border; the hover fill with a hover-tinted border while hovered.
// - Pressed: the style's pressed fill.
// The icon sits left of the title, or alone in the middle with buttonIsImageCentered.
class CustomHiglightButton : public LayerButton {
    Q_OBJECT
public:
    explicit CustomHiglightButton(QWidget* parent = nullptr,
                                  const style::HighlightButton& st = style::highlightButton::standard());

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

    const style::HighlightButton& m_st;
    bool m_buttonIsImageCentered = false;
    std::optional<QColor> m_buttonBackgroundColor;
    bool m_shouldUpdateBorderColor = true;
    bool m_isMouseInRect = false;
};

} // namespace lumivast
