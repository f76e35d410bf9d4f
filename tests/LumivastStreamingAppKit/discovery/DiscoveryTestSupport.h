/*
 * Test doubles and data for exercising catalogue listings at two depths. ListingTavrinClient
 * replaces the client itself: it records each listing request with its callback, and the test
 * later answers by index, in any order it likes. CatalogueServer keeps the real client in play and
 * answers its HTTP requests from the path and the JSON carried in the query's body parameter. The
 * server's handler reads titleCount and failing afresh for each listing, so a test can change the
 * catalogue between requests. The remaining helpers build items and pages, count channel reads,
 * and supply listing answers with extreme page numbers.
 */
#pragma once

#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"

#include "support/Fixtures.h"
#include "support/StubMediaItem.h"
#include "support/TestHttpServer.h"

#include <nlohmann/json.hpp>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QUrlQuery>

#include <atomic>

#include <QStringList>

#include <algorithm>
#include <limits>
#include <memory>

namespace lumivast::test {

// A title known by its identifier, with a unique identifier as the catalogue forms them.
inline std::shared_ptr<const tavrin::MediaItem> titled(const QString& identifier, std::optional<platform::Url> poster = std::nullopt)
{
    MediaItemValues values;
    values.identifier = identifier;
    values.title = QStringLiteral("Title ") + identifier;
    values.posterURL = std::move(poster);
    // The single arg call fills both %1 places, so identifier 7 gives jw_entity_id=tm7 and
    // identifier=7.
    values.uniqueIdentifier = QStringLiteral("justwatch:///?jw_entity_id=tm%1&identifier=%1&mediatype=movie").arg(identifier);
    return StubMediaItem::make(std::move(values));
}

// Identifiers run upwards from `from`: titles(21, 3) yields 21, 22 and 23. A count of zero or less
// yields an empty list.
inline QList<std::shared_ptr<const tavrin::MediaItem>> titles(int from, int count)
{
    QList<std::shared_ptr<const tavrin::MediaItem>> items;
    for (int i = from; i < from + count; ++i)
        items << titled(QString::number(i));
    return items;
}

// Unless the caller passes hasNextPage as true, the page claims to be the last one. An absent
// number is handed on as absent, not turned into page 1.
inline tavrin::MediaCollection page(std::optional<qint64> number, QList<std::shared_ptr<const tavrin::MediaItem>> items,
                                    bool hasNextPage = false)
{
    tavrin::MediaCollection collection;
    collection.items = std::move(items);
    collection.page = number;
    collection.hasNextPage = hasNextPage;
    return collection;
}

// A catalogue client whose listing requests wait until the test answers them.
class ListingTavrinClient : public tavrin::TavrinClient {
public:
    // A request as plain values that a test can compare, together with the means to answer it.
    // Just one of the two callbacks is filled, and `popular` tells which.
    struct Request {
        bool popular = true;
        qint64 page = 0;
        std::optional<qint64> limit;
        QStringList preferedDomains;
        QStringList genres;
        CollectionCallback popularCallback;
        TimedCollectionCallback newCallback;
    };

    // In order of arrival; the index of a request here is what answer and answerNew take.
    // Answering does not remove an entry, so indexes stay valid until the test changes the list
    // itself.
    QList<Request> requests;

    QList<tavrin::MediaGenre> mediaGenres() const override { return tavrin::justWatchGenres(); }
    QList<tavrin::MediaScoringFilter> mediaScoringFilters() const override { return tavrin::justWatchScoringFilters(); }
    // Fails at once, before returning, and leaves no entry in `requests`; only the two listings
    // wait for the test.
    void searchMedias(const QString&, const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        callback(tavrin::MediaCollection::failedCollection());
    }
    void fetchPopularMedias(const tavrin::TavrinFilter& filter, std::optional<qint64> limit, CollectionCallback callback) override
    {
        requests.append(describe(filter, limit, true));
        // describe leaves the callbacks empty, so the entry just appended receives its callback
        // here.
        requests.back().popularCallback = std::move(callback);
    }
    void fetchNewMedias(const tavrin::TavrinFilter& filter, std::optional<qint64> limit, TimedCollectionCallback callback) override
    {
        requests.append(describe(filter, limit, false));
        requests.back().newCallback = std::move(callback);
    }
    void fetchMediaDetail(const tavrin::MediaItem&, MediaDetailCallback callback) override
    {
        // Both detail overloads report a transport error within the call, so code under test has
        // to cope with its callback running before fetchMediaDetail returns.
        callback(tavrin::TavrinError{tavrin::TavrinError::Kind::transport, QString()});
    }
    void fetchMediaDetail(const QString&, const QString&, MediaDetailCallback callback) override
    {
        callback(tavrin::TavrinError{tavrin::TavrinError::Kind::transport, QString()});
    }

    // The index must belong to a popular request, since a new-titles entry has no popularCallback.
    // Answering request 1 before request 0 imitates replies that overtake each other.
    void answer(int request, tavrin::MediaCollection collection) { requests[request].popularCallback(std::move(collection)); }
    // Needs at least one recorded request, and the latest must be a popular one.
    void answerLast(tavrin::MediaCollection collection) { answer(int(requests.size()) - 1, std::move(collection)); }
    void answerNew(int request, tavrin::TimedMediaCollection collection) { requests[request].newCallback(std::move(collection)); }

private:
    // Copies what the tests look at out of the filter: addresses as absolute strings and genres as
    // short names, so expectations can be written as string lists.
    static Request describe(const tavrin::TavrinFilter& filter, std::optional<qint64> limit, bool popular)
    {
        Request request;
        request.popular = popular;
        request.page = filter.page();
        request.limit = limit;
        for (const platform::Url& url : filter.preferedDomains())
            request.preferedDomains << url.absoluteString();
        for (const tavrin::MediaGenre& genre : filter.preferedGenres())
            request.genres << genre.shortName;
        return request;
    }
};

// The channel store of a test, counting the channel reads it serves.
class CountingPersistenceService : public PersistenceService {
public:
    explicit CountingPersistenceService(const QString& path) : store(std::make_shared<RealmPersistenceService>(path)) {}

    // Public so that a test can go to the store directly, without raising channelReads.
    std::shared_ptr<RealmPersistenceService> store;
    // Mutable because both getChannels overloads are const yet have to count.
    mutable int channelReads = 0;

    platform::PassthroughSubject<QList<Channel>> persistenceServiceChannelChange() const override
    {
        return store->persistenceServiceChannelChange();
    }
    platform::PassthroughSubject<QList<SavedMediaItem>> persistenceServiceSavedMediaItemChange() const override
    {
        return store->persistenceServiceSavedMediaItemChange();
    }
    void getChannels(const std::function<void(const QList<Channel>&)>& callback) const override
    {
        // Counted before the store is asked, so the callback already sees its own read included.
        // The call goes to the wrapped object, so whatever the store calls on itself adds nothing
        // to the count.
        ++channelReads;
        store->getChannels(callback);
    }
    QList<Channel> getChannels() const override
    {
        ++channelReads;
        return store->getChannels();
    }
    void save(const Channel& channel) override { store->save(channel); }
    void deleteChannel(const Channel& channel) override { store->deleteChannel(channel); }
    void move(const Channel& channel, int to) override { store->move(channel, to); }
    void update(const Channel& channel, const CustomChannelData& data) override { store->update(channel, data); }
    void add(const CustomChannelData& data) override { store->add(data); }
    // Looking up one channel by address is not counted; channelReads covers only reads of the
    // whole list.
    std::optional<Channel> channel(const platform::Url& url) const override { return store->channel(url); }
    void addChannels(const QList<SiteIdentifier>& sites) override { store->addChannels(sites); }
    ChannelMaker defaultChannelMaker() const override { return store->defaultChannelMaker(); }
    void addMadeChannels(const QList<Channel>& channels) override { store->addMadeChannels(channels); }
    void deleteSavedMediaItem(const SavedMediaItem& item) override { store->deleteSavedMediaItem(item); }
    void toggleSaved(const SavedMediaItem& item) override { store->toggleSaved(item); }
    void getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const override
    {
        store->getSavedMediaItems(callback);
    }
    bool isMediaItemSaved(const QString& id) const override { return store->isMediaItemSaved(id); }
    QList<SavedMediaItem> getSavedMediaItems() const override { return store->getSavedMediaItems(); }
};

// listingAnswer spells the same 20 out in its JSON text, so the two have to change together.
inline constexpr int kPageSize = 20; // the catalogue server's titles a page

// A poster of our own: a colour per title with its number on it.
inline QByteArray posterBytes(int number)
{
    QImage image(250, 375, QImage::Format_RGB32);
    // The hue steps by 37 degrees a title: 1 gives 37, 2 gives 74, 10 gives 370 % 360 = 10. As 37
    // and 360 share no factor, hues repeat only after 360 titles.
    image.fill(QColor::fromHsv((number * 37) % 360, 150, 190));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    // Drawing text uses Qt's fonts, which need a QGuiApplication to exist in the test program.
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    // Ends painting before the image is encoded; the painter must not still be active on it when
    // it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer, unlike a file, has no suffix for Qt to choose one by.
    image.save(&buffer, "PNG");
    return bytes;
}

// The catalogue on 127.0.0.1: `titleCount` popular titles, 20 a page, each with a poster; the
// listing fails while `failing` is set. A request for one genre lists every seventh of those
// titles (7, 14, ...), all of them among the popular ones, as a real catalogue's comedies are.
// The new titles are the same numbers, as many a page as the request asks for, on one day a
// page; past the last title a page has no day, which ends that listing. Each title's detail has
// a synopsis, an IMDb score, one clip and no offer.
class CatalogueServer {
public:
    CatalogueServer()
    {
        // The handler keeps `this`, so the object must stay where it was built. The atomic members
        // already rule out copying and moving it.
        server.setHandler([this](const RecordedRequest& request) { return answer(request); });
    }

    tavrin::JustWatchEndpoints endpoints() const
    {
        // Every root is the same server, so the handler can tell the kinds of request apart by
        // path alone.
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        return tavrin::JustWatchEndpoints{root, root, tavrin::TitleAddressRoots{root, root, root}};
    }
    // Counts the popular listing only, with or without a genre; listings() covers the new titles
    // too.
    int listingRequests() const
    {
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.path.endsWith("/popular") ? 1 : 0;
        return count;
    }
    // The listing requests taken so far, in order: which listing, which page, how many genres.
    struct Listing {
        bool newTitles = false;
        int page = 0;
        int genres = 0;
        // Lets a test compare whole lists of listings: {false, 2, 1} is page 2 of the popular
        // titles with one genre.
        bool operator==(const Listing&) const = default;
    };
    QList<Listing> listings() const
    {
        QList<Listing> taken;
        for (const RecordedRequest& request : server.requests()) {
            const bool newTitles = request.path.endsWith("/new");
            if (!newTitles && !request.path.endsWith("/popular"))
                continue;
            const nlohmann::json query = bodyOf(request);
            // A request whose body has no usable page is listed as page 1 with the genres it
            // names, as the handler would read it.
            taken << Listing{newTitles, pageOf(query), int(genresOf(query).size())};
        }
        return taken;
    }
    // The bodies of the popular listing's first-page requests, in order. A later page of a page
    // opened before may still come in after it closed, so only a first page tells which opening asked.
    QList<nlohmann::json> firstPageQueries() const
    {
        QList<nlohmann::json> queries;
        for (const RecordedRequest& request : server.requests()) {
            if (!request.path.endsWith("/popular"))
                continue;
            nlohmann::json query = bodyOf(request);
            // A missing page reads as 1 and so counts as a first page. The page is read before the
            // query is moved into the list.
            if (pageOf(query) <= 1)
                queries << std::move(query);
        }
        return queries;
    }

    std::atomic<int> titleCount = 24;
    std::atomic<bool> failing = false;
    // Declared after the two atomics so that it is destroyed before them: its handler reads both.
    TestHttpServer server;

private:
    static nlohmann::json bodyOf(const RecordedRequest& request)
    {
        const QString body = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue("body", QUrl::FullyDecoded);
        // With exceptions turned off, malformed text gives a discarded value that is not an
        // object. pageOf then returns 1 and genresOf an empty array, so a bad body is served as a
        // plain first page.
        return nlohmann::json::parse(body.toStdString(), nullptr, false);
    }
    static int pageOf(const nlohmann::json& query)
    {
        // The contains test has to come before the lookup, because operator[] on a const json must
        // not be given an absent key. A page sent as text, such as "2", also falls back to 1.
        return query.is_object() && query.contains("page") && query["page"].is_number_integer() ? query["page"].get<int>() : 1;
    }
    static nlohmann::json genresOf(const nlohmann::json& query)
    {
        // Always hands back an array, so callers can take size() as the number of genres.
        return query.is_object() && query.contains("genres") && query["genres"].is_array() ? query["genres"] : nlohmann::json::array();
    }
    static nlohmann::json title(int number)
    {
        // Pairs that each begin with a string become a JSON object. The poster keeps {profile} as
        // literal text, a placeholder and not a finished path.
        return {{"id", number},
                {"title", QStringLiteral("Title number %1").arg(number).toStdString()},
                {"full_path", "/us/movie/title-" + std::to_string(number)},
                {"poster", "/poster/" + std::to_string(number) + "/{profile}"},
                {"object_type", "movie"}};
    }

    CannedResponse answer(const RecordedRequest& request)
    {
        if (request.path == "/content/providers/locale/en_US")
            return CannedResponse::json(200, fixtureData(QStringLiteral("catalogue/providers.json")));
        if (request.path.startsWith("/poster/")) {
            // "/poster/7/..." splits into an empty part, "poster" and "7", hence index 2. A
            // missing or non-numeric part becomes 0, which still gets a picture.
            const int number = QString::fromLatin1(request.path.split('/').value(2)).toInt();
            return {200, {{"Content-Type", "image/png"}}, posterBytes(number)};
        }
        const QList<QByteArray> segments = request.path.split('/');
        // "/content/titles/movie/7/locale/en_US" splits into seven segments, counting the empty
        // one before the first slash, and the number is segment 4. The number is not checked
        // against titleCount.
        if (segments.size() == 7 && request.path.startsWith("/content/titles/movie/") && request.path.endsWith("/locale/en_US")) {
            const int number = QString::fromLatin1(segments[4]).toInt();
            nlohmann::json detail = title(number);
            detail["short_description"] = "A title of the test catalogue.";
            detail["original_release_year"] = 2020;
            // The additional brace level makes this an array holding one object; the clips below
            // are built the same way.
            detail["scoring"] = {{{"provider_type", "imdb:score"}, {"value", 7.1}}};
            detail["clips"] = {{{"type", "trailer"}, {"provider", "videos"}, {"external_id", "clip-" + std::to_string(number)}}};
            detail["offers"] = nlohmann::json::array();
            const std::string text = detail.dump();
            return CannedResponse::json(200, QByteArray(text.data(), qsizetype(text.size())));
        }
        const bool newTitles = request.path.endsWith("/new");
        // Unknown paths get 404 even while `failing` is set, because this test comes first.
        if (!newTitles && !request.path.endsWith("/popular"))
            return {404, {}, {}};
        // Placed after the providers, posters and details, so those keep working while both
        // listings answer 503.
        if (failing)
            return {503, {{"Content-Type", "text/plain"}}, "unavailable"};
        const nlohmann::json query = bodyOf(request);
        const int page = pageOf(query);
        // Only exactly one genre narrows the listing; none, or two and more, list everything. With
        // 24 titles and one genre, count is 24 / 7 = 3, and n * step gives titles 7, 14 and 21.
        const int step = genresOf(query).size() == 1 ? 7 : 1;
        const int count = titleCount / step;
        nlohmann::json answer;
        if (newTitles) {
            // Without an integer page_size a page holds 10 titles. The lower bound of 1 keeps a
            // request for zero or fewer from emptying every page.
            const int pageSize = query.is_object() && query.contains("page_size") && query["page_size"].is_number_integer()
                ? std::max(1, query["page_size"].get<int>())
                : 10;
            nlohmann::json items = nlohmann::json::array();
            // With 24 titles and 10 a page, page 3 runs from 21 to 24; page 4 would start at 31,
            // so the loop adds nothing.
            for (int n = (page - 1) * pageSize + 1; n <= std::min(count, page * pageSize); ++n)
                items.push_back(title(n * step));
            nlohmann::json days = nlohmann::json::array();
            if (!items.empty())
                days.push_back({{"date", "2026-12-12"}, {"providers", {{{"provider_id", 8}, {"total", items.size()}, {"items", items}}}}});
            answer = {{"days", days}, {"page", page}, {"page_size", pageSize}, {"skip_count", (page - 1) * pageSize}};
        } else {
            // Rounds up: 24 titles give (24 + 19) / 20 = 2 pages, 40 give 2, and none give 0.
            const int totalPages = (count + kPageSize - 1) / kPageSize;
            nlohmann::json items = nlohmann::json::array();
            for (int n = (page - 1) * kPageSize + 1; n <= std::min(count, page * kPageSize); ++n)
                items.push_back(title(n * step));
            answer = {{"page", page}, {"page_size", kPageSize}, {"total_pages", totalPages}, {"total_results", count}, {"items", items}};
        }
        const std::string text = answer.dump();
        // QByteArray copies the characters, so the answer outlives the local string.
        return CannedResponse::json(200, QByteArray(text.data(), qsizetype(text.size())));
    }
};

// Listing answers whose page numbers stand at the edges of what a number can be, as the JSON
// text has them, and the page the listing may ask for next (none: no further request).
struct PageEdgeRow {
    const char* name;
    // Page numbers are kept as JSON text because some rows hold values that no 64-bit integer can,
    // and one holds a quoted string.
    const char* page;
    const char* totalPages;
    std::optional<qint64> nextPage;
};

inline const QList<PageEdgeRow>& pageEdgeRows()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    // The rows around 9223372036854775807 check the step to the next page: from ...806 it still
    // fits in qint64, from ...807 it would overflow, so no request may follow.
    static const QList<PageEdgeRow> rows = {
        {"an ordinary page", "1", "3", 2},
        {"the last page, which ends the listing", "3", "3", std::nullopt},
        {"the page before the largest number", "9223372036854775806", "9223372036854775807", std::numeric_limits<qint64>::max()},
        {"the largest number", "9223372036854775807", "9223372036854775807", std::nullopt},
        {"the largest unsigned number", "18446744073709551615", "18446744073709551615", std::nullopt},
        {"a page past 64 bits", "18446744073709551616", "3", std::nullopt},
        {"a page count past 64 bits", "1", "18446744073709551616", std::nullopt},
        {"a negative page", "-1", "3", std::nullopt},
        {"the smallest number", "-9223372036854775808", "3", std::nullopt},
        {"page zero", "0", "3", std::nullopt},
        {"a page of 1e300", "1e300", "3", std::nullopt},
        {"a page as text", "\"2\"", "3", std::nullopt},
        {"a negative page count", "1", "-1", std::nullopt},
    };
    return rows;
}

// A popular listing's answer of `titles` titles with the page numbers as given.
inline QByteArray listingAnswer(const PageEdgeRow& row, int titles)
{
    nlohmann::json items = nlohmann::json::array();
    // Ids start at 1 whatever page the row names, so answers for different pages carry the same
    // titles.
    for (int id = 1; id <= titles; ++id)
        items.push_back({{"id", id}, {"title", "Title " + std::to_string(id)}, {"full_path", "/us/movie/" + std::to_string(id)},
                         {"object_type", "movie"}});
    // Joined as text because passing the numbers through a json value would change them:
    // 18446744073709551616 would become a floating-point number and lose its spelling.
    return QByteArray("{\"page\":") + row.page + ",\"total_pages\":" + row.totalPages
        + ",\"page_size\":20,\"items\":" + QByteArray::fromStdString(items.dump()) + '}';
}

// The "page" of every listing request the server took, in order; none where the body has no
// integer page.
inline QList<std::optional<qint64>> listingPagesAskedFor(const TestHttpServer& server)
{
    QList<std::optional<qint64>> pages;
    for (const RecordedRequest& request : server.requests()) {
        // The prefix takes in everything below /content/titles/, so a detail path such as
        // /content/titles/movie/7/locale/en_US adds an entry as well.
        if (!request.path.startsWith("/content/titles/"))
            continue;
        const QString body = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue("body", QUrl::FullyDecoded);
        const nlohmann::json query = nlohmann::json::parse(body.toStdString(), nullptr, false);
        const bool numbered = query.is_object() && query.contains("page") && query["page"].is_number_integer();
        // Unlike CatalogueServer's pageOf, this keeps a missing page apart from page 1 and reads
        // 64 bits, so the largest page in pageEdgeRows can be compared exactly.
        pages << (numbered ? std::optional<qint64>(query["page"].get<qint64>()) : std::nullopt);
    }
    return pages;
}

} // namespace lumivast::test
