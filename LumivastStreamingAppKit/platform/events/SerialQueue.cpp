/*
 * Runs work in order by letting one pool task at a time drain a shared list. async() adds to the
 * list and starts a task only when none is running; that task shares ownership of the state, so it
 * can outlive the queue object.
 */
#include "LumivastStreamingAppKit/platform/events/SerialQueue.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace lumivast::platform {

struct SerialQueue::State {
    std::mutex mutex;
    std::deque<std::function<void()>> pending;
    bool running = false;
};

SerialQueue::SerialQueue() : m_state(std::make_shared<State>()) {}

void SerialQueue::async(std::function<void()> work)
{
    if (!work)
        return;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->pending.push_back(std::move(work));
        if (std::exchange(m_state->running, true))
            return;
    }
    BackgroundQueue::async([state = m_state] {
        for (;;) {
            std::function<void()> next;
            {
                const std::lock_guard lock(state->mutex);
                if (state->pending.empty()) {
                    // Cleared under the same lock that found the list empty: work added afterwards
                    // sees false and starts a new task instead of being left behind.
                    state->running = false;
                    return;
                }
                next = std::move(state->pending.front());
                state->pending.pop_front();
            }
            next();
        }
    });
}

} // namespace lumivast::platform
