#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumivast {

class SiteService;

// Sharing services that the main menus leave out, by name: the compose-email, compose-message
// and desktop-picture services, and two share extensions of no use here.
const QStringList& mainMenuSharingExclusions();
// Sharing services that the in-app browser's menu leaves out, by name.
const QStringList& inAppBrowserSharingExclusions();

// The text between the first "[" and the first "]" of a sharing service's description; none
// when either bracket is missing or the first "]" comes before the first "[".
std::optional<QString> sharingServiceNameFromDescription(const QString& description);

// An entry for the service: its title and image, no key equivalent, the service as represented
// object; choosing it runs the handler.
std::unique_ptr<QAction> makeSharingMenuItem(const platform::ShareService& service, platform::MenuItemHandler handler);

// The compose-message entry, then the compose-email entry, each only when the desktop offers
// that service.
platform::MenuItems preferredSharingMenuItems(const platform::SharingServices& services,
                                              const platform::MenuItemHandler& handler);
// An entry for each service offered for the items, in the desktop's order, except those whose
// described name is in mainMenuSharingExclusions() and those whose description names none.
platform::MenuItems filteredSharingItemsForMainMenu(const platform::SharingServices& services,
                                                    const QList<platform::Url>& items,
                                                    const platform::MenuItemHandler& handler);
// A menu titled "SharingMenu" with the same filtering by inAppBrowserSharingExclusions().
std::unique_ptr<QMenu> filteredSharingMenuForInAppBrowser(const platform::SharingServices& services,
                                                          const QList<platform::Url>& items,
                                                          const platform::MenuItemHandler& handler);

// A menu titled "Menu": the copy entry given, with the image "copyLink"; the compose-message and
// compose-email entries; a separator; the filtered entries for the address. The services' entries
// run the share handler.
std::unique_ptr<QMenu> makeAddressShareMenu(std::unique_ptr<QAction> copyItem, const platform::SharingServices* services,
                                            const platform::Url& address, const platform::MenuItemHandler& share);

// Shares the page a main window shows. One per main window. Main thread only.
class SharingService {
public:
    virtual ~SharingService() = default;

    // "Copy URL", whether or not a page is shown.
    virtual std::unique_ptr<QAction> copyURLMenuItem() = 0;
    // The filtered sharing entries for the page's address; none without a page.
    virtual platform::MenuItems shareMenuItems() = 0;
    // Shares the page's address through the entry's service; nothing without a page or when the
    // entry carries no sharing service.
    virtual void handleShareWithItem(const QAction* item) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, SharingService)

// The page is the site service's selectedNavigationFullURL(). The entries it makes hold the
// service weakly: chosen after the service is gone, they do nothing.
class BaseSharingService : public SharingService {
public:
    // On the desktop's sharing services.
    explicit BaseSharingService(std::shared_ptr<SiteService> siteService);
    BaseSharingService(std::shared_ptr<SiteService> siteService, std::shared_ptr<platform::SharingServices> sharingServices);
    BaseSharingService(const BaseSharingService&) = delete;
    BaseSharingService& operator=(const BaseSharingService&) = delete;

    // Image "copyLink"; choosing it runs copyURL().
    std::unique_ptr<QAction> copyURLMenuItem() override;
    platform::MenuItems shareMenuItems() override;
    void handleShareWithItem(const QAction* item) override;

    // Puts the page's address on the clipboard; leaves it alone without a page.
    void copyURL();

    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    const std::shared_ptr<platform::SharingServices>& sharingServices() const { return m_sharingServices; }

    // Runs the service's handleShareWithItem() while the service exists.
    platform::MenuItemHandler shareHandler() const;

private:
    std::optional<platform::Url> currentAddress() const;

    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<platform::SharingServices> m_sharingServices;
    std::shared_ptr<BaseSharingService*> m_self = std::make_shared<BaseSharingService*>(this);
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseSharingService)

} // namespace lumivast
