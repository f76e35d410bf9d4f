#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceDatabase.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <future>
#include <limits>
#include <memory>
#include <mutex>

namespace lumivast {

namespace {

const QString kSelectChannels =
    QStringLiteral(R"(SELECT "id", "name", "index", "urlString", "iconImageData" FROM "RealmChannel")");
const QString kCountChannels = QStringLiteral(R"(SELECT count(*) FROM "RealmChannel")");
// Ties (which the operations never leave) keep the order of insertion.
const QString kChannelIdsInListOrder =
    QStringLiteral(R"(SELECT "id", "index" FROM "RealmChannel" ORDER BY "index", rowid)");

void printError(const QString& prefix, const SqliteError& error)
{
    platform::standardOutput(prefix + QLatin1Char(' ') + error.message);
}

std::optional<Channel> channelFromRow(const SqliteRow& row)
{
    std::optional<ChannelURL> channelURL = channelURLFromStoredString(row.text(3));
    if (!channelURL)
        return std::nullopt;
    Channel channel;
    channel.index = int(std::clamp<qint64>(row.integer(2), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    channel.iconImage = row.bytes(4);
    channel.id = uuidFromText(row.text(0));
    channel.name = row.text(1);
    channel.channelURL = std::move(*channelURL);
    return channel;
}

QList<SavedMediaItem> readSavedMediaItems(const SqliteDatabase& database, std::optional<SqliteError>& error)
{
    QList<SavedMediaItem> items;
    error = database.query(
        QStringLiteral(R"(SELECT "id", "title", "posterUrlString" FROM "RealmMediaItem" ORDER BY "dateSaved" DESC, rowid DESC)"),
        {}, [&items](const SqliteRow& row) {
            items.append({row.text(0), row.text(1), platform::Url::fromString(row.text(2))});
        });
    if (error)
        items.clear();
    return items;
}

struct IdAndIndex {
    QString id;
    qint64 index = 0;
};

std::optional<SqliteError> readIdsInListOrder(const SqliteDatabase& database, QList<IdAndIndex>& rows)
{
    return database.query(kChannelIdsInListOrder, {}, [&rows](const SqliteRow& row) {
        rows.append({row.text(0), row.integer(1)});
    });
}

// Writes 0, 1, 2, ... in the given order, touching only rows whose index differs.
std::optional<SqliteError> writeIndexes(const SqliteDatabase& database, const QList<IdAndIndex>& rows)
{
    for (qsizetype position = 0; position < rows.size(); ++position) {
        if (rows[position].index == position)
            continue;
        if (auto error = database.execute(QStringLiteral(R"(UPDATE "RealmChannel" SET "index" = ? WHERE "id" = ?)"),
                                          {qint64(position), rows[position].id}))
            return error;
    }
    return std::nullopt;
}

SqliteValue optionalBytes(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::monostate{};
    return *bytes;
}

SqliteError notOpenError()
{
    return {0, QStringLiteral("The database is not open.")};
}

} // namespace

QString RealmPersistenceService::defaultDatabasePath()
{
    static const QString path = [] {
        QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dataFolder.isEmpty())
            dataFolder = QDir::homePath() + QStringLiteral("/.local/share");
        return dataFolder + QStringLiteral("/Lumivast/Lumivast Streaming/default.realm");
    }();
    return path;
}

RealmPersistenceService::RealmPersistenceService() : RealmPersistenceService(defaultDatabasePath()) {}

namespace {

struct DatabaseOpenedAhead {
    std::mutex mutex;
    QString path;
    std::future<std::optional<SqliteDatabase>> database;
    std::shared_future<void> opened;
};

DatabaseOpenedAhead& databaseOpenedAhead()
{
    static DatabaseOpenedAhead ahead;
    return ahead;
}

std::optional<SqliteDatabase> takeOrOpenDatabase(const QString& path)
{
    std::future<std::optional<SqliteDatabase>> opening;
    {
        DatabaseOpenedAhead& ahead = databaseOpenedAhead();
        const std::lock_guard lock(ahead.mutex);
        if (ahead.database.valid() && ahead.path == path)
            opening = std::move(ahead.database);
    }
    return opening.valid() ? opening.get() : openPersistenceDatabase(path);
}

} // namespace

std::shared_future<void> RealmPersistenceService::openDatabaseAhead(const QString& databasePath)
{
    DatabaseOpenedAhead& ahead = databaseOpenedAhead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.database.valid())
        return ahead.opened;
    auto database = std::make_shared<std::promise<std::optional<SqliteDatabase>>>();
    auto opened = std::make_shared<std::promise<void>>();
    ahead.path = databasePath;
    ahead.database = database->get_future();
    ahead.opened = opened->get_future().share();
    platform::BackgroundQueue::async([database, opened, databasePath] {
        database->set_value(openPersistenceDatabase(databasePath));
        opened->set_value();
    });
    return ahead.opened;
}

RealmPersistenceService::RealmPersistenceService(const QString& databasePath, SiteImageProvider siteImages, Clock now)
    : m_realm(takeOrOpenDatabase(databasePath)), m_siteImages(std::move(siteImages)), m_now(std::move(now))
{
    canonicalizeChannelIds();
}

// Every operation finds a channel by the upper-case text of its id. A row written otherwise (by
// another program or an older version: lower case, braces) would never be found, and one whose
// id is no UUID would read with a new random id each time; each gets the canonical text, or a
// new id of its own, written back.
void RealmPersistenceService::canonicalizeChannelIds()
{
    if (!m_realm)
        return;
    QStringList ids;
    std::optional<SqliteError> error = m_realm->query(QStringLiteral(R"(SELECT "id" FROM "RealmChannel" ORDER BY rowid)"), {},
                                                      [&ids](const SqliteRow& row) { ids << row.text(0); });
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
    if (!error && !renames.isEmpty()) {
        error = write([&renames](const SqliteDatabase& database) -> std::optional<SqliteError> {
            for (const auto& [id, canonical] : renames) {
                if (auto failure = database.execute(QStringLiteral(R"(UPDATE "RealmChannel" SET "id" = ? WHERE "id" = ?)"),
                                                    {canonical, id}))
                    return failure;
            }
            return std::nullopt;
        });
    }
    if (error)
        printError(QStringLiteral("Error updating channel ids:"), *error);
}

std::optional<SqliteError> RealmPersistenceService::write(const Work& work)
{
    if (!m_realm)
        return notOpenError();
    return m_realm->transaction([&] { return work(*m_realm); });
}

QList<Channel> RealmPersistenceService::readChannels(bool inListOrder) const
{
    QList<Channel> channels;
    if (!m_realm)
        return channels;
    const QString sql = kSelectChannels + (inListOrder ? QStringLiteral(R"( ORDER BY "index", rowid)") : QStringLiteral(" ORDER BY rowid"));
    if (auto error = m_realm->query(sql, {}, [&channels](const SqliteRow& row) {
            if (std::optional<Channel> channel = channelFromRow(row))
                channels.append(std::move(*channel));
        })) {
        printError(QStringLiteral("Error reading channels:"), *error);
        channels.clear();
    }
    return channels;
}

void RealmPersistenceService::refreshChannels()
{
    m_persistenceServiceChannelChange.send(readChannels(true));
}

void RealmPersistenceService::sendSavedMediaItems(const QList<SavedMediaItem>& items)
{
    m_persistenceServiceSavedMediaItemChange.send(items);
}

bool RealmPersistenceService::channelExists(const Channel& channel) const
{
    return m_realm
        && m_realm->queryInteger(QStringLiteral(R"(SELECT count(*) FROM "RealmChannel" WHERE "id" = ?)"), {uuidText(channel.id)})
                   .value_or(0)
        > 0;
}

void RealmPersistenceService::getChannels(const std::function<void(const QList<Channel>&)>& callback) const
{
    callback(getChannels());
}

QList<Channel> RealmPersistenceService::getChannels() const
{
    return readChannels(true);
}

void RealmPersistenceService::appendChannels(const QList<NewChannel>& channels)
{
    const std::optional<SqliteError> error = write([&channels](const SqliteDatabase& database) -> std::optional<SqliteError> {
        SqliteError countError;
        const std::optional<qint64> count = database.queryInteger(kCountChannels, {}, &countError);
        if (!count)
            return countError;
        for (qsizetype i = 0; i < channels.size(); ++i) {
            const NewChannel& channel = channels[i];
            // A plain INSERT: a channel whose id is already stored is an error, never a silent overwrite.
            if (auto failure = database.execute(
                    QStringLiteral(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString", "iconImageData") )"
                                   R"(VALUES (?, ?, ?, ?, ?))"),
                    {channel.id, channel.name, *count + i, channel.urlString, optionalBytes(channel.iconImageData)}))
                return failure;
        }
        return std::nullopt;
    });
    if (error)
        printError(QStringLiteral("Error saving channel:"), *error);
    refreshChannels();
}

void RealmPersistenceService::save(const Channel& channel)
{
    const std::optional<QString> urlString = storedURLString(channel.channelURL);
    if (!urlString) {
        printError(QStringLiteral("Error saving channel:"), {0, QStringLiteral("The channel's address forms no URL.")});
        refreshChannels();
        return;
    }
    appendChannels({{uuidText(channel.id), channel.name, *urlString, channel.iconImage}});
}

void RealmPersistenceService::add(const CustomChannelData& customChannelData)
{
    appendChannels({{uuidText(QUuid::createUuid()), customChannelData.name, customChannelData.url.absoluteString(),
                     iconImageData(customChannelData.iconImage)}});
}

void RealmPersistenceService::deleteChannel(const Channel& channel)
{
    if (!channelExists(channel))
        return;
    QString failedStep;
    const std::optional<SqliteError> error = write([&](const SqliteDatabase& database) -> std::optional<SqliteError> {
        failedStep = QStringLiteral("Error deleting channel:");
        if (auto failure = database.execute(QStringLiteral(R"(DELETE FROM "RealmChannel" WHERE "id" = ?)"), {uuidText(channel.id)}))
            return failure;
        // Renumbering whatever remains, a single channel too, keeps the indexes 0 ... n - 1 with no
        // gap that the next saved channel would duplicate.
        failedStep = QStringLiteral("Error updating channels index:");
        QList<IdAndIndex> rows;
        if (auto failure = readIdsInListOrder(database, rows))
            return failure;
        return writeIndexes(database, rows);
    });
    if (error)
        printError(failedStep, *error);
    refreshChannels();
}

void RealmPersistenceService::move(const Channel& channel, int to)
{
    if (!m_realm)
        return;
    const qint64 count = m_realm->queryInteger(kCountChannels).value_or(0);
    const int from = channel.index;
    if (to < 0 || to >= count || from < 0 || from >= count)
        return;
    const std::optional<SqliteError> error = write([from, to](const SqliteDatabase& database) -> std::optional<SqliteError> {
        QList<IdAndIndex> rows;
        if (auto failure = readIdsInListOrder(database, rows))
            return failure;
        // The count was read outside this transaction.
        if (from >= rows.size() || to >= rows.size())
            return std::nullopt;
        rows.move(from, to);
        return writeIndexes(database, rows);
    });
    if (error)
        printError(QStringLiteral("Error updating channel index:"), *error);
    refreshChannels();
}

void RealmPersistenceService::update(const Channel& channel, const CustomChannelData& data)
{
    if (!channelExists(channel))
        return;
    const QString id = uuidText(channel.id);
    const QString urlString = data.url.absoluteString();
    const std::optional<SqliteError> error = write([&](const SqliteDatabase& database) {
        // Without a new image the stored icon stays.
        if (data.iconImage)
            return database.execute(
                QStringLiteral(R"(UPDATE "RealmChannel" SET "name" = ?, "urlString" = ?, "iconImageData" = ? WHERE "id" = ?)"),
                {data.name, urlString, optionalBytes(iconImageData(data.iconImage)), id});
        return database.execute(QStringLiteral(R"(UPDATE "RealmChannel" SET "name" = ?, "urlString" = ? WHERE "id" = ?)"),
                                {data.name, urlString, id});
    });
    if (error)
        printError(QStringLiteral("Error updating channel:"), *error);
    refreshChannels();
}

std::optional<Channel> RealmPersistenceService::channel(const platform::Url& url) const
{
    return channelMatchingSite(url, readChannels(false));
}

void RealmPersistenceService::addChannels(const QList<SiteIdentifier>& sites)
{
    if (sites.isEmpty() || !getChannels().isEmpty())
        return;
    QList<NewChannel> channels;
    for (const SiteIdentifier& site : sites) {
        if (std::optional<CustomChannelData> data = defaultChannelData(site, m_siteImages))
            channels.append({uuidText(QUuid::createUuid()), data->name, data->url.absoluteString(),
                             iconImageData(data->iconImage)});
    }
    // All in one transaction: an interrupted first start must not leave a partial default list
    // that, being non-empty, would never be completed.
    if (!channels.isEmpty())
        appendChannels(channels);
}

void RealmPersistenceService::deleteSavedMediaItem(const SavedMediaItem& savedMediaItem)
{
    if (!isMediaItemSaved(savedMediaItem.id))
        return;
    QList<SavedMediaItem> remaining;
    const std::optional<SqliteError> error = write([&](const SqliteDatabase& database) {
        if (auto failure = database.execute(QStringLiteral(R"(DELETE FROM "RealmMediaItem" WHERE "id" = ?)"), {savedMediaItem.id}))
            return failure;
        std::optional<SqliteError> failure;
        remaining = readSavedMediaItems(database, failure);
        return failure;
    });
    if (error) {
        printError(QStringLiteral("Error deleting bookmark:"), *error);
        return;
    }
    sendSavedMediaItems(remaining);
}

void RealmPersistenceService::toggleSaved(const SavedMediaItem& savedMediaItem)
{
    if (isMediaItemSaved(savedMediaItem.id)) {
        deleteSavedMediaItem(savedMediaItem);
    } else {
        const qint64 dateSaved = m_now().toMSecsSinceEpoch();
        const std::optional<SqliteError> error = write([&](const SqliteDatabase& database) {
            return database.execute(
                QStringLiteral(R"(INSERT INTO "RealmMediaItem" ("id", "title", "posterUrlString", "dateSaved") VALUES (?, ?, ?, ?) )"
                               R"(ON CONFLICT ("id") DO UPDATE SET "title" = excluded."title", )"
                               R"("posterUrlString" = excluded."posterUrlString", "dateSaved" = excluded."dateSaved")"),
                {savedMediaItem.id, savedMediaItem.title,
                 savedMediaItem.posterURL ? savedMediaItem.posterURL->absoluteString() : QString(), dateSaved});
        });
        if (error)
            printError(QStringLiteral("Error saving bookmark:"), *error);
    }
    sendSavedMediaItems(getSavedMediaItems());
}

void RealmPersistenceService::getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const
{
    callback(getSavedMediaItems());
}

bool RealmPersistenceService::isMediaItemSaved(const QString& id) const
{
    return m_realm
        && m_realm->queryInteger(QStringLiteral(R"(SELECT count(*) FROM "RealmMediaItem" WHERE "id" = ?)"), {id}).value_or(0) > 0;
}

QList<SavedMediaItem> RealmPersistenceService::getSavedMediaItems() const
{
    if (!m_realm)
        return {};
    std::optional<SqliteError> error;
    QList<SavedMediaItem> items = readSavedMediaItems(*m_realm, error);
    if (error)
        printError(QStringLiteral("Error reading bookmarks:"), *error);
    return items;
}

} // namespace lumivast
