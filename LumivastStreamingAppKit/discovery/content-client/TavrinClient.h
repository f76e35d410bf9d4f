#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/Result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::tavrin {

// Why a title request gave no title.
struct TavrinError {
    enum class Kind {
        invalidAddress,   // no request address could be formed
        transport,        // no answer: no connection, a time-out, an answer over the size cap
        unreadableAnswer, // an answer that does not read as a title
    };

    Kind kind = Kind::transport;
    QString description;
};

using MediaDetailResult = Result<std::shared_ptr<const MediaItem>, TavrinError>;

// A content-discovery service, as the screens reach it. The operations return at once and call
// back later (on the thread the implementation names), exactly once per call, failures included;
// a callback may outlive the client that took it.
class TavrinClient {
public:
    using CollectionCallback = std::function<void(MediaCollection collection)>;
    using TimedCollectionCallback = std::function<void(TimedMediaCollection collection)>;
    using MediaDetailCallback = std::function<void(MediaDetailResult result)>;

    virtual ~TavrinClient() = default;

    // The genres the service offers, in display order.
    virtual QList<MediaGenre> mediaGenres() const = 0;
    // The rating sources that can be filtered on, with their default minimums.
    virtual QList<MediaScoringFilter> mediaScoringFilters() const = 0;

    // `limit` is the page size; none takes the implementation's own. A search uses nothing of
    // the filter but its locale and always asks for the first page.
    virtual void searchMedias(const QString& query, const TavrinFilter& filter, std::optional<qint64> limit,
                              CollectionCallback callback) = 0;
    // The filter's page of the popular titles.
    virtual void fetchPopularMedias(const TavrinFilter& filter, std::optional<qint64> limit,
                                    CollectionCallback callback) = 0;
    // The filter's page of new releases, grouped by day.
    virtual void fetchNewMedias(const TavrinFilter& filter, std::optional<qint64> limit,
                                TimedCollectionCallback callback) = 0;
    // The full record of the item's title (by its identifier and mediaType).
    virtual void fetchMediaDetail(const MediaItem& item, MediaDetailCallback callback) = 0;
    // The same for a title known only by identifier and type (a saved item's reference).
    virtual void fetchMediaDetail(const QString& id, const QString& mediaType, MediaDetailCallback callback) = 0;
};

} // namespace lumivast::tavrin
