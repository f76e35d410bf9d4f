/*
 * Shows that the service makes a separate parentless view on each request and a player tied to the
 * view it is given, while a plain widget stops the process.
 */
#include "Lumivast_Streaming/VLCBasedMediaService.h"
#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"

#include <gtest/gtest.h>

#include <memory>

using lumivast::VideoViewWrapperView;
using lumivast::VLCBasedMediaService;
using lumivast::VLCMediaPlayerAdapter;

namespace {

TEST(VLCBasedMediaService, makesANewViewAndAPlayerBoundToItOnEveryCall)
{
    VLCBasedMediaService service;
    // Nothing else owns these views, as they have no parent, so the smart pointers delete them.
    std::unique_ptr<QWidget> first(service.makeVideoView(QRect(0, 0, 640, 360)));
    std::unique_ptr<QWidget> second(service.makeVideoView(QRect(0, 0, 640, 360)));
    ASSERT_NE(qobject_cast<VideoViewWrapperView*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->geometry(), QRect(0, 0, 640, 360));
    EXPECT_EQ(first->parentWidget(), nullptr);

    // Declared after the views, the player is destroyed before the view it refers to.
    std::unique_ptr<lumivast::MediaPlayer> player = service.makeMediaPlayer(first.get());
    auto* adapter = dynamic_cast<VLCMediaPlayerAdapter*>(player.get());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->videoViewWrapperView(), first.get());
    EXPECT_FALSE(adapter->delegate());
    EXPECT_FALSE(adapter->isPlaying());
    EXPECT_EQ(adapter->time(), "");
    // The program's libVLC instance is there.
    EXPECT_NE(adapter->adapatedVLCMediaPlayer(), nullptr);
}

TEST(VLCBasedMediaServiceDeathTest, stopsOnAViewItDidNotMake)
{
    // This style starts the test binary again for the dying child instead of continuing from a
    // bare fork, which matters when the process may already run other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VLCBasedMediaService service;
    QWidget foreign;
    EXPECT_DEATH(service.makeMediaPlayer(&foreign), "not made by makeVideoView");
}

} // namespace
