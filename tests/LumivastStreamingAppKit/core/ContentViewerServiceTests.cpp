/*
 * Checks the service that tracks which content viewer is current, what video state it reports, and
 * whether the browser video is zoomed. A viewer is registered, receives a callback, and its
 * reports then update the service's state; registering another viewer cuts the first one off.
 * Separately, the service records per address whether a video was seen, and an address change uses
 * that history and the current domain to decide whether zoom ends. Registration and recording
 * therefore have to come before the reports and address changes that depend on them.
 */
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "support/RecordingContentViewer.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

using namespace lumivast;
using platform::Url;

namespace {

Url url(const QString& text)
{
    // Dereferenced without a check, so the texts used in these tests must parse.
    return *Url::fromString(text);
}

using FakeViewer = test::RecordingContentViewer;

// Owned by a Qt parent, as the page and the player are.
class WidgetViewer : public QWidget, public FakeViewer {
public:
    using QWidget::QWidget;
};

struct ContentViewerServiceFixture : ::testing::Test {
    BaseContentViewService service;
    std::vector<BrowserVideoState> sent;
    // Declared last, so it is destroyed first, while the service and the list its callback writes
    // to still exist.
    platform::Disposable subscription =
        service.browserVideoStateObserver().observe([this](const BrowserVideoState& state) { sent.push_back(state); });

    // Clears the record of its own change, so a test that starts zoomed sees only what follows.
    void zoom()
    {
        service.toggleBrowserVideoState();
        sent.clear();
    }
};

TEST_F(ContentViewerServiceFixture, startsWithoutVideoZoomOrMedia)
{
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::noVideo());
    EXPECT_EQ(service.browserVideoState().value(), BrowserVideoState::normal);
    EXPECT_FALSE(service.isZoomAvailable().value());
    // The type starts as browser although no viewer is registered yet.
    EXPECT_EQ(service.contentViewerType(), ContentViewerType::browser);
    EXPECT_FALSE(service.currentContentMedia());
    EXPECT_EQ(service.contentViewer(), nullptr);
    EXPECT_EQ(service.currentDomain(), "");
    EXPECT_TRUE(service.urlVideoStateHistory().empty());
}

// A toggle always changes the state and is always sent. A reset is sent only when it ends a zoom,
// so a second reset in a row adds nothing.
TEST_F(ContentViewerServiceFixture, toggleAndResetSendEveryChangeAndNothingElse)
{
    using Step = void (BaseContentViewService::*)();
    // Held as member pointers so that each case can list its steps as data.
    const Step toggle = &BaseContentViewService::toggleBrowserVideoState;
    const Step reset = &BaseContentViewService::resetBrowserVideoState;
    const auto normal = BrowserVideoState::normal;
    const auto zoomed = BrowserVideoState::zoomed;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<BrowserVideoState> sent;
        BrowserVideoState final;
    };
    const Case cases[] = {
        {"toggle twice", {toggle, toggle}, {zoomed, normal}, normal},
        {"reset while normal", {reset}, {}, normal},
        {"reset while zoomed", {toggle, reset}, {zoomed, normal}, normal},
        {"second reset", {toggle, reset, reset}, {zoomed, normal}, normal},
        {"toggle after reset", {toggle, reset, toggle}, {zoomed, normal, zoomed}, zoomed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentViewService fresh;
        std::vector<BrowserVideoState> received;
        std::vector<BrowserVideoState> propertyValues;
        const platform::Disposable a =
            fresh.browserVideoStateObserver().observe([&](const BrowserVideoState& s) { received.push_back(s); });
        // The property hands its current value to a new observer, which the other observer does
        // not get. Dropping that first value makes the two lists comparable.
        const platform::Disposable b =
            fresh.browserVideoState().dropFirst().observe([&](const BrowserVideoState& s) { propertyValues.push_back(s); });
        for (const Step step : c.steps)
            (fresh.*step)();
        EXPECT_EQ(received, c.sent);
        // The property changes exactly when the observer hears of it.
        EXPECT_EQ(propertyValues, c.sent);
        EXPECT_EQ(fresh.browserVideoState().value(), c.final);
    }
}

// Media given for a type other than the current one is not merely ignored: it clears what was
// stored, just as giving no media does.
TEST_F(ContentViewerServiceFixture, currentMediaIsKeptOnlyForTheCurrentViewerType)
{
    const ContentViewerCurrentMedia media{"Episode 1", "Netflix", url("https://www.netflix.com/watch/1")};
    FakeViewer player(ContentViewerType::local);
    struct Case {
        const char* name;
        bool playerIsCurrent;
        std::optional<ContentViewerCurrentMedia> given;
        ContentViewerType givenType;
        bool kept;
    };
    const Case cases[] = {
        {"browser media while the browser is current", false, media, ContentViewerType::browser, true},
        {"no media", false, std::nullopt, ContentViewerType::browser, false},
        {"browser media while the player is current", true, media, ContentViewerType::browser, false},
        {"player media while the player is current", true, media, ContentViewerType::local, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentViewService fresh;
        if (c.playerIsCurrent)
            fresh.registerContentViewer(player);
        // Stored under the current type, so it is accepted. Without it, a refused update could not
        // be told apart from one that left old media in place.
        fresh.updateCurrentMedia(ContentViewerCurrentMedia{"earlier", "Site", std::nullopt}, fresh.contentViewerType());
        fresh.updateCurrentMedia(c.given, c.givenType);
        EXPECT_EQ(fresh.currentContentMedia(), c.kept ? c.given : std::nullopt);
    }
}

TEST_F(ContentViewerServiceFixture, theRegisteredViewerReportsItsStateAndSetsTheType)
{
    FakeViewer page(ContentViewerType::browser);
    FakeViewer player(ContentViewerType::local);
    // Built without a type, so registering it leaves the service's type as the previous viewer set
    // it.
    FakeViewer forwarder; // a container that forwards to the page
    // Set before registration, to show below that the service does not read the state when a
    // viewer is registered.
    page.state = ContentViewerVideoState::paused();

    service.registerContentViewer(page);
    EXPECT_EQ(service.contentViewer(), &page);
    // Registration alone copies nothing.
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::noVideo());
    page.report(ContentViewerVideoState::playing(1.5f));
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::playing(1.5f));

    struct Case {
        const char* name;
        FakeViewer* viewer;
        ContentViewerType type;
    };
    // The cases share one service and depend on their order: the forwarder reads as local after
    // the player and as browser after the page.
    const Case cases[] = {
        {"native player", &player, ContentViewerType::local},
        {"forwarding viewer keeps the type", &forwarder, ContentViewerType::local},
        {"web page", &page, ContentViewerType::browser},
        {"forwarding viewer again", &forwarder, ContentViewerType::browser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.registerContentViewer(*c.viewer);
        EXPECT_EQ(service.contentViewerType(), c.type);
        EXPECT_EQ(service.contentViewer(), c.viewer);
        c.viewer->report(ContentViewerVideoState::paused(0.5f));
        EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::paused(0.5f));
        // Puts the state back, so the paused state expected in the next case can come only from
        // that case's own viewer.
        c.viewer->report(ContentViewerVideoState::noVideo());
    }
}

TEST_F(ContentViewerServiceFixture, aReplacedViewerNoLongerChangesTheState)
{
    FakeViewer page(ContentViewerType::browser);
    FakeViewer player(ContentViewerType::local);
    service.registerContentViewer(page);
    // Copied now, because registering the player clears the page's own callback.
    const ContentViewer::StateChangeCallback pageCallback = page.callback;
    service.registerContentViewer(player);

    EXPECT_FALSE(page.callback) << "the replaced viewer's callback is cleared";
    page.report(ContentViewerVideoState::playing());
    // Even a callback the page kept is ignored: it is not the registered viewer.
    pageCallback(page);
    // Neither route got through: the page's report has no callback to run, and the kept callback
    // finds that another viewer is registered.
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::noVideo());

    player.report(ContentViewerVideoState::playing());
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::playing());
    // A new viewer does not reset the last state.
    service.registerContentViewer(page);
    // The page last reported while it was cut off, so the playing state seen here is still the
    // player's.
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::playing());
}

TEST_F(ContentViewerServiceFixture, registeringTheSameViewerAgainGivesItAFreshCallback)
{
    FakeViewer page(ContentViewerType::browser);
    service.registerContentViewer(page);
    // The old and the new viewer are the same object here. The old callback must be cleared before
    // the new one is set, or the page would end up with none.
    service.registerContentViewer(page);
    ASSERT_TRUE(page.callback);
    page.report(ContentViewerVideoState::paused());
    EXPECT_EQ(service.contentViewState().value(), ContentViewerVideoState::paused());
}

TEST_F(ContentViewerServiceFixture, viewersAndServicesMayGoAwayInEitherOrder)
{
    QWidget window;
    // The window owns the page, but deleting a child first is fine in Qt: the child takes itself
    // off its parent's list.
    auto* page = new WidgetViewer(&window);
    service.registerContentViewer(*page);
    delete page;
    // The service has to notice that a registered viewer has been destroyed, so that neither call
    // below touches it.
    EXPECT_EQ(service.contentViewer(), nullptr);
    service.observeContentViewer(); // nothing to observe
    FakeViewer player(ContentViewerType::local);
    service.registerContentViewer(player); // nothing to clear

    FakeViewer survivor(ContentViewerType::browser);
    {
        // Lives only to the end of this block, while the viewer registered with it lives on.
        BaseContentViewService shortLived;
        shortLived.registerContentViewer(survivor);
    }
    survivor.report(ContentViewerVideoState::playing()); // reaches no service
    // The callback is still set after its service is gone, so running it must do nothing instead
    // of reaching the destroyed service.
    EXPECT_TRUE(survivor.callback);
}

// The history runs from oldest to newest. Recording an address removes its earlier entry and
// appends a new one at the back. If a hundred entries are already there, the newest is dropped
// before that.
TEST_F(ContentViewerServiceFixture, recordingKeepsOneEntryPerAddressAndAtMostAHundred)
{
    const auto playing = ContentViewerVideoState::playing();
    const auto noVideo = ContentViewerVideoState::noVideo();
    const auto page = [](int n) { return url(QStringLiteral("https://example.com/%1").arg(n)); };
    // Records pages 0 to count - 1, all with a video, so the highest number is the newest entry.
    const auto fill = [&](BaseContentViewService& s, int count) {
        for (int n = 0; n < count; ++n)
            s.recordVideoState(playing, page(n));
    };
    struct Case {
        const char* name;
        int filled;
        Url recorded;
        std::size_t count;
        std::optional<Url> gone; // no longer in the history
    };
    // Page 5 with a full history shows the order of steps: page 99 is dropped, leaving 99 entries,
    // then the old entry for page 5 goes and the new one is added, so 99 remain. For page 99
    // itself the entry dropped is its own, and the count returns to 100.
    const Case cases[] = {
        {"new address below the bound", 3, page(100), 4, std::nullopt},
        {"known address below the bound moves", 3, page(0), 3, std::nullopt},
        {"new address at the bound drops the newest", 100, page(100), 100, page(99)},
        {"known address at the bound, not newest", 100, page(5), 99, page(99)},
        {"newest address at the bound", 100, page(99), 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentViewService fresh;
        fill(fresh, c.filled);
        fresh.recordVideoState(noVideo, c.recorded);
        const std::vector<UrlVideoState>& history = fresh.urlVideoStateHistory();
        EXPECT_EQ(history.size(), c.count);
        // The pages were filled in with a video and are recorded here without one, so a known
        // address must take the new flag as well as the new place.
        EXPECT_EQ(history.back(), (UrlVideoState{c.recorded, false}));
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [&](const UrlVideoState& e) { return e.url == c.recorded; }),
                  1);
        if (c.gone) {
            EXPECT_TRUE(std::none_of(history.begin(), history.end(), [&](const UrlVideoState& e) { return e.url == *c.gone; }));
        }
    }
}

TEST_F(ContentViewerServiceFixture, anyStateButNoVideoCountsAsAVideo)
{
    service.recordVideoState(ContentViewerVideoState::paused(), url("https://a.com/1"));
    service.recordVideoState(ContentViewerVideoState::playing(2.0f), url("https://a.com/2"));
    service.recordVideoState(ContentViewerVideoState::noVideo(), url("https://a.com/3"));
    // Only the flag is kept; whether the video was playing or paused, and at what rate, is not.
    // Entries stay in the order they were recorded.
    const std::vector<UrlVideoState> expected{
        {url("https://a.com/1"), true}, {url("https://a.com/2"), true}, {url("https://a.com/3"), false}};
    EXPECT_EQ(service.urlVideoStateHistory(), expected);
}

// For a recorded address the stored flag decides: no video ends zoom, a video keeps it. For an
// unrecorded one, zoom ends only if the site differs from the current domain. An address with no
// usable domain, such as a file, an IP address or a bare public suffix, changes neither the zoom
// nor the domain.
TEST_F(ContentViewerServiceFixture, addressChangesEndZoomOnPagesWithoutVideoAndOnOtherSites)
{
    const auto normal = BrowserVideoState::normal;
    const auto zoomed = BrowserVideoState::zoomed;
    struct Case {
        const char* name;
        // In the upper-case "NETFLIX.com/browse" case the history finds no entry, so the site rule
        // applies instead. The site is the same, and zoom stays although the lower-case address is
        // recorded without a video.
        QString visited;
        bool zoomedBefore;
        BrowserVideoState after;
        QString domainAfter;
    };
    // History: netflix.com/browse has no video, netflix.com/watch/1 has one; the current
    // domain is netflix.com.
    const Case cases[] = {
        {"recorded without video", "https://www.netflix.com/browse", true, normal, "netflix.com"},
        {"recorded without video, not zoomed", "https://www.netflix.com/browse", false, normal, "netflix.com"},
        {"recorded with video", "https://www.netflix.com/watch/1", true, zoomed, "netflix.com"},
        {"unrecorded, same site", "https://help.netflix.com/x", true, zoomed, "netflix.com"},
        {"unrecorded, another site", "https://www.hulu.com/", true, normal, "hulu.com"},
        {"unrecorded, another site, not zoomed", "https://www.hulu.com/", false, normal, "hulu.com"},
        // Recorded addresses match by their exact text.
        {"recorded address in another case", "https://www.NETFLIX.com/browse", true, zoomed, "netflix.com"},
        {"no host", "about:blank", true, zoomed, "netflix.com"},
        {"file", "file:///home/user/movie.mp4", true, zoomed, "netflix.com"},
        {"public suffix only", "https://co.uk/", true, zoomed, "netflix.com"},
        {"IP address", "http://127.0.0.1:8080/", true, zoomed, "netflix.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseContentViewService fresh;
        // Visited before zooming, because the first site visited would itself end the zoom.
        fresh.handleURLChange(url("https://www.netflix.com/"));
        ASSERT_EQ(fresh.currentDomain(), "netflix.com");
        fresh.recordVideoState(ContentViewerVideoState::noVideo(), url("https://www.netflix.com/browse"));
        fresh.recordVideoState(ContentViewerVideoState::playing(), url("https://www.netflix.com/watch/1"));
        if (c.zoomedBefore)
            fresh.toggleBrowserVideoState();
        std::vector<BrowserVideoState> received;
        // Subscribed after the toggle, so only what the address change sends is collected.
        const platform::Disposable subscription =
            fresh.browserVideoStateObserver().observe([&](const BrowserVideoState& s) { received.push_back(s); });

        fresh.handleURLChange(url(c.visited));

        EXPECT_EQ(fresh.browserVideoState().value(), c.after);
        EXPECT_EQ(fresh.currentDomain(), c.domainAfter);
        // A change to normal is sent only if the page was zoomed. Visiting another site unzoomed
        // updates the domain and sends nothing.
        const bool reset = c.zoomedBefore && c.after == normal;
        EXPECT_EQ(received, reset ? std::vector<BrowserVideoState>{normal} : std::vector<BrowserVideoState>{});
    }
}

TEST_F(ContentViewerServiceFixture, theFirstSiteVisitedEndsZoom)
{
    zoom();
    // The current domain is still empty, so this site counts as a different one.
    service.handleURLChange(url("https://www.youtube.com/watch?v=1"));
    EXPECT_EQ(service.currentDomain(), "youtube.com");
    EXPECT_EQ(sent, std::vector<BrowserVideoState>{BrowserVideoState::normal});
}

} // namespace
