#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasState.h"
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/discovery/MediasLoadingStatus.h"
#include "LumivastStreamingAppKit/discovery/MediasPagingModel.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QList>

#include <memory>
#include <optional>

namespace lumivast {

namespace di {
class Resolver;
}

class DiscoverableMediasCollectionViewItemViewModel;

// The owner of the home page's discovery strip opens the play address picked for a title.
class DiscoverableMediasViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<DiscoverableMediasViewControllerViewModelDelegate> {
public:
    virtual ~DiscoverableMediasViewControllerViewModelDelegate() = default;
    virtual void openMediaURL(const platform::Url& url) = 0;
};

// The first play address, in the title's order, whose host has the base domain of one of the
// saved sites (saved sites without a host are passed over). Only http and https addresses are
// taken: the catalogue's answer is outside input.
std::optional<platform::Url> playURLOnSavedSites(const QList<platform::Url>& playMediaURLs, const QList<platform::Url>& savedDomains);

// The model of the home page's discovery strip: popular or new titles under the filter, page by
// page, on the user's sites.
//
// - loadMedias() reads the user's channels once (their addresses, as the discovery grid
//   resolves them, become the saved domains), then asks for a page; fetchMedias() asks at once.
// - The request carries the filter's listing, type, selected genres and years but no scoring
//   filters, 20 titles a page for either listing.
// - The next page is asked for when the strip makes the cell three before the end (see
//   MediasPagingModel for when a page is due and when paging ends).
// - Every answer is appended, page 1 too. An empty answer while nothing is shown gives
//   `noResults` and leaves page and flag as they were.
// - An answer marked failed keeps titles, page (a paging step is given back) and flag; with
//   no titles shown the status becomes `failed`, and retry() asks again.
// - A newer request (a page, a retry) drops the answers of older ones; so does a newer click
//   for the detail of the click before.
//
// Main thread only: listing answers are moved to the main queue before anything is read; an
// answer for a model that is gone is dropped.
class DiscoverableMediasViewControllerViewModel
    : public std::enable_shared_from_this<DiscoverableMediasViewControllerViewModel> {
public:
    static constexpr qint64 pageSize = 20;
    // How many cells before the end the next page is asked for.
    static constexpr int pagingDistance = 3;

    // `channelStore` gives the saved domains (none: no restriction); cells find the saved media
    // through `resolver` (the process-wide container unless given).
    DiscoverableMediasViewControllerViewModel(std::shared_ptr<tavrin::TavrinClient> client, MediasFilter mediasFilter,
                                              platform::Property<DiscoverableMediasState> discoverableMediasState,
                                              std::shared_ptr<PersistenceService> channelStore,
                                              SiteURLLocalization localization = SiteURLLocalization::current(),
                                              std::shared_ptr<di::Resolver> resolver = nullptr);
    DiscoverableMediasViewControllerViewModel(const DiscoverableMediasViewControllerViewModel&) = delete;
    DiscoverableMediasViewControllerViewModel& operator=(const DiscoverableMediasViewControllerViewModel&) = delete;

    // The client, the current page, whether there is a next one and whether one is on its way.
    const MediasPagingModel& paging() const { return *m_paging; }
    platform::Property<DiscoverableMediasState>& discoverableMediasState() { return m_discoverableMediasState; }
    const MediasFilter& mediasFilter() const { return m_mediasFilter; }
    const platform::Property<QList<std::shared_ptr<const tavrin::MediaItem>>>& medias() const { return m_medias; }
    const platform::Property<MediasLoadingStatus>& loadingStatus() const { return m_loadingStatus; }
    const QList<platform::Url>& savedDomains() const { return m_savedDomains; }
    void setSavedDomains(QList<platform::Url> domains) { m_savedDomains = std::move(domains); }
    int numberOfItems() const { return int(m_medias.value().size()); }

    DiscoverableMediasViewControllerViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<DiscoverableMediasViewControllerViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    tavrin::TavrinFilter makeDiscoveryFilter() const;

    void loadMedias();
    void fetchMedias();
    // The request that failed, again (the strip's Retry button).
    void retry();
    // Asks for the next page when due (see above), then makes a cell model for the title there;
    // none past the end of the list.
    std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> cellViewModel(int index);
    void loadNextPageIfNeeded(int index);
    // Fetches the title's detail and has the delegate open the play address on the user's
    // sites; a failure prints "Error fetching media detail: " and the reason.
    void openMedia(int index);
    // The same for a title found elsewhere on the page (the film search).
    void openMedia(const std::shared_ptr<const tavrin::MediaItem>& item);

private:
    void fetchMedias(std::optional<qint64> pageOnFailure);
    void receiveChannels(const QList<Channel>& channels);
    void receive(const MediasPagingModel::Page& answer);
    void receiveFailure();
    void receiveDetail(const std::shared_ptr<const tavrin::MediaItem>& item);

    std::shared_ptr<MediasPagingModel> m_paging;
    MediasFilter m_mediasFilter;
    platform::Property<DiscoverableMediasState> m_discoverableMediasState;
    std::shared_ptr<PersistenceService> m_channelStore;
    SiteURLLocalization m_localization;
    std::shared_ptr<di::Resolver> m_resolver;
    platform::Property<QList<std::shared_ptr<const tavrin::MediaItem>>> m_medias{{}};
    platform::Property<MediasLoadingStatus> m_loadingStatus{MediasLoadingStatus::loading};
    QList<platform::Url> m_savedDomains;
    bool m_savedDomainsRead = false;
    platform::WeakReference<DiscoverableMediasViewControllerViewModelDelegate> m_delegate;
    quint64 m_detailRequest = 0;
};

} // namespace lumivast
