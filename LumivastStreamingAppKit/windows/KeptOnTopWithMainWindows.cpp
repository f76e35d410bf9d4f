/*
 * Applies the keep-on-top preference to a window at once and again whenever the preferences report
 * a change, using a property on the window to remember that it is already observed.
 */
#include "LumivastStreamingAppKit/windows/KeptOnTopWithMainWindows.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"

#include <QWidget>

namespace lumivast {

namespace {

constexpr char kFollowsProperty[] = "lumivastKeptOnTopWithMainWindows";

} // namespace

void keepOnTopWithMainWindows(QWidget& window, const std::shared_ptr<PreferencesService>& preferences)
{
    if (!preferences)
        return;
    // Done before the check below, so showing a window again still refreshes its level.
    platform::setKeptOnTop(&window, BoolPreference(preferences, preference::keepWindowOnTop).value());
    // One observation per window, however often it is shown.
    if (window.property(kFollowsProperty).toBool())
        return;
    window.setProperty(kFollowsProperty, true);
    // The handler is registered with the service itself, so a strong pointer in it could keep the
    // service alive through its own handler.
    const std::weak_ptr<PreferencesService> weakPreferences = preferences;
    // The centre forgets the handler once the window is gone.
    preferences->onChange(&window, [weakPreferences](QWidget& followed, PreferencesService* const&, const std::optional<QStringList>&) {
        if (const std::shared_ptr<PreferencesService> current = weakPreferences.lock())
            platform::setKeptOnTop(&followed, BoolPreference(current, preference::keepWindowOnTop).value());
    });
}

} // namespace lumivast
