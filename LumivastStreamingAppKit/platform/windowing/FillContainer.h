#pragma once

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace lumivast::platform {

// Shows the widget filling the container, through the container's layout (a margin-less column
// when it has none); a widget already there stays as it is.
inline void fillContainer(QWidget* container, QWidget* widget)
{
    if (!container || !widget)
        return;
    if (!container->layout()) {
        auto* fill = new QVBoxLayout(container);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    if (widget->parentWidget() != container)
        container->layout()->addWidget(widget);
    widget->show();
}

} // namespace lumivast::platform
