#pragma once

#include "LumivastStreamingAppKit/core/flux/Action.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class Dispatcher;

// A holder of shared state that the dispatcher hands every action to.
class Store {
public:
    virtual ~Store() = default;

    virtual std::optional<QString> registrationToken() const = 0;
    virtual void setRegistrationToken(std::optional<QString> token) = 0;
    virtual void handleAction(const Action& action) = 0;
    // Called synchronously for this store's "StoreChangeNotification" only, while the token lives.
    [[nodiscard]] virtual platform::NotificationToken addObserver(std::function<void()> callback) = 0;
    virtual void emmitChange() = 0;
    // The module-qualified class name.
    virtual QString description() const = 0;
};

class BaseStore : public Store, public std::enable_shared_from_this<BaseStore> {
public:
    std::optional<QString> registrationToken() const override { return m_registrationToken; }
    void setRegistrationToken(std::optional<QString> token) override { m_registrationToken = std::move(token); }

    // Keeps the handler even when the dispatcher refuses the registration.
    void registerOnDispatcher(Dispatcher& dispatcher, std::function<void(const Action&)> handler);

    void handleAction(const Action& action) override;
    [[nodiscard]] platform::NotificationToken addObserver(std::function<void()> callback) override;
    void emmitChange() override;
    QString description() const override { return QStringLiteral("LumivastStreamingAppKit.BaseStore"); }

private:
    std::optional<QString> m_registrationToken;
    std::function<void(const Action&)> m_handler;
};

} // namespace lumivast
