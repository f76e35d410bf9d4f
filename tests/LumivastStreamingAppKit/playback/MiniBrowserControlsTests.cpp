/*
 * Drives the picture-in-picture control bar and its volume popover with real service objects, a
 * recording viewer in place of a web page and a recording delegate in place of the bar's owner.
 * Presses travel from the bar to the shared services, to the registered viewer or to the delegate,
 * and the tests read what arrived there. In the other direction a test changes a service or lets
 * the viewer report a video state, then reads the bar's widgets. The viewer has to be registered
 * before the bar can send it commands, and the picture-in-picture state is mostly set before a bar
 * is made or a report is sent, because setting it announces nothing. Two tests put the bar into a
 * real tool window, one by hand and one through the pointer handler.
 */
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"

#include "../widgets/ControlEvents.h"
#include "support/EventLoop.h"
#include "support/PostedNotifications.h"
#include "support/RecordingContentViewer.h"
#include "support/TestArtifacts.h"
#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// A viewer that can say whether its video is zoomed.
class ZoomingViewer : public RecordingContentViewer {
public:
    std::optional<bool> isVideoZoomed() const override { return zoomed; }
    // Empty stands for a viewer that cannot tell, which the bar treats like false: the theatre
    // image, and zoom in on a press. Changing it tells the bar nothing until the next report.
    std::optional<bool> zoomed;
};

// Bound to the given service as the sender. Make it before the presses to be counted. The braces
// build the recorder straight in the caller's variable, so it needs no copy or move.
PostedNotifications pipChanges(PIPService& service)
{
    return {NotificationName::pipServiceChange(), &service};
}

// Keeps the arguments of each request in order of arrival, so a test can check both how many came
// and what they carried. Navigation questions are answered from two flags that the test sets.
class RecordingBarDelegate : public MiniBrowserControlsViewControllerDelegate {
public:
    void toggleVolumeAccessory(QWidget* anchoringView, bool hide) override { volumeRequests.append({anchoringView, hide}); }
    void showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating) override
    {
        settingsRequests.append({presenter, anchoringView, floating});
    }
    void handleNavigation(WebNavigationAction action) override { navigations.append(action); }
    // Whatever is not back gets the answer for forward, reload included.
    bool canHandleNavigation(WebNavigationAction action) const override
    {
        return action == WebNavigationAction::back ? canGoBack : canGoForward;
    }
    void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem) override { moreActions.append({view, isToolbarItem}); }
    void panicAction() override { ++panics; }

    // The flag is `hide`: false when the pointer enters the volume button, true when it leaves.
    QList<std::pair<QWidget*, bool>> volumeRequests;
    // Presenter, anchoring view, floating, in that order; the tests read them by index.
    QList<std::tuple<QWidget*, QWidget*, bool>> settingsRequests;
    QList<WebNavigationAction> navigations;
    // The second value is true for a bar below its window and false for one above it.
    QList<std::pair<QWidget*, std::optional<bool>>> moreActions;
    bool canGoBack = false;
    bool canGoForward = false;
    int panics = 0;
};

// A picture-in-picture window as the tool-window routines see it, whose control bar is made by
// `makeBar`.
class BarShowingWindow : public QWidget, public PIPContentStateProvider {
public:
    // Supplies the bar when the tool-window routines ask for it. Each call of `makeBar` makes a
    // new bar and hands over a bare pointer, so the asker has to take ownership. With no `makeBar`
    // set there is no bar to show.
    class Content : public QWidget, public WindowToolProvider {
    public:
        QWidget* toolContentViewController() override { return makeBar ? makeBar() : nullptr; }
        std::function<QWidget*()> makeBar;
    };

    explicit BarShowingWindow(const QRect& geometry)
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins the content fills the window, so a pointer at the window's centre is
        // over the content too.
        layout->setContentsMargins(0, 0, 0, 0);
        content = new Content;
        // Adding it to the layout makes the window its Qt parent, which deletes it; `content` is a
        // plain pointer into that tree.
        layout->addWidget(content);
        setGeometry(geometry);
    }
    // Fixed at normal, and the setter drops its value, so whatever state is set on the window
    // leaves this answer alone.
    PIPContentState contentState() const override { return PIPContentState::normal; }
    void setContentState(PIPContentState) override {}

    // Searched for afresh at each call, as the tool window comes and goes with the pointer. Null
    // when the window has none.
    ToolWindow* toolWindow() const
    {
        for (QWidget* child : platform::childWindows(this)) {
            if (auto* tool = qobject_cast<ToolWindow*>(child))
                return tool;
        }
        return nullptr;
    }

    Content* content;
};

// A point in Qt's global coordinates, y-up as the pointer handlers take it.
platform::Point upwards(QPoint global)
{
    // The flip needs the primary screen's height, since Qt measures y down from the top of that
    // screen and a y-up point is measured from its bottom.
    return platform::flippedPoint({double(global.x()), double(global.y())}, platform::primaryScreenHeight());
}

// The services are shared pointers, and each bar's view model receives the same ones, so a change
// made by the test is a change to what the bar watches. Several bars made in one test share them
// as well.
class MiniBrowserControls : public ::testing::Test {
protected:
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<BaseContentSettingService> settings = std::make_shared<BaseContentSettingService>();
    ZoomingViewer viewer;
    RecordingBarDelegate delegate;

    std::unique_ptr<MiniBrowserControlsViewController> makeBar()
    {
        auto bar = std::make_unique<MiniBrowserControlsViewController>(
            std::make_unique<MiniBrowserControlsViewControllerViewModel>(contentViewer, pip, settings));
        // The bar gets a weak reference and does not own the delegate. The delegate is a fixture
        // member, so it outlives the bars, which are local to the test bodies.
        bar->setDelegate(delegate.weakReference());
        return bar;
    }

    void savePicture(QWidget& widget, const QString& name)
    {
        // Brings the widget to its preferred size first, so rows shown or hidden since the last
        // layout neither get cut off nor leave a gap.
        widget.adjustSize();
        widget.grab().save(QDir(testArtifactsFolder("mini-browser")).filePath(name));
    }
};

} // namespace

// Checks what holds for a fresh bar with no viewer and no picture-in-picture. Play/pause and the
// mode button have tips that depend on state and are checked in the tests after this one.
TEST_F(MiniBrowserControls, theToolTipsAndTheVolumeButtonsPlaceBeforeTheFilters)
{
    const auto bar = makeBar();
    const std::pair<QAbstractButton*, const char*> tips[] = {
        {bar->panicButton(), "Close"},
        {bar->playbackRateButton(), "Playback Speed"},
        {bar->skipBackButton(), "Skip Back"},
        {bar->skipForwardButton(), "Skip Forward"},
        {bar->browserBackButton(), "Show Previous Page"},
        {bar->browserForwardButton(), "Show Next Page"},
        {bar->browserReloadButton(), "Reload This Page"},
        {bar->contentSettingsButton(), "Filters"},
        {bar->volumeButton(), "Volume"},
    };
    for (const auto& [button, tip] : tips) {
        SCOPED_TRACE(tip);
        EXPECT_EQ(button->toolTip(), tip);
    }
    EXPECT_EQ(bar->volumeButton()->size(), QSize(36, 36));
    QLayout* row = bar->rootStackView()->layout();
    const int volume = row->indexOf(bar->volumeButton());
    // indexOf gives -1 for a widget outside this layout; without the stop the next check would
    // look at item 0 and blame the wrong button.
    ASSERT_GE(volume, 0);
    EXPECT_EQ(row->itemAt(volume + 1)->widget(), bar->contentSettingsButton());
    EXPECT_EQ(bar->panicButton()->layerBackgroundColor(), QColor("#fc605c"));
    EXPECT_EQ(bar->playPauseButton()->layerBackgroundColor(), QColor("#65D36E"));
}

// The two rows vary independently: the browser row follows the mode, while the media row and the
// volume button follow whether there is a video. The play button stays visible even without a
// video, with an empty tool tip.
TEST_F(MiniBrowserControls, theRowsToolTipsAndImagesFollowTheModeAndTheVideo)
{
    contentViewer->registerContentViewer(viewer);
    using Video = ContentViewerVideoState;
    struct Row {
        const char* name;
        PIPState state;
        Video video;
        bool browserRowShown;
        bool mediaShown;
        const char* playPauseTip;
    };
    const Row rows[] = {
        {"theatre, no video", PIPState::on(PIPMode::theater), Video::noVideo(), false, false, ""},
        {"theatre, playing", PIPState::on(PIPMode::theater), Video::playing(1.0f), false, true, "Pause"},
        {"theatre, paused", PIPState::on(PIPMode::theater), Video::paused(1.0f), false, true, "Play"},
        {"browser, no video", PIPState::on(PIPMode::browser), Video::noVideo(), true, false, ""},
        {"browser, playing", PIPState::on(PIPMode::browser), Video::playing(1.0f), true, true, "Pause"},
        {"browser, paused", PIPState::on(PIPMode::browser), Video::paused(1.0f), true, true, "Play"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the bar is made, because setPIPState posts no change that a living bar could
        // follow: the picture-in-picture button test counts two changes for its two presses and
        // none for this call.
        pip->setPIPState(row.state);
        const auto bar = makeBar();
        // isVisible() is false for a child of a hidden widget, so without this the rows expected
        // to show would fail.
        bar->show();
        viewer.report(row.video);
        EXPECT_EQ(bar->browserModeControlsStackView()->isVisible(), row.browserRowShown);
        EXPECT_EQ(bar->mediaControlsStackView()->isVisible(), row.mediaShown);
        EXPECT_EQ(bar->volumeButton()->isVisible(), row.mediaShown);
        EXPECT_TRUE(bar->playPauseButton()->isVisible());
        EXPECT_EQ(bar->playPauseButton()->toolTip(), row.playPauseTip);
        if (row.mediaShown) {
            // Icons made separately share no identity, so their pixels are compared. Both go to
            // one format first, because QImage equality also compares the format.
            const QImage shown = bar->playPauseButton()->icon().pixmap(QSize(18, 18)).toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(shown, playPauseImage(row.video, QSize(18, 18))->toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }
}

// Writes one picture per mode for a person to look at; nothing is compared.
TEST_F(MiniBrowserControls, picturesOfTheBarInBothModes)
{
    contentViewer->registerContentViewer(viewer);
    viewer.report(ContentViewerVideoState::playing(1.0f));
    for (const auto& [mode, name] : {std::pair{PIPMode::theater, "bar-theatre.png"}, std::pair{PIPMode::browser, "bar-browser.png"}}) {
        pip->setPIPState(PIPState::on(mode));
        const auto bar = makeBar();
        bar->show();
        savePicture(*bar, name);
    }
}

TEST_F(MiniBrowserControls, offChangesNothingAndAToggleIsFollowed)
{
    const auto bar = makeBar();
    bar->show();
    // Hidden by hand, so that its return can come only from the bar following the toggle.
    bar->browserModeControlsStackView()->hide();
    pip->togglePIP(PIPMode::browser);
    EXPECT_TRUE(bar->browserModeControlsStackView()->isVisible());
    bar->browserModeControlsStackView()->hide();
    // Toggling the mode that is already on turns picture-in-picture off. The row, hidden by hand
    // again, would reappear here if the bar laid itself out for off.
    pip->togglePIP(PIPMode::browser);
    EXPECT_EQ(pip->pipState(), PIPState::off());
    EXPECT_FALSE(bar->browserModeControlsStackView()->isVisible()) << "off changes nothing";
}

TEST_F(MiniBrowserControls, theVolumeImageRule)
{
    struct Row {
        bool muted;
        double volume;
        const char* image;
    };
    const Row rows[] = {
        {false, 0.05, "pip_volume_low"}, {false, 0.505, "pip_volume_low"}, {false, 0.75, "pip_volume_high"},
        {true, 0.75, "pip_volume_off"},  {false, 0.0, "pip_volume_off"},   {false, -0.2, "pip_volume_off"},
        {false, 0.1, "pip_volume_low"},  {false, 0.5, "pip_volume_low"},   {false, 0.51, "pip_volume_high"},
        {false, 1.0, "pip_volume_high"}, {false, 1.2, "pip_volume_low"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.volume) + (row.muted ? " muted" : ""));
        EXPECT_EQ(volumeButtonImageName(row.muted, row.volume), row.image);
    }
}

TEST_F(MiniBrowserControls, theVolumeButtonMutesAndFollowsTheService)
{
    const auto bar = makeBar();
    // A new settings service starts unmuted at full volume.
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_high");
    bar->volumeButton()->click();
    EXPECT_EQ(settings->volume(), 0.0);
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_off");
    // The second press brings back the volume held before the mute, here 1.0.
    bar->volumeButton()->click();
    EXPECT_EQ(settings->volume(), 1.0);
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_high");
    // From here the service is changed directly, without the button, so the image can follow only
    // by watching the service.
    settings->setUserVideoVolume(0.3);
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_low");
    settings->setVideoMuted(true);
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_off");
    // Unmuting returns to the user's 0.3, which is low, and not to the 1.0 the test began with.
    settings->setVideoMuted(false);
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_low");
}

TEST_F(MiniBrowserControls, theModeImageAndItsToolTipComeWithANewImageOnly)
{
    EXPECT_EQ(zoomButtonImageName(true), "mini_browser_mode_icon");
    EXPECT_EQ(zoomButtonImageName(false), "mini_browser_theater_mode_icon");
    // Not knowing counts as not zoomed.
    EXPECT_EQ(zoomButtonImageName(std::nullopt), "mini_browser_theater_mode_icon");

    pip->setPIPState(PIPState::on(PIPMode::browser));
    contentViewer->registerContentViewer(viewer);
    const auto bar = makeBar();
    // The first report gives the button its image, and the tool tip is written along with it.
    viewer.report(ContentViewerVideoState::paused(1.0f));
    EXPECT_EQ(bar->browserModeImageName(), "mini_browser_theater_mode_icon");
    EXPECT_EQ(bar->browserModeButton()->toolTip(), "Theatre Mode (zoom video)");

    // The same image again: the tool tip stays as it was, whatever the state now.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    viewer.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(bar->browserModeButton()->toolTip(), "Theatre Mode (zoom video)");

    // The flag alone changes nothing on screen; the report after it makes the bar choose the image
    // again, and because the image is a new one the tool tip changes too.
    viewer.zoomed = true;
    viewer.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(bar->browserModeImageName(), "mini_browser_mode_icon");
    EXPECT_EQ(bar->browserModeButton()->toolTip(), "Browser Mode");
}

// The press goes by the viewer's zoom and not by the current mode: the second row starts in
// theatre already and still ends in theatre with a zoom in. Only a zoomed video leads to browser
// mode and a zoom out.
TEST_F(MiniBrowserControls, theModeButtonSwitchesSilentlyThenZooms)
{
    contentViewer->registerContentViewer(viewer);
    const auto bar = makeBar();
    const PostedNotifications changes = pipChanges(*pip);
    struct Row {
        std::optional<bool> zoomed;
        PIPState after;
        bool zoomIn;
    };
    const Row rows[] = {
        {std::nullopt, PIPState::on(PIPMode::theater), true},
        {false, PIPState::on(PIPMode::theater), true},
        {true, PIPState::on(PIPMode::browser), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zoomed ? (*row.zoomed ? "zoomed" : "not zoomed") : "cannot tell");
        viewer.zoomed = row.zoomed;
        // Drops the previous row's command, so the comparison proves that each press sends exactly
        // one.
        viewer.commands.clear();
        bar->browserModeButton()->click();
        EXPECT_EQ(pip->pipState(), row.after);
        EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::zoom(row.zoomIn)});
    }
    // Covers all the presses above: switching between modes posts no picture-in-picture change,
    // unlike turning it on or off.
    EXPECT_EQ(changes.count, 0);
}

// Theatre goes to off, and the next press goes to browser, not back to theatre. The two changes
// counted belong to the two presses; setting the state directly adds none.
TEST_F(MiniBrowserControls, thePictureInPictureButtonLeavesEitherMode)
{
    const auto bar = makeBar();
    const PostedNotifications changes = pipChanges(*pip);
    pip->setPIPState(PIPState::on(PIPMode::theater));
    bar->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::off());
    bar->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    EXPECT_EQ(changes.count, 2);
}

TEST_F(MiniBrowserControls, theMediaButtonsSendToTheCurrentViewerOnly)
{
    // The viewer exists but is not registered, so these presses have no target and must pass
    // without effect on it.
    const auto bar = makeBar();
    bar->skipBackButton()->click();
    bar->playPauseButton()->click();
    bar->browserModeButton()->click();
    EXPECT_TRUE(viewer.commands.isEmpty());

    contentViewer->registerContentViewer(viewer);
    bar->skipBackButton()->click();
    bar->playPauseButton()->click();
    bar->skipForwardButton()->click();
    // The jumps differ: back is 10 and forward is 30. The list also fixes the order, and shows
    // that none of the presses made before the registration was kept and sent late.
    EXPECT_EQ(viewer.commands, (QList<ContentViewerCommand>{ContentViewerCommand::relativeJump(-10.0),
                                                            ContentViewerCommand::togglePlayPause(),
                                                            ContentViewerCommand::relativeJump(30.0)}));
}

TEST_F(MiniBrowserControls, navigationPanicAndNavigationStateGoThroughTheDelegate)
{
    const auto bar = makeBar();
    EXPECT_FALSE(bar->browserBackButton()->isEnabled());
    EXPECT_FALSE(bar->browserForwardButton()->isEnabled());
    // Carries no value, just the news that something changed; the bar then asks the delegate what
    // is possible.
    platform::PassthroughSubject<platform::Void> navigationState;
    bar->setNavigationStateChange(navigationState);
    delegate.canGoBack = true;
    // Setting the flag is not enough, since the bar asks again at this signal. Forward stays
    // disabled because its flag is still false.
    navigationState.send();
    EXPECT_TRUE(bar->browserBackButton()->isEnabled());
    EXPECT_FALSE(bar->browserForwardButton()->isEnabled());

    bar->browserBackButton()->click();
    // Enabled by hand, as the delegate still refuses forward: click() on a disabled button does
    // nothing, so the request would not arrive.
    bar->browserForwardButton()->setEnabled(true);
    bar->browserForwardButton()->click();
    bar->browserReloadButton()->click();
    EXPECT_EQ(delegate.navigations, (QList<WebNavigationAction>{WebNavigationAction::back, WebNavigationAction::forward,
                                                                 WebNavigationAction::reload}));
    bar->panicButton()->click();
    EXPECT_EQ(delegate.panics, 1);
}

// A repeated enter without a leave between is swallowed, and so is a repeated leave. Two enters
// and two leaves therefore make two requests, one to show and one to hide, and the enter after
// them makes the third.
TEST_F(MiniBrowserControls, hoveringTheVolumeButtonTwiceAsksForOnePopover)
{
    const auto bar = makeBar();
    bar->show();
    enter(bar->volumeButton());
    enter(bar->volumeButton());
    ASSERT_EQ(delegate.volumeRequests.size(), 1);
    EXPECT_EQ(delegate.volumeRequests[0].first, bar->volumeButton());
    EXPECT_FALSE(delegate.volumeRequests[0].second);
    leave(bar->volumeButton());
    leave(bar->volumeButton());
    ASSERT_EQ(delegate.volumeRequests.size(), 2);
    EXPECT_EQ(delegate.volumeRequests[1].first, bar->volumeButton());
    EXPECT_TRUE(delegate.volumeRequests[1].second);
    enter(bar->volumeButton());
    EXPECT_EQ(delegate.volumeRequests.size(), 3);
}

// Heights here count upwards, so 420 is above 300. Only a bar strictly higher than its window gets
// the lifted point; a level one is treated like one below. For a height of 30 the lift is 30 + 112
// = 142, for 20 it is 132.
TEST_F(MiniBrowserControls, theRateMenuPoints)
{
    struct Row {
        double bar;
        double parent;
        int height;
        QPoint location;
    };
    const Row rows[] = {
        {100, 300, 30, {0, 30}},   // the bar below its window
        {300, 300, 30, {0, 30}},   // level with it
        {420, 300, 30, {0, -142}}, // above it: lifted by h + 8 × 14
        {420, 300, 20, {0, -132}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bar);
        EXPECT_EQ(playbackRateMenuLocation(row.bar, row.parent, row.height), row.location);
    }
}

TEST_F(MiniBrowserControls, theRateMenuOpensFromABarInAWindowAndItsChoiceReachesTheViewer)
{
    contentViewer->registerContentViewer(viewer);
    auto bar = makeBar();
    // Called directly, as a bar outside a window cannot be clicked by a pointer.
    bar->playbackRateButtonClicked();
    EXPECT_FALSE(qobject_cast<QMenu*>(QApplication::activePopupWidget())) << "no window, no menu";

    QWidget parent;
    parent.setGeometry(200, 420, 300, 100);
    parent.show();
    // The parent deletes the tool window, so there is no delete here.
    auto* tool = new ToolWindow(&parent);
    // The tool window takes the bar over. `bar` is null from here on, which is why the bar is
    // reached through contentViewController() below.
    tool->setContentViewController(bar.release());
    auto* shown = qobject_cast<MiniBrowserControlsViewController*>(tool->contentViewController());
    tool->adjustSize();
    tool->move(200, 300); // higher on the screen than its parent: the menu opens upwards
    tool->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return tool->isVisible(); }));
    shown->playbackRateButtonClicked();
    EXPECT_FALSE(qobject_cast<QMenu*>(QApplication::activePopupWidget())) << "no video: the rate button is hidden";
    // The report brings the media row, and with it the rate button the menu hangs on.
    viewer.report(ContentViewerVideoState::playing(1.0f));
    ASSERT_TRUE(shown->playbackRateButton()->isVisible());
    // The new row laid the tool window out again, under its parent; it goes back above.
    tool->move(200, 300);
    shown->playbackRateButtonClicked();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAbstractButton* rate = shown->playbackRateButton();
    // Asked h + 8 × 14 over the button, which a menu taller than that would cover: it opens
    // right over the button instead.
    const QRect rateOnScreen(rate->mapToGlobal(QPoint(0, 0)), rate->size());
    EXPECT_FALSE(QRect(menu->pos(), menu->size()).intersects(rateOnScreen)) << "the menu covers its button";
    // The menu's bottom edge meets the button's top: its origin lies one menu height above the
    // button's.
    EXPECT_EQ(menu->pos(), rate->mapToGlobal(QPoint(0, -menu->sizeHint().height())));
    menu->actions()[4]->trigger();
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::playbackRate(1.5f)});
    // No new report is sent after the choice, so the text comes from the choice itself.
    EXPECT_EQ(rate->text(), "1.5x");
    // trigger() runs the entry without closing the menu, as a real click would; left open it would
    // remain the active pop-up during the presses below.
    menu->close();

    shown->contentSettingsButton()->click();
    ASSERT_EQ(delegate.settingsRequests.size(), 1);
    // The presenter is the tool window holding the bar, not the parent window, and the anchor is
    // the pressed button.
    EXPECT_EQ(std::get<0>(delegate.settingsRequests[0]), tool);
    EXPECT_EQ(std::get<1>(delegate.settingsRequests[0]), shown->contentSettingsButton());
    EXPECT_TRUE(std::get<2>(delegate.settingsRequests[0]));
    shown->moreActionsButton()->click();
    ASSERT_EQ(delegate.moreActions.size(), 1);
    EXPECT_EQ(delegate.moreActions[0].second, std::optional<bool>(true)) << "a bar below its window";
    // Moving the tool above its parent left the answer at true. The recorded position decides it,
    // and this call changes that.
    tool->setWindowPosition(WindowPosition::above);
    shown->moreActionsButton()->click();
    EXPECT_EQ(delegate.moreActions[1].second, std::optional<bool>(false));
}

// Goes the way of a real pointer: over the window to bring the bar, onto the rate button, down
// onto a menu entry, and then away from everything.
TEST_F(MiniBrowserControls, thePointerOnTheRateMenuKeepsThePictureInPictureBarAndAClickOnAnEntryCounts)
{
    contentViewer->registerContentViewer(viewer);
    pip->setPIPState(PIPState::on(PIPMode::browser));
    BarShowingWindow window({100, 40, 400, 180});
    // release() hands the bar to the tool window, which needs a bare pointer to own.
    window.content->makeBar = [this] { return makeBar().release(); };
    window.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible(); }));
    // Tells the handler that this window alone is under the pointer, whatever the point, so other
    // windows on the desktop cannot affect the test.
    const auto onlyThisWindow = [&](const platform::Point&) { return QList<QWidget*>{&window}; };
    // The window spans x 100 to 499 and y 40 to 219, so its centre is (299, 129). A pointer there
    // makes the handler ask for the bar and put up the tool window.
    handleMouseMovedEvent(upwards(window.geometry().center()), onlyThisWindow);
    // A QPointer turns null if the tool window is deleted, so the later checks work whether the
    // bar is hidden or destroyed.
    const QPointer<ToolWindow> tool = window.toolWindow();
    ASSERT_TRUE(tool);
    auto* bar = qobject_cast<MiniBrowserControlsViewController*>(tool->contentViewController());
    ASSERT_TRUE(bar);
    viewer.report(ContentViewerVideoState::playing(1.0f));
    QAbstractButton* rate = bar->playbackRateButton();
    ASSERT_TRUE(rate->isVisible());

    // The pointer is reported on the button before the click, so that the handler's last known
    // place is on the bar.
    handleMouseMovedEvent(upwards(rate->mapToGlobal(rate->rect().center())), onlyThisWindow);
    QTest::mouseClick(rate, Qt::LeftButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* oneHalf = menu->actions()[4];
    ASSERT_EQ(oneHalf->text(), "  1.5x");
    // actionGeometry is in the menu's own coordinates: mapped for the checks and the pointer, used
    // as it is for the click.
    const QPoint entry = menu->actionGeometry(oneHalf).center();
    // A precondition of the test: inside the window, its 10-pixel margin or the bar, the pointer
    // would keep the bar anyway, and the menu's part would go untested.
    ASSERT_FALSE(window.geometry().adjusted(-10, -10, 10, 10).contains(menu->mapToGlobal(entry)))
        << "the entry lies off the window and its grace, where the pointer would take the bar away";
    ASSERT_FALSE(tool->geometry().contains(menu->mapToGlobal(entry)));

    // Down from the button onto the entry, as a hand goes: the bar and the menu stay.
    handleMouseMovedEvent(upwards(menu->mapToGlobal(entry)), onlyThisWindow);
    ASSERT_TRUE(tool && tool->isVisible()) << "the pointer on the menu took the bar away";
    ASSERT_TRUE(menu->isVisible());
    // A real click, unlike trigger(), so it also proves that the menu still receives mouse input.
    QTest::mouseClick(menu, Qt::LeftButton, {}, entry);
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::playbackRate(1.5f)});
    EXPECT_EQ(rate->text(), "1.5x");

    // Off the window and the bar, with the menu closed: the bar goes, as it always did.
    QApplication::processEvents();
    // Far outside the window's margin, which ends near x 510 and y 230.
    handleMouseMovedEvent(upwards({790, 590}), onlyThisWindow);
    // Gone may mean deleted or just hidden; either will do.
    EXPECT_TRUE(!tool || !tool->isVisible());
}

// ---- the volume popover

TEST_F(MiniBrowserControls, thePopoverOpensAtTheVolumeEvenWhileMutedAndFollowsTheService)
{
    // The order matters: 0.6 is stored first, then muted, so the popover has a remembered volume
    // to open at. The slider counts in hundredths, hence 60.
    settings->setUserVideoVolume(0.6);
    settings->setVideoMuted(true);
    MiniBrowserVolumeController popover(std::make_shared<MiniBrowserVolumeControllerViewModel>(settings));
    EXPECT_EQ(popover.volumeSlider()->value(), 60);

    int userVolumes = 0;
    platform::DisposeBag bag;
    // Added after the 0.6 above, so that one is not counted. The bag is declared after the counter
    // and is destroyed first, so the observer cannot outlive the variable it refers to.
    bag.add(settings->userVolumeObserver().observe([&](const double&) { ++userVolumes; }));
    settings->setVideoMuted(false);
    EXPECT_EQ(popover.volumeSlider()->value(), 60);
    // While the popover is open, muting does move the slider to 0, unlike the mute that was in
    // force when it opened.
    settings->setVideoMuted(true);
    EXPECT_EQ(popover.volumeSlider()->value(), 0);
    settings->updateVideoVolume(0.25, false); // unmutes, restoring 0.6, then 0.25
    EXPECT_EQ(popover.volumeSlider()->value(), 25);
    EXPECT_EQ(userVolumes, 0) << "a value from the service is not written back";

    // Moving the slider is the user's own change: it reaches the service, and exactly once.
    popover.volumeSlider()->setValue(30);
    EXPECT_DOUBLE_EQ(settings->volume(), 0.3);
    EXPECT_EQ(userVolumes, 1);

    // The bar sharing the service shows the new volume.
    const auto bar = makeBar();
    EXPECT_EQ(bar->volumeImageName(), "pip_volume_low");
    popover.show();
    popover.adjustSize();
    popover.grab().save(QDir(testArtifactsFolder("mini-browser")).filePath("volume-popover.png"));
}

// The bar's buttons show images; a screen reader reads them by names in words, the tool tips
// staying their descriptions.
TEST_F(MiniBrowserControls, aScreenReaderFindsEveryButtonOfTheBarByItsNameAndRole)
{
    contentViewer->registerContentViewer(viewer);
    pip->setPIPState(PIPState::on(PIPMode::browser));
    // Set before the bar is made, as no navigation signal is sent here. Qt offers the press action
    // only on an enabled button, and each row below expects one.
    delegate.canGoBack = true;
    delegate.canGoForward = true;
    const auto bar = makeBar();
    bar->show();
    viewer.report(ContentViewerVideoState::playing(1.0f));

    const test::AccessibilityFaults faults = test::accessibilityFaults(bar.get());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    EXPECT_EQ(bar->accessibleName(), "Picture in picture controls");

    // A null description is not checked, while an empty one has to be empty. The names fit the
    // state set above: playing, unmuted and in browser mode, hence Pause, Mute and Theatre mode.
    const struct {
        const char* name;
        QAbstractButton* button;
        const char* description;
    } rows[] = {
        {"Close", bar->panicButton(), "Close"},
        {"Pause", bar->playPauseButton(), "Pause"},
        {"Skip back", bar->skipBackButton(), "Skip Back"},
        {"Playback speed 1x", bar->playbackRateButton(), "Playback Speed"},
        {"Skip forward", bar->skipForwardButton(), "Skip Forward"},
        {"Mute", bar->volumeButton(), "Volume"},
        {"Filters", bar->contentSettingsButton(), "Filters"},
        {"Theatre mode", bar->browserModeButton(), nullptr},
        {"Exit picture in picture", bar->pipButton(), ""},
        {"Back", bar->browserBackButton(), "Show Previous Page"},
        {"Forward", bar->browserForwardButton(), "Show Next Page"},
        {"Reload", bar->browserReloadButton(), "Reload This Page"},
        {"More actions", bar->moreActionsButton(), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto node = test::findAccessible(bar.get(), QString::fromUtf8(row.name), QAccessible::PushButton);
        ASSERT_TRUE(node);
        // Guards against another element that happens to have the same name and role.
        EXPECT_EQ(node->object, row.button);
        EXPECT_TRUE(node->actions.contains(QAccessibleActionInterface::pressAction()));
        if (row.description)
            EXPECT_EQ(node->description, row.description);
    }
}

TEST_F(MiniBrowserControls, theNamesThatTellAStateFollowIt)
{
    contentViewer->registerContentViewer(viewer);
    pip->setPIPState(PIPState::on(PIPMode::theater));
    const auto bar = makeBar();
    bar->show();
    // Asks Qt for the name anew at each call, so it reads what a screen reader would hear at that
    // moment.
    const auto nameOf = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };

    viewer.report(ContentViewerVideoState::paused(1.0f));
    EXPECT_EQ(nameOf(bar->playPauseButton()), "Play");
    EXPECT_EQ(nameOf(bar->browserModeButton()), "Browser mode");
    viewer.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(nameOf(bar->playPauseButton()), "Pause");

    // The mode button is named for the mode a press goes to. A press switches the mode silently,
    // and the bar hears of it with the video's zoom that follows.
    pip->setPIPState(PIPState::on(PIPMode::browser));
    // Setting the mode is silent, so the bar renames the button at this report.
    viewer.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(nameOf(bar->browserModeButton()), "Theatre mode");
    pip->setPIPState(PIPState::on(PIPMode::theater));
    viewer.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(nameOf(bar->browserModeButton()), "Browser mode");

    // A screen reader's press goes where a click goes.

    EXPECT_EQ(nameOf(bar->volumeButton()), "Mute");
    const auto mute = test::findAccessible(bar.get(), QStringLiteral("Mute"));
    ASSERT_TRUE(mute);
    ASSERT_TRUE(test::pressAccessible(*mute));
    // Waited for, because Qt answers an accessible press on a button with an animated click, whose
    // release comes a moment later.
    EXPECT_TRUE(runMainQueueUntil([&] { return settings->volume() == 0.0; }));
    EXPECT_EQ(nameOf(bar->volumeButton()), "Unmute");
    bar->volumeButton()->click();
    EXPECT_EQ(nameOf(bar->volumeButton()), "Mute");
    // Muted through the service this time, so the name has to follow the state and not just the
    // button's own presses.
    settings->setVideoMuted(true);
    EXPECT_EQ(nameOf(bar->volumeButton()), "Unmute");
    settings->setVideoMuted(false);
    EXPECT_EQ(nameOf(bar->volumeButton()), "Mute");
}

TEST_F(MiniBrowserControls, theVolumePopoverNamesItsSlider)
{
    MiniBrowserVolumeController popover(std::make_shared<MiniBrowserVolumeControllerViewModel>(settings));
    popover.show();
    // A new service is at full volume, which would put the slider at its maximum and fail the
    // upper check below. At 0.3 it must lie strictly between the ends, whatever scale the slider
    // uses.
    settings->setUserVideoVolume(0.3);
    const test::AccessibilityFaults faults = test::accessibilityFaults(&popover);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    const auto slider = test::findAccessible(&popover, QStringLiteral("Volume"), QAccessible::Slider);
    ASSERT_TRUE(slider);
    // An element that exposes no value gives null here, and the checks below would dereference it.
    ASSERT_TRUE(slider->interface->valueInterface());
    EXPECT_GT(slider->interface->valueInterface()->currentValue().toInt(), 0);
    EXPECT_LT(slider->interface->valueInterface()->currentValue().toInt(),
              slider->interface->valueInterface()->maximumValue().toInt());
}
