/*
 * Builds the detail page's popup menus and places a menu above the control that was pressed. A
 * menu is made empty, filled with disabled section titles and with entries that carry the object
 * they open, then returned to the caller, who owns it. What a choice does is left to the handlers
 * passed in, which read the carried object from the entry; the share menu alone wires its own
 * action. popUpAbove ends the caller's ownership, and the menu then lives until it closes.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailMenus.h"

#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

constexpr qreal kMenuItemHeight = 18;

// Section titles ("Reviews & Trailers") and provider names show their "&" as it is.
void addSectionTitle(QMenu& menu, const QString& title)
{
    std::unique_ptr<QAction> item = platform::makeMenuItem(platform::literalMenuText(title));
    item->setEnabled(false);
    // addAction only lists an action and takes no ownership. The parent is set first, so the menu
    // already owns the entry when release() lets go of it.
    item->setParent(&menu);
    menu.addAction(item.release());
}

// The object travels with its entry, so a handler needs no lookup by title or position, and a list
// that changes while the menu is open cannot shift what an entry opens.
template <class T>
void addEntry(QMenu& menu, const QString& title, T representedObject, const platform::MenuItemHandler& handler)
{
    std::unique_ptr<QAction> item = platform::makeMenuItem(platform::literalMenuText(title), handler);
    platform::setRepresentedObject(*item, std::move(representedObject));
    item->setParent(&menu);
    menu.addAction(item.release());
}

// Offers with the ids 8, 9, 8 leave 8 and 9: the second 8 is dropped even when its address differs
// from the first one's.
void appendOncePerProvider(QList<tavrin::OfferProvider>& list, const tavrin::OfferProvider& offer)
{
    const bool listed = std::any_of(list.cbegin(), list.cend(),
                                    [&](const tavrin::OfferProvider& other) { return other.id == offer.id; });
    if (!listed)
        list.append(offer);
}

void addOffers(QMenu& menu, const QString& title, const QList<tavrin::OfferProvider>& offers,
               const platform::MenuItemHandler& handler)
{
    addSectionTitle(menu, title);
    for (const tavrin::OfferProvider& offer : offers)
        addEntry(menu, offer.providerName, offer, handler);
}

std::unique_ptr<QMenu> makeMenu(const QString& title)
{
    auto menu = std::make_unique<QMenu>(title);
    menu->setObjectName(title);
    return menu;
}

} // namespace

void addOfferSections(QMenu& menu, const QList<tavrin::OfferProvider>& offerProviders,
                      const std::optional<MediaStreamingProvider>& watchNowProvider,
                      const platform::MenuItemHandler& handler)
{
    // Duplicates are looked for in each list separately, so a provider that both streams and sells
    // the title appears in both. Every offer type other than rentBuy counts as a stream.
    QList<tavrin::OfferProvider> rentBuy;
    QList<tavrin::OfferProvider> stream;
    for (const tavrin::OfferProvider& offer : offerProviders)
        appendOncePerProvider(offer.offerType == tavrin::OfferType::rentBuy ? rentBuy : stream, offer);

    if (!watchNowProvider) {
        addOffers(menu, QStringLiteral("Stream"), stream, handler);
        if (!rentBuy.isEmpty())
            addOffers(menu, QStringLiteral("Rent / Buy"), rentBuy, handler);
        return;
    }
    // This filter runs on lists that already hold one offer per provider. When the offer kept for
    // a provider is the one at the watch-now address, that provider leaves the list altogether.
    const auto atWatchNowAddress = [&](const tavrin::OfferProvider& offer) { return offer.url == watchNowProvider->mediaURL; };
    rentBuy.removeIf(atWatchNowAddress);
    stream.removeIf(atWatchNowAddress);
    if (!rentBuy.isEmpty())
        addOffers(menu, QStringLiteral("Rent / Buy"), rentBuy, handler);
    else if (!stream.isEmpty())
        addOffers(menu, QStringLiteral("Stream"), stream, handler);
}

std::unique_ptr<QMenu> makeOfferProvidersMenu(const MediasDetialViewControllerViewModel& viewModel,
                                              const MediaDetailMenuHandlers& handlers)
{
    std::unique_ptr<QMenu> menu = makeMenu(QStringLiteral("Offer Providers"));
    addOfferSections(*menu, viewModel.offerProviders(), viewModel.watchNowProvider(), handlers.offerProviderSelection);
    return menu;
}

std::unique_ptr<QMenu> makeAdditionalLinksMenu(const MediasDetialViewControllerViewModel& viewModel,
                                               const QList<MediaStreamingProvider>& additionalStreamingProviders,
                                               const MediaDetailMenuHandlers& handlers)
{
    std::unique_ptr<QMenu> menu = makeMenu(QStringLiteral("Additional Links"));
    if (!additionalStreamingProviders.isEmpty()) {
        addSectionTitle(*menu, QStringLiteral("Watch On"));
        for (const MediaStreamingProvider& provider : additionalStreamingProviders)
            addEntry(*menu, provider.providerName, provider, handlers.channelSelection);
    }
    addOfferSections(*menu, viewModel.offerProviders(), viewModel.watchNowProvider(), handlers.offerProviderSelection);

    // A null item ends the menu after the offer sections. The title goes in when at least one of
    // the two addresses exists, so it never stands over an empty section.
    if (const std::shared_ptr<const tavrin::MediaItem>& item = viewModel.mediaItem()) {
        const std::optional<platform::Url> imdb = item->imdbURL();
        const std::optional<platform::Url> detailPage = item->detailPageURL();
        if (imdb || detailPage)
            addSectionTitle(*menu, QStringLiteral("Reviews & Trailers"));
        if (imdb)
            addEntry(*menu, QStringLiteral("IMDB"), *imdb, handlers.imdbSelection);
        if (detailPage)
            addEntry(*menu, QStringLiteral("Just Watch"), *detailPage, handlers.justWatchSelection);
    }
    return menu;
}

std::unique_ptr<QMenu> makeShareMenu(const std::shared_ptr<platform::SharingServices>& services, const platform::Url& url)
{
    std::unique_ptr<QMenu> menu = makeMenu(QStringLiteral("Share"));
    // Without services the caller still gets a menu, an empty one, and needs no null check.
    if (!services)
        return menu;
    for (const platform::ShareService& service : services->sharingServicesForItems({url})) {
        // The address is captured by value because the menu outlives this call. The service is
        // read back from the chosen entry, and an entry that carries none does nothing.
        std::unique_ptr<QAction> item = makeSharingMenuItem(service, [url](QAction* chosen) {
            if (const auto* chosenService = platform::representedObject<platform::ShareService>(chosen))
                chosenService->perform({url});
        });
        item->setParent(menu.get());
        menu->addAction(item.release());
    }
    return menu;
}

// With y growing downwards, a negative y lies above the control: a control 100 wide and 3 entries
// give (50, -54).
QPointF offerMenuAnchor(QSizeF viewSize, int itemCount)
{
    return {viewSize.width() * 0.5, -(itemCount * kMenuItemHeight)};
}

// Zero entries are passed because only the anchor's x is wanted. A control 100 wide and a menu of
// 160 by 90 give x = 50 - 80 = -30 and y = -90, which puts the menu's bottom at 0.
QPoint offerMenuTopLeft(QSizeF viewSize, QSize menuSize)
{
    const QPointF anchor = offerMenuAnchor(viewSize, 0);
    return {int(std::lround(anchor.x() - menuSize.width() * 0.5)), -menuSize.height()};
}

void popUpAbove(std::unique_ptr<QMenu> menu, QWidget* view)
{
    // Without a control the menu is destroyed on return, as the parameter still owns it.
    if (!menu || !view)
        return;
    // popup() returns at once, while the menu is still open, so the menu has to outlive this
    // function: it is released here and deletes itself on closing.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // The menu has not been shown yet, so its size hint is used in place of its current size.
    shown->popup(view->mapToGlobal(offerMenuTopLeft(view->size(), shown->sizeHint())));
}

} // namespace lumivast
