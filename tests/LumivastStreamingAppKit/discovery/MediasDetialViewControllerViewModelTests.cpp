/*
 * Checks how the detail model turns a catalogue title, the user's channels and the saved-items
 * list into the texts, flags and actions of a title's page. The first two tests call the plain
 * text functions. Those after them build a DetailModelFixture, start a load and then answer or
 * fail the recorded request by its index, so the test decides when and in which order answers
 * arrive. Channels and saved items go through the fixture's persistence, which the model reads and
 * writes as well. The last test keeps that persistence but loads through the real
 * JustWatchDiscoveryClient from a local HTTP server, so it has to run the main queue until each
 * answer is in.
 */
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "MediaDetailTestSupport.h"
#include "content-client/CatalogueTestSupport.h"
#include "support/EventLoop.h"
#include "support/StubMediaItem.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::test;
using tavrin::OfferType;

namespace {

// The address carries what a later load needs: a model built from a saved item requests identifier
// 5005 and media type movie from it, not the tm5005 entity id. Keep the number equal to the
// identifier in movie(), since several tests expect both routes to reach the same title.
const QString kSavedId = "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=movie";

// Only the title and the two identifiers are set, so a test adds just the fields its rule depends
// on, and everything else is at its default.
MediaItemValues movie()
{
    MediaItemValues values;
    values.title = "The Glass Orchard";
    values.identifier = "5005";
    values.uniqueIdentifier = kSavedId;
    return values;
}

// Collects what a signal sends for as long as the object lives. The observer captures this, so a
// Recorded has to stay where it was constructed: a copy or move would leave the subscription
// appending to the old object.
template <class T>
struct Recorded {
    explicit Recorded(const platform::Signal<T>& signal)
        : subscription(signal.observe([this](const T& value) { values.append(value); }))
    {
    }
    // Declared before the subscription on purpose. Members are built in this order and destroyed
    // in reverse, so the list exists when observe() delivers a value at once, and the subscription
    // ends before the list goes.
    QList<T> values;
    platform::Disposable subscription;
};

} // namespace

// Year and rating are left out when absent, but the genre text is joined even when it is empty.
// With only "PG" the parts are "PG" and "", which gives "PG • " with its trailing separator; with
// nothing set the single empty part gives "" and no separator.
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

// The text must read back as the same double, and a whole number still gets ".0". The last row is
// the double right after 6.1, so cutting it to "6.1" would name a different value and all
// seventeen digits have to stay.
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

// Construction alone sends no request and publishes nothing of the title it was given: the heading
// is empty although movie() has a title. The button says "Watch" here, while a finished load that
// finds no channel makes it "Watch on", so the two texts tell the states apart.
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

// The load has to fill every output before it announces the change, and announce it once. A
// listener that redraws on didChange would otherwise show a mix of old and new content, or redraw
// several times for one answer.
TEST(MediasDetialViewControllerViewModel, appliesTheLoadedTitleInOneGo)
{
    DetailModelFixture fixture;
    MediaItemValues values = movie();
    values.description = "Two sisters inherit an orchard.";
    values.releaseYear = 2024;
    values.rating = "R";
    values.genres = {"Drama"};
    values.posterURL = webURL("https://images.example.com/poster/1/s332");
    // Two scores, with the IMDB one second, so the model has to pick by source name and not by
    // position: 8 becomes "8.0" and the 91 is not shown.
    values.scores = QList<tavrin::Scoring>{{"Rotten Tomatoes", 91}, {"IMDB", 8}};
    values.mediaClips = {{"trailer", "videos", "clip-one_1"}};
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(DetailModelFixture::partial(values))));
    Recorded<platform::Void> changes(model->didChange());
    // The clip count is taken inside the handler, because a check after the load would also pass
    // if the clips were set after the signal. One entry of 1 means one signal, with the clip
    // already there.
    QList<int> clipsAtChange;
    platform::Disposable clipCounter = model->didChange().observe(
        [&](const platform::Void&) { clipsAtChange << int(model->mediaClips().size()); });

    model->loadMediaDetail();
    // An assertion that stops the test, since the lines below index requests[0] and would read
    // past an empty list.
    ASSERT_EQ(fixture.client->requests.size(), 1);
    EXPECT_EQ(fixture.client->requests[0].identifier, "5005");
    EXPECT_EQ(fixture.client->requests[0].mediaType, "movie");
    // Fetching is already on when loadMediaDetail() returns, before any answer. The test over the
    // real service relies on this when it waits for the flag to drop.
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

// When a show title is present it takes the heading, and the item's own title moves to the season
// line behind a bullet: "Season 2" becomes "• Season 2". Without a show title the season line
// stays nullopt, as in the test above.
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

// Visibility and text are separate outputs. A load without a matching score clears imdbScore and
// hides the row but leaves the text at "7.4", so a view has to go by the hidden flag and not by
// whether the text is empty.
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
    // The source name is compared with its case, so "imdb" with 9.1 counts as no score, just like
    // an absent list, an empty one or one from another source.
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
        // The same model is loaded again for each row, so the "7.4" from the first load has to
        // survive all four loads that bring no IMDB score.
        model->loadMediaDetail();
        fixture.client->answerLast(StubMediaItem::make(values));
        EXPECT_EQ(model->imdbScore().value(), std::nullopt);
        EXPECT_TRUE(model->isImdbStackViewHidden().value());
        EXPECT_EQ(model->imdbScoreText().value(), "7.4");
    }
}

// The result follows the order in which the user's channels were added, not the order of the
// offers, and the first match names the main button. A change to the order of either loop would
// therefore change where the button leads.
TEST(MediasDetialViewControllerViewModel, matchesOffersWithTheUsersChannelsInChannelOrder)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://www.streamflix.example.com/browse");
    fixture.addChannel("Other", "https://unrelated.example.org/");
    fixture.addChannel("Films again", "https://streamflix.example.com/");
    MediaItemValues values = movie();
    // Two offers of one provider on one site, to show that a channel takes only the first, and an
    // address without a host, which must not match a channel.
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

// The channel holds the key NETFLIX_URL instead of an address, so it has to be resolved for the
// region before its site can be compared with the offer's. The button takes the user's own channel
// name, "My Films", and not the provider name "Netflix".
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

// Without a matching channel there is nothing to open directly, so watchNow() asks the delegate
// for the offer menu and passes on the widget it was called with. The button's object name in the
// recorded call shows that it is the same widget.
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

// Services sold as add-ons live on Amazon's own site, so a matching host does not prove that the
// user's channel can play the offer. On such a site the provider name decides: "Amazon Prime
// Video" and, whatever its case, "AMAZON VIDEO" open directly, while "Starz" falls back to the
// menu.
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
        // The channel is built from the offer's own host, so the site matches in each row and only
        // the provider name can change the outcome.
        const QString site = platform::Url::fromString(row.offerURL)->host().value();
        fixture.addChannel("Shop", "https://" + site + "/");
        MediaItemValues values = movie();
        values.streamingProviders = {offer(9, row.providerName, row.offerURL)};
        auto model = fixture.loadedModel(values);

        // The offer stays in the list of matches even where the button may not open it. Matching
        // by site and choosing the button's target are two steps, and only the second looks at the
        // name.
        ASSERT_EQ(model->mediaStreamingProviders().size(), 1);
        EXPECT_EQ(model->watchNowButtonTitle().value(), row.expectedTitle);
        EXPECT_EQ(model->watchNowProvider().has_value(), row.expectedTitle != "Watch on");
    }
}

// watchNowButtonText() differs from the watchNowButtonTitle() output: it is nullopt when there is
// neither a channel nor an offer, so that the page can leave the button out, and it reads "Where
// to Watch" where the title would be a bare "Watch on".
TEST(MediasDetialViewControllerViewModel, theMainButtonSaysWhereItGoesOrIsNotThere)
{
    struct Row {
        const char* name;
        bool channel;
        QList<tavrin::OfferProvider> offers;
        std::optional<QString> expected;
    };
    const tavrin::OfferProvider streamflix = offer(8, "Streamflix", "https://streamflix.example.com/title/1");
    const Row rows[] = {
        {"a channel of the user's", true, {streamflix}, "Watch on Films"},
        // The offer menu, named for what it lists rather than a bare "Watch on".
        {"offers, no channel", false, {streamflix}, "Where to Watch"},
        {"no offer at all", false, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DetailModelFixture fixture;
        if (row.channel)
            fixture.addChannel("Films", "https://streamflix.example.com/");
        MediaItemValues values = movie();
        // Both lists get the same offers because the model keeps them apart: channels are matched
        // against streamingProviders, while offerProviders is the list offered for choosing.
        values.streamingProviders = row.offers;
        values.offerProviders = row.offers;
        auto model = fixture.loadedModel(values);
        EXPECT_EQ(model->watchNowButtonText(), row.expected);
    }
}

// All four combinations are listed, since the button needs both addresses: one of them alone,
// whichever it is, leaves it hidden.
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

// The model does not keep a bookmark flag of its own making; it writes through the persistence
// service and takes the state from what the service publishes. That is why a change made directly
// on the service, below, reaches the model too.
TEST(MediasDetialViewControllerViewModel, theBookmarkFollowsEverySavedListPublication)
{
    DetailModelFixture fixture;
    auto model = fixture.loadedModel(movie());
    // Observing this output delivers the current value at once, so the list already has one entry
    // before anything is toggled, and the counts below include it.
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
    // The count is compared because the value alone would prove nothing: it is persisted before
    // and after. One more entry means the publication came through even though this title's state
    // did not change, so an observer must not take each value for a change.
    const int before = int(states.values.size());
    fixture.persistence->toggleSaved(SavedMediaItem{"justwatch:///?identifier=1&mediatype=show", "Other", std::nullopt});
    EXPECT_EQ(states.values.size(), before + 1);
    EXPECT_EQ(states.values.last(), BookmarkPersistenceState::persisted);
}

// The model was handed a title but has not loaded it, and toggleSaved() works only from loaded
// detail. Saving at this point would otherwise store an entry built from whatever partial data the
// page was opened with.
TEST(MediasDetialViewControllerViewModel, savingBeforeTheTitleLoadedDoesNothing)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));
    model->toggleSaved();
    EXPECT_TRUE(fixture.persistence->getSavedMediaItems().isEmpty());
}

// Until the answer is there the model shows none of what the saved item knows, not even its title
// or poster, and the bookmark still reads unPersisted although the item is in the saved list. The
// load sets these together.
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

// This address has no identifier or media type to ask for, so the load fails inside the call
// itself. It must also leave fetching off, because no answer will ever come to end it.
TEST(MediasDetialViewControllerViewModel, aSavedItemWithoutACatalogueReferenceFailsWithoutARequest)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::savedMedia(SavedMediaItem{"https://example.com/5005", "Old", std::nullopt}));

    model->loadMediaDetail();

    EXPECT_TRUE(fixture.client->requests.isEmpty());
    EXPECT_FALSE(model->isFteching().value());
    EXPECT_TRUE(model->loadFailed().value());
}

// A failure changes only the fetching and failure flags and writes one log line; the content of
// the earlier load stays on the page. Starting the next load clears the failure flag at once,
// before its answer.
TEST(MediasDetialViewControllerViewModel, aFailedLoadEndsFetchingKeepsTheContentAndCanBeRetried)
{
    DetailModelFixture fixture;
    auto model = fixture.loadedModel(movie());
    QStringList lines;
    // Installed after the first load so that only the failing one is recorded, and declared after
    // the list it writes to, so the sink is gone before the list is destroyed.
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines << line; });

    model->loadMediaDetail();
    // Request 0 was used up by loadedModel(), so the failing load is 1 and the retry below is 2.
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

// A slow answer to an earlier load must not overwrite a newer title. Request 0 is answered after
// request 1 and then fails as well, so both ways in which a stale request can end are covered.
TEST(MediasDetialViewControllerViewModel, onlyTheLatestLoadsAnswerApplies)
{
    DetailModelFixture fixture;
    auto model = fixture.makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(movie())));
    model->loadMediaDetail();
    MediaItemValues second = movie();
    second.title = "Second Title";
    second.identifier = "6006";
    // Setting another item sends no request by itself: the second request, index 1, comes from the
    // loadMediaDetail() call that follows.
    model->setMediaDetailItem(MediaDetailItem::mediaItem(StubMediaItem::make(second)));
    model->loadMediaDetail();

    fixture.client->answer(1, StubMediaItem::make(second));
    fixture.client->answer(0, StubMediaItem::make(movie()));
    fixture.client->fail(0, "late failure");

    EXPECT_EQ(model->mediaTitle().value(), "Second Title");
    EXPECT_EQ(model->mediaItem()->identifier(), "6006");
    EXPECT_FALSE(model->loadFailed().value());
}

// A model may be given another title, so a load has to reset what the new answer does not mention.
// Here the second title has neither scores nor offers, and the first one's provider, matches and
// score must be gone or the button would open the wrong title.
TEST(MediasDetialViewControllerViewModel, reusedForATitleWithoutScoreOrChannelNothingOfTheFirstRemains)
{
    DetailModelFixture fixture;
    fixture.addChannel("Films", "https://streamflix.example.com/");
    MediaItemValues first = movie();
    first.scores = QList<tavrin::Scoring>{{"IMDB", 8.1}};
    first.streamingProviders = {offer(8, "Streamflix", "https://streamflix.example.com/title/1")};
    auto model = fixture.loadedModel(first);
    // Checks that the first load did set a provider; otherwise its absence at the end would prove
    // nothing.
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
    // "Watch on" and not the "Watch" of a new model: the reset leads to the state of a load
    // without a match, not back to construction.
    EXPECT_EQ(model->watchNowButtonTitle().value(), "Watch on");
}

// The same answer gives a different button once a channel has been added, so the matches cannot be
// kept from an earlier load. A list of channels read only at construction would leave the button
// at "Watch on".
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

// First without a delegate, where each action must simply return, then with one. The exact list of
// three calls at the end also shows that the earlier three were not held back and delivered later.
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
    // The model gets a weak reference, so the delegate's owner has to keep it alive; here it lives
    // until the end of the test.
    model->setDelegate(delegate.weakReference());
    model->watchNow(nullptr);
    model->openIMDbPage();
    model->close();
    EXPECT_EQ(delegate.calls, QStringList({"open https://streamflix.example.com/title/1",
                                           "open https://ratings.example.com/title/tt1/", "close"}));
}

// The client can hold a request longer than the model lives, so the model's callbacks must not
// reach into it once it is destroyed. Both the answer and the failure are sent, and the test
// passes by getting through them.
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

namespace {

// One line of text per offer lets long lists be compared in one step and quoted on failure. The id
// is filled in first and the three strings in a single call, so a percent sequence inside an
// address is not taken for a placeholder.
QStringList offerTexts(const QList<tavrin::OfferProvider>& offers)
{
    QStringList texts;
    for (const tavrin::OfferProvider& offer : offers)
        texts << QStringLiteral("%1 %2 %3 %4")
                     .arg(offer.id)
                     .arg(offer.providerName, offer.url.absoluteString(),
                          offer.offerType == OfferType::flatrate ? QStringLiteral("flatrate") : QStringLiteral("rentBuy"));
    return texts;
}

// Where two long lists part, rather than both lists whole.
std::string firstDifference(const QStringList& actual, const QStringList& expected)
{
    // Stops at the shorter list, so neither index can run past its end. If that common part is
    // equal the difference is in the length, which the last line reports.
    for (qsizetype i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i])
            return "at " + std::to_string(i) + ": \"" + actual[i].toStdString() + "\" instead of \"" + expected[i].toStdString() + "\"";
    }
    return std::to_string(actual.size()) + " entries instead of " + std::to_string(expected.size());
}

// Builds one offer in the shape of the service's JSON. The doubled braces around standard_web
// matter: a list of pairs becomes an object, while a single pair of braces would give an array of
// two strings.
nlohmann::json catalogueOffer(const char* kind, int provider, const char* presentation, const QString& address)
{
    return {{"monetization_type", kind},
            {"provider_id", provider},
            {"presentation_type", presentation},
            {"urls", {{"standard_web", address.toStdString()}}}};
}

} // namespace

// The catalogue service on 127.0.0.1, with a title of thousands of offers from a provider
// catalogue of thousands of entries, read by the real client.
TEST(MediasDetialViewControllerViewModelOverTheCatalogue, aTitleWithThousandsOfOffersReachesThePageWithTheOffersTheRulesKeep)
{
    // Providers 1 to 3000 are "Provider <i>", each with a subscription on a site of its own
    // (www.p<i>.test), offered twice (hd and sd, one address), from the last provider to the
    // first: "Provider 12" comes after "Provider 120" to "Provider 129", whose names hold it. So
    // a provider is listed exactly when no number up to 3000 extends its own, when 10 * i > 3000.
    constexpr int kSubscriptions = 3000;
    // Stores 3001 to 3800 are "Youtube <k>", renting from the first to the last: "Youtube 1"
    // listed first keeps no "Youtube 1<...>" out. Stores 3801 to 3900 sell, but are no store
    // the page shows.
    constexpr int kStores = 800;
    constexpr int kOtherStores = 100;
    // A real provider entry serves as the template, so each generated one has the members the
    // decoder expects and differs only in id and name.
    const nlohmann::json entry = test::catalogueFixture("providers.json")[0];
    nlohmann::json providers = nlohmann::json::array();
    const auto addProvider = [&](int id, const QString& name) {
        nlohmann::json provider = entry;
        provider["id"] = id;
        provider["clear_name"] = name.toStdString();
        providers.push_back(std::move(provider));
    };
    nlohmann::json offers = nlohmann::json::array();
    // The offers and the expected texts take their addresses from this one function, so they
    // cannot drift apart.
    const auto subscriptionAddress = [](int i) { return QStringLiteral("https://www.p%1.test/title/7").arg(i); };
    for (int i = kSubscriptions; i >= 1; --i) {
        addProvider(i, QStringLiteral("Provider %1").arg(i));
        offers.push_back(catalogueOffer("flatrate", i, "hd", subscriptionAddress(i)));
        offers.push_back(catalogueOffer("flatrate", i, "sd", subscriptionAddress(i)));
    }
    // A rent offer at an address a subscription has is left out, before its store could be listed.
    offers.push_back(catalogueOffer("rent", kSubscriptions + 1, "hd", subscriptionAddress(kSubscriptions)));
    for (int k = 1; k <= kStores; ++k) {
        addProvider(kSubscriptions + k, QStringLiteral("Youtube %1").arg(k));
        offers.push_back(catalogueOffer("rent", kSubscriptions + k, "hd", QStringLiteral("https://videos.example.com/rent/%1").arg(k)));
    }
    for (int k = 1; k <= kOtherStores; ++k) {
        addProvider(kSubscriptions + kStores + k, QStringLiteral("Corner Video %1").arg(k));
        offers.push_back(catalogueOffer("buy", kSubscriptions + kStores + k, "hd", QStringLiteral("https://corner.example.com/%1").arg(k)));
    }
    const nlohmann::json title = {{"id", 5005}, {"title", "Many Offers"}, {"full_path", "/us/movie/many-offers"},
                                  {"object_type", "movie"}, {"offers", offers}};

    test::TestHttpServer server;
    server.setResponse("/content/providers/locale/en_US", test::CannedResponse::json(200, test::jsonBytes(providers)));
    server.setResponse("/content/titles/movie/5005/locale/en_US", test::CannedResponse::json(200, test::jsonBytes(title)));
    const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
    auto client = std::make_shared<tavrin::JustWatchDiscoveryClient>(
        tavrin::JustWatchEndpoints{root, root, test::exampleRoots()},
        std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}));
    // The provider catalogue is shared by the whole process. A destructor empties it even when an
    // ASSERT leaves the test early, so that later tests do not find these 3900 providers.
    struct ClearedCatalogue {
        ~ClearedCatalogue() { tavrin::setJustWatchProviders({}); }
    } clearedCatalogue;
    // An offer carries only a provider id, and its name comes from the catalogue, so the title
    // must not be requested before all 3900 entries (3000 + 800 + 100) are in. Comparing the full
    // count rules out a list left by something else.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return size_t(tavrin::justWatchProviders()->size()) == providers.size(); }, 20000));

    DetailModelFixture fixture;
    // Provider 250 is held by "Provider 2500" and so not among the offers, yet it is a
    // subscription the user's channel serves.
    fixture.addChannel("Mine", "https://p250.test/");
    // Built by hand because the fixture would supply its own client. It is declared after the
    // client and the fixture, so it is destroyed before both.
    MediasDetialViewControllerViewModel model(MediaDetailItem::mediaItem(StubMediaItem::make(DetailModelFixture::partial(movie()))),
                                              client, fixture.persistence, SiteURLLocalization{"US", platform::Bundle::main()});
    model.loadMediaDetail();
    // Fetching ends on success and on failure alike, so the wait only shows that the load is over;
    // the next check tells which.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !model.isFteching().value(); }, 20000));

    ASSERT_FALSE(model.loadFailed().value());
    EXPECT_EQ(model.mediaTitle().value(), "Many Offers");
    // From 3000 down to 301: 10 * 301 = 3010 is beyond the last provider, so 301 stays, while 300
    // is held by "Provider 3000" and goes. That gives 2700 subscriptions, followed by the 800
    // stores in rising order, 3500 lines in all.
    QStringList expected;
    for (int i = kSubscriptions; i >= 1; --i) {
        if (10 * i > kSubscriptions)
            expected << QStringLiteral("%1 Provider %1 %2 flatrate").arg(i).arg(subscriptionAddress(i));
    }
    for (int k = 1; k <= kStores; ++k)
        expected << QStringLiteral("%1 Youtube %2 https://videos.example.com/rent/%2 rentBuy").arg(kSubscriptions + k).arg(k);
    const QStringList offered = offerTexts(model.offerProviders());
    EXPECT_TRUE(offered == expected) << firstDifference(offered, expected);

    ASSERT_EQ(model.mediaStreamingProviders().size(), 1);
    EXPECT_EQ(model.mediaStreamingProviders()[0].providerName, "Provider 250");
    EXPECT_EQ(model.mediaStreamingProviders()[0].mediaURL.absoluteString(), subscriptionAddress(250));
    EXPECT_EQ(model.watchNowButtonTitle().value(), "Watch on Mine");
    // Each subscription address once, though offered hd and sd.
    EXPECT_EQ(model.mediaItem()->playMediaURLs().size(), kSubscriptions);
}
