#include "Lumivast_Streaming/VLCBasedMediaService.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/library/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/web/ContentViewerService.h"
#include "support/EventLoop.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

using namespace lumivast;
using test::runMainQueueUntil;

namespace {

// The native player tab with the program's media service, playing a video of ffmpeg's test
// source that is asked of the window's navigation service.
class PlayerPlayback : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString failure = test::makeTestVideo(
            folder.filePath("clip.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=20:size=320x240:rate=25", "-c:v", "mpeg4"});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        mainContainer().transientScope()->define<MediaService>(
            [](di::Resolver&) { return std::make_shared<VLCBasedMediaService>(); });
    }

    void TearDown() override
    {
        mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
    }

    Navigation clip() const
    {
        return Navigation::localFile(
            std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl(folder.filePath("clip.mp4")), std::nullopt));
    }

    QTemporaryDir folder;
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    std::shared_ptr<BaseContentViewService> viewers = std::make_shared<BaseContentViewService>();
};

} // namespace

TEST_F(PlayerPlayback, aFileAskedOfTheWindowPlaysAndIsTheWindowsVideo)
{
    VLCPlayerViewController player;
    player.resize(640, 360);
    player.show();
    // Asked before the player had its services: it plays all the same.
    navigation->requestNavigation(clip());
    player.setViewModel(std::make_shared<VLCPlayerViewModel>(VLCPlayerViewModel{viewers, nullptr, navigation, nullptr}));
    ASSERT_NE(player.mediaPlayer(), nullptr);
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPlaying(); }, 20'000));
    int stateChanges = 0;
    player.onContentViewerStateChange([&](ContentViewer&) { ++stateChanges; });

    // Frames reach the screen.
    ASSERT_TRUE(runMainQueueUntil([&] {
        const QImage shown = player.grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) != QColor(Qt::black);
    }, 20'000));

    player.perform(ContentViewerCommand::togglePlayPause());
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPaused(); }, 10'000));
    EXPECT_GT(stateChanges, 0);
    player.perform(ContentViewerCommand::play());
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPlaying(); }, 10'000));

    // A site asked of the window pauses the file and keeps it.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString("https://a.example/"), true));
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPaused(); }, 10'000));
}

TEST_F(PlayerPlayback, withoutAMediaServiceNothingPlays)
{
    mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
    VLCPlayerViewController player;
    player.setViewModel(std::make_shared<VLCPlayerViewModel>(VLCPlayerViewModel{viewers, nullptr, navigation, nullptr}));
    navigation->requestNavigation(clip());
    EXPECT_EQ(player.mediaPlayer(), nullptr);
    EXPECT_EQ(player.videoContentState(), ContentViewerVideoState::noVideo());
    player.perform(ContentViewerCommand::play());
}
