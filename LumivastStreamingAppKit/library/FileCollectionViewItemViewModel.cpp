/*
 * Turns one listing entry into what its row shows: texts, icon, arrow and delete button, each
 * worked out from the kind of node the entry holds. Nothing is cached, so the delete button
 * follows the edit mode's value at the time of asking. A delete click goes to the weakly held
 * delegate and is dropped when that is gone.
 */
#include "LumivastStreamingAppKit/library/FileCollectionViewItemViewModel.h"

namespace lumivast {

bool FileCollectionViewItemViewModel::isRemovableFolder() const
{
    if (isMissing())
        return true;
    const FileNode::Item* item = m_entry.node.asItem();
    // A folder inside a granted one has an item that differs from its root, so it is not
    // removable; a file is refused by isDirectory even where the two match.
    return item && m_entry.isDirectory && item->item == item->root;
}

QString FileCollectionViewItemViewModel::title() const
{
    if (const FileNode::Item* item = m_entry.node.asItem())
        return item->item.lastPathComponent();
    if (const FileNode::Parent* parent = m_entry.node.asParent())
        return parent->folder.lastPathComponent();
    if (const FileNode::Missing* missing = m_entry.node.asMissing())
        return missing->name.isEmpty() ? unknownFolderTitle : missing->name;
    // Whatever is neither item, parent nor missing counts as the add row. icon() ends the same
    // way, so a new kind of node needs a case in both.
    return addFolderTitle;
}

QString FileCollectionViewItemViewModel::detail() const
{
    return isMissing() ? notAvailableText : QString();
}

FileRowIcon FileCollectionViewItemViewModel::icon() const
{
    if (m_entry.node.asItem()) {
        const QString asset = m_entry.isDirectory ? QStringLiteral("folder_icon_tintable") : QStringLiteral("video_file");
        return {m_entry.iconName, m_entry.genericIconName, asset, false};
    }
    if (m_entry.node.asParent())
        return {{}, {}, QStringLiteral("back_arrow"), false};
    if (isMissing())
        return {{}, {}, QStringLiteral("folder_icon_tintable"), true};
    return {{}, {}, QStringLiteral("add"), false};
}

bool FileCollectionViewItemViewModel::showsDisclosureIndicator() const
{
    return m_entry.node.asItem() && m_entry.isDirectory;
}

bool FileCollectionViewItemViewModel::showsDeleteButton() const
{
    return m_editMode.value() == EditMode::on && isRemovableFolder();
}

void FileCollectionViewItemViewModel::deleteButtonClicked() const
{
    if (FileCollectionViewItemViewModelDelegate* delegate = m_delegate.get())
        delegate->removeNode(m_entry.node);
}

} // namespace lumivast
