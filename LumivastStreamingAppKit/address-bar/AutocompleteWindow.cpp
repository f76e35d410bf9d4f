#include "LumivastStreamingAppKit/address-bar/AutocompleteWindow.h"

namespace lumivast {

AutocompleteWindow::AutocompleteWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("AutocompleteWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(defaultSize);
}

} // namespace lumivast
