#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <utility>

namespace lumivast {

std::optional<platform::Url> playURLOnSavedSites(const QList<platform::Url>& playMediaURLs, const QList<platform::Url>& savedDomains)
{
    // Split once: a title may have thousands of play addresses.
    QList<BaseDomain> savedSites;
    for (const platform::Url& saved : savedDomains) {
        if (std::optional<BaseDomain> site = BaseDomain::fromHost(saved.host()))
            savedSites.append(std::move(*site));
    }
    if (savedSites.isEmpty())
        return std::nullopt;
    for (const platform::Url& playURL : playMediaURLs) {
        if (playURL.isWebAddress() && matches(savedSites, playURL))
            return playURL;
    }
    return std::nullopt;
}

DiscoverableMediasViewControllerViewModel::DiscoverableMediasViewControllerViewModel(
    std::shared_ptr<tavrin::TavrinClient> client, MediasFilter mediasFilter,
    platform::Property<DiscoverableMediasState> discoverableMediasState, std::shared_ptr<PersistenceService> channelStore,
    SiteURLLocalization localization, std::shared_ptr<di::Resolver> resolver)
    : m_client(std::move(client)),
      m_mediasFilter(std::move(mediasFilter)),
      m_discoverableMediasState(std::move(discoverableMediasState)),
      m_channelStore(std::move(channelStore)),
      m_localization(std::move(localization)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

tavrin::TavrinFilter DiscoverableMediasViewControllerViewModel::makeDiscoveryFilter() const
{
    QList<tavrin::MediaGenre> genres;
    for (const MediaFilterGenre& genre : m_mediasFilter.mediaGenres) {
        if (genre.isSelected)
            genres.append(genre.genre);
    }
    return tavrin::TavrinFilter(QStringLiteral("en_US"), QStringLiteral("US"), m_savedDomains, m_mediasFilter.mediaType, genres,
                                m_mediasFilter.releaseYearFrom, m_mediasFilter.releaseYearUntil, m_currentPage.value_or(1), {});
}

void DiscoverableMediasViewControllerViewModel::loadMedias()
{
    if (m_savedDomainsRead || !m_channelStore) {
        fetchMedias();
        return;
    }
    const quint64 generation = ++m_generation;
    m_isFetching = true;
    std::weak_ptr<DiscoverableMediasViewControllerViewModel> self = weak_from_this();
    m_channelStore->getChannels([self, generation](const QList<Channel>& channels) {
        platform::MainQueue::async([self, generation, channels] {
            const auto model = self.lock();
            if (!model || model->m_generation != generation)
                return;
            QList<platform::Url> domains;
            for (const Channel& channel : channels) {
                if (const std::optional<platform::Url> url = channel.channelURL.url(model->m_localization))
                    domains.append(*url);
            }
            model->m_savedDomains = domains;
            model->m_savedDomainsRead = true;
            model->fetchMedias();
        });
    });
}

void DiscoverableMediasViewControllerViewModel::fetchMedias()
{
    fetchMedias(m_currentPage);
}

void DiscoverableMediasViewControllerViewModel::retry()
{
    m_loadingStatus.setValue(MediasLoadingStatus::loading);
    loadMedias();
}

void DiscoverableMediasViewControllerViewModel::fetchMedias(std::optional<qint64> pageOnFailure)
{
    if (!m_client)
        return;
    m_isFetching = true;
    const quint64 generation = ++m_generation;
    std::weak_ptr<DiscoverableMediasViewControllerViewModel> self = weak_from_this();
    // The answer may come on the client's own thread: only the weak pointer crosses it.
    auto current = [self, generation]() -> std::shared_ptr<DiscoverableMediasViewControllerViewModel> {
        auto model = self.lock();
        return model && model->m_generation == generation ? model : nullptr;
    };
    const tavrin::TavrinFilter filter = makeDiscoveryFilter();
    switch (m_mediasFilter.filterFetchType) {
    case DiscoverableMediaFetchType::popular:
        m_client->fetchPopularMedias(filter, pageSize, [current, pageOnFailure](tavrin::MediaCollection collection) {
            platform::MainQueue::async([current, pageOnFailure, collection = std::move(collection)] {
                const auto model = current();
                if (!model)
                    return;
                if (collection.failed)
                    model->receiveFailure(pageOnFailure);
                else
                    model->receive(collection.items, collection.page, collection.hasNextPage);
            });
        });
        break;
    case DiscoverableMediaFetchType::newMedias:
        m_client->fetchNewMedias(filter, pageSize, [current, pageOnFailure](tavrin::TimedMediaCollection collection) {
            platform::MainQueue::async([current, pageOnFailure, collection = std::move(collection)] {
                const auto model = current();
                if (!model)
                    return;
                if (collection.failed) {
                    model->receiveFailure(pageOnFailure);
                    return;
                }
                QList<std::shared_ptr<const tavrin::MediaItem>> items;
                for (const tavrin::TimedMedia& day : collection.timedCollection)
                    items.append(day.collection.items);
                model->receive(std::move(items), collection.page, collection.hasNextPage);
            });
        });
        break;
    }
}

void DiscoverableMediasViewControllerViewModel::receive(QList<std::shared_ptr<const tavrin::MediaItem>> items,
                                                        std::optional<qint64> page, bool hasNextPage)
{
    m_isFetching = false;
    if (items.isEmpty() && m_medias.value().isEmpty()) {
        m_loadingStatus.setValue(MediasLoadingStatus::noResults);
        m_medias.setValue({});
        return;
    }
    const tavrin::ListingPaging paging = tavrin::pagingAfterAnswer(m_currentPage, page, hasNextPage);
    m_currentPage = paging.currentPage;
    m_hasNextPage = paging.hasNextPage;
    m_loadingStatus.setValue(MediasLoadingStatus::populated);
    if (!items.isEmpty())
        m_medias.setValue(m_medias.value() + items);
}

void DiscoverableMediasViewControllerViewModel::receiveFailure(std::optional<qint64> pageOnFailure)
{
    m_isFetching = false;
    m_currentPage = pageOnFailure;
    if (m_medias.value().isEmpty())
        m_loadingStatus.setValue(MediasLoadingStatus::failed);
}

std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> DiscoverableMediasViewControllerViewModel::cellViewModel(int index)
{
    loadNextPageIfNeeded(index);
    const QList<std::shared_ptr<const tavrin::MediaItem>> medias = m_medias.value();
    if (index < 0 || index >= medias.size())
        return nullptr;
    return std::make_shared<DiscoverableMediasCollectionViewItemViewModel>(medias[index],
                                                                           OptionalRequirement<PersistenceService>(m_resolver).get());
}

void DiscoverableMediasViewControllerViewModel::loadNextPageIfNeeded(int index)
{
    if (index != numberOfItems() - pagingDistance || !m_hasNextPage || m_isFetching)
        return;
    const std::optional<qint64> nextPage = tavrin::pageAfter(m_currentPage);
    if (!nextPage) {
        m_hasNextPage = false;
        return;
    }
    fetchMedias(std::exchange(m_currentPage, nextPage));
}

void DiscoverableMediasViewControllerViewModel::openMedia(int index)
{
    const QList<std::shared_ptr<const tavrin::MediaItem>> medias = m_medias.value();
    if (index < 0 || index >= medias.size())
        return;
    openMedia(medias[index]);
}

void DiscoverableMediasViewControllerViewModel::openMedia(const std::shared_ptr<const tavrin::MediaItem>& item)
{
    if (!m_client || !item)
        return;
    const quint64 request = ++m_detailRequest;
    std::weak_ptr<DiscoverableMediasViewControllerViewModel> self = weak_from_this();
    m_client->fetchMediaDetail(*item, [self, request](tavrin::MediaDetailResult result) {
        platform::MainQueue::async([self, request, result = std::move(result)] {
            if (!result) {
                platform::standardOutput(QStringLiteral("Error fetching media detail: ") + result.error().description);
                return;
            }
            const auto model = self.lock();
            if (model && model->m_detailRequest == request)
                model->receiveDetail(result.value());
        });
    });
}

void DiscoverableMediasViewControllerViewModel::receiveDetail(const std::shared_ptr<const tavrin::MediaItem>& item)
{
    if (!item)
        return;
    const std::optional<platform::Url> url = playURLOnSavedSites(item->playMediaURLs(), m_savedDomains);
    if (!url)
        return;
    if (DiscoverableMediasViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->openMediaURL(*url);
}

} // namespace lumivast
