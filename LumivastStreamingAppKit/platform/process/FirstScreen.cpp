/*
 * Holds back work until the first page has loaded. Each piece is an object owned by its context;
 * the notification, the fallback timer and runFirstScreenWorkNow() all lead to run(), and the
 * first to arrive wins. A static list shared by the pieces names those still waiting.
 */
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QPointer>
#include <QTimer>

#include <vector>

namespace lumivast::platform {

namespace {

// One waiting piece of work; it deletes itself once run, and goes with its context unrun.
class FirstScreenWork : public QObject {
public:
    FirstScreenWork(QObject* context, std::function<void()> work, std::chrono::milliseconds fallback)
        : QObject(context), m_work(std::move(work))
    {
        m_loaded = NotificationCenter::defaultCenter().addObserver(pageDidFinishLoadingNotification, nullptr,
                                                                   [this](const Notification&) { run(); });
        m_fallback.setSingleShot(true);
        QObject::connect(&m_fallback, &QTimer::timeout, this, &FirstScreenWork::run);
        m_fallback.start(fallback);
        waiting().push_back(this);
    }

    // Covers a piece that goes with its context; after run() the entry is already gone.
    ~FirstScreenWork() override { std::erase(waiting(), this); }

    void run()
    {
        // An empty function marks a piece that has already run.
        if (!m_work)
            return;
        m_loaded.reset();
        m_fallback.stop();
        std::erase(waiting(), this);
        // The function moves to a local and all clean-up comes before the call, because the work
        // may delete the context and this object with it.
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        work();
    }

    static std::vector<FirstScreenWork*>& waiting()
    {
        static std::vector<FirstScreenWork*> works;
        return works;
    }

private:
    std::function<void()> m_work;
    NotificationToken m_loaded;
    QTimer m_fallback;
};

} // namespace

void afterFirstScreen(QObject* context, std::function<void()> work, std::chrono::milliseconds fallback)
{
    if (!context || !work)
        return;
    new FirstScreenWork(context, std::move(work), fallback);
}

void runFirstScreenWorkNow()
{
    // A piece of work may queue or run another.
    while (!FirstScreenWork::waiting().empty()) {
        // Works on a copy, since running a piece changes the list; pieces deleted meanwhile read
        // as null, and new ones wait for the next round.
        std::vector<QPointer<FirstScreenWork>> works;
        for (FirstScreenWork* work : FirstScreenWork::waiting())
            works.emplace_back(work);
        for (const QPointer<FirstScreenWork>& work : works) {
            if (work)
                work->run();
        }
    }
}

} // namespace lumivast::platform
