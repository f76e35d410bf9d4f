/*
 * Turns the built-in list of streaming sites into search items and hands them to a search index.
 * indexSites() reads the clock once, builds an item for each entry of indexedSites() through
 * searchableItem(), and submits the whole list in one call. The identifier built there is also
 * what siteIdentifierFromSearchableItemIdentifier() compares against to get back to a site.
 */
#include "LumivastStreamingAppKit/lifecycle/SpotlightService.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

namespace {

// 365 × 24 × 3600 = 31,536,000. These are plain seconds, so a lifetime that spans a 29 February
// ends one calendar day earlier.
constexpr qint64 kItemLifetimeSeconds = 31'536'000; // 365 days
// A desktop entry is how this desktop types an application.
constexpr char kApplicationContentType[] = "application/x-desktop";

} // namespace

const QList<SiteIdentifier>& indexedSites()
{
    static const QList<SiteIdentifier> sites{
        SiteIdentifier::netflix,     SiteIdentifier::hulu,    SiteIdentifier::hbo,
        SiteIdentifier::amazonPrime, SiteIdentifier::youtube, SiteIdentifier::showtimeAnytime,
        SiteIdentifier::showtime, SiteIdentifier::twitchtv,
    };
    return sites;
}

QString searchableItemIdentifier(const SiteIdentifier& site)
{
    return QStringLiteral("open_") + site.rawValue();
}

// Rebuilds each candidate's identifier and compares whole texts, so the prefix is defined only in
// searchableItemIdentifier() and a partial match finds nothing.
std::optional<SiteIdentifier> siteIdentifierFromSearchableItemIdentifier(const QString& identifier)
{
    for (const SiteIdentifier site : {SiteIdentifier::netflix, SiteIdentifier::hulu, SiteIdentifier::youtube}) {
        if (searchableItemIdentifier(site) == identifier)
            return site;
    }
    return std::nullopt;
}

platform::SearchableItem searchableItem(const SiteIdentifier& site, const QDateTime& now)
{
    const QString name = site.displayName();
    platform::SearchableItem item;
    item.uniqueIdentifier = searchableItemIdentifier(site);
    item.attributeSet.contentType = QString::fromLatin1(kApplicationContentType);
    item.attributeSet.title = QStringLiteral("Lumivast for ") + name;
    item.attributeSet.contentDescription = QStringLiteral("Open %1 in Lumivast Streaming").arg(name);
    item.attributeSet.metadataModificationDate = now;
    item.attributeSet.keywords = {name};
    item.expirationDate = now.addSecs(kItemLifetimeSeconds);
    return item;
}

BaseSpotlightService::BaseSpotlightService(std::shared_ptr<SiteService> siteService)
    : BaseSpotlightService(std::move(siteService), std::make_shared<platform::FileSearchableIndex>())
{
}

// An empty clock is replaced here because indexSites() calls m_now unchecked, and calling an empty
// std::function throws.
BaseSpotlightService::BaseSpotlightService(std::shared_ptr<SiteService> siteService,
                                           std::shared_ptr<platform::SearchableIndex> index, Clock now)
    : m_siteService(std::move(siteService))
    , m_index(std::move(index))
    , m_now(now ? std::move(now) : Clock(&QDateTime::currentDateTimeUtc))
{
}

void BaseSpotlightService::indexSites()
{
    if (!m_index)
        return;
    // One reading for the whole batch gives its items the same modification and expiry times.
    const QDateTime now = m_now();
    QList<platform::SearchableItem> items;
    for (const SiteIdentifier& site : indexedSites())
        items.append(searchableItem(site, now));
    // The callback captures nothing of the service, so it does not depend on the service still
    // existing when the index reports.
    m_index->indexSearchableItems(items, [](const std::optional<QString>& error) {
        platform::standardOutput(error ? *error : QStringLiteral("Search items have successfully been added to Core Index"));
    });
}

} // namespace lumivast
