#pragma once

#include "LumivastStreamingAppKit/core/LocalFilesService.h"

namespace lumivast::test {

// A local-files service with no folders, for code that only needs it to make file accessors:
// it stays at the top level, and its listing holds the add row alone.
class StubLocalFilesService : public LocalFilesService {
public:
    LocalFilesObservationCenter& onChangeObservationCenter() override { return m_center; }
    const QList<platform::Url>& selectedPath() const override { return m_selectedPath; }
    void setSelectedPath(const QList<platform::Url>&) override {}
    void saveBookmarkedFolders() override {}
    void loadBookmarkedFolders() override {}
    void addFolder() override {}
    void remove(const FileNode&) override {}
    QList<FileNode> itemsInCurrentFolder() override { return {FileNode::addFolder()}; }
    void listCurrentFolder(std::function<void(FolderListing)> completion) override
    {
        if (completion)
            completion({{}, {{FileNode::addFolder(), false, {}, {}}}});
    }

private:
    LocalFilesObservationCenter m_center;
    QList<platform::Url> m_selectedPath;
};

} // namespace lumivast::test
