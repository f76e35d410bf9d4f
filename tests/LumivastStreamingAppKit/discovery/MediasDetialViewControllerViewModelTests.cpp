#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"

#include "LumivastStreamingAppKit/platform/Log.h"

#include "MediaDetailTestSupport.h"
#include "support/StubMediaItem.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::test;
using tavrin::OfferType;

namespace {

const QString kSavedId = "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=movie";

MediaItemValues movie()
{
    MediaItemValues values;
    values.title = "The Glass Orchard";
    values.identifier = "5005";
    values.uniqueIdentifier = kSavedId;
    return values;
}

template <class T>
struct Recorded {
    explicit Recorded(const platform::Signal<T>& signal)
        : subscription(signal.observe([this](const T& value) { values.append(value); }))
    {
    }
    QList<T> values;
    platform::Disposable subscription;
};

} // namespace

TEST(MediaDetailDescription, joinsThePresentPartsAndAlwaysTheGenres)
{
    struct Row {
        std::optional<qint64> year;
        std::optional<QString> rating;
        QStringList genres;
        QString expected;
    };
    const QList<Row> rows = {
        {2024, "R", {"Drama", "Action & Adventure"}, "2024 • R • Drama, Action & Adventure"},
        {2024, std::nullopt, {"Drama"}, "2024 • Drama"},
        {std::nullopt, "PG", {}, "PG • "},
        {1999, "PG", {}, "1999 • PG • "},
        {std::nullopt, std::nullopt, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        MediaItemValues values;
        values.releaseYear = row.year;
        values.rating = row.rating;
        values.genres = row.genres;
        EXPECT_EQ(mediaDescriptionText(StubMediaItem(values)), row.expected);
    }
}

TEST(MediaDetailDescription, imdbScoreTextIsTheShortestTextThatKeepsAFraction)
{
    const QList<std::pair<double, QString>> rows = {
        {8, "8.0"}, {7.4, "7.4"}, {7.25, "7.25"}, {10, "10.0"}, {0, "0.0"}, {6.1000000000000005, "6.1000000000000005"},
    };
    for (const auto& [score, text] : rows) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(imdbScoreDescription(score), text);
    }
}

TEST(MediasDetialViewControllerViewModel, startsWithTheConstructedOutputs)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));

    EXPECT_EQ(model->mediaTitle().value(), "");
    EXPECT_EQ(model->mediaShowSeason().value(), std::nullopt);
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch");
    EXPECT_TRUE(model->isImdbStackViewHidden().value());
    EXPECT_EQ(model->imdbScoreText().value(), "");
    EXPECT_TRUE(model->isWatchMoreButtonHidden().value());
    EXPECT_EQ(model->bookmarkPersistenceState().value(), BookmarkPersistenceState::unPersisted);
    EXPECT_FALSE(model->isFteching().value());
    EXPECT_FALSE(model->loadFailed().value());
    EXPECT_TRUE(fixture.client->requests.isEmpty());
}

TEST(MediasDetialViewControllerViewModel, appliesTheLoadedTitleInOneGo)
{
    DetailModelFixture fixture;
    MediaItemValues values = movie();
    values.description = "Two sisters inherit an orchard.";
    values.releaseYear = 2024;
    values.rating = "R";
    values.genres = {"Drama"};
    values.posterURL = webURL("https://images.example.com/poster/1/s332");
    values.scores = QList<tavrin::Scoring>{{"Rotten Tomatoes", 91}, {"IMDB", 8}};
    values.mediaClips = {{"trailer", "videos", "clip-one_1"}};
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(DetailModelFixture::partial(values))));
    Recorded<platform::Void> changes(model->didChange());
    QList<int> clipsAtChange;
    platform::Disposable clipCounter = model->didChange().observe(
        [&](const platform::Void&) { clipsAtChange << int(model->mediaClips().size()); });

    model->loadMediaDetail();
    ASSERT_EQ(fixture.client->requests.size(), 1);
    EXPECT_EQ(fixture.client->requests[0].identifier, "5005");
    EXPECT_EQ(fixture.client->requests[0].mediaType, "movie");
    EXPECT_TRUE(model->isFteching().value());
    fixture.client->answer(0, StubMediaItem::make(values));

    EXPECT_FALSE(model->isFteching().value());
    EXPECT_EQ(model->mediaTitle().value(), "The Glass Orchard");
    EXPECT_EQ(model->mediaShowSeason().value(), std::nullopt);
    EXPECT_EQ(model->mediaSypnosis().value(), "Two sisters inherit an orchard.");
    EXPECT_EQ(model->mediaDescription().value(), "2024 • R • Drama");
    EXPECT_EQ(model->posterUrl().value(), values.posterURL);
    EXPECT_EQ(model->imdbScoreText().value(), "8.0");
    EXPECT_FALSE(model->isImdbStackViewHidden().value());
    EXPECT_EQ(changes.values.size(), 1);
    EXPECT_EQ(clipsAtChange, QList<int>{1});
}

TEST(MediasDetialViewControllerViewModel, aSeasonShowsTheShowNameAndTheSeasonLine)
{
    DetailModelFixture fixture;
    MediaItemValues values = movie();
    values.title = "Season 2";
    values.showTitle = "Orchard Stories";
    auto model = fixture.loadedModel(values);

    EXPECT_EQ(model->mediaTitle().value(), "Orchard Stories");
    EXPECT_EQ(model->mediaShowSeason().value(), std::optional<QString>("• Season 2"));
}

TEST(MediasDetialViewControllerViewModel, onlyAnExactImdbScoreShowsTheRowAndAMissingOneKeepsTheOldText)
{
    DetailModelFixture fixture;
    MediaItemValues scored = movie();
    scored.scores = QList<tavrin::Scoring>{{"IMDB", 7.4}};
    auto model = fixture.loadedModel(scored);
    ASSERT_EQ(model->imdbScoreText().value(), "7.4");

    struct Row {
        const char* name;
        std::optional<QList<tavrin::Scoring>> scores;
    };
    const QList<Row> rows = {
        {"no scores", std::nullopt},
        {"an empty list", QList<tavrin::Scoring>{}},
        {"another case", QList<tavrin::Scoring>{{"imdb", 9.1}}},
        {"another source", QList<tavrin::Scoring>{{"Rotten Tomatoes", 50}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MediaItemValues values = movie();
        values.scores = row.scores;
        model->loadMediaDetail();
        fixture.client->answerLast(StubMediaItem::make(values));
        EXPECT_EQ(model->imdbScore().value(), std::nullopt);
        EXPECT_TRUE(model->isImdbStackViewHidden().value());
        EXPECT_EQ(model->imdbScoreText().value(), "7.4");
    }
}

TEST(MediasDetialViewControllerViewModel, matchesOffersWithTheUsersChannelsInChannelOrder)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://www.streamflix.example.com/browse");
    fixture.addChannel("Other", "https://unrelated.example.org/");
    fixture.addChannel("Films again", "https://streamflix.example.com/");
    MediaItemValues values = movie();
    values.streamingProviders = {
        offer(8, "Streamflix", "https://streamflix.example.com/title/1"),
        offer(8, "Streamflix 4K", "https://m.streamflix.example.com/title/1"),
        offer(20, "No host", "about:blank"),
    };
    auto model = fixture.loadedModel(values);

    QStringList matched;
    for (const MediaStreamingProvider& provider : model->mediaStreamingProviders())
        matched << provider.channel.name + " " + provider.providerName + " " + provider.mediaURL.absoluteString();
    // One offer per channel, the first on its site; two channels on one site list it twice.
    EXPECT_EQ(matched, QStringList({"Films Streamflix https://streamflix.example.com/title/1",
                                    "Films again Streamflix https://streamflix.example.com/title/1"}));
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on Films");
    ASSERT_TRUE(model->watchNowProvider());
    EXPECT_EQ(model->watchNowProvider()->channel.name, "Films");
}

TEST(MediasDetialViewControllerViewModel, aBuiltInChannelIsMatchedByItsRegionalAddress)
{
    DetailModelFixture fixture;
    Channel netflix{0, std::nullopt, QUuid::createUuid(), "My Films", ChannelURL::defaultURL("NETFLIX_URL")};
    fixture.persistence->save(netflix);
    MediaItemValues values = movie();
    values.streamingProviders = {offer(8, "Netflix", "https://www.netflix.com/title/5005")};
    auto model = fixture.loadedModel(values);

    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on My Films");
}

TEST(MediasDetialViewControllerViewModel, withoutChannelsTheMainButtonOpensTheOfferMenu)
{
    DetailModelFixture fixture;
    MediaItemValues values = movie();
    values.streamingProviders = {offer(8, "Streamflix", "https://streamflix.example.com/title/1")};
    auto model = fixture.loadedModel(values);
    RecordingDetailDelegate delegate;
    model->setDelegate(delegate.weakReference());
    QWidget button;
    button.setObjectName("watchNow");

    model->watchNow(&button);

    EXPECT_TRUE(model->mediaStreamingProviders().isEmpty());
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on");
    EXPECT_EQ(delegate.calls, QStringList{"offers watchNow"});
}

TEST(MediasDetialViewControllerViewModel, amazonSitesOpenDirectlyOnlyForTheSitesOwnService)
{
    struct Row {
        QString providerName;
        QString offerURL;
        QString expectedTitle;
    };
    const QList<Row> rows = {
        {"Amazon Prime Video", "https://www.amazon.com/gp/video/detail/B1", "Watch on Shop"},
        {"AMAZON VIDEO", "https://www.amazon.com/gp/video/detail/B1", "Watch on Shop"},
        {"Starz Amazon Channel", "https://www.amazon.com/gp/video/detail/B1", "Watch on"},
        {"Starz", "https://www.amazon.com/gp/video/detail/B1", "Watch on"},
        // Not an Amazon site: whatever the name, the channel opens it.
        {"Amazon Channel Thing", "https://www.shop.example.com/watch/1", "Watch on Shop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.providerName.toStdString());
        DetailModelFixture fixture;
        const QString site = platform::Url::fromString(row.offerURL)->host().value();
        fixture.addChannel("Shop", "https://" + site + "/");
        MediaItemValues values = movie();
        values.streamingProviders = {offer(9, row.providerName, row.offerURL)};
        auto model = fixture.loadedModel(values);

        ASSERT_EQ(model->mediaStreamingProviders().size(), 1);
        EXPECT_EQ(model->watchNowButtonTitle().value(), row.expectedTitle);
        EXPECT_EQ(model->watchNowProvider().has_value(), row.expectedTitle != "Watch on");
    }
}

TEST(MediasDetialViewControllerViewModel, watchMoreShowsOnlyWithBothTheImdbAndTheCataloguePage)
{
    struct Row {
        bool imdb;
        bool detailPage;
        bool hidden;
    };
    const QList<Row> rows = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "imdb " << row.imdb << " page " << row.detailPage);
        DetailModelFixture fixture;
        MediaItemValues values = movie();
        if (row.imdb)
            values.imdbURL = webURL("https://ratings.example.com/title/tt1/");
        if (row.detailPage)
            values.detailPageURL = webURL("https://www.catalogue.example.com/us/movie/x");
        auto model = fixture.loadedModel(values);
        EXPECT_EQ(model->isWatchMoreButtonHidden().value(), row.hidden);
    }
}

TEST(MediasDetialViewControllerViewModel, theBookmarkFollowsEverySavedListPublication)
{
    DetailModelFixture fixture;
    auto model = fixture.loadedModel(movie());
    Recorded<BookmarkPersistenceState> states(model->bookmarkPersistenceState());
    ASSERT_EQ(states.values, QList<BookmarkPersistenceState>{BookmarkPersistenceState::unPersisted});

    model->toggleSaved();
    EXPECT_TRUE(fixture.persistence->isMediaItemSaved(kSavedId));
    EXPECT_EQ(fixture.persistence->getSavedMediaItems().first().title, "The Glass Orchard");
    EXPECT_EQ(states.values.last(), BookmarkPersistenceState::persisted);

    model->toggleSaved();
    EXPECT_FALSE(fixture.persistence->isMediaItemSaved(kSavedId));
    EXPECT_EQ(states.values.last(), BookmarkPersistenceState::unPersisted);

    // Saved elsewhere (the saved-items page) through the same service; also sent when another
    // title's change leaves this one as it was.
    fixture.persistence->toggleSaved(SavedMediaItem{kSavedId, "The Glass Orchard", std::nullopt});
    EXPECT_EQ(states.values.last(), BookmarkPersistenceState::persisted);
    const int before = int(states.values.size());
    fixture.persistence->toggleSaved(SavedMediaItem{"justwatch:///?identifier=1&mediatype=show", "Other", std::nullopt});
    EXPECT_EQ(states.values.size(), before + 1);
    EXPECT_EQ(states.values.last(), BookmarkPersistenceState::persisted);
}

TEST(MediasDetialViewControllerViewModel, savingBeforeTheTitleLoadedDoesNothing)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));
    model->toggleSaved();
    EXPECT_TRUE(fixture.persistence->getSavedMediaItems().isEmpty());
}

TEST(MediasDetialViewControllerViewModel, aSavedTitleShowsTheConstructedValuesUntilItsDetailArrives)
{
    DetailModelFixture fixture;
    fixture.persistence->toggleSaved(SavedMediaItem{kSavedId, "The Glass Orchard", webURL("https://images.example.com/p")});
    auto model = fixture.makeModel(MediaDetailItem::savedMedia(fixture.persistence->getSavedMediaItems().first()));

    model->loadMediaDetail();
    ASSERT_EQ(fixture.client->requests.size(), 1);
    EXPECT_EQ(fixture.client->requests[0].identifier, "5005");
    EXPECT_EQ(fixture.client->requests[0].mediaType, "movie");
    EXPECT_EQ(model->mediaTitle().value(), "");
    EXPECT_EQ(model->posterUrl().value(), std::nullopt);
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch");
    EXPECT_EQ(model->bookmarkPersistenceState().value(), BookmarkPersistenceState::unPersisted);

    fixture.client->answer(0, StubMediaItem::make(movie()));
    EXPECT_EQ(model->mediaTitle().value(), "The Glass Orchard");
    EXPECT_EQ(model->bookmarkPersistenceState().value(), BookmarkPersistenceState::persisted);
}

TEST(MediasDetialViewControllerViewModel, aSavedItemWithoutACatalogueReferenceFailsWithoutARequest)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::savedMedia(SavedMediaItem{"https://example.com/5005", "Old", std::nullopt}));

    model->loadMediaDetail();

    EXPECT_TRUE(fixture.client->requests.isEmpty());
    EXPECT_FALSE(model->isFteching().value());
    EXPECT_TRUE(model->loadFailed().value());
}

TEST(MediasDetialViewControllerViewModel, aFailedLoadEndsFetchingKeepsTheContentAndCanBeRetried)
{
    DetailModelFixture fixture;
    auto model = fixture.loadedModel(movie());
    QStringList lines;
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines << line; });

    model->loadMediaDetail();
    fixture.client->fail(1, "The answer could not be read.");

    EXPECT_EQ(lines, QStringList{"Error fetching media detail: The answer could not be read."});
    EXPECT_FALSE(model->isFteching().value());
    EXPECT_TRUE(model->loadFailed().value());
    EXPECT_EQ(model->mediaTitle().value(), "The Glass Orchard");

    model->loadMediaDetail();
    EXPECT_TRUE(model->isFteching().value());
    EXPECT_FALSE(model->loadFailed().value());
    fixture.client->answer(2, StubMediaItem::make(movie()));
    EXPECT_FALSE(model->isFteching().value());
    EXPECT_FALSE(model->loadFailed().value());
}

TEST(MediasDetialViewControllerViewModel, onlyTheLatestLoadsAnswerApplies)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));
    model->loadMediaDetail();
    MediaItemValues second = movie();
    second.title = "Second Title";
    second.identifier = "6006";
    model->setMediaDetailItem(MediaDetailItem::mediaItem(StubMediaItem::make(second)));
    model->loadMediaDetail();

    fixture.client->answer(1, StubMediaItem::make(second));
    fixture.client->answer(0, StubMediaItem::make(movie()));
    fixture.client->fail(0, "late failure");

    EXPECT_EQ(model->mediaTitle().value(), "Second Title");
    EXPECT_EQ(model->mediaItem()->identifier(), "6006");
    EXPECT_FALSE(model->loadFailed().value());
}

TEST(MediasDetialViewControllerViewModel, reusedForATitleWithoutScoreOrChannelNothingOfTheFirstRemains)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://streamflix.example.com/");
    MediaItemValues first = movie();
    first.scores = QList<tavrin::Scoring>{{"IMDB", 8.1}};
    first.streamingProviders = {offer(8, "Streamflix", "https://streamflix.example.com/title/1")};
    auto model = fixture.loadedModel(first);
    ASSERT_TRUE(model->watchNowProvider());

    MediaItemValues second = movie();
    second.title = "Second";
    model->setMediaDetailItem(MediaDetailItem::mediaItem(StubMediaItem::make(second)));
    model->loadMediaDetail();
    fixture.client->answerLast(StubMediaItem::make(second));

    EXPECT_EQ(model->imdbScore().value(), std::nullopt);
    EXPECT_TRUE(model->isImdbStackViewHidden().value());
    EXPECT_FALSE(model->watchNowProvider());
    EXPECT_TRUE(model->mediaStreamingProviders().isEmpty());
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on");
}

TEST(MediasDetialViewControllerViewModel, theChannelsAreReadAgainOnEveryLoad)
{
    DetailModelFixture fixture;
    MediaItemValues values = movie();
    values.streamingProviders = {offer(8, "Streamflix", "https://streamflix.example.com/title/1")};
    auto model = fixture.loadedModel(values);
    ASSERT_EQ(model->watchNowButtonTitle().value(), "Watch on");

    fixture.addChannel("Films", "https://streamflix.example.com/");
    model->loadMediaDetail();
    fixture.client->answerLast(StubMediaItem::make(values));

    EXPECT_EQ(model->savedChannels().size(), 1);
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on Films");
}

TEST(MediasDetialViewControllerViewModel, actionsGoToTheDelegateAndDoNothingWithoutOne)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://streamflix.example.com/");
    MediaItemValues values = movie();
    values.imdbURL = webURL("https://ratings.example.com/title/tt1/");
    values.streamingProviders = {offer(8, "Streamflix", "https://streamflix.example.com/title/1")};
    auto model = fixture.loadedModel(values);

    model->watchNow(nullptr);
    model->openIMDbPage();
    model->close();

    RecordingDetailDelegate delegate;
    model->setDelegate(delegate.weakReference());
    model->watchNow(nullptr);
    model->openIMDbPage();
    model->close();
    EXPECT_EQ(delegate.calls, QStringList({"open https://streamflix.example.com/title/1",
                                           "open https://ratings.example.com/title/tt1/", "close"}));
}

TEST(MediasDetialViewControllerViewModel, anAnswerAfterTheModelIsGoneIsDropped)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));
    model->loadMediaDetail();
    model.reset();

    fixture.client->answer(0, StubMediaItem::make(movie()));
    fixture.client->fail(0, "gone");
    SUCCEED();
}
