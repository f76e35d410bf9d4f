#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/ListDifference.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"
#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/reactive/Property.h"

#include <QList>

#include <memory>
#include <optional>

namespace lumivast {

namespace tavrin {
class MediaItem;
class TavrinClient;
} // namespace tavrin

class DiscoverableMediasCollectionViewItemViewModel;
class PersistenceService;
struct Channel;

// What a grid of titles shows in place of its titles. `failed`: the catalogue could not be
// reached (or its answer not read) for the titles asked for, which is no empty result.
enum class MediasLoadingStatus { loading, populated, noResults, failed };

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
// - The next page is asked for when the grid makes the cell before the last one and the
//   catalogue announced one, unless a request is still on its way (a cell made again would
//   ask for the same page twice, and pages could arrive out of order). Paging ends at a page
//   with no next number (tavrin::pageAfter()), and at an answer that names a page below 1,
//   which does not become the current page.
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

    TavrinViewControllerViewModel(std::shared_ptr<tavrin::TavrinClient> client, std::shared_ptr<PersistenceService> persistenceService,
                                  MediasFilter mediasFilter, platform::Property<MediasFilterState> mediasFilterState,
                                  platform::Property<bool> userChannelsResultsOnly,
                                  SiteURLLocalization localization = SiteURLLocalization::current());
    TavrinViewControllerViewModel(const TavrinViewControllerViewModel&) = delete;
    TavrinViewControllerViewModel& operator=(const TavrinViewControllerViewModel&) = delete;

    const std::shared_ptr<tavrin::TavrinClient>& client() const { return m_client; }
    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }
    platform::Property<MediasFilterState>& mediasFilterState() { return m_mediasFilterState; }
    platform::Property<bool>& userChannelsResultsOnly() { return m_userChannelsResultsOnly; }
    const platform::Property<MediasLoadingStatus>& loadingStatus() const { return m_loadingStatus; }
    const platform::PassthroughSubject<platform::ListDifference>& batchUpdates() const { return m_batchUpdates; }

    bool hasNextPage() const { return m_hasNextPage; }
    std::optional<qint64> currentPage() const { return m_currentPage; }
    const MediasFilter& mediasFilter() const { return m_mediasFilter; }
    void setMediasFilter(MediasFilter filter) { m_mediasFilter = std::move(filter); }
    const QList<platform::Url>& savedDomains() const { return m_savedDomains; }
    const QList<DiffableMediaItem>& mediaItems() const { return m_mediaItems; }
    int numberOfItems() const { return int(m_mediaItems.size()); }
    // True when the last answer applied was page 1.
    bool shouldReloadCollectionView() const { return m_shouldReloadCollectionView; }
    // A request of the current generation is on its way.
    bool isFetching() const { return m_isFetching; }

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
    void receivePopularMedias(const tavrin::MediaCollection& collection, bool firstPage, std::optional<qint64> pageOnFailure);
    void receiveNewMedias(const tavrin::TimedMediaCollection& collection, bool firstPage, std::optional<qint64> pageOnFailure);
    void applyAnswer(QList<DiffableMediaItem> items, std::optional<qint64> page, bool hasNextPage, bool broughtTitles);
    void applyFailure(bool firstPage, std::optional<qint64> pageOnFailure);
    void sendBatchUpdates(const QList<DiffableMediaItem>& previous);

    std::shared_ptr<tavrin::TavrinClient> m_client;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<MediasFilterState> m_mediasFilterState;
    platform::Property<bool> m_userChannelsResultsOnly;
    platform::Property<MediasLoadingStatus> m_loadingStatus{MediasLoadingStatus::loading};
    SiteURLLocalization m_localization;
    bool m_hasNextPage = false;
    std::optional<qint64> m_currentPage = 1;
    MediasFilter m_mediasFilter;
    QList<platform::Url> m_savedDomains;
    QList<DiffableMediaItem> m_mediaItems;
    platform::PassthroughSubject<platform::ListDifference> m_batchUpdates;
    bool m_shouldReloadCollectionView = false;
    platform::WeakReference<TavrinControllerViewModelDelegate> m_delegate;
    quint64 m_generation = 0;
    bool m_isFetching = false;
};

// The difference from one list of titles to the next, paired by identifier.
platform::ListDifference mediaItemsDifference(const QList<DiffableMediaItem>& previous, const QList<DiffableMediaItem>& current);

} // namespace lumivast
