#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/storage/SearchableIndex.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class SiteService;

// Makes the built-in streaming sites findable in the desktop's search.
class SpotlightService {
public:
    virtual ~SpotlightService() = default;
    virtual void indexSites() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, SpotlightService)

// The sites indexed, in this order: Netflix, Hulu, HBO, Amazon Prime Video, YouTube,
// Showtime Anytime, Showtime, Twitch. The user's channels play no part.
const QList<SiteIdentifier>& indexedSites();

// "open_" followed by the site's raw value.
QString searchableItemIdentifier(const SiteIdentifier& site);

// The site whose "open_" identifier this is, looking at Netflix, Hulu and YouTube only; none
// for any other text.
std::optional<SiteIdentifier> siteIdentifierFromSearchableItemIdentifier(const QString& identifier);

// The item of one site, made at `now`: titled "Lumivast for <name>", described "Open <name> in
// Lumivast Streaming", the name as its one keyword, typed as an application, expiring 365 days
// later, without domain.
platform::SearchableItem searchableItem(const SiteIdentifier& site, const QDateTime& now);

// Hands the index the items of indexedSites() in one call. When the index is done, standard
// output gets "Search items have successfully been added to Core Index" or the error's text;
// nothing else follows from it.
class BaseSpotlightService : public SpotlightService {
public:
    using Clock = std::function<QDateTime()>;

    // On the index file of the data folder.
    explicit BaseSpotlightService(std::shared_ptr<SiteService> siteService);
    BaseSpotlightService(std::shared_ptr<SiteService> siteService, std::shared_ptr<platform::SearchableIndex> index,
                         Clock now = &QDateTime::currentDateTimeUtc);

    void indexSites() override;

    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }

private:
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<platform::SearchableIndex> m_index;
    Clock m_now;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseSpotlightService)

} // namespace lumivast
