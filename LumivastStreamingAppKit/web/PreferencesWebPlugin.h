#pragma once

#include "Quillet/WebPlugin.h"

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

// Reads two preferences for the page and switches the feature flags to production mode:
//   getPreferences:      [anything] -> {"adBlockerForHulu": bool, "adBlockerForYoutube": bool},
//                        each the stored value or the preference's default
//   setInProductionMode: [anything] -> "Set in production mode"; forces the flag
//                        "inProductionMode" on when a FeatureFlagsService is registered
// The PreferencesService must be registered: reading without one stops the program.
class PreferencesWebPlugin : public quillet::WebPlugin {
public:
    // Services are resolved from `resolver` (the main container when none) on every call.
    explicit PreferencesWebPlugin(std::shared_ptr<di::Resolver> resolver = nullptr);

    std::optional<QString> scriptName() const override { return name(); }
    // Nothing, not even the default line.
    void willLoad(const QUrl&, quillet::JavascriptEngine&, QWebEnginePage*) override {}

private:
    std::shared_ptr<di::Resolver> m_resolver;
};

} // namespace lumivast
