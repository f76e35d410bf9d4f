#pragma once

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace lumivast::test {

// Collects values handed to completions on other threads, with the thread each came on. The
// test thread blocks on it: the loader must not need the main thread's event loop.
template <class T>
class Completions {
public:
    struct Call {
        T value;
        bool onMainThread;
    };

    void add(T value)
    {
        const bool onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back({std::move(value), onMain});
        }
        m_changed.notify_all();
    }

    // True once at least `count` calls arrived.
    bool waitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
    }

    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
};

} // namespace lumivast::test
