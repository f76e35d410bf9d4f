/*
 * Drives a test page with a video through the page controller's commands and the window's
 * services, then checks both ends: the DOM read back by script and the state that the window
 * shows. Commands go in through perform() and handleNavigation(), settings through
 * contentSettings. The page answers later with reports, so the tests wait in runMainQueueUntil
 * before they compare. Waits inside an ASSERT guard the steps after them, which build on the state
 * just reached. The last two tests show no page: they use a controller without a web view to look
 * at its state and at the handling of volume reports alone.
 */
#include "../widgets/ControlEvents.h"
#include "WebPageFixture.h"
#include "support/TestFilm.h"

#include "LumivastStreamingAppKit/core/Notifications.h"

#include <QWebEngineView>

#include <limits>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Starts each test with the film page shown and its video reported as paused, so that a test can
// send a command at once.
class PageVideoControl : public WebPageFixture {
protected:
    // The paused flag of each posted status, in order. A post for an unchanged flag would show as
    // a repeated entry. It is declared before the token, so it exists before the observer can run
    // and outlives the token.
    QList<bool> statuses;
    platform::NotificationToken statusToken = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::webViewVideoStatus(), nullptr,
        [this](const platform::Notification& notification) { statuses << notification.userInfo.value("paused").toBool(); });
    // Counts calls of the observer that SetUp adds last, so calls made while the page was loading
    // are not in it.
    int stateChanges = 0;
    platform::Disposable stateObservation;

    // The order matters: the server needs its handler before the page asks for the film, and the
    // first paused state can come only after the load. A failed ASSERT in here leaves SetUp early,
    // and GoogleTest then skips the test's body.
    void SetUp() override
    {
        WebPageFixture::SetUp();
        const QByteArray film = filmBytes();
        // Without a film there would be no video to report, and the wait below would run to its
        // timeout; this fails at once with the reason.
        ASSERT_FALSE(film.isEmpty()) << "ffmpeg could not make the test video";
        server.setHandler(filmServer(film));
        makePage("/film");
        showAndLoad();
        // The page's script finds the video once it has its size.
        ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPaused(); }, webTimeoutMs));
        stateObservation = contentViewer->contentViewState().observe([this](const ContentViewerVideoState&) { ++stateChanges; });
    }

    // Pastes the property into a script as it stands, so a path such as "style.filter" works as
    // well as a plain name. The element with the id "v" must be in the document.
    QVariant video(const QString& property) { return run("document.getElementById('v')." + property); }
};

} // namespace

// The steps form a chain: play, change the rate, pause, jump twice, then toggle twice. Each one
// relies on the state that the step before has reached.
TEST_F(PageVideoControl, playPauseRateAndSkipReachTheVideoAndTheStateFollows)
{
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::togglePlayPause));
    page->perform(ContentViewerCommand::play());
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPlaying(); }, webTimeoutMs));
    EXPECT_FALSE(video("paused").toBool());
    EXPECT_EQ(contentViewer->contentViewState().value(), page->videoContentState());
    EXPECT_GT(stateChanges, 1); // the window's service hears the reports
    EXPECT_EQ(statuses, QList<bool>{false}); // it started paused
    // Zoom availability is a report of its own, which may come after the playing state.
    EXPECT_TRUE(runMainQueueUntil([&] { return contentViewer->isZoomAvailable().value(); }, webTimeoutMs));

    page->perform(ContentViewerCommand::playbackRate(1.5f));
    // 1.5 is exact in both float and double, so this comparison and the next need no tolerance.
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().rate() == 1.5f; }, webTimeoutMs));
    EXPECT_EQ(video("playbackRate").toDouble(), 1.5);

    page->perform(ContentViewerCommand::pause());
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPaused(); }, webTimeoutMs));
    // The change of rate in between added no entry: only the paused flag counts here, and it
    // stayed false until the pause.
    EXPECT_EQ(statuses, (QList<bool>{false, true}));

    // The video is paused, so its position stays at 1 until the jump, and 1 + 2 = 3 can be
    // checked. The script ends in 1 to give back a plain number.
    run("document.getElementById('v').currentTime = 1; 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return video("currentTime").toDouble() == 1.0; }, webTimeoutMs));
    page->perform(ContentViewerCommand::relativeJump(2.0));
    EXPECT_TRUE(runMainQueueUntil([&] { return qAbs(video("currentTime").toDouble() - 3.0) < 0.01; }, webTimeoutMs))
        << video("currentTime").toDouble();
    // From about 3 a jump of -10 would land at -7; the position has to stop at 0, the start of the
    // film.
    page->perform(ContentViewerCommand::relativeJump(-10.0));
    EXPECT_TRUE(runMainQueueUntil([&] { return video("currentTime").toDouble() == 0.0; }, webTimeoutMs));

    // The two ways to toggle are checked as a pair: the command starts the paused video, the
    // navigation action pauses it again.
    page->perform(ContentViewerCommand::togglePlayPause());
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPlaying(); }, webTimeoutMs));
    page->handleNavigation(WebNavigationAction::togglePlayPause);
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPaused(); }, webTimeoutMs));

    // The page records that its address has a video.
    ASSERT_FALSE(contentViewer->urlVideoStateHistory().empty());
    EXPECT_TRUE(contentViewer->urlVideoStateHistory().back().hasVideo);
}

// The filter sits in one place at a time: on the root element in the starting mode, on the video
// in videoOnly mode. The other place is checked to be empty, as a filter on both would be applied
// to the picture twice.
TEST_F(PageVideoControl, filtersFollowTheContentSettings)
{
    contentSettings->setVideoBrightness(1.2);
    contentSettings->setContrast(0.8);
    ASSERT_TRUE(runMainQueueUntil([&] { return run("document.documentElement.style.filter").toString() != ""; }, webTimeoutMs));
    // Saturation was not set, so its factor of 1 appears in the text beside the two that were.
    EXPECT_EQ(run("document.documentElement.style.filter").toString(), "brightness(1.2) saturate(1) contrast(0.8)");
    EXPECT_EQ(video("style.filter").toString(), "");

    contentSettings->setFilterMode(FilterMode::videoOnly);
    ASSERT_TRUE(runMainQueueUntil([&] { return video("style.filter").toString() != ""; }, webTimeoutMs));
    EXPECT_EQ(video("style.filter").toString(), "brightness(1.2) saturate(1) contrast(0.8)");
    EXPECT_EQ(run("document.documentElement.style.filter").toString(), "");

    // A new page of the window starts with the window's filter.
    load("/film?again");
    EXPECT_TRUE(runMainQueueUntil([&] { return video("style.filter").toString() == "brightness(1.2) saturate(1) contrast(0.8)"; },
                                  webTimeoutMs));
    // The filter can arrive although some other script failed, so the log is searched as well. The
    // lines are joined because the text may stand anywhere within one.
    EXPECT_FALSE(output.join('\n').contains("evaluate js error:"));
}

TEST_F(PageVideoControl, volumeGoesToThePageAndThePagesVolumeComesBack)
{
    contentSettings->setUserVideoVolume(0.3);
    // A volume of 0.3 narrowed to single precision is off by about 1.2e-8, which the tolerance of
    // 1e-6 lets through.
    ASSERT_TRUE(runMainQueueUntil([&] { return qAbs(video("volume").toDouble() - 0.3) < 1e-6; }, webTimeoutMs));

    // The page's own change: the content settings take its volume at single precision and its
    // mute state.
    run("var v = document.getElementById('v'); v.muted = false; v.volume = 0.1; 1");
    // As a double, 0.1f is 0.10000000149011612, so a comparison with 0.1 would wait until the
    // timeout.
    ASSERT_TRUE(runMainQueueUntil([&] { return contentSettings->volume() == double(0.1f); }, webTimeoutMs));
    EXPECT_FALSE(contentSettings->isVideoMuted());
}

// Two things are told apart: the class on the document, which styles the page, and the
// controller's own flag, isVideoZoomed(). Picture-in-picture and the zoom command change both; the
// browser video state changes the class alone.
TEST_F(PageVideoControl, zoomFollowsPictureInPictureAndTheBrowserVideoState)
{
    const auto zoomed = [&] { return run("document.documentElement.classList.contains('lmv_PIP')").toBool(); };
    pip->togglePIP(PIPMode::theater);
    ASSERT_TRUE(runMainQueueUntil(zoomed, webTimeoutMs));
    EXPECT_EQ(page->isVideoZoomed(), true);
    EXPECT_TRUE(output.contains("pipState: on(theater)"));
    // The application sizes the zoomed video on sites that do not.
    EXPECT_TRUE(run("document.documentElement.classList.contains('lmv_autoSize')").toBool());

    // The same mode a second time switches picture-in-picture off again.
    pip->togglePIP(PIPMode::theater);
    ASSERT_TRUE(runMainQueueUntil([&] { return !zoomed(); }, webTimeoutMs));
    EXPECT_EQ(page->isVideoZoomed(), false);

    contentViewer->toggleBrowserVideoState();
    ASSERT_TRUE(runMainQueueUntil(zoomed, webTimeoutMs));
    EXPECT_EQ(page->isVideoZoomed(), false); // the browser video state styles only
    contentViewer->toggleBrowserVideoState();
    ASSERT_TRUE(runMainQueueUntil([&] { return !zoomed(); }, webTimeoutMs));

    page->perform(ContentViewerCommand::zoom(true));
    ASSERT_TRUE(runMainQueueUntil(zoomed, webTimeoutMs));
    EXPECT_EQ(page->isVideoZoomed(), true);
}

// Enters full screen by a click on the page's button and leaves it by the engine's own action. The
// filter has to follow: onto the video while it is full screen, off it afterwards.
TEST_F(PageVideoControl, theVideoGoesFullScreenInAWindowOfItsOwn)
{
    contentSettings->setVideoBrightness(1.2);
    // The page asks for full screen from a user's click only.
    const QVariant box = run("var r = document.getElementById('full').getBoundingClientRect(); [r.x + r.width / 2, r.y + r.height / 2]");
    // getBoundingClientRect() counts from the top left corner of the viewport, as the web view's
    // coordinates do, so the centre can be used directly as long as the page zoom is 1.
    const QPoint button(box.toList().value(0).toInt(), box.toList().value(1).toInt());
    const QPoint inWindow = page->webView()->mapTo(window.get(), button);
    // The events pass through the window, as a user's would. A scripted click() would carry no
    // user activation, and the engine would turn the request down.
    mouseInWindow(window.get(), QEvent::MouseMove, inWindow);
    mouseInWindow(window.get(), QEvent::MouseButtonPress, inWindow, Qt::LeftButton);
    mouseInWindow(window.get(), QEvent::MouseButtonRelease, inWindow, Qt::LeftButton);
    // The controller's flag and the document's fullscreenElement change in different processes, so
    // each has a wait of its own.
    ASSERT_TRUE(runMainQueueUntil([&] { return page->video().isShowingFullScreen(); }, webTimeoutMs));
    EXPECT_TRUE(runMainQueueUntil([&] { return run("document.fullscreenElement ? document.fullscreenElement.id : ''").toString() == "v"; },
                                  webTimeoutMs));
    // The page's script heard of it: the full-screen video, drawn above the filtered
    // document, takes the filter itself.
    EXPECT_TRUE(runMainQueueUntil([&] { return video("style.filter").toString() == "brightness(1.2) saturate(1) contrast(1)"; },
                                  webTimeoutMs));

    page->webEnginePage()->triggerAction(QWebEnginePage::ExitFullScreen);
    ASSERT_TRUE(runMainQueueUntil([&] { return !page->video().isShowingFullScreen(); }, webTimeoutMs));
    // The page is back in the page's own web view.
    EXPECT_EQ(page->webView()->page(), page->webEnginePage());
    EXPECT_TRUE(run("document.fullscreenElement === null").toBool());
    EXPECT_TRUE(runMainQueueUntil([&] { return video("style.filter").toString() == ""; }, webTimeoutMs));
}

// The state the window shows and the commands it sends are of one video, the largest with an
// area on the page; a video with none (not laid out, or sized to nothing) is no video for either.
TEST_F(WebPageFixture, theCommandsReachTheVideoWhoseStateIsShownAndAVideoWithNoAreaIsNone)
{
    const QByteArray film = filmBytes();
    ASSERT_FALSE(film.isEmpty()) << "ffmpeg could not make the test video";
    const TestHttpServer::Handler films = filmServer(film);
    server.setHandler([films](const RecordedRequest& request) {
        // Only the page is replaced. Other paths, the film itself among them, are still answered
        // by the film server.
        if (request.path != "/two")
            return films(request);
        // The video without an area stands first in the document, so code that simply took the
        // first video element would pick the wrong one.
        return CannedResponse{200, {{"Content-Type", "text/html"}}, R"html(<html><body style="margin:0">
<video id="none" muted loop width="0" height="0" src="/film.webm"></video>
<video id="v" muted loop width="320" height="180" src="/film.webm"></video>
</body></html>)html"};
    });
    makePage("/two");
    showAndLoad();
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPaused(); }, webTimeoutMs));

    page->perform(ContentViewerCommand::play());
    ASSERT_TRUE(runMainQueueUntil([&] { return page->videoContentState().isPlaying(); }, webTimeoutMs));
    EXPECT_FALSE(run("document.getElementById('v').paused").toBool());
    EXPECT_TRUE(run("document.getElementById('none').paused").toBool());

    // Now the video without an area is the only one left, and the state has to turn to no video
    // rather than move on to it.
    run("document.getElementById('v').remove(); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return !page->videoContentState().hasVideo(); }, webTimeoutMs));
    // This command should change nothing, so there is no new state to wait for; the order of the
    // scripts is what gives the next check its meaning.
    page->perform(ContentViewerCommand::play());
    // Scripts sent to a page run in the order sent, whatever their world.
    EXPECT_TRUE(run("document.getElementById('none').paused", QWebEngineScript::ApplicationWorld).toBool());
    EXPECT_TRUE(run("window.lumivast.mainVideo() === null", QWebEngineScript::ApplicationWorld).toBool());
}

// The controller is never shown, so there is no document to style. The zoom state and the one
// callback to its listener have to work all the same.
TEST_F(WebPageFixture, withoutAWebViewZoomChangesOnlyTheState)
{
    WKWebPageViewController unshown(std::nullopt, WebPagePresentationMode::tab(), services(), WebViewConfiguration{&profile}, container);
    int callbacks = 0;
    unshown.onContentViewerStateChange([&](ContentViewer&) { ++callbacks; });
    unshown.perform(ContentViewerCommand::zoom(true));
    EXPECT_EQ(unshown.isVideoZoomed(), true);
    EXPECT_EQ(callbacks, 1);
    unshown.perform(ContentViewerCommand::togglePlayPause()); // no video: nothing
    EXPECT_FALSE(unshown.canHandleNavigation(WebNavigationAction::togglePlayPause));
}

TEST_F(WebPageFixture, thePagesVolumeReportsReachTheWindowsServiceOnlyAsVolumes)
{
    WKWebPageViewController unshown(std::nullopt, WebPagePresentationMode::tab(), services(), WebViewConfiguration{&profile}, container);
    // The cast chooses which base class's weakReference() is meant: the plugin reports to the
    // controller through its delegate interface.
    VideosWebPlugin plugin(static_cast<VideosWebPluginDelegate&>(unshown).weakReference());
    // Calls the handler with the argument list a page's message would bring, one dictionary in an
    // array, so no page is needed.
    const auto report = [&](double volume, bool muted) {
        plugin.handle("setVolumeValue",
                      quillet::AnyCodable::array({quillet::AnyCodable::dictionary({{"volume", volume}, {"isVolumeMuted", muted}})}));
    };
    // volume and isMuted are what the settings hold after the report. For instance 1e300 is finite
    // as a double but beyond the largest float, about 3.4e38, so it is dropped; the largest float
    // itself is accepted and then limited to 1.0, and -2.5 becomes 0.0.
    struct Case {
        const char* name;
        double reported;
        bool muted;
        double volume;
        bool isMuted;
    };
    // Each row follows the one before; a dropped report changes nothing.
    const Case cases[] = {
        {"in range, narrowed", 0.3, false, double(0.3f), false},
        {"beyond the float range", 1e300, true, double(0.3f), false},
        {"the largest negative number", -std::numeric_limits<double>::max(), true, double(0.3f), false},
        {"infinity", std::numeric_limits<double>::infinity(), true, double(0.3f), false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), true, double(0.3f), false},
        {"the largest float", double(std::numeric_limits<float>::max()), false, 1.0, false},
        {"negative, muted", -2.5, true, 0.0, true},
        {"above one, unmuted", 3.0, false, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report(c.reported, c.muted);
        EXPECT_EQ(contentSettings->volume(), c.volume);
        // The dropped rows report muted as true while the settings stay unmuted, which shows that
        // a bad volume discards the whole report, its mute flag included.
        EXPECT_EQ(contentSettings->isVideoMuted(), c.isMuted);
    }
}
