#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QCoreApplication>

namespace lumivast::platform {

void deleteWidgetLater(QWidget* widget)
{
    if (widget && QCoreApplication::instance())
        widget->deleteLater();
}

void deleteDueWidgets()
{
    // Each pass deletes what the previous one let go of; the chains windows make are short.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace lumivast::platform
