/*
 * Declares one getter that gives the same text whatever its arguments.
 */
#include "Quillet/TestPlugin.h"

namespace quillet {

TestPlugin::TestPlugin()
{
    declareGetter(QStringLiteral("getHello:"), [](const Arguments&) { return std::any(QStringLiteral("World")); });
}

} // namespace quillet
