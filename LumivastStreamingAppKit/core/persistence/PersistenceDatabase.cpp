/*
 * Opens the SQLite file of channels and saved items, brings its tables up to the current schema
 * and replaces a damaged file by a new one. openPersistenceFile() drives this through tryOpen(),
 * which checks the file, sets the journal, reads the schema, compares columns and migrates if
 * needed. A failing step says whether the file itself is at fault. If so, the file is moved aside
 * and tryOpen() runs once more on the freed path; otherwise it stays where it is.
 */
#include "LumivastStreamingAppKit/core/persistence/PersistenceDatabase.h"

#include "LumivastStreamingAppKit/platform/storage/DamagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <variant>

namespace lumivast {

namespace {

// Must keep all the columns that columnMismatch() asks for, as must the media item table below. A
// file created without one of them would be taken for a foreign one at the next opening and moved
// aside.
const QString kCreateChannelTable = QStringLiteral(
    R"(CREATE TABLE "RealmChannel" ("id" TEXT NOT NULL PRIMARY KEY, "name" TEXT NOT NULL DEFAULT '', )"
    R"("index" INTEGER NOT NULL DEFAULT 0, "urlString" TEXT NOT NULL DEFAULT '', "iconImageData" BLOB))");
// "dateSaved" holds milliseconds since 1970 (UTC).
const QString kCreateMediaItemTable = QStringLiteral(
    R"(CREATE TABLE "RealmMediaItem" ("id" TEXT NOT NULL PRIMARY KEY, "title" TEXT NOT NULL DEFAULT '', )"
    R"("posterUrlString" TEXT NOT NULL DEFAULT '', "dateSaved" INTEGER NOT NULL DEFAULT 0))");

// Files the engine keeps beside the database while writing; a stale one would be replayed
// into whatever file next takes the name.
const QStringList kCompanionSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

struct OpenFailure {
    SqliteError error;
    bool damaged = false; // the file itself is at fault, not the circumstances

    // Another connection holds a lock on the file: it is fine, only in use.
    bool busy() const { return error.primaryCode() == SQLITE_BUSY || error.primaryCode() == SQLITE_LOCKED; }
};

// Extended codes count through their primary code, SQLITE_CORRUPT_INDEX as SQLITE_CORRUPT for
// instance. SQLITE_CANTOPEN is left out because circumstances can cause it too; callers add it
// where it speaks against the file.
bool isDamageCode(const SqliteError& error)
{
    return error.primaryCode() == SQLITE_NOTADB || error.primaryCode() == SQLITE_CORRUPT;
}

// A failed query answers false just like a missing table, so callers have to look at the error as
// well.
bool tableExists(const SqliteDatabase& database, const QString& table, SqliteError* error)
{
    return database
               .queryInteger(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                             {table}, error)
               .value_or(0)
        > 0;
}

bool columnExists(const SqliteDatabase& database, const QString& table, const QString& column, SqliteError* error)
{
    return database.queryInteger(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"),
                                 {table, column}, error)
               .value_or(0)
        > 0;
}

struct SchemaState {
    qint64 version = 0;
    bool hasChannels = false;
    bool hasMediaItems = false;
    bool hasMediaType = false;

    // A file of a later version passes too. The tables are tested besides the version, so that a
    // file with the right number but a table missing still goes through migrate().
    bool isCurrent() const { return version >= kPersistenceSchemaVersion && hasChannels && hasMediaItems; }
};

std::optional<SchemaState> readSchemaState(const SqliteDatabase& database, SqliteError& error)
{
    SchemaState state;
    error = {};
    const std::optional<qint64> version = database.queryInteger(QStringLiteral("PRAGMA user_version"), {}, &error);
    if (!version)
        return std::nullopt;
    state.version = *version;
    state.hasChannels = tableExists(database, QStringLiteral("RealmChannel"), &error);
    state.hasMediaItems = tableExists(database, QStringLiteral("RealmMediaItem"), &error);
    if (state.hasMediaItems)
        state.hasMediaType = columnExists(database, QStringLiteral("RealmMediaItem"), QStringLiteral("mediaType"), &error);
    // Without this test a failed lookup would pass for a missing table, and the migration would
    // try to create one that exists.
    if (error.code != SQLITE_OK)
        return std::nullopt;
    return state;
}

// Reports the first required column that is missing. A table that does not exist is no mismatch,
// since migrate() creates it, and extra columns such as the older "mediaType" are tolerated.
std::optional<SqliteError> columnMismatch(const SqliteDatabase& database, const SchemaState& state)
{
    const QList<std::pair<QString, QStringList>> required{
        {QStringLiteral("RealmChannel"),
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("index"), QStringLiteral("urlString"),
          QStringLiteral("iconImageData")}},
        {QStringLiteral("RealmMediaItem"),
         {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("posterUrlString"), QStringLiteral("dateSaved")}},
    };
    for (const auto& [table, columns] : required) {
        if (table == QLatin1String("RealmChannel") ? !state.hasChannels : !state.hasMediaItems)
            continue;
        for (const QString& column : columns) {
            SqliteError error;
            // A failed lookup is returned with its own error, so that it is not mistaken for a
            // missing column.
            if (!columnExists(database, table, column, &error))
                return error.code != SQLITE_OK ? error
                                               : SqliteError{SQLITE_MISMATCH, QStringLiteral("table %1 has no column %2").arg(table, column)};
        }
    }
    return std::nullopt;
}

std::optional<SqliteError> migrate(const SqliteDatabase& database)
{
    SqliteError error;
    // Read again inside the transaction, as another connection may have changed the schema since
    // tryOpen() looked.
    const std::optional<SchemaState> state = readSchemaState(database, error);
    if (!state)
        return error;
    if (state->version == 0 && state->hasMediaType) {
        // Folds the media type into the id: id 42 with type movie comes to end in
        // "identifier=42&mediatype=movie". The ifnull() calls are needed because joining text with
        // NULL gives NULL in SQL, which would lose the whole id.
        if (auto failure = database.execute(QStringLiteral(
                R"(UPDATE "RealmMediaItem" SET "id" = 'justwatch:///?jw_entity_id=&identifier=' || ifnull("id", '') )"
                R"(|| '&mediatype=' || ifnull("mediaType", ''))")))
            return failure;
        // Has to follow the update, which still reads the column. Once it is gone, the condition
        // above no longer holds, so the ids cannot be wrapped a second time.
        if (auto failure = database.execute(QStringLiteral(R"(ALTER TABLE "RealmMediaItem" DROP COLUMN "mediaType")")))
            return failure;
    }
    // Each table is made on its own, so a file that has just one of them keeps its rows.
    if (!state->hasChannels)
        if (auto failure = database.execute(kCreateChannelTable))
            return failure;
    if (!state->hasMediaItems)
        if (auto failure = database.execute(kCreateMediaItemTable))
            return failure;
    // A file of a later version is left at its version.
    if (state->version < kPersistenceSchemaVersion)
        return database.execute(QStringLiteral("PRAGMA user_version = %1").arg(kPersistenceSchemaVersion));
    return std::nullopt;
}

// `busyWait` is how long each step waits for another connection's lock.
std::variant<SqliteDatabase, OpenFailure> tryOpen(const QString& path, std::chrono::milliseconds busyWait)
{
    SqliteError error;
    std::optional<SqliteDatabase> database = SqliteDatabase::open(path, &error);
    // When nothing exists at the path there is nothing to move aside, so the failure is put down
    // to circumstances.
    if (!database)
        return OpenFailure{error, QFileInfo::exists(path) && (error.primaryCode() == SQLITE_CANTOPEN || isDamageCode(error))};
    // Set before the first statement, since the check below may already meet another connection's
    // lock.
    database->setBusyTimeout(busyWait);

    // Reads every page, and rolls back what a writer that died mid-transaction left behind.
    QStringList problems;
    // SQLite opens files lazily: one that is no database can get through open() and be reported
    // only by this first read.
    if (auto failure = database->query(QStringLiteral("PRAGMA quick_check"), {},
                                       [&problems](const SqliteRow& row) { problems << row.text(0); }))
        return OpenFailure{*failure, isDamageCode(*failure) || failure->primaryCode() == SQLITE_CANTOPEN};
    if (problems != QStringList{QStringLiteral("ok")})
        return OpenFailure{{SQLITE_CORRUPT, problems.join(QStringLiteral("; "))}, true};

    // A rollback journal keeps one file at rest; FULL makes each commit survive a power cut.
    if (auto failure = database->query(QStringLiteral("PRAGMA journal_mode = DELETE"), {}, [](const SqliteRow&) {}))
        return OpenFailure{*failure, isDamageCode(*failure)};
    if (auto failure = database->execute(QStringLiteral("PRAGMA synchronous = FULL")))
        return OpenFailure{*failure, isDamageCode(*failure)};

    const std::optional<SchemaState> state = readSchemaState(*database, error);
    if (!state)
        return OpenFailure{error, isDamageCode(error)};
    // Tables of these names but without these columns belong to no file of ours; checked
    // before the migration writes anything into it.
    if (std::optional<SqliteError> mismatch = columnMismatch(*database, *state))
        return OpenFailure{*mismatch, true};
    // A new, empty file has no tables and is filled here, in the same transaction that would
    // upgrade an old one. A current file skips the migration.
    if (!state->isCurrent())
        if (auto failure = database->transaction([&] { return migrate(*database); }))
            return OpenFailure{*failure, isDamageCode(*failure)};
    // The caller's wait applies to opening only; later work on the connection uses the default.
    database->setBusyTimeout(SqliteDatabase::defaultBusyTimeout);
    return std::move(*database);
}

// The file and its companions under a new name; companions that cannot be moved are removed.
std::optional<QString> moveAside(const QString& path)
{
    // The database goes first: if it cannot be moved, its companions stay untouched beside it.
    const std::optional<QString> moved = platform::moveDamagedFileAside(path);
    if (!moved)
        return std::nullopt;
    const QString& target = *moved;
    QDir folder;
    for (const QString& suffix : kCompanionSuffixes) {
        if (!QFileInfo::exists(path + suffix))
            continue;
        // A companion takes the new name with its own suffix, so it stays paired with its
        // database. If it can be neither moved nor removed, answering none keeps the caller from
        // creating a new file beside it.
        if (!folder.rename(path + suffix, target + suffix) && !QFile::remove(path + suffix))
            return std::nullopt;
    }
    return target;
}

} // namespace

PersistenceOpening openPersistenceFile(const QString& path, std::chrono::milliseconds lockWait)
{
    PersistenceOpening result;
    // SQLite creates a missing file but not its folders. An existing folder counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        result.failure = SqliteError{SQLITE_CANTOPEN, QStringLiteral("its folder cannot be made")};
        return result;
    }
    std::variant<SqliteDatabase, OpenFailure> opened = tryOpen(path, lockWait);
    if (auto* database = std::get_if<SqliteDatabase>(&opened)) {
        result.database = std::move(*database);
        return result;
    }
    const OpenFailure failure = std::get<OpenFailure>(opened);
    // Recorded before any rescue is tried, so each early return below carries the first failure.
    result.failure = failure.error;
    result.busy = failure.busy();
    // Being in use outweighs damage: tryOpen() marks every columnMismatch() result as damaged,
    // even if a lock caused it, and a file in use must not be renamed.
    if (result.busy || !failure.damaged)
        return result;
    const std::optional<QString> damagedPath = moveAside(path);
    if (!damagedPath)
        return result;
    // Filled in before the second attempt, so the caller learns where the old file went even if
    // the new one cannot be opened.
    result.damagedKeptAs = *damagedPath;
    result.damage = failure.error;
    opened = tryOpen(path, lockWait);
    if (auto* database = std::get_if<SqliteDatabase>(&opened)) {
        result.database = std::move(*database);
        // Success clears the first failure, but the damage fields stay: a database together with
        // damage means that it started empty and the earlier data is in the file kept aside.
        result.failure.reset();
        return result;
    }
    // From here on the failure is that of the new file; the reason for moving the old one remains
    // in the damage field.
    result.failure = std::get<OpenFailure>(opened).error;
    result.busy = std::get<OpenFailure>(opened).busy();
    return result;
}

} // namespace lumivast
