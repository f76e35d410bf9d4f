#pragma once

#include <QProxyStyle>

namespace lumivast {

// The platform's own style, except for the overflow arrows of menu bars and tool bars, which are
// drawn here. Qt's come from image files, and reading any image file first loads every installed
// image format plug-in (a dozen libraries) before Qt settles on its built-in reader: the main
// window's menu bar asked for one on every start.
class ApplicationStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace lumivast
