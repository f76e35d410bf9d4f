#pragma once

#include "LumivastStreamingAppKit/core/persistence/StoredLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumivast {

// Lists a run could not store, kept in a side file for a later start to take in.
struct UnsavedLists {
    StoredLists lists;
    // True when the run never read the database: its lists hold only what it added, to be laid
    // over the stored lists (mergedOver); false when they are the whole lists and stand in for
    // the stored ones.
    bool merge = false;
    // When they were kept, in milliseconds since 1970 (UTC): side files are taken in oldest first.
    qint64 keptAt = 0;

    friend bool operator==(const UnsavedLists&, const UnsavedLists&) = default;
};

// The side file's bytes: the magic "LVUS", the version, then the lists.
QByteArray encodeUnsavedLists(const UnsavedLists& unsaved);
// The header is checked before anything else, and every count and length against the bytes
// left, so that no content makes the reader reserve more than the file holds. None, with why
// in `problem`, for bytes that are no side file of a known version, or that are cut or run on.
std::optional<UnsavedLists> decodeUnsavedLists(const QByteArray& bytes, QString* problem = nullptr);

// How side files are reached on disk; tests put faults in.
struct UnsavedFileAccess {
    // Opens an existing file for reading, never through a link and never waiting for a FIFO's
    // writer: a descriptor, or -1 with errno set.
    std::function<int(const QString& path)> openForReading;
    // Puts `bytes` at `path` whole or not at all: a new file in the same folder (made, closed to
    // others, when missing), written and synced, then renamed over the path, so that a link
    // there is replaced, never followed. The error's words when it fails.
    std::function<std::optional<QString>(const QString& path, const QByteArray& bytes)> replace;

    static UnsavedFileAccess standard();
};

// What is found at a side file's path.
struct UnsavedFileRead {
    enum class State {
        absent,     // nothing there
        taken,      // a side file, read: `unsaved`
        refused,    // not a regular file of this user (a link, a folder, a FIFO...): left as it is
        unreadable, // a file of this user that cannot be read, or holds no side file
    };
    State state = State::absent;
    std::optional<UnsavedLists> unsaved;
    // Why it was refused or could not be read, as words that follow "it": "is a symbolic link".
    QString problem;
};

// Looks at the path without following a link (lstat) and reads only a regular file of this
// user, of a size a side file can have.
UnsavedFileRead readUnsavedFile(const QString& path, const UnsavedFileAccess& access);

// Where a database's side files go, in order of preference: "<database>.unsaved" beside it,
// then, for when the database's folder cannot take it (read-only, or something that is no side
// file is in the way), a file named after the database's path in each fallback folder.
QStringList unsavedFilePaths(const QString& databasePath, const QStringList& fallbackFolders);

// The user's state folder ("$XDG_STATE_HOME/Lumivast/Lumivast Streaming", "~/.local/state/…"
// when that is not set) and the program's runtime folder ("$XDG_RUNTIME_DIR/lumivast-streaming",
// else "/tmp/lumivast-streaming-<uid>"), worked out without touching the disk.
QStringList standardUnsavedFallbackFolders();

} // namespace lumivast
