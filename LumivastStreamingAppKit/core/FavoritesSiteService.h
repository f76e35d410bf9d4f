#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include <QList>

#include <memory>

namespace lumivast {

class PersistenceService;
class SiteService;
namespace platform {
class UserDefaults;
}

// The user's favourite sites, carried into the channel list.
class FavoritesSiteService {
public:
    virtual ~FavoritesSiteService() = default;

    // Stores the sites as the favourites (their file written at once, off the main thread) and
    // hands them to the channel list, which takes them only while it is empty.
    virtual void saveFavoriteSites(const QList<SiteIdentifier>& sites) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, FavoritesSiteService)

// The favourites live under "favoriteSites" in the user defaults: an array of site raw values
// (a custom site's URL text), in the user's order.
class BaseFavoritesSiteService final : public FavoritesSiteService {
public:
    // Imports the stored favourites as channels when no channel is stored yet; the favourites
    // stay stored. `defaults`: the standard store unless given.
    BaseFavoritesSiteService(std::shared_ptr<SiteService> siteService,
                             std::shared_ptr<PersistenceService> persistenceService,
                             platform::UserDefaults* defaults = nullptr);

    void saveFavoriteSites(const QList<SiteIdentifier>& sites) override;
    void importFavoriteSites();

    // An import makes no more channels than this: a stored list of thousands would otherwise
    // fill the database and hold the program while it does.
    static constexpr qsizetype maximumImportedSites = 100;

    // The stored favourites, as channels take them: empty when the value is missing or not an
    // array of texts. Only sites with a web address (http or https, with a host) count, each
    // once (the first of texts naming the same address), the first `maximumImportedSites` of
    // them; texts that name no site and form no URL are skipped.
    static QList<SiteIdentifier> favoriteSites(const platform::UserDefaults& defaults);

private:
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::UserDefaults& m_defaults;
};

} // namespace lumivast
