#pragma once

#include <QString>
#include <QVariantMap>

namespace lumivast {

// A named request to change shared state, with its payload.
struct Action {
    QString name;
    QVariantMap properties;
};

} // namespace lumivast
