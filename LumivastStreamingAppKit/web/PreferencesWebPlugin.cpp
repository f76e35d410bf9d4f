/*
 * Declares two actions for the page's scripts in the constructor, one answering with ad blocker
 * settings and one forcing a feature flag. Both ignore their arguments and look their service up
 * when called, so the plugin itself keeps only the resolver.
 */
#include "LumivastStreamingAppKit/web/PreferencesWebPlugin.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

PreferencesWebPlugin::PreferencesWebPlugin(std::shared_ptr<di::Resolver> resolver)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    declareGetter(QStringLiteral("getPreferences:"), [this](const Arguments&) {
        // Required rather than optional: without this service there are no stored values to answer
        // with.
        const std::shared_ptr<PreferencesService> preferences = Requirement<PreferencesService>(m_resolver).get();
        return quillet::AnyCodable::dictionary({
            {QString::fromLatin1(preference::adBlockerForHulu.key), BoolPreference(preferences, preference::adBlockerForHulu).value()},
            {QString::fromLatin1(preference::adBlockerForYoutube.key), BoolPreference(preferences, preference::adBlockerForYoutube).value()},
        }).value();
    });
    declareAction(QStringLiteral("setInProductionMode:"), [this](const Arguments&) {
        platform::standardOutput(QStringLiteral("Set in production mode"));
        // The line above is printed either way; with no flag service registered, the action ends
        // there.
        if (const std::shared_ptr<FeatureFlagsService> flags = OptionalRequirement<FeatureFlagsService>(m_resolver).get())
            flags->force(QStringLiteral("inProductionMode"), true);
    });
}

} // namespace lumivast
