#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JWMediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/ServiceRoot.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>

namespace lumivast::api {
class UrlSession;
}

namespace lumivast::tavrin {

// Where the catalogue client goes, and how long it waits there. An absent root forms no
// address: its requests fail at once.
struct JustWatchEndpoints {
    std::optional<ServiceRoot> listing;   // search, popular and new listings
    std::optional<ServiceRoot> catalogue; // title details and the provider catalogue
    // Posters, title pages and ratings pages of the titles read; the title-page root followed by
    // "/" is also each title request's "Referer" and "Origin" (left out without it).
    TitleAddressRoots titles;
    // The longest a request may take in all, however steadily its answer arrives; then it fails
    // as a request without an answer does.
    std::chrono::milliseconds requestTimeout{60000};

    // $LUMIVAST_CATALOGUE_URL, $LUMIVAST_CATALOGUE_DETAIL_URL and TitleAddressRoots::standard(),
    // else example.com placeholders.
    static JustWatchEndpoints standard();
};

// The catalogue client. Nothing registers it: each component that needs one makes its own, and
// each new client starts one download of the provider catalogue, which replaces
// justWatchProviders() on the main queue when it reads (the last success wins; a failure
// leaves it). The client keeps no results and no requests: a request holds its callback and a
// copy of the endpoints, so the client may go while requests run.
//
// Requests: GET, the endpoints' time-out (60 s), the headers "Accept", "Referer", "Origin", "Content-Type" and
// "User-Agent" in that order (the catalogue download sends none). Listings go to
// "/content/titles/<locale>/popular" (search and popular) or ".../new" with the body of
// JustWatchRequestBody as the one "body" query item; a title to
// "/content/titles/<type>/<identifier>/locale/en_US" (type and identifier one path segment
// each); the catalogue to "/content/providers/locale/en_US". The country is sent nowhere. The
// page size is `limit`, else 20, sent as it is. Answers are read off the main thread, whatever
// their status, up to a size cap (8 MiB, 2 MiB for a title; a larger one is no answer): listings
// and the catalogue on the loader thread, a title on the background pool.
//
// Every call calls back exactly once:
//  - search: on the main queue; the answer's titles with page 0 and no next page.
//  - popular: on the loader thread; the answer's page (absent when it has none) and a next page
//    while page < total_pages: no empty page past the last is asked for.
//  - new: on the loader thread; one TimedMedia per day, its providers' titles joined in order,
//    dated by the day's "date" (yyyy-MM-dd, midnight UTC), else by the time the answer was read;
//    a next page while the answer has a day.
//  - title: on the main queue; the title, or the error.
// A listing whose address cannot be formed calls back at once, on the caller's thread. A failed
// listing (no address, no answer, an answer too large or unreadable) calls back with the empty
// page marked failed; a readable empty answer is not failed. Unreadable answers print
// "JSON PARSE ERROR" (search, popular), "Error parsing json response" (new),
// "*** Error parsing Media Item json:" (title) or "[Providers] JSON Provider error:"
// (catalogue), each with a blank and the error's description.
class JustWatchDiscoveryClient : public TavrinClient {
public:
    static constexpr qint64 defaultPageSize = 20;
    static constexpr qint64 maximumListingSize = 8 * 1024 * 1024;
    static constexpr qint64 maximumTitleSize = 2 * 1024 * 1024;
    static const QByteArray userAgent;

    // The standard endpoints over the shared URL session.
    JustWatchDiscoveryClient();
    JustWatchDiscoveryClient(JustWatchEndpoints endpoints, std::shared_ptr<api::UrlSession> session);

    // The genre and rating-source lists the filter screens offer; they start as the fixed tables
    // (JustWatchTables.h). Not locked: set them on the thread that reads them.
    QList<MediaGenre> mediaGenres() const override { return m_mediaGenres; }
    void setMediaGenres(QList<MediaGenre> genres) { m_mediaGenres = std::move(genres); }
    QList<MediaScoringFilter> mediaScoringFilters() const override { return m_mediaScoringFilters; }
    void setMediaScoringFilters(QList<MediaScoringFilter> filters) { m_mediaScoringFilters = std::move(filters); }

    void searchMedias(const QString& query, const TavrinFilter& filter, std::optional<qint64> limit,
                      CollectionCallback callback) override;
    void fetchPopularMedias(const TavrinFilter& filter, std::optional<qint64> limit, CollectionCallback callback) override;
    void fetchNewMedias(const TavrinFilter& filter, std::optional<qint64> limit, TimedCollectionCallback callback) override;
    void fetchMediaDetail(const MediaItem& item, MediaDetailCallback callback) override;
    void fetchMediaDetail(const QString& id, const QString& mediaType, MediaDetailCallback callback) override;

    // The rating-source name of a score's provider type (scoringProviderName()).
    static std::optional<QString> map(const QString& scoringProvider);

    const JustWatchEndpoints& endpoints() const { return m_endpoints; }

private:
    void fetchProviders();

    JustWatchEndpoints m_endpoints;
    std::shared_ptr<api::UrlSession> m_session;
    QList<MediaGenre> m_mediaGenres;
    QList<MediaScoringFilter> m_mediaScoringFilters;
};

} // namespace lumivast::tavrin
