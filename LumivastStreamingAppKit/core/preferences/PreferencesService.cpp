/*
 * Links the store to the service's own observers: the constructor subscribes to the store, and
 * storeChanged passes each of its notifications on.
 */
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"

namespace lumivast {

StoreBasedPreferencesService::StoreBasedPreferencesService(platform::UserDefaults& defaults, Dispatcher& dispatcher)
    : m_store(PreferencesStore::create(defaults, dispatcher)), m_actionCreator(dispatcher)
{
    m_storeObservation = m_store->addObserver([this] { storeChanged(); });
}

void StoreBasedPreferencesService::storeChanged()
{
    m_onChangeObservationCenter.notify(std::nullopt, this);
}

} // namespace lumivast
