#include "LumivastStreamingAppKit/core/persistence/PersistenceStore.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceDatabase.h"

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <sqlite3.h>

#include <pthread.h>

#include <algorithm>

namespace lumivast {

// For the side file of unsaved lists; found by the list operators through the row types.
static QDataStream& operator<<(QDataStream& stream, const StoredChannelRow& row)
{
    return stream << row.id << row.name << row.index << row.urlString << bool(row.iconImageData)
                  << row.iconImageData.value_or(QByteArray());
}

static QDataStream& operator>>(QDataStream& stream, StoredChannelRow& row)
{
    bool hasIcon = false;
    QByteArray icon;
    stream >> row.id >> row.name >> row.index >> row.urlString >> hasIcon >> icon;
    row.iconImageData = hasIcon ? std::optional<QByteArray>(icon) : std::nullopt;
    return stream;
}

static QDataStream& operator<<(QDataStream& stream, const StoredMediaItemRow& row)
{
    return stream << row.id << row.title << row.posterUrlString << row.dateSaved;
}

static QDataStream& operator>>(QDataStream& stream, StoredMediaItemRow& row)
{
    return stream >> row.id >> row.title >> row.posterUrlString >> row.dateSaved;
}

namespace {

const QString kUnsavedSuffix = QStringLiteral(".unsaved");
constexpr quint32 kUnsavedMagic = 0x4c565553; // "LVUS"
constexpr quint32 kUnsavedVersion = 1;

struct UnsavedLists {
    StoredLists lists;
    bool merge = false;
};

std::optional<UnsavedLists> readUnsaved(const QString& databasePath)
{
    QFile file(databasePath + kUnsavedSuffix);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    UnsavedLists unsaved;
    stream >> magic >> version >> unsaved.merge >> unsaved.lists.channels >> unsaved.lists.mediaItems;
    if (magic != kUnsavedMagic || version != kUnsavedVersion || stream.status() != QDataStream::Ok)
        return std::nullopt;
    return unsaved;
}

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

// Channels whose address cannot be read back are left out: the program never sees them, so
// it never writes them either, and they stay in the file as they are.
std::optional<SqliteError> readLists(const SqliteDatabase& database, StoredLists& lists)
{
    lists = {};
    if (auto error = database.query(
            QStringLiteral(R"(SELECT "id", "name", "index", "urlString", "iconImageData" FROM "RealmChannel" ORDER BY "index", rowid)"),
            {}, [&lists](const SqliteRow& row) {
                if (channelURLFromStoredString(row.text(3)))
                    lists.channels.append({row.text(0), row.text(1), row.integer(2), row.text(3), row.bytes(4)});
            }))
        return error;
    return database.query(
        QStringLiteral(R"(SELECT "id", "title", "posterUrlString", "dateSaved" FROM "RealmMediaItem" ORDER BY "dateSaved" DESC, rowid DESC)"),
        {}, [&lists](const SqliteRow& row) {
            lists.mediaItems.append({row.text(0), row.text(1), row.text(2), row.integer(3)});
        });
}

template <class Row>
QHash<QString, const Row*> byId(const QList<Row>& rows)
{
    QHash<QString, const Row*> map;
    for (const Row& row : rows)
        map.insert(row.id, &row);
    return map;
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

QString writeFailureMessage(const SqliteError& error)
{
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The channel database is locked by another program. Your changes are kept and will be "
                              "stored as soon as it is free.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full, so your changes to channels and saved titles cannot be stored. They are "
                              "kept and will be stored once there is space.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("The channel database cannot be written (%1). Your changes are kept and will be stored "
                              "once it can.")
            .arg(error.message);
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

} // namespace

StoredLists mergedOver(const StoredLists& stored, const StoredLists& session)
{
    StoredLists merged = stored;
    const auto storedChannels = byId(stored.channels);
    for (const StoredChannelRow& row : session.channels) {
        if (!storedChannels.contains(row.id))
            merged.channels.append(row);
    }
    for (qsizetype i = 0; i < merged.channels.size(); ++i)
        merged.channels[i].index = i;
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

PersistenceStore::PersistenceStore(QString path, Timing timing)
    : m_path(std::move(path)), m_timing(timing), m_loadedFuture(m_loadedPromise.get_future().share())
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
    while (!m_stopping) {
        bool done = true;
        if (!m_opened)
            done = attemptOpening(lock);
        else if (m_pending)
            done = attemptWrite(lock);
        if (m_stopping)
            break;
        if (!done) {
            // Tried again after a pause that grows with each failure, or at once for a new write.
            m_retryPause = std::clamp(m_retryPause * 2, m_timing.firstRetryPause, m_timing.longestRetryPause);
            const std::chrono::milliseconds pause = m_retryPause;
            const quint64 generation = m_pendingGeneration;
            m_wake.wait_for(lock, pause, [&] { return m_stopping || m_pendingGeneration != generation; });
            continue;
        }
        m_wake.wait(lock, [this] { return m_stopping || (m_opened && m_pending); });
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
    m_written = lists;
    // Lists an earlier run could not store come in now; they are newer than the file's.
    if (std::optional<UnsavedLists> unsaved = readUnsaved(m_path)) {
        lists = unsaved->merge ? mergedOver(lists, unsaved->lists) : unsaved->lists;
        if (!m_pending) {
            m_pending = lists;
            m_pendingGeneration = m_storedGeneration;
        }
        m_outbox.lines << QStringLiteral("Changes an earlier run could not store were taken from \"%1\".").arg(m_path + kUnsavedSuffix);
    }
    m_opened = true;
    m_openingTried = true;
    m_outbox.loaded = lists;
    succeed();
    lock.unlock();
    m_loadedPromise.set_value();
    report();
    lock.lock();
    return true;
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
        QFile::remove(m_path + kUnsavedSuffix);
    }
    lock.lock();
    if (error) {
        fail(*error, writeFailureMessage(*error), lock);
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

void PersistenceStore::fail(const SqliteError& error, const QString& message, std::unique_lock<std::mutex>& lock)
{
    ++m_attempts;
    m_failing = true;
    m_outbox.failure = message;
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
        m_outbox.failureCleared = true;
    }
    m_progress.notify_all();
}

bool PersistenceStore::keepUnsaved(const QString& databasePath, const StoredLists& lists, bool merge)
{
    QSaveFile file(databasePath + kUnsavedSuffix);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << kUnsavedMagic << kUnsavedVersion << merge << lists.channels << lists.mediaItems;
    return stream.status() == QDataStream::Ok && file.commit();
}

} // namespace lumivast
