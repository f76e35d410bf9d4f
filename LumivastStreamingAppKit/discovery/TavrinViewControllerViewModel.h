#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/discovery/MediasLoadingStatus.h"
#include "LumivastStreamingAppKit/discovery/MediasPagingModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/grid/ListDifference.h"

#include <QList>

#include <memory>
#include <optional>

namespace lumivast {

class DiscoverableMediasCollectionViewItemViewModel;

// Whether a filter other than the default one is in force.
enum class MediasFilterState { on, off };

// One title of the grid as the list difference sees it: titles are the same, and equal, when
// their identifiers are, so an answer that repeats the titles shown changes nothing.
class DiffableMediaItem {
public:
    explicit DiffableMediaItem(std::shared_ptr<const tavrin::MediaItem> mediaItem);

    const std::shared_ptr<const tavrin::MediaItem>& mediaItem() const { return m_mediaItem; }
    const QString& diffIdentifier() const { return m_identifier; }
    bool isEqualToDiffableObject(const DiffableMediaItem* other) const;

private:
    std::shared_ptr<const tavrin::MediaItem> m_mediaItem;
    QString m_identifier; // read once: a title's properties may be computed on each read
};

// The discovery page's coordinator, as its view model and screen reach it.
class TavrinControllerViewModelDelegate : public platform::WeaklyReferenced<TavrinControllerViewModelDelegate> {
public:
    virtual ~TavrinControllerViewModelDelegate() = default;
    virtual void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) = 0;
    virtual void mediasFilterDidChange(const MediasFilter& filter) = 0;
    virtual void showMediasFilter() = 0;
    virtual void dismissPresentedControllers() = 0;
};

// The discovery grid's model: asks the catalogue for popular or new titles under the filter in
// force, page by page, keeps the titles shown and publishes each answer as the difference from
// the previous list, with the loading status.
//
// Requests and answers:
// - The first load (and the first after the restriction to the user's channels was turned on)
//   reads the channels once and limits the titles to their sites; a load that finds the
//   restriction off forgets them.
// - Page 1 replaces the list (and marks the grid for a full reload), any other page, or an
//   answer without a page, is appended. A difference goes out for every answer applied.
// - The next page is asked for when the grid makes the cell before the last one (see
//   MediasPagingModel for when a page is due and when paging ends).
// - A filter update and retry() begin a new generation: answers and channel lists of an older
//   one are dropped, so a slow answer for the previous filter never replaces the new titles.
// - A request that did not come through (an answer marked failed) changes neither the titles
//   nor the next-page flag and gives back the page a paging step counted up. A first page that
//   failed shows `failed` (retry() asks again); a later page leaves the titles shown, and the
//   next scroll to the end asks again.
//
// Main thread only: the client's answers, which may come on any thread, are moved to the main
// queue before anything is read; an answer for a model that is gone is dropped.
class TavrinViewControllerViewModel : public MediasFilterUpdater,
                                      public std::enable_shared_from_this<TavrinViewControllerViewModel> {
public:
    static constexpr qint64 popularPageSize = 20;
    static constexpr qint64 newMediasPageSize = 10;
    // The cell this far before the end asks for the next page.
    static constexpr int pagingDistance = 2;

    TavrinViewControllerViewModel(std::shared_ptr<tavrin::TavrinClient> client, std::shared_ptr<PersistenceService> persistenceService,
                                  MediasFilter mediasFilter, platform::Property<MediasFilterState> mediasFilterState,
                                  platform::Property<bool> userChannelsResultsOnly,
                                  SiteURLLocalization localization = SiteURLLocalization::current());
    TavrinViewControllerViewModel(const TavrinViewControllerViewModel&) = delete;
    TavrinViewControllerViewModel& operator=(const TavrinViewControllerViewModel&) = delete;

    // The client, the current page, whether there is a next one and whether a request of the
    // current generation is on its way.
    const MediasPagingModel& paging() const { return *m_paging; }
    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }
    platform::Property<MediasFilterState>& mediasFilterState() { return m_mediasFilterState; }
    platform::Property<bool>& userChannelsResultsOnly() { return m_userChannelsResultsOnly; }
    const platform::Property<MediasLoadingStatus>& loadingStatus() const { return m_loadingStatus; }
    const platform::PassthroughSubject<platform::ListDifference>& batchUpdates() const { return m_batchUpdates; }

    const MediasFilter& mediasFilter() const { return m_mediasFilter; }
    void setMediasFilter(MediasFilter filter) { m_mediasFilter = std::move(filter); }
    const QList<platform::Url>& savedDomains() const { return m_savedDomains; }
    const QList<DiffableMediaItem>& mediaItems() const { return m_mediaItems; }
    int numberOfItems() const { return int(m_mediaItems.size()); }
    // True when the last answer applied was page 1.
    bool shouldReloadCollectionView() const { return m_shouldReloadCollectionView; }

    TavrinControllerViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<TavrinControllerViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // The request the current state makes.
    tavrin::TavrinFilter makeDiscoveryFilter() const;

    void loadMedias();
    // The current request again, as a new generation (the page's Retry button).
    void retry();
    // Asks for the next page when the index is the one before the last (see above), then makes
    // a cell model for the title there. The index must lie inside the list.
    std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> cellViewModel(int index);
    void loadNextPageIfNeeded(int index);
    void selectItem(int index);
    void updateMediasFilter(const MediasFilter& filter) override;

private:
    void receiveChannels(const QList<Channel>& channels);
    void fetchMedias(std::optional<qint64> pageOnFailure);
    void receive(const MediasPagingModel::Page& answer);
    void applyAnswer(const MediasPagingModel::Page& answer);
    void applyFailure(bool firstPage);
    void sendBatchUpdates(const QList<DiffableMediaItem>& previous);

    std::shared_ptr<MediasPagingModel> m_paging;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<MediasFilterState> m_mediasFilterState;
    platform::Property<bool> m_userChannelsResultsOnly;
    platform::Property<MediasLoadingStatus> m_loadingStatus{MediasLoadingStatus::loading};
    SiteURLLocalization m_localization;
    MediasFilter m_mediasFilter;
    QList<platform::Url> m_savedDomains;
    QList<DiffableMediaItem> m_mediaItems;
    platform::PassthroughSubject<platform::ListDifference> m_batchUpdates;
    bool m_shouldReloadCollectionView = false;
    platform::WeakReference<TavrinControllerViewModelDelegate> m_delegate;
};

// The difference from one list of titles to the next, paired by identifier.
platform::ListDifference mediaItemsDifference(const QList<DiffableMediaItem>& previous, const QList<DiffableMediaItem>& current);

} // namespace lumivast
