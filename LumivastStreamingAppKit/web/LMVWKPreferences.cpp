#include "LumivastStreamingAppKit/web/LMVWKPreferences.h"

#include <QWebEngineSettings>

namespace lumivast {

void LMVWKPreferences::apply(QWebEngineSettings& settings)
{
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings.setAttribute(QWebEngineSettings::PluginsEnabled, true);
    // A page from a file reads no other file and ignores no cross-origin rule (see
    // LocalPageIsolation.h for what the rules still let through).
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

} // namespace lumivast
