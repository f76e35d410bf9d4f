#pragma once

#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/Store.h"

#include <QVariantMap>

#include <memory>

namespace lumivast {

namespace platform {
class UserDefaults;
}

// The user's preferences in memory; saved whole under the user default "preferences".
class PreferencesStore : public BaseStore {
public:
    // Loads from the user defaults and registers on the dispatcher.
    static std::shared_ptr<PreferencesStore> create(platform::UserDefaults& defaults,
                                                    Dispatcher& dispatcher = Dispatcher::shared());

    const QVariantMap& preferences() const { return m_preferences; }
    QString description() const override { return QStringLiteral("LumivastStreamingAppKit.PreferencesStore"); }

private:
    explicit PreferencesStore(platform::UserDefaults& defaults) : m_defaults(&defaults) {}

    void loadPreferences();
    void savePreferences();
    void handle(const Action& action);

    platform::UserDefaults* m_defaults;
    QVariantMap m_preferences;
};

class PreferencesActionCreator : public BaseActionCreator {
public:
    using BaseActionCreator::BaseActionCreator;

    void update(const QVariantMap& preferences);
    void deletePreference(const QString& key);
};

} // namespace lumivast
