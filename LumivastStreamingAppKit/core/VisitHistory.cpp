/*
 * Keeps the visited pages in an SQLite table, the newest at the highest position, and moves in
 * what earlier versions stored elsewhere. Histories over the same settings file share one Place,
 * which owns the connection, the changes that failed and the state of the move. A change passes
 * through whenMovedIn(), which holds it back during a move, and then write(), which runs it in a
 * transaction. Reads go straight to the database and do not wait. The move uses a connection of
 * its own, and finishMove() takes up its result before the waiting changes run.
 */
#include "LumivastStreamingAppKit/core/VisitHistory.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>
#include <future>
#include <limits>
#include <utility>

namespace lumivast {

namespace {

// The keys the history has in the settings and in the older file. The settings' values are removed
// once the move has succeeded; when they and the older file are gone, the next VisitHistory has
// nothing to move.
const QString historyEntriesKey = QStringLiteral("historyEntries");
const QString siteIdHistoryKey = QStringLiteral("siteIdHistory");
const QString storeName = QStringLiteral("Visit history");

// Far enough for any visit; a stored value beyond it (or infinite) still reads as a valid date.
constexpr double latestStoredSeconds = 1e12;
// The main thread's writes only append to the database's log; folding the log into the file
// syncs the disk, so it is done off the main thread every so many writes.
constexpr int writesPerFold = 64;

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Seconds since the reference date as whole milliseconds, with 0 for no date: 12.3456 gives
// 12345.6 and so 12346. Text, zero, negative values and NaN give 0, as NaN > 0 is false. Infinity
// is cut to 1e12 seconds, or 1e15 milliseconds, which a qint64 holds.
qint64 storedMilliseconds(const QVariant& seconds)
{
    const double value = isNumber(seconds) ? seconds.toDouble() : 0;
    return value > 0 ? std::llround(std::min(value, latestStoredSeconds) * 1000.0) : 0;
}

// Reads 0 and below as no date, so a visit dated at or before the reference date comes back
// without one.
std::optional<QDateTime> dateOfMilliseconds(qint64 milliseconds)
{
    if (milliseconds <= 0)
        return std::nullopt;
    return platform::referenceDate().addMSecs(milliseconds);
}

// For telling entries apart on screen only; every load makes thousands of them.
QUuid newIdentifier()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    // The masks keep the random bits beside the fixed ones: 0xAB in byte 6 becomes 0x4B, and 0xFF
    // in byte 8 becomes 0xBF.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

// One visit as the database keeps it. A site at its own address has no navigation text: the
// address says it in full, and a long history of them reads without parsing anything.
struct Row {
    // What visits are looked up by; NULL in the table for a navigation without a URL.
    std::optional<QString> address;
    // None means a plain site at `address`. Otherwise it is the navigation's whole JSON form, and
    // reading goes by it instead of by the address.
    std::optional<QString> navigation;
    // Counted from the reference date; 0 for no date.
    qint64 milliseconds = 0;
    QString title;
};

QString navigationText(const QVariantMap& form)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(form)).toJson(QJsonDocument::Compact));
}

// The entry's identifier is not stored, since entryOfRow() makes a new one at each load.
Row rowOf(const HistoryEntry& entry)
{
    Row row;
    if (const std::optional<platform::Url> url = entry.navigation.url())
        row.address = url->absoluteString();
    // A site whose channelURL is missing or equal to its url is told in full by the address. One
    // with a different channelURL, or a navigation that is not a site, needs the JSON form, or it
    // would read back as a plain site.
    const Navigation::Site* site = entry.navigation.asSite();
    if (!site || (site->channelURL && *site->channelURL != site->url))
        row.navigation = navigationText(entry.navigation.dictionary());
    row.milliseconds = entry.date ? platform::referenceDate().msecsTo(*entry.date) : 0;
    row.title = entry.title;
    return row;
}

std::optional<platform::Url> urlOfText(const QVariant& text)
{
    return text.typeId() == QMetaType::QString ? platform::Url::fromString(text.toString()) : std::nullopt;
}

// An entry in the form earlier versions stored, read without any service, so on any thread.
// Navigations that never read back (a kind this version does not know) are left behind.
std::optional<Row> rowOfForm(const QVariant& element)
{
    if (element.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap form = element.toMap();
    const QVariant navigationForm = form.value(QStringLiteral("navigation"));
    if (navigationForm.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap navigation = navigationForm.toMap();
    const QVariant type = navigation.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString)
        return std::nullopt;

    const QVariant title = form.value(QStringLiteral("title"));
    Row row;
    row.milliseconds = storedMilliseconds(form.value(QStringLiteral("date")));
    row.title = title.typeId() == QMetaType::QString ? title.toString() : QString();
    const std::optional<platform::Url> address = urlOfText(navigation.value(QStringLiteral("url")));
    if (type.toString() == QLatin1String("site")) {
        if (address) {
            const Navigation site = Navigation::site(*address, true, urlOfText(navigation.value(QStringLiteral("channelURL"))));
            // Going through rowOf() stores a moved visit just as a new one would be, with the JSON
            // form where it is needed. The date is left out of the entry and set in milliseconds
            // afterwards, as the form's value is already converted.
            Row known = rowOf(HistoryEntry{site, std::nullopt, {}, row.title});
            known.milliseconds = row.milliseconds;
            return known;
        }
        // Known by its site alone: its address is the site's default where the user is, read
        // when the entry is.
        const QVariant siteId = navigation.value(QStringLiteral("siteId"));
        // An identifier this version does not know is left behind here. A known one gets a row
        // without an address, so lookups by address pass it by and the move takes it in without
        // looking for a newer visit.
        if (siteId.typeId() != QMetaType::QString || !SiteIdentifier::fromRawValue(siteId.toString()))
            return std::nullopt;
        row.navigation = navigationText(navigation);
        return row;
    }
    // A local file has its address for the lookups and its form as well, because a row with an
    // address alone reads back as a site.
    if (type.toString() == QLatin1String("localFile") && address) {
        row.address = address->absoluteString();
        row.navigation = navigationText(navigation);
        return row;
    }
    return std::nullopt;
}

// The columns address, navigation, date and title from `first` on.
std::optional<HistoryEntry> entryOfRow(const SqliteRow& row, int first, di::Resolver& resolver)
{
    std::optional<Navigation> navigation;
    // `first` skips the columns ahead of the address, such as the position in read(). A NULL
    // navigation is the mark rowOf() leaves for a plain site. A row that gives no navigation gives
    // no entry, but it stays in the table.
    if (row.isNull(first + 1)) {
        const std::optional<platform::Url> url = platform::Url::fromString(row.text(first));
        if (!url)
            return std::nullopt;
        navigation = Navigation::site(*url);
    } else {
        const QJsonDocument form = QJsonDocument::fromJson(row.text(first + 1).toUtf8());
        if (!form.isObject())
            return std::nullopt;
        navigation = Navigation::fromDictionary(form.object().toVariantMap(), resolver);
    }
    if (!navigation)
        return std::nullopt;
    return HistoryEntry{std::move(*navigation), dateOfMilliseconds(row.integer(first + 2)), newIdentifier(), row.text(first + 3)};
}

// None becomes SQL NULL and not an empty text: entryOfRow() tests the navigation for NULL, and
// remove() can look for a NULL address.
SqliteValue optionalText(const std::optional<QString>& text)
{
    return text ? SqliteValue(*text) : SqliteValue(std::monostate());
}

// The position is the primary key, so one already taken makes the insert fail. Callers go above
// the highest, go below the lowest, or empty the table first.
std::optional<SqliteError> insert(const SqliteDatabase& database, qint64 position, const Row& row)
{
    return database.execute(QStringLiteral("INSERT INTO visits (position, address, navigation, date, title) VALUES (?, ?, ?, ?, ?)"),
                            {position, optionalText(row.address), optionalText(row.navigation), row.milliseconds, row.title});
}

// Needed for each connection that writes, since synchronous and wal_autocheckpoint belong to the
// connection and not to the file. The first error ends the preparation, and the caller then gives
// up the connection.
std::optional<SqliteError> prepareSchema(const SqliteDatabase& database)
{
    // Setting journal_mode or wal_autocheckpoint answers with a row, so these two go through
    // query() with a reader that drops it.
    const auto ignoreRows = [](const SqliteRow&) {};
    // Writes append to the log and sync nothing; the log is folded into the file off the main
    // thread (see writesPerFold), which is also the only sync.
    if (auto error = database.query(QStringLiteral("PRAGMA journal_mode = WAL"), {}, ignoreRows))
        return error;
    if (auto error = database.execute(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return error;
    // Zero turns off SQLite's own checkpoint, which would otherwise run within a commit on the
    // main thread once the log has grown long enough.
    if (auto error = database.query(QStringLiteral("PRAGMA wal_autocheckpoint = 0"), {}, ignoreRows))
        return error;
    // The newest visit has the highest position; older ones moved in from earlier versions are
    // placed below zero, under every visit made since.
    if (auto error = database.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS visits (position INTEGER PRIMARY KEY, address TEXT, navigation TEXT, "
            "date INTEGER NOT NULL DEFAULT 0, title TEXT NOT NULL DEFAULT '')")))
        return error;
    // Adding, titling, removing and moving in look visits up by address, which would scan the
    // table without this index. It is not unique, as save() stores the entries it is given even
    // when an address comes twice.
    return database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS visitsByAddress ON visits (address)"));
}

// Opens its own connection because the work runs on another thread. A passive checkpoint waits for
// no reader or writer and folds what it can. What remains is left to a later fold, and the visits
// are read from the log until then.
void foldLogInBackground(const QString& path)
{
    platform::BackgroundQueue::async([path] {
        if (std::optional<SqliteDatabase> database = SqliteDatabase::open(path))
            (void)database->query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), {}, [](const SqliteRow&) {});
    });
}

// "<settings file without .plist><ending>"
QString besideSettings(const QString& settingsFilePath, QLatin1String ending)
{
    // "/data/app.plist" with ".history.sqlite" gives "/data/app.history.sqlite"; a path without
    // ".plist", which is the 6 characters cut here, just gets the ending appended.
    QString path = settingsFilePath;
    if (path.endsWith(QLatin1String(".plist")))
        path.chop(6);
    return path + ending;
}

QString olderHistoryFilePath(const QString& settingsFilePath)
{
    return besideSettings(settingsFilePath, QLatin1String(".history.plist"));
}

// The stored history in the form earlier versions wrote: a list of dictionaries, one per visit.
std::optional<QVariantList> storedEntryForms(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList list = stored.toList();
    // One element of another type rejects the whole list. An empty list passes, and
    // moveIntoDatabase() then counts it as a stored history and leaves the site identifiers
    // unused.
    if (!std::all_of(list.cbegin(), list.cend(), [](const QVariant& element) { return element.typeId() == QMetaType::QVariantMap; }))
        return std::nullopt;
    return list;
}

// One value that is not text gives none, which lets the caller fall back to its other list. An
// empty list is not none and stops that fallback.
std::optional<QStringList> storedSiteIds(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList identifiers;
    for (const QVariant& value : stored.toList()) {
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        identifiers << value.toString();
    }
    return identifiers;
}

// Each address once, at its newest visit, newest first.
QVariantList mergedVisits(const QVariantList& moved, const QVariantList& earlier)
{
    const auto seconds = [](const QVariant& entry) { return entry.toMap().value(QStringLiteral("date")).toDouble(); };
    QVariantList all = moved + earlier;
    // The sort is stable, so of two visits with the same date the one from `moved` stays ahead and
    // is the one kept. With A at 100 and B at 50 in `moved` and A at 200 in `earlier`, the result
    // is A at 200, then B at 50.
    std::stable_sort(all.begin(), all.end(), [&](const QVariant& a, const QVariant& b) { return seconds(a) > seconds(b); });
    QVariantList merged;
    QSet<QString> seen;
    for (const QVariant& entry : std::as_const(all)) {
        const QString address =
            entry.toMap().value(QStringLiteral("navigation")).toMap().value(QStringLiteral("url")).toString();
        // Visits without an address, such as those known by their site alone, cannot be compared
        // here and are kept.
        if (!address.isEmpty()) {
            if (seen.contains(address))
                continue;
            seen.insert(address);
        }
        merged.append(entry);
    }
    return merged;
}

// What earlier versions left: the settings' history, and the file of its own the version
// before this one kept it in.
struct OlderHistory {
    // The settings' values as read when the move is set up, so the worker thread need not touch
    // the settings.
    QVariant entries;
    QVariant siteIds;
    QString file;
};

struct MoveResult {
    // When set, both the settings and the older file keep their history.
    std::optional<SqliteError> error;
    // The oldest form, kept while no list of entries was stored: read on the main thread, where
    // the sites' default addresses can be had.
    QStringList siteIds;
};

// Any thread. The old file goes once the database holds what it held.
MoveResult moveIntoDatabase(const QString& databasePath, const OlderHistory& older)
{
    std::optional<QVariantList> inFile;
    std::optional<QStringList> siteIdsInFile;
    if (!older.file.isEmpty() && QFileInfo::exists(older.file)) {
        platform::UserDefaults file(older.file);
        inFile = storedEntryForms(file.object(historyEntriesKey));
        siteIdsInFile = storedSiteIds(file.object(siteIdHistoryKey));
    }
    const std::optional<QVariantList> inSettings = storedEntryForms(older.entries);
    QVariantList forms;
    if (inFile && inSettings)
        forms = mergedVisits(*inFile, *inSettings); // an earlier version ran again after a move
    else if (inFile || inSettings)
        forms = inFile ? *inFile : *inSettings;

    MoveResult result;
    // Used when neither place has a list of entries, not even an empty one. The file's identifiers
    // come first, then the settings', then an empty list.
    if (!inFile && !inSettings)
        result.siteIds = siteIdsInFile.value_or(storedSiteIds(older.siteIds).value_or(QStringList()));

    SqliteError openError;
    std::optional<SqliteDatabase> database = SqliteDatabase::open(databasePath, &openError);
    if (!database) {
        result.error = openError;
        return result;
    }
    // The log's settings cannot change inside a transaction.
    if ((result.error = prepareSchema(*database)))
        return result;
    // One transaction covers the whole move, so a failure half way leaves none of its rows behind
    // for the next try to meet.
    result.error = database->transaction([&]() -> std::optional<SqliteError> {
        SqliteError error;
        // Positions go down from here. An empty table, or one whose visits start at 1, gives 0,
        // and the rows get -1, -2, -3 in their newest-first order. If the lowest is -40, they go
        // on at -41.
        const qint64 lowest = std::min<qint64>(0, database->queryInteger(QStringLiteral("SELECT IFNULL(MIN(position), 0) FROM visits"), {}, &error).value_or(0));
        if (error.code)
            return error;
        qint64 position = lowest;
        for (const QVariant& form : std::as_const(forms)) {
            const std::optional<Row> row = rowOfForm(form);
            if (!row)
                continue;
            // A visit made since is newer than anything moving in.
            if (row->address) {
                // The rows this loop inserts lie below `lowest` and are not counted, so repeated
                // visits to one address within a single older list move in side by side.
                const auto since = database->queryInteger(
                    QStringLiteral("SELECT COUNT(*) FROM visits WHERE address = ? AND position > ?"), {*row->address, lowest}, &error);
                if (error.code)
                    return error;
                if (since.value_or(0) > 0)
                    continue;
            }
            if (auto failure = insert(*database, --position, *row))
                return failure;
        }
        return std::nullopt;
    });
    // The order matters: commit, fold the log, then remove the file. The commit alone does not
    // sync the disk, so the older file is kept until after the fold, which does.
    if (!result.error) {
        (void)database->query(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), {}, [](const SqliteRow&) {});
        if (!older.file.isEmpty())
            QFile::remove(older.file);
    }
    return result;
}

} // namespace

// Uses the keys rowOfForm() reads. A date 12346 milliseconds after the reference date goes out as
// 12.346 seconds, and no date as 0, which reads back as none.
QVariantMap HistoryEntry::dictionary() const
{
    const QVariant seconds = date ? QVariant(double(platform::referenceDate().msecsTo(*date)) / 1000.0) : QVariant(qint64(0));
    return {{"date", seconds}, {"navigation", navigation.dictionary()}, {"title", title}};
}

// What the histories over one database path share. They and their changes hold it strongly, while
// places() and the move's callbacks hold it weakly, so it goes with the last history or change.
// Should that happen while the worker runs, the destructor of the std::async future waits for the
// worker to end.
struct VisitHistory::Place {
    using Change = std::function<std::optional<SqliteError>(const SqliteDatabase&)>;

    QString path;
    // Set only when its schema is ready as well. After a failed opening it is empty and openError
    // holds the reason.
    std::optional<SqliteDatabase> database;
    std::optional<SqliteError> openError;
    // Changes whose write failed (a full disk): tried again, in their order, before the next.
    QList<Change> unwritten;
    bool failureAnnounced = false;
    // Counts the calls of write() that left nothing unwritten, so a backlog caught up in one call
    // counts once.
    int writesSinceFold = 0;

    // A history moving in from older places; the changes made meanwhile wait for it.
    bool moving = false;
    // Kept so that finishMove() can make the move itself.
    OlderHistory older;
    // Valid from the worker's start until finishMove() takes the result. While `moving` is true,
    // an invalid future means that the move has not begun.
    std::future<MoveResult> move;
    // Called once with the result, then emptied.
    std::function<void(MoveResult)> moved;
    QList<std::function<void()>> waiting;

    // The change joins the backlog before anything can fail, so it is kept even when the database
    // does not open. Each change has its own transaction.
    void write(Change change)
    {
        unwritten.append(std::move(change));
        reopenIfNeeded();
        if (!database) {
            announce(openError.value_or(SqliteError{1, QStringLiteral("The history's database could not be opened.")}));
            return;
        }
        while (!unwritten.isEmpty()) {
            const Change& next = unwritten.first();
            // A failing change stays at the front and ends the loop, so no later one overtakes it.
            // It runs again at the next write() and must therefore not use up what it captured.
            if (const std::optional<SqliteError> error = database->transaction([&] { return next(*database); })) {
                announce(*error);
                return;
            }
            unwritten.removeFirst();
        }
        // Reached once the backlog is empty, so the good news goes out a single time after a run
        // of failures.
        if (failureAnnounced) {
            failureAnnounced = false;
            platform::NotificationCenter::defaultCenter().post(
                platform::StorageFailure::notificationName(), nullptr,
                platform::StorageFailure::userInfo(storeName, QStringLiteral("Your visit history is saved again."), true));
        }
        // The 64th complete write starts a fold, and the count begins anew.
        if (++writesSinceFold >= writesPerFold) {
            writesSinceFold = 0;
            foldLogInBackground(path);
        }
    }

    // Each failure is logged, but the notification goes out for the first of a run; write() clears
    // the flag when the backlog is through.
    void announce(const SqliteError& error)
    {
        platform::systemLog(QStringLiteral("[VisitHistory] could not write %1: %2").arg(path, error.message));
        if (failureAnnounced)
            return;
        failureAnnounced = true;
        const QString message = platform::StorageFailure::plainWords(
            platform::StorageFailure::problemOfSqliteCode(error.code), path, error.message);
        platform::NotificationCenter::defaultCenter().post(platform::StorageFailure::notificationName(), nullptr,
                                                           platform::StorageFailure::userInfo(storeName, message));
    }

    // Rows from the newest on, `count` of them at most (all when negative), that read.
    QList<HistoryEntry> read(qsizetype count, di::Resolver& resolver) const
    {
        // Changes still in `unwritten` do not show here, as the table is the only source.
        QList<HistoryEntry> entries;
        if (!database || count == 0)
            return entries;
        // Rows that no longer read are skipped, so a few more may be needed than asked for.
        qint64 below = std::numeric_limits<qint64>::max();
        for (;;) {
            // Asks for the entries still missing. With a count of 10 and 2 unreadable rows among
            // the first 10, the second round asks for 2 rows below the last position seen.
            const qint64 wanted = count < 0 ? std::numeric_limits<qint32>::max() : count - entries.size();
            qint64 rows = 0;
            const auto error = database->query(
                QStringLiteral("SELECT position, address, navigation, date, title FROM visits WHERE position < ? "
                               "ORDER BY position DESC LIMIT ?"),
                {below, wanted}, [&](const SqliteRow& row) {
                    ++rows;
                    // Moved on for unreadable rows too; otherwise the next round would fetch them
                    // again.
                    below = row.integer(0);
                    if (auto entry = entryOfRow(row, 1, resolver))
                        entries.append(std::move(*entry));
                });
            // The entries read so far are returned, and the failure shows in the log alone.
            if (error) {
                platform::systemLog(QStringLiteral("[VisitHistory] could not read %1: %2").arg(path, error->message));
                return entries;
            }
            // Fewer rows than wanted means the table is exhausted. Without that test, a history
            // shorter than `count` would be queried forever.
            if (rows < wanted || (count >= 0 && entries.size() >= count))
                return entries;
        }
    }

    // A database that could not be opened (a full disk) is tried again when next needed.
    void reopenIfNeeded()
    {
        if (!database)
            open(path);
    }

    void open(const QString& file)
    {
        // Set before anything can fail, as reopenIfNeeded() needs the path for its next try.
        path = file;
        openError.reset();
        // SQLite creates a missing file but not the directories above it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        SqliteError error;
        database = SqliteDatabase::open(path, &error);
        if (!database)
            openError = error;
        else if (std::optional<SqliteError> failure = prepareSchema(*database)) {
            openError = failure;
            // A connection without the table or the log's settings must not be used; dropping it
            // makes the next write() open it again.
            database.reset();
        }
        if (openError)
            platform::systemLog(QStringLiteral("[VisitHistory] could not open %1: %2").arg(path, openError->message));
    }

    void whenMovedIn(std::function<void()> change)
    {
        // Waiting changes keep their order. The change may not have run when this returns, so
        // whatever depends on it belongs inside it.
        if (moving) {
            waiting.append(std::move(change));
            return;
        }
        change();
    }

    // Main thread: the move's result, waited for when it is still under way, or the move made
    // here when it has not begun.
    void finishMove()
    {
        if (!moving)
            return;
        // The result made here goes through a promise so that both ways meet at the same get(). If
        // the worker's start comes up later, it finds `moving` false and does nothing.
        if (!move.valid()) {
            std::promise<MoveResult> done;
            done.set_value(moveIntoDatabase(path, older));
            move = done.get_future();
        }
        // Cleared first, so that a change made by the calls below runs at once instead of joining
        // the list that is being emptied.
        moving = false;
        const MoveResult result = move.get();
        // This comes before the waiting changes because it adds the oldest form's sites only while
        // the table is empty; a waiting visit written first would keep them out.
        if (moved)
            std::exchange(moved, {})(result);
        // Runs after a failed move as well, so visits made meanwhile are not lost. The list is
        // taken out first, so nothing the changes do can alter it during the loop.
        for (const std::function<void()>& change : std::exchange(waiting, {}))
            change();
    }
};

namespace {

QHash<QString, std::weak_ptr<VisitHistory::Place>>& places();

} // namespace

// Joins the Place of these settings, or opens a new one, and sets up the move when there is older
// history. The move's end uses `settings` by its address, so the settings must outlive the move.
// Without a resolver the shared container serves.
VisitHistory::VisitHistory(platform::UserDefaults& settings, std::shared_ptr<di::Resolver> resolver, Moving moving)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    const QString path = databasePath(settings.filePath());
    // The reference points into the hash, so nothing else may be inserted there until `known` has
    // been set.
    std::weak_ptr<Place>& known = places()[path];
    m_place = known.lock();
    if (!m_place) {
        m_place = std::make_shared<Place>();
        known = m_place;
        m_place->open(path);
    } else {
        m_place->reopenIfNeeded();
    }
    Place& place = *m_place;
    // Another history over the same path already has the move in hand, and a second one would take
    // in the same visits again.
    if (place.moving)
        return;

    OlderHistory older{settings.object(historyEntriesKey), settings.object(siteIdHistoryKey), olderHistoryFilePath(settings.filePath())};
    if (!older.entries.isValid() && !older.siteIds.isValid() && !QFileInfo::exists(older.file))
        return;

    place.moving = true;
    place.older = older;
    place.moved = [weakPlace = std::weak_ptr<Place>(m_place), settings = &settings, resolver = m_resolver](const MoveResult& result) {
        // The Place stores this function, so a strong pointer would make it keep itself alive.
        const std::shared_ptr<Place> self = weakPlace.lock();
        if (!self)
            return;
        // The older history stays where it was, and a VisitHistory made later tries the move
        // again.
        if (result.error) {
            platform::systemLog(QStringLiteral("[SiteService] could not move the history to %1; it stays in the settings")
                                    .arg(self->path));
            self->announce(*result.error);
            return;
        }
        settings->remove(historyEntriesKey);
        settings->remove(siteIdHistoryKey);
        QList<Row> rows;
        for (const QString& rawValue : result.siteIds) {
            const auto identifier = SiteIdentifier::fromRawValue(rawValue);
            // A site unknown to this version, or without a default address where the user is, is
            // left out.
            if (const auto address = identifier ? identifier->defaultURL(SiteURLLocalization::current(), *resolver) : std::nullopt)
                rows.append(rowOf(HistoryEntry{Navigation::site(*address), std::nullopt, {}, QString()}));
        }
        if (!rows.isEmpty()) {
            self->write([rows](const SqliteDatabase& database) -> std::optional<SqliteError> {
                // The oldest form counts only while nothing newer is kept.
                SqliteError error;
                // value_or(1) sends a failed query the same way as a table with rows; error.code
                // then tells a failure from nothing to do.
                if (database.queryInteger(QStringLiteral("SELECT EXISTS (SELECT 1 FROM visits)"), {}, &error).value_or(1))
                    return error.code ? std::optional(error) : std::nullopt;
                // The table is empty at this point, so the sites get -1, -2 and so on in list
                // order, below the first later visit, which gets 1.
                qint64 position = std::min<qint64>(0, database.queryInteger(QStringLiteral("SELECT IFNULL(MIN(position), 0) FROM visits"), {}, &error).value_or(0));
                if (error.code)
                    return error;
                for (const Row& row : rows) {
                    if (auto failure = insert(database, --position, row))
                        return failure;
                }
                return std::nullopt;
            });
        }
    };

    QCoreApplication* application = QCoreApplication::instance();
    if (moving == Moving::atOnce || !application) {
        place.finishMove();
        return;
    }
    // A history of years takes a core for a moment, which the web engine needs while it brings
    // up the first page: the move starts once the first screen is up. Until it is in, visits and
    // titles wait for it, and the menus show the visits of before.
    platform::afterFirstScreen(application, [weakPlace = std::weak_ptr<Place>(m_place), path, older] {
        const std::shared_ptr<Place> self = weakPlace.lock();
        // finishMove() may have made the move already, or a worker may be under way; either way no
        // second one is started.
        if (!self || !self->moving || self->move.valid())
            return;
        platform::startTrace::mark("history: move begins");
        // The worker has its own copies of the path and the older history, and uses the Place only
        // through the main queue.
        self->move = std::async(std::launch::async, [path, older, weakPlace = std::weak_ptr<Place>(self)] {
            MoveResult result = moveIntoDatabase(path, older);
            // Queued before the result is returned, so finishMove() may run first; its get() then
            // waits for the return.
            platform::MainQueue::async([weakPlace] {
                if (const std::shared_ptr<Place> place = weakPlace.lock())
                    place->finishMove();
            });
            return result;
        });
    });
}

VisitHistory::~VisitHistory() = default;

namespace {

// The weak pointers do not keep a database open. One that has expired stays listed until a history
// over its path replaces it. The hash has no lock, so histories are to be made on one thread.
QHash<QString, std::weak_ptr<VisitHistory::Place>>& places()
{
    static QHash<QString, std::weak_ptr<VisitHistory::Place>> known;
    return known;
}

} // namespace

QString VisitHistory::databasePath(const QString& settingsFilePath)
{
    return besideSettings(settingsFilePath, QLatin1String(".history.sqlite"));
}

QList<HistoryEntry> VisitHistory::entries()
{
    return m_place->read(-1, *m_resolver);
}

// A negative count is raised to 0, because read() takes a negative one to mean the whole history.
QList<HistoryEntry> VisitHistory::firstEntries(qsizetype count)
{
    return m_place->read(std::max<qsizetype>(count, 0), *m_resolver);
}

// Replaces the whole history, visits just moved in included. The rows are made at the call, and
// what waits is this copy.
void VisitHistory::save(const QList<HistoryEntry>& entries)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const HistoryEntry& entry : entries)
        rows.append(rowOf(entry));
    m_place->whenMovedIn([place = m_place, rows = std::move(rows)] {
        place->write([rows](const SqliteDatabase& database) -> std::optional<SqliteError> {
            if (auto error = database.execute(QStringLiteral("DELETE FROM visits")))
                return error;
            // The first entry is the newest: three entries get 3, 2 and 1. The deletion shares
            // their transaction, so a failed insert leaves the former history in place.
            qint64 position = rows.size();
            for (const Row& row : rows) {
                if (auto error = insert(database, position--, row))
                    return error;
            }
            return std::nullopt;
        });
    });
}

// A page visited again moves to the top: its newest earlier visit is deleted, and the title of
// that visit is carried over, since a new visit has none yet.
void VisitHistory::add(const platform::Url& url, const QDateTime& now)
{
    const QString address = url.absoluteString();
    Row row = rowOf(HistoryEntry{Navigation::site(url), now, {}, QString()});
    m_place->whenMovedIn([place = m_place, address, row = std::move(row)] {
        place->write([address, row](const SqliteDatabase& database) -> std::optional<SqliteError> {
            // A copy, because the captured row has to be the same if the change is tried again.
            Row visit = row;
            std::optional<qint64> earlier;
            if (auto error = database.query(
                    QStringLiteral("SELECT position, title FROM visits WHERE address = ? ORDER BY position DESC LIMIT 1"),
                    {address}, [&](const SqliteRow& found) {
                        earlier = found.integer(0);
                        visit.title = found.text(1);
                    }))
                return error;
            if (earlier) {
                if (auto error = database.execute(QStringLiteral("DELETE FROM visits WHERE position = ?"), {*earlier}))
                    return error;
            }
            SqliteError error;
            // Read after the deletion: with visits at 5 and 7, and 7 being this page's earlier
            // one, the new visit gets 6. If there are only moved-in visits, from -1 down, it gets
            // 1.
            const qint64 newest = database.queryInteger(QStringLiteral("SELECT IFNULL(MAX(position), 0) FROM visits"), {}, &error).value_or(0);
            if (error.code)
                return error;
            return insert(database, std::max<qint64>(newest, 0) + 1, visit);
        });
    });
}

void VisitHistory::setTitle(const platform::Url& url, const QString& title, bool keepOnlyTheFrontOfTitle,
                            std::function<void(const HistoryEntry&)> titled)
{
    m_place->whenMovedIn([place = m_place, resolver = m_resolver, address = url.absoluteString(), title,
                          keepOnlyTheFrontOfTitle, titled = std::move(titled)] {
        // Without a database there is no visit to look up, so the title is dropped, not queued,
        // and `titled` is not called.
        if (!place->database)
            return;
        std::optional<qint64> position;
        std::optional<HistoryEntry> entry;
        (void)place->database->query(
            QStringLiteral("SELECT position, address, navigation, date, title FROM visits WHERE address = ? "
                           "ORDER BY position DESC LIMIT 1"),
            {address}, [&](const SqliteRow& row) {
                position = row.integer(0);
                entry = entryOfRow(row, 1, *resolver);
            });
        // A page visited again keeps its title: nothing to write.
        const bool retitled = position && (!entry || entry->title != title);
        // A row that was found but does not read has no title to compare, so its title is written,
        // but `titled` gets no call. With keepOnlyTheFrontOfTitle, `titled` is called even when
        // the title was already the same.
        if (retitled || (position && keepOnlyTheFrontOfTitle)) {
            if (retitled) {
                place->write([position = *position, title](const SqliteDatabase& database) {
                    return database.execute(QStringLiteral("UPDATE visits SET title = ? WHERE position = ?"), {title, position});
                });
            }
            if (entry && titled) {
                entry->title = title;
                titled(*entry);
            }
        }
        if (!keepOnlyTheFrontOfTitle)
            return;
        // Runs even if the address had no visit. A title borne by a single visit deletes nothing;
        // otherwise its visits go, except one that is the newest of the whole history. With the
        // title at 5, 8 and 9, and 9 the newest, 5 and 8 go.
        place->write([title](const SqliteDatabase& database) {
            return database.execute(QStringLiteral(
                "DELETE FROM visits WHERE title = ? AND position <> (SELECT MAX(position) FROM visits) "
                "AND (SELECT COUNT(*) FROM visits WHERE title = ?) > 1"), {title, title});
        });
    });
}

void VisitHistory::remove(const std::optional<platform::Url>& address, std::function<void()> removed)
{
    // No address becomes NULL, which finds the visits stored without one.
    const SqliteValue key = address ? SqliteValue(address->absoluteString()) : SqliteValue(std::monostate());
    m_place->whenMovedIn([place = m_place, key, removed = std::move(removed)] {
        if (!place->database)
            return;
        SqliteError error;
        // IS matches NULL with NULL, where = would find nothing. Of several visits to the address,
        // only the newest is removed.
        const std::optional<qint64> position = place->database->queryInteger(
            QStringLiteral("SELECT position FROM visits WHERE address IS ? ORDER BY position DESC LIMIT 1"), {key}, &error);
        if (!position)
            return;
        place->write([position = *position](const SqliteDatabase& database) {
            return database.execute(QStringLiteral("DELETE FROM visits WHERE position = ?"), {position});
        });
        // Called when a visit was found, even if its deletion failed and is still waiting in the
        // backlog.
        if (removed)
            removed();
    });
}

// Waits for a move like the other changes; run earlier, it would let the visits moving in bring
// the cleared history back.
void VisitHistory::clear(std::function<void()> cleared)
{
    m_place->whenMovedIn([place = m_place, cleared = std::move(cleared)] {
        place->write([](const SqliteDatabase& database) { return database.execute(QStringLiteral("DELETE FROM visits")); });
        if (cleared)
            cleared();
    });
}

// Runs the change at once when no move is under way, and otherwise behind those already waiting.
void VisitHistory::whenMovedIn(std::function<void()> change)
{
    m_place->whenMovedIn(std::move(change));
}

// Blocks until the move is through; on return the changes that waited have been run. Without a
// move under way it does nothing.
void VisitHistory::finishMovingIn()
{
    m_place->finishMove();
}

} // namespace lumivast
