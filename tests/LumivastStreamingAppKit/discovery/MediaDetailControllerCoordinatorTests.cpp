/*
 * Exercises the coordinator that presents a title's detail page, opens its links and plays its
 * clips. CoordinatorFixture wires it to a stub client, a parent widget and a local server, with an
 * owner and a router that write down the calls they receive. A test calls start(), answers the
 * pending load and then acts on the page that appears. Presenting and dismissing involve fades, so
 * the coordinator's state can change before the widgets do, and the tests wait on the event loop
 * in between.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"

#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"

#include "MediaDetailTestSupport.h"
#include "support/EventLoop.h"
#include "support/RecordingSharingServices.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QWebEngineView>

using namespace lumivast;
using namespace lumivast::test;
using tavrin::OfferType;

namespace {

// Used both for the saved item the fixture opens and for the title that answers its load, so the
// two describe the same title.
const QString kSavedId = "justwatch:///?jw_entity_id=tm5005&identifier=5005&mediatype=movie";

// Both callbacks write to one list, which lets a test check that the navigation comes before the
// finish and not only that both happened.
class RecordingOwner : public MediaDetailControllerCoordinatorDelegate {
public:
    QStringList calls;
    void mediaDetailDidRequestNavigation(const platform::Url& url) override { calls << "navigate " + url.absoluteString(); }
    void mediaDetailDidFinish() override { calls << "finish"; }
};

// Widgets are recorded by object name, which is why the fixture names its parent widget.
class RecordingRouter : public PresentationAnimatorDelegate {
public:
    QStringList calls;
    void presentationAnimatorDidPresent(QWidget* presented) override { calls << "present " + presented->objectName(); }
    void presentationAnimatorWillDismiss(QWidget* presenting) override { calls << "dismiss to " + presenting->objectName(); }
};

// A title on two of the user's channels, with rent/buy offers and both pages.
MediaItemValues orchard()
{
    MediaItemValues values;
    values.title = "The Glass Orchard";
    values.identifier = "5005";
    values.uniqueIdentifier = kSavedId;
    values.imdbURL = webURL("https://ratings.example.com/title/tt0000501/");
    values.detailPageURL = webURL("https://www.catalogue.example.com/us/movie/the-glass-orchard");
    // Order matters: the first provider is the one the main button opens, and the ones after it
    // become the additional links.
    values.streamingProviders = {offer(8, "Streamflix", "https://www.streamflix.test/title/5005"),
                                 offer(44, "Showroom", "https://showroom.test/watch/5005")};
    values.offerProviders = values.streamingProviders;
    values.offerProviders << offer(2, "Apple iTunes", "https://tv.apple.test/movie/5005", OfferType::rentBuy);
    // Only the first clip has a page on the fixture's server. The second is checked by its id
    // alone.
    values.mediaClips = {{"trailer", "videos", "clip-one_1"}, {"teaser", "videos", "clip-two_2"}};
    return values;
}

// A detail over a page of the selector, the owner and router recording what they hear.
struct CoordinatorFixture {
    // Members are destroyed in reverse order, so the fixture lets go of the coordinator and the
    // model before the owner, router, parent widget and server they were set up with.
    DetailModelFixture models;
    TestHttpServer server;
    QWidget parent;
    RecordingRouter router;
    RecordingOwner owner;
    std::shared_ptr<MediasDetialViewControllerViewModel> model;
    std::shared_ptr<MediaDetailControllerCoordinator> coordinator;

    CoordinatorFixture()
    {
        parent.setObjectName("discoveryPage");
        parent.resize(1000, 700);
        parent.show();
        models.addChannel("Streamflix", "https://streamflix.test");
        models.addChannel("Showroom", "https://www.showroom.test");
        model = std::make_shared<MediasDetialViewControllerViewModel>(
            MediaDetailItem::savedMedia(SavedMediaItem{kSavedId, "The Glass Orchard", std::nullopt}), models.client,
            models.persistence, SiteURLLocalization{"US", platform::Bundle::main()});
        server.setResponse("/embed/clip-one_1",
                           {200, {{"Content-Type", "text/html"}},
                            "<!doctype html><html><head><title>Clip</title></head><body style=\"margin:0;background:#101014;"
                            "color:#f0f0f0;font:20px sans-serif;display:flex;align-items:center;justify-content:center;"
                            "height:100vh\">&#9654; The Glass Orchard - trailer</body></html>"});
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        coordinator = std::make_shared<MediaDetailControllerCoordinator>(
            std::make_shared<LVMediaDetailControllerFactory>(&parent, router.weakReference(), model),
            std::make_shared<RecordingSharingServices>(), MediaClipAddresses{root, root});
        coordinator->setDelegate(owner.weakReference());
    }

    // Starts the detail and answers its load with the title.
    MediaDetailViewController* startLoaded(const MediaItemValues& values = orchard())
    {
        // The load must be under way before it can be answered, as answerLast replies to the
        // latest request the stub client holds.
        coordinator->start();
        models.client->answerLast(StubMediaItem::make(values));
        return coordinator->detailViewController();
    }

    bool detailShown() const
    {
        // The detail sits in a container that is itself a child of the page, hence the two parent
        // steps. The checks run left to right, so a missing detail or container gives false
        // instead of a null access.
        QWidget* detail = coordinator->detailViewController();
        return detail && detail->isVisible() && detail->parentWidget() && detail->parentWidget()->parentWidget() == &parent;
    }
};

// Finds an entry by its raw text, so a doubled ampersand would have to be passed doubled. Disabled
// entries are skipped, which keeps section titles from being picked. A miss records a test failure
// and returns null.
QAction* entryTitled(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title && action->isEnabled())
            return action;
    }
    ADD_FAILURE() << "no entry " << title.toStdString();
    return nullptr;
}

} // namespace

TEST(MediaDetailControllerCoordinator, presentsTheDetailOnceMadeAndAgainForAnotherTitle)
{
    CoordinatorFixture fixture;
    MediaDetailViewController* detail = fixture.startLoaded();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(fixture.detailShown());
    // The cast yields the address of the delegate base, which can differ from the coordinator's
    // own address when a class has several bases.
    EXPECT_EQ(fixture.model->delegate().get(), static_cast<MediasDetialViewControllerViewModelDelegate*>(fixture.coordinator.get()));
    EXPECT_EQ(fixture.router.calls, QStringList{"present MediaDetailViewController"});
    EXPECT_EQ(fixture.models.client->requests.size(), 1);
    // Lets the first fade finish, with 100 ms to spare, so that the second presentation starts
    // from a settled page.
    runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 100);

    // Another title in the same detail: the page is taken down and laid over the page again.
    MediaItemValues second = orchard();
    second.title = "Harbour Lights";
    second.identifier = "6006";
    // The model takes the new item and asks for its detail before start() runs a second time on
    // the same coordinator. The answer below then carries the full values.
    fixture.model->setMediaDetailItem(MediaDetailItem::mediaItem(StubMediaItem::make(DetailModelFixture::partial(second))));
    fixture.model->loadMediaDetail();
    fixture.coordinator->start();
    fixture.models.client->answerLast(StubMediaItem::make(second));
    // The view controller is reused and only its content changes, so pointers to it stay valid
    // across titles.
    EXPECT_EQ(fixture.coordinator->detailViewController(), detail);
    EXPECT_EQ(fixture.router.calls, (QStringList{"present MediaDetailViewController", "dismiss to discoveryPage",
                                                 "present MediaDetailViewController"}));
    runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 100); // the old fade ends
    EXPECT_TRUE(fixture.detailShown());
    EXPECT_EQ(detail->mediaTitleLabel()->text(), "Harbour Lights");
    EXPECT_TRUE(fixture.owner.calls.isEmpty()); // presenting again is no close
}

TEST(MediaDetailControllerCoordinator, everyPickedLinkNavigatesDismissesAndFinishes)
{
    struct Row {
        const char* name;
        std::function<void(CoordinatorFixture&, MediaDetailViewController&)> pick;
        QString url;
    };
    const Row rows[] = {
        {"the main button's channel",
         [](CoordinatorFixture&, MediaDetailViewController& page) { page.watchNowButton()->click(); },
         "https://www.streamflix.test/title/5005"},
        {"a further channel",
         [](CoordinatorFixture& f, MediaDetailViewController&) {
             // The menu is a temporary that lives until the end of this full expression, so it
             // still exists while its entry is triggered. Splitting the line would need a variable
             // to hold the menu.
             entryTitled(f.coordinator->makeAdditionalLinksMenu().get(), "Showroom")->trigger();
         },
         "https://showroom.test/watch/5005"},
        {"a rent/buy offer",
         [](CoordinatorFixture& f, MediaDetailViewController&) {
             entryTitled(f.coordinator->makeAdditionalLinksMenu().get(), "Apple iTunes")->trigger();
         },
         "https://tv.apple.test/movie/5005"},
        {"the IMDb entry",
         [](CoordinatorFixture& f, MediaDetailViewController&) {
             entryTitled(f.coordinator->makeAdditionalLinksMenu().get(), "IMDB")->trigger();
         },
         "https://ratings.example.com/title/tt0000501/"},
        {"the catalogue entry",
         [](CoordinatorFixture& f, MediaDetailViewController&) {
             entryTitled(f.coordinator->makeAdditionalLinksMenu().get(), "Just Watch")->trigger();
         },
         "https://www.catalogue.example.com/us/movie/the-glass-orchard"},
        {"the IMDb score", [](CoordinatorFixture&, MediaDetailViewController& page) { page.imdbScoreButton()->click(); },
         "https://ratings.example.com/title/tt0000501/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fixture of its own, because a pick closes the detail and leaves calls
        // in the owner's list.
        CoordinatorFixture fixture;
        MediaDetailViewController* page = fixture.startLoaded();
        ASSERT_TRUE(page);
        row.pick(fixture, *page);
        ASSERT_FALSE(fixture.owner.calls.isEmpty());
        EXPECT_EQ(fixture.owner.calls.first(), "navigate " + row.url);
        EXPECT_EQ(fixture.owner.calls.at(1), "finish");
        // The coordinator counts the detail as gone at once, while the widget stays visible until
        // its fade ends. That is why the next line waits.
        EXPECT_FALSE(fixture.coordinator->isDetailPresented());
        ASSERT_TRUE(runMainQueueUntil([&] { return page->isHidden(); }, 2000));
        // The page going away closes the detail once more: the owner only hears "finish" again.
        EXPECT_EQ(fixture.owner.calls.mid(2), QStringList(fixture.owner.calls.size() - 2, "finish"));
    }
}

// The only offer belongs to no channel the user has, so the main button has no direct link. It
// reads "Where to Watch" and opens the menu of offers instead.
TEST(MediaDetailControllerCoordinator, theOfferMenuOpensAboveTheMainButtonWithoutAChannel)
{
    CoordinatorFixture fixture;
    MediaItemValues values = orchard();
    values.streamingProviders = {offer(9, "Corner Video", "https://corner.test/5005")};
    values.offerProviders = values.streamingProviders;
    MediaDetailViewController* page = fixture.startLoaded(values);
    ToolBarButton* button = page->watchNowButton();
    // Moving the button into the page at a fixed spot leaves room for a menu above it. setParent()
    // hides a widget, so show() has to be called again.
    button->setParent(&fixture.parent);
    button->move(400, 300);
    button->show();
    EXPECT_EQ(button->text(), "Where to Watch");

    button->click();
    QMenu* menu = fixture.coordinator->shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "Offer Providers");
    ASSERT_TRUE(runMainQueueUntil([&] { return menu->isVisible(); }, 2000));
    const QRect geometry = menu->geometry();
    const QPoint buttonTop = button->mapToGlobal(QPoint(button->width() / 2, 0));
    // QRect::bottom() is the last row inside the rectangle: top 100 and height 50 give 149. Adding
    // 1 gives the first row below the menu, which must be the button's top row.
    EXPECT_EQ(geometry.bottom() + 1, buttonTop.y());
    // center() works in whole pixels: a menu 200 wide at x 0 has its centre at 99, not 100. One
    // pixel of difference is therefore accepted.
    EXPECT_LE(std::abs(geometry.center().x() - buttonTop.x()), 1);

    entryTitled(menu, "Corner Video")->trigger();
    EXPECT_EQ(fixture.owner.calls.first(), "navigate https://corner.test/5005");
    // trigger() runs the entry without a mouse click on the menu, so the menu does not close by
    // itself.
    menu->close();
}

TEST(MediaDetailControllerCoordinator, onlyWebAddressesReachTheOwner)
{
    CoordinatorFixture fixture;
    fixture.startLoaded();
    QStringList printed;
    // Installed after the detail is up, so printed holds only lines written during the calls
    // below. One line is expected for each refused address.
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { printed << line; });
    for (const QString text : {"file:///etc/passwd", "javascript:alert(1)", "lumivast://settings"}) {
        SCOPED_TRACE(text.toStdString());
        fixture.coordinator->openMediaURL(webURL(text));
    }
    EXPECT_TRUE(fixture.owner.calls.isEmpty());
    // A refused address must leave the page open, unlike a picked link, which dismisses it.
    EXPECT_TRUE(fixture.coordinator->isDetailPresented());
    ASSERT_EQ(printed.size(), 3);
    EXPECT_TRUE(printed.first().contains("file:///etc/passwd"));
}

TEST(MediaDetailControllerCoordinator, closingFinishesEvenWithoutAnOwnerAndRepeatsAreHarmless)
{
    CoordinatorFixture fixture;
    MediaDetailViewController* page = fixture.startLoaded();
    page->closeButton()->click();
    EXPECT_FALSE(fixture.coordinator->isDetailPresented());
    ASSERT_TRUE(runMainQueueUntil([&] { return page->isHidden(); }, 2000));
    ASSERT_GE(fixture.owner.calls.size(), 1);
    // The number of "finish" calls is left open, since the page going away can report the close
    // again. What matters is that there is at least one and that no navigation is mixed in.
    EXPECT_EQ(fixture.owner.calls, QStringList(fixture.owner.calls.size(), "finish"));

    CoordinatorFixture ownerless;
    // The owner is removed before anything is presented, so the whole run from start to close has
    // to work without one.
    ownerless.coordinator->setDelegate({});
    MediaDetailViewController* other = ownerless.startLoaded();
    other->closeButton()->click();
    EXPECT_FALSE(ownerless.coordinator->isDetailPresented());
}

TEST(MediaDetailControllerCoordinator, aClipPlaysOverTheDetailAndCloseBlanksIt)
{
    CoordinatorFixture fixture;
    MediaDetailViewController* page = fixture.startLoaded();
    // Lets the detail's own fade end before the player is laid over it.
    runMainQueueFor(ChannelSelectorPresentationAnimator::fadeMilliseconds + 100);

    // Emits the tile's signal directly, so the test does not depend on where the tile lies on the
    // page.
    page->clipItems()[0]->clicked();
    MediaClipPlayerViewController* player = fixture.coordinator->mediaClipPlayerVC();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->mediaClip().externalId, "clip-one_1");
    ASSERT_TRUE(player->parentWidget());
    EXPECT_EQ(player->parentWidget()->parentWidget(), page);
    EXPECT_TRUE(player->isVisible());
    ASSERT_TRUE(fixture.server.waitForRequests(1, 15000));
    ASSERT_TRUE(runMainQueueUntil([&] { return player->webView()->title() == "Clip"; }, 15000));
    // The title can be known before the page is drawn, so the picture is taken a little later.
    runMainQueueFor(600);
    fixture.parent.grab().save(QDir(testArtifactsFolder("discovery")).filePath("media-detail-clip-player.png"));

    player->closeButton()->click();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->isHidden(); }, 2000));
    EXPECT_TRUE(runMainQueueUntil([&] { return player->webView()->url().toString() == "about:blank"; }, 15000));
    EXPECT_TRUE(page->isVisible()); // the detail stays
    EXPECT_TRUE(fixture.owner.calls.isEmpty());

    // The next clip gets a player of its own.
    const QPointer<MediaClipPlayerViewController> first = player;
    page->clipItems()[1]->clicked();
    EXPECT_NE(fixture.coordinator->mediaClipPlayerVC(), player);
    EXPECT_EQ(fixture.coordinator->mediaClipPlayerVC()->mediaClip().externalId, "clip-two_2");
    // The replaced player has to be destroyed, not just hidden. first is a QPointer, which becomes
    // null when its object dies, so it can still be examined when player would dangle.
    EXPECT_TRUE(deletedLater(first));
}

// Without a detail there is no page to lay the player over. The player is still made and kept, but
// stays invisible, and closing it has to cope with never having been presented.
TEST(MediaDetailControllerCoordinator, aClipAskedForBeforeTheDetailExistsIsNotShown)
{
    CoordinatorFixture fixture;
    fixture.coordinator->showMediaClip({"trailer", "videos", "clip-one_1"});
    ASSERT_TRUE(fixture.coordinator->mediaClipPlayerVC());
    EXPECT_FALSE(fixture.coordinator->mediaClipPlayerVC()->isVisible());
    fixture.coordinator->closeMediaClipPlayer(); // nothing was presented
}

TEST(MediaDetailControllerCoordinator, additionalProvidersAreThoseAfterTheFirst)
{
    CoordinatorFixture fixture;
    // Before the load is answered the list is empty, not an error.
    EXPECT_TRUE(fixture.coordinator->factory()->additionalStreamingProviders().isEmpty());
    fixture.startLoaded();
    const QList<MediaStreamingProvider> additional = fixture.coordinator->factory()->additionalStreamingProviders();
    // Streamflix is left out as the main button's provider. Apple iTunes is missing because it is
    // only among the offers and matches no channel.
    ASSERT_EQ(additional.size(), 1);
    EXPECT_EQ(additional.first().providerName, "Showroom");
    EXPECT_EQ(additional.first().channel.name, "Showroom");
}
