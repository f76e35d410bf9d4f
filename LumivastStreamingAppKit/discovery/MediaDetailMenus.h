#pragma once

#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include <QMenu>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>

#include <memory>
#include <optional>

namespace lumivast {

// What choosing an entry of the detail's menus runs, by kind of entry. Each gets the entry, whose
// represented object is what it opens: a tavrin::OfferProvider, a MediaStreamingProvider, or the
// platform::Url of the IMDb or catalogue page.
struct MediaDetailMenuHandlers {
    platform::MenuItemHandler offerProviderSelection;
    platform::MenuItemHandler channelSelection;
    platform::MenuItemHandler imdbSelection;
    platform::MenuItemHandler justWatchSelection;
};

// The offer sections of both menus. Offers are split, in their order, into subscriptions
// ("Stream") and rent/buy offers ("Rent / Buy"), each provider (by id) listed once per kind with
// its first offer; offers at the watch-now provider's address are left out. Section titles are
// disabled entries.
// - Without a watch-now provider: "Stream" and its entries (the title even when it has none),
//   then "Rent / Buy" and its entries when there are any.
// - With one: only "Rent / Buy" when it has entries, else only "Stream" when that has entries,
//   else nothing (the main button already opens the first subscription).
// Each entry is titled with the provider's name and runs `handler`.
void addOfferSections(QMenu& menu, const QList<tavrin::OfferProvider>& offerProviders,
                      const std::optional<MediaStreamingProvider>& watchNowProvider,
                      const platform::MenuItemHandler& handler);

// "Offer Providers": the offer sections alone (the main button when no channel serves the title).
std::unique_ptr<QMenu> makeOfferProvidersMenu(const MediasDetialViewControllerViewModel& viewModel,
                                              const MediaDetailMenuHandlers& handlers);

// "Additional Links": "Watch On" with one entry per further channel provider (when there are
// any), the offer sections, then - when the loaded title has an IMDb page or a catalogue page -
// "Reviews & Trailers" followed by "IMDB" and "Just Watch", each when the title has that page.
std::unique_ptr<QMenu> makeAdditionalLinksMenu(const MediasDetialViewControllerViewModel& viewModel,
                                               const QList<MediaStreamingProvider>& additionalStreamingProviders,
                                               const MediaDetailMenuHandlers& handlers);

// The desktop's sharing services for the address, one entry each in their order; choosing one
// shares the address through it. Empty when no service takes it.
std::unique_ptr<QMenu> makeShareMenu(const std::shared_ptr<platform::SharingServices>& services, const platform::Url& url);

// Where the menu is anchored, in the clicked control's own coordinates (y down): horizontally at
// its centre, and as high above its top edge as a menu of `itemCount` entries of 18 points needs.
QPointF offerMenuAnchor(QSizeF viewSize, int itemCount);

// Where the menu's top-left corner goes on screen, in the control's coordinates: centred on the
// anchor, its bottom on the control's top edge (the menu's real height in place of the 18-point
// estimate).
QPoint offerMenuTopLeft(QSizeF viewSize, QSize menuSize);

// Pops the menu up above the control, centred on it. The menu deletes itself once closed.
void popUpAbove(std::unique_ptr<QMenu> menu, QWidget* view);

} // namespace lumivast
