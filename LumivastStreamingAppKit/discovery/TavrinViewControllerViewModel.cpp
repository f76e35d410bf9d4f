/*
 * Turns the filter in force into catalogue requests and their answers into the list of titles, a
 * list difference and a loading status. A load first reads the user's channels if the restriction
 * needs them, then goes through fetchMedias() to the paging model, whose answer comes back to
 * receive() and is applied or treated as a failure. Scrolling enters at cellViewModel(), which may
 * ask for the next page, while a new filter enters at updateMediasFilter() and starts again. The
 * model must be owned by a shared pointer before it loads, since its callbacks reach it through
 * weak_from_this().
 */
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <utility>

namespace lumivast {

// The identifier is read from the member, as the parameter has already been moved from; this needs
// m_mediaItem to be declared first. A null title gets an empty identifier, so two null titles
// count as the same.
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
    // Only identifiers count: a title whose other properties changed is still equal and does not
    // show up as an update.
    return other->m_identifier == m_identifier;
}

// Both callables rest on the identifier, so titles paired by the first also pass the second. Going
// from a, b to b, c leaves b as it is, with a gone and c new.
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
    : m_paging(std::make_shared<MediasPagingModel>(std::move(client), MediasPagingModel::LateAnswers::beforeTheLastRestart, 1)),
      m_persistenceService(std::move(persistenceService)),
      m_mediasFilterState(std::move(mediasFilterState)),
      m_userChannelsResultsOnly(std::move(userChannelsResultsOnly)),
      m_localization(std::move(localization)),
      m_mediasFilter(std::move(mediasFilter))
{
}

// Reads the state at the moment of the call, so the saved domains, the filter and the page must be
// up to date before fetchMedias() runs. Without a current page it asks for page 1.
tavrin::TavrinFilter TavrinViewControllerViewModel::makeDiscoveryFilter() const
{
    return mediasRequestFilter(m_mediasFilter, m_savedDomains, m_paging->currentPage().value_or(1), m_mediasFilter.scoringFilter);
}

void TavrinViewControllerViewModel::loadMedias()
{
    // Without a persistence service the request goes out with no sites to limit it, even though
    // the restriction is on. If the channels give no addresses, the list stays empty and the next
    // load reads them again.
    if (m_userChannelsResultsOnly.value() && m_savedDomains.isEmpty() && m_persistenceService) {
        m_paging->readChannels(*m_persistenceService, [self = weak_from_this()](const QList<Channel>& channels) {
            if (const auto model = self.lock())
                model->receiveChannels(channels);
        });
        // The request waits for the channels; receiveChannels() sends it.
        return;
    }
    // Emptying the list is what makes the channels be read afresh when the restriction is turned
    // on again.
    if (!m_userChannelsResultsOnly.value() && !m_savedDomains.isEmpty())
        m_savedDomains.clear();
    // The current page is also the one to return to on failure, because no paging step was taken.
    fetchMedias(m_paging->currentPage());
}

// Unlike updateMediasFilter() this does not rewind. Earlier answers are dropped before the new
// request, so a late one cannot be applied beside it.
void TavrinViewControllerViewModel::retry()
{
    m_paging->dropEarlierAnswers();
    m_loadingStatus.setValue(MediasLoadingStatus::loading);
    loadMedias();
}

void TavrinViewControllerViewModel::receiveChannels(const QList<Channel>& channels)
{
    // Stored before the fetch, because makeDiscoveryFilter() takes the sites from this member.
    m_savedDomains = channelAddresses(channels, m_localization);
    fetchMedias(m_paging->currentPage());
}

void TavrinViewControllerViewModel::fetchMedias(std::optional<qint64> pageOnFailure)
{
    // Popular titles come 20 to a page, any other fetch type 10.
    const qint64 pageSize =
        m_mediasFilter.filterFetchType == DiscoverableMediaFetchType::popular ? popularPageSize : newMediasPageSize;
    // The callback holds the model weakly, so a request under way does not keep a closed page's
    // model alive.
    m_paging->fetch(makeDiscoveryFilter(), m_mediasFilter.filterFetchType, pageSize, pageOnFailure,
                    [self = weak_from_this()](const MediasPagingModel::Page& answer) {
                        if (const auto model = self.lock())
                            model->receive(answer);
                    });
}

void TavrinViewControllerViewModel::receive(const MediasPagingModel::Page& answer)
{
    if (answer.failed)
        applyFailure(answer.askedForFirstPage);
    else
        applyAnswer(answer);
}

void TavrinViewControllerViewModel::applyAnswer(const MediasPagingModel::Page& answer)
{
    QList<DiffableMediaItem> items;
    items.reserve(answer.items.size());
    for (const auto& item : answer.items)
        items.append(DiffableMediaItem(item));
    // Before the grid hears of the titles: it makes their cells as it takes the batch, and the
    // cell before the last asks for the next page only once, then and there.
    m_paging->followAnswer(answer);
    if (answer.page == 1) {
        // Set before the difference is sent, so a subscriber that reads the flag while handling it
        // sees the value for this answer.
        m_shouldReloadCollectionView = true;
        // The old list is moved out as the new one moves in, which leaves both at hand for the
        // comparison without copying either.
        const QList<DiffableMediaItem> previous = std::exchange(m_mediaItems, std::move(items));
        sendBatchUpdates(previous);
    } else {
        m_shouldReloadCollectionView = false;
        // Worked out before the titles shown grow, so that they need no copy to compare with.
        const platform::ListDifference difference = platform::appendedListDifference(
            m_mediaItems, items.size(), [](const DiffableMediaItem& item) -> const QString& { return item.diffIdentifier(); });
        // The list grows before the difference goes out, so the rows it names already exist when
        // the grid asks for their cells. With 20 titles shown and 20 more arriving, these are rows
        // 20 to 39.
        m_mediaItems.append(std::move(items));
        m_batchUpdates.send(difference);
    }
    if (answer.broughtTitles)
        m_loadingStatus.setValue(MediasLoadingStatus::populated);
    else
        m_loadingStatus.setValue(m_mediaItems.isEmpty() ? MediasLoadingStatus::noResults : MediasLoadingStatus::populated);
}

void TavrinViewControllerViewModel::applyFailure(bool firstPage)
{
    // The titles still in the list belong to an earlier filter, or were never there.
    if (firstPage || m_mediaItems.isEmpty())
        m_loadingStatus.setValue(MediasLoadingStatus::failed);
    else
        m_loadingStatus.setValue(MediasLoadingStatus::populated);
}

void TavrinViewControllerViewModel::sendBatchUpdates(const QList<DiffableMediaItem>& previous)
{
    // Expects m_mediaItems to hold the new list already, and previous the one it replaced.
    m_batchUpdates.send(mediaItemsDifference(previous, m_mediaItems));
}

std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> TavrinViewControllerViewModel::cellViewModel(int index)
{
    loadNextPageIfNeeded(index);
    return std::make_shared<DiscoverableMediasCollectionViewItemViewModel>(m_mediaItems.at(index).mediaItem(), m_persistenceService);
}

void TavrinViewControllerViewModel::loadNextPageIfNeeded(int index)
{
    // With 20 titles and a distance of 2, index 18 is the cell that brings the next page. The step
    // has already moved the current page, say from 1 to 2, so the request asks for 2 and
    // pageBefore carries the 1 to restore on failure.
    if (const std::optional<MediasPagingModel::PageStep> step = m_paging->stepToNextPageIfDue(index, numberOfItems(), pagingDistance))
        fetchMedias(step->pageBefore);
}

void TavrinViewControllerViewModel::selectItem(int index)
{
    // Checked here, unlike in cellViewModel(), so a selection outside the present list is ignored.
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
    // The delegate hears of the filter before the load starts, so the shared state and the stored
    // filter are already updated when the request goes out.
    if (TavrinControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->mediasFilterDidChange(filter);
    m_paging->dropEarlierAnswers();
    m_mediasFilter = filter;
    // The page must be back at the start before loadMedias() builds the request, or the new filter
    // would be asked for the old filter's page. The old titles are not cleared; they stay in the
    // list until page 1 replaces them.
    m_paging->rewind();
    loadMedias();
}

} // namespace lumivast
