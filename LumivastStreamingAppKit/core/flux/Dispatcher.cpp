/*
 * Carries actions to the stores and store changes to their subscribers. An action creator queues
 * the action on the main queue; the dispatcher then calls the registered stores one after another,
 * and a BaseStore passes the action to its handler. A handler reports a change with emmitChange,
 * which reaches observers synchronously, so subscribers can run in the middle of a dispatch.
 */
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <vector>

namespace lumivast {

Dispatcher& Dispatcher::shared()
{
    // Never destroyed: the stores it owns live until the process ends, not into its exit.
    static Dispatcher* const dispatcher = new Dispatcher;
    return *dispatcher;
}

std::optional<QString> Dispatcher::registerStore(const std::shared_ptr<Store>& store)
{
    // A store that already has a token keeps it and is not added again, whichever dispatcher gave
    // it.
    if (const auto existing = store->registrationToken()) {
        platform::standardOutput("Trying to register " + store->description()
                                 + " while it already has a registration token " + *existing);
        return std::nullopt;
    }
    // The map is ordered by the token's text, so "10" comes before "2": from the tenth store on,
    // stores are not called in the order they registered.
    const QString token = QString::number(++m_tokensCounter);
    m_stores[token] = store;
    store->setRegistrationToken(token);
    return token;
}

void Dispatcher::dispatch(const Action& action)
{
    m_dispatchedAction = action;
    m_tokensOfStoresWhoAreHandlingTheAction.clear();
    m_tokensOfStoresWhoHandledTheAction.clear();

    // A handler, or a subscriber it notifies, may end this dispatcher's owner and with it the
    // dispatcher: nothing of it is touched after that, and no further store is called.
    const platform::WeakReference<Dispatcher> alive = weakReference();
    // Stores registered while this runs wait for the next action.
    const std::vector<std::pair<QString, std::shared_ptr<Store>>> snapshot(m_stores.begin(), m_stores.end());
    // The snapshot shares ownership of the stores, so the one whose handler is running outlives a
    // dispatcher that goes away during the call.
    for (const auto& [key, store] : snapshot) {
        if (m_tokensOfStoresWhoHandledTheAction.count(key)) {
            platform::standardOutput("store " + key + " already handled this action");
            continue;
        }
        const std::optional<QString> token = store->registrationToken();
        if (!token)
            continue;
        m_tokensOfStoresWhoAreHandlingTheAction.insert(*token);
        store->handleAction(action);
        // Must stay directly after the handler: the lines below use the dispatcher's own sets,
        // which are gone if it was destroyed.
        if (!alive)
            return;
        m_tokensOfStoresWhoAreHandlingTheAction.erase(*token);
        m_tokensOfStoresWhoHandledTheAction.insert(*token);
    }

    m_dispatchedAction.reset();
    m_tokensOfStoresWhoAreHandlingTheAction.clear();
    m_tokensOfStoresWhoHandledTheAction.clear();
}

void BaseActionCreator::dispatch(const QString& name, const QVariantMap& properties)
{
    // Name and properties are copied into the queued work, since the caller's references may be
    // gone when it runs. The dispatcher is looked up only then.
    platform::MainQueue::async([dispatcher = m_dispatcher, action = Action{name, properties}] {
        if (Dispatcher* const target = dispatcher.get())
            target->dispatch(action);
    });
}

void BaseStore::registerOnDispatcher(Dispatcher& dispatcher, std::function<void(const Action&)> handler)
{
    // The handler is set before registering, so the store is ready for its first action. If the
    // store already has a token, the new handler still replaces the old one. shared_from_this
    // needs a shared_ptr that already owns the store, so this cannot be called from a constructor.
    m_handler = std::move(handler);
    dispatcher.registerStore(shared_from_this());
}

void BaseStore::handleAction(const Action& action)
{
    if (m_handler)
        m_handler(action);
}

platform::NotificationToken BaseStore::addObserver(std::function<void()> callback)
{
    // The store is named as the sender here and in emmitChange, which ties the callback to this
    // store's changes. The callback is called without a test, so it must not be empty.
    return platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::storeChange(), this, [callback = std::move(callback)](const platform::Notification&) { callback(); },
        platform::NotificationCenter::Delivery::synchronous);
}

void BaseStore::emmitChange()
{
    platform::NotificationCenter::defaultCenter().post(NotificationName::storeChange(), this);
}

} // namespace lumivast
