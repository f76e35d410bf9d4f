/*
 * Checks how a video picture is fitted into a wrapper view, first as plain arithmetic and then on
 * live widgets. fittedVideoFrame is called directly with sizes and gives no rectangle when a
 * height is 0. The widget tests reach the fitting through an adapter that owns a FakePlayer: the
 * test sets a picture size, sends a state change or resizes the view, and reads the surface's
 * geometry. With no adapter attached, the surface keeps its first geometry.
 */
#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"
#include "Lumivast_Streaming/fakes/FakePlayer.h"
#include "Lumivast_Streaming/vlc/VideoView.h"

#include <gtest/gtest.h>

#include <memory>

using lumivast::VideoViewWrapperView;
using lumivast::VLCMediaPlayerAdapter;
using lumivast::test::FakePlayer;

namespace {

TEST(VideoViewWrapperView, fitsThePictureCentredWithItsAspectRatio)
{
    // The picture grows until one side fills the view, and the space left over is split evenly.
    // For 1920x1080 in 1000x800 the width fills: the height is 1000 * 1080 / 1920 = 562.5 and y is
    // (800 - 562.5) / 2 = 118.75.
    const struct {
        const char* name;
        QSizeF picture;
        QSizeF view;
        std::optional<QRectF> expected;
    } cases[] = {
        {"a relatively taller view", {1920, 1080}, {1000, 800}, QRectF(0, 118.75, 1000, 562.5)},
        {"a relatively wider view", {1920, 1080}, {2000, 800}, QRectF(2000.0 / 2 - 1920.0 / 1080 * 400, 0, 1920.0 / 1080 * 800, 800)},
        {"the same aspect ratio", {320, 240}, {640, 480}, QRectF(0, 0, 640, 480)},
        {"no picture height yet", {1920, 0}, {1000, 800}, std::nullopt},
        {"no view height", {1920, 1080}, {1000, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QRectF> fitted = VideoViewWrapperView::fittedVideoFrame(c.picture, c.view, c.view);
        ASSERT_EQ(fitted.has_value(), c.expected.has_value());
        // Both sides being empty is a pass, and there is nothing to dereference.
        if (!fitted)
            continue;
        EXPECT_DOUBLE_EQ(fitted->x(), c.expected->x());
        EXPECT_DOUBLE_EQ(fitted->y(), c.expected->y());
        EXPECT_DOUBLE_EQ(fitted->width(), c.expected->width());
        EXPECT_DOUBLE_EQ(fitted->height(), c.expected->height());
    }
    // The documented figures for the wider view.
    const QRectF wide = *VideoViewWrapperView::fittedVideoFrame({1920, 1080}, {2000, 800}, {2000, 800});
    EXPECT_NEAR(wide.width(), 1422.2, 0.05);
    EXPECT_NEAR(wide.x(), 288.9, 0.05);
}

TEST(VideoViewWrapperView, placesItsSurfaceWhenThePlayersPictureIsKnown)
{
    VideoViewWrapperView view(QRect(0, 0, 1000, 800));
    ASSERT_NE(view.wrappedVideoView(), nullptr);
    EXPECT_EQ(view.wrappedVideoView()->parentWidget(), &view);
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 0, 1000, 800));
    // Pictures arrive in memory: no window of the display server is made for them.
    EXPECT_FALSE(view.wrappedVideoView()->testAttribute(Qt::WA_NativeWindow));

    auto made = std::make_unique<FakePlayer>();
    // Ownership moves to the adapter below, so this raw pointer is good only while the adapter
    // lives.
    FakePlayer* player = made.get();
    VLCMediaPlayerAdapter adapter(&view, std::move(made));

    // Without media, or with a picture of height 0, the surface stays where it is.
    player->size = QSize(1920, 1080);
    view.layoutVideoView();
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 0, 1000, 800));
    player->media = true;
    player->size = QSize(1920, 0);
    player->sendStateChanged();
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 0, 1000, 800));

    // A state change brings the picture size; a resize fits it again. Edges are rounded:
    // 118.75 + 562.5 ends at 681.25.
    player->size = QSize(1920, 1080);
    player->sendStateChanged();
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 119, 1000, 562));
    // Qt holds back a hidden widget's resize event until it is shown, so the view must be visible
    // for the resize to take effect at once.
    view.show();
    view.resize(2000, 800);
    // The left edge 288.9 rounds to 289 and the right edge 1711.1 to 1711, which leaves a width of
    // 1422.
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(289, 0, 1422, 800));
}

TEST(VideoViewWrapperView, withoutADelegateLeavesItsSurfaceAlone)
{
    VideoViewWrapperView view(QRect(10, 20, 400, 300));
    EXPECT_EQ(view.geometry(), QRect(10, 20, 400, 300));
    // The surface fills the wrapper, whatever the wrapper's own position.
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 0, 400, 300));
    view.resize(800, 300);
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(0, 0, 400, 300));
}

} // namespace
