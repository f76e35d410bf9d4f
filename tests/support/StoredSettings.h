#pragma once

#include "LumivastStreamingAppKit/platform/PropertyList.h"

#include <QFile>
#include <QVariantMap>

#include <optional>

namespace lumivast::test {

// The settings file as another process reads it: parsed from its bytes, without making a store
// (a store moves a file it cannot read aside). Nothing while the file is missing or does not read.
inline std::optional<QVariantMap> storedSettings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QVariant> parsed = platform::PropertyList::parse(file.readAll());
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parsed->toMap();
}

} // namespace lumivast::test
