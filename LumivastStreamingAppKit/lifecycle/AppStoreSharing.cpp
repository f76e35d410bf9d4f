/*
 * Builds a share submenu for the application's App Store page and carries out what its entries
 * ask. Copying and sharing each look the page up again through appStoreURL() when they are
 * triggered, instead of keeping the one the menu was built with. A menu may outlive this object,
 * as its entries reach back to it only weakly.
 */
#include "LumivastStreamingAppKit/lifecycle/AppStoreSharing.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/platform/desktop/Pasteboard.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

namespace {

QString menuItemDescription(const QAction* item)
{
    if (!item)
        return QStringLiteral("<MenuItem: none>");
    const platform::ShareService* service = platform::representedObject<platform::ShareService>(item);
    // Both values go in through one arg() call, so an entry text that itself contains "%2" is left
    // as it stands.
    return QStringLiteral("<MenuItem: %1%2>").arg(item->text(), service ? QStringLiteral(" ") + service->description() : QString());
}

} // namespace

AppStoreSharing::AppStoreSharing()
    : AppStoreSharing(sharedMainContainer(), std::make_shared<platform::DesktopSharingServices>())
{
}

AppStoreSharing::AppStoreSharing(std::shared_ptr<di::Resolver> resolver,
                                 std::shared_ptr<platform::SharingServices> sharingServices)
    : m_resolver(std::move(resolver)), m_sharingServices(std::move(sharingServices))
{
}

std::unique_ptr<QMenu> AppStoreSharing::makeShareMenu()
{
    const std::optional<platform::Url> page = appStoreURL();
    if (!page)
        return nullptr;
    // The weak pointer watches a small holder of `this` that m_self owns. Once the object is
    // destroyed, lock() fails and the entry does nothing.
    std::weak_ptr<AppStoreSharing*> weakSelf = m_self;
    const platform::MenuItemHandler share = [weakSelf](QAction* item) {
        if (const auto self = weakSelf.lock())
            (*self)->handleShareWithItem(item);
    };

    return makeAddressShareMenu(platform::makeMenuItem(QStringLiteral("Copy App Store Link"),
                                                       [weakSelf](QAction*) {
                                                           if (const auto self = weakSelf.lock())
                                                               (*self)->copyAppStoreLink();
                                                       }),
                                m_sharingServices.get(), *page, share);
}

void AppStoreSharing::updateShareMenu(QAction& shareMenuItem)
{
    if (std::unique_ptr<QMenu> menu = makeShareMenu())
        platform::setOwnedSubmenu(shareMenuItem, std::move(menu));
}

void AppStoreSharing::copyAppStoreLink()
{
    if (const std::optional<platform::Url> page = appStoreURL())
        platform::writeAddressToPasteboard(*page);
}

void AppStoreSharing::handleShareWithItem(const QAction* item)
{
    const std::optional<platform::Url> page = appStoreURL();
    if (!page)
        return;
    // The line is written before the service runs, and also for an entry that carries none.
    platform::standardOutput(menuItemDescription(item));
    if (const platform::ShareService* service = platform::representedObject<platform::ShareService>(item))
        service->perform({*page});
}

// A missing resolver, missing properties and properties without a page all come out as an empty
// optional, so callers need one check.
std::optional<platform::Url> AppStoreSharing::appStoreURL() const
{
    const std::shared_ptr<AppProperties> properties = m_resolver ? m_resolver->require<AppProperties>() : nullptr;
    return properties ? properties->appStoreURL() : std::nullopt;
}

} // namespace lumivast
