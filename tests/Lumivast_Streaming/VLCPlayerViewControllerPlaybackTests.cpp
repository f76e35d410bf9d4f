/*
 * Runs the player view controller with the real media service on videos that ffmpeg generates,
 * from a navigation request to painted frames. A request goes to the shared navigation service,
 * whose handler passes it to the player under test, and the tests then watch the player's state,
 * controls and pixels. Playback is asynchronous, so they let the main queue run until a condition
 * holds or a time in milliseconds is up. The media service comes from a container that outlives a
 * single test, so the fixture installs it before a test and replaces it with an empty one after.
 */
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "Lumivast_Streaming/VLCBasedMediaService.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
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
        // The helper returns an error text, and an empty one means the file was made. Twenty
        // seconds of video leave room to pause and resume without reaching the end.
        const QString failure = test::makeTestVideo(
            folder.filePath("clip.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=20:size=320x240:rate=25", "-c:v", "mpeg4"});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Registered as a factory, so the service is built when a test asks for it, not here.
        mainContainer().transientScope()->define<MediaService>(
            [](di::Resolver&) { return std::make_shared<VLCBasedMediaService>(); });
    }

    void TearDown() override
    {
        // The container is shared by the whole program, so leaving the real service in place would
        // let it reach tests that expect none.
        mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
    }

    // The file need not exist: the path is only put together here, which lets a test ask for a
    // file that was never made.
    Navigation clip(const QString& name = QStringLiteral("clip.mp4")) const
    {
        return Navigation::localFile(
            std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl(folder.filePath(name)), std::nullopt));
    }

    // As the window's content does with its player.
    void handRequestsTo(VLCPlayerViewController& player)
    {
        // The navigation service belongs to the fixture and outlives a player local to a test, so
        // the handler holds a guarded pointer and ignores requests once the player is gone.
        navigation->setNavigationHandler([handedTo = QPointer<VLCPlayerViewController>(&player)](const Navigation& requested) {
            if (handedTo)
                handedTo->navigationRequested(requested);
        });
    }

    // The media service the test left in the container: the program's own, or none.
    static std::shared_ptr<MediaService> installedMediaService() { return OptionalRequirement<MediaService>().get(); }

    QTemporaryDir folder;
    // Shared by the players of one test. Tests that create several players one after another call
    // handRequestsTo again, so that requests go to the newest.
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    std::shared_ptr<BaseContentViewService> viewers = std::make_shared<BaseContentViewService>();
};

} // namespace

TEST_F(PlayerPlayback, aFileAskedOfTheWindowPlaysAndIsTheWindowsVideo)
{
    VLCPlayerViewController player;
    handRequestsTo(player);
    player.setMediaService(installedMediaService());
    player.resize(640, 360);
    player.show();
    // Asked before the player had its services: it plays all the same.
    navigation->requestNavigation(clip());
    player.setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, nullptr}));
    ASSERT_NE(player.mediaPlayer(), nullptr);
    // Playing begins some time after the request, so the queue has to run; 20 seconds is the
    // limit, not the expected wait.
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPlaying(); }, 20'000));
    int stateChanges = 0;
    // Attached after playback has begun, so the count covers the changes caused by the pause below
    // and not those of the start.
    player.onContentViewerStateChange([&](ContentViewer&) { ++stateChanges; });

    // Frames reach the screen.
    ASSERT_TRUE(runMainQueueUntil([&] {
        // A centre pixel that is not black is taken as proof that a decoded frame was painted,
        // since the test picture has colour there.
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
    // The same player is asked, so this shows that a site request pauses the video instead of
    // replacing it.
    ASSERT_TRUE(runMainQueueUntil([&] { return player.videoContentState().isPaused(); }, 10'000));
}

TEST_F(PlayerPlayback, aWindowClosedWhileItsPlayerPlaysTakesThePlayerAndItsVideoWithIt)
{
    // Allocated without an owner because WA_DeleteOnClose makes the window delete itself, and the
    // player with it as its child. A stack object here would be deleted twice.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(640, 360);
    auto* player = new VLCPlayerViewController(window);
    handRequestsTo(*player);
    player->setMediaService(installedMediaService());
    player->resize(640, 360);
    // Guarded pointers turn null when their object is destroyed, which makes the deletion visible
    // without touching freed memory.
    const QPointer<VLCPlayerViewController> playerAlive(player);
    window->show();
    player->setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, nullptr}));
    navigation->requestNavigation(clip());
    ASSERT_TRUE(runMainQueueUntil([&] { return player->videoContentState().isPlaying(); }, 20'000));
    const QPointer<QWidget> video = player->videoView();
    ASSERT_TRUE(video);

    window->close();

    // Qt defers the deletion of a window closed this way to the event loop, so the player is still
    // there right after close() and the queue must run.
    ASSERT_TRUE(runMainQueueUntil([&] { return !playerAlive; }, 5'000));
    EXPECT_FALSE(video);
    // Pictures libVLC decoded last find nothing to go to.
    test::runMainQueueFor(500);
}

TEST_F(PlayerPlayback, withoutAMediaServiceNothingPlays)
{
    // Replaces the service that SetUp registered, and has to come before installedMediaService()
    // is called below.
    mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
    VLCPlayerViewController player;
    handRequestsTo(player);
    player.setMediaService(installedMediaService());
    player.setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, nullptr}));
    navigation->requestNavigation(clip());
    EXPECT_EQ(player.mediaPlayer(), nullptr);
    EXPECT_EQ(player.videoContentState(), ContentViewerVideoState::noVideo());
    // Nothing is expected of this call except that it returns although there is no media player.
    player.perform(ContentViewerCommand::play());
}

namespace {

// Gives the coordinator ready-made parts instead of building them, so the test keeps hold of the
// same view model and service. The root is a plain pointer and stays the test's property; it must
// outlive the coordinator.
struct PlayerTabFactory : VLCPlayerControllerFactory {
    QWidget* root = nullptr;
    std::shared_ptr<VLCPlayerViewControllerViewModel> model;
    std::shared_ptr<MediaService> media;
    QWidget* rootViewController() const override { return root; }
    std::shared_ptr<VLCPlayerViewControllerViewModel> makeViewModel() const override { return model; }
    std::shared_ptr<MediaService> mediaService() const override { return media; }
};

} // namespace

// Follows a three-second file through the whole tab: created by the coordinator, asked for while
// hidden, played, resized, run to its end and started again. The steps depend on each other, so a
// failed ASSERT ends the test there.
TEST_F(PlayerPlayback, aShortFilePlaysUnderItsOverlayToTheEndAndStartsOverOnPlay)
{
    const QString failure = test::makeTestVideo(
        folder.filePath("short.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-c:v", "mpeg4"});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    QStackedWidget tabs;
    tabs.addWidget(new QWidget); // the blank page before the player
    auto factory = std::make_shared<PlayerTabFactory>();
    factory->root = &tabs;
    factory->model = std::make_shared<VLCPlayerViewControllerViewModel>(VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, nullptr});
    factory->media = installedMediaService();
    // Declared after the tab widget, so it is destroyed first, while its root still exists.
    VLCPlayerViewControllerCoordinator coordinator(factory);
    coordinator.start();
    VLCPlayerViewController* player = coordinator.playerViewController();
    ASSERT_TRUE(player);
    handRequestsTo(*player);
    tabs.resize(720, 400);
    tabs.show();
    // Not shown yet: no libVLC player.
    EXPECT_EQ(player->mediaPlayer(), nullptr);

    // The file is requested while the blank page is still in front. Bringing the player forward
    // then creates the libVLC player and starts the waiting file.
    navigation->requestNavigation(clip("short.mp4"));
    tabs.setCurrentWidget(player);
    ASSERT_TRUE(player->mediaPlayer());
    ASSERT_TRUE(runMainQueueUntil([&] { return player->videoContentState().isPlaying(); }, 20'000));
    // The image follows the player's report of its state.
    EXPECT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->playPauseImageName() == "vlc_pause_button"; }, 10'000));
    EXPECT_EQ(viewers->contentViewer(), player);

    // The labels and the slider advance with the video.
    VLCPlayerTimeSlider* slider = player->mediaControlsHud()->videoTimeSlider();
    // The label and the slider are filled from time reports, which may come after the state is
    // already playing, so this waits for both.
    ASSERT_TRUE(runMainQueueUntil([&] { return !player->mediaControlsHud()->currentTimeLabel()->text().isEmpty() && slider->floatValue() > 0.0f; },
                                  20'000));
    const float earlier = slider->floatValue();
    const QString earlierText = player->mediaControlsHud()->remainingTimeLabel()->text();
    // Compared with the values saved just before, so this proves movement and not merely that
    // something is displayed.
    ASSERT_TRUE(runMainQueueUntil([&] { return slider->floatValue() > earlier && player->mediaControlsHud()->remainingTimeLabel()->text() != earlierText; },
                                  20'000));

    // Frames reach the video area, under the overlay.
    ASSERT_TRUE(runMainQueueUntil([&] {
        const QImage shown = player->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) != QColor(Qt::black);
    }, 20'000));
    const QDir artifacts(test::testArtifactsFolder("playback"));
    EXPECT_TRUE(player->grab().save(artifacts.filePath("player-playing-wide.png")));
    // At 340 pixels the controls no longer have room and switch to the compact layout, which hides
    // the rewind button and the volume controls. The layout changes through events, hence the
    // wait.
    tabs.resize(340, 400);
    ASSERT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->rewindButton()->isHidden() && player->mediaControlsHud()->volumeStackView()->isHidden(); }));
    EXPECT_EQ(player->mediaControlsHudType(), MediaControlsHudType::compact);
    EXPECT_TRUE(player->grab().save(artifacts.filePath("player-playing-narrow.png")));

    // The end brings the slider to the very end.
    ASSERT_TRUE(runMainQueueUntil([&] { return slider->floatValue() == 1.0f; }, 20'000));
    ASSERT_TRUE(runMainQueueUntil([&] { return !player->videoContentState().isPlaying(); }, 10'000));
    EXPECT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->playPauseImageName() == "vlc_play_button"; }, 10'000));

    // Play starts over from the beginning.
    player->mediaControlsHud()->playPauseButton()->click();
    // Checked without running the queue, so the click itself must reset the slider and not a later
    // time report.
    EXPECT_EQ(slider->floatValue(), 0.0f);
    ASSERT_TRUE(runMainQueueUntil([&] { return player->videoContentState().isPlaying(); }, 20'000));
    ASSERT_TRUE(runMainQueueUntil([&] { return player->mediaPlayer()->position() > 0.0f; }, 20'000));
    // A player still standing at the end would also have a position above zero; the upper bound
    // shows that it really went back.
    EXPECT_LT(player->mediaPlayer()->position(), 0.9f);
}

// Near the end a forward press has nowhere to go, and one that landed earlier would replay part of
// the video. The test presses there and watches that neither the slider nor the player's position
// falls below where it was.
TEST_F(PlayerPlayback, forwardWithUnderASecondLeftNeverJumpsBack)
{
    const QString failure = test::makeTestVideo(
        folder.filePath("short.mp4"), {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-c:v", "mpeg4"});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    VLCPlayerViewController player;
    handRequestsTo(player);
    player.setMediaService(installedMediaService());
    player.resize(640, 360);
    player.show();
    player.setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, nullptr}));
    navigation->requestNavigation(clip("short.mp4"));
    ASSERT_TRUE(player.mediaPlayer());
    MediaPlayer& media = *player.mediaPlayer();

    // Less than a second of the three is left.
    ASSERT_TRUE(runMainQueueUntil([&] { return media.position() > 0.72f; }, 20'000));
    const float before = media.position();
    // Above 0.97, or 2.91 seconds, the file could end before the press took effect, so the run is
    // reported as too slow instead of giving a misleading result.
    ASSERT_LT(before, 0.97f) << "the machine was too slow to press in time";
    player.mediaControlsHud()->forwardButton()->click();
    EXPECT_GE(player.mediaControlsHud()->videoTimeSlider()->floatValue(), before);

    // Up to the end, playback never went back.
    float lowest = 1.0f;
    ASSERT_TRUE(runMainQueueUntil([&] {
        // Samples are limited to playing time, so a position read once playback has stopped does
        // not count as a jump back.
        if (media.isPlaying())
            lowest = std::min(lowest, media.position());
        return player.mediaControlsHud()->videoTimeSlider()->floatValue() == 1.0f;
    }, 20'000));
    EXPECT_GE(lowest, before);
}

// Four kinds of unplayable file must show their own message and leave the site service without a
// selected navigation. A good file then shows the opposite: it is recorded and no message is
// visible.
TEST_F(PlayerPlayback, aFileThatCannotBeOpenedOrDecodedShowsWhyAndIsNotRecorded)
{
    QFile clipFile(folder.filePath("clip.mp4"));
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    const QByteArray whole = clipFile.readAll();
    const auto made = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Half of a good clip stands for a broken download, followed by a file with no bytes and one
    // with plain text. No gone.mp4 is written, so its row tests a missing file.
    made("truncated.mp4", whole.left(whole.size() / 2));
    made("empty.mp4", {});
    made("notes.mp4", "these are notes, not a video");
    const struct {
        QString name;
        QString detail;
    } rows[] = {
        {"truncated.mp4", "The file is damaged or incomplete, or it is not a video the player knows."},
        {"empty.mp4", "The file is empty."},
        {"notes.mp4", "The file is damaged or incomplete, or it is not a video the player knows."},
        {"gone.mp4", "The file is not there: it may have been moved, renamed or deleted, or its disk is not connected."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // A new site service per row starts with nothing selected, so a recording can only come
        // from this row's file.
        auto site = std::make_shared<BaseSiteService>(viewers);
        site->setActiveTab(SiteServiceTab::videoPlayer);
        VLCPlayerViewController player;
        handRequestsTo(player);
        player.setMediaService(installedMediaService());
        player.resize(640, 360);
        player.show();
        player.setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(
            VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, site}));
        navigation->requestNavigation(clip(row.name));
        // The message may appear only after libVLC has tried the file, so it is awaited here; the
        // checks that follow need that moment to have passed.
        ASSERT_TRUE(runMainQueueUntil([&] { return player.unplayableMessageLabel()->isVisible(); }, 20'000));
        EXPECT_EQ(player.unplayableMessageLabel()->text(), QString::fromUtf8("\u201C") + row.name + QString::fromUtf8("\u201D cannot be played.\n") + row.detail);
        EXPECT_FALSE(site->selectedNavigation()) << "recorded as watched";
        EXPECT_FALSE(player.videoContentState().isPlaying());
        if (row.name == QLatin1String("truncated.mp4"))
            EXPECT_TRUE(player.grab().save(QDir(test::testArtifactsFolder("playback")).filePath("player-damaged-file.png")));
    }

    // A file that plays is recorded once it does.
    auto site = std::make_shared<BaseSiteService>(viewers);
    site->setActiveTab(SiteServiceTab::videoPlayer);
    VLCPlayerViewController player;
    handRequestsTo(player);
    player.setMediaService(installedMediaService());
    player.resize(640, 360);
    player.show();
    player.setViewModel(std::make_shared<VLCPlayerViewControllerViewModel>(
        VLCPlayerViewControllerViewModel{viewers, nullptr, navigation, site}));
    navigation->requestNavigation(clip());
    // Recording waits until the file really plays, so it cannot be checked straight after the
    // request.
    ASSERT_TRUE(runMainQueueUntil([&] { return site->selectedNavigationFullURL().has_value(); }, 20'000));
    EXPECT_EQ(site->selectedNavigationFullURL(), platform::Url::fileUrl(folder.filePath("clip.mp4")));
    EXPECT_TRUE(player.unplayableMessageLabel()->isHidden());
}
