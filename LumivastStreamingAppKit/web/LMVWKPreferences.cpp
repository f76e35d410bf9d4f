#include "LumivastStreamingAppKit/web/LMVWKPreferences.h"

#include <QWebEngineSettings>

namespace lumivast {

void LMVWKPreferences::apply(QWebEngineSettings& settings)
{
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings.setAttribute(QWebEngineSettings::PluginsEnabled, true);
}

} // namespace lumivast
