#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace lumivast::platform {

// What the program keeps of a folder the user chose, so that it finds the folder again in a
// later run. Linux has no grant that lends a program access: a grant here is a small versioned
// record of ours (the folder's absolute path with its device and inode numbers, as an XML
// property list), and "access" is whether the place can be read with the user's own rights.
namespace FolderGrants {

struct Resolved {
    // Absolute and clean, without a final "/" (except for "/" itself).
    QString path;
    // A folder is there, but another one than the grant was made for (another device or inode):
    // the grant should be made anew for it.
    bool isStale = false;
};

struct Failure {
    // Why, in a few words for a log line.
    QString description;
};

// The grant of the folder at `path` (made absolute); a Failure when no folder is there.
std::variant<QByteArray, Failure> make(const QString& path);

// Where a grant leads. Fails for bytes that are no grant of ours (another version included) and
// for a path where there is no folder now (nothing, or a file); reads the disk, starts no access.
std::variant<Resolved, Failure> resolve(const QByteArray& grant);

// The path a grant was made for, without looking at the disk; none for bytes that are no grant.
std::optional<QString> recordedPath(const QByteArray& grant);

// Whether the file or folder can be read now with the user's rights (a folder: listed).
bool canAccess(const QString& path);
// Starts access to a file or folder: true when it can be read now (canAccess()). Each start that returns
// true is counted for its path and is to be matched by one stopAccessing() of the same path.
// Any thread may call.
bool startAccessing(const QString& path);
// Ends one counted start of the path; a stop without a start changes nothing. The count is the
// path's, not the caller's: a caller whose start failed must not stop.
void stopAccessing(const QString& path);
// The starts of the path that no stop has matched yet.
int accessCount(const QString& path);

} // namespace FolderGrants

} // namespace lumivast::platform
