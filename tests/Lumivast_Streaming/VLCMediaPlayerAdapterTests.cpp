/*
 * Drives the media player adapter against a fake player and checks both directions of its traffic.
 * Commands go down through the adapter and appear as entries in the fake's log. Notifications go
 * up: the fake sends a state or time change, and a recording delegate lists what the adapter made
 * of it. Many tests are tables in which a row sets the fake's state or times and gives the exact
 * list expected, so an extra call fails as surely as a missing one. Time left is written as a
 * negative number, so -12'500 means 12.5 seconds to go.
 */
#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"
#include "Lumivast_Streaming/fakes/FakePlayer.h"
#include "Lumivast_Streaming/fakes/RecordingPlayerDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <cmath>
#include <limits>
#include <memory>

using lumivast::ContentSetting;
using lumivast::VideoViewWrapperView;
using lumivast::VLCMediaPlayerAdapter;
using lumivast::platform::Url;
using lumivast::test::FakePlayer;
using lumivast::test::RecordingPlayerDelegate;
using lumivast::vlc::PlayerState;
using lumivast::vlc::Time;

namespace {

// An adapter over a fake player and the player's log.
struct Fixture {
    // The raw pointer and the log are taken before the move, because afterwards the adapter owns
    // the player and the local pointer is empty.
    Fixture()
    {
        auto made = std::make_unique<FakePlayer>();
        player = made.get();
        log = player->log();
        adapter = std::make_unique<VLCMediaPlayerAdapter>(&view, std::move(made));
        adapter->setDelegate(delegate.weakReference());
    }

    VideoViewWrapperView view{QRect(0, 0, 1000, 800)};
    FakePlayer* player = nullptr;
    // Shared with the player so that it can still be read once the adapter has released the
    // player; the "released" entry is checked that way.
    std::shared_ptr<QStringList> log;
    RecordingPlayerDelegate delegate;
    // Declared last and so destroyed first, while the view, the log and the delegate it works with
    // still exist.
    std::unique_ptr<VLCMediaPlayerAdapter> adapter;
};

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// A jump that would reach too far is cut to one second before the end: 12,500 ms left less 1,000
// leaves 11 whole seconds. With 1,500 ms left the same sum gives 0 whole seconds, and no jump is
// sent at all. A request equal to the time left also expects no call.
TEST(VLCMediaPlayerAdapter, jumpsForwardButNeverPastOrBeforeTheLastSecond)
{
    const struct {
        const char* name;
        std::int32_t seconds;
        // An empty value leaves the fake's time unset, which is how a row says that the time is
        // unknown.
        std::optional<qint64> remainingMs;
        QStringList expected;
    } cases[] = {
        {"more than asked left", 30, -95'000, {"jumpForward 30"}},
        {"fewer left: to the last second", 30, -12'500, {"jumpForward 11"}},
        {"exactly as many left", 30, -30'000, {}},
        {"under one second left", 30, -800, {}},
        {"under two seconds left", 30, -1'500, {}},
        {"no time left known", 30, std::nullopt, {}},
        // N × 1000 needs 64 bits.
        {"the largest jump", kInt32Max, -3'600'000, {"jumpForward 3599"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per row keeps the log free of entries from earlier rows.
        Fixture f;
        if (c.remainingMs)
            f.player->remaining = Time(*c.remainingMs);
        f.adapter->forward(c.seconds);
        EXPECT_EQ(*f.log, c.expected);
    }
}

// Going back further than has been played is not cut to the start but becomes the player's own
// short jump: 10 seconds asked with 4,000 ms played gives shortJumpBackward. Equal times expect no
// call, and neither does an unknown time.
TEST(VLCMediaPlayerAdapter, rewindsByTheSecondsOrTheShortJumpWhenFewerHavePlayed)
{
    const struct {
        const char* name;
        std::int32_t seconds;
        std::optional<qint64> elapsedMs;
        QStringList expected;
    } cases[] = {
        {"more played than asked", 10, 25'000, {"jumpBackward 10"}},
        {"fewer played", 10, 4'000, {"shortJumpBackward"}},
        {"exactly as many played", 10, 10'000, {}},
        {"no time known", 10, std::nullopt, {}},
        // With 32-bit milliseconds N × 1000 would wrap to a negative time and jump back.
        {"the largest jump", kInt32Max, 3'600'000, {"shortJumpBackward"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.elapsedMs)
            f.player->elapsed = Time(*c.elapsedMs);
        f.adapter->rewind(c.seconds);
        EXPECT_EQ(*f.log, c.expected);
    }
}

// Position 1.0 is turned into a forward jump that stops a second short: 95,400 ms left gives
// jumpForward 94. Values below 1.0 go to the player as they are, even 0.999. Without a known time
// left the end cannot be worked out, so nothing is sent, and a NaN is dropped too.
TEST(VLCMediaPlayerAdapter, setsThePositionExceptThatTheEndMeansTheLastSecond)
{
    const struct {
        const char* name;
        float position;
        std::optional<qint64> remainingMs;
        QStringList expected;
    } cases[] = {
        {"a fraction", 0.999f, -95'400, {"setPosition 0.999"}},
        {"the start", 0.0f, -95'400, {"setPosition 0"}},
        {"the end", 1.0f, -95'400, {"jumpForward 94"}},
        {"the end, under one second left", 1.0f, -800, {}},
        {"the end, no time left known", 1.0f, std::nullopt, {}},
        {"not a number", std::nanf(""), -95'400, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.remainingMs)
            f.player->remaining = Time(*c.remainingMs);
        f.adapter->setPostion(c.position);
        EXPECT_EQ(*f.log, c.expected);
    }
}

TEST(VLCMediaPlayerAdapter, passesControlsAndPictureAdjustmentsOn)
{
    Fixture f;
    f.adapter->loadMedia(Url::fileUrl("/videos/a b.mp4"));
    f.adapter->pause();
    f.adapter->play();
    f.adapter->stop();
    f.adapter->setVolume(150);
    f.adapter->setValue(1.5, ContentSetting::brightness);
    f.adapter->setValue(0.25, ContentSetting::saturation);
    f.adapter->setValue(2.0, ContentSetting::contrast);
    f.adapter->setValue(0.5, ContentSetting::alpha);
    f.adapter->setValue(0.5, ContentSetting::currentVideoVolume);
    // Loading alone accounts for the first three entries: the old medium is stopped, the new one
    // set and playback started. The volume of 150 arrives unchanged, while alpha and
    // currentVideoVolume leave no entry because the adapter does not pass them to the player.
    EXPECT_EQ(*f.log, (QStringList{"stop", "setMedia file:///videos/a%20b.mp4", "play", "pause", "play", "stop",
                                   "volume 150", "brightness 1.5", "saturation 0.25", "contrast 2"}));
}

TEST(VLCMediaPlayerAdapter, readsTheTimesAsTextAndIsEmptyWithoutThem)
{
    Fixture f;
    EXPECT_EQ(f.adapter->time(), "");
    EXPECT_EQ(f.adapter->remainingTime(), "");
    // 65,000 ms reads as 01:05. The remaining -30,500 ms keeps its sign and loses the half second,
    // giving -00:30.
    f.player->elapsed = Time(65'000);
    f.player->remaining = Time(-30'500);
    f.player->currentPosition = 0.75f;
    f.player->playing = true;
    EXPECT_EQ(f.adapter->time(), "01:05");
    EXPECT_EQ(f.adapter->remainingTime(), "-00:30");
    EXPECT_FLOAT_EQ(f.adapter->position(), 0.75f);
    EXPECT_TRUE(f.adapter->isPlaying());
}

TEST(VLCMediaPlayerAdapter, withoutAPlayerAnswersDefaultsAndIgnoresControls)
{
    QWidget notAWrapper;
    // Both arguments are unusable here: the widget is not a wrapper view, so the adapter keeps no
    // view, and there is no player.
    VLCMediaPlayerAdapter adapter(&notAWrapper, nullptr);
    EXPECT_EQ(adapter.videoViewWrapperView(), nullptr);
    EXPECT_FALSE(adapter.isPlaying());
    EXPECT_EQ(adapter.time(), "");
    EXPECT_EQ(adapter.remainingTime(), "");
    EXPECT_EQ(adapter.position(), 0.0f);
    // These calls have no expectations after them; the test passes if they return without touching
    // the absent player.
    adapter.loadMedia(Url::fileUrl("/a.mp4"));
    adapter.play();
    adapter.setPostion(1.0f);
    adapter.forward(10);
    adapter.rewind(10);
    adapter.setValue(2.0, ContentSetting::contrast);
    adapter.setVolume(10);
}

// The end needs two things together: the paused state and less than a second left. So -40 ms
// reports it and -1,000 ms does not, and the ended state alone does not count. The order in the
// list matters too, as "end" must come before "state".
TEST(VLCMediaPlayerAdapter, reportsTheEndOnlyWhenPausedWithNothingLeftAndBeforeTheStateChange)
{
    const struct {
        const char* name;
        PlayerState state;
        std::optional<qint64> remainingMs;
        QStringList expected;
    } cases[] = {
        {"paused on the last frame", PlayerState::paused, -40, {"end", "state"}},
        {"paused with a second left", PlayerState::paused, -1'000, {"state"}},
        {"paused, no time left known", PlayerState::paused, std::nullopt, {"state"}},
        {"stopped at the end without pausing", PlayerState::ended, 0, {"state"}},
        {"playing with nothing left", PlayerState::playing, 0, {"state"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.player->playerState = c.state;
        if (c.remainingMs)
            f.player->remaining = Time(*c.remainingMs);
        f.player->sendStateChanged();
        EXPECT_EQ(f.delegate.calls, c.expected);
        // The delegate receives the library's own notification.
        EXPECT_EQ(f.delegate.notifications.last().name, "MediaPlayerStateChanged");
        EXPECT_EQ(f.delegate.notifications.last().object, static_cast<const void*>(f.player));
    }
}

TEST(VLCMediaPlayerAdapter, relaysNothingForANotificationWithoutAPlayer)
{
    Fixture f;
    // The adapter's own player is put in the state that would report an end, so a fallback to it
    // when the notification names no player would show up in the delegate's calls.
    f.player->playerState = PlayerState::paused;
    f.player->remaining = Time(0);
    // The adapter hears the layer as its player's delegate.
    lumivast::vlc::PlayerDelegate* delegateOfLayer = f.player->delegate();
    ASSERT_NE(delegateOfLayer, nullptr);

    QObject notAPlayer;
    delegateOfLayer->mediaPlayerStateChanged({"MediaPlayerStateChanged", &notAPlayer});
    delegateOfLayer->mediaPlayerStateChanged({"MediaPlayerStateChanged", nullptr});
    EXPECT_TRUE(f.delegate.calls.isEmpty());

    // Another player of the layer counts: its own state decides.
    FakePlayer other;
    other.playerState = PlayerState::paused;
    other.remaining = Time(-10);
    delegateOfLayer->mediaPlayerStateChanged({"MediaPlayerStateChanged", &other});
    EXPECT_EQ(f.delegate.calls, (QStringList{"end", "state"}));
}

TEST(VLCMediaPlayerAdapter, relaysTimeChangesAndSkipsADelegateThatIsGone)
{
    Fixture f;
    f.player->sendTimeChanged();
    EXPECT_EQ(f.delegate.calls, QStringList{"time"});
    EXPECT_EQ(f.delegate.notifications.last().name, "MediaPlayerTimeChanged");

    // A delegate that goes when it hears the end misses the state change, silently.
    auto leaving = std::make_unique<RecordingPlayerDelegate>();
    // The first call this delegate hears is the end, so it is destroyed between the two messages
    // of a single state change. The adapter therefore has to look at its weak reference again
    // before sending the second.
    leaving->onCall = [&](const QString&) { leaving.reset(); };
    f.adapter->setDelegate(leaving->weakReference());
    f.player->playerState = PlayerState::paused;
    f.player->remaining = Time(0);
    f.player->sendStateChanged();
    EXPECT_EQ(leaving, nullptr);
    EXPECT_FALSE(f.adapter->delegate());

    // Both notices now meet an empty weak reference, and the test passes if they are simply
    // dropped.
    f.player->sendStateChanged();
    f.player->sendTimeChanged();
}

TEST(VLCMediaPlayerAdapter, stopsAPlayingPlayerBeforeReleasingIt)
{
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing);
        Fixture f;
        f.player->playing = playing;
        // This destroys the player as well, so f.player must not be used from here on; the shared
        // log is what remains to be read.
        f.adapter.reset();
        EXPECT_EQ(*f.log, (playing ? QStringList{"stop", "released"} : QStringList{"released"}));
        // The view outlives the adapter, and its weak reference to it must have become empty.
        EXPECT_FALSE(f.view.delegate());
    }
}

TEST(VLCMediaPlayerAdapter, andItsViewReferToEachOtherWeakly)
{
    Fixture f;
    EXPECT_EQ(f.adapter->videoViewWrapperView(), &f.view);
    ASSERT_TRUE(f.view.delegate());
    EXPECT_EQ(f.view.delegate().get()->videoPlayer(), f.player);
    EXPECT_EQ(f.adapter->adapatedVLCMediaPlayer(), f.player);

    auto view = std::make_unique<VideoViewWrapperView>(QRect(0, 0, 10, 10));
    VLCMediaPlayerAdapter adapter(view.get(), std::make_unique<FakePlayer>());
    // The view goes first here, the reverse of the fixture's order, so the adapter must notice
    // that its view is gone.
    view.reset();
    EXPECT_EQ(adapter.videoViewWrapperView(), nullptr);
    // A state change without the view still reaches the delegate.
    RecordingPlayerDelegate delegate;
    adapter.setDelegate(delegate.weakReference());
    static_cast<FakePlayer*>(adapter.adapatedVLCMediaPlayer())->sendStateChanged();
    EXPECT_EQ(delegate.calls, QStringList{"state"});
}

} // namespace

// A failure is told when a loaded medium reaches an error, its end or a pause nobody asked for
// before any time change arrived. An error followed by the ended state still counts once, and
// loading again allows another report, hence 2 in the last row.
TEST(VLCMediaPlayerAdapter, tellsOnceOfAMediumThatEndsOrStopsBeforeItsTimeMoved)
{
    using Step = std::function<void(Fixture&)>;
    const Step load = [](Fixture& f) { f.adapter->loadMedia(Url::fileUrl("/films/clip.mp4")); };
    const auto state = [](PlayerState reached) {
        // The state is captured by value because the step runs later, from the table, when this
        // call's parameter no longer exists.
        return Step([reached](Fixture& f) {
            f.player->playerState = reached;
            f.player->sendStateChanged();
        });
    };
    const Step timeMoves = [](Fixture& f) {
        // Even 40 ms of progress counts as having played, so a later pause or error is no longer a
        // failed start.
        f.player->elapsed = Time(40);
        f.player->sendTimeChanged();
    };
    // Asking through the adapter lets it tell this pause from one the player reaches by itself;
    // the state that follows is the same in both rows.
    const Step pauseAsked = [](Fixture& f) { f.adapter->pause(); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        int failures;
    } cases[] = {
        {"libVLC's error", {load, state(PlayerState::opening), state(PlayerState::error), state(PlayerState::ended)}, 1},
        {"opened, nothing decoded: paused at its end", {load, state(PlayerState::playing), state(PlayerState::paused)}, 1},
        {"ended at once", {load, state(PlayerState::ended)}, 1},
        {"paused by the user before its first picture", {load, state(PlayerState::playing), pauseAsked, state(PlayerState::paused)}, 0},
        {"played, then paused at its end", {load, state(PlayerState::playing), timeMoves, state(PlayerState::paused)}, 0},
        {"played, then an error", {load, timeMoves, state(PlayerState::error)}, 0},
        {"no medium loaded", {state(PlayerState::error)}, 0},
        {"failed, then loaded again and failed again", {load, state(PlayerState::error), load, state(PlayerState::error)}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const Step& step : c.steps)
            step(f);
        EXPECT_EQ(f.delegate.calls.count("failed"), c.failures) << f.delegate.calls.join(' ').toStdString();
    }
}
