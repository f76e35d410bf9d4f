#pragma once

#include "LumivastStreamingAppKit/platform/events/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::platform {

// What the desktop's search shows of an item.
struct SearchableItemAttributeSet {
    QString contentType; // a MIME type
    QString title;
    QString contentDescription;
    QDateTime metadataModificationDate;
    QStringList keywords;

    bool operator==(const SearchableItemAttributeSet&) const = default;
};

// One entry of the desktop's search index; an entry with the same identifier replaces it.
struct SearchableItem {
    QString uniqueIdentifier;
    std::optional<QString> domainIdentifier;
    SearchableItemAttributeSet attributeSet;
    QDateTime expirationDate;

    bool operator==(const SearchableItem&) const = default;
};

// The desktop's search index of the application's items.
class SearchableIndex {
public:
    // None on success, else the error's text.
    using Completion = std::function<void(const std::optional<QString>& error)>;

    virtual ~SearchableIndex() = default;

    // Returns at once; the completion runs once the items are in the index (or failed).
    virtual void indexSearchableItems(const QList<SearchableItem>& items, Completion completion) = 0;
};

// Linux desktops have no index an application can feed, so the items are kept in a property
// list of their own: an array of dictionaries "uniqueIdentifier", "domainIdentifier" (absent
// for none), "contentType", "title", "contentDescription", "metadataModificationDate",
// "keywords", "expirationDate".
//
// Each call reads the file on the background pool, drops the items that have expired, replaces
// those with a new item's identifier (a new one is appended), writes the file atomically and
// then hands the outcome to the completion on the main queue. Calls on one index run in the
// order they were made. Anything else at the path counts as empty and is replaced: the new file
// takes the path's place, so a link there is replaced itself and what it names is never touched.
// A regular file that is not wholly such a list (it does not parse, or holds an entry that is no
// item) is first moved aside to "<file>.damaged-<yyyyMMdd-HHmmss>", with a line in the system
// log; when it cannot be, it stays and the call fails.
class FileSearchableIndex : public SearchableIndex {
public:
    using Clock = std::function<QDateTime()>;

    // "$XDG_DATA_HOME/Lumivast/Lumivast Streaming/SearchableItems.plist".
    static QString defaultFilePath();

    FileSearchableIndex();
    explicit FileSearchableIndex(QString filePath, Clock now = &QDateTime::currentDateTimeUtc);

    void indexSearchableItems(const QList<SearchableItem>& items, Completion completion) override;

    // The items the file holds now, expired ones included; empty for no, an unreadable or a
    // not regular file.
    // Reads the disk: not for the main thread beyond tests.
    static QList<SearchableItem> readItems(const QString& filePath);

    const QString& filePath() const { return m_filePath; }

private:
    QString m_filePath;
    Clock m_now;
    // Runs the calls of this index one after the other, in order, on the pool.
    std::shared_ptr<SerialQueue> m_queue;
};

} // namespace lumivast::platform
