/*
 * Builds the sharing menus and carries out their entries. The free functions turn the desktop's
 * sharing services into menu entries, filtered by the name found in each service's description,
 * and store the service in its entry. BaseSharingService supplies the address from the site
 * service and a handler that leads back to handleShareWithItem(), where the stored service is
 * taken out and run. Its entries can outlive it, so their handlers reach it through a weak
 * pointer.
 */
#include "LumivastStreamingAppKit/core/SharingService.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/desktop/Pasteboard.h"

namespace lumivast {

namespace {

constexpr char kRemindersShareExtension[] = "com.apple.reminders.RemindersShareExtension";
constexpr char kSimulatorShareExtension[] = "com.apple.iphonesimulator.ShareExtension";

platform::MenuItems filteredSharingItems(const platform::SharingServices& services, const QList<platform::Url>& items,
                                         const platform::MenuItemHandler& handler, const QStringList& exclusions)
{
    platform::MenuItems entries;
    for (const platform::ShareService& service : services.sharingServicesForItems(items)) {
        // The description is the source of the name that the exclusion lists are compared with,
        // exactly and with case. A service without a bracketed name is left out, since it cannot
        // be checked against them.
        const std::optional<QString> name = sharingServiceNameFromDescription(service.description());
        if (!name || exclusions.contains(*name))
            continue;
        entries.push_back(makeSharingMenuItem(service, handler));
    }
    return entries;
}

} // namespace

const QStringList& mainMenuSharingExclusions()
{
    // Compose-message and compose-email are listed here because makeAddressShareMenu() places them
    // above the separator through preferredSharingMenuItems(); without the exclusion they could
    // appear twice in that menu.
    static const QStringList names{
        QString::fromLatin1(platform::kSharingServiceNameComposeEmail),
        QString::fromLatin1(platform::kSharingServiceNameComposeMessage),
        QString::fromLatin1(platform::kSharingServiceNameUseAsDesktopPicture),
        QString::fromLatin1(kRemindersShareExtension),
        QString::fromLatin1(kSimulatorShareExtension),
    };
    return names;
}

const QStringList& inAppBrowserSharingExclusions()
{
    static const QStringList names{
        QString::fromLatin1(platform::kSharingServiceNameAddToReadingList),
        QString::fromLatin1(kRemindersShareExtension),
        QString::fromLatin1(kSimulatorShareExtension),
    };
    return names;
}

std::optional<QString> sharingServiceNameFromDescription(const QString& description)
{
    const qsizetype open = description.indexOf(QLatin1Char('['));
    const qsizetype close = description.indexOf(QLatin1Char(']'));
    // In "Mail [compose]" the brackets are at 5 and 13, so the result is the 7 characters from 6,
    // "compose". "a] [b]" gives nothing because its first "]" comes first, and "[]" gives an empty
    // name, which still counts as a name.
    if (open < 0 || close < 0 || close < open)
        return std::nullopt;
    return description.mid(open + 1, close - open - 1);
}

std::unique_ptr<QAction> makeSharingMenuItem(const platform::ShareService& service, platform::MenuItemHandler handler)
{
    std::unique_ptr<QAction> item = platform::makeMenuItem(service.title(), std::move(handler));
    item->setIcon(service.image());
    // handleShareWithItem() finds the service through this object; an entry without it does
    // nothing when chosen.
    platform::setRepresentedObject(*item, service);
    return item;
}

platform::MenuItems preferredSharingMenuItems(const platform::SharingServices& services,
                                              const platform::MenuItemHandler& handler)
{
    platform::MenuItems entries;
    // The order of this list is the order in the menu.
    for (const char* name : {platform::kSharingServiceNameComposeMessage, platform::kSharingServiceNameComposeEmail}) {
        if (const std::optional<platform::ShareService> service = services.sharingServiceNamed(QString::fromLatin1(name)))
            entries.push_back(makeSharingMenuItem(*service, handler));
    }
    return entries;
}

platform::MenuItems filteredSharingItemsForMainMenu(const platform::SharingServices& services,
                                                    const QList<platform::Url>& items,
                                                    const platform::MenuItemHandler& handler)
{
    return filteredSharingItems(services, items, handler, mainMenuSharingExclusions());
}

std::unique_ptr<QMenu> filteredSharingMenuForInAppBrowser(const platform::SharingServices& services,
                                                          const QList<platform::Url>& items,
                                                          const platform::MenuItemHandler& handler)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("SharingMenu"));
    platform::addMenuItems(*menu, filteredSharingItems(services, items, handler, inAppBrowserSharingExclusions()));
    return menu;
}

BaseSharingService::BaseSharingService(std::shared_ptr<SiteService> siteService)
    : BaseSharingService(std::move(siteService), std::make_shared<platform::DesktopSharingServices>())
{
}

BaseSharingService::BaseSharingService(std::shared_ptr<SiteService> siteService,
                                       std::shared_ptr<platform::SharingServices> sharingServices)
    : m_siteService(std::move(siteService)), m_sharingServices(std::move(sharingServices))
{
}

std::unique_ptr<QAction> BaseSharingService::copyURLMenuItem()
{
    // The weak pointer watches m_self, a small holder of the object's address that the object
    // owns. Once the service is destroyed, lock() fails and the action does nothing. Capturing
    // "this" instead would leave a dangling pointer in a menu that is still open.
    std::weak_ptr<BaseSharingService*> weakSelf = m_self;
    std::unique_ptr<QAction> item = platform::makeMenuItem(QStringLiteral("Copy URL"), [weakSelf](QAction*) {
        if (const auto self = weakSelf.lock())
            (*self)->copyURL();
    });
    platform::setImageAsset(*item, QStringLiteral("copyLink"), QStringLiteral("edit-copy"));
    return item;
}

platform::MenuItems BaseSharingService::shareMenuItems()
{
    const std::optional<platform::Url> address = currentAddress();
    // Either shared pointer may be null: currentAddress() covers the site service, this test the
    // sharing services.
    if (!address || !m_sharingServices)
        return {};
    return filteredSharingItemsForMainMenu(*m_sharingServices, {*address}, shareHandler());
}

void BaseSharingService::handleShareWithItem(const QAction* item)
{
    // The address is read again at the moment of choosing. If the page changed after the menu was
    // built, the new page is shared, not the one the entries were filtered for.
    const std::optional<platform::Url> address = currentAddress();
    // The lookup gives a null pointer for an entry that carries no service, which the test below
    // relies on.
    const platform::ShareService* service = platform::representedObject<platform::ShareService>(item);
    if (address && service)
        service->perform({*address});
}

void BaseSharingService::copyURL()
{
    if (const std::optional<platform::Url> address = currentAddress())
        platform::writeAddressToPasteboard(*address);
}

platform::MenuItemHandler BaseSharingService::shareHandler() const
{
    // The same guard as in copyURLMenuItem(). The lock keeps the holder alive, not the service, so
    // this works because menus and service stay on the main thread.
    std::weak_ptr<BaseSharingService*> weakSelf = m_self;
    return [weakSelf](QAction* item) {
        if (const auto self = weakSelf.lock())
            (*self)->handleShareWithItem(item);
    };
}

std::optional<platform::Url> BaseSharingService::currentAddress() const
{
    // Without a site service there is no page, so sharing and copying both turn into no-ops.
    return m_siteService ? m_siteService->selectedNavigationFullURL() : std::nullopt;
}

std::unique_ptr<QMenu> makeAddressShareMenu(std::unique_ptr<QAction> copyItem, const platform::SharingServices* services,
                                            const platform::Url& address, const platform::MenuItemHandler& share)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Menu"));
    platform::MenuItems items;
    // The copy entry is dereferenced at once, so the caller must pass one. Its image is set here,
    // whatever it had before.
    platform::setImageAsset(*copyItem, QStringLiteral("copyLink"), QStringLiteral("edit-copy"));
    items.push_back(std::move(copyItem));
    // The services may be null; the menu then holds the copy entry and the separator.
    if (services) {
        // The entries are move-only, so they are taken by reference and moved out of the temporary
        // list, which lives until the loop ends.
        for (std::unique_ptr<QAction>& item : preferredSharingMenuItems(*services, share))
            items.push_back(std::move(item));
    }
    items.push_back(platform::makeSeparatorItem());
    if (services) {
        for (std::unique_ptr<QAction>& item : filteredSharingItemsForMainMenu(*services, {address}, share))
            items.push_back(std::move(item));
    }
    platform::addMenuItems(*menu, std::move(items));
    return menu;
}

} // namespace lumivast
