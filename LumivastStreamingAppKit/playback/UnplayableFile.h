#pragma once

#include <QString>

namespace lumivast {

// Why a local file did not play, as its file shows it.
enum class UnplayableFile {
    missing,    // nothing at its path
    unreadable, // there, but it cannot be read (a folder, a device, no permission)
    empty,      // 0 bytes
    damaged,    // it reads, but nothing in it plays (truncated, not a video)
};

// Looks at the file: any thread, since a disk that is not connected may take long to say so.
// `why` gets the system's words for an unreadable file.
UnplayableFile unplayableFile(const QString& path, QString* why = nullptr);
// What the player shows over its video for a file that does not play, e.g.
//   "“clip.mp4” cannot be played.\nThe file is empty."
QString unplayableFileMessage(const QString& fileName, UnplayableFile reason, const QString& why = {});

} // namespace lumivast
