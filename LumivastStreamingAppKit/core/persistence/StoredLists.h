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

// Everything the program keeps in the file: channels in list order, saved items newest first.
struct StoredLists {
    QList<StoredChannelRow> channels;
    QList<StoredMediaItemRow> mediaItems;

    friend bool operator==(const StoredLists&, const StoredLists&) = default;
};

// The lists of a session that never read the file, laid over what the file holds: the file's
// channels first, then the session's new ones; the session's saved items before the file's.
// Channel indexes are the positions in the merged list.
StoredLists mergedOver(const StoredLists& stored, const StoredLists& session);

} // namespace lumivast
