/*
 * Checks a clip tile against a local HTTP server, from the still being fetched to a click being
 * reported. StillServer answers one clip id with a PNG and another with 404, and builds view
 * models whose addresses point at it. The event loop has to run after a model is set, since the
 * picture arrives over HTTP.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipCollectionViewItem.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace lumivast;
using namespace lumivast::test;

namespace {

struct StillServer {
    TestHttpServer server;
    // Declared after server because these initialisers call server.baseUrl(), and members are
    // built in declaration order.
    MediaClipAddresses addresses{tavrin::ServiceRoot::fromString(server.baseUrl()),
                                 tavrin::ServiceRoot::fromString(server.baseUrl())};

    StillServer()
    {
        server.setResponse("/vi/first/mqdefault.jpg", {200, {{"Content-Type", "image/png"}}, pngBytes({320, 180}, Qt::darkCyan)});
        server.setResponse("/vi/second/mqdefault.jpg", {404, {}, {}});
    }

    MediaClipCollectionViewItemViewModel model(const QString& id) const
    {
        return MediaClipCollectionViewItemViewModel(tavrin::MediaClip{"trailer", "videos", id}, addresses);
    }
};

} // namespace

TEST(MediaClipCollectionViewItem, showsTheStillAndAReusedTileDropsThePreviousClipsStill)
{
    StillServer stills;
    MediaClipCollectionViewItem item;
    item.show();
    EXPECT_EQ(item.size(), QSize(210, 118));

    item.setViewModel(stills.model("first"));
    ASSERT_TRUE(runMainQueueUntil([&] { return !item.thumbnailImageView()->pixmap().isNull(); }, 10000));
    EXPECT_EQ(item.thumbnailImageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkCyan));

    // Another clip whose still cannot be had: the tile is emptied at once and stays so.
    item.setViewModel(stills.model("second"));
    EXPECT_TRUE(item.thumbnailImageView()->pixmap().isNull());
    ASSERT_TRUE(stills.server.waitForRequests(2, 10000));
    // The count of 2 covers the first clip's request too. The 404 may still be on its way, so the
    // loop runs a little longer before the tile is checked again.
    runMainQueueFor(200);
    EXPECT_TRUE(item.thumbnailImageView()->pixmap().isNull());

    // None changes nothing on screen.
    item.setViewModel(std::nullopt);
    EXPECT_FALSE(item.viewModel().has_value());
}

TEST(MediaClipCollectionViewItem, aClickAsksToPlay)
{
    MediaClipCollectionViewItem item;
    item.show();
    QSignalSpy clicked(&item, &MediaClipCollectionViewItem::clicked);
    QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(clicked.count(), 1);
}
