/*
 * Keeps a list of observers and hands each posted notification to those whose name and sender
 * match. addObserver() stores a shared registration and returns a token whose action removes it by
 * id; post() picks the recipients under the mutex, then calls or queues them after releasing it.
 * The `active` flag in the shared registration carries a removal to posts and queued deliveries
 * that already hold it.
 */
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace lumivast::platform {

NotificationToken::NotificationToken(NotificationToken&& other) noexcept
    : m_remove(std::exchange(other.m_remove, nullptr))
{
}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept
{
    if (this != &other) {
        // Ends the registration held until now, which would otherwise stay in the list with no
        // token to remove it.
        reset();
        m_remove = std::exchange(other.m_remove, nullptr);
    }
    return *this;
}

NotificationToken::~NotificationToken()
{
    reset();
}

void NotificationToken::reset()
{
    // Emptied before the call, so that the removal runs once even if reset() is called again.
    if (auto remove = std::exchange(m_remove, nullptr))
        remove();
}

namespace {

struct Registration {
    quint64 id = 0;
    QString name;
    const void* sender = nullptr;
    NotificationCenter::Observer observer;
    NotificationCenter::Delivery delivery = NotificationCenter::Delivery::mainQueue;
    // Cleared on removal; posts and queued deliveries check it right before calling.
    std::atomic<bool> active{true};

    bool matches(const Notification& notification) const
    {
        return (name.isEmpty() || name == notification.name) && (!sender || sender == notification.object);
    }
};

} // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    // Counts up under the lock and is not reused, so an old token cannot remove a later
    // registration.
    quint64 nextId = 1;
    std::vector<std::shared_ptr<Registration>> registrations;

    // Erasing alone would not stop a post that has already copied the pointer; the cleared flag
    // does.
    void remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        for (auto it = registrations.begin(); it != registrations.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                registrations.erase(it);
                return;
            }
        }
    }
};

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : m_state(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter()
{
    std::lock_guard lock(m_state->mutex);
    // Queued deliveries keep their registration alive beyond the centre; the cleared flag makes
    // them drop the call.
    for (const auto& registration : m_state->registrations)
        registration->active = false;
    m_state->registrations.clear();
}

NotificationToken NotificationCenter::addObserver(const QString& name, const void* sender, Observer observer,
                                                  Delivery delivery)
{
    if (!observer)
        return {};
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->sender = sender;
    registration->observer = std::move(observer);
    registration->delivery = delivery;
    {
        std::lock_guard lock(m_state->mutex);
        registration->id = m_state->nextId++;
        m_state->registrations.push_back(registration);
    }
    // The token may outlive the centre: it then has nothing left to remove.
    return NotificationToken([weakState = std::weak_ptr<State>(m_state), id = registration->id] {
        if (const auto state = weakState.lock())
            state->remove(id);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // Copied so that observers run without the lock: the mutex is not recursive, and an observer
    // that adds another, resets a token or posts would otherwise block on it.
    std::vector<std::shared_ptr<Registration>> recipients;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& registration : m_state->registrations) {
            if (registration->matches(notification))
                recipients.push_back(registration);
        }
    }
    const bool onMainThread = MainQueue::isCurrent();
    for (const auto& recipient : recipients) {
        if (!recipient->active)
            continue;
        if (recipient->delivery == Delivery::synchronous || onMainThread) {
            recipient->observer(notification);
        } else {
            // Captures copies, as post() may have returned before the main thread gets here.
            MainQueue::async([recipient, notification] {
                if (recipient->active)
                    recipient->observer(notification);
            });
        }
    }
}

} // namespace lumivast::platform
