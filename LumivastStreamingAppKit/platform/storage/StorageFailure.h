#pragma once

#include <QString>
#include <QVariantMap>

namespace lumivast::platform {

// What a store posts on the default notification centre when it could not keep what the user
// did (a full disk, a read-only folder, a file another program holds locked), so that the window
// can say so. The store keeps the work in memory and tries again; the window shows a problem
// once until it clears, and forgets it when the store posts that the problem is over.
struct StorageFailure {
    // userInfo: "store" (which store, as the user knows it: "Settings", "Channels and saved
    // titles"), "message" (what the user is told), and "cleared" true once a later write of that
    // store succeeded.
    static const QString& notificationName()
    {
        static const QString name = QStringLiteral("StorageFailureNotification");
        return name;
    }
    static QVariantMap userInfo(const QString& store, const QString& message, bool cleared = false)
    {
        return {{QStringLiteral("store"), store}, {QStringLiteral("message"), message},
                {QStringLiteral("cleared"), cleared}};
    }

    // What keeps a store from its file, told by what the user can do about it.
    enum class Problem {
        locked,       // another program holds the file: wait, or close that program
        diskFull,     // free some space
        notWritable,  // the folder (or the file in it) may not be written: its permissions
        diskError,    // the disk failed a read or write: check the disk
        readOnlyFile, // the store found its file read-only and leaves it so until the quit
        notReadable,  // the store may not read its file and leaves it as it is until the quit
        unreadable,   // the file could not be read, nor moved aside: left as it is until the quit
        other,        // anything else: the system's own words are given
    };
    // An errno value of a failed open, read, write, rename or fsync.
    static Problem problemOfFileError(int error);
    // An SQLite result code, primary or extended.
    static Problem problemOfSqliteCode(int code);

    // The user's words for a problem with the file at `path`: what happened and what they can
    // do, in one or two sentences. `detail` (the system's or the engine's words) is given only
    // where the words cannot say more (Problem::other). Problems of one folder read the same
    // whichever of its files met them, so that the window shows them once.
    static QString plainWords(Problem problem, const QString& path, const QString& detail = QString());
};

} // namespace lumivast::platform
