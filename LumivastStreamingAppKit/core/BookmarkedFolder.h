#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace lumivast {

// One folder the user granted, as kept under "folderBookmarks": the grant's bytes and the
// attributes stored with them.
struct BookmarkedFolder {
    // Where the grant leads; none until it is resolved, and for good when it does not resolve.
    std::optional<platform::Url> url;
    // The grant (platform::FolderGrants); empty for a folder added and not saved yet.
    QByteArray data;
    // Whether new grant bytes must be made from url at the next save: for a folder just added
    // and for one whose grant resolved stale.
    bool needsSave = true;
    QVariantMap attributes;

    // A stored entry: "data" holding at least one byte and "attributes" holding a dictionary;
    // none for anything else. It needs no save.
    static std::optional<BookmarkedFolder> fromDictionary(const QVariantMap& dictionary);
    // The stored form: exactly "data" and "attributes".
    QVariantMap dictionary() const;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BookmarkedFolder)

} // namespace lumivast
