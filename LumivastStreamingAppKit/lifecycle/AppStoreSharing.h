#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <optional>

namespace lumivast {

// The main menu's Share submenu, which shares the application's App Store page, and its two
// actions. The page comes from the AppProperties that the resolver holds at each use; without
// them or without a page, every operation leaves things as they are. Main thread only.
class AppStoreSharing {
public:
    // On the process-wide container and the desktop's sharing services.
    AppStoreSharing();
    AppStoreSharing(std::shared_ptr<di::Resolver> resolver, std::shared_ptr<platform::SharingServices> sharingServices);
    AppStoreSharing(const AppStoreSharing&) = delete;
    AppStoreSharing& operator=(const AppStoreSharing&) = delete;

    // A new submenu titled "Menu": "Copy App Store Link" (image "copyLink"), the preferred
    // sharing entries, a separator and the filtered sharing entries for the page. None without
    // a page.
    std::unique_ptr<QMenu> makeShareMenu();
    // Gives the entry a new submenu (the old one is deleted); nothing without a page.
    void updateShareMenu(QAction& shareMenuItem);

    // Puts the page's address on the clipboard.
    void copyAppStoreLink();
    // Writes a description of the entry to standard output, then shares the page through the
    // entry's sharing service, when it carries one.
    void handleShareWithItem(const QAction* item);

private:
    std::optional<platform::Url> appStoreURL() const;

    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<platform::SharingServices> m_sharingServices;
    // The entries of a menu hold it weakly.
    std::shared_ptr<AppStoreSharing*> m_self = std::make_shared<AppStoreSharing*>(this);
};

} // namespace lumivast
