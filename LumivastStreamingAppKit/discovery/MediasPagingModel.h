#pragma once

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

namespace tavrin {
class MediaItem;
class TavrinClient;
} // namespace tavrin

class PersistenceService;
struct Channel;

// A catalogue listing asked for page by page: the current page, whether the catalogue announced
// another, whether a request is on its way, and which answers have come too late to count.
//
// - fetch() asks for the filter's page; its answer reaches the handler on the main queue, and
//   a late one (see LateAnswers), or one for a model that is gone, is dropped.
// - The next page is due when the grid makes the cell `distance` before the end and the
//   catalogue announced one, unless a request is still on its way (a cell made again would ask
//   for the same page twice, and pages could arrive out of order). Paging ends at a page with
//   no next number (tavrin::pageAfter()), and at an answer that names a page below 1, which does
//   not become the current page (tavrin::pagingAfterAnswer()).
// - An answer marked failed gives back the page a paging step counted up.
//
// Main thread only; the client may answer on any thread.
class MediasPagingModel : public std::enable_shared_from_this<MediasPagingModel> {
public:
    // Which earlier answers a request makes late.
    enum class LateAnswers {
        // Only those before the last dropEarlierAnswers(): a grid that asks for no page while one
        // is on its way, and whose first requests all count.
        beforeTheLastRestart,
        // Those of every earlier request, the reading of the channels included.
        ofEveryEarlierRequest,
    };

    // One answer of the catalogue to a listing request, read on the main thread.
    struct Page {
        // The new titles' days are laid end to end, in the catalogue's order.
        QList<std::shared_ptr<const tavrin::MediaItem>> items;
        std::optional<qint64> page;
        bool hasNextPage = false;
        // The catalogue answered the filter with titles: some titles, or for new titles some day
        // (even a day without titles).
        bool broughtTitles = false;
        // The request did not come through; the paging step it made was given back.
        bool failed = false;
        // The request asked for page 1.
        bool askedForFirstPage = false;
    };

    using PageHandler = std::function<void(const Page& answer)>;
    using ChannelsHandler = std::function<void(const QList<Channel>& channels)>;

    MediasPagingModel(std::shared_ptr<tavrin::TavrinClient> client, LateAnswers lateAnswers, std::optional<qint64> currentPage);
    MediasPagingModel(const MediasPagingModel&) = delete;
    MediasPagingModel& operator=(const MediasPagingModel&) = delete;

    const std::shared_ptr<tavrin::TavrinClient>& client() const { return m_client; }
    std::optional<qint64> currentPage() const { return m_currentPage; }
    bool hasNextPage() const { return m_hasNextPage; }
    // A request that counts is on its way.
    bool isFetching() const { return m_isFetching; }

    // Back to page 1, no next page known.
    void rewind();
    // The answers of every request made so far come too late; none is on its way then.
    void dropEarlierAnswers();

    // Reads the user's channels, which limit the titles asked for, as one request.
    void readChannels(PersistenceService& store, ChannelsHandler handler);
    // Asks for the filter's page of the listing; nothing without a client. `pageOnFailure` is the
    // current page a failed answer gives back.
    void fetch(const tavrin::TavrinFilter& filter, DiscoverableMediaFetchType listing, qint64 pageSize,
               std::optional<qint64> pageOnFailure, PageHandler handler);

    // When the cell at `index` of `count` makes the next page due: steps the current page on and
    // gives the page before it, which the request gives back should it fail.
    struct PageStep {
        std::optional<qint64> pageBefore;
    };
    std::optional<PageStep> stepToNextPageIfDue(int index, int count, int distance);
    // Where the paging stands after an answer that came through (see tavrin::pagingAfterAnswer()).
    void followAnswer(const Page& answer);

private:
    // Hands an answer's work, from any thread, to the main queue, where it runs unless the request
    // came too late by then.
    using Delivery = std::function<void(std::function<void(MediasPagingModel&)>)>;
    Delivery beginRequest();

    std::shared_ptr<tavrin::TavrinClient> m_client;
    LateAnswers m_lateAnswers;
    std::optional<qint64> m_currentPage;
    bool m_hasNextPage = false;
    bool m_isFetching = false;
    quint64 m_generation = 0;
};

// The request for `filter`'s page under the catalogue's own locale, limited to the saved sites.
tavrin::TavrinFilter mediasRequestFilter(const MediasFilter& filter, const QList<platform::Url>& savedDomains, qint64 page,
                                         QList<tavrin::MediaScoringFilter> scoringFilters);

// The addresses of the channels, as `localization` resolves them; a channel without one is
// passed over.
QList<platform::Url> channelAddresses(const QList<Channel>& channels, const SiteURLLocalization& localization);

} // namespace lumivast
