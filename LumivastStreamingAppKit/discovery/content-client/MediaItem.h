#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivast::tavrin {

// One title as the screens see it, whatever service found it. Every property may be computed
// on read (the catalogue's titles name their offers from the provider catalogue of that moment),
// so read them where the catalogue is replaced: on the main thread.
class MediaItem {
public:
    virtual ~MediaItem() = default;

    virtual QString title() const = 0;
    // The series title of an episode or season.
    virtual std::optional<QString> showTitle() const = 0;
    // The service's identifier of the title, as text.
    virtual QString identifier() const = 0;
    // A short synopsis.
    virtual std::optional<QString> description() const = 0;
    virtual std::optional<platform::Url> posterURL() const = 0;
    // The title's page on the discovery service's web site.
    virtual std::optional<platform::Url> detailPageURL() const = 0;
    // Pages where the title plays, without repeats; http and https only.
    virtual QList<platform::Url> playMediaURLs() const = 0;
    // The service's word for the kind of title ("movie", "show", ...), not a MediaType.
    virtual QString mediaType() const = 0;
    virtual std::optional<qint64> releaseYear() const = 0;
    // The age certification.
    virtual std::optional<QString> rating() const = 0;
    // Genre names.
    virtual QStringList genres() const = 0;
    // Ratings by source; none when the service gave none (an empty list when it gave an empty one).
    virtual std::optional<QList<Scoring>> scores() const = 0;
    virtual QList<MediaClip> mediaClips() const = 0;
    // "justwatch:///?jw_entity_id=<entity>&identifier=<title id>&mediatype=<type>": the key
    // saved items are stored under; SavedMediaItem reads "identifier" and "mediatype" back.
    virtual QString uniqueIdentifier() const = 0;
    virtual std::optional<platform::Url> imdbURL() const = 0;
    // Every offer: subscriptions first, then the pay-per-title stores.
    virtual QList<OfferProvider> offerProviders() const = 0;
    // The subscription offers only, in offer order, repeats kept.
    virtual QList<OfferProvider> streamingProviders() const = 0;
};

} // namespace lumivast::tavrin

namespace lumivast {

struct SavedMediaItem;

// What saving the item keeps: the show title of an episode or season, else the item's own title.
SavedMediaItem savedMediaItem(const tavrin::MediaItem& mediaItem);

} // namespace lumivast
