#pragma once

#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <QString>

#include <optional>

namespace lumivast {

// The schema of the channel and saved-media file: tables "RealmChannel" and "RealmMediaItem",
// "PRAGMA user_version" 1. A version-0 file has its saved-item ids rewritten to the
// "justwatch:///" form and loses their "mediaType" column.
inline constexpr int kPersistenceSchemaVersion = 1;

// Opens (creating, migrating) the file. A file that cannot be opened or is no usable database
// is renamed to "<path>.damaged-<timestamp>" and a new file is made in its place; when even
// that fails, the data lives in memory until the program quits. Either is said on standard
// output. None only when not even memory can be had.
std::optional<SqliteDatabase> openPersistenceDatabase(const QString& path);

} // namespace lumivast
