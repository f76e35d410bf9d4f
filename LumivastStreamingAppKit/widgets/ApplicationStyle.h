#pragma once

#include <QProxyStyle>

namespace lumivast {

// The platform's own style, except for the overflow arrows of menu bars and tool bars, which are
// drawn here, and the focus: set on the application, the style shows the focus ring (see
// FocusRing) around whatever has the keyboard while the user works by keys. Qt's come from image files, and reading any image file first loads every installed
// image format plug-in (a dozen libraries) before Qt settles on its built-in reader: the main
// window's menu bar asked for one on every start.
class ApplicationStyle : public QProxyStyle {
public:
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // The desktop style's own focus rectangle gives way to the focus ring.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace lumivast
