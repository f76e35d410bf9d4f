#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <memory>
#include <variant>

namespace lumivast {

struct BookmarkedFolder;

// One row of a listing of the granted folders.
class FileNode {
public:
    // A file or folder, and the granted folder it is reached through (the first folder of the
    // browsing path). A granted folder at the top level is its own root.
    struct Item {
        platform::Url item;
        platform::Url root;
        bool operator==(const Item&) const = default;
    };
    // Leads one level up; `folder` is the folder shown.
    struct Parent {
        platform::Url folder;
        bool operator==(const Parent&) const = default;
    };
    // Starts adding a granted folder.
    struct AddFolder {
        bool operator==(const AddFolder&) const = default;
    };
    // A granted folder that cannot be shown: its grant does not resolve (the folder is gone or
    // was renamed) or the folder cannot be read. Equal only for the same stored entry.
    struct Missing {
        std::shared_ptr<const BookmarkedFolder> folder;
        // The last name known for it; empty when the grant tells none.
        QString name;
        bool operator==(const Missing& other) const { return folder == other.folder; }
    };

    static FileNode url(platform::Url item, platform::Url root) { return FileNode(Item{std::move(item), std::move(root)}); }
    static FileNode parent(platform::Url folder) { return FileNode(Parent{std::move(folder)}); }
    static FileNode addFolder() { return FileNode(AddFolder{}); }
    static FileNode missing(std::shared_ptr<const BookmarkedFolder> folder, QString name)
    {
        return FileNode(Missing{std::move(folder), std::move(name)});
    }

    const Item* asItem() const { return std::get_if<Item>(&m_value); }
    const Parent* asParent() const { return std::get_if<Parent>(&m_value); }
    bool isAddFolder() const { return std::holds_alternative<AddFolder>(m_value); }
    const Missing* asMissing() const { return std::get_if<Missing>(&m_value); }

    bool operator==(const FileNode&) const = default;

private:
    explicit FileNode(std::variant<Item, Parent, AddFolder, Missing> value) : m_value(std::move(value)) {}
    std::variant<Item, Parent, AddFolder, Missing> m_value;
};

} // namespace lumivast
