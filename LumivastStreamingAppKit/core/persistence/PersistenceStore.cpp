#include "LumivastStreamingAppKit/core/persistence/PersistenceStore.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceDatabase.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/DamagedFile.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace lumivast {

namespace {

SqliteValue optionalBytes(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::monostate{};
    return *bytes;
}

// Every operation finds a channel by the upper-case text of its id. A row written otherwise (by
// another program or an older version: lower case, braces) would never be found, and one whose
// id is no UUID would read with a new random id each time; each gets the canonical text, or a
// new id of its own, written back.
std::optional<SqliteError> canonicalizeChannelIds(const SqliteDatabase& database)
{
    QStringList ids;
    if (auto error = database.query(QStringLiteral(R"(SELECT "id" FROM "RealmChannel" ORDER BY rowid)"), {},
                                    [&ids](const SqliteRow& row) { ids << row.text(0); }))
        return error;
    QList<std::pair<QString, QString>> renames;
    QSet<QString> taken(ids.cbegin(), ids.cend());
    for (const QString& id : ids) {
        const std::optional<QUuid> uuid = parsedUuid(id);
        QString canonical = uuid ? uuidText(*uuid) : QString();
        if (canonical == id)
            continue;
        // Two spellings of one id would clash: the later row gets an id of its own.
        if (canonical.isEmpty() || taken.contains(canonical))
            canonical = uuidText(QUuid::createUuid());
        renames.append({id, canonical});
        taken.insert(canonical);
    }
    if (renames.isEmpty())
        return std::nullopt;
    return database.transaction([&]() -> std::optional<SqliteError> {
        for (const auto& [id, canonical] : renames) {
            if (auto failure = database.execute(QStringLiteral(R"(UPDATE "RealmChannel" SET "id" = ? WHERE "id" = ?)"),
                                                {canonical, id}))
                return failure;
        }
        return std::nullopt;
    });
}

// Channels whose address cannot be read back come too: the program shows none of them, but
// they count as records (a new channel's index is the count of all of them) and take their
// places in the file's order.
std::optional<SqliteError> readLists(const SqliteDatabase& database, StoredLists& lists)
{
    lists = {};
    if (auto error = database.query(
            QStringLiteral(R"(SELECT "id", "name", "index", "urlString", "iconImageData" FROM "RealmChannel" ORDER BY "index", rowid)"),
            {}, [&lists](const SqliteRow& row) {
                lists.channels.append({row.text(0), row.text(1), row.integer(2), row.text(3), row.bytes(4)});
            }))
        return error;
    return database.query(
        QStringLiteral(R"(SELECT "id", "title", "posterUrlString", "dateSaved" FROM "RealmMediaItem" ORDER BY "dateSaved" DESC, rowid DESC)"),
        {}, [&lists](const SqliteRow& row) {
            lists.mediaItems.append({row.text(0), row.text(1), row.text(2), row.integer(3)});
        });
}

// A side file holds what the program wrote, but is read as anything a file may hold: a row whose
// id came before counts once.
template <class Row>
void dropRepeatedIds(QList<Row>& rows)
{
    QSet<QString> seen;
    rows.removeIf([&seen](const Row& row) {
        if (seen.contains(row.id))
            return true;
        seen.insert(row.id);
        return false;
    });
}

// Removes a file the store wrote or took in, when it is still that: a regular file of the user's.
void removeOwnFile(const QString& path)
{
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        ::unlink(native.constData());
}

template <class Row>
QHash<QString, const Row*> byId(const QList<Row>& rows)
{
    QHash<QString, const Row*> map;
    for (const Row& row : rows)
        map.insert(row.id, &row);
    return map;
}

// Whole lists a side file stands in for the file's with. Records the program shows no channel for
// cannot have been removed by the run that kept them; one an earlier version left out of its side
// file stays, with the file's index.
StoredLists wholeListsOver(const StoredLists& stored, StoredLists lists)
{
    const auto kept = byId(lists.channels);
    for (const StoredChannelRow& row : stored.channels) {
        if (!kept.contains(row.id) && !channelURLFromStoredString(row.urlString))
            lists.channels.append(row);
    }
    sortChannelRowsByIndex(lists.channels);
    return lists;
}

// Only the rows that differ from what the file holds are written.
std::optional<SqliteError> writeDifference(const SqliteDatabase& database, const StoredLists& written, const StoredLists& lists)
{
    const auto oldChannels = byId(written.channels);
    const auto newChannels = byId(lists.channels);
    for (const StoredChannelRow& row : written.channels) {
        if (!newChannels.contains(row.id))
            if (auto error = database.execute(QStringLiteral(R"(DELETE FROM "RealmChannel" WHERE "id" = ?)"), {row.id}))
                return error;
    }
    for (const StoredChannelRow& row : lists.channels) {
        const StoredChannelRow* old = oldChannels.value(row.id);
        if (old && *old == row)
            continue;
        if (auto error = database.execute(
                QStringLiteral(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString", "iconImageData") )"
                               R"(VALUES (?, ?, ?, ?, ?) ON CONFLICT ("id") DO UPDATE SET "name" = excluded."name", )"
                               R"("index" = excluded."index", "urlString" = excluded."urlString", )"
                               R"("iconImageData" = excluded."iconImageData")"),
                {row.id, row.name, row.index, row.urlString, optionalBytes(row.iconImageData)}))
            return error;
    }
    const auto oldItems = byId(written.mediaItems);
    const auto newItems = byId(lists.mediaItems);
    for (const StoredMediaItemRow& row : written.mediaItems) {
        if (!newItems.contains(row.id))
            if (auto error = database.execute(QStringLiteral(R"(DELETE FROM "RealmMediaItem" WHERE "id" = ?)"), {row.id}))
                return error;
    }
    for (const StoredMediaItemRow& row : lists.mediaItems) {
        const StoredMediaItemRow* old = oldItems.value(row.id);
        if (old && *old == row)
            continue;
        if (auto error = database.execute(
                QStringLiteral(R"(INSERT INTO "RealmMediaItem" ("id", "title", "posterUrlString", "dateSaved") VALUES (?, ?, ?, ?) )"
                               R"(ON CONFLICT ("id") DO UPDATE SET "title" = excluded."title", )"
                               R"("posterUrlString" = excluded."posterUrlString", "dateSaved" = excluded."dateSaved")"),
                {row.id, row.title, row.posterUrlString, row.dateSaved}))
            return error;
    }
    return std::nullopt;
}

using StorageProblem = platform::StorageFailure::Problem;

QString writeFailureMessage(const SqliteError& error, const QString& databasePath)
{
    switch (const StorageProblem problem = platform::StorageFailure::problemOfSqliteCode(error.code)) {
    case StorageProblem::locked:
        return QStringLiteral("The channel database is locked by another program. Your changes are kept and will be "
                              "stored as soon as it is free.");
    case StorageProblem::diskFull:
        return QStringLiteral("The disk is full, so your changes to channels and saved titles cannot be stored. They are "
                              "kept and will be stored once there is space.");
    case StorageProblem::notWritable:
        // The engine's words ("attempt to write a readonly database") tell a user nothing to do.
        return platform::StorageFailure::plainWords(problem, databasePath);
    default:
        return QStringLiteral("The channel database could not be written (%1). Your changes are kept and will be "
                              "stored once it can.")
            .arg(error.message);
    }
}

QString openingFailureMessage(const PersistenceOpening& opening)
{
    if (opening.busy)
        return QStringLiteral("The channel database is locked by another program, so your channels and saved titles "
                              "cannot be read yet. They appear as soon as it is free; changes made meanwhile are kept.");
    return QStringLiteral("The channel database cannot be opened (%1). The program works from memory; your changes are "
                          "kept and will be stored once it can be opened.")
        .arg(opening.failure ? opening.failure->message : QString());
}

// What stands in the way, in words a user can act on.
QString plainCause(const SqliteError& error, const QString& databasePath)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(databasePath).absolutePath());
    switch (platform::StorageFailure::problemOfSqliteCode(error.code)) {
    case StorageProblem::locked:
        return QStringLiteral("another program holds the channel database locked");
    case StorageProblem::diskFull:
        return QStringLiteral("the disk is full");
    case StorageProblem::notWritable:
        return QStringLiteral("the folder \"%1\" cannot be written").arg(folder);
    default:
        return error.message.isEmpty() ? QStringLiteral("the channel database cannot be written") : error.message;
    }
}

// A side file that cannot be read is kept under another name, never deleted: it may hold the
// user's work in a form a later version reads.
std::optional<QString> moveAside(const QString& path)
{
    return platform::moveDamagedFileAside(path);
}

void tellRefused(const QString& path, const UnsavedFileRead& read, QStringList& lines)
{
    lines << QStringLiteral("The side file \"%1\" %2; it was left as it is.").arg(path, read.problem);
}

// Something at a side file's path that is not a side file the program can read. A file of the
// user's is moved aside; anything else is left as it is.
void tellUnusable(const QString& path, const UnsavedFileRead& read, QStringList& notices, QStringList& lines)
{
    if (read.state == UnsavedFileRead::State::refused) {
        notices << QStringLiteral("\"%1\", where the program keeps changes it could not store for the next start, %2, so "
                                  "the program neither read nor changed it.")
                       .arg(path, read.problem);
        tellRefused(path, read, lines);
        return;
    }
    if (const std::optional<QString> kept = moveAside(path)) {
        notices << QStringLiteral("Changes an earlier run could not store, kept in \"%1\", could not be taken in: it %2. "
                                  "The file was kept as \"%3\".")
                       .arg(path, read.problem, *kept);
        lines << QStringLiteral("The side file \"%1\" %2; it was kept as \"%3\".").arg(path, read.problem, *kept);
    } else {
        notices << QStringLiteral("Changes an earlier run could not store, kept in \"%1\", could not be taken in: it %2. "
                                  "The file was left as it is.")
                       .arg(path, read.problem);
        lines << QStringLiteral("The side file \"%1\" %2; it could not be moved aside.").arg(path, read.problem);
    }
}

} // namespace

void sortChannelRowsByIndex(QList<StoredChannelRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const StoredChannelRow& a, const StoredChannelRow& b) { return a.index < b.index; });
}

void appendChannelRow(QList<StoredChannelRow>& rows, StoredChannelRow row)
{
    row.index = rows.size();
    const auto place = std::upper_bound(rows.begin(), rows.end(), row.index,
                                        [](qint64 index, const StoredChannelRow& other) { return index < other.index; });
    rows.insert(place, std::move(row));
}

StoredLists mergedOver(const StoredLists& stored, const StoredLists& session)
{
    StoredLists merged = stored;
    const auto storedChannels = byId(stored.channels);
    for (const StoredChannelRow& row : session.channels) {
        if (!storedChannels.contains(row.id))
            appendChannelRow(merged.channels, row);
    }
    const auto sessionItems = byId(session.mediaItems);
    merged.mediaItems = session.mediaItems;
    for (const StoredMediaItemRow& row : stored.mediaItems) {
        if (!sessionItems.contains(row.id))
            merged.mediaItems.append(row);
    }
    std::stable_sort(merged.mediaItems.begin(), merged.mediaItems.end(),
                     [](const StoredMediaItemRow& a, const StoredMediaItemRow& b) { return a.dateSaved > b.dateSaved; });
    return merged;
}

PersistenceStore::PersistenceStore(QString path, Timing timing, UnsavedFilePlaces unsavedPlaces)
    : m_path(std::move(path)),
      m_timing(timing),
      m_unsavedPlaces(std::move(unsavedPlaces)),
      m_unsavedPaths(unsavedFilePaths(m_path, m_unsavedPlaces.fallbackFolders)),
      m_loadedFuture(m_loadedPromise.get_future().share())
{
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "PersistenceStore");
        run();
    });
}

PersistenceStore::~PersistenceStore()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_notify = nullptr;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PersistenceStore::setNotify(std::function<void()> notify)
{
    bool filled = false;
    {
        const std::lock_guard lock(m_mutex);
        m_notify = std::move(notify);
        filled = m_outboxFilled;
    }
    if (filled)
        report();
}

PersistenceStore::Report PersistenceStore::takeReport()
{
    const std::lock_guard lock(m_mutex);
    m_outboxFilled = false;
    return std::exchange(m_outbox, {});
}

void PersistenceStore::write(StoredLists lists, quint64 generation)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending = std::move(lists);
        m_pendingGeneration = generation;
        // A new write is tried at once, whatever pause the last failure began.
        m_retryPause = std::chrono::milliseconds(0);
    }
    m_wake.notify_all();
}

void PersistenceStore::keepAside(StoredLists lists, bool merge, quint64 generation)
{
    {
        const std::lock_guard lock(m_mutex);
        m_keepRequest = KeepRequest{{std::move(lists), merge, QDateTime::currentMSecsSinceEpoch()}, generation};
    }
    m_wake.notify_all();
}

bool PersistenceStore::waitForFirstOpening(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_progress.wait_for(lock, timeout, [this] { return m_openingTried; });
}

bool PersistenceStore::waitForGeneration(quint64 generation, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    const quint64 attempts = m_attempts;
    m_progress.wait_for(lock, timeout, [&] { return m_storedGeneration >= generation || m_attempts > attempts; });
    return m_storedGeneration >= generation;
}

bool PersistenceStore::waitForKeptAside(quint64 generation, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_progress.wait_for(lock, timeout, [&] { return !m_keepRequest && m_keptGeneration && *m_keptGeneration >= generation; });
}

void PersistenceStore::report()
{
    std::function<void()> notify;
    {
        const std::lock_guard lock(m_mutex);
        m_outboxFilled = true;
        notify = m_notify;
    }
    if (notify)
        notify();
}

void PersistenceStore::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping || m_keepRequest) {
        if (m_keepRequest) {
            keep(lock);
            continue;
        }
        bool done = true;
        if (!m_opened)
            done = attemptOpening(lock);
        else if (m_pending)
            done = attemptWrite(lock);
        if (m_stopping)
            continue;
        if (!done) {
            // Tried again after a pause that grows with each failure, or at once for a new write.
            m_retryPause = std::clamp(m_retryPause * 2, m_timing.firstRetryPause, m_timing.longestRetryPause);
            const std::chrono::milliseconds pause = m_retryPause;
            const quint64 generation = m_pendingGeneration;
            m_wake.wait_for(lock, pause,
                            [&] { return m_stopping || m_keepRequest || m_pendingGeneration != generation; });
            continue;
        }
        m_wake.wait(lock, [this] { return m_stopping || m_keepRequest || (m_opened && m_pending); });
    }
}

bool PersistenceStore::attemptOpening(std::unique_lock<std::mutex>& lock)
{
    // The first attempt does not wait for a lock: the program starts with what it has and
    // hears of the lists when the file is free.
    const bool first = !m_openingTried;
    lock.unlock();
    PersistenceOpening opening = openPersistenceFile(m_path, first ? std::chrono::milliseconds(0) : m_timing.lockWait);
    StoredLists lists;
    std::optional<SqliteError> error = opening.failure;
    if (opening.database) {
        opening.database->setBusyTimeout(first ? std::chrono::milliseconds(0) : m_timing.lockWait);
        if (auto failure = canonicalizeChannelIds(*opening.database); failure && failure->primaryCode() != SQLITE_BUSY)
            error = failure;
        if (!error)
            error = readLists(*opening.database, lists);
        opening.busy = error && (error->primaryCode() == SQLITE_BUSY || error->primaryCode() == SQLITE_LOCKED);
    }
    QStringList notices;
    QStringList lines;
    bool fromSideFiles = false;
    StoredLists loaded;
    if (!error && opening.database) {
        m_written = lists;
        loaded = lists;
        // Lists earlier runs could not store come in now; they are newer than the file's.
        fromSideFiles = takeInSideFiles(loaded, notices, lines);
    }
    lock.lock();
    if (!opening.damagedKeptAs.isEmpty()) {
        m_outbox.notices << QStringLiteral("The channel database was damaged (%1). It was kept as \"%2\" and a new, empty "
                                           "one was made.")
                                .arg(opening.damage.message, opening.damagedKeptAs);
        m_outbox.lines << QStringLiteral("The database \"%1\" is damaged or unreadable (%2); it was kept as \"%3\" and "
                                         "a new, empty one was made.")
                              .arg(m_path, opening.damage.message, opening.damagedKeptAs);
    }
    if (error || !opening.database) {
        m_openingTried = true;
        opening.failure = error;
        fail(error.value_or(SqliteError{}), openingFailureMessage(opening), lock);
        return false;
    }

    m_database = std::move(opening.database);
    m_database->setBusyTimeout(m_timing.lockWait);
    m_outbox.notices << notices;
    m_outbox.lines << lines;
    platform::startTrace::markFirst("channel database read (its thread)");
    m_opened = true;
    m_openingTried = true;
    m_outbox.loaded = std::move(loaded);
    m_outbox.loadedFromSideFiles = fromSideFiles;
    succeed();
    lock.unlock();
    m_loadedPromise.set_value();
    report();
    lock.lock();
    return true;
}

bool PersistenceStore::takeInSideFiles(StoredLists& lists, QStringList& notices, QStringList& lines)
{
    QList<std::pair<QString, UnsavedLists>> found;
    for (const QString& path : m_unsavedPaths) {
        // What this store kept before the file could be read holds only this run's changes,
        // which its owner lays over the lists itself.
        if (m_ownSideFiles.contains(path))
            continue;
        UnsavedFileRead read = readUnsavedFile(path, m_unsavedPlaces.access);
        switch (read.state) {
        case UnsavedFileRead::State::absent:
            break;
        case UnsavedFileRead::State::taken:
            dropRepeatedIds(read.unsaved->lists.channels);
            dropRepeatedIds(read.unsaved->lists.mediaItems);
            found.append({path, std::move(*read.unsaved)});
            break;
        case UnsavedFileRead::State::refused:
        case UnsavedFileRead::State::unreadable:
            tellUnusable(path, read, notices, lines);
            break;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second.keptAt < b.second.keptAt; });
    for (const auto& [path, unsaved] : std::as_const(found)) {
        lists = unsaved.merge ? mergedOver(lists, unsaved.lists) : wholeListsOver(lists, unsaved.lists);
        m_takenSideFiles.insert(path);
        lines << QStringLiteral("Changes an earlier run could not store were taken from \"%1\".").arg(path);
    }
    return !found.isEmpty();
}

bool PersistenceStore::attemptWrite(std::unique_lock<std::mutex>& lock)
{
    const StoredLists lists = *m_pending;
    const quint64 generation = m_pendingGeneration;
    lock.unlock();
    const std::optional<SqliteError> error =
        m_database->transaction([&] { return writeDifference(*m_database, m_written, lists); });
    if (!error) {
        m_written = lists;
        removeSideFilesUpTo(generation);
    }
    lock.lock();
    if (error) {
        fail(*error, writeFailureMessage(*error, m_path), lock);
        return false;
    }
    if (m_pendingGeneration == generation)
        m_pending.reset();
    m_storedGeneration = std::max(m_storedGeneration, generation);
    m_outbox.storedGeneration = m_storedGeneration;
    succeed();
    lock.unlock();
    report();
    lock.lock();
    return true;
}

void PersistenceStore::removeSideFilesUpTo(quint64 generation)
{
    // Every list written after the opening holds what the side files taken in held; a side file
    // this store kept of a later generation than the one written is still needed.
    QStringList removed = QStringList(m_takenSideFiles.cbegin(), m_takenSideFiles.cend());
    m_takenSideFiles.clear();
    for (auto it = m_ownSideFiles.begin(); it != m_ownSideFiles.end();) {
        if (it->generation <= generation) {
            removed << it.key();
            it = m_ownSideFiles.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& path : std::as_const(removed))
        removeOwnFile(path);
}

void PersistenceStore::keep(std::unique_lock<std::mutex>& lock)
{
    const KeepRequest request = std::move(*m_keepRequest);
    m_keepRequest.reset();
    lock.unlock();
    QStringList notices;
    QStringList lines;
    const KeptAside kept = keepAsideNow(request, notices, lines);
    if (kept.path)
        lines << QStringLiteral("Changes to channels and saved media that could not be stored were kept in \"%1\" for the "
                                "next start.")
                     .arg(*kept.path);
    else
        lines << QStringLiteral("Changes to channels and saved media that could not be stored cannot be kept for the next "
                                "start either: %1.")
                     .arg(kept.problem);
    lock.lock();
    m_keptGeneration = std::max(m_keptGeneration.value_or(0), request.generation);
    m_outbox.keptAside = kept;
    m_outbox.notices << notices;
    m_outbox.lines << lines;
    m_progress.notify_all();
    lock.unlock();
    report();
    lock.lock();
}

PersistenceStore::KeptAside PersistenceStore::keepAsideNow(const KeepRequest& request, QStringList& notices, QStringList& lines)
{
    QStringList problems;
    for (const QString& path : m_unsavedPaths) {
        std::optional<UnsavedLists> before;
        const auto own = m_ownSideFiles.constFind(path);
        if (own != m_ownSideFiles.cend()) {
            before = own->before;
        } else {
            UnsavedFileRead read = readUnsavedFile(path, m_unsavedPlaces.access);
            switch (read.state) {
            case UnsavedFileRead::State::absent:
                break;
            case UnsavedFileRead::State::taken:
                before = std::move(read.unsaved);
                break;
            case UnsavedFileRead::State::refused:
                tellRefused(path, read, lines);
                problems << QStringLiteral("\"%1\" %2").arg(path, read.problem);
                continue;
            case UnsavedFileRead::State::unreadable:
                // Never written over: a file that cannot be read may still hold a user's work.
                tellUnusable(path, read, notices, lines);
                if (struct stat status {}; ::lstat(QFile::encodeName(path).constData(), &status) == 0) {
                    problems << QStringLiteral("\"%1\" %2").arg(path, read.problem);
                    continue;
                }
                break;
            }
        }
        UnsavedLists unsaved = request.unsaved;
        // Each run's changes are gathered until they are stored.
        if (unsaved.merge && before) {
            unsaved.lists = mergedOver(before->lists, unsaved.lists);
            unsaved.merge = before->merge;
        }
        if (std::optional<QString> problem = m_unsavedPlaces.access.replace(path, encodeUnsavedLists(unsaved))) {
            problems << QStringLiteral("\"%1\" cannot be written (%2)").arg(path, *problem);
            continue;
        }
        m_ownSideFiles.insert(path, {before, request.generation});
        // A whole list stands in for every side file taken in; they go, so that none is laid
        // over it again.
        if (!request.unsaved.merge) {
            for (const QString& taken : std::as_const(m_takenSideFiles)) {
                if (taken != path)
                    removeOwnFile(taken);
            }
            m_takenSideFiles.clear();
        }
        return {request.generation, path, {}};
    }
    return {request.generation, std::nullopt, problems.join(QStringLiteral("; "))};
}

void PersistenceStore::fail(const SqliteError& error, const QString& message, std::unique_lock<std::mutex>& lock)
{
    ++m_attempts;
    m_failing = true;
    m_outbox.failure = message;
    m_outbox.failureCause = plainCause(error, m_path);
    m_outbox.failureCleared = false;
    // Said once per kind of failure, not at every attempt.
    const QString line = QStringLiteral("Error storing channels and saved media: %1").arg(error.message);
    if (line != m_lastFailureLine)
        m_outbox.lines << line;
    m_lastFailureLine = line;
    m_progress.notify_all();
    lock.unlock();
    report();
    lock.lock();
}

void PersistenceStore::succeed()
{
    ++m_attempts;
    m_retryPause = std::chrono::milliseconds(0);
    if (m_failing) {
        m_failing = false;
        m_lastFailureLine.clear();
        m_outbox.failure.reset();
        m_outbox.failureCause.clear();
        m_outbox.failureCleared = true;
    }
    m_progress.notify_all();
}

} // namespace lumivast
