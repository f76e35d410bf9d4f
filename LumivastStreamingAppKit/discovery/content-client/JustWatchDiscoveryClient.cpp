/*
 * Asks the catalogue service for listings, single titles and the provider catalogue, and turns the
 * answers into media items. The three listings share performListing(), which differs per call in
 * the listing name, the body, the function that reads the answer and the thread the callback runs
 * on. A single title is read on the background pool and delivered on the main queue. Making a
 * client also fetches the providers, which go into the shared catalogue that titles consult when
 * their offers are read. Failures reach the caller as a failed collection or a TavrinError, except
 * for the provider fetch, which leaves the catalogue as it was.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRequestBody.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QDate>

namespace lumivast::tavrin {

// Sent with the listing and title requests; the provider request does not set it.
const QByteArray JustWatchDiscoveryClient::userAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_1) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/13.0.3 "
    "Safari/605.1.15";

namespace {

// Takes the records by value so that each can be moved into its title. The order is kept, and each
// title gets the same roots.
QList<std::shared_ptr<const MediaItem>> mediaItems(QList<JWItem> records, const TitleAddressRoots& roots)
{
    QList<std::shared_ptr<const MediaItem>> items;
    items.reserve(records.size());
    for (JWItem& record : records)
        items.append(std::make_shared<const JWMediaItem>(std::move(record), roots));
    return items;
}

// The body of an answer of any status; none when no answer came (no connection, a time-out,
// an answer over the size cap).
std::optional<QByteArray> answerBody(const api::UrlResult& result)
{
    // The status is not looked at: the body of an error answer goes to the decoder like any other,
    // and normally fails there as an unreadable answer.
    if (const auto* response = std::get_if<api::UrlResponse>(&result))
        return response->body;
    return std::nullopt;
}

// Meant for a result in which answerBody() found nothing; a result holding a response gives an
// empty text.
QString transportDescription(const api::UrlResult& result)
{
    if (const auto* error = std::get_if<api::UrlError>(&result))
        return error->description;
    return QString();
}

// The request shared by listings and single titles, which differ only in address and size cap.
// Without a web root it carries neither Referer nor Origin.
api::UrlRequest titleRequest(const platform::Url& address, const JustWatchEndpoints& endpoints, qint64 maximumBodySize)
{
    api::UrlRequest request;
    request.url = address.toQUrl();
    request.method = "GET";
    request.timeout = endpoints.requestTimeout;
    request.maximumBodySize = maximumBodySize;
    request.setHeader("Accept", "application/json, text/plain, */*");
    if (endpoints.titles.web) {
        const QByteArray site = endpoints.titles.web->text().toUtf8() + '/';
        request.setHeader("Referer", site);
        request.setHeader("Origin", site);
    }
    request.setHeader("Content-Type", "application/json;charset=utf-8");
    request.setHeader("User-Agent", JustWatchDiscoveryClient::userAgent);
    return request;
}

// "/content/titles/<locale>/<listing>?body=<body>". The locale is the application's own
// ("en_US"); one that makes no address fails the request.
std::optional<platform::Url> listingAddress(const JustWatchEndpoints& endpoints, const QString& localeCode,
                                            const char* listing, const QString& body)
{
    if (!endpoints.listing)
        return std::nullopt;
    const std::optional<platform::Url> address = platform::Url::fromString(
        endpoints.listing->text() + QStringLiteral("/content/titles/") + localeCode + u'/' + QLatin1String(listing));
    if (!address)
        return std::nullopt;
    std::optional<platform::UrlComponents> components = platform::UrlComponents::fromUrl(*address);
    if (!components)
        return std::nullopt;
    // The body is set as a query item, not joined into the address text, so that its JSON
    // punctuation is encoded and cannot end the query early.
    components->queryItems = QList<platform::QueryItem>{{QStringLiteral("body"), body}};
    // The components may hold a query in encoded form as well; clearing it leaves the item above
    // as the only query.
    components->percentEncodedQuery.reset();
    components->fragment.reset();
    return components->url();
}

// "/content/titles/<type>/<identifier>/locale/en_US", each value one path segment.
std::optional<platform::Url> detailAddress(const JustWatchEndpoints& endpoints, const QString& mediaType, const QString& id)
{
    const std::optional<QString> type = percentEncodedPathSegment(mediaType);
    const std::optional<QString> identifier = percentEncodedPathSegment(id);
    // One missing piece is enough for no address, which fetchMediaDetail() reports as
    // invalidAddress.
    if (!endpoints.catalogue || !type || !identifier)
        return std::nullopt;
    return endpoints.catalogue->url(QStringLiteral("/content/titles/") + *type + u'/' + *identifier
                                    + QStringLiteral("/locale/en_US"));
}

void print(const char* label, const QString& description)
{
    platform::standardOutput(QLatin1String(label) + u' ' + description);
}

// Reads a search answer as one closed page: whatever page numbers the answer holds, the collection
// is page 0 with no next page.
MediaCollection searchCollection(const api::UrlResult& result, const TitleAddressRoots& roots)
{
    const std::optional<QByteArray> body = answerBody(result);
    if (!body)
        return MediaCollection::failedCollection();
    Decoded<JWItemCollection> page = JWItemCollection::decode(*body);
    if (!page) {
        print("JSON PARSE ERROR", page.error().description());
        return MediaCollection::failedCollection();
    }
    return MediaCollection{mediaItems(std::move(page).value().items, roots), qint64(0), false, false};
}

MediaCollection popularCollection(const api::UrlResult& result, const TitleAddressRoots& roots)
{
    const std::optional<QByteArray> body = answerBody(result);
    if (!body)
        return MediaCollection::failedCollection();
    Decoded<JWItemCollection> decoded = JWItemCollection::decode(*body);
    if (!decoded) {
        print("JSON PARSE ERROR", decoded.error().description());
        return MediaCollection::failedCollection();
    }
    JWItemCollection page = std::move(decoded).value();
    // Both numbers must be present for a next page: page 1 of 3 has one, page 3 of 3 has none, and
    // an answer lacking either number ends the listing.
    const bool hasNextPage = page.page && page.total_pages && *page.page < *page.total_pages;
    return MediaCollection{mediaItems(std::move(page.items), roots), page.page, hasNextPage, false};
}

// Midnight UTC of a day such as "2024-05-01". Text in another form, or a day that does not exist
// such as "2024-02-30", gives readAt, so the day's titles are kept rather than dropped.
QDateTime dayDate(const QString& text, const QDateTime& readAt)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::UTC) : readAt;
}

TimedMediaCollection newCollection(const api::UrlResult& result, const TitleAddressRoots& roots)
{
    const std::optional<QByteArray> body = answerBody(result);
    if (!body)
        return TimedMediaCollection::failedCollection();
    Decoded<JWItemSearchResult> decoded = JWItemSearchResult::decode(*body);
    if (!decoded) {
        print("Error parsing json response", decoded.error().description());
        return TimedMediaCollection::failedCollection();
    }
    JWItemSearchResult page = std::move(decoded).value();
    // Taken once for the whole answer, so that all days with an unreadable date share the same
    // moment.
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    TimedMediaCollection collection;
    for (JWTimedCollection& day : page.days) {
        // The day's providers are merged into one list in answer order. Nothing removes repeats,
        // so a title listed under two providers appears twice.
        QList<JWItem> records;
        for (JWProvidedItems& provider : day.providers)
            records.append(std::move(provider.items));
        collection.timedCollection.append(
            TimedMedia{dayDate(day.date, readAt), MediaCollection{mediaItems(std::move(records), roots), qint64(0), false, false}});
    }
    collection.page = page.page;
    // The answer has no page count; a page with no day is the end.
    collection.hasNextPage = !page.days.isEmpty();
    return collection;
}

// Tells two failures apart: transport when no answer came, with the session's description, and
// unreadableAnswer when one came but did not decode, with the place and reason of the first fault.
MediaDetailResult detailResult(const api::UrlResult& result, const TitleAddressRoots& roots)
{
    const std::optional<QByteArray> body = answerBody(result);
    if (!body)
        return TavrinError{TavrinError::Kind::transport, transportDescription(result)};
    Decoded<JWItem> record = JWItem::decode(*body);
    if (!record) {
        print("*** Error parsing Media Item json:", record.error().description());
        return TavrinError{TavrinError::Kind::unreadableAnswer, record.error().description()};
    }
    return std::shared_ptr<const MediaItem>(std::make_shared<const JWMediaItem>(std::move(record).value(), roots));
}

// Where a listing's callback runs once an answer or transport error has come: directly in the
// session's handler, or posted to the main queue. It has no say when the address cannot be made.
enum class Delivery { loaderThread, mainQueue };

// The road of every listing: its address (or at once, the failed page), the request, the answer
// read on the loader thread, then handed on where `delivery` says.
template <class Collection>
void performListing(const JustWatchEndpoints& endpoints, api::UrlSession& session, const QString& localeCode,
                    const char* listing, const QString& body, std::function<void(Collection)> callback,
                    Collection (*read)(const api::UrlResult&, const TitleAddressRoots&), Delivery delivery)
{
    const std::optional<platform::Url> address = listingAddress(endpoints, localeCode, listing, body);
    if (!address) {
        // Runs on the caller's thread before performListing() returns, even for
        // Delivery::mainQueue, so a caller must be ready for its callback while still inside the
        // fetch call.
        callback(Collection::failedCollection());
        return;
    }
    // The handler holds its own copy of the roots and nothing of the client or its endpoints, so
    // it does not depend on the client still existing when the answer comes.
    session.dataTask(
        titleRequest(*address, endpoints, JustWatchDiscoveryClient::maximumListingSize),
        [callback = std::move(callback), roots = endpoints.titles, read, delivery](const api::UrlResult& result) {
            Collection collection = read(result, roots);
            // The callback holds up the session's handler for as long as it runs, so slow work in
            // it delays whatever waits on that thread.
            if (delivery == Delivery::loaderThread) {
                callback(std::move(collection));
                return;
            }
            // The handler's captures are const, so the callback is copied into the posted task,
            // while the collection just read is moved.
            platform::MainQueue::async([callback, collection = std::move(collection)] { callback(collection); });
        });
}

} // namespace

// The values are matched to the members by position, so their order must follow the declaration.
// The request timeout is not given here and is left to the declaration.
JustWatchEndpoints JustWatchEndpoints::standard()
{
    return JustWatchEndpoints{
        ServiceRoot::fromSetting("LUMIVAST_CATALOGUE_URL", QStringLiteral("https://apis.catalogue.example.com")),
        ServiceRoot::fromSetting("LUMIVAST_CATALOGUE_DETAIL_URL", QStringLiteral("https://titles.catalogue.example.com")),
        TitleAddressRoots::standard(),
    };
}

JustWatchDiscoveryClient::JustWatchDiscoveryClient()
    : JustWatchDiscoveryClient(JustWatchEndpoints::standard(), api::UrlSession::shared())
{
}

// A null session falls back to the shared one, so the methods can use m_session without checking
// it.
JustWatchDiscoveryClient::JustWatchDiscoveryClient(JustWatchEndpoints endpoints, std::shared_ptr<api::UrlSession> session)
    : m_endpoints(std::move(endpoints))
    , m_session(session ? std::move(session) : api::UrlSession::shared())
    , m_mediaGenres(justWatchGenres())
    , m_mediaScoringFilters(justWatchScoringFilters())
{
    // Comes after the members are set, since it uses the endpoints and the session. Each client
    // made sends this request, and a readable answer replaces the catalogue for all titles, not
    // only those of this client.
    fetchProviders();
}

std::optional<QString> JustWatchDiscoveryClient::map(const QString& scoringProvider)
{
    return scoringProviderName(scoringProvider);
}

// Uses the same listing as fetchPopularMedias(), with a body made from the query. Only the locale
// is taken from the filter; its other settings do not narrow a search. Answers are delivered on
// the main queue.
void JustWatchDiscoveryClient::searchMedias(const QString& query, const TavrinFilter& filter,
                                            std::optional<qint64> limit, CollectionCallback callback)
{
    performListing(m_endpoints, *m_session, filter.localeCode(), "popular",
                   JustWatchRequestBody::searchBody(query, limit.value_or(defaultPageSize)), std::move(callback),
                   searchCollection, Delivery::mainQueue);
}

// The callback runs on the loader thread once an answer has come, so it must move to the main
// queue itself before touching anything that belongs there.
void JustWatchDiscoveryClient::fetchPopularMedias(const TavrinFilter& filter, std::optional<qint64> limit,
                                                  CollectionCallback callback)
{
    performListing(m_endpoints, *m_session, filter.localeCode(), "popular",
                   JustWatchRequestBody::filterBody(filter, limit.value_or(defaultPageSize), std::nullopt),
                   std::move(callback), popularCollection, Delivery::loaderThread);
}

// Delivers on the loader thread like fetchPopularMedias(), but the titles come grouped by day.
void JustWatchDiscoveryClient::fetchNewMedias(const TavrinFilter& filter, std::optional<qint64> limit,
                                              TimedCollectionCallback callback)
{
    performListing(m_endpoints, *m_session, filter.localeCode(), "new",
                   JustWatchRequestBody::filterBody(filter, limit.value_or(defaultPageSize), std::nullopt),
                   std::move(callback), newCollection, Delivery::loaderThread);
}

// Takes the id and type out of the item at once, so the item need not outlive the call.
void JustWatchDiscoveryClient::fetchMediaDetail(const MediaItem& item, MediaDetailCallback callback)
{
    fetchMediaDetail(item.identifier(), item.mediaType(), std::move(callback));
}

void JustWatchDiscoveryClient::fetchMediaDetail(const QString& id, const QString& mediaType, MediaDetailCallback callback)
{
    const std::optional<platform::Url> address = detailAddress(m_endpoints, mediaType, id);
    if (!address) {
        // Posted rather than called directly, so that the callback runs on the main queue for this
        // failure as it does for an answer.
        platform::MainQueue::async([callback = std::move(callback)] {
            callback(TavrinError{TavrinError::Kind::invalidAddress, QStringLiteral("no address for the title")});
        });
        return;
    }
    // A title's answer may hold thousands of offers: it is read on the pool, where it keeps
    // neither the main thread nor the loader's other answers waiting, and only the title read
    // goes to the main queue.
    m_session->dataTask(titleRequest(*address, m_endpoints, maximumTitleSize),
                        [callback = std::move(callback), roots = m_endpoints.titles](const api::UrlResult& result) {
                            // The result is copied into the pool task, because the handler's
                            // reference may not last until that task runs.
                            platform::BackgroundQueue::async([callback, roots, result] {
                                // The capture's initialiser runs while the task is being built, so
                                // detailResult() does its work on the pool. Moving that call into
                                // the lambda's body would put the decoding on the main thread.
                                platform::MainQueue::async([callback, outcome = detailResult(result, roots)] { callback(outcome); });
                            });
                        });
}

void JustWatchDiscoveryClient::fetchProviders()
{
    const std::optional<platform::Url> address =
        m_endpoints.catalogue ? m_endpoints.catalogue->url(QStringLiteral("/content/providers/locale/en_US")) : std::nullopt;
    // Without an address nothing is sent and the present catalogue stays; the callers are not
    // told.
    if (!address)
        return;
    api::UrlRequest request;
    request.url = address->toQUrl();
    request.method = "GET";
    request.timeout = m_endpoints.requestTimeout;
    request.maximumBodySize = maximumListingSize;
    // Captures nothing, so the answer can be handled after the client is gone.
    m_session->dataTask(std::move(request), [](const api::UrlResult& result) {
        const std::optional<QByteArray> body = answerBody(result);
        if (!body)
            return;
        Decoded<QList<JustWatchProvider>> providers = JustWatchProvider::decodeCatalogue(*body);
        if (!providers) {
            print("[Providers] JSON Provider error:", providers.error().description());
            return;
        }
        // Indexed here, so that the main queue only swaps it in.
        auto catalogue = std::make_shared<const JustWatchProviderCatalogue>(std::move(providers).value());
        // The swap is made on the main queue, while decoding and indexing are already done on the
        // handler's thread. Titles made earlier show their offers when they are read again after
        // it.
        platform::MainQueue::async([catalogue = std::move(catalogue)] { setJustWatchProviderCatalogue(catalogue); });
    });
}

} // namespace lumivast::tavrin
