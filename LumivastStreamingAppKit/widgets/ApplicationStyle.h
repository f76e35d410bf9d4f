#pragma once

#include <QProxyStyle>

namespace lumivast {

// The program's style, whatever the desktop's: Fusion, whose drawing follows the palette alone,
// with the program's own drawing where Fusion's does not show on a dark palette. Fusion draws a
// control's edge darker than the window behind it, which on the program's dark grey leaves a box,
// a field or a groove with no visible edge; here check boxes, radio buttons, fields, push
// buttons, sliders and scroll bars take their edges from the style table
// (style::standardControls), at least 3:1 against the surfaces they lie on.
//
// Also drawn here: the overflow arrows of menu bars and tool bars, and the focus: set on the
// application, the style shows the focus ring (see FocusRing) around whatever has the keyboard
// while the user works by keys. Qt's arrows come from image files, and reading any image file
// first loads every installed image format plug-in (a dozen libraries) before Qt settles on its
// built-in reader: the main window's menu bar asked for one on every start.
class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The program's palette (style::applicationPalette()).
    QPalette standardPalette() const override;

    // The desktop style's own focus rectangle gives way to the focus ring.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// The program's look on the whole application, before its first window: this style and the
// program's palette, in place of whatever style and palette the desktop's theme gave (a light
// one would reach every menu, message box and pop-up that sets no palette of its own).
void applyApplicationLook();

} // namespace lumivast
