/*
 * Drives a real player view controller and its overlay against a recording media service, and
 * compares the commands sent, the state shown and what reaches the window's services. The fixture
 * puts the recording service into the global container, builds a view model from its own service
 * objects and forwards navigation requests to the player. A test then clicks, types or posts, and
 * calls the player's report methods by hand, since the recording player reports nothing by itself.
 * File access starts on another thread and fades take time, so such results are awaited by running
 * the main queue.
 */
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "RecordingMediaService.h"
#include "support/CapturedOutput.h"
#include "support/EventLoop.h"
#include "support/FileDialogs.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"
#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

using namespace lumivast;
using test::RecordingMediaPlayer;
using test::RecordingMediaService;
using test::runMainQueue;
using test::whenThePanelShows;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// A file whose access is written down in a shared list.
class RecordingAccessor final : public LocalFileAccessor {
public:
    RecordingAccessor(QString name, QStringList& log) : m_name(std::move(name)), m_log(log) {}

    // The folder need not exist, as the recording player notes just the last part of the path.
    platform::Url url() const override { return platform::Url::fileUrl(QStringLiteral("/films/") + m_name); }
    std::optional<platform::Url> folder() const override { return std::nullopt; }
    platform::Url startAccessing() override
    {
        // Runs on the thread that starts the access, so a test waits until the player has taken
        // the file before it reads the list.
        m_log << QStringLiteral("start ") + m_name;
        return url();
    }
    void stopAccessing() override { m_log << QStringLiteral("stop ") + m_name; }

private:
    QString m_name;
    QStringList& m_log;
};

// The services are shared between a test and the view model it gives the player: a setting changed
// through a member reaches the player, and a selection the player makes can be read back here. A
// new fixture is built for each test, so the recorded calls and accesses start out empty.
class PlayerScreen : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads the media member at the time of the lookup, not at the time of this
        // definition.
        mainContainer().transientScope()->define<MediaService>([this](di::Resolver&) { return media; });
        // The window content selects the player's tab before the player hears of the file.
        site->setActiveTab(SiteServiceTab::videoPlayer);
    }
    void TearDown() override
    {
        // The container outlives the fixture, and the definition from SetUp captures this.
        // Replacing it keeps a later lookup from reaching into a destroyed fixture.
        mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
    }

    std::shared_ptr<VLCPlayerViewControllerViewModel> viewModel() const
    {
        // Takes the services the members hold at this moment. A test that replaces navigation or
        // site has to do so before the call, or the player works with the earlier ones.
        return std::make_shared<VLCPlayerViewControllerViewModel>(
            VLCPlayerViewControllerViewModel{viewers, settings, navigation, site});
    }
    // The media service the test left in the container: the recording one, or none.
    static std::shared_ptr<MediaService> installedMediaService() { return OptionalRequirement<MediaService>().get(); }
    // Builds the request without starting the access; that happens when a player takes the file.
    Navigation file(const QString& name) { return Navigation::localFile(std::make_shared<RecordingAccessor>(name, access)); }
    // Asks the window for a file and waits for the player to take it: access starts on a thread
    // of its own.
    void requestFile(VLCPlayerViewController& player, const QString& name)
    {
        navigation->requestNavigation(file(name));
        // Compares the name as well, because localFileURL already has a value when another file
        // was taken before. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(runMainQueueUntil([&] { return player.localFileURL() && player.localFileURL()->lastPathComponent() == name; }));
    }

    // As the window's content does with its player.
    void handRequestsTo(VLCPlayerViewController& player)
    {
        // The navigation service belongs to the fixture and outlives the player of a test. The
        // QPointer turns null when the player is destroyed, so a request that comes later is
        // dropped instead of reaching a dead object.
        navigation->setNavigationHandler([handedTo = QPointer<VLCPlayerViewController>(&player)](const Navigation& requested) {
            if (handedTo)
                handedTo->navigationRequested(requested);
        });
    }

    // A shown player with its services.
    std::unique_ptr<VLCPlayerViewController> shownPlayer(int width = 640)
    {
        // The services are handed over before show, because showing loads the view, and that is
        // when the media player is made. The default width of 640 gives the regular overlay, and
        // the height of 360 is the one the expected overlay positions are worked out from.
        auto player = std::make_unique<VLCPlayerViewController>();
        player->setMediaService(installedMediaService());
        player->setViewModel(viewModel());
        handRequestsTo(*player);
        player->resize(width, 360);
        player->show();
        return player;
    }

    std::shared_ptr<RecordingMediaService> media = std::make_shared<RecordingMediaService>();
    std::shared_ptr<BaseContentViewService> viewers = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BaseContentSettingService> settings = std::make_shared<BaseContentSettingService>();
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    // Declared after viewers, which its initializer uses; members are initialized in the order of
    // their declaration.
    std::shared_ptr<BaseSiteService> site = std::make_shared<BaseSiteService>(viewers);
    QStringList access;
    test::CapturedOutput output;
};

const QString cantLoad = QStringLiteral("Can't load url in VLC media viewer");

} // namespace

// The request is made before the player exists, and no handler is installed, so the player can
// learn of it just by looking at the navigation service when it gets the view model.
TEST_F(PlayerScreen, theWindowsRequestWhenTheServicesArriveIsTakenOrRefused)
{
    struct Row {
        const char* name;
        std::optional<Navigation> requested;
        QStringList access;
        QStringList output;
        bool selected;
    };
    const std::vector<Row> rows{
        // Recorded only once its playback runs.
        {"a file", file("a.mp4"), {"start a.mp4"}, {}, false},
        {"a site", Navigation::site(*platform::Url::fromString("https://a.example/"), true), {}, {cantLoad}, false},
        {"a page of the program", Navigation::local(*platform::Url::fromString("lumivast://home")), {}, {cantLoad}, false},
        {"nothing", std::nullopt, {}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // New services for the row, since the navigation service remembers its last request and
        // the site service its selection. With the old ones the row that asks for nothing would
        // still find the page requested before it.
        navigation = std::make_shared<BaseNavigationService>();
        site = std::make_shared<BaseSiteService>(viewers);
        site->setActiveTab(SiteServiceTab::videoPlayer);
        access.clear();
        output.clear();
        if (row.requested)
            navigation->requestNavigation(*row.requested);
        VLCPlayerViewController player;
        player.setMediaService(installedMediaService());
        player.setViewModel(viewModel());
        // A file has to be waited for because its access starts on another thread. The refused
        // rows are finished when setViewModel returns, so they are checked at once.
        if (!row.access.isEmpty())
            ASSERT_TRUE(runMainQueueUntil([&] { return player.localFileURL().has_value(); }));
        EXPECT_EQ(access, row.access);
        EXPECT_EQ(output.lines(), row.output);
        EXPECT_EQ(site->storedSelectedNavigation().has_value(), row.selected);
        // The view is not loaded: no player yet.
        EXPECT_FALSE(player.isViewLoaded());
        EXPECT_EQ(player.mediaPlayer(), nullptr);
        EXPECT_EQ(media->videoViews, 0);
    }
}

TEST_F(PlayerScreen, aFileAskedForBeforeTheViewLoadedPlaysOnceItDoes)
{
    navigation->requestNavigation(file("early.mp4"));
    VLCPlayerViewController player;
    player.setMediaService(installedMediaService());
    player.setViewModel(viewModel());
    ASSERT_TRUE(runMainQueueUntil([&] { return player.localFileURL().has_value(); }));
    EXPECT_TRUE(media->calls.isEmpty());
    EXPECT_FALSE(site->selectedNavigationFullURL()) << "recorded before it played";

    // Moved while there is no media player yet: the slider keeps the value, and it is sent as
    // setVolume 40 once the file is loaded.
    player.mediaControlsHud()->volumeSlider()->setValue(40);
    player.resize(640, 360);
    player.show();
    ASSERT_TRUE(player.mediaPlayer());
    EXPECT_EQ(media->videoViews, 1);
    // The picture settings go first, then the file, then the volume. Comparing the whole list also
    // shows that loading sends no separate play.
    EXPECT_EQ(media->calls, (QStringList{"setValue brightness 1", "setValue contrast 1", "setValue saturation 1",
                                         "loadMedia early.mp4", "setVolume 40"}));
    EXPECT_EQ(player.mediaControlsHud()->videoTimeSlider()->floatValue(), 0.0f);
    EXPECT_TRUE(player.mediaHudAutoHideTimer().isActive());
    // The video fills the area under the overlay.
    EXPECT_EQ(player.videoView()->parentWidget(), player.videoContainerView());
    EXPECT_EQ(player.videoView()->geometry(), player.videoContainerView()->rect());
    EXPECT_EQ(player.videoContainerView()->rect(), player.rect());
    // Among sibling widgets a later child is stacked above an earlier one, so the higher index
    // means that the overlay lies over the video.
    EXPECT_GT(player.children().indexOf(player.mediaControlsHud()), player.children().indexOf(player.videoContainerView()));

    // Its playback runs: the window's selection is the file.
    player.playerTimeDidChange({});
    EXPECT_EQ(site->selectedNavigationFullURL(), platform::Url::fileUrl("/films/early.mp4"));

    // A later show loads nothing again.
    player.hide();
    player.show();
    EXPECT_EQ(media->videoViews, 1);
    EXPECT_EQ(media->calls.count("loadMedia early.mp4"), 1);
}

TEST_F(PlayerScreen, requestsPauseWhatPlaysAndOnlyFilesReplaceIt)
{
    auto player = shownPlayer();
    ASSERT_TRUE(media->player);
    requestFile(*player, "first.mp4");
    EXPECT_EQ(access, QStringList{"start first.mp4"});
    ASSERT_TRUE(media->player->isPlaying());
    // Drops the calls made by loading, so that the next comparison sees the reaction to the site
    // request alone.
    media->calls.clear();

    navigation->requestNavigation(Navigation::site(*platform::Url::fromString("https://a.example/"), true));
    EXPECT_EQ(media->calls, QStringList{"pause"});
    EXPECT_EQ(output.lines(), QStringList{cantLoad});
    // The refused request leaves the first file in place, paused and with its access still open;
    // the access ends when the second file comes.
    EXPECT_EQ(player->localFileAccessor()->url(), platform::Url::fileUrl("/films/first.mp4"));

    // A paused player is not paused again.
    media->calls.clear();
    requestFile(*player, "second.mp4");
    // The old access is stopped before the new one starts. The volume sent after the load is 100,
    // the value the slider starts with.
    EXPECT_EQ(access, (QStringList{"start first.mp4", "stop first.mp4", "start second.mp4"}));
    EXPECT_EQ(media->calls, (QStringList{"loadMedia second.mp4", "setVolume 100"}));
    player->playerTimeDidChange({});
    EXPECT_EQ(site->selectedNavigationFullURL(), platform::Url::fileUrl("/films/second.mp4"));
    ASSERT_TRUE(site->storedSelectedNavigation() && site->storedSelectedNavigation()->asLocalFile());
    EXPECT_EQ(site->storedSelectedNavigation()->asLocalFile()->accessor->url(), platform::Url::fileUrl("/films/second.mp4"));

    // A file without an accessor is no request at all.
    media->calls.clear();
    navigation->requestNavigation(Navigation::localFile(nullptr));
    EXPECT_TRUE(media->calls.isEmpty());
}

TEST_F(PlayerScreen, brightnessContrastAndSaturationReachThePlayerInThatOrderAndNothingElseDoes)
{
    settings->setVideoBrightness(1.2);
    settings->setContrast(0.8);
    settings->setSaturation(1.5);
    auto player = shownPlayer();
    // No file was asked for, yet showing the player sends the three picture settings. loadMedia
    // and setVolume are missing because they belong to loading a file.
    EXPECT_EQ(media->calls, (QStringList{"setValue brightness 1.2", "setValue contrast 0.8", "setValue saturation 1.5"}));

    struct Row {
        const char* name;
        std::function<void()> change;
        bool reaches;
    };
    const std::vector<Row> rows{
        {"brightness", [&] { settings->setVideoBrightness(0.5); }, true},
        {"contrast", [&] { settings->setContrast(1.1); }, true},
        {"saturation", [&] { settings->setSaturation(0.2); }, true},
        {"opacity", [&] { settings->setWindowOpacity(0.6); }, false},
        {"filter mode", [&] { settings->setFilterMode(FilterMode::everything); }, false},
        {"volume", [&] { settings->setUserVideoVolume(0.3); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        media->calls.clear();
        row.change();
        runMainQueue();
        // A row that must not reach the player may still cause the picture settings to be sent
        // again. What must not appear is another kind of command, such as setVolume after the
        // user's volume has changed.
        for (const QString& call : media->calls)
            EXPECT_TRUE(call.startsWith("setValue brightness") || call.startsWith("setValue contrast") ||
                        call.startsWith("setValue saturation"))
                << call.toStdString();
        if (row.reaches) {
            // A change to one setting sends the three together: the brightness row expects
            // contrast 0.8 and saturation 1.5 from the set-up to come along. The expected numbers
            // are read back from the service, so they follow the changes made by earlier rows.
            ASSERT_EQ(media->calls.size(), 3);
            EXPECT_EQ(media->calls[0], QStringLiteral("setValue brightness %1").arg(settings->videoBrightness()));
            EXPECT_EQ(media->calls[1], QStringLiteral("setValue contrast %1").arg(settings->contrast()));
            EXPECT_EQ(media->calls[2], QStringLiteral("setValue saturation %1").arg(settings->saturation()));
        }
    }
}

TEST_F(PlayerScreen, thePlayPauseImageFollowsThePlayer)
{
    struct Row {
        const char* name;
        bool withPlayer;
        bool playing;
        QString image;
    };
    const std::vector<Row> rows{
        {"playing", true, true, "vlc_pause_button"},
        {"paused", true, false, "vlc_play_button"},
        {"no player", false, false, "vlc_play_button"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // From here on the container yields no service, so shownPlayer hands over null and the
        // view comes up without a media player. The row has to stay the last one, as the
        // definition is not put back for the rows after it.
        if (!row.withPlayer)
            mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; });
        auto player = shownPlayer();
        if (row.withPlayer) {
            ASSERT_TRUE(media->player);
            media->player->playing = row.playing;
        }
        // Counts the calls, so that one report from the player leads to exactly one call of the
        // handler.
        int heard = 0;
        ContentViewer* viewer = nullptr;
        player->onContentViewerStateChange([&](ContentViewer& reporter) {
            ++heard;
            viewer = &reporter;
            // The image is set before the viewer's handler hears the change.
            EXPECT_EQ(player->mediaControlsHud()->playPauseImageName(), row.image);
        });
        player->playerStateDidChange({});
        EXPECT_EQ(player->mediaControlsHud()->playPauseImageName(), row.image);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(viewer, player.get());
        EXPECT_FALSE(player->mediaControlsHud()->playPauseButton()->icon().isNull());
        // Without a player the overlay stays, disabled.
        EXPECT_EQ(player->mediaControlsHud()->isEnabled(), row.withPlayer);
    }
}

TEST_F(PlayerScreen, theOverlayFitsTheViewsWidth)
{
    struct Row {
        int width;
        MediaControlsHudConstraintPriority priority;
        MediaControlsHudType type;
        QRect hud;
    };
    // The overlay is 78 high and sits one margin above the lower edge of the 360 high view.
    const int bottom = 360 - VLCPlayerViewController::mediaControlsHudMargin - 78;
    // At 480 and at 1000 the overlay is 480 wide and centred: (1000 - 480) / 2 gives 260. Narrower
    // views get an overlay with 20 free on both sides, so 479 gives 439, and at 359 it turns
    // compact as well. The pairs 480/479 and 360/359 lie on either side of the two limits.
    const std::vector<Row> rows{
        {1000, MediaControlsHudConstraintPriority::width, MediaControlsHudType::regular, {260, bottom, 480, 78}},
        {480, MediaControlsHudConstraintPriority::width, MediaControlsHudType::regular, {0, bottom, 480, 78}},
        {479, MediaControlsHudConstraintPriority::leadingTrailing, MediaControlsHudType::regular, {20, bottom, 439, 78}},
        {360, MediaControlsHudConstraintPriority::leadingTrailing, MediaControlsHudType::regular, {20, bottom, 320, 78}},
        {359, MediaControlsHudConstraintPriority::leadingTrailing, MediaControlsHudType::compact, {20, bottom, 319, 78}},
        {200, MediaControlsHudConstraintPriority::leadingTrailing, MediaControlsHudType::compact, {20, bottom, 160, 78}},
    };
    auto player = shownPlayer();
    QList<QWidget*> optional{player->mediaControlsHud()->volumeStackView(), player->mediaControlsHud()->rewindButton(), player->mediaControlsHud()->forwardButton(), player->mediaControlsHud()->localFileButton()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        player->resize(row.width, 360);
        EXPECT_EQ(player->mediaControlsConstraintPriority(), row.priority);
        EXPECT_EQ(player->mediaControlsHudType(), row.type);
        EXPECT_EQ(player->mediaControlsHud()->geometry(), row.hud);
        const bool compact = row.type == MediaControlsHudType::compact;
        // The optional controls fade, so a control has settled when it has the expected hidden
        // state and its animation is over. Waiting for both lets the next resize start from rest.
        ASSERT_TRUE(runMainQueueUntil([&] {
            return std::all_of(optional.begin(), optional.end(), [&](QWidget* control) {
                return control->isHidden() == compact && !platform::isAnimatingViewAlpha(control);
            });
        }));
        // The time and play/pause stay whatever the width.
        EXPECT_TRUE(player->mediaControlsHud()->playPauseButton()->isVisible());
        EXPECT_TRUE(player->mediaControlsHud()->videoTimeSlider()->isVisible());
        EXPECT_TRUE(player->mediaControlsHud()->currentTimeLabel()->isVisible());
        EXPECT_TRUE(player->mediaControlsHud()->remainingTimeLabel()->isVisible());
        // The overlay keeps its controls inside.
        EXPECT_TRUE(player->mediaControlsHud()->rect().contains(player->mediaControlsHud()->playPauseButton()->geometry()));
    }
}

TEST_F(PlayerScreen, theOverlayIsPicturedWideAndNarrow)
{
    auto player = shownPlayer(720);
    requestFile(*player, "clip.mp4");
    // Assigning these fields changes nothing on the screen. The time report below takes over the
    // two times and the position, and the state report sets the play/pause image.
    media->player->currentTime = "00:07";
    media->player->remaining = "-00:13";
    media->player->currentPosition = 0.35f;
    player->playerTimeDidChange({});
    player->playerStateDidChange({});
    const QDir folder(test::testArtifactsFolder("playback"));
    for (const auto& [width, name] : {std::pair{720, "player-overlay-wide.png"}, std::pair{320, "player-overlay-narrow.png"}}) {
        player->resize(width, 360);
        // The picture is taken after the rewind button and the overlay have stopped fading, or it
        // could catch them half transparent.
        ASSERT_TRUE(runMainQueueUntil([&] { return !platform::isAnimatingViewAlpha(player->mediaControlsHud()->rewindButton()) &&
                                                    !platform::isAnimatingViewAlpha(player->mediaControlsHud()); }));
        EXPECT_TRUE(player->grab().save(folder.filePath(name)));
    }
}

TEST_F(PlayerScreen, theButtonsCommandThePlayer)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    // Hides the fixture's member of the same name: in this test media is the player, and
    // this->media is the service with the recorded calls.
    RecordingMediaPlayer& media = *this->media->player;
    struct Row {
        const char* name;
        bool playing;
        float slider;
        float position; // what the player reports afterwards
        std::function<void()> press;
        QStringList calls;
        float sliderAfter;
        bool playingAfter;
    };
    // Starting over is tied to the exact end: with the slider at 1.0 a press seeks to 0 and then
    // plays, while at 0.999 it just plays. The jump rows expect the slider to take the position
    // the player reports after the command.
    const std::vector<Row> rows{
        {"play/pause while playing", true, 0.4f, 0.4f, [&] { player->mediaControlsHud()->playPauseButton()->click(); }, {"pause"}, 0.4f, false},
        {"play/pause while paused", false, 0.4f, 0.4f, [&] { player->mediaControlsHud()->playPauseButton()->click(); }, {"play"}, 0.4f, true},
        {"play/pause at the end", false, 1.0f, 1.0f, [&] { player->mediaControlsHud()->playPauseButton()->click(); }, {"setPostion 0", "play"}, 0.0f, true},
        {"play just before the end", false, 0.999f, 0.999f, [&] { player->mediaControlsHud()->playPauseButton()->click(); }, {"play"}, 0.999f, true},
        {"rewind", true, 0.5f, 0.25f, [&] { player->mediaControlsHud()->rewindButton()->click(); }, {"rewind 10"}, 0.25f, true},
        {"forward", true, 0.5f, 0.75f, [&] { player->mediaControlsHud()->forwardButton()->click(); }, {"forward 10"}, 0.75f, true},
        // Under a second left the player stays where it is, and so does the slider.
        {"forward near the end", true, 0.98f, 0.98f, [&] { player->mediaControlsHud()->forwardButton()->click(); }, {"forward 10"}, 0.98f, true},
        {"volume", true, 0.5f, 0.5f, [&] { player->mediaControlsHud()->volumeSlider()->setValue(30); }, {"setVolume 30"}, 0.5f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        media.playing = row.playing;
        player->mediaControlsHud()->videoTimeSlider()->setFloatValue(row.slider);
        // Set apart from the slider to show where its new value comes from. For rewind the slider
        // stands at 0.5 and the player reports 0.25, so a slider at 0.25 after the press was read
        // from the player.
        media.currentPosition = row.position;
        this->media->calls.clear();
        row.press();
        EXPECT_EQ(this->media->calls, row.calls);
        EXPECT_EQ(player->mediaControlsHud()->videoTimeSlider()->floatValue(), row.sliderAfter);
        EXPECT_EQ(media.isPlaying(), row.playingAfter);
        EXPECT_EQ(player->mediaControlsHud()->playPauseImageName(), row.playingAfter ? "vlc_pause_button" : "vlc_play_button");
    }
}

TEST_F(PlayerScreen, theTimeSliderSeeksAndAlwaysPlaysAfterADrag)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;
    VLCPlayerTimeSlider* slider = player->mediaControlsHud()->videoTimeSlider();
    const QPoint middle = slider->rect().center();
    // The last pixel inside the slider, which has to give exactly 1.0 and not a value just under
    // it.
    const QPoint end(slider->width() - 1, middle.y());

    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        media.playing = playing;
        this->media->calls.clear();
        // The two button arguments are the button that caused the event and the buttons held after
        // it. A press names the left button in both, the move below has no cause, and the release
        // has nothing held any more.
        QMouseEvent press(QEvent::MouseButtonPress, middle, slider->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        EXPECT_TRUE(slider->tracking());
        ASSERT_GE(this->media->calls.size(), 2);
        // Taking hold of the knob sends pause before the seek in both rounds, even when the player
        // is paused already. The exact position depends on the slider's width, so just the start
        // of the text is compared.
        EXPECT_EQ(this->media->calls[0], "pause");
        EXPECT_TRUE(this->media->calls[1].startsWith("setPostion 0.")) << this->media->calls[1].toStdString();

        // While the knob is held the player's time moves the labels, not the slider.
        media.currentTime = "00:03";
        media.remaining = "-00:17";
        media.currentPosition = 0.15f;
        const float held = slider->floatValue();
        player->playerTimeDidChange({});
        EXPECT_EQ(slider->floatValue(), held);
        EXPECT_EQ(player->mediaControlsHud()->currentTimeLabel()->text(), "00:03");
        EXPECT_EQ(player->mediaControlsHud()->remainingTimeLabel()->text(), "-00:17");
        // Nor does the end.
        player->playerDidReachEnd();
        EXPECT_FALSE(slider->isAnimatingFloatValue());

        // Dragged to the very end: exactly 1.0.
        QMouseEvent move(QEvent::MouseMove, end, slider->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, slider->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &release);
        EXPECT_FALSE(slider->tracking());
        EXPECT_EQ(slider->floatValue(), 1.0f);
        // Letting go seeks and then plays in both rounds, also when the drag began with a paused
        // player. The last two calls are picked from the end, because the number of seeks sent
        // during the drag is left open.
        EXPECT_EQ(this->media->calls.mid(this->media->calls.size() - 2), (QStringList{"setPostion 1", "play"}));
        EXPECT_TRUE(media.isPlaying());

        // Not held, the player's time moves the slider again.
        player->playerTimeDidChange({});
        EXPECT_EQ(slider->floatValue(), 0.15f);
    }
}

TEST_F(PlayerScreen, theEndMovesTheSliderToTheEndOnce)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    VLCPlayerTimeSlider* slider = player->mediaControlsHud()->videoTimeSlider();
    // Short of the end, so that there is a distance to animate. The second report finds the slider
    // at 1.0 already and must start no animation.
    slider->setFloatValue(0.9f);
    player->playerDidReachEnd();
    EXPECT_TRUE(slider->isAnimatingFloatValue());
    ASSERT_TRUE(runMainQueueUntil([&] { return !slider->isAnimatingFloatValue(); }, 2000));
    EXPECT_EQ(slider->floatValue(), 1.0f);
    player->playerDidReachEnd();
    EXPECT_FALSE(slider->isAnimatingFloatValue());
}

TEST_F(PlayerScreen, asTheWindowsViewerItTakesPlayPauseAndToggleOnly)
{
    auto player = shownPlayer();
    // After the set-up the viewer service holds this player. The commands below go through the
    // service, as those of a window would, and not straight to the player.
    EXPECT_EQ(viewers->contentViewer(), player.get());
    EXPECT_EQ(viewers->contentViewerType(), ContentViewerType::local);
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;
    EXPECT_EQ(player->videoContentState(), ContentViewerVideoState::playing());

    struct Row {
        const char* name;
        ContentViewerCommand command;
        bool playingBefore;
        QStringList calls;
    };
    // The first three commands are taken without a call to the media player. That holds for
    // relativeJump too, although the overlay's own buttons do jump.
    const std::vector<Row> rows{
        {"rate", ContentViewerCommand::playbackRate(2.0f), true, {}},
        {"jump", ContentViewerCommand::relativeJump(10), true, {}},
        {"zoom", ContentViewerCommand::zoom(true), true, {}},
        {"pause", ContentViewerCommand::pause(), true, {"pause"}},
        {"play", ContentViewerCommand::play(), false, {"play"}},
        {"toggle while playing", ContentViewerCommand::togglePlayPause(), true, {"pause"}},
        {"toggle while paused", ContentViewerCommand::togglePlayPause(), false, {"play"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        media.playing = row.playingBefore;
        this->media->calls.clear();
        viewers->contentViewer()->perform(row.command);
        EXPECT_EQ(this->media->calls, row.calls);
    }
    // The service hears the states the player reports.
    media.playing = false;
    player->playerStateDidChange({});
    // The service was not told directly: the state got there through the handler that the player's
    // state report calls.
    EXPECT_EQ(viewers->contentViewState().value(), ContentViewerVideoState::paused());
    EXPECT_EQ(player->isVideoZoomed(), std::nullopt);
}

TEST_F(PlayerScreen, pausingAllVideosPausesAPlayingFile)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    media->calls.clear();
    // Its address stands for a sender that is some object other than the player.
    int sender = 0;
    platform::NotificationCenter::defaultCenter().post(NotificationName::pauseAllVideos(), &sender);
    ASSERT_TRUE(runMainQueueUntil([&] { return !media->player->isPlaying(); }));
    EXPECT_EQ(media->calls, QStringList{"pause"});
    platform::NotificationCenter::defaultCenter().post(NotificationName::pauseAllVideos());
    // The player is paused by now, so the second post must not add a pause. A call that must not
    // come cannot be waited for, so the queue runs for a fixed time to let a wrong one arrive.
    runMainQueueFor(50);
    EXPECT_EQ(media->calls, QStringList{"pause"});
}

TEST_F(PlayerScreen, theOpenButtonAsksTheWindowToOpenTheChosenFile)
{
    QTemporaryDir folder;
    const QString chosen = folder.filePath("chosen.txt");
    QFile made(chosen);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    auto player = shownPlayer();
    std::optional<Navigation> asked;
    // Takes the place of the handler from shownPlayer, so the request is caught here and does not
    // go on to the player.
    navigation->setNavigationHandler([&](const Navigation& n) { asked = n; });

    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "chosen" : "cancelled");
        asked.reset();
        // Set up before the click, so that the answer is ready when the panel shows. The first
        // round turns the panel down and must lead to no request; the second picks the file.
        const auto watch = whenThePanelShows([&](QFileDialog& panel) {
            if (!accept) {
                static_cast<QDialog&>(panel).reject();
                return;
            }
            test::chooseFile(panel, chosen);
            // QFileDialog makes accept protected, so the call goes through QDialog, where it is
            // public. As accept is virtual, the file dialog's own version still runs.
            static_cast<QDialog&>(panel).accept();
        });
        player->mediaControlsHud()->localFileButton()->click();
        if (!accept) {
            EXPECT_FALSE(asked);
            continue;
        }
        ASSERT_TRUE(runMainQueueUntil([&] { return asked.has_value(); }));
        // Not a video: the window opens it as a page.
        ASSERT_TRUE(asked->asLocal());
        EXPECT_EQ(asked->asLocal()->url, platform::Url::fileUrl(chosen));
    }
    // The handler refers to the local asked, and the navigation service lives longer than this
    // function.
    navigation->setNavigationHandler({});
}

TEST_F(PlayerScreen, theOverlayFadesOutAfterFourSecondsAndComesBack)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    QWidget* hud = player->mediaControlsHud();
    ASSERT_TRUE(player->mediaHudAutoHideTimer().isActive());
    EXPECT_EQ(player->mediaHudAutoHideTimer().interval(), 4000);
    EXPECT_TRUE(player->mediaHudAutoHideTimer().isSingleShot());

    // Called by hand, so that the test need not wait out the four seconds of the timer checked
    // above.
    player->autoHideMediaControlsHud();
    // Half a second of fading, then hidden.
    EXPECT_TRUE(hud->isVisible());
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isHidden(); }, 2000));
    // The fade leaves the overlay both hidden and at alpha 0, so showing it has to undo the two.
    // The wait after showMediaControlsHud checks them together for that reason.
    EXPECT_EQ(platform::viewAlpha(hud), 0.0);

    player->showMediaControlsHud();
    EXPECT_TRUE(player->mediaHudAutoHideTimer().isActive());
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isVisible() && platform::viewAlpha(hud) == 1.0; }, 2000));
}

namespace {

// The control the focus ring is drawn around; none while no ring shows.
QWidget* ringed()
{
    return platform::FocusRing::ringedWidget();
}

QString nameOf(const QWidget* widget)
{
    // A fixed text for null, so that a missing ring stands out in a failed comparison and is not
    // mistaken for a control without a name.
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

} // namespace

TEST_F(PlayerScreen, tabVisitsEveryControlOfTheOverlayWithTheRingAroundIt)
{
    test::ScopedFocusRing ring;
    const struct {
        const char* name;
        int width;
        QStringList order;
    } rows[] = {
        {"regular", 640, {"volumeSlider", "rewindButton", "playPauseButton", "forwardButton", "localFileButton", "videoTimeSlider"}},
        // Hidden controls are passed over.
        {"compact", 300, {"playPauseButton", "videoTimeSlider"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto player = shownPlayer(row.width);
        ASSERT_TRUE(test::showActive(player.get()));
        requestFile(*player, "clip.mp4");
        // Lets the fade of the optional controls end first: in the compact row Tab is expected to
        // pass over them, and for that they have to be hidden.
        runMainQueueFor(VLCPlayerViewController::mediaControlsFadeMs + 200);
        QStringList visited;
        // One Tab for each expected control. The Tab after the loop then has to wrap round to the
        // first one, and Shift+Tab from there has to lead back to the last.
        for (int tab = 0; tab < row.order.size(); ++tab) {
            test::pressKey(Qt::Key_Tab);
            visited << nameOf(ringed());
        }
        EXPECT_EQ(visited, row.order);
        test::pressKey(Qt::Key_Tab);
        EXPECT_EQ(nameOf(ringed()), row.order.first()) << "Tab goes round";
        test::pressKey(Qt::Key_Backtab);
        EXPECT_EQ(nameOf(ringed()), row.order.last()) << "Shift+Tab goes back";
        if (row.width == 640) {
            ASSERT_TRUE(test::tabUntil([&] { return ringed() == player->mediaControlsHud()->playPauseButton(); }));
            runMainQueueFor(100);
            player->grab().save(QDir(test::testArtifactsFolder("player")).filePath("keyboard-at-play.png"));
        }
    }
}

TEST_F(PlayerScreen, theKeysOfEachControlCommandThePlayer)
{
    test::ScopedFocusRing ring;
    auto player = shownPlayer();
    ASSERT_TRUE(test::showActive(player.get()));
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;
    VLCPlayerControls* hud = player->mediaControlsHud();
    // Formats the number as the recording player does, so that a float sum such as 0.5f + 0.01f,
    // with its rounding, gives the same text on both sides.
    const auto position = [](float value) { return QStringLiteral("setPostion %1").arg(value); };
    struct Row {
        const char* name;
        QWidget* control;
        Qt::Key key;
        bool playing;
        QStringList calls;
        bool playingAfter;
    };
    // The sliders start in the middle. From 50 an arrow key changes the volume by 5 and Page Down
    // by 10; from 0.5 an arrow key changes the time by 0.01 and Page Up by 0.1. Home and End go to
    // the ends of the range.
    const std::vector<Row> rows{
        {"Space on play/pause while playing", hud->playPauseButton(), Qt::Key_Space, true, {"pause"}, false},
        {"Return on play/pause while paused", hud->playPauseButton(), Qt::Key_Return, false, {"play"}, true},
        {"Enter on play/pause while playing", hud->playPauseButton(), Qt::Key_Enter, true, {"pause"}, false},
        {"Space on rewind", hud->rewindButton(), Qt::Key_Space, true, {"rewind 10"}, true},
        {"Return on forward", hud->forwardButton(), Qt::Key_Return, true, {"forward 10"}, true},
        {"Left on the volume", hud->volumeSlider(), Qt::Key_Left, true, {"setVolume 45"}, true},
        {"Right on the volume", hud->volumeSlider(), Qt::Key_Right, true, {"setVolume 55"}, true},
        {"Page Down on the volume", hud->volumeSlider(), Qt::Key_PageDown, true, {"setVolume 40"}, true},
        {"Home on the volume", hud->volumeSlider(), Qt::Key_Home, true, {"setVolume 0"}, true},
        {"End on the volume", hud->volumeSlider(), Qt::Key_End, true, {"setVolume 100"}, true},
        // Seeking by keys leaves playing or paused as it was.
        {"Right on the time", hud->videoTimeSlider(), Qt::Key_Right, true, {position(0.5f + 0.01f)}, true},
        {"Left on the time", hud->videoTimeSlider(), Qt::Key_Left, true, {position(0.5f - 0.01f)}, true},
        {"Page Up on the time", hud->videoTimeSlider(), Qt::Key_PageUp, false, {position(0.5f + 0.1f)}, false},
        {"Home on the time", hud->videoTimeSlider(), Qt::Key_Home, true, {position(0.0f)}, true},
        {"End on the time", hud->videoTimeSlider(), Qt::Key_End, false, {position(1.0f)}, false},
        // Not a key of a slider: it goes on to the window, which plays and pauses.
        {"Space on the time", hud->videoTimeSlider(), Qt::Key_Space, true, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Tab goes on from the control of the row before and may have to go round the overlay. The
        // playing state and the sliders are set after the walk, so the key starts from known
        // values.
        ASSERT_TRUE(test::tabUntil([&] { return ringed() == row.control; })) << "Tab never brings the ring there";
        media.playing = row.playing;
        hud->videoTimeSlider()->setFloatValue(0.5f);
        hud->volumeSlider()->setValue(50);
        // Cleared after the sliders are set, because a volume slider that changes its value sends
        // setVolume by itself.
        this->media->calls.clear();
        test::pressKey(row.key);
        EXPECT_EQ(this->media->calls, row.calls);
        EXPECT_EQ(media.isPlaying(), row.playingAfter);
        EXPECT_EQ(ringed(), row.control) << "the keyboard stays at the control";
    }

    // The open button asks for a file.
    ASSERT_TRUE(test::tabUntil([&] { return ringed() == hud->localFileButton(); }));
    bool asked = false;
    const auto watch = whenThePanelShows([&](QFileDialog& panel) {
        asked = true;
        static_cast<QDialog&>(panel).reject();
    });
    test::pressKey(Qt::Key_Space);
    // The panel has been shown and turned down by the time pressKey returns, so there is nothing
    // to wait for.
    EXPECT_TRUE(asked);
}

TEST_F(PlayerScreen, theOverlayComesWithTheKeyboardAndStaysWhileItIsThere)
{
    test::ScopedFocusRing ring;
    auto player = shownPlayer();
    ASSERT_TRUE(test::showActive(player.get()));
    requestFile(*player, "clip.mp4");
    QWidget* hud = player->mediaControlsHud();
    player->autoHideMediaControlsHud();
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isHidden(); }, 2000));

    // Tab brings the overlay back with the ring on its first control.
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(ringed(), player->mediaControlsHud()->volumeSlider());
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isVisible() && platform::viewAlpha(hud) == 1.0; }, 2000));

    // The pointer rests, the window's pointer leaves: the overlay stays around the keyboard.
    player->autoHideMediaControlsHud();
    player->setMediaControlsHudHidden(true);
    // Longer than a whole fade, so an overlay that had begun to go would be hidden by now.
    runMainQueueFor(VLCPlayerViewController::mediaControlsFadeMs + 300);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(platform::viewAlpha(hud), 1.0);
    EXPECT_EQ(ringed(), player->mediaControlsHud()->volumeSlider());

    // A click on the video takes the keyboard from the controls; the overlay fades 4 s later.
    QTest::mouseClick(player.get(), Qt::LeftButton, {}, QPoint(player->width() / 2, 40));
    // The click went to a point 40 under the upper edge, clear of the overlay at the lower one.
    EXPECT_EQ(ringed(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "Space goes to the window again";
    EXPECT_TRUE(player->mediaHudAutoHideTimer().isActive());
    // The same call had no effect while a control held the keyboard. With the keyboard gone from
    // the overlay it hides it.
    player->autoHideMediaControlsHud();
    EXPECT_TRUE(runMainQueueUntil([&] { return hud->isHidden(); }, 2000));
}

TEST_F(PlayerScreen, theCoordinatorSpeaksForItsPlayer)
{
    // Gives the coordinator what it needs to build its player: the widget the player is put into,
    // the view model and the media service. The fields are filled in before start is called.
    struct Factory : VLCPlayerControllerFactory {
        QWidget* root;
        std::shared_ptr<VLCPlayerViewControllerViewModel> model;
        std::shared_ptr<MediaService> media;
        QWidget* rootViewController() const override { return root; }
        std::shared_ptr<VLCPlayerViewControllerViewModel> makeViewModel() const override { return model; }
        std::shared_ptr<MediaService> mediaService() const override { return media; }
    };
    // Declared before the factory and the coordinator, so it is destroyed after them; the factory
    // holds a plain pointer to it.
    QStackedWidget tabs;
    auto factory = std::make_shared<Factory>();
    factory->root = &tabs;
    factory->model = viewModel();
    factory->media = installedMediaService();
    auto coordinator = std::make_shared<VLCPlayerViewControllerCoordinator>(factory);
    // Before start there is no player controller to ask, yet the coordinator answers with no video
    // and accepts a handler.
    EXPECT_EQ(coordinator->videoContentState(), ContentViewerVideoState::noVideo());
    coordinator->onContentViewerStateChange([](ContentViewer&) {});

    coordinator->start();
    VLCPlayerViewController* player = coordinator->playerViewController();
    ASSERT_TRUE(player);
    EXPECT_EQ(tabs.indexOf(player), 0);
    // The player exists by now but has no file, so the answer is still no video.
    EXPECT_EQ(coordinator->videoContentState(), ContentViewerVideoState::noVideo());
    tabs.resize(640, 360);
    tabs.show();
    // The coordinator makes the player itself, so the request handler that shownPlayer installs
    // has to be set here.
    handRequestsTo(*player);
    requestFile(*player, "clip.mp4");
    EXPECT_EQ(coordinator->videoContentState(), ContentViewerVideoState::playing());

    ContentViewer* heard = nullptr;
    coordinator->onContentViewerStateChange([&](ContentViewer& viewer) { heard = &viewer; });
    coordinator->perform(ContentViewerCommand::pause());
    // The handler gets the coordinator and not the player inside it. The recording player sends no
    // reports, so the change heard here comes from the controller's own handling of the command.
    EXPECT_EQ(heard, coordinator.get());
    EXPECT_EQ(coordinator->videoContentState(), ContentViewerVideoState::paused());
    heard = nullptr;
    // An empty handler ends the listening, so the play that follows must leave heard at null.
    coordinator->onContentViewerStateChange({});
    coordinator->perform(ContentViewerCommand::play());
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(coordinator->isVideoZoomed(), std::nullopt);
}

namespace {

// The seconds an image of the program's writes on itself.
QString numberDrawnIn(const QString& imageName)
{
    // Searches the SVG source for digits that stand directly before a closing text tag. A missing
    // image or one without such a number gives an empty string, which then fails the comparison
    // with the seconds.
    const std::optional<QByteArray> svg = platform::Bundle::main().resourceData(imageName, "svg", "images");
    if (!svg)
        return {};
    const QRegularExpressionMatch text = QRegularExpression(">([0-9]+)</text>").match(QString::fromUtf8(*svg));
    return text.hasMatch() ? text.captured(1) : QString();
}

// A file whose access takes its time, as on a network mount that is slow to answer.
class SlowAccessor final : public LocalFileAccessor {
public:
    platform::Url url() const override { return platform::Url::fileUrl(QStringLiteral("/mnt/share/film.mkv")); }
    std::optional<platform::Url> folder() const override { return platform::Url::fileUrl(QStringLiteral("/mnt/share"), true); }
    platform::Url startAccessing() override
    {
        startedOnMainThread = platform::MainQueue::isCurrent();
        // Twice the 200 ms the test allows the request to take, so a request that waited for the
        // access would be noticed.
        QThread::msleep(400);
        // Counted after the sleep, so a count of 1 means that the slow start is done and not just
        // begun.
        ++starts;
        return url();
    }
    void stopAccessing() override { ++stops; }

    // Atomic because startAccessing writes on the access thread while the test reads on the main
    // thread.
    std::atomic<bool> startedOnMainThread = false;
    std::atomic<int> starts = 0;
    std::atomic<int> stops = 0;
};

} // namespace

TEST_F(PlayerScreen, eachJumpButtonShowsTheSecondsItJumps)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    media->player->remaining = "-00:30";
    const struct {
        const char* name;
        QAbstractButton* button;
        QString image;
    } rows[] = {
        {"rewind", player->mediaControlsHud()->rewindButton(), VLCPlayerControls::rewindImageName()},
        {"forward", player->mediaControlsHud()->forwardButton(), VLCPlayerControls::forwardImageName()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.button->icon().isNull());
        media->calls.clear();
        row.button->click();
        ASSERT_EQ(media->calls.size(), 1);
        // The recorded line is a name and a number, as in "rewind 10"; the section after the space
        // is the number.
        const QString seconds = media->calls[0].section(' ', 1);
        // The command, the constant and the number drawn in the image have to agree. Changing
        // seekSeconds alone fails here until the two images show the new number.
        EXPECT_EQ(seconds, QString::number(VLCPlayerViewController::seekSeconds));
        EXPECT_EQ(numberDrawnIn(row.image), seconds) << row.image.toStdString();
    }
}

TEST_F(PlayerScreen, aFileIsGrantedOffTheMainThreadAndPlaysOnceItIs)
{
    auto player = shownPlayer();
    auto slow = std::make_shared<SlowAccessor>();
    QElapsedTimer timer;
    timer.start();
    navigation->requestNavigation(Navigation::localFile(slow));
    EXPECT_LT(timer.elapsed(), 200) << "the window waited for the file's folder";
    // The request has returned while the access is still in its sleep, so nothing can have been
    // loaded yet.
    EXPECT_FALSE(media->calls.contains("loadMedia film.mkv"));
    ASSERT_TRUE(runMainQueueUntil([&] { return media->calls.contains("loadMedia film.mkv"); }));
    EXPECT_FALSE(slow->startedOnMainThread.load());

    // A file asked for while the access of another is still starting: the first never plays, and
    // its access is stopped as it is replaced and once more when its start is done, which ends
    // the access that start took.
    auto first = std::make_shared<SlowAccessor>();
    navigation->requestNavigation(Navigation::localFile(first));
    requestFile(*player, "second.mp4");
    EXPECT_EQ(first->stops.load(), 1);
    ASSERT_TRUE(runMainQueueUntil([&] { return first->starts.load() == 1 && first->stops.load() == 2; }));
    EXPECT_EQ(player->localFileURL(), platform::Url::fileUrl("/films/second.mp4"));
    // The replaced file has the same name as the slow one that played first, so loading it by
    // mistake would raise this count to 2.
    EXPECT_EQ(media->calls.count("loadMedia film.mkv"), 1);
}

TEST_F(PlayerScreen, aFileThatDoesNotPlayShowsWhyAndIsNotRecorded)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath("empty.mp4");
    // Opening for writing creates the file with nothing in it, and the temporary QFile closes it
    // at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    auto player = shownPlayer(720);
    // Uses a real accessor and a real path, because the reason shown later depends on the file on
    // the disk. The recording accessor's paths would not lead to an empty file.
    const auto fileAt = [](const QString& path) {
        return Navigation::localFile(std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl(path), std::nullopt));
    };
    navigation->requestNavigation(fileAt(empty));
    ASSERT_TRUE(runMainQueueUntil([&] { return media->calls.contains("loadMedia empty.mp4"); }));
    // Loading shows no message by itself; it comes after the player has reported the failure.
    EXPECT_TRUE(player->unplayableMessageLabel()->isHidden());

    // The player gives up on it.
    media->player->playing = false;
    // playing was put back by hand because loadMedia had set it, and the play image expected below
    // depends on it.
    player->playerDidFail();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->unplayableMessageLabel()->isVisible(); }));
    EXPECT_EQ(player->unplayableMessageLabel()->text(), QString::fromUtf8("\u201Cempty.mp4\u201D cannot be played.\nThe file is empty."));
    EXPECT_FALSE(player->videoView()->isVisible()) << "a native video window would cover the message";
    EXPECT_FALSE(site->selectedNavigation()) << "a file that did not play is not recorded";
    EXPECT_EQ(player->mediaControlsHud()->playPauseImageName(), "vlc_play_button");
    EXPECT_TRUE(player->grab().save(QDir(test::testArtifactsFolder("playback")).filePath("player-file-not-played.png")));

    // The next file takes the message away.
    requestFile(*player, "clip.mp4");
    EXPECT_TRUE(player->unplayableMessageLabel()->isHidden());
    EXPECT_TRUE(player->videoView()->isVisible());
}

TEST_F(PlayerScreen, playAfterTheEndStartsOverEvenWhenALateTimeReportMovedTheSlider)
{
    auto player = shownPlayer();
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;
    const struct {
        const char* name;
        std::function<void()> press;
    } rows[] = {
        {"the overlay's Play", [&] { player->mediaControlsHud()->playPauseButton()->click(); }},
        {"Space", [&] { player->perform(ContentViewerCommand::togglePlayPause()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        media.playing = false;
        // The last position reported lies just short of the end. If the slider followed it back
        // from 1.0, the next press would be a plain play near the end and would not start over.
        media.currentPosition = 0.996f;
        player->mediaControlsHud()->videoTimeSlider()->setFloatValue(0.99f);
        player->playerDidReachEnd();
        // The player's last time report, sent before it stopped at the end, comes after.
        player->playerTimeDidChange({});
        // Lets the move to the end finish, which the late report must neither stop nor turn back.
        ASSERT_TRUE(runMainQueueUntil([&] { return !player->mediaControlsHud()->videoTimeSlider()->isAnimatingFloatValue(); }, 2000));
        EXPECT_EQ(player->mediaControlsHud()->videoTimeSlider()->floatValue(), 1.0f);
        this->media->calls.clear();
        row.press();
        // The button and the toggle command follow the same rule: at the end, seek to 0 first and
        // then play. The slider goes back to 0 along with it.
        EXPECT_EQ(this->media->calls, (QStringList{"setPostion 0", "play"}));
        EXPECT_EQ(player->mediaControlsHud()->videoTimeSlider()->floatValue(), 0.0f);
    }
}

namespace {

// The control itself, not the stand-in in the window that reads as it does.
std::optional<test::AccessibleNode> findControl(QObject* root, const QString& name, QAccessible::Role role)
{
    // Gives the first match of the walk. The node is returned as a copy, since the list it comes
    // from lives no longer than the loop.
    for (const test::AccessibleNode& node : test::accessibleNodes(root)) {
        if (node.name == name && node.role == role && !qobject_cast<KeyboardStandIn*>(node.object))
            return node;
    }
    return std::nullopt;
}

} // namespace

// A screen reader reads every control of the player by a name in words, with what it is and
// what it does: the buttons show images only.
TEST_F(PlayerScreen, aScreenReaderFindsEveryControlByItsNameRoleAndAction)
{
    auto player = shownPlayer();
    player->setAccessibleName(QStringLiteral("Player"));
    requestFile(*player, "clip.mp4");
    // Lets the fade of the controls end before the tree is read.
    runMainQueueFor(VLCPlayerViewController::mediaControlsFadeMs + 100);

    const test::AccessibilityFaults faults = test::accessibilityFaults(player.get());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    // Guards against an empty result: a walk that found no controls would have no faults to report
    // either. Six is the number of controls in the table below.
    EXPECT_GE(faults.controls, 6);

    // The button is still called Play although loading set the player to playing, because no state
    // report has reached the controller in this test.
    const struct {
        const char* name;
        QAccessible::Role role;
        QWidget* control;
    } rows[] = {
        {"Play", QAccessible::PushButton, player->mediaControlsHud()->playPauseButton()},
        {"Back 10 seconds", QAccessible::PushButton, player->mediaControlsHud()->rewindButton()},
        {"Forward 10 seconds", QAccessible::PushButton, player->mediaControlsHud()->forwardButton()},
        {"Open file", QAccessible::PushButton, player->mediaControlsHud()->localFileButton()},
        {"Volume", QAccessible::Slider, player->mediaControlsHud()->volumeSlider()},
        {"Playback position", QAccessible::Slider, player->mediaControlsHud()->videoTimeSlider()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto node = findControl(player.get(), QString::fromUtf8(row.name), row.role);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->object, row.control);
        EXPECT_TRUE(test::offersAnAction(*node));
    }
    // The tool tip stays a description.
    EXPECT_EQ(findControl(player.get(), QStringLiteral("Open file"), QAccessible::PushButton)->description, QStringLiteral("Open File…"));

    // The volume reads with its range.
    QAccessibleValueInterface* volume = findControl(player.get(), QStringLiteral("Volume"), QAccessible::Slider)->interface->valueInterface();
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->minimumValue().toInt(), 0);
    EXPECT_EQ(volume->maximumValue().toInt(), 100);
    // The slider starts at 100, the same number that is sent as setVolume when a file is loaded.
    EXPECT_EQ(volume->currentValue().toInt(), 100);
}

TEST_F(PlayerScreen, whatAScreenReaderReadsFollowsThePlayer)
{
    auto player = shownPlayer();
    player->setAccessibleName(QStringLiteral("Player"));
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;

    // Play/pause is named for what a press does.
    for (const auto& [playing, name] : {std::pair{true, "Pause"}, std::pair{false, "Play"}, std::pair{true, "Pause"}}) {
        // Going from Pause to Play and back shows that the name follows the later reports too and
        // does not stay at the first change.
        SCOPED_TRACE(name);
        media.playing = playing;
        player->playerStateDidChange({});
        const auto button = findControl(player.get(), QString::fromUtf8(name), QAccessible::PushButton);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->object, player->mediaControlsHud()->playPauseButton());
    }

    // A screen reader's press pauses, as a click does.
    this->media->calls.clear();
    const auto pause = findControl(player.get(), QStringLiteral("Pause"), QAccessible::PushButton);
    ASSERT_TRUE(pause);
    ASSERT_TRUE(test::pressAccessible(*pause));
    // Awaited, so that it holds whether the press acts at once or by way of the event queue.
    EXPECT_TRUE(runMainQueueUntil([&] { return this->media->calls.contains("pause"); }));

    // The time slider's value moves with the playback, and reads in its range.
    const auto time = findControl(player.get(), QStringLiteral("Playback position"), QAccessible::Slider);
    ASSERT_TRUE(time);
    QAccessibleValueInterface* value = time->interface->valueInterface();
    ASSERT_TRUE(value);
    // The slider works in whole steps, so a position is read as its share of them: 0.25 is a
    // quarter of steps, with a fraction cut off by the int conversion.
    for (const float position : {0.25f, 0.5f}) {
        media.currentPosition = position;
        player->playerTimeDidChange({});
        EXPECT_EQ(value->currentValue().toInt(), int(position * VLCPlayerTimeSlider::steps));
    }
    EXPECT_EQ(value->maximumValue().toInt(), VLCPlayerTimeSlider::steps);
}

// Tab takes the keyboard to a stand-in in the window: the screen reader must announce the
// control the ring goes around, and act on it.
TEST_F(PlayerScreen, whereTheKeyboardIsAScreenReaderReadsTheControlAndActsOnIt)
{
    test::ScopedFocusRing ring;
    auto player = shownPlayer();
    player->setAccessibleName(QStringLiteral("Player"));
    ASSERT_TRUE(test::showActive(player.get()));
    requestFile(*player, "clip.mp4");
    RecordingMediaPlayer& media = *this->media->player;
    // The controller has to hear of the playing state before the rows are checked, or the button
    // would not yet be named Pause.
    media.playing = true;
    player->playerStateDidChange({});
    VLCPlayerControls* hud = player->mediaControlsHud();

    const struct {
        const char* name;
        QWidget* control;
        QAccessible::Role role;
    } rows[] = {
        {"Volume", hud->volumeSlider(), QAccessible::Slider},
        {"Back 10 seconds", hud->rewindButton(), QAccessible::PushButton},
        {"Pause", hud->playPauseButton(), QAccessible::PushButton},
        {"Playback position", hud->videoTimeSlider(), QAccessible::Slider},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(test::tabUntil([&] { return ringed() == row.control; }));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->text(QAccessible::Name), row.name);
        EXPECT_EQ(reader->role(), row.role);
        EXPECT_TRUE(reader->state().focused);
        EXPECT_EQ(reader->rect(), QAccessible::queryAccessibleInterface(row.control)->rect());
        if (row.role == QAccessible::Slider)
            EXPECT_TRUE(reader->valueInterface());
    }

    // Its press goes to the control.
    ASSERT_TRUE(test::tabUntil([&] { return ringed() == hud->playPauseButton(); }));
    this->media->calls.clear();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_TRUE(reader->actionInterface());
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(runMainQueueUntil([&] { return this->media->calls.contains("pause"); }));
}
