/*
 * Keeps the paging position of a title listing and runs its requests, delivering answers on the
 * main queue. A request passes through beginRequest(), which returns a Delivery that drops the
 * answer if the model is gone or its generation has moved on. stepToNextPageIfDue() advances the
 * page ahead of a fetch, a failed fetch sets it to the page the caller named, and followAnswer()
 * adopts what an answer reports. The model must be owned by a shared_ptr, or weak_from_this() is
 * empty and every answer is dropped.
 */
#include "LumivastStreamingAppKit/discovery/MediasPagingModel.h"

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <utility>

namespace lumivast {

namespace {

MediasPagingModel::Page popularPage(const tavrin::MediaCollection& collection)
{
    return MediasPagingModel::Page{collection.items, collection.page, collection.hasNextPage, !collection.items.isEmpty(), collection.failed};
}

MediasPagingModel::Page newMediasPage(const tavrin::TimedMediaCollection& collection)
{
    // The flag before `failed` looks at the days, not at their titles. The loop then joins the
    // days in order: days of 3 and 2 titles give 5 items.
    MediasPagingModel::Page answer{{}, collection.page, collection.hasNextPage, !collection.timedCollection.isEmpty(), collection.failed};
    for (const tavrin::TimedMedia& day : collection.timedCollection)
        answer.items.append(day.collection.items);
    return answer;
}

} // namespace

MediasPagingModel::MediasPagingModel(std::shared_ptr<tavrin::TavrinClient> client, LateAnswers lateAnswers,
                                     std::optional<qint64> currentPage)
    : m_client(std::move(client)), m_lateAnswers(lateAnswers), m_currentPage(currentPage)
{
}

void MediasPagingModel::rewind()
{
    // With no next page known, stepToNextPageIfDue() does nothing until followAnswer() reports
    // one. Requests under way are untouched; dropEarlierAnswers() deals with those.
    m_currentPage = 1;
    m_hasNextPage = false;
}

void MediasPagingModel::dropEarlierAnswers()
{
    ++m_generation;
    // A dropped answer never runs the work that clears this flag, so it is cleared here; left set,
    // it would block further page steps.
    m_isFetching = false;
}

MediasPagingModel::Delivery MediasPagingModel::beginRequest()
{
    m_isFetching = true;
    // Raised before the capture below, so the new request carries the new number. If one request
    // holds 5 and the next raises it to 6, the first answer no longer matches and is dropped. In
    // the other mode both keep the same number and both are delivered.
    if (m_lateAnswers == LateAnswers::ofEveryEarlierRequest)
        ++m_generation;
    // The answer may come on another thread: only the weak pointer crosses it.
    return [self = weak_from_this(), generation = m_generation](std::function<void(MediasPagingModel&)> work) {
        platform::MainQueue::async([self, generation, work = std::move(work)] {
            // Locked and compared at delivery time on the main queue, so a generation change made
            // while the answer was waiting there still counts.
            const auto model = self.lock();
            if (model && model->m_generation == generation)
                work(*model);
        });
    };
}

void MediasPagingModel::readChannels(PersistenceService& store, ChannelsHandler handler)
{
    // The flag set here is not cleared when the channels arrive; page steps stay blocked until a
    // fetch answers or dropEarlierAnswers() runs.
    const Delivery deliver = beginRequest();
    store.getChannels([deliver, handler = std::move(handler)](const QList<Channel>& channels) {
        deliver([handler, channels](MediasPagingModel&) { handler(channels); });
    });
}

void MediasPagingModel::fetch(const tavrin::TavrinFilter& filter, DiscoverableMediaFetchType listing, qint64 pageSize,
                              std::optional<qint64> pageOnFailure, PageHandler handler)
{
    // Returns before beginRequest(), so the fetching flag stays as it was and the handler is never
    // called.
    if (!m_client)
        return;
    const Delivery deliver = beginRequest();
    const bool askedForFirstPage = filter.page() == 1;
    auto answered = [deliver, handler = std::move(handler), pageOnFailure, askedForFirstPage](Page answer) {
        answer.askedForFirstPage = askedForFirstPage;
        deliver([handler, pageOnFailure, answer = std::move(answer)](MediasPagingModel& model) {
            // The state is settled before the handler runs, so the handler can start the next
            // fetch. A caller that stepped from page 3 to 4 and passed 3 as pageOnFailure is back
            // at 3 after a failure. A successful answer moves nothing here.
            model.m_isFetching = false;
            if (answer.failed)
                model.m_currentPage = pageOnFailure;
            handler(answer);
        });
    };
    // Both listings are converted to a Page, so the handler need not know which one was asked for.
    switch (listing) {
    case DiscoverableMediaFetchType::popular:
        m_client->fetchPopularMedias(filter, pageSize,
                                     [answered](tavrin::MediaCollection collection) { answered(popularPage(collection)); });
        break;
    case DiscoverableMediaFetchType::newMedias:
        m_client->fetchNewMedias(filter, pageSize,
                                 [answered](tavrin::TimedMediaCollection collection) { answered(newMediasPage(collection)); });
        break;
    }
}

std::optional<MediasPagingModel::PageStep> MediasPagingModel::stepToNextPageIfDue(int index, int count, int distance)
{
    // Due at one exact index: with 40 titles and a distance of 10, only index 30 triggers it, not
    // 31.
    if (index != count - distance || !m_hasNextPage || m_isFetching)
        return std::nullopt;
    const std::optional<qint64> nextPage = tavrin::pageAfter(m_currentPage);
    if (!nextPage) {
        m_hasNextPage = false;
        return std::nullopt;
    }
    // The page moves on at once and the step carries the page it left, for example 3 when moving
    // to 4. The fetching flag is set only by the request that follows.
    return PageStep{std::exchange(m_currentPage, nextPage)};
}

void MediasPagingModel::followAnswer(const Page& answer)
{
    // Page and next-page flag are worked out together from the current page and the answer, then
    // stored as a pair.
    const tavrin::ListingPaging paging = tavrin::pagingAfterAnswer(m_currentPage, answer.page, answer.hasNextPage);
    m_currentPage = paging.currentPage;
    m_hasNextPage = paging.hasNextPage;
}

tavrin::TavrinFilter mediasRequestFilter(const MediasFilter& filter, const QList<platform::Url>& savedDomains, qint64 page,
                                         QList<tavrin::MediaScoringFilter> scoringFilters)
{
    // Only selected genres are sent; with none selected the list is empty. The scoring filters
    // come from the argument, not from the filter's own list.
    QList<tavrin::MediaGenre> genres;
    for (const MediaFilterGenre& genre : filter.mediaGenres) {
        if (genre.isSelected)
            genres.append(genre.genre);
    }
    return tavrin::TavrinFilter(QStringLiteral("en_US"), QStringLiteral("US"), savedDomains, filter.mediaType, genres,
                                filter.releaseYearFrom, filter.releaseYearUntil, page, std::move(scoringFilters));
}

QList<platform::Url> channelAddresses(const QList<Channel>& channels, const SiteURLLocalization& localization)
{
    QList<platform::Url> addresses;
    for (const Channel& channel : channels) {
        // A channel without an address for this localization is skipped, so the result can be
        // shorter than the input and positions need not match.
        if (const std::optional<platform::Url> url = channel.channelURL.url(localization))
            addresses.append(*url);
    }
    return addresses;
}

} // namespace lumivast
