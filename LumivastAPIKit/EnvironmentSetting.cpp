/*
 * Reads a setting from the process environment, trimming whitespace and falling back when nothing
 * remains.
 */
#include "LumivastAPIKit/EnvironmentSetting.h"

namespace lumivast::api {

QString environmentSetting(const char* variable, const QString& fallback)
{
    const QString configured = qEnvironmentVariable(variable).trimmed();
    return configured.isEmpty() ? fallback : configured;
}

} // namespace lumivast::api
