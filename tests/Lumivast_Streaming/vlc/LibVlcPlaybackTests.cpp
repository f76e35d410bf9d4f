#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"
#include "Lumivast_Streaming/fakes/RecordingPlayerDelegate.h"
#include "Lumivast_Streaming/vlc/LibVlcPlayer.h"
#include "Lumivast_Streaming/vlc/Library.h"
#include "Lumivast_Streaming/vlc/VideoView.h"
#include "support/EventLoop.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using lumivast::VideoViewWrapperView;
using lumivast::VLCMediaPlayerAdapter;
using lumivast::platform::Url;
using lumivast::test::RecordingPlayerDelegate;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;
namespace vlc = lumivast::vlc;

namespace {

// Real libVLC, real files: a video made with ffmpeg's test source, played without a screen
// or a sound card.
class LibVlcPlayback : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        videoPath = folder.filePath("test source.mp4");
        const QString failure = lumivast::test::makeTestVideo(
            videoPath, {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25", "-f", "lavfi", "-i",
                        "sine=duration=3", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

        library = vlc::Library::make({"--vout=vdummy", "--aout=adummy", "--play-and-pause", "--no-video-title-show"});
        ASSERT_NE(library, nullptr);
    }

    std::unique_ptr<VLCMediaPlayerAdapter> makeAdapter(VideoViewWrapperView& view)
    {
        return std::make_unique<VLCMediaPlayerAdapter>(&view, vlc::LibVlcPlayer::make(library, view.wrappedVideoView()));
    }

    QTemporaryDir folder;
    QString videoPath;
    std::shared_ptr<vlc::Library> library;
};

TEST_F(LibVlcPlayback, playsAVideoToItsEndAndReportsOnTheMainThread)
{
    VideoViewWrapperView view(QRect(0, 0, 640, 360));
    std::unique_ptr<VLCMediaPlayerAdapter> adapter = makeAdapter(view);
    ASSERT_NE(adapter->adapatedVLCMediaPlayer(), nullptr);
    RecordingPlayerDelegate delegate;
    QSet<QString> times;
    QSet<QString> remainingTimes;
    float furthestPosition = 0.0f;
    delegate.onCall = [&](const QString& call) {
        if (call != "time")
            return;
        times.insert(adapter->time());
        remainingTimes.insert(adapter->remainingTime());
        furthestPosition = std::max(furthestPosition, adapter->position());
    };
    adapter->setDelegate(delegate.weakReference());

    adapter->loadMedia(Url::fileUrl(videoPath));
    ASSERT_TRUE(runMainQueueUntil([&] { return delegate.calls.contains("end"); }, 30'000)) << delegate.calls.join(' ').toStdString();

    EXPECT_EQ(delegate.callsOffMainThread, 0);
    EXPECT_EQ(delegate.calls.count("end"), 1);
    const qsizetype end = delegate.calls.indexOf("end");
    ASSERT_LT(end + 1, delegate.calls.size());
    EXPECT_EQ(delegate.calls[end + 1], "state");
    EXPECT_GE(delegate.calls.count("time"), 3);
    // The clock moved on during playback, and the time left with it.
    EXPECT_TRUE(times.contains("00:01") || times.contains("00:02")) << QStringList(times.values()).join(' ').toStdString();
    EXPECT_GE(remainingTimes.size(), 2);
    EXPECT_GT(furthestPosition, 0.5f);

    // Paused on the last frame.
    EXPECT_FALSE(adapter->isPlaying());
    EXPECT_EQ(adapter->remainingTime(), "00:00");
    EXPECT_EQ(adapter->adapatedVLCMediaPlayer()->state(), vlc::PlayerState::paused);
    // The 4:3 picture was fitted into the 16:9 view.
    EXPECT_EQ(view.wrappedVideoView()->geometry(), QRect(80, 0, 480, 360));
    // And it reached the view, without a window of the display server: the last frame, in colour.
    const QImage picture = view.wrappedVideoView()->frames()->latest();
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_NE(picture.pixelColor(160, 120), QColor(Qt::black));
    const QImage shown = view.wrappedVideoView()->grab().toImage();
    EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::black));
}

TEST_F(LibVlcPlayback, anAdapterReleasedWhilePlayingStopsAndHearsNothingMore)
{
    VideoViewWrapperView view(QRect(0, 0, 320, 240));
    std::unique_ptr<VLCMediaPlayerAdapter> adapter = makeAdapter(view);
    RecordingPlayerDelegate delegate;
    adapter->setDelegate(delegate.weakReference());
    adapter->loadMedia(Url::fileUrl(videoPath));
    ASSERT_TRUE(runMainQueueUntil([&] { return delegate.calls.contains("time") && adapter->isPlaying(); }, 30'000));

    // Reports queued by libVLC's threads may still wait on the main queue.
    adapter.reset();
    const qsizetype heard = delegate.calls.size();
    runMainQueueFor(300);
    EXPECT_EQ(delegate.calls.size(), heard);
    EXPECT_EQ(view.delegate().get(), nullptr);
}

// The program's own players, as a window makes them: the libVLC instance they share (its
// plug-ins and codec libraries) lives as long as one of them does, also while a playing one
// stops in the background, and a later player gets a working instance again.
TEST_F(LibVlcPlayback, theProgramsInstanceGoesWithItsLastPlayerAndComesBackForTheNext)
{
    VideoViewWrapperView view(QRect(0, 0, 320, 240));
    auto first = std::make_unique<VLCMediaPlayerAdapter>(&view);
    ASSERT_NE(first->adapatedVLCMediaPlayer(), nullptr);
    const std::weak_ptr<vlc::Library> shared = vlc::Library::shared();
    ASSERT_FALSE(shared.expired());
    VideoViewWrapperView otherView(QRect(0, 0, 320, 240));
    auto second = std::make_unique<VLCMediaPlayerAdapter>(&otherView);
    EXPECT_EQ(vlc::Library::shared(), shared.lock()) << "a second player made its own instance";

    RecordingPlayerDelegate delegate;
    first->setDelegate(delegate.weakReference());
    first->loadMedia(Url::fileUrl(videoPath));
    ASSERT_TRUE(runMainQueueUntil([&] { return delegate.calls.contains("time") && first->isPlaying(); }, 30'000));
    second.reset();
    EXPECT_FALSE(shared.expired()) << "the instance went while a player still used it";
    first.reset();
    EXPECT_TRUE(runMainQueueUntil([&] { return shared.expired(); }, 20'000))
        << "the instance outlived every player";

    VideoViewWrapperView laterView(QRect(0, 0, 320, 240));
    auto later = std::make_unique<VLCMediaPlayerAdapter>(&laterView);
    ASSERT_NE(later->adapatedVLCMediaPlayer(), nullptr);
    RecordingPlayerDelegate laterDelegate;
    later->setDelegate(laterDelegate.weakReference());
    later->loadMedia(Url::fileUrl(videoPath));
    EXPECT_TRUE(runMainQueueUntil([&] { return laterDelegate.calls.contains("time") && later->isPlaying(); }, 30'000))
        << laterDelegate.calls.join(' ').toStdString();
}

TEST_F(LibVlcPlayback, jumpsStayWithinTheMedium)
{
    VideoViewWrapperView view(QRect(0, 0, 320, 240));
    std::unique_ptr<VLCMediaPlayerAdapter> adapter = makeAdapter(view);
    vlc::Player* player = adapter->adapatedVLCMediaPlayer();
    adapter->loadMedia(Url::fileUrl(videoPath));
    ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying() && player->remainingTime(); }, 30'000));
    adapter->pause();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->state() == vlc::PlayerState::paused; }, 10'000));

    // Far back: at the start, not before it.
    player->jumpBackward(3'600);
    ASSERT_TRUE(runMainQueueUntil([&] { return player->time() && player->time()->milliseconds() < 300; }, 10'000))
        << player->time().value_or(vlc::Time(-1)).milliseconds();
    // Far forward through the adapter: one second before the end (3 s long: about 2 s in).
    adapter->forward(3'600);
    ASSERT_TRUE(runMainQueueUntil([&] { return player->time() && player->time()->milliseconds() >= 1'500; }, 10'000))
        << player->time().value_or(vlc::Time(-1)).milliseconds();
    EXPECT_LE(player->time()->milliseconds(), 2'600);
}

// Keeps libVLC's video output waiting on the pictures' memory for a while, as a slow display
// or disk keeps it from closing.
class HeldPictures {
public:
    explicit HeldPictures(std::shared_ptr<vlc::VideoFrames> frames, int milliseconds)
        : m_thread([frames = std::move(frames), milliseconds, this] {
              void* planes[1] = {};
              vlc::VideoFrames::lock(frames.get(), planes);
              m_held = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
              vlc::VideoFrames::unlock(frames.get(), nullptr, planes);
          })
    {
        while (!m_held)
            std::this_thread::yield();
    }
    ~HeldPictures() { m_thread.join(); }

private:
    std::atomic<bool> m_held = false;
    std::thread m_thread;
};

TEST_F(LibVlcPlayback, endingAPlaybackNeverWaitsForLibVlcsThreads)
{
    const QString other = folder.filePath("other.mp4");
    const QString failure = lumivast::test::makeTestVideo(
        other, {"-f", "lavfi", "-i", "testsrc=duration=3:size=160x120:rate=25", "-c:v", "mpeg4"});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const struct {
        const char* how;
        std::function<void(std::unique_ptr<vlc::LibVlcPlayer>&)> end;
    } rows[] = {
        {"stopped", [](auto& player) { player->stop(); }},
        {"given another file", [&](auto& player) { player->setMedia(Url::fileUrl(other)); }},
        {"released", [](auto& player) { player.reset(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        vlc::VideoView view(QRect(0, 0, 320, 240), vlc::VideoView::Output::memory);
        std::unique_ptr<vlc::LibVlcPlayer> player = vlc::LibVlcPlayer::make(library, &view);
        ASSERT_NE(player, nullptr);
        player->setMedia(Url::fileUrl(videoPath));
        player->play();
        const std::shared_ptr<vlc::VideoFrames> first = view.frames();
        ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying() && !first->latest().isNull(); }, 20'000));

        QElapsedTimer ending;
        {
            HeldPictures held(first, 1'500);
            ending.start();
            row.end(player);
            EXPECT_LT(ending.elapsed(), 500) << "the main thread waited for libVLC";
        }
        if (!player)
            continue;
        // The player goes on with new pictures of its own, the old ones left to the output that
        // was closing.
        EXPECT_NE(view.frames(), first);
        player->play();
        ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying() && !view.frames()->latest().isNull(); }, 20'000));
        // Of the file it plays now (libVLC may decode a few lines more than it shows).
        EXPECT_EQ(view.frames()->latest().width(), row.how == QLatin1String("stopped") ? 320 : 160);
    }
}

// A top-level window whose native windows can be destroyed and made again while its widgets
// live on, as Qt does when a window is recreated.
class RecreatableWindow : public QWidget {
public:
    using QWidget::create;
    using QWidget::destroy;
};

// A library that shows no picture: a player given a native window replaces the video output
// it was told to use with one for that window, which the offscreen platform cannot show.
std::shared_ptr<vlc::Library> withoutPictures()
{
    return vlc::Library::make({"--no-video", "--aout=adummy", "--play-and-pause"});
}

TEST_F(LibVlcPlayback, aPlayerDrawingIntoANativeWindowStopsBeforeTheWindowGoes)
{
    library = withoutPictures();
    auto window = std::make_unique<QWidget>();
    window->resize(320, 240);
    auto* view = new vlc::VideoView(QRect(0, 0, 320, 240), vlc::VideoView::Output::nativeWindow, window.get());
    window->show();
    std::unique_ptr<vlc::LibVlcPlayer> player = vlc::LibVlcPlayer::make(library, view);
    ASSERT_NE(player, nullptr);
    // No pictures through memory: libVLC has the view's window.
    EXPECT_EQ(view->frames(), nullptr);
    EXPECT_NE(view->drawable(), WId(0));
    player->setMedia(Url::fileUrl(videoPath));
    player->play();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying() && player->time(); }, 20'000));

    std::optional<vlc::PlayerState> stateAsItWent;
    bool windowThereStill = false;
    QObject::connect(view, &vlc::VideoView::drawableAboutToGo, [&] {
        stateAsItWent = player->state();
        windowThereStill = view->windowHandle() && view->windowHandle()->handle();
    });
    window.reset();

    ASSERT_TRUE(stateAsItWent.has_value());
    EXPECT_EQ(*stateAsItWent, vlc::PlayerState::stopped);
    EXPECT_TRUE(windowThereStill);
}

TEST_F(LibVlcPlayback, aPlaybackWhoseNativeWindowWasMadeAgainGoesOnWhereItWas)
{
    library = withoutPictures();
    const QString longer = folder.filePath("longer.mp4");
    const QString failure = lumivast::test::makeTestVideo(
        longer, {"-f", "lavfi", "-i", "testsrc=duration=10:size=160x120:rate=25", "-f", "lavfi", "-i", "sine=duration=10",
                 "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    RecreatableWindow window;
    window.resize(320, 240);
    auto* view = new vlc::VideoView(QRect(0, 0, 320, 240), vlc::VideoView::Output::nativeWindow, &window);
    window.show();
    std::unique_ptr<vlc::LibVlcPlayer> player = vlc::LibVlcPlayer::make(library, view);
    player->setMedia(Url::fileUrl(longer));
    player->play();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying() && player->time() && player->time()->milliseconds() >= 3'000; },
                                  20'000));
    const WId first = view->drawable();
    QList<WId> handedOver;
    QObject::connect(view, &vlc::VideoView::drawableChanged, [&](WId drawable) { handedOver.append(drawable); });

    window.destroy();
    EXPECT_EQ(player->state(), vlc::PlayerState::stopped);
    window.create();
    window.show();

    ASSERT_TRUE(runMainQueueUntil([&] { return !handedOver.isEmpty(); }, 5'000));
    EXPECT_EQ(handedOver, QList<WId>{view->drawable()});
    EXPECT_NE(view->drawable(), first);
    // Playing again, from about where it was: sooner than from the start, which takes 2.8 s.
    ASSERT_TRUE(runMainQueueUntil([&] { return player->isPlaying(); }, 20'000));
    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->time() && player->time()->milliseconds() >= 2'800; }, 20'000));
    EXPECT_LT(playing.elapsed(), 2'000);
}

} // namespace
