#include "LumivastStreamingAppKit/platform/WindowLevel.h"

#include <QWidget>
#include <QWindow>

namespace lumivast::platform {

bool isKeptOnTop(const QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void setKeptOnTop(QWidget* window, bool onTop)
{
    if (!window || !window->isWindow() || isKeptOnTop(window) == onTop)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    QWindow* handle = window->windowHandle();
    if (handle && window->testAttribute(Qt::WA_WState_Created)) {
        // The widget's record first: the platform window reads its flags back from the widget
        // when it is made again.
        window->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

} // namespace lumivast::platform
