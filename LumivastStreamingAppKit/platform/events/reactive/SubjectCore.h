#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lumivast::platform::detail {

// What the subjects and Property share: the current observers and the last values kept for
// new ones. Observers are called on the sending thread, outside the lock.
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    explicit SubjectCore(std::size_t replayCount) : m_replayCount(replayCount) {}

    void send(const T& value)
    {
        std::vector<Entry> receivers;
        {
            std::lock_guard lock(m_mutex);
            if (m_replayCount > 0) {
                m_replay.push_back(value);
                if (m_replay.size() > m_replayCount)
                    m_replay.pop_front();
            }
            receivers = m_observers;
        }
        // Observers that leave meanwhile have ended their sinks and ignore the value.
        for (const Entry& entry : receivers)
            entry.second.next(value);
    }

    std::optional<T> latest() const
    {
        std::lock_guard lock(m_mutex);
        if (m_replay.empty())
            return std::nullopt;
        return m_replay.back();
    }

    // Registered before the replay, so a value sent from inside a replayed callback still
    // reaches the new observer.
    Disposable subscribe(const Observer<T>& observer)
    {
        std::uint64_t key = 0;
        std::deque<T> replay;
        {
            std::lock_guard lock(m_mutex);
            key = m_nextKey++;
            m_observers.emplace_back(key, observer);
            replay = m_replay;
        }
        for (const T& value : replay)
            observer.next(value);
        return Disposable([weakCore = this->weak_from_this(), key] {
            if (const auto core = weakCore.lock())
                core->remove(key);
        });
    }

    static Signal<T> signalOf(const std::shared_ptr<SubjectCore>& core)
    {
        return Signal<T>([core](const Observer<T>& observer) { return core->subscribe(observer); });
    }

private:
    using Entry = std::pair<std::uint64_t, Observer<T>>;

    void remove(std::uint64_t key)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_observers, [key](const Entry& entry) { return entry.first == key; });
    }

    mutable std::mutex m_mutex;
    const std::size_t m_replayCount;
    std::deque<T> m_replay;
    std::vector<Entry> m_observers;
    std::uint64_t m_nextKey = 0;
};

} // namespace lumivast::platform::detail
