/*
 * Names the preference keys and binds single keys to a PreferencesService for typed reading and
 * writing. A Boolean key carries its default with it into BoolPreference, which falls back on it
 * when the store holds no Boolean for the key. A window frame has no default, so NSRectPreference
 * can return none. The accessors keep no copy of the value: each read goes to the store.
 */
#pragma once

#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/windowing/Rect.h"

#include <functional>
#include <memory>
#include <variant>

namespace lumivast {

// A Boolean preference key with the default every reader agrees on.
struct BoolPreferenceKey {
    const char* key;
    bool defaultValue;
};

namespace preference {
inline constexpr BoolPreferenceKey hideDockIcon{"hideDockIcon", false};
inline constexpr BoolPreferenceKey keepWindowOnTop{"keepWindowOnTop", false};
inline constexpr BoolPreferenceKey windowSpaceSwitchingLocation{"windowSpaceSwitchingLocation", true};
inline constexpr BoolPreferenceKey savePipResizing{"savePipResizing", false};
inline constexpr BoolPreferenceKey playVideoWhenMinimized{"playVideoWhenMinimized", false};
inline constexpr BoolPreferenceKey playVideoWhenHidden{"playVideoWhenHidden", false};
inline constexpr BoolPreferenceKey showMiniBrowser{"showMiniBrowser", true};
inline constexpr BoolPreferenceKey showMiniVideoPlayer{"showMiniVideoPlayer", true};
inline constexpr BoolPreferenceKey adBlockerForYoutube{"adBlockerForYoutube", true};
inline constexpr BoolPreferenceKey adBlockerForHulu{"adBlockerForHulu", true};
inline constexpr BoolPreferenceKey statusItemHidden{"statusItemHidden", false};
inline constexpr BoolPreferenceKey userChannelsResultsOnly{"userChannelsResultsOnly", true};

// Nothing ties this list to the constants above, so a new key has to be entered here by hand to be
// seen by code that goes through the array.
inline constexpr BoolPreferenceKey allBooleans[] = {
    hideDockIcon, keepWindowOnTop, windowSpaceSwitchingLocation, savePipResizing,
    playVideoWhenMinimized, playVideoWhenHidden, showMiniBrowser, showMiniVideoPlayer,
    adBlockerForYoutube, adBlockerForHulu, statusItemHidden, userChannelsResultsOnly,
};

// Bare names without a default, in the form NSRectPreference takes its key.
inline constexpr const char* windowFrame = "windowFrame";
inline constexpr const char* pipWindowFrame = "pipWindowFrame";
} // namespace preference

// A switch read from the preferences store; a write applies after the main queue has run.
class BoolPreference {
public:
    using DefaultValue = std::variant<bool, std::function<bool()>>;

    BoolPreference(std::shared_ptr<PreferencesService> service, QString key, DefaultValue defaultValue)
        : m_service(std::move(service)), m_key(std::move(key)), m_defaultValue(std::move(defaultValue)) {}
    // Takes name and default from one constant, so that they cannot be paired wrongly.
    BoolPreference(std::shared_ptr<PreferencesService> service, const BoolPreferenceKey& key)
        : BoolPreference(std::move(service), QString::fromLatin1(key.key), key.defaultValue) {}

    bool value() const;
    // Const because the change goes to the service; this object stays as it was.
    void setValue(bool value) const;

private:
    std::shared_ptr<PreferencesService> m_service;
    QString m_key;
    // A function here runs on each read that finds no stored Boolean, so the default may differ
    // from one read to the next.
    DefaultValue m_defaultValue;
};

// A saved window frame, stored as rectangle text.
class NSRectPreference {
public:
    NSRectPreference(std::shared_ptr<PreferencesService> service, QString key)
        : m_service(std::move(service)), m_key(std::move(key)) {}

    // None means that no text is stored, which differs from the zero rectangle given for text that
    // cannot be read.
    std::optional<platform::Rect> value() const;
    void setValue(const platform::Rect& rect) const;

private:
    std::shared_ptr<PreferencesService> m_service;
    QString m_key;
};

} // namespace lumivast
