/*
 * Feeds the discovery strip with pages of titles and turns a click into a play address to open.
 * loadMedias() reads the channels first; fetchMedias() then sends the filter through the paging
 * model, and the answer ends in receive() or receiveFailure(), which set the list and status the
 * strip watches. Making a cell can start the next page along the same path. openMedia() goes its
 * own way: it fetches the title's detail and has the delegate open an address found on a saved
 * site.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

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
    // With no saved site nothing can match, so a click on a title then opens nothing.
    if (savedSites.isEmpty())
        return std::nullopt;
    // The title's order decides, not that of the saved sites: with sites 1 and 2 saved and
    // addresses on 2 and then 1, the one on 2 is returned.
    for (const platform::Url& playURL : playMediaURLs) {
        if (playURL.isWebAddress() && matches(savedSites, playURL))
            return playURL;
    }
    return std::nullopt;
}

// The model must be owned by a shared_ptr: its callbacks hold weak_from_this(), which is empty
// otherwise, and the answers would be dropped.
DiscoverableMediasViewControllerViewModel::DiscoverableMediasViewControllerViewModel(
    std::shared_ptr<tavrin::TavrinClient> client, MediasFilter mediasFilter,
    platform::Property<DiscoverableMediasState> discoverableMediasState, std::shared_ptr<PersistenceService> channelStore,
    SiteURLLocalization localization, std::shared_ptr<di::Resolver> resolver)
    : m_paging(std::make_shared<MediasPagingModel>(std::move(client), MediasPagingModel::LateAnswers::ofEveryEarlierRequest, std::nullopt)),
      m_mediasFilter(std::move(mediasFilter)),
      m_discoverableMediasState(std::move(discoverableMediasState)),
      m_channelStore(std::move(channelStore)),
      m_localization(std::move(localization)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

tavrin::TavrinFilter DiscoverableMediasViewControllerViewModel::makeDiscoveryFilter() const
{
    // While there is no current page the request is for page 1.
    return mediasRequestFilter(m_mediasFilter, m_savedDomains, m_paging->currentPage().value_or(1), {});
}

void DiscoverableMediasViewControllerViewModel::loadMedias()
{
    // The saved domains are part of the request, so the first fetch waits for the channels.
    // Without a store there is nothing to wait for.
    if (m_savedDomainsRead || !m_channelStore) {
        fetchMedias();
        return;
    }
    m_paging->readChannels(*m_channelStore, [self = weak_from_this()](const QList<Channel>& channels) {
        if (const auto model = self.lock())
            model->receiveChannels(channels);
    });
}

void DiscoverableMediasViewControllerViewModel::receiveChannels(const QList<Channel>& channels)
{
    m_savedDomains = channelAddresses(channels, m_localization);
    // Set for an empty channel list too, so a retry after a failed page goes straight to the
    // request.
    m_savedDomainsRead = true;
    fetchMedias();
}

void DiscoverableMediasViewControllerViewModel::fetchMedias()
{
    // The current page is also the one to return to on failure, so a failed plain fetch does not
    // move the paging.
    fetchMedias(m_paging->currentPage());
}

void DiscoverableMediasViewControllerViewModel::retry()
{
    // Going through loadMedias() means channels that were not read yet are read before the page is
    // asked for.
    m_loadingStatus.setValue(MediasLoadingStatus::loading);
    loadMedias();
}

void DiscoverableMediasViewControllerViewModel::fetchMedias(std::optional<qint64> pageOnFailure)
{
    // The filter takes the current page at this moment, so a step to the next page must be made
    // before this call.
    m_paging->fetch(makeDiscoveryFilter(), m_mediasFilter.filterFetchType, pageSize, pageOnFailure,
                    [self = weak_from_this()](const MediasPagingModel::Page& answer) {
                        const auto model = self.lock();
                        if (!model)
                            return;
                        if (answer.failed)
                            model->receiveFailure();
                        else
                            model->receive(answer);
                    });
}

void DiscoverableMediasViewControllerViewModel::receive(const MediasPagingModel::Page& answer)
{
    // Both tests are needed: an empty answer with 40 titles shown goes on below, keeps the 40 and
    // only updates the paging.
    if (answer.items.isEmpty() && m_medias.value().isEmpty()) {
        m_loadingStatus.setValue(MediasLoadingStatus::noResults);
        m_medias.setValue({});
        return;
    }
    // The paging takes in the answer before the list is published, because a new list makes the
    // strip reload, and the cells it makes may ask for the next page.
    m_paging->followAnswer(answer);
    m_loadingStatus.setValue(MediasLoadingStatus::populated);
    // An empty answer leaves the list unset, which spares the strip a reload of the same titles.
    if (!answer.items.isEmpty())
        m_medias.setValue(m_medias.value() + answer.items);
}

void DiscoverableMediasViewControllerViewModel::receiveFailure()
{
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
    // The step carries the page it left: when a step from page 2 to 3 fails, the paging goes back
    // to 2 and page 3 can be asked for again.
    if (const std::optional<MediasPagingModel::PageStep> step = m_paging->stepToNextPageIfDue(index, numberOfItems(), pagingDistance))
        fetchMedias(step->pageBefore);
}

void DiscoverableMediasViewControllerViewModel::openMedia(int index)
{
    const QList<std::shared_ptr<const tavrin::MediaItem>> medias = m_medias.value();
    if (index < 0 || index >= medias.size())
        return;
    openMedia(medias[index]);
}

// Clicks on the strip and titles from elsewhere share one request number, so the latest of either
// kind wins.
void DiscoverableMediasViewControllerViewModel::openMedia(const std::shared_ptr<const tavrin::MediaItem>& item)
{
    if (!m_paging->client() || !item)
        return;
    // If the first click takes number 1 and the second number 2, a late answer to the first finds
    // 2 in the model and is dropped, so it cannot open over the newer choice.
    const quint64 request = ++m_detailRequest;
    std::weak_ptr<DiscoverableMediasViewControllerViewModel> self = weak_from_this();
    m_paging->client()->fetchMediaDetail(*item, [self, request](tavrin::MediaDetailResult result) {
        // The model is locked only once on the main queue, so its members are read there and a
        // last reference is not released on another thread.
        platform::MainQueue::async([self, request, result = std::move(result)] {
            // Failures are printed before the number is checked, so also for a click that a newer
            // one has replaced.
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
    // The saved domains are read when the detail arrives, not at the click. If no address matches,
    // the click ends without a message.
    const std::optional<platform::Url> url = playURLOnSavedSites(item->playMediaURLs(), m_savedDomains);
    if (!url)
        return;
    if (DiscoverableMediasViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->openMediaURL(*url);
}

} // namespace lumivast
