/*
 * Checks, without a web engine, the two ends of the page's video control: the script text sent to
 * the page and the outcome worked out from each report that comes back. The script tests compare
 * whole strings, blanks included, so a changed number format or call shows at once. The report
 * tests pass in the time of each report, so the one-second limit is tested without waiting. A
 * PageVideoReports object carries state from one report to the next, so the order of the calls
 * within a test matters.
 */
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/web/PageVideoReports.h"
#include "LumivastStreamingAppKit/web/PageVideoScripts.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace lumivast;

TEST(PageVideoScripts, numbersAreTheShortestTextThatReadsBack)
{
    struct Case {
        double value;
        const char* text;
    };
    // 0.30000000000000004 is the double next to 0.3, so it needs all 17 digits: with fewer it
    // would read back as 0.3. Whole numbers keep one decimal, so 1 is written "1.0".
    const Case doubles[] = {
        {1.0, "1.0"}, {1.5, "1.5"}, {0.8, "0.8"}, {1.2, "1.2"}, {-10.0, "-10.0"}, {30.0, "30.0"},
        {0.1, "0.1"}, {0.30000000000000004, "0.30000000000000004"}, {0.0, "0.0"},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageVideoScripts::number(c.value), c.text);
    }
    // Rates are single precision: 0.1f is not 0.1, but "0.1" reads back as 0.1f.
    const std::pair<float, const char*> floats[] = {{1.5f, "1.5"}, {1.0f, "1.0"}, {0.1f, "0.1"}, {1.8f, "1.8"}, {3.0f, "3.0"}};
    for (const auto& [value, text] : floats) {
        SCOPED_TRACE(text);
        // value is still a float here. Widened to a double first, 0.1f would need the text
        // "0.10000000149011612".
        EXPECT_EQ(PageVideoScripts::number(value), text);
    }
}

TEST(PageVideoScripts, callsAreWrittenAsThePageScriptsExpectThem)
{
    EXPECT_EQ(PageVideoScripts::setPlaybackRate(1.5f), "window.lumivast.videoController.setPlaybackRate(1.5)");
    EXPECT_EQ(PageVideoScripts::jump(-10), "window.lumivast.videoController.jump(-10.0)");
    EXPECT_EQ(PageVideoScripts::pause(), "window.lumivast.videoController.pause()");
    // A blank after the second comma only.
    EXPECT_EQ(PageVideoScripts::setFilter(1.2, 1, 0.8, FilterMode::videoOnly), "lmv_videoSetting.setFilter(1.2,1.0, 0.8,true)");
    // The last argument says whether the filter is for the video only: true in the call above,
    // false for everything.
    EXPECT_EQ(PageVideoScripts::setFilter(1, 1, 1, FilterMode::everything), "lmv_videoSetting.setFilter(1.0,1.0, 1.0,false)");
    EXPECT_EQ(PageVideoScripts::setVolume(0.25), "lmv_videoSetting.setVolume(0.25)");
    EXPECT_EQ(PageVideoScripts::zoomOn(), "window.lmv_PIP = true; document.children[0].classList.add('lmv_PIP')");
    // Ending picture-in-picture writes no blank after the semicolon.
    EXPECT_EQ(PageVideoScripts::zoomOff(true), "window.lmv_PIP = false;document.children[0].classList.remove('lmv_PIP')");
    EXPECT_EQ(PageVideoScripts::zoomOff(false), "window.lmv_PIP = false; document.children[0].classList.remove('lmv_PIP')");
}

TEST(PageVideoScripts, sitesThatSizeTheirOwnPlayersAreLeftToIt)
{
    // autoSize has three answers: false for sites left to themselves, true for other web hosts,
    // and no value for a local file or a missing address.
    struct Case {
        const char* url;
        std::optional<bool> autoSize;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=1", false},
        {"https://www.youtube.de/", false},
        {"https://www.netflix.com/watch/1", false},
        {"https://tv.apple.com/", false},
        {"https://www.peacocktv.com/", false},
        {"https://www.primevideo.com/", true}, // not the store's own domain
        {"https://www.twitch.tv/", true},
        {"http://127.0.0.1:8080/film", true},
        {"file:///home/a/film.html", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(autoSizeVideoWhenZoomed(platform::Url::fromString(c.url)), c.autoSize);
    }
    EXPECT_EQ(autoSizeVideoWhenZoomed(std::nullopt), std::nullopt);
}

namespace {

// A fixed moment in UTC, so that no result depends on the clock or the time zone of the machine.
const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

QDateTime at(int milliseconds)
{
    return start.addMSecs(milliseconds);
}

} // namespace

TEST(PageVideoReports, theStatusIsPostedOnlyWhenThePausedFlagChanges)
{
    // The arguments of report() are, as the outcomes show: whether there is a video, whether it is
    // paused, its rate, whether zoom is available, and the time of the report.
    PageVideoReports reports;
    // The page starts as paused: a first playing report posts "not paused".
    VideoReportOutcome first = reports.report(true, false, 1.0f, true, at(0));
    EXPECT_EQ(first.state, ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(first.postPaused, false);
    EXPECT_EQ(first.zoomAvailable, true);
    EXPECT_FALSE(first.forgetsZoomState);

    // Only the rate changed, so there is nothing to post; an empty postPaused is not the same as
    // false, which would post "not paused".
    EXPECT_EQ(reports.report(true, false, 1.5f, true, at(100)).postPaused, std::nullopt);
    const VideoReportOutcome paused = reports.report(true, true, std::nullopt, false, at(200));
    EXPECT_EQ(paused.state, ContentViewerVideoState::paused());
    EXPECT_EQ(paused.postPaused, true);
    EXPECT_EQ(paused.zoomAvailable, false);
    EXPECT_EQ(reports.report(true, true, std::nullopt, false, at(300)).postPaused, std::nullopt);

    // A first paused report equals the starting flag: nothing is posted.
    PageVideoReports other;
    EXPECT_EQ(other.report(true, true, 1.0f, false, at(0)).postPaused, std::nullopt);
}

// The state turns to no video at once, but picture-in-picture and zoom availability are held back:
// 500 ms after the last sight of the video they stay, after 1500 ms they end.
TEST(PageVideoReports, aVideoGoneForLessThanASecondKeepsZoomAndPictureInPicture)
{
    PageVideoReports reports;
    reports.report(true, false, 1.0f, true, at(0));

    const VideoReportOutcome soon = reports.report(false, false, std::nullopt, false, at(500));
    EXPECT_EQ(soon.state, ContentViewerVideoState::noVideo());
    EXPECT_TRUE(soon.forgetsZoomState);
    EXPECT_FALSE(soon.endsPictureInPicture);
    // No value means no news: the availability known so far is left as it is.
    EXPECT_EQ(soon.zoomAvailable, std::nullopt);
    EXPECT_EQ(soon.postPaused, std::nullopt); // the paused flag counts for visible videos only

    const VideoReportOutcome later = reports.report(false, false, std::nullopt, false, at(1500));
    EXPECT_TRUE(later.endsPictureInPicture);
    EXPECT_EQ(later.zoomAvailable, false);
    EXPECT_FALSE(reports.lastVideoSeenDate());

    // With no video seen at all, a report without video ends them at once.
    PageVideoReports fresh;
    const VideoReportOutcome none = fresh.report(false, false, std::nullopt, true, at(0));
    EXPECT_TRUE(none.endsPictureInPicture);
    // The report itself said that zoom was available; without a video that is not taken over.
    EXPECT_EQ(none.zoomAvailable, false);
}

TEST(PageVideoReports, exactlyOneSecondEndsThem)
{
    PageVideoReports reports;
    reports.report(true, true, std::nullopt, true, at(0));
    EXPECT_FALSE(reports.report(false, false, std::nullopt, false, at(999)).endsPictureInPicture);
    // The second counts from the last sight of the video at 0, not from the first report without
    // one at 999; counted from there only 1 ms would have passed.
    EXPECT_TRUE(reports.report(false, false, std::nullopt, false, at(1000)).endsPictureInPicture);
}
