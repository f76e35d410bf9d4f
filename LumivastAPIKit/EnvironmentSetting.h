#pragma once

#include <QString>

namespace lumivast::api {

// A setting given in the environment (LUMIVAST_...), or the documented value when the variable
// is unset or blank. Outside hosts and keys are settings so that tests can point them at
// 127.0.0.1.
QString environmentSetting(const char* variable, const QString& fallback);

} // namespace lumivast::api
