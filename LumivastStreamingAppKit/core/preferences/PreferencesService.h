/*
 * Offers one interface for reading preferences, changing them and hearing of changes. An update
 * travels one way: the action creator dispatches it, the store handles the action and saves, and
 * the store's notification then reaches the handlers registered with onChange. Reads skip that
 * path and look at the store directly.
 */
#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesStore.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace lumivast {

// Declared ahead because the observation center's type names the class before it is defined.
class PreferencesService;
// Every change is announced without a list of keys: observers read again what they need.
using PreferencesObservationCenter = ObservationCenter<PreferencesService*, std::optional<QStringList>>;

class PreferencesService {
public:
    virtual ~PreferencesService() = default;

    virtual std::shared_ptr<PreferencesStore> store() const = 0;

    // A template cannot be virtual, so implementations supply the center through
    // onChangeObservationCenter() instead.
    template <class Observer, class Handler>
    ObservationToken onChange(const Observer& observer, Handler handler)
    {
        return onChangeObservationCenter().addObserver(observer, std::move(handler));
    }

    // Both apply later, on the main queue.
    virtual void update(const QVariantMap& preferences) = 0;
    virtual void deletePreference(const QString& key) = 0;

protected:
    virtual PreferencesObservationCenter& onChangeObservationCenter() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PreferencesService)

class StoreBasedPreferencesService final : public PreferencesService {
public:
    // The store keeps the address of `defaults`, and the dispatcher holds on to the store, so
    // `defaults` has to outlive both this service and the store.
    explicit StoreBasedPreferencesService(platform::UserDefaults& defaults,
                                          Dispatcher& dispatcher = Dispatcher::shared());

    std::shared_ptr<PreferencesStore> store() const override { return m_store; }
    void update(const QVariantMap& preferences) override { m_actionCreator.update(preferences); }
    void deletePreference(const QString& key) override { m_actionCreator.deletePreference(key); }

protected:
    PreferencesObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    void storeChanged();

    std::shared_ptr<PreferencesStore> m_store;
    PreferencesActionCreator m_actionCreator;
    PreferencesObservationCenter m_onChangeObservationCenter;
    // Declared last and so destroyed first, before the observation center that its handler uses.
    platform::NotificationToken m_storeObservation;
};

} // namespace lumivast
