#pragma once

#include "LumivastStreamingAppKit/core/LocalFilesService.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumivast {

// What a listing needs of the service, copied on the main thread so that the listing itself
// can run on any thread.
struct LocalFilesSnapshot {
    struct Grant {
        // Identifies the stored entry; not read while listing.
        std::shared_ptr<const BookmarkedFolder> folder;
        std::optional<platform::Url> url;
        QByteArray data;
    };
    QList<platform::Url> selectedPath;
    QList<Grant> grants;
};

struct LocalFilesListingResult {
    QList<FileListingEntry> entries;
    // The lines to print for what went wrong, in order.
    QStringList printedLines;
};

// The rows of the snapshot's position. Any thread may call.
//
// Top level: every resolved granted folder that can be read, in stored order; then, as missing
// rows, the granted folders that did not resolve or cannot be read, in stored order; then the
// add row.
// Inside a folder: the back row, then one level of the folder shown: never a name that starts
// with ".", every folder (a link to one counts), and other entries only when their last suffix,
// lower-cased, is one of playableMediaExtensions(). Folders come first; then names are in the
// order of the code points of their composed (NFC) forms, so capitals come before small letters
// and canonically equal names are equal. Access to the root folder is started before the read
// ("Could not start accessing bookmark <folder shown>" when it fails; the read goes on) and
// stopped after it. A folder that cannot be read prints why and leaves the back row alone.
//
// With `withIconNames`, each row gets the icon theme's names of its type.
LocalFilesListingResult listLocalFiles(const LocalFilesSnapshot& snapshot, bool withIconNames);

// The text a missing granted folder is shown by: the last name its grant or its resolved
// location tells; empty when neither does.
QString lastKnownFolderName(const LocalFilesSnapshot::Grant& grant);

} // namespace lumivast
