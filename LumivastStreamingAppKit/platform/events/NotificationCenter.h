#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace lumivast::platform {

struct Notification {
    QString name;
    const void* object = nullptr; // the sender, compared by identity only
    QVariantMap userInfo;
};

class NotificationCenter;

// Keeps an observer registered while it lives; reset() or destruction removes it.
class NotificationToken {
public:
    NotificationToken() = default;
    NotificationToken(NotificationToken&& other) noexcept;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    ~NotificationToken();

    void reset();
    explicit operator bool() const { return bool(m_remove); }

private:
    friend class NotificationCenter;
    explicit NotificationToken(std::function<void()> remove) : m_remove(std::move(remove)) {}
    std::function<void()> m_remove;
};

// Named notifications with a sender and a user-info map. Safe to use from several threads.
//
// A post calls the observers registered when it starts, in the order they were added; one
// added during a post is not called by it, and one removed during a post (by its token, from
// an observer or another thread) is not called by it unless its call has already begun. A
// main-queue delivery queued from another thread is dropped if the observer is removed before
// it runs. Removal does not wait for a call already running on another thread.
class NotificationCenter {
public:
    enum class Delivery {
        synchronous, // called on the posting thread before post() returns
        mainQueue,   // called on the main thread: at once when posted there, else queued
    };
    using Observer = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `sender` nullptr observes every sender; an empty name observes every name.
    [[nodiscard]] NotificationToken addObserver(const QString& name, const void* sender, Observer observer,
                                                Delivery delivery = Delivery::mainQueue);

    void post(const Notification& notification);
    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {})
    {
        post(Notification{name, sender, userInfo});
    }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lumivast::platform
