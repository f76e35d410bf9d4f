#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include <QList>

#include <functional>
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
    // An import under way is given up, its channels never added: the favourites stay stored, and
    // the next start imports them.
    ~BaseFavoritesSiteService() override;
    BaseFavoritesSiteService(const BaseFavoritesSiteService&) = delete;
    BaseFavoritesSiteService& operator=(const BaseFavoritesSiteService&) = delete;

    // While an import is under way, the sites are stored, and go to the channel list, once it is
    // done; given up with it.
    void saveFavoriteSites(const QList<SiteIdentifier>& sites) override;
    // Reads the stored favourites and makes their channels on the background pool, however long
    // the list: the channel list gets them a moment later, as one change. The main thread only
    // hands the work on and takes the channels (the stored value is read once the store's file
    // is, and the home page's address, when listed, is asked for on it).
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
    struct Import;
    struct Reading;

    // The import's steps: each runs on the main thread and hands the long work to the pool.
    void readStoredFavourites(const std::shared_ptr<Import>& import);
    void readOn(const std::shared_ptr<Import>& import);
    void finishImport(const std::shared_ptr<Import>& import, const QList<Channel>& channels);
    // Runs `then` at once when no import is under way, else once it is done.
    void afterImport(std::function<void()> then);

    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::UserDefaults& m_defaults;
    std::shared_ptr<Import> m_import;
    QList<std::function<void()>> m_afterImport;
};

} // namespace lumivast
