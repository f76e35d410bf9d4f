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

// What one attempt at opening the file gave.
struct PersistenceOpening {
    std::optional<SqliteDatabase> database;
    // Why there is no database: another program holds the file locked (`busy`), or it cannot
    // be opened or used at all.
    std::optional<SqliteError> failure;
    bool busy = false;
    // A file that was no usable database was renamed to "<path>.damaged-<timestamp>" (this
    // path) and a new, empty file made in its place; `damage` says what was wrong with it.
    QString damagedKeptAs;
    SqliteError damage;
};

// One attempt at opening (creating, migrating) the file, waiting at most `lockWait` for a lock
// another connection holds. A file that is locked is busy, not damaged, and stays as it is.
PersistenceOpening openPersistenceFile(const QString& path, std::chrono::milliseconds lockWait);

} // namespace lumivast
