#include "LumivastStreamingAppKit/platform/storage/SearchableIndex.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/DamagedFile.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast::platform {

namespace {

// A search index file holds a few dozen items; anything far larger is not ours.
constexpr qint64 kMaximumFileSize = 4 * 1024 * 1024;

QVariantMap dictionary(const SearchableItem& item)
{
    QVariantMap map{
        {QStringLiteral("uniqueIdentifier"), item.uniqueIdentifier},
        {QStringLiteral("contentType"), item.attributeSet.contentType},
        {QStringLiteral("title"), item.attributeSet.title},
        {QStringLiteral("contentDescription"), item.attributeSet.contentDescription},
        {QStringLiteral("metadataModificationDate"), item.attributeSet.metadataModificationDate},
        {QStringLiteral("keywords"), item.attributeSet.keywords},
        {QStringLiteral("expirationDate"), item.expirationDate},
    };
    if (item.domainIdentifier)
        map.insert(QStringLiteral("domainIdentifier"), *item.domainIdentifier);
    return map;
}

std::optional<SearchableItem> itemFromDictionary(const QVariantMap& map)
{
    const std::optional<QString> identifier = exactValue<QString>(map.value(QStringLiteral("uniqueIdentifier")));
    const std::optional<QDateTime> expiration = exactValue<QDateTime>(map.value(QStringLiteral("expirationDate")));
    if (!identifier || !expiration)
        return std::nullopt;
    SearchableItem item;
    item.uniqueIdentifier = *identifier;
    item.domainIdentifier = exactValue<QString>(map.value(QStringLiteral("domainIdentifier")));
    item.expirationDate = *expiration;
    item.attributeSet.contentType = exactValue<QString>(map.value(QStringLiteral("contentType"))).value_or(QString());
    item.attributeSet.title = exactValue<QString>(map.value(QStringLiteral("title"))).value_or(QString());
    item.attributeSet.contentDescription =
        exactValue<QString>(map.value(QStringLiteral("contentDescription"))).value_or(QString());
    item.attributeSet.metadataModificationDate =
        exactValue<QDateTime>(map.value(QStringLiteral("metadataModificationDate"))).value_or(QDateTime());
    for (const QVariant& keyword : exactValue<QVariantList>(map.value(QStringLiteral("keywords"))).value_or(QVariantList())) {
        if (const std::optional<QString> text = exactValue<QString>(keyword))
            item.attributeSet.keywords.append(*text);
    }
    return item;
}

// None when the items were written, else why not.
std::optional<QString> writeItems(const QString& filePath, const QList<SearchableItem>& items)
{
    QVariantList list;
    for (const SearchableItem& item : items)
        list.append(dictionary(item));
    const std::optional<QByteArray> xml = PropertyList::toXml(list);
    if (!xml)
        return QStringLiteral("The search items cannot be stored.");
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return QStringLiteral("Cannot make the folder of %1.").arg(filePath);
    // A new file renamed over the path replaces whatever stands there, a link included. Written
    // in place, or with QSaveFile, a link would be followed and the file it names overwritten.
    QTemporaryFile file(filePath + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(*xml) != xml->size() || !file.flush() || ::fsync(file.handle()) != 0)
        return QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString());
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(filePath).constData()) != 0)
        return QStringLiteral("Cannot write %1: %2").arg(filePath, QString::fromLocal8Bit(std::strerror(errno)));
    file.setAutoRemove(false);
    return std::nullopt;
}

// The file's bytes when it is a regular file of sane size; none for anything else. A link is
// not followed: the index is our own file, never one it names. Opened without blocking and
// checked once open, so that a FIFO or device put in its place never stalls the read.
std::optional<QByteArray> readIndexFile(const QString& filePath)
{
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaximumFileSize)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kMaximumFileSize);
}

// Every item of the file, or none when it is not wholly an index: a file that does not parse, is
// no list, or holds an entry that is no item.
std::optional<QList<SearchableItem>> parseItems(const QByteArray& bytes)
{
    const std::optional<QVariant> parsed = PropertyList::parse(bytes);
    const std::optional<QVariantList> list = parsed ? exactValue<QVariantList>(*parsed) : std::nullopt;
    if (!list)
        return std::nullopt;
    QList<SearchableItem> items;
    for (const QVariant& entry : *list) {
        const std::optional<QVariantMap> map = exactValue<QVariantMap>(entry);
        std::optional<SearchableItem> item = map ? itemFromDictionary(*map) : std::nullopt;
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

struct StoredIndex {
    QList<SearchableItem> items;
    // A regular file stands at the path that is no index of ours: its bytes go aside before the
    // new index takes its place. Anything else there (a link, a FIFO) holds nothing to keep.
    bool damaged = false;
};

StoredIndex readStoredIndex(const QString& filePath)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(filePath).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const std::optional<QByteArray> bytes = readIndexFile(filePath);
    std::optional<QList<SearchableItem>> items = bytes ? parseItems(*bytes) : std::nullopt;
    if (!items)
        return {{}, true};
    return {std::move(*items), false};
}

} // namespace

QString FileSearchableIndex::defaultFilePath()
{
    QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        dataFolder = QDir::homePath() + QStringLiteral("/.local/share");
    return dataFolder + QStringLiteral("/Lumivast/Lumivast Streaming/SearchableItems.plist");
}

FileSearchableIndex::FileSearchableIndex() : FileSearchableIndex(defaultFilePath()) {}

FileSearchableIndex::FileSearchableIndex(QString filePath, Clock now)
    : m_filePath(std::move(filePath))
    , m_now(now ? std::move(now) : Clock(&QDateTime::currentDateTimeUtc))
    , m_queue(std::make_shared<SerialQueue>())
{
}

void FileSearchableIndex::indexSearchableItems(const QList<SearchableItem>& items, Completion completion)
{
    m_queue->async([filePath = m_filePath, now = m_now, items, completion = std::move(completion)] {
        const QDateTime moment = now();
        const StoredIndex index = readStoredIndex(filePath);
        if (index.damaged) {
            // The index can be made again, but what stood there may be worth a look: it is kept.
            const std::optional<QString> aside = moveDamagedFileAside(filePath);
            if (!aside) {
                const QString error = QStringLiteral("Cannot keep %1 aside to replace it: it is no search index.").arg(filePath);
                systemLog(QStringLiteral("[SearchableIndex] ") + error);
                if (completion)
                    MainQueue::async([completion, error] { completion(error); });
                return;
            }
            systemLog(QStringLiteral("[SearchableIndex] %1 is no search index; moved it aside to %2").arg(filePath, *aside));
        }
        QList<SearchableItem> kept;
        for (const SearchableItem& stored : index.items) {
            const bool replaced = std::any_of(items.begin(), items.end(), [&](const SearchableItem& item) {
                return item.uniqueIdentifier == stored.uniqueIdentifier;
            });
            if (!replaced && stored.expirationDate > moment)
                kept.append(stored);
        }
        for (const SearchableItem& item : items) {
            const auto same = std::find_if(kept.begin(), kept.end(), [&](const SearchableItem& other) {
                return other.uniqueIdentifier == item.uniqueIdentifier;
            });
            if (same != kept.end())
                *same = item;
            else
                kept.append(item);
        }
        const std::optional<QString> error = writeItems(filePath, kept);
        if (completion)
            MainQueue::async([completion, error] { completion(error); });
    });
}

QList<SearchableItem> FileSearchableIndex::readItems(const QString& filePath)
{
    const std::optional<QByteArray> bytes = readIndexFile(filePath);
    if (!bytes)
        return {};
    const std::optional<QVariant> parsed = PropertyList::parse(*bytes);
    if (!parsed)
        return {};
    QList<SearchableItem> items;
    for (const QVariant& entry : exactValue<QVariantList>(*parsed).value_or(QVariantList())) {
        if (const std::optional<QVariantMap> map = exactValue<QVariantMap>(entry)) {
            if (std::optional<SearchableItem> item = itemFromDictionary(*map))
                items.append(std::move(*item));
        }
    }
    return items;
}

} // namespace lumivast::platform
