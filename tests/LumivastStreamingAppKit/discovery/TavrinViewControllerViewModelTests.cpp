/*
 * Checks how the discovery list's view model loads titles, pages through them, filters them,
 * restricts them to the user's channels and reports failures. Most tests build a model through the
 * fixture, trigger a load, hand the fake client an answer and then run the main queue, because
 * answers reach the model there and not inside the call. The fake client keeps the requests it
 * received, so a test can check what was asked as well as what is shown. Two tests instead run the
 * real client against a local HTTP server, to follow page numbers from the JSON text to the next
 * request.
 */
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"

#include "LumivastAPIKit/UrlSession.h"

#include "DiscoveryTestSupport.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

namespace {

using namespace lumivast;
using test::ListingTavrinClient;
using test::page;
using test::titles;

// Keeps what the model reports in plain lists and counters, so a test can compare both the content
// and the number of calls. Picked titles are stored by identifier, which makes them comparable
// with string lists.
class RecordingViewModelDelegate : public TavrinControllerViewModelDelegate {
public:
    QStringList shown;
    QList<MediasFilter> changes;
    int filterSheets = 0;
    int dismissals = 0;
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& item) override { shown << item->identifier(); }
    void mediasFilterDidChange(const MediasFilter& filter) override { changes << filter; }
    void showMediasFilter() override { ++filterSheets; }
    void dismissPresentedControllers() override { ++dismissals; }
};

// Holds the collaborators that the models of one test share: client, channel store and settings. A
// test that builds several models therefore sees their requests in one common list and has to
// clear it or count on from it.
class DiscoveryViewModelTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a store whose
    // folder could not be created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Sets the restriction before building the model and starts a fresh batch list. Calling it
    // again in one test resets the restriction to the argument and points the batches member at
    // the newest model's list.
    std::shared_ptr<TavrinViewControllerViewModel> makeModel(bool restricted = false)
    {
        userChannelsResultsOnly.setValue(restricted);
        auto model = std::make_shared<TavrinViewControllerViewModel>(client, persistence, MediasFilter::defaultFilter(*client, 2026),
                                                                     filterState, userChannelsResultsOnly,
                                                                     SiteURLLocalization{"US", platform::Bundle::main()});
        batches = std::make_shared<QList<platform::ListDifference>>();
        // The observer owns its list through this copy. Capturing the member instead would mix the
        // batches of an earlier model into the list of a later one.
        auto recorded = batches;
        subscriptions.add(model->batchUpdates().observe([recorded](const platform::ListDifference& d) { recorded->append(d); }));
        return model;
    }

    // Returns the shown titles as identifiers in list order, so one comparison covers content,
    // order and duplicates.
    QStringList identifiers(const TavrinViewControllerViewModel& model) const
    {
        QStringList ids;
        for (const DiffableMediaItem& item : model.mediaItems())
            ids << item.diffIdentifier();
        return ids;
    }

    // Lets the answers handed to the main queue arrive.
    void settle() { test::runMainQueue(); }

    // Must stay above persistence: members are initialised in declaration order and the store's
    // path comes from this folder. Destruction runs the other way, so the folder is removed after
    // the fixture's own hold on the store has gone.
    QTemporaryDir folder;
    std::shared_ptr<ListingTavrinClient> client = std::make_shared<ListingTavrinClient>();
    std::shared_ptr<test::CountingPersistenceService> persistence =
        std::make_shared<test::CountingPersistenceService>(folder.filePath("default.realm"));
    platform::Property<MediasFilterState> filterState{MediasFilterState::off};
    // Kept as a member so that a test can flip the setting after the model is built and check that
    // the next load follows it.
    platform::Property<bool> userChannelsResultsOnly{false};
    std::shared_ptr<QList<platform::ListDifference>> batches;
    platform::DisposeBag subscriptions;
};

TEST_F(DiscoveryViewModelTest, startsLoadingAndFetchesNothingUntilAsked)
{
    // The model reports loading from the start, before any request exists, so a view has a state
    // to show until the first load is triggered.
    const auto model = makeModel();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::loading);
    EXPECT_EQ(model->paging().currentPage(), 1);
    EXPECT_FALSE(model->paging().hasNextPage());
    EXPECT_TRUE(client->requests.isEmpty());
}

TEST_F(DiscoveryViewModelTest, theRequestCarriesTheFilterWithFixedLocaleAndTheSelectedGenresInOrder)
{
    const auto model = makeModel();
    MediasFilter filter = model->mediasFilter();
    // Selects two genres by short name. The request must list them as the filter does, cmy before
    // trl, whatever order they are named in here.
    for (MediaFilterGenre& genre : filter.mediaGenres)
        genre.isSelected = genre.genre.shortName == "trl" || genre.genre.shortName == "cmy";
    filter.releaseYearFrom = 1990;
    filter.releaseYearUntil = 2001;
    filter.mediaType = tavrin::MediaType::movie;
    // Setting the filter this way sends no request: the explicit load further down produces the
    // first one. The update call used in other tests loads by itself.
    model->setMediasFilter(filter);

    const tavrin::TavrinFilter request = model->makeDiscoveryFilter();
    EXPECT_EQ(request.localeCode(), "en_US");
    EXPECT_EQ(request.countryCode(), "US");
    EXPECT_EQ(request.releaseYearFrom(), 1990);
    EXPECT_EQ(request.releaseYearUntil(), 2001);
    EXPECT_EQ(request.preferedType(), tavrin::MediaType::movie);
    EXPECT_EQ(request.page(), 1);
    QStringList genres;
    for (const tavrin::MediaGenre& genre : request.preferedGenres())
        genres << genre.shortName;
    EXPECT_EQ(genres, (QStringList{"cmy", "trl"})) << "in the filter's order";

    // The listing decides both the endpoint and the page size: 20 titles for popular ones, 10 for
    // new ones.
    model->loadMedias();
    ASSERT_EQ(client->requests.size(), 1);
    EXPECT_TRUE(client->requests[0].popular);
    EXPECT_EQ(client->requests[0].limit, 20);

    filter.filterFetchType = DiscoverableMediaFetchType::newMedias;
    model->setMediasFilter(filter);
    // The first request is still unanswered at this point, and a direct load goes out all the
    // same.
    model->loadMedias();
    ASSERT_EQ(client->requests.size(), 2);
    EXPECT_FALSE(client->requests[1].popular);
    EXPECT_EQ(client->requests[1].limit, 10);
}

TEST_F(DiscoveryViewModelTest, theRestrictionReadsTheChannelsOnceAndSendsTheirSitesInChannelOrder)
{
    struct Row {
        const char* name;
        QList<Channel> channels;
        QStringList domains;
    };
    // The first row covers a restriction with nothing to restrict to, which must still lead to a
    // fetch. In the second, the built-in channel stores a key rather than an address, and the
    // request must carry the address that the key resolves to.
    const Row rows[] = {
        {"no channels", {}, {}},
        {"a custom channel and a built-in one",
         {{0, std::nullopt, QUuid::createUuid(), "Mine", ChannelURL::custom(platform::Url::fromString("https://mine.example.org/x").value())},
          {1, std::nullopt, QUuid::createUuid(), "Netflix", ChannelURL::defaultURL("NETFLIX_URL")}},
         {"https://mine.example.org/x", "https://www.netflix.com/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client->requests.clear();
        // The store outlives the rows, so channels left from the previous row would show up in
        // this row's domains.
        for (const Channel& channel : persistence->store->getChannels())
            persistence->store->deleteChannel(channel);
        for (const Channel& channel : row.channels)
            persistence->store->save(channel);
        // Reset after the store has been filled, so that the count covers just what the model
        // reads.
        persistence->channelReads = 0;

        const auto model = makeModel(true);
        model->loadMedias();
        EXPECT_TRUE(client->requests.isEmpty()) << "the channels arrive on the main queue first";
        settle();
        ASSERT_EQ(client->requests.size(), 1) << "exactly one fetch";
        EXPECT_EQ(client->requests[0].preferedDomains, row.domains);
        EXPECT_EQ(persistence->channelReads, 1);

        // The first request is answered before the second load, so the second load starts from a
        // finished one.
        client->answerLast(page(1, titles(0, 3)));
        settle();
        model->loadMedias();
        // Checked just for rows with sites: these are remembered after the first read, so the
        // second request can leave at once, without a turn of the main queue.
        if (!row.domains.isEmpty()) {
            ASSERT_EQ(client->requests.size(), 2) << "a second load fetches without reading the channels again";
            EXPECT_EQ(persistence->channelReads, 1);
        }
    }
}

TEST_F(DiscoveryViewModelTest, turningTheRestrictionOffForgetsTheSitesAndOnAgainReadsThemAgain)
{
    persistence->store->save({0, std::nullopt, QUuid::createUuid(), "Mine",
                              ChannelURL::custom(platform::Url::fromString("https://mine.example.org/").value())});
    const auto model = makeModel(true);
    model->loadMedias();
    settle();
    ASSERT_EQ(model->savedDomains().size(), 1);

    // With the restriction off, the load needs no channels, so its request is there without
    // running the main queue and carries no domains.
    userChannelsResultsOnly.setValue(false);
    model->loadMedias();
    EXPECT_TRUE(model->savedDomains().isEmpty());
    EXPECT_TRUE(client->requests.back().preferedDomains.isEmpty());

    // The count restarts here, so the single read expected below belongs to the load after
    // switching the restriction on again.
    persistence->channelReads = 0;
    userChannelsResultsOnly.setValue(true);
    model->loadMedias();
    settle();
    EXPECT_EQ(persistence->channelReads, 1);
    EXPECT_EQ(client->requests.back().preferedDomains, QStringList{"https://mine.example.org/"});
}

TEST_F(DiscoveryViewModelTest, pageOneReplacesAnyOtherPageAppendsAndTheStatusFollowsTheRules)
{
    struct Step {
        const char* name;
        tavrin::MediaCollection answer;
        QStringList expected;
        bool reload;
        MediasLoadingStatus status;
    };
    // The steps run on one model and build on each other: the expected list of a row includes what
    // earlier rows left. The answer's page number decides between replacing and appending. An
    // empty page 3 keeps six titles and stays populated, while an empty page 1 clears the list and
    // gives noResults.
    const Step steps[] = {
        {"page 1", page(1, titles(0, 3)), {"0", "1", "2"}, true, MediasLoadingStatus::populated},
        {"page 2 appends", page(2, titles(3, 2)), {"0", "1", "2", "3", "4"}, false, MediasLoadingStatus::populated},
        {"no page appends", page(std::nullopt, titles(5, 1)), {"0", "1", "2", "3", "4", "5"}, false, MediasLoadingStatus::populated},
        {"an empty later page keeps the list", page(3, {}), {"0", "1", "2", "3", "4", "5"}, false, MediasLoadingStatus::populated},
        {"page 1 again replaces", page(1, titles(9, 1)), {"9"}, true, MediasLoadingStatus::populated},
        {"an empty page 1 empties it", page(1, {}), {}, true, MediasLoadingStatus::noResults},
    };
    const auto model = makeModel();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        model->loadMedias();
        // Counted after the load and before the answer, so the difference below is due to the
        // answer alone.
        const qsizetype batchesBefore = batches->size();
        client->answerLast(step.answer);
        settle();
        EXPECT_EQ(identifiers(*model), step.expected);
        EXPECT_EQ(model->shouldReloadCollectionView(), step.reload);
        EXPECT_EQ(model->loadingStatus().value(), step.status);
        // The model takes over the page of the answer as it is, including the row where the answer
        // names none.
        EXPECT_EQ(model->paging().currentPage(), step.answer.page);
        EXPECT_EQ(batches->size(), batchesBefore + 1) << "a batch for every answer";
    }
}

TEST_F(DiscoveryViewModelTest, newTitlesJoinTheirDaysAndADayWithoutTitlesStillCountsAsAnAnswer)
{
    const auto model = makeModel();
    MediasFilter filter = model->mediasFilter();
    filter.filterFetchType = DiscoverableMediaFetchType::newMedias;
    model->setMediasFilter(filter);

    model->loadMedias();
    tavrin::TimedMediaCollection answer;
    answer.page = 1;
    answer.hasNextPage = true;
    // Three days with 2, 0 and 3 titles become one list of five. The empty day in the middle must
    // neither end the list nor leave a gap.
    answer.timedCollection = {{QDateTime(), page(0, titles(0, 2))}, {QDateTime(), page(0, {})}, {QDateTime(), page(0, titles(2, 3))}};
    client->answerNew(0, answer);
    settle();
    EXPECT_EQ(identifiers(*model), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_TRUE(model->paging().hasNextPage());

    // The second model uses the same client, so its request has index 1 in the shared list.
    const auto empty = makeModel();
    empty->setMediasFilter(filter);
    empty->loadMedias();
    tavrin::TimedMediaCollection oneEmptyDay;
    oneEmptyDay.page = 1;
    oneEmptyDay.timedCollection = {{QDateTime(), page(0, {})}};
    client->answerNew(1, oneEmptyDay);
    settle();
    EXPECT_TRUE(empty->mediaItems().isEmpty());
    // One day without titles counts as content here, unlike an empty page 1 of popular titles,
    // which gives noResults.
    EXPECT_EQ(empty->loadingStatus().value(), MediasLoadingStatus::populated);
}

TEST_F(DiscoveryViewModelTest, theCellBeforeTheLastAsksForTheNextPageOnceWhileItIsOnItsWay)
{
    const auto model = makeModel();
    model->loadMedias();
    client->answerLast(page(1, titles(0, 10), true));
    settle();

    struct Row {
        int index;
        bool fetches;
    };
    // Index 8 is the trigger, since it is the one before the last of ten. It comes last in the
    // table so that the other cells are tried while no page is on its way.
    for (const Row& row : {Row{9, false}, Row{7, false}, Row{0, false}, Row{8, true}}) {
        SCOPED_TRACE(row.index);
        const qsizetype before = client->requests.size();
        model->cellViewModel(row.index);
        EXPECT_EQ(client->requests.size(), before + (row.fetches ? 1 : 0));
    }
    EXPECT_EQ(client->requests.back().page, 2);
    // The page number moves on as soon as the request leaves, before an answer exists. A failed
    // request therefore has to set it back.
    EXPECT_EQ(model->paging().currentPage(), 2);

    // The same cell made again while page 2 is on its way asks for nothing more.
    model->cellViewModel(8);
    EXPECT_EQ(client->requests.size(), 2);

    client->answerLast(page(2, titles(10, 10), false));
    settle();
    // With twenty titles the trigger has moved to index 18. It is reached, but the answer for page
    // 2 said that nothing follows.
    model->cellViewModel(18);
    EXPECT_EQ(client->requests.size(), 2) << "no next page announced";
}

// The cells are made inside the batch notification, so the titles and the paging state must both
// be up to date before the batch is sent. If the next-page flag were set afterwards, cell 18 of 20
// or cell 8 of 10 would find no next page, and a grid that shows everything at once would have no
// later cell to ask again.
TEST_F(DiscoveryViewModelTest, aGridThatMakesEveryCellAsTheAnswerArrivesAsksForTheNextPage)
{
    struct Row {
        const char* what;
        DiscoverableMediaFetchType listing;
        int titles;
    };
    for (const Row& row : {Row{"twenty popular titles", DiscoverableMediaFetchType::popular, 20},
                           Row{"ten new titles", DiscoverableMediaFetchType::newMedias, 10}}) {
        SCOPED_TRACE(row.what);
        // Each row reads requests by index from 0, so those of the previous row have to go.
        client->requests.clear();
        const auto model = makeModel();
        // A grid with room for every title makes each cell while it takes the batch.
        const std::weak_ptr<TavrinViewControllerViewModel> weak = model;
        platform::DisposeBag grid;
        // The observer locks a weak pointer, so the subscription does not keep the model alive.
        grid.add(model->batchUpdates().observe([weak](const platform::ListDifference&) {
            if (const auto shown = weak.lock()) {
                for (int cell = 0; cell < shown->numberOfItems(); ++cell)
                    shown->cellViewModel(cell);
            }
        }));
        MediasFilter filter = model->mediasFilter();
        filter.filterFetchType = row.listing;
        // Updating the filter starts the load itself, which is why no separate load call follows.
        model->updateMediasFilter(filter);
        ASSERT_EQ(client->requests.size(), 1);
        if (row.listing == DiscoverableMediaFetchType::popular) {
            client->answerLast(page(1, titles(0, row.titles), true));
        } else {
            tavrin::TimedMediaCollection answer;
            answer.page = 1;
            answer.hasNextPage = true;
            answer.timedCollection = {{QDateTime(), page(0, titles(0, row.titles))}};
            client->answerNew(0, answer);
        }
        settle();
        ASSERT_EQ(client->requests.size(), 2) << "the cell before the last asked for nothing";
        EXPECT_EQ(client->requests[1].page, 2);
        EXPECT_EQ(client->requests[1].popular, row.listing == DiscoverableMediaFetchType::popular);
    }
}

// The grid over the real client and a catalogue service on 127.0.0.1 answering `answer` to
// every listing: the pages it asks for, after scrolling through the first answer.
class GridOverTheCatalogue {
public:
    // Serves an empty provider list and the same canned answer for every page of the chosen
    // listing. The restriction is off, so the first request does not wait for a channel read.
    GridOverTheCatalogue(DiscoverableMediaFetchType listing, const QByteArray& answer, std::shared_ptr<PersistenceService> persistence)
    {
        server.setResponse("/content/providers/locale/en_US", test::CannedResponse::json(200, "[]"));
        server.setResponse(listing == DiscoverableMediaFetchType::popular ? "/content/titles/en_US/popular" : "/content/titles/en_US/new",
                           test::CannedResponse::json(200, answer));
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        auto catalogue = std::make_shared<tavrin::JustWatchDiscoveryClient>(
            tavrin::JustWatchEndpoints{root, root, {}}, std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}));
        MediasFilter filter = MediasFilter::defaultFilter(*catalogue, 2026);
        filter.filterFetchType = listing;
        model = std::make_shared<TavrinViewControllerViewModel>(
            catalogue, std::move(persistence), filter, platform::Property<MediasFilterState>(MediasFilterState::off),
            platform::Property<bool>(false), SiteURLLocalization{"US", platform::Bundle::main()});
    }

    // Loads the first page and makes every cell of it.
    bool scrollThroughTheFirstAnswer()
    {
        // The answer travels over a real socket, so one turn of the main queue is not enough. The
        // wait lasts until the status leaves loading, and false tells the caller that this did not
        // happen.
        model->loadMedias();
        if (!test::runMainQueueUntil([&] { return model->loadingStatus().value() != MediasLoadingStatus::loading; }))
            return false;
        // Read before any cell is made, because making the cell before the last can start the next
        // request and change the paging state.
        hasNextPageAfterTheFirstAnswer = model->paging().hasNextPage();
        for (int cell = 0; cell < model->mediaItems().size(); ++cell)
            model->cellViewModel(cell);
        return true;
    }
    // The pages asked for, once a second request had the time to go out.
    QList<std::optional<qint64>> pagesAskedFor(bool waitForASecond)
    {
        // An expected second request can be waited for and ends the wait early. The absence of one
        // cannot, so that case gets a short fixed wait in which a wrong request would show up.
        if (waitForASecond)
            test::runMainQueueUntil([&] { return test::listingPagesAskedFor(server).size() >= 2; });
        else
            test::runMainQueueFor(50);
        return test::listingPagesAskedFor(server);
    }

    // Declared before the model so that it is destroyed after it, and the server is still there
    // while the model is torn down.
    test::TestHttpServer server;
    std::shared_ptr<TavrinViewControllerViewModel> model;
    bool hasNextPageAfterTheFirstAnswer = false;
};

TEST_F(DiscoveryViewModelTest, anAnswersPageNumberNeverMakesARequestForAPageThatIsNone)
{
    // A new grid for each row brings its own server, so the pages recorded for one row do not leak
    // into the next. Five titles make index 3 the cell that asks for more.
    for (const test::PageEdgeRow& row : test::pageEdgeRows()) {
        SCOPED_TRACE(row.name);
        GridOverTheCatalogue grid(DiscoverableMediaFetchType::popular, test::listingAnswer(row, 5), persistence);
        ASSERT_TRUE(grid.scrollThroughTheFirstAnswer());
        EXPECT_EQ(grid.hasNextPageAfterTheFirstAnswer, row.nextPage.has_value());
        // Whatever number the answer carries, the model must end on a real page, 1 or higher.
        const std::optional<qint64> current = grid.model->paging().currentPage();
        EXPECT_TRUE(current && *current >= 1);
        // Page 1 is always asked for. A second entry is expected just when the row names a next
        // page.
        const QList<std::optional<qint64>> expected =
            row.nextPage ? QList<std::optional<qint64>>{1, row.nextPage} : QList<std::optional<qint64>>{1};
        EXPECT_EQ(grid.pagesAskedFor(row.nextPage.has_value()), expected);
    }
}

TEST_F(DiscoveryViewModelTest, aNewTitlesAnswersPageNumberNeverMakesARequestForAPageThatIsNone)
{
    // The new-titles answer has no page count: a page with a day announces the next.
    struct Row {
        // Kept as text because some rows do not fit a 64-bit integer and must reach the parser
        // exactly as written.
        const char* page;
        std::optional<qint64> nextPage;
    };
    // The next page is the answer's page plus one, if that is still a valid number.
    // 9223372036854775806 leads to the largest qint64, while 9223372036854775807 has no successor
    // and so ends the paging. Zero, negative and oversized numbers end it too.
    const Row rows[] = {
        {"1", 2}, {"9223372036854775806", std::numeric_limits<qint64>::max()}, {"9223372036854775807", std::nullopt},
        {"0", std::nullopt}, {"-1", std::nullopt}, {"-9223372036854775808", std::nullopt},
        {"9223372036854775808", std::nullopt}, {"1e300", std::nullopt},
    };
    nlohmann::json items = nlohmann::json::array();
    for (int id = 1; id <= 5; ++id)
        items.push_back({{"id", id}, {"title", "Title " + std::to_string(id)}, {"full_path", "/us/movie/x"}, {"object_type", "movie"}});
    const nlohmann::json days = {{{"date", "2026-12-01"}, {"providers", {{{"items", items}, {"provider_id", 8}, {"total", 5}}}}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        // Joined by hand rather than through the JSON library, so that the page text stays
        // untouched by any number conversion.
        const QByteArray answer = "{\"days\":" + QByteArray::fromStdString(days.dump()) + ",\"page\":" + row.page
            + ",\"page_size\":10,\"skip_count\":0}";
        GridOverTheCatalogue grid(DiscoverableMediaFetchType::newMedias, answer, persistence);
        ASSERT_TRUE(grid.scrollThroughTheFirstAnswer());
        EXPECT_EQ(grid.hasNextPageAfterTheFirstAnswer, row.nextPage.has_value());
        const QList<std::optional<qint64>> expected =
            row.nextPage ? QList<std::optional<qint64>>{1, row.nextPage} : QList<std::optional<qint64>>{1};
        EXPECT_EQ(grid.pagesAskedFor(row.nextPage.has_value()), expected);
    }
}

TEST_F(DiscoveryViewModelTest, withFewerThanTwoTitlesPagingNeverFires)
{
    const auto model = makeModel();
    model->loadMedias();
    // A next page is announced, so the title count alone stops the paging: with one title there is
    // no cell before the last, as 1 - 2 gives -1.
    client->answerLast(page(1, titles(0, 1), true));
    settle();
    model->cellViewModel(0);
    EXPECT_EQ(client->requests.size(), 1);
}

TEST_F(DiscoveryViewModelTest, repeatedTitlesMakeABatchWithoutChangesAndAnAppendedPageOnlyInserts)
{
    const auto model = makeModel();
    model->loadMedias();
    client->answerLast(page(1, titles(0, 4)));
    settle();
    // Asks for and receives the same four titles again. The batch still goes out, but it is empty,
    // because titles are matched by identifier and not by object.
    model->loadMedias();
    client->answerLast(page(1, titles(0, 4)));
    settle();
    ASSERT_EQ(batches->size(), 2);
    EXPECT_TRUE(batches->back().isEmpty()) << "titles with the same identifiers are the same and equal";

    model->loadMedias();
    client->answerLast(page(2, titles(4, 2)));
    settle();
    // Four titles were shown, so the two appended ones land at indexes 4 and 5 and the existing
    // cells stay untouched.
    EXPECT_EQ(batches->back().insertions, (QList<int>{4, 5}));
    EXPECT_TRUE(batches->back().deletions.isEmpty());
    EXPECT_TRUE(batches->back().moves.isEmpty());
    EXPECT_TRUE(batches->back().updates.isEmpty());

    // Two separate objects with the same identifier must be equal, since new answers bring new
    // objects for titles already shown. A null object compares as different.
    const DiffableMediaItem one(test::titled("7"));
    const DiffableMediaItem same(test::titled("7"));
    const DiffableMediaItem other(test::titled("8"));
    EXPECT_TRUE(one.isEqualToDiffableObject(&same));
    EXPECT_TRUE(one.isEqualToDiffableObject(&one));
    EXPECT_FALSE(one.isEqualToDiffableObject(&other));
    EXPECT_FALSE(one.isEqualToDiffableObject(nullptr));
}

TEST_F(DiscoveryViewModelTest, aFilterUpdateLoadsPageOneAgainAndDropsTheOldFiltersLateAnswer)
{
    // Declared before the model, so it is still there when the model is destroyed.
    RecordingViewModelDelegate delegate;
    const auto model = makeModel();
    model->setDelegate(delegate.weakReference());
    model->loadMedias();
    client->answerLast(page(1, titles(0, 10), true));
    settle();
    model->cellViewModel(8); // page 2 on its way for the old filter

    QStringList output;
    // Captures standard output from here until the end of the test. It is declared after the list
    // it writes to, so it stops before that list is destroyed.
    const platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput,
                                       [&output](const QString& line) { output << line; });
    MediasFilter filter = model->mediasFilter();
    filter.releaseYearFrom = 2000;
    model->updateMediasFilter(filter);

    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::loading);
    EXPECT_EQ(model->paging().currentPage(), 1);
    EXPECT_FALSE(model->paging().hasNextPage());
    ASSERT_EQ(delegate.changes.size(), 1);
    EXPECT_EQ(delegate.changes[0], filter);
    ASSERT_EQ(output.size(), 1);
    EXPECT_TRUE(output[0].startsWith("[Filter] discovery viewModel: ")) << output[0].toStdString();
    // The three requests are the first page, page 2 for the old filter and page 1 for the new one.
    ASSERT_EQ(client->requests.size(), 3);
    EXPECT_EQ(client->requests[2].page, 1);
    EXPECT_EQ(identifiers(*model).size(), 10) << "the titles stay until an answer arrives";

    // The answers are delivered in reverse on purpose. If the late page 2 of the old filter were
    // accepted, its ten titles would be appended to the two new ones.
    client->answer(2, page(1, titles(100, 2)));
    client->answer(1, page(2, titles(10, 10)));
    settle();
    EXPECT_EQ(identifiers(*model), (QStringList{"100", "101"})) << "the old filter's page 2 came last and was dropped";
    EXPECT_EQ(model->paging().currentPage(), 1);
}

TEST_F(DiscoveryViewModelTest, aFailedRequestChangesNoTitlesGivesBackThePageAndOffersRetry)
{
    const auto model = makeModel();
    model->loadMedias();
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::failed) << "no titles: not the same as no results";
    // A failed answer is no answer for the list, so no batch is sent, in contrast to an empty
    // page, which sends one.
    EXPECT_TRUE(batches->isEmpty());
    EXPECT_EQ(model->paging().currentPage(), 1);

    // Retry returns the status to loading at once and asks for the page that failed, here page 1.
    model->retry();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::loading);
    ASSERT_EQ(client->requests.size(), 2);
    EXPECT_EQ(client->requests[1].page, 1);
    client->answerLast(page(1, titles(0, 6), true));
    settle();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::populated);

    // A later page that fails leaves the titles, the flag and the page as they were ...
    model->cellViewModel(4);
    ASSERT_EQ(client->requests.back().page, 2);
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    EXPECT_EQ(identifiers(*model).size(), 6);
    EXPECT_TRUE(model->paging().hasNextPage());
    // Asking had moved the page to 2, and the failure moves it back to 1. Without that, the next
    // scroll would ask for page 3 and the titles of page 2 would be skipped.
    EXPECT_EQ(model->paging().currentPage(), 1);
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::populated);

    // ... so the next scroll to the end asks for the same page again.
    model->cellViewModel(4);
    EXPECT_EQ(client->requests.back().page, 2);
    // Four in total: the failed first load, the retry and two attempts at page 2.
    EXPECT_EQ(client->requests.size(), 4);
}

TEST_F(DiscoveryViewModelTest, aFailedFirstPageAfterAFilterChangeIsAFailureNotTheOldTitles)
{
    const auto model = makeModel();
    model->loadMedias();
    client->answerLast(page(1, titles(0, 3)));
    settle();
    // Passing the unchanged filter still starts over from page 1. The three old titles remain in
    // the list meanwhile, yet the failure must show as failed, unlike a failed later page, which
    // leaves the status populated.
    model->updateMediasFilter(model->mediasFilter());
    client->answerLast(tavrin::MediaCollection::failedCollection());
    settle();
    EXPECT_EQ(model->loadingStatus().value(), MediasLoadingStatus::failed);
}

TEST_F(DiscoveryViewModelTest, anAnswerForAModelThatIsGoneIsDropped)
{
    auto model = makeModel();
    model->loadMedias();
    // Drops the test's only strong reference while the request is open. The batch observer from
    // makeModel captures just the list, so it does not keep the model alive.
    model.reset();
    client->answerLast(page(1, titles(0, 3)));
    settle(); // nothing to reach, nothing crashes
    SUCCEED();
}

TEST_F(DiscoveryViewModelTest, aPickGoesToTheDelegateWithItsTitle)
{
    RecordingViewModelDelegate delegate;
    const auto model = makeModel();
    // The list is empty, so index 0 is out of range and the pick has to be ignored.
    model->selectItem(0); // nothing there yet
    model->loadMedias();
    client->answerLast(page(1, titles(0, 3)));
    settle();
    model->selectItem(2);
    EXPECT_EQ(delegate.shown, QStringList()) << "no delegate yet";
    model->setDelegate(delegate.weakReference());
    model->selectItem(2);
    // A single entry also shows that the pick made before the delegate was set is not kept and
    // delivered later.
    EXPECT_EQ(delegate.shown, QStringList{"2"});
}

} // namespace
