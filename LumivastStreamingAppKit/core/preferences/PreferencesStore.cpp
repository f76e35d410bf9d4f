#include "LumivastStreamingAppKit/core/preferences/PreferencesStore.h"

#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

namespace lumivast {

namespace {
const QString preferencesKey = QStringLiteral("preferences");
}

std::shared_ptr<PreferencesStore> PreferencesStore::create(platform::UserDefaults& defaults, Dispatcher& dispatcher)
{
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(defaults));
    store->loadPreferences();
    // The dispatcher owns the store from here on, so the handler may hold it plainly.
    PreferencesStore* self = store.get();
    store->registerOnDispatcher(dispatcher, [self](const Action& action) { self->handle(action); });
    return store;
}

void PreferencesStore::loadPreferences()
{
    m_preferences = m_defaults->dictionary(preferencesKey).value_or(QVariantMap());
}

void PreferencesStore::savePreferences()
{
    // Merged into what is stored: keys leave the file only through a deletion.
    QVariantMap stored = m_defaults->dictionary(preferencesKey).value_or(QVariantMap());
    for (auto it = m_preferences.cbegin(); it != m_preferences.cend(); ++it)
        stored.insert(it.key(), it.value());
    // The store writes its file a moment later, off the main thread; quitting writes it at once.
    m_defaults->set(preferencesKey, stored);
}

void PreferencesStore::handle(const Action& action)
{
    if (action.name == QLatin1String("updatePreferences")) {
        const QVariant update = action.properties.value(preferencesKey);
        if (update.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap values = update.toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m_preferences.insert(it.key(), it.value());
        savePreferences();
        emmitChange();
    } else if (action.name == QLatin1String("deletePreference")) {
        QVariantMap stored = m_defaults->dictionary(preferencesKey).value_or(QVariantMap());
        for (auto it = action.properties.cbegin(); it != action.properties.cend(); ++it) {
            m_preferences.remove(it.key());
            stored.remove(it.key());
        }
        m_defaults->set(preferencesKey, stored);
    }
}

void PreferencesActionCreator::update(const QVariantMap& preferences)
{
    dispatch(QStringLiteral("updatePreferences"), {{preferencesKey, preferences}});
}

void PreferencesActionCreator::deletePreference(const QString& key)
{
    dispatch(QStringLiteral("deletePreference"), {{key, QVariantMap()}});
}

} // namespace lumivast
