#pragma once

#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QString>

namespace lumivast {

// Where a row's delete button goes: the list's view model.
class FileCollectionViewItemViewModelDelegate : public platform::WeaklyReferenced<FileCollectionViewItemViewModelDelegate> {
public:
    virtual ~FileCollectionViewItemViewModelDelegate() = default;

    virtual void removeNode(const FileNode& node) = 0;
};

// The picture of a row: an icon of the desktop's theme by name (the exact one, then the generic
// one) with an image asset of ours where the theme has neither, or only an asset.
struct FileRowIcon {
    QString themeName;
    QString genericThemeName;
    QString assetName;
    // Drawn dimmed (a folder that is not available).
    bool isDimmed = false;

    bool operator==(const FileRowIcon&) const = default;
};

// What one shown row of the local files browser says, made for it when it is drawn. Main thread
// only.
class FileCollectionViewItemViewModel {
public:
    static inline const QString addFolderTitle = QStringLiteral("Add Folder");
    static inline const QString notAvailableText = QStringLiteral("Not available");
    // The name of a missing folder whose grant tells none.
    static inline const QString unknownFolderTitle = QStringLiteral("Unknown folder");

    FileCollectionViewItemViewModel(FileListingEntry entry, platform::Property<EditMode> editMode,
                                    platform::WeakReference<FileCollectionViewItemViewModelDelegate> delegate)
        : m_entry(std::move(entry)), m_editMode(std::move(editMode)), m_delegate(std::move(delegate))
    {
    }

    const FileNode& node() const { return m_entry.node; }
    const platform::Property<EditMode>& editMode() const { return m_editMode; }

    // A granted folder at the top level (a folder that is its own root), or a missing one.
    bool isRemovableFolder() const;
    bool isMissing() const { return m_entry.node.asMissing() != nullptr; }
    // A file or folder: its name; the back row: the name of the folder shown; "Add Folder"; a
    // missing folder: its last known name.
    QString title() const;
    // "Not available" for a missing folder; empty otherwise.
    QString detail() const;
    // Files and folders: the theme's icon of their type (our folder or video image without
    // one); the back row "back_arrow"; the add row "add"; a missing folder our folder, dimmed.
    FileRowIcon icon() const;
    // Folders carry an arrow; every other row none.
    bool showsDisclosureIndicator() const;
    // Only in edit mode, and only on removable folders.
    bool showsDeleteButton() const;

    // The delete button: the delegate removes the row's node.
    void deleteButtonClicked() const;

private:
    FileListingEntry m_entry;
    platform::Property<EditMode> m_editMode;
    platform::WeakReference<FileCollectionViewItemViewModelDelegate> m_delegate;
};

} // namespace lumivast
