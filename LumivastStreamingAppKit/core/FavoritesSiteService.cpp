#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/PropertyList.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

namespace lumivast {

namespace {

const QString kFavoriteSitesKey = QStringLiteral("favoriteSites");

} // namespace

BaseFavoritesSiteService::BaseFavoritesSiteService(std::shared_ptr<SiteService> siteService,
                                                   std::shared_ptr<PersistenceService> persistenceService,
                                                   platform::UserDefaults* defaults)
    : m_siteService(std::move(siteService)),
      m_persistenceService(std::move(persistenceService)),
      m_defaults(defaults ? *defaults : platform::UserDefaults::standard())
{
    // The persistence service answers before getChannels returns, while this service exists.
    m_persistenceService->getChannels([this](const QList<Channel>& channels) {
        if (channels.isEmpty())
            importFavoriteSites();
    });
}

void BaseFavoritesSiteService::saveFavoriteSites(const QList<SiteIdentifier>& sites)
{
    QStringList rawValues;
    for (const SiteIdentifier& site : sites)
        rawValues << site.rawValue();
    m_defaults.set(kFavoriteSitesKey, rawValues);
    m_defaults.synchronizeInBackground();
    m_persistenceService->addChannels(favoriteSites(m_defaults));
}

void BaseFavoritesSiteService::importFavoriteSites()
{
    m_persistenceService->addChannels(favoriteSites(m_defaults));
}

QList<SiteIdentifier> BaseFavoritesSiteService::favoriteSites(const platform::UserDefaults& defaults)
{
    const std::optional<QVariantList> stored = defaults.list(kFavoriteSitesKey);
    if (!stored)
        return {};
    const std::optional<QStringList> rawValues = platform::exactTextList(*stored);
    if (!rawValues)
        return {};
    QList<SiteIdentifier> sites;
    QSet<QString> seen;
    for (const QString& rawValue : *rawValues) {
        if (sites.size() == maximumImportedSites)
            break;
        const std::optional<SiteIdentifier> site = SiteIdentifier::fromRawValue(rawValue);
        const std::optional<platform::Url> url = site ? site->defaultURL() : std::nullopt;
        if (!url || !url->isWebAddress())
            continue;
        // QUrl writes scheme and host in lower case: "HTTPS://A.example" is "https://a.example/".
        QUrl address = url->toQUrl().adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
        if (address.path().isEmpty())
            address.setPath(QStringLiteral("/"));
        const QString key = address.toString();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        sites.append(*site);
    }
    return sites;
}

} // namespace lumivast
