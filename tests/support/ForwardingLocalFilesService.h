/*
 * Lets a test intercept chosen calls on a file service while the others reach the wrapped one. The
 * observation center and the selected path are the wrapped service's own, returned by reference,
 * so this layer holds no state that could drift from it. Calls the wrapped service makes on itself
 * do not come back through here.
 */
#pragma once

#include "LumivastStreamingAppKit/core/LocalFilesService.h"

#include <memory>

namespace lumivast::test {

// Passes every call on to a real service; a subclass takes over the calls it watches.
class ForwardingLocalFilesService : public LocalFilesService {
public:
    // Must not be null: every forwarded call dereferences it unchecked.
    explicit ForwardingLocalFilesService(std::shared_ptr<LocalFilesService> inner) : m_inner(std::move(inner)) {}

    LocalFilesObservationCenter& onChangeObservationCenter() override { return m_inner->onChangeObservationCenter(); }
    const QList<platform::Url>& selectedPath() const override { return m_inner->selectedPath(); }
    void setSelectedPath(const QList<platform::Url>& path) override { m_inner->setSelectedPath(path); }
    void saveBookmarkedFolders() override { m_inner->saveBookmarkedFolders(); }
    void loadBookmarkedFolders() override { m_inner->loadBookmarkedFolders(); }
    void addFolder() override { m_inner->addFolder(); }
    void remove(const FileNode& node) override { m_inner->remove(node); }
    QList<FileNode> itemsInCurrentFolder() override { return m_inner->itemsInCurrentFolder(); }
    void listCurrentFolder(std::function<void(FolderListing)> completion) override
    {
        m_inner->listCurrentFolder(std::move(completion));
    }

protected:
    // Lets an override continue with the real call.
    LocalFilesService& inner() const { return *m_inner; }

private:
    std::shared_ptr<LocalFilesService> m_inner;
};

} // namespace lumivast::test
