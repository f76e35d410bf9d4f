#pragma once

#include "LumivastStreamingAppKit/core/flux/Action.h"
#include "LumivastStreamingAppKit/core/flux/Store.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace lumivast {

// Hands every action to every registered store. Stores stay registered for good, that is as long
// as their dispatcher: one destroyed by a store or a subscriber during a dispatch ends that
// dispatch there, and actions still on their way to it are dropped.
class Dispatcher : public platform::WeaklyReferenced<Dispatcher> {
public:
    static Dispatcher& shared();

    Dispatcher() = default;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // The new token ("1", "2", ...), or nothing when the store already has one.
    std::optional<QString> registerStore(const std::shared_ptr<Store>& store);
    void dispatch(const Action& action);

    const std::optional<Action>& dispatchedAction() const { return m_dispatchedAction; }

private:
    std::optional<Action> m_dispatchedAction;
    std::map<QString, std::shared_ptr<Store>> m_stores;
    std::set<QString> m_tokensOfStoresWhoAreHandlingTheAction;
    std::set<QString> m_tokensOfStoresWhoHandledTheAction;
    qint64 m_tokensCounter = 0;
};

// Sends actions to the dispatcher, always later on the main queue; nowhere once it is gone.
class BaseActionCreator {
public:
    explicit BaseActionCreator(Dispatcher& dispatcher = Dispatcher::shared()) : m_dispatcher(dispatcher.weakReference()) {}
    virtual ~BaseActionCreator() = default;

    void dispatch(const QString& name, const QVariantMap& properties);

private:
    platform::WeakReference<Dispatcher> m_dispatcher;
};

} // namespace lumivast
