#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumivast::platform {

void MainQueue::async(std::function<void()> work)
{
    // An empty function would throw from inside the event loop.
    if (!work)
        return;
    // Queued calls to one receiver keep their order.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void MainQueue::asyncAfter(double seconds, std::function<void()> work)
{
    if (!work)
        return;
    // A timer takes at most about 24 days; a longer delay must not wrap round to a short one.
    const double clamped = std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    const int milliseconds = clamped > 0 ? int(std::lround(clamped)) : 0;
    if (milliseconds == 0) {
        async(std::move(work));
        return;
    }
    // Timers belong to the thread that starts them: start this one on the main thread.
    auto start = [milliseconds, work = std::move(work)]() mutable {
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
    };
    if (isCurrent())
        start();
    else
        async(std::move(start));
}

bool MainQueue::isCurrent()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void BackgroundQueue::async(std::function<void()> work)
{
    if (!work)
        return;
    QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace lumivast::platform
