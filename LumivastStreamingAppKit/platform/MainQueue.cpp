#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace lumivast::platform {

void MainQueue::async(std::function<void()> work)
{
    // Queued calls to one receiver keep their order.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void MainQueue::asyncAfter(double seconds, std::function<void()> work)
{
    const int milliseconds = seconds > 0 ? int(std::lround(seconds * 1000.0)) : 0;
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
    QThreadPool::globalInstance()->start(std::move(work));
}

} // namespace lumivast::platform
