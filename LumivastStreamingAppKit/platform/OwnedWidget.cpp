/*
 * Leaves a widget's deletion to the event loop; does nothing for null or without an application
 * object.
 */
#include "LumivastStreamingAppKit/platform/OwnedWidget.h"

#include <QCoreApplication>

namespace lumivast::platform {

void deleteWidgetLater(QWidget* widget)
{
    if (widget && QCoreApplication::instance())
        widget->deleteLater();
}

} // namespace lumivast::platform
