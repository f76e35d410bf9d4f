#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

// One channel row as the file holds it.
struct StoredChannelRow {
    QString id;
    QString name;
    qint64 index = 0;
    QString urlString;
    std::optional<QByteArray> iconImageData;

    friend bool operator==(const StoredChannelRow&, const StoredChannelRow&) = default;
};

// One saved-media row as the file holds it; "dateSaved" in milliseconds since 1970 (UTC).
struct StoredMediaItemRow {
    QString id;
    QString title;
    QString posterUrlString;
    qint64 dateSaved = 0;

    friend bool operator==(const StoredMediaItemRow&, const StoredMediaItemRow&) = default;
};

// Everything the program keeps in the file: every channel row in the order the file reads them
// (by index, the older row first on equal indexes), those whose address cannot be read back
// too; saved items newest first.
struct StoredLists {
    QList<StoredChannelRow> channels;
    QList<StoredMediaItemRow> mediaItems;

    friend bool operator==(const StoredLists&, const StoredLists&) = default;
};

// Adds a new channel row as a new record of the file: its index is the count of every record
// before it (readable or not), and it takes its place in reading order behind every row whose
// index is not larger. The rows already there keep their indexes.
void appendChannelRow(QList<StoredChannelRow>& rows, StoredChannelRow row);
// Puts the rows in the order the file reads them: by index, the older row first on equal ones.
void sortChannelRowsByIndex(QList<StoredChannelRow>& rows);

// The lists of a session that never read the file, laid over what the file holds: the file's
// channels keep their indexes and the session's new ones are added behind them as
// appendChannelRow() adds them; the session's saved items come before the file's.
StoredLists mergedOver(const StoredLists& stored, const StoredLists& session);

} // namespace lumivast
