#pragma once

#include <QString>

namespace quillet {

// The name under which the page's scripts reach the native side.
inline const QString& scriptMessageHandlerName()
{
    static const QString name = QStringLiteral("lumivastCore");
    return name;
}

} // namespace quillet
