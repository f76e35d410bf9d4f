#pragma once

#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <QString>

#include <chrono>
#include <optional>

namespace lumivast {

// The schema of the channel and saved-media file: tables "RealmChannel" and "RealmMediaItem",
// "PRAGMA user_version" 1. A version-0 file has its saved-item ids rewritten to the
// "justwatch:///" form and loses their "mediaType" column.
inline constexpr int kPersistenceSchemaVersion = 1;

// Opens (creating, migrating) the file. A file that another program holds locked is busy, not
// damaged: after the usual 5 s the wait is said on standard output and goes on for up to
// `busyWait` in all. A file that cannot be opened or is no usable database is renamed to
// "<path>.damaged-<timestamp>" and a new file is made in its place. When neither works (or the
// lock outlasts the wait), the data lives in memory until the program quits and its changes are
// lost then. Each of these is said on standard output. None only when not even memory can be had.
std::optional<SqliteDatabase> openPersistenceDatabase(const QString& path,
                                                      std::chrono::milliseconds busyWait = std::chrono::seconds(30));

} // namespace lumivast
