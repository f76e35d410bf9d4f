/*
 * Drives the strip's view model through paging, failure, retry and opening a title, mostly with a
 * client that records requests and holds their callbacks until the test answers. The usual order
 * is to fetch, answer, then call settle, because results take effect on the main queue; checks
 * made before settle cover what the model does within the call itself. Two tests put the real
 * catalogue client in front of a local HTTP server instead, to cover page numbers and time-outs as
 * they come off the wire. The fixture's client is shared by the models of a test, so request
 * indexes run on from one model to the next unless the list is cleared.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerViewModel.h"

#include "DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "support/CapturedOutput.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

namespace {

using namespace lumivast;
using test::ListingTavrinClient;
using test::page;
using test::titles;

platform::Url url(const char* text)
{
    return platform::Url::fromString(QString::fromLatin1(text)).value();
}

QList<platform::Url> urls(std::initializer_list<const char*> texts)
{
    QList<platform::Url> list;
    for (const char* text : texts)
        list << url(text);
    return list;
}

// A listing client whose detail requests wait for the test too.
class DetailTavrinClient : public ListingTavrinClient {
public:
    // This list and detailCallbacks grow together, so one index names a request and its callback.
    // Nothing is removed, and an index therefore counts the detail requests since the test began,
    // not the titles.
    QStringList detailRequests;
    QList<MediaDetailCallback> detailCallbacks;

    void fetchMediaDetail(const tavrin::MediaItem& item, MediaDetailCallback callback) override
    {
        detailRequests << item.identifier();
        detailCallbacks << std::move(callback);
    }
    // Answers by request index, so a test can answer out of order. The detail keeps the identifier
    // that was asked for, and playURLs keeps its order, which decides the address that is opened.
    void answerDetail(int request, QList<platform::Url> playURLs)
    {
        test::MediaItemValues values;
        values.identifier = detailRequests[request];
        values.title = "Detailed " + values.identifier;
        values.playMediaURLs = std::move(playURLs);
        // The callback stays in the list after the call, so later indexes do not shift.
        detailCallbacks[request](tavrin::MediaDetailResult(test::StubMediaItem::make(std::move(values))));
    }
};

// Stands in for whatever opens addresses: it only notes them, in the order in which they come.
class RecordingOpener : public DiscoverableMediasViewControllerViewModelDelegate {
public:
    QStringList opened;
    void openMediaURL(const platform::Url& url) override { opened << url.absoluteString(); }
};

class StripViewModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Cell view models get their store from the container and not from the strip's model, so
        // it must be defined before a cell is made. The lambda reads cellStore when the container
        // asks for it.
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return cellStore; });
    }

    // With no channel store the model has no channels to read, and saved domains come only from
    // setSavedDomains. Pass a store to test the reading itself.
    std::shared_ptr<DiscoverableMediasViewControllerViewModel> makeModel(std::shared_ptr<PersistenceService> channels = nullptr)
    {
        auto model = std::make_shared<DiscoverableMediasViewControllerViewModel>(
            client, MediasFilter::defaultFilter(*client, 2026), state, std::move(channels),
            SiteURLLocalization{"US", platform::Bundle::main()}, container);
        // The model gets only a weak reference, so the fixture's opener keeps its own lifetime.
        model->setDelegate(opener.weakReference());
        return model;
    }

    static QStringList identifiers(const DiscoverableMediasViewControllerViewModel& model)
    {
        QStringList ids;
        for (const auto& item : model.medias().value())
            ids << item->identifier();
        return ids;
    }
    // The identifiers that titles(from, count) is expected to give: range(5, 2) is "5", "6".
    static QStringList range(int from, int count)
    {
        QStringList ids;
        for (int i = from; i < from + count; ++i)
            ids << QString::number(i);
        return ids;
    }
    // A model showing titles 0..count-1 as page 1 of a listing that has (or has not) another.
    std::shared_ptr<DiscoverableMediasViewControllerViewModel> showing(int count, bool hasNextPage)
    {
        // fetchMedias is called directly, without the channel reading of loadMedias. The request
        // has to exist before answerLast, and the titles are in the model only after settle.
        auto model = makeModel();
        model->fetchMedias();
        client->answerLast(page(1, titles(0, count), hasNextPage));
        settle();
        return model;
    }
    // Runs what is waiting on the main queue. Without it an answer has been handed over but its
    // effect may not show yet.
    void settle() { test::runMainQueue(); }

    QTemporaryDir folder;
    std::shared_ptr<DetailTavrinClient> client = std::make_shared<DetailTavrinClient>();
    std::shared_ptr<RealmPersistenceService> cellStore =
        std::make_shared<RealmPersistenceService>(folder.filePath("cells/default.realm"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    platform::Property<DiscoverableMediasState> state{DiscoverableMediasState::visible};
    RecordingOpener opener;
};

TEST_F(StripViewModelTest, theRequestCarriesTheFilterWithoutScoringAndAsksTwentyForEitherListing)
{
    auto model = makeModel();
    // A new model already says loading although nothing has been sent, so the strip does not look
    // empty or failed before its first fetch.
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::loading);
    EXPECT_EQ(model->paging().currentPage(), std::nullopt);
    EXPECT_TRUE(client->requests.isEmpty()) << "nothing until asked";

    MediasFilter filter = model->mediasFilter();
    // Guards the check on scoringFilters below: with no scores in the filter to begin with, an
    // empty list in the request would prove nothing.
    ASSERT_FALSE(filter.scoringFilter.isEmpty()) << "the default filter has scores the strip must leave out";
    // Selection is only a flag on each genre, so the order in which the two names are written here
    // has no bearing on the order in the request.
    for (MediaFilterGenre& genre : filter.mediaGenres)
        genre.isSelected = genre.genre.shortName == "trl" || genre.genre.shortName == "cmy";
    filter.releaseYearFrom = 1990;
    filter.releaseYearUntil = 2001;
    filter.mediaType = tavrin::MediaType::movie;
    // A new model is built because filter is a copy; changing it does not change the model it was
    // taken from.
    model = std::make_shared<DiscoverableMediasViewControllerViewModel>(client, filter, state, nullptr,
                                                                        SiteURLLocalization{"US", platform::Bundle::main()}, container);
    model->setSavedDomains(urls({"https://www.streamflix.example.com/"}));
    const tavrin::TavrinFilter request = model->makeDiscoveryFilter();
    EXPECT_EQ(request.localeCode(), "en_US");
    EXPECT_EQ(request.countryCode(), "US");
    EXPECT_EQ(request.releaseYearFrom(), 1990);
    EXPECT_EQ(request.releaseYearUntil(), 2001);
    EXPECT_EQ(request.preferedType(), tavrin::MediaType::movie);
    EXPECT_EQ(request.page(), 1);
    EXPECT_TRUE(request.scoringFilters().isEmpty());

    model->fetchMedias();
    // Only the fetch type differs between the two models, so a difference in the requests can come
    // from nothing else.
    filter.filterFetchType = DiscoverableMediaFetchType::newMedias;
    auto newModel = std::make_shared<DiscoverableMediasViewControllerViewModel>(
        client, filter, state, nullptr, SiteURLLocalization{"US", platform::Bundle::main()}, container);
    newModel->fetchMedias();
    // Two fetches, two requests: makeDiscoveryFilter above builds a filter without sending it.
    ASSERT_EQ(client->requests.size(), 2);
    EXPECT_TRUE(client->requests[0].popular);
    EXPECT_FALSE(client->requests[1].popular);
    for (const auto& sent : client->requests) {
        EXPECT_EQ(sent.limit, 20);
        EXPECT_EQ(sent.page, 1);
        EXPECT_EQ(sent.genres, (QStringList{"cmy", "trl"}));
    }
    EXPECT_EQ(client->requests[0].preferedDomains, QStringList{"https://www.streamflix.example.com/"});
}

TEST_F(StripViewModelTest, theNextPageIsAskedForAtTheCellThreeBeforeTheEndOnceWhileItIsOnItsWay)
{
    struct Row {
        const char* what;
        int shown;
        bool hasNextPage;
        int cell;
        bool asks;
    };
    // The asking cell is the one whose index is the count minus three: 20 - 3 = 17 and 3 - 3 = 0.
    // It is an exact match and not a threshold, so cells 18 and 19 ask for nothing.
    const Row rows[] = {
        {"20 shown, cell 17", 20, true, 17, true},
        {"20 shown, cell 16", 20, true, 16, false},
        {"20 shown, cell 18", 20, true, 18, false},
        {"20 shown, cell 19", 20, true, 19, false},
        {"20 shown, cell 17, no next page", 20, false, 17, false},
        {"3 shown, cell 0", 3, true, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The client outlives the rows; without clearing, the counts and indexes below would
        // include the requests of the row before.
        client->requests.clear();
        const auto model = showing(row.shown, row.hasNextPage);
        ASSERT_EQ(client->requests.size(), 1);
        const auto cell = model->cellViewModel(row.cell);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mediaItem()->identifier(), QString::number(row.cell));
        EXPECT_EQ(cell->persistenceService(), cellStore) << "cells find the store in the container";
        // Making the cell sends the request within the call, so there is no settle before the
        // count.
        EXPECT_EQ(client->requests.size(), row.asks ? 2 : 1);
        if (!row.asks)
            continue;
        EXPECT_EQ(client->requests[1].page, 2);
        EXPECT_EQ(client->requests[1].limit, 20);
        // The page is counted up when the request goes out, not when its answer arrives.
        EXPECT_EQ(model->paging().currentPage(), 2);
        // The same cell made again while the page is on its way asks for nothing more.
        model->cellViewModel(row.cell);
        EXPECT_EQ(client->requests.size(), 2);
    }
}

TEST_F(StripViewModelTest, aStripThatMakesEveryCellAsTheTitlesArriveAsksForTheNextPage)
{
    for (const DiscoverableMediaFetchType listing : {DiscoverableMediaFetchType::popular, DiscoverableMediaFetchType::newMedias}) {
        SCOPED_TRACE(listing == DiscoverableMediaFetchType::popular ? "popular" : "new");
        client->requests.clear();
        auto model = std::make_shared<DiscoverableMediasViewControllerViewModel>(
            client, [&] {
                MediasFilter filter = MediasFilter::defaultFilter(*client, 2026);
                filter.filterFetchType = listing;
                return filter;
            }(),
            state, nullptr, SiteURLLocalization{"US", platform::Bundle::main()}, container);
        // A window wide enough for every title: each cell is made as the titles reach the strip.
        const std::weak_ptr<DiscoverableMediasViewControllerViewModel> weak = model;
        // Declared after the model and so destroyed before it, which ends the observation at the
        // close of each round.
        platform::DisposeBag strip;
        // The cells are made while the model is still publishing the titles. With 10 titles cell 7
        // asks for page 2, so the first fetch must already count as finished by then; if it did
        // not, the request would be held back and no later cell would ask again. The weak pointer
        // keeps the observer from owning the model that it observes.
        strip.add(model->medias().observe([weak](const QList<std::shared_ptr<const tavrin::MediaItem>>& medias) {
            if (const auto shown = weak.lock()) {
                for (int cell = 0; cell < medias.size(); ++cell)
                    shown->cellViewModel(cell);
            }
        }));
        model->fetchMedias();
        ASSERT_EQ(client->requests.size(), 1);
        if (listing == DiscoverableMediaFetchType::popular) {
            client->answerLast(page(1, titles(0, 10), true));
        } else {
            tavrin::TimedMediaCollection answer;
            answer.page = 1;
            answer.hasNextPage = true;
            // The day's own page number is 0 while the answer as a whole says 1. The next request
            // must count from the whole: 1 + 1 = 2, where the day's number would give 1.
            answer.timedCollection = {{QDateTime(), page(0, titles(0, 10))}};
            client->answerNew(0, answer);
        }
        settle();
        ASSERT_EQ(client->requests.size(), 2);
        EXPECT_EQ(client->requests[1].page, 2);
        EXPECT_EQ(client->requests[1].popular, listing == DiscoverableMediaFetchType::popular);
    }
}

TEST_F(StripViewModelTest, anAnswersPageNumberNeverMakesARequestForAPageThatIsNone)
{
    // Each row is a listing answer with its own page number and the next page it may lead to, or
    // none. They go through the real client so that its reading of the numbers is covered too.
    for (const test::PageEdgeRow& row : test::pageEdgeRows()) {
        SCOPED_TRACE(row.name);
        test::TestHttpServer server;
        // The provider list has an answer of its own, an empty one, because unset paths on this
        // server would not give the client a usable reply.
        server.setResponse("/content/providers/locale/en_US", test::CannedResponse::json(200, "[]"));
        server.setResponse("/content/titles/en_US/popular", test::CannedResponse::json(200, test::listingAnswer(row, 5)));
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        auto catalogue = std::make_shared<tavrin::JustWatchDiscoveryClient>(
            tavrin::JustWatchEndpoints{root, root, {}}, std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}));
        auto model = std::make_shared<DiscoverableMediasViewControllerViewModel>(
            catalogue, MediasFilter::defaultFilter(*catalogue, 2026), state, nullptr,
            SiteURLLocalization{"US", platform::Bundle::main()}, container);

        model->loadMedias();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !model->paging().isFetching(); }));
        EXPECT_EQ(model->paging().hasNextPage(), row.nextPage.has_value());
        // Making all the cells is sure to pass the one that asks for more; with 5 titles that is
        // cell 2.
        for (int cell = 0; cell < model->numberOfItems(); ++cell)
            model->cellViewModel(cell);

        if (row.nextPage) {
            // The cells have already asked by now, so the current page is the one on its way and
            // not the one that was answered.
            EXPECT_EQ(model->paging().currentPage(), row.nextPage);
            ASSERT_TRUE(test::runMainQueueUntil([&] { return test::listingPagesAskedFor(server).size() == 2; }));
            EXPECT_EQ(test::listingPagesAskedFor(server), (QList<std::optional<qint64>>{1, row.nextPage}));
        } else {
            // When nothing may follow, the model may have no page at all, but a page below 1 must
            // not be kept.
            EXPECT_TRUE(!model->paging().currentPage() || *model->paging().currentPage() >= 1);
            // A request that must not happen cannot be waited for, so the queue runs for a short
            // while to let an unwanted one reach the server.
            test::runMainQueueFor(50);
            EXPECT_EQ(test::listingPagesAskedFor(server), QList<std::optional<qint64>>{1});
        }
    }
}

// A catalogue that sends a few bytes now and then, never silent for long, must not keep the strip
// loading for ever: at the request's time-out it fails as a request without an answer does, and
// Retry asks again.
TEST_F(StripViewModelTest, aListingThatTricklesInPastItsTimeOutFailsAndRetryAsksAgain)
{
    test::TestHttpServer server;
    const QByteArray listing = test::listingAnswer(test::pageEdgeRows().front(), 5);
    server.setResponse("/content/providers/locale/en_US", test::CannedResponse::json(200, "[]"));
    server.setResponse("/content/titles/en_US/popular", test::CannedResponse::dripping(listing, 8, 250));
    const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
    tavrin::JustWatchEndpoints endpoints{root, root, {}};
    // One second keeps the test short, and the waits of up to 15000 leave ample room around it. It
    // is set before the client is built from these endpoints.
    endpoints.requestTimeout = std::chrono::milliseconds(1000);
    auto catalogue = std::make_shared<tavrin::JustWatchDiscoveryClient>(
        endpoints, std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}));
    auto model = std::make_shared<DiscoverableMediasViewControllerViewModel>(
        catalogue, MediasFilter::defaultFilter(*catalogue, 2026), state, nullptr,
        SiteURLLocalization{"US", platform::Bundle::main()}, container);

    model->loadMedias();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !model->paging().isFetching(); }, 15000));
    // The bytes received before the time-out are thrown away: no titles are shown, and the status
    // is failed rather than noResults.
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::failed);
    EXPECT_EQ(model->numberOfItems(), 0);

    // The same listing is now sent whole, so the 5 titles after the retry show that its slowness,
    // not its content, made the first request fail.
    server.setResponse("/content/titles/en_US/popular", test::CannedResponse::json(200, listing));
    model->retry();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !model->paging().isFetching(); }, 15000));
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::populated);
    EXPECT_EQ(model->numberOfItems(), 5);
}

TEST_F(StripViewModelTest, answersAreAppendedPageOneTooAndAnEmptyFirstAnswerSaysNoResults)
{
    struct Row {
        const char* what;
        QList<tavrin::MediaCollection> answers; // each answers the request before it
        QStringList shown;
        MediasLoadingStatus status;
        std::optional<qint64> page;
        bool hasNextPage;
    };
    // Titles are appended whatever page number the answer has: 0, 1 followed by 5, 6 on a second
    // page 1 gives 0, 1, 5, 6. An empty answer to an empty strip has its page and flag ignored, so
    // page 3 with a next page leaves no page and no next page. Once titles are shown, an empty
    // answer still sets both: page 2, nothing further.
    const Row rows[] = {
        {"a first page", {page(1, titles(0, 4), true)}, range(0, 4), MediasLoadingStatus::populated, 1, true},
        {"page 1 again is appended", {page(1, titles(0, 2), true), page(1, titles(5, 2), false)},
         QStringList{"0", "1", "5", "6"}, MediasLoadingStatus::populated, 1, false},
        {"an empty first answer", {page(3, {}, true)}, {}, MediasLoadingStatus::noResults, std::nullopt, false},
        {"an empty answer while titles show keeps them",
         {page(1, titles(0, 3), true), page(2, {}, false)}, range(0, 3), MediasLoadingStatus::populated, 2, false},
        {"an answer without a page", {page(std::nullopt, titles(0, 2), false)}, range(0, 2), MediasLoadingStatus::populated,
         std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        client->requests.clear();
        const auto model = makeModel();
        for (const tavrin::MediaCollection& answer : row.answers) {
            // Asked for directly, so the second answer of a row does not depend on a cell being
            // made or on the flag of the first.
            model->fetchMedias();
            client->answerLast(answer);
            settle();
        }
        EXPECT_EQ(identifiers(*model), row.shown);
        EXPECT_EQ(model->loadingStatus().value(), row.status);
        EXPECT_EQ(model->paging().currentPage(), row.page);
        EXPECT_EQ(model->paging().hasNextPage(), row.hasNextPage);
        EXPECT_FALSE(model->paging().isFetching());
    }
}

TEST_F(StripViewModelTest, aNewTitlesAnswerAddsTheTitlesOfEveryDayInOrderAfterThoseShown)
{
    MediasFilter filter = MediasFilter::defaultFilter(*client, 2026);
    filter.filterFetchType = DiscoverableMediaFetchType::newMedias;
    const auto model = std::make_shared<DiscoverableMediasViewControllerViewModel>(
        client, filter, state, nullptr, SiteURLLocalization{"US", platform::Bundle::main()}, container);
    // Builds an answer with one entry for each day. The number and the flag are set on the whole
    // answer, and those are the ones the model is checked against.
    const auto answer = [](qint64 number, QList<QList<std::shared_ptr<const tavrin::MediaItem>>> days, bool next) {
        tavrin::TimedMediaCollection collection;
        for (auto& day : days)
            collection.timedCollection.append(tavrin::TimedMedia{QDateTime(), page(number, day)});
        collection.page = number;
        collection.hasNextPage = next;
        return collection;
    };
    model->fetchMedias();
    client->answerNew(0, answer(1, {titles(0, 2)}, true));
    settle();
    model->fetchMedias();
    // Three days of 1, 2 and 1 titles are flattened in order behind the 0 and 1 already shown,
    // giving 10, 20, 21, 30.
    client->answerNew(1, answer(2, {titles(10, 1), titles(20, 2), titles(30, 1)}, false));
    settle();
    EXPECT_EQ(identifiers(*model), (QStringList{"0", "1", "10", "20", "21", "30"}));
    EXPECT_EQ(model->paging().currentPage(), 2);
    EXPECT_FALSE(model->paging().hasNextPage());

    // With nothing shown, days without titles are no results.
    const auto empty = std::make_shared<DiscoverableMediasViewControllerViewModel>(
        client, filter, state, nullptr, SiteURLLocalization{"US", platform::Bundle::main()}, container);
    empty->fetchMedias();
    // The answer holds two days, so its list of days is not empty; it is the lack of titles that
    // makes it noResults. Its page 1 and its next page are ignored, as with an empty popular
    // listing. Index 2 is the third new-titles request, since both models use one client.
    client->answerNew(2, answer(1, {{}, {}}, true));
    settle();
    EXPECT_EQ(empty->loadingStatus().value(), MediasLoadingStatus::noResults);
    EXPECT_EQ(empty->paging().currentPage(), std::nullopt);
    EXPECT_FALSE(empty->paging().hasNextPage());
}

TEST_F(StripViewModelTest, aFailedAnswerKeepsTitlesPageAndFlagAndOnlyAnEmptyStripShowsFailed)
{
    // The first request fails: nothing to show, Retry asks for page 1 again.
    const auto model = makeModel();
    model->fetchMedias();
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::failed);
    EXPECT_EQ(model->paging().currentPage(), std::nullopt);
    model->retry();
    // Checked before any answer: retry itself puts the strip back to loading.
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::loading);
    ASSERT_EQ(client->requests.size(), 2);
    EXPECT_EQ(client->requests[1].page, 1);
    client->answerLast(page(1, titles(0, 20), true));
    settle();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::populated);

    // A later page fails: the titles stay, the page counted up is given back, and the next
    // scroll to the end asks for it again.
    model->cellViewModel(17);
    ASSERT_EQ(client->requests.size(), 3);
    EXPECT_EQ(client->requests[2].page, 2);
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    EXPECT_EQ(identifiers(*model), range(0, 20));
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::populated);
    // It was 2 while the request was out. Left there, the next attempt would ask for page 3 and
    // the titles of page 2 would be skipped.
    EXPECT_EQ(model->paging().currentPage(), 1);
    EXPECT_TRUE(model->paging().hasNextPage());
    // The same cell can ask again because the failure ended the fetch and left the next-page flag
    // set.
    model->cellViewModel(17);
    ASSERT_EQ(client->requests.size(), 4);
    EXPECT_EQ(client->requests[3].page, 2);
}

TEST_F(StripViewModelTest, anAnswerToAnOlderRequestIsDroppedAndSoIsOneForAModelThatIsGone)
{
    auto model = makeModel();
    model->fetchMedias();
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    model->retry();
    // A retry does not wait for the one before it, so two requests are now open and the later one
    // counts. Request 0 is the failed fetch, 1 and 2 are the retries.
    model->retry();
    ASSERT_EQ(client->requests.size(), 3);
    client->answer(1, page(1, titles(100, 2), false));
    settle();
    EXPECT_TRUE(identifiers(*model).isEmpty()) << "the first retry was overtaken by the second";
    // The newer request must still be accepted after the older answer was dropped; dropping must
    // not end the fetch that is under way.
    client->answer(2, page(1, titles(0, 2), false));
    settle();
    EXPECT_EQ(identifiers(*model), range(0, 2));

    model->fetchMedias();
    // The client still holds the callback at this point, so the answer below comes in after the
    // test has let go of its model.
    model.reset();
    client->answerLast(page(2, titles(5, 2), false));
    settle(); // nothing to crash into
}

TEST_F(StripViewModelTest, theSavedDomainsAreTheUsersChannelAddressesReadOnceBeforeTheFirstRequest)
{
    auto store = std::make_shared<test::CountingPersistenceService>(folder.filePath("default.realm"));
    // One channel has an address of its own, the other only a key that is turned into an address;
    // the request must carry both as full addresses, in the saved order.
    store->store->save({0, std::nullopt, QUuid::createUuid(), "Mine",
                        ChannelURL::custom(url("https://mine.example.org/x"))});
    store->store->save({1, std::nullopt, QUuid::createUuid(), "Netflix", ChannelURL::defaultURL("NETFLIX_URL")});
    // Reset after the setup, so the count covers only what the model reads.
    store->channelReads = 0;
    const auto model = makeModel(store);
    model->loadMedias();
    EXPECT_TRUE(client->requests.isEmpty()) << "the channels arrive on the main queue first";
    settle();
    ASSERT_EQ(client->requests.size(), 1);
    EXPECT_EQ(client->requests[0].preferedDomains, (QStringList{"https://mine.example.org/x", "https://www.netflix.com/"}));
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    // No settle follows before the count: the domains are already known, so the retry sends its
    // request at once instead of going through the channels again.
    model->retry();
    EXPECT_EQ(client->requests.size(), 2) << "a retry reads no channels again";
    EXPECT_EQ(store->channelReads, 1);
}

// playURLOnSavedSites is a free function that needs no client or store, so this test does without
// the fixture.
TEST(StripPlayAddress, theFirstPlayAddressOnASavedSiteWinsAndOnlyWebAddressesCount)
{
    struct Row {
        const char* what;
        QList<platform::Url> play;
        QList<platform::Url> saved;
        std::optional<QString> chosen;
    };
    const Row rows[] = {
        {"no saved site", urls({"https://www.streamflix.example.com/t/1"}), {}, std::nullopt},
        {"no play address", {}, urls({"https://www.streamflix.example.com/"}), std::nullopt},
        {"a play address on no saved site", urls({"https://other.example.net/t/1"}), urls({"https://www.streamflix.example.com/"}),
         std::nullopt},
        {"www and no www are one site", urls({"https://streamflix.example.com/t/1"}), urls({"https://www.streamflix.example.com/home"}),
         "https://streamflix.example.com/t/1"},
        {"two matching: the first in the title's order",
         urls({"https://other.example.net/t/1", "https://www.flickbox.example.com/t/2", "https://www.streamflix.example.com/t/3"}),
         urls({"https://www.streamflix.example.com/", "https://www.flickbox.example.com/"}), "https://www.flickbox.example.com/t/2"},
        {"a saved site without a host is passed over", urls({"https://www.streamflix.example.com/t/1"}),
         urls({"file:///home/user/films", "https://www.streamflix.example.com/"}), "https://www.streamflix.example.com/t/1"},
        {"an address that is no web address is never opened",
         urls({"javascript://www.streamflix.example.com/alert", "https://www.streamflix.example.com/t/9"}),
         urls({"https://www.streamflix.example.com/"}), "https://www.streamflix.example.com/t/9"},
        {"another top-level domain is another site", urls({"https://www.streamflix.example.org/t/1"}),
         urls({"https://www.streamflix.example.com/"}), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<platform::Url> chosen = playURLOnSavedSites(row.play, row.saved);
        EXPECT_EQ(chosen ? std::optional(chosen->absoluteString()) : std::nullopt, row.chosen);
    }
}

TEST_F(StripViewModelTest, aClickFetchesTheDetailAndOpensItsPlayAddressOnTheUsersSitesOrNothing)
{
    const auto model = showing(4, false);
    model->setSavedDomains(urls({"https://www.streamflix.example.com/"}));
    // Made before the first click, so that the line printed for the failed detail further down is
    // caught.
    test::CapturedOutput output;

    model->openMedia(2);
    ASSERT_EQ(client->detailRequests, QStringList{"2"});
    client->answerDetail(0, urls({"https://other.example.net/t/2", "https://streamflix.example.com/t/2"}));
    settle();
    EXPECT_EQ(opener.opened, QStringList{"https://streamflix.example.com/t/2"});

    // No play address on the user's sites: nothing opens, nothing is said.
    model->openMedia(1);
    // Index 1 is the second detail request and only by chance also the title's index.
    client->answerDetail(1, urls({"https://other.example.net/t/1"}));
    settle();
    EXPECT_EQ(opener.opened.size(), 1);

    // Two clicks: the answer for the first comes late and opens nothing.
    model->openMedia(0);
    // Title 0 is request 2 and title 3 is request 3. The newer one is answered first, and the
    // older answer must then open nothing although its address is on a saved site.
    model->openMedia(3);
    client->answerDetail(3, urls({"https://www.streamflix.example.com/t/3"}));
    client->answerDetail(2, urls({"https://www.streamflix.example.com/t/0"}));
    settle();
    EXPECT_EQ(opener.opened, (QStringList{"https://streamflix.example.com/t/2", "https://www.streamflix.example.com/t/3"}));

    // A failed detail says why on the console and opens nothing; past the end nothing is asked.
    model->openMedia(1);
    // Called through the list because answerDetail can only build a detail that succeeded.
    client->detailCallbacks.back()(tavrin::TavrinError{tavrin::TavrinError::Kind::transport, "The network connection was lost."});
    settle();
    EXPECT_EQ(output.linesStartingWith("Error fetching media detail:"),
              QStringList{"Error fetching media detail: The network connection was lost."});
    EXPECT_EQ(opener.opened.size(), 2);
    // Four titles have indexes 0 to 3, so 4 is the first one past the end. The five requests are
    // those for titles 2, 1, 0, 3 and 1 again.
    model->openMedia(4);
    EXPECT_EQ(client->detailRequests.size(), 5);
}

} // namespace
