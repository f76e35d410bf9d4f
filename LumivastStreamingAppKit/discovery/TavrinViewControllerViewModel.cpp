#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <utility>

namespace lumivast {

DiffableMediaItem::DiffableMediaItem(std::shared_ptr<const tavrin::MediaItem> mediaItem)
    : m_mediaItem(std::move(mediaItem)), m_identifier(m_mediaItem ? m_mediaItem->identifier() : QString())
{
}

bool DiffableMediaItem::isEqualToDiffableObject(const DiffableMediaItem* other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    return other->m_identifier == m_identifier;
}

platform::ListDifference mediaItemsDifference(const QList<DiffableMediaItem>& previous, const QList<DiffableMediaItem>& current)
{
    return platform::listDifference(
        previous, current, [](const DiffableMediaItem& item) -> const QString& { return item.diffIdentifier(); },
        [](const DiffableMediaItem& old, const DiffableMediaItem& now) { return old.isEqualToDiffableObject(&now); });
}

TavrinViewControllerViewModel::TavrinViewControllerViewModel(std::shared_ptr<tavrin::TavrinClient> client,
                                                             std::shared_ptr<PersistenceService> persistenceService,
                                                             MediasFilter mediasFilter,
                                                             platform::Property<MediasFilterState> mediasFilterState,
                                                             platform::Property<bool> userChannelsResultsOnly,
                                                             SiteURLLocalization localization)
    : m_client(std::move(client)),
      m_persistenceService(std::move(persistenceService)),
      m_mediasFilterState(std::move(mediasFilterState)),
      m_userChannelsResultsOnly(std::move(userChannelsResultsOnly)),
      m_localization(std::move(localization)),
      m_mediasFilter(std::move(mediasFilter))
{
}

tavrin::TavrinFilter TavrinViewControllerViewModel::makeDiscoveryFilter() const
{
    QList<tavrin::MediaGenre> genres;
    for (const MediaFilterGenre& genre : m_mediasFilter.mediaGenres) {
        if (genre.isSelected)
            genres.append(genre.genre);
    }
    return tavrin::TavrinFilter(QStringLiteral("en_US"), QStringLiteral("US"), m_savedDomains, m_mediasFilter.mediaType, genres,
                                m_mediasFilter.releaseYearFrom, m_mediasFilter.releaseYearUntil, m_currentPage.value_or(1),
                                m_mediasFilter.scoringFilter);
}

void TavrinViewControllerViewModel::loadMedias()
{
    if (m_userChannelsResultsOnly.value() && m_savedDomains.isEmpty() && m_persistenceService) {
        const quint64 generation = m_generation;
        m_isFetching = true;
        m_persistenceService->getChannels([self = weak_from_this(), generation](const QList<Channel>& channels) {
            platform::MainQueue::async([self, generation, channels] {
                const auto model = self.lock();
                if (model && model->m_generation == generation)
                    model->receiveChannels(channels);
            });
        });
        return;
    }
    if (!m_userChannelsResultsOnly.value() && !m_savedDomains.isEmpty())
        m_savedDomains.clear();
    fetchMedias(m_currentPage);
}

void TavrinViewControllerViewModel::retry()
{
    ++m_generation;
    m_isFetching = false;
    m_loadingStatus.setValue(MediasLoadingStatus::loading);
    loadMedias();
}

void TavrinViewControllerViewModel::receiveChannels(const QList<Channel>& channels)
{
    QList<platform::Url> domains;
    for (const Channel& channel : channels) {
        if (const std::optional<platform::Url> url = channel.channelURL.url(m_localization))
            domains.append(*url);
    }
    m_savedDomains = domains;
    fetchMedias(m_currentPage);
}

void TavrinViewControllerViewModel::fetchMedias(std::optional<qint64> pageOnFailure)
{
    if (!m_client)
        return;
    m_isFetching = true;
    const quint64 generation = m_generation;
    const tavrin::TavrinFilter filter = makeDiscoveryFilter();
    const bool firstPage = filter.page() == 1;
    // The answer may come on the client's own thread: only the weak pointer crosses it.
    std::weak_ptr<TavrinViewControllerViewModel> self = weak_from_this();
    auto current = [self, generation]() -> std::shared_ptr<TavrinViewControllerViewModel> {
        auto model = self.lock();
        return model && model->m_generation == generation ? model : nullptr;
    };
    switch (m_mediasFilter.filterFetchType) {
    case DiscoverableMediaFetchType::popular:
        m_client->fetchPopularMedias(filter, popularPageSize, [current, firstPage, pageOnFailure](tavrin::MediaCollection collection) {
            platform::MainQueue::async([current, firstPage, pageOnFailure, collection = std::move(collection)] {
                if (const auto model = current())
                    model->receivePopularMedias(collection, firstPage, pageOnFailure);
            });
        });
        break;
    case DiscoverableMediaFetchType::newMedias:
        m_client->fetchNewMedias(filter, newMediasPageSize, [current, firstPage, pageOnFailure](tavrin::TimedMediaCollection collection) {
            platform::MainQueue::async([current, firstPage, pageOnFailure, collection = std::move(collection)] {
                if (const auto model = current())
                    model->receiveNewMedias(collection, firstPage, pageOnFailure);
            });
        });
        break;
    }
}

void TavrinViewControllerViewModel::receivePopularMedias(const tavrin::MediaCollection& collection, bool firstPage,
                                                         std::optional<qint64> pageOnFailure)
{
    if (collection.failed) {
        applyFailure(firstPage, pageOnFailure);
        return;
    }
    QList<DiffableMediaItem> items;
    items.reserve(collection.items.size());
    for (const auto& item : collection.items)
        items.append(DiffableMediaItem(item));
    const bool broughtTitles = !items.isEmpty();
    applyAnswer(std::move(items), collection.page, collection.hasNextPage, broughtTitles);
}

void TavrinViewControllerViewModel::receiveNewMedias(const tavrin::TimedMediaCollection& collection, bool firstPage,
                                                     std::optional<qint64> pageOnFailure)
{
    if (collection.failed) {
        applyFailure(firstPage, pageOnFailure);
        return;
    }
    QList<DiffableMediaItem> items;
    for (const tavrin::TimedMedia& day : collection.timedCollection) {
        for (const auto& item : day.collection.items)
            items.append(DiffableMediaItem(item));
    }
    // A day counts even without titles: the catalogue answered with new titles for the filter.
    applyAnswer(std::move(items), collection.page, collection.hasNextPage, !collection.timedCollection.isEmpty());
}

void TavrinViewControllerViewModel::applyAnswer(QList<DiffableMediaItem> items, std::optional<qint64> page, bool hasNextPage,
                                                bool broughtTitles)
{
    m_isFetching = false;
    if (page == 1) {
        m_shouldReloadCollectionView = true;
        const QList<DiffableMediaItem> previous = std::exchange(m_mediaItems, std::move(items));
        sendBatchUpdates(previous);
    } else {
        m_shouldReloadCollectionView = false;
        // Worked out before the titles shown grow, so that they need no copy to compare with.
        const platform::ListDifference difference = platform::appendedListDifference(
            m_mediaItems, items.size(), [](const DiffableMediaItem& item) -> const QString& { return item.diffIdentifier(); });
        m_mediaItems.append(std::move(items));
        m_batchUpdates.send(difference);
    }
    const tavrin::ListingPaging paging = tavrin::pagingAfterAnswer(m_currentPage, page, hasNextPage);
    m_currentPage = paging.currentPage;
    m_hasNextPage = paging.hasNextPage;
    if (broughtTitles)
        m_loadingStatus.setValue(MediasLoadingStatus::populated);
    else
        m_loadingStatus.setValue(m_mediaItems.isEmpty() ? MediasLoadingStatus::noResults : MediasLoadingStatus::populated);
}

void TavrinViewControllerViewModel::applyFailure(bool firstPage, std::optional<qint64> pageOnFailure)
{
    m_isFetching = false;
    m_currentPage = pageOnFailure;
    // The titles still in the list belong to an earlier filter, or were never there.
    if (firstPage || m_mediaItems.isEmpty())
        m_loadingStatus.setValue(MediasLoadingStatus::failed);
    else
        m_loadingStatus.setValue(MediasLoadingStatus::populated);
}

void TavrinViewControllerViewModel::sendBatchUpdates(const QList<DiffableMediaItem>& previous)
{
    m_batchUpdates.send(mediaItemsDifference(previous, m_mediaItems));
}

std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> TavrinViewControllerViewModel::cellViewModel(int index)
{
    loadNextPageIfNeeded(index);
    return std::make_shared<DiscoverableMediasCollectionViewItemViewModel>(m_mediaItems.at(index).mediaItem(), m_persistenceService);
}

void TavrinViewControllerViewModel::loadNextPageIfNeeded(int index)
{
    if (index != m_mediaItems.size() - 2 || !m_hasNextPage || m_isFetching)
        return;
    const std::optional<qint64> nextPage = tavrin::pageAfter(m_currentPage);
    if (!nextPage) {
        m_hasNextPage = false;
        return;
    }
    fetchMedias(std::exchange(m_currentPage, nextPage));
}

void TavrinViewControllerViewModel::selectItem(int index)
{
    if (index < 0 || index >= m_mediaItems.size())
        return;
    if (TavrinControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->showMediaDetail(m_mediaItems[index].mediaItem());
}

void TavrinViewControllerViewModel::updateMediasFilter(const MediasFilter& filter)
{
    const std::string text = filter.toJson().dump();
    platform::standardOutput(QStringLiteral("[Filter] discovery viewModel: ") + QString::fromStdString(text));
    m_loadingStatus.setValue(MediasLoadingStatus::loading);
    if (TavrinControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->mediasFilterDidChange(filter);
    ++m_generation;
    m_isFetching = false;
    m_mediasFilter = filter;
    m_currentPage = 1;
    m_hasNextPage = false;
    loadMedias();
}

} // namespace lumivast
