/*
 * Runs the clip player's web view against a local server that stands in for the embedded player
 * page. The tests follow a clip from its address to the request the server records, then to the
 * loaded title and the blank page after hiding. Page loads are asynchronous, so results are
 * awaited with a time limit. Closing is checked through a delegate that counts the requests it
 * gets.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipPlayerViewController.h"

#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// What the video service's embedded player shows in the tests: a dark page naming the clip.
const QByteArray kPlayerPage = R"(<!doctype html><html><head><title>Clip</title></head><body style="margin:0;background:#101014;color:#f0f0f0;
font:20px sans-serif;display:flex;align-items:center;justify-content:center;height:100vh">
<div style="text-align:center"><div style="font-size:64px">&#9654;</div><div>The Glass Orchard - trailer</div></div>
</body></html>)";

class RecordingPlayerDelegate : public MediaClipPlayerViewControllerDelegate {
public:
    int closeRequests = 0;
    void closeMediaClipPlayer() override { ++closeRequests; }
};

struct PlayerFixture {
    TestHttpServer server;
    MediaClipAddresses addresses{tavrin::ServiceRoot::fromString(server.baseUrl()),
                                 tavrin::ServiceRoot::fromString(server.baseUrl())};

    PlayerFixture()
    {
        server.setResponse("/embed/clip-one_1", {200, {{"Content-Type", "text/html"}}, kPlayerPage});
    }
};

bool waitForUrl(const QWebEngineView& view, const QString& url)
{
    // The whole address is compared as text, so a query or a trailing slash would make the wait
    // run out and return false.
    return runMainQueueUntil([&] { return view.url().toString() == url; }, 15000);
}

} // namespace

TEST(MediaClipPlayerViewController, playsTheClipsEmbeddedPageAndBlanksItWhenHidden)
{
    PlayerFixture fixture;
    MediaClipPlayerViewController player(tavrin::MediaClip{"trailer", "videos", "clip-one_1"}, fixture.addresses);
    player.resize(960, 540);
    player.show();

    ASSERT_TRUE(fixture.server.waitForRequests(1, 15000));
    const RecordedRequest request = fixture.server.requests().first();
    EXPECT_EQ(request.path, "/embed/clip-one_1");
    EXPECT_EQ(request.rawQuery, "autoplay=1");
    ASSERT_TRUE(runMainQueueUntil([&] { return player.webView()->title() == "Clip"; }, 15000));
    runMainQueueFor(800); // let the compositor draw the page
    player.grab().save(QDir(testArtifactsFolder("discovery")).filePath("media-clip-player.png"));

    // Hiding must navigate away, not just make the widget invisible: a page left loaded could go
    // on playing unseen.
    player.hide();
    EXPECT_TRUE(waitForUrl(*player.webView(), "about:blank"));
}

// The id holds "..", a slash and a query, which would point at another path if pasted into the
// address.
TEST(MediaClipPlayerViewController, aClipIdThatFormsNoAddressLeavesTheViewBlank)
{
    PlayerFixture fixture;
    MediaClipPlayerViewController player(tavrin::MediaClip{"trailer", "videos", "../admin?x=1"}, fixture.addresses);
    player.show();
    // A request that must not happen cannot be awaited, so the loop runs for a fixed time in which
    // a wrong one could arrive.
    runMainQueueFor(300);

    EXPECT_EQ(fixture.server.requestCount(), 0);
    EXPECT_TRUE(player.webView()->url().isEmpty());
}

TEST(MediaClipPlayerViewController, closeAsksTheDelegateAndNothingWithoutOne)
{
    PlayerFixture fixture;
    MediaClipPlayerViewController player(tavrin::MediaClip{"trailer", "videos", "x"}, fixture.addresses);
    ASSERT_EQ(player.items(), QList<QAbstractButton*>{player.closeButton()});
    EXPECT_EQ(player.closeButton()->text(), "Close");
    EXPECT_EQ(player.closeButton()->size(), QSize(80, 30));
    EXPECT_TRUE(player.leftBarButtonItems().isEmpty());
    EXPECT_TRUE(player.rightBarButtonItems().isEmpty());

    // This click comes before a delegate is set and must simply return. The count of 1 below also
    // shows that it is not kept and delivered later.
    player.closeButton()->click();

    RecordingPlayerDelegate delegate;
    player.setDelegate(delegate.weakReference());
    player.closeButton()->click();
    EXPECT_EQ(delegate.closeRequests, 1);
}
