#pragma once

#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "support/EventLoop.h"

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

// The value under `key` in the file once it is what `store` holds: the store writes off the
// main thread after the main queue runs. What the file holds after 5 s otherwise.
inline QVariant storedValueOnceWritten(const QString& path, const platform::UserDefaults& store, const QString& key)
{
    QVariant read;
    runMainQueueUntil([&] {
        read = storedSettings(path).value_or(QVariantMap()).value(key);
        return read == store.object(key);
    });
    return read;
}

} // namespace lumivast::test
