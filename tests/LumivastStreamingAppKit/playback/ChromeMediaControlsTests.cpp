/*
 * Checks the media controls panel from two sides: the panel with its view model on its own, and
 * the coordinator that opens it as a window beside an anchor. Cases feed media and video states
 * into the shared services and read the result from the panel's widgets, or click its buttons and
 * read the commands a recording viewer received. Media has to be set before a panel is made or
 * before a video state is reported, as those are the moments at which the cases expect the panel
 * to pick it up.
 */
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"

#include "LumivastDIKit/Container.h"

#include "support/EventLoop.h"
#include "support/PostedNotifications.h"
#include "support/RecordingContentViewer.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Keeps every favicon request for the test to answer.
class HeldFavIcons : public HistoryFavIconProvider {
public:
    void favIcon(const platform::Url& url, std::function<void(const QImage&)> completion) override
    {
        // Addresses and callbacks are appended together, so index n of one list belongs to index n
        // of the other. Nothing is answered here, which lets a case reply out of order or after
        // the panel is gone.
        asked << url.absoluteString();
        pending << std::move(completion);
    }
    QStringList asked;
    QList<std::function<void(const QImage&)>> pending;
};

// One solid colour makes any pixel tell which answer is on display.
QImage square(const QColor& color)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Every "PIPServiceChange" of one service.
PostedNotifications pipChanges(PIPService& service)
{
    return {NotificationName::pipServiceChange(), &service};
}

class RecordingMediaDelegate : public ChromeMediaControllerCoordinatorDelegate {
public:
    void mediaControlsWillDisappear() override { ++disappearances; }
    int disappearances = 0;
};

// gtest builds a new fixture for each case, so media, rate and picture-in-picture state do not
// carry over. The panel shares these services, which is how a case influences a panel it has
// already made.
class ChromeMediaControls : public ::testing::Test {
protected:
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<HeldFavIcons> favIcons = std::make_shared<HeldFavIcons>();
    RecordingContentViewer viewer;

    std::unique_ptr<ChromeMediaControlsViewController> makePanel()
    {
        return std::make_unique<ChromeMediaControlsViewController>(
            std::make_unique<ChromeMediaControlsControllerViewModel>(contentViewer, pip, favIcons));
    }

    // Leaving out the address gives media without a URL, the case in which no favicon is
    // requested. Calling this does not by itself make an existing panel refresh.
    void watch(const QString& title, const QString& site, const std::optional<QString>& address = std::nullopt)
    {
        std::optional<platform::Url> url;
        if (address)
            url = platform::Url::fromString(*address);
        contentViewer->updateCurrentMedia(ContentViewerCurrentMedia{title, site, url}, ContentViewerType::browser);
    }
};

} // namespace

TEST_F(ChromeMediaControls, theLabelsGiveTheRowsAndTheHeight)
{
    struct Row {
        const char* name;
        // An absent pair means no media at all, which is a different input from a pair of empty
        // texts, though both have to give the compact panel.
        std::optional<std::pair<QString, QString>> media;
        bool titleShown;
        bool siteShown;
        bool compact;
    };
    const Row rows[] = {
        {"title and site", std::pair{QString("Film"), QString("Example")}, true, true, false},
        {"title only", std::pair{QString("Film"), QString()}, true, false, false},
        {"site only", std::pair{QString(), QString("Example")}, false, true, false},
        {"empty texts", std::pair{QString(), QString()}, false, false, true},
        {"no media", std::nullopt, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.media)
            watch(row.media->first, row.media->second);
        else
            contentViewer->updateCurrentMedia(std::nullopt, ContentViewerType::browser);
        // A new panel per row, made after the media is set, so that no label keeps its state from
        // the row before.
        const auto panel = makePanel();
        // The panel is never shown here, so isVisible() would be false for each label. isHidden()
        // reports whether the label itself was hidden, which is what the layout rules decide.
        EXPECT_EQ(!panel->mediaTitleLabel()->isHidden(), row.titleShown);
        EXPECT_EQ(!panel->mediaSiteDisplayNameLabel()->isHidden(), row.siteShown);
        EXPECT_EQ(panel->descriptionStackView()->isHidden(), !row.siteShown);
        // The outer stack goes only when both labels are gone, whereas the inner one follows the
        // site name alone. With a title but no site, the outer stays and the inner is hidden.
        EXPECT_EQ(panel->mediaDetailStackView()->isHidden(), !row.titleShown && !row.siteShown);
        EXPECT_EQ(panel->isCompactMode(), row.compact);
        EXPECT_EQ(panel->height(), row.compact ? ChromeMediaControlsViewController::compactModeHeight
                                               : ChromeMediaControlsViewController::normalModeHeight);
        if (row.titleShown) {
            EXPECT_EQ(panel->mediaTitleLabel()->text(), row.media->first);
        }
    }
}

TEST_F(ChromeMediaControls, aLongTitleTakesAtMostTwoLines)
{
    watch(QString("A very long title of a film that goes on and on ").repeated(6), "Example");
    const auto panel = makePanel();
    const QString shown = panel->mediaTitleLabel()->text();
    // One line break means two lines, and the ellipsis at the end shows that the text was cut
    // rather than left to overflow.
    EXPECT_EQ(shown.count('\n'), 1) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Two pixels of slack allow for a size hint slightly larger than the bare line spacing.
    EXPECT_LE(panel->mediaTitleLabel()->sizeHint().height(), 2 * panel->mediaTitleLabel()->fontMetrics().lineSpacing() + 2);
}

TEST_F(ChromeMediaControls, theRateButtonAndThePlayPauseImageFollowTheVideo)
{
    contentViewer->registerContentViewer(viewer);
    const auto panel = makePanel();
    // Both pictures are brought to the same size and pixel format, because QImage equality also
    // fails on differing formats.
    const auto shownImage = [&] { return panel->playPauseButton()->icon().pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32); };
    const auto imageFor = [](const ContentViewerVideoState& state) {
        return playPauseImage(state, QSize(20, 20))->toImage().convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(panel->playBackRateButton()->text(), "1x");
    EXPECT_EQ(shownImage(), imageFor(ContentViewerVideoState::noVideo()));

    struct Row {
        ContentViewerVideoState state;
        const char* title;
    };
    // The rows build on each other and must stay in this order. The first sets 2x; the report of
    // 1.25 and the pause without a rate leave it standing. The pause at 0.8 changes it, and losing
    // the video keeps that value.
    const Row rows[] = {
        {ContentViewerVideoState::playing(2.0f), "2x"},
        {ContentViewerVideoState::playing(1.25f), "2x"},
        {ContentViewerVideoState::paused(), "2x"},
        {ContentViewerVideoState::paused(0.8f), "0.8x"},
        {ContentViewerVideoState::noVideo(), "0.8x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        viewer.report(row.state);
        EXPECT_EQ(panel->viewModel().currentVideoState(), row.state);
        EXPECT_EQ(panel->playBackRateButton()->text(), row.title);
        EXPECT_EQ(shownImage(), imageFor(row.state));
    }
}

TEST_F(ChromeMediaControls, theButtonsSendTheirCommandsToTheCurrentViewerOnly)
{
    const auto panel = makePanel();
    panel->skipBackButton()->click();
    panel->playPauseButton()->click();
    // Clicks without a viewer are dropped, not kept for later: the exact list of three commands
    // below would otherwise begin with these two.
    EXPECT_TRUE(viewer.commands.isEmpty()) << "no viewer yet";

    contentViewer->registerContentViewer(viewer);
    panel->skipBackButton()->click();
    panel->playPauseButton()->click();
    panel->skipForwardButton()->click();
    EXPECT_EQ(viewer.commands, (QList<ContentViewerCommand>{ContentViewerCommand::relativeJump(-10.0),
                                                            ContentViewerCommand::togglePlayPause(),
                                                            ContentViewerCommand::relativeJump(30.0)}));
    EXPECT_EQ(panel->playBackRateButton()->toolTip(), "Playback Speed");
    EXPECT_EQ(panel->playPauseButton()->toolTip(), "Play Pause");
}

TEST_F(ChromeMediaControls, theRateMenuOpensBelowTheButtonAndItsChoiceReachesTheViewerAndTheButton)
{
    contentViewer->registerContentViewer(viewer);
    const auto panel = makePanel();
    panel->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    // The reported rate decides which entry of the menu is ticked, so it has to arrive before the
    // menu is built.
    viewer.report(ContentViewerVideoState::playing(1.0f));

    QMenu* menu = panel->viewModel().showPlaybackRateMenu(panel->playBackRateButton());
    ASSERT_TRUE(menu);
    // The menu deletes itself after closing. A QPointer turns null when that happens, while the
    // raw pointer would dangle and is therefore assigned afresh before its next use.
    const QPointer<QMenu> watched(menu);
    EXPECT_EQ(menu->title(), "PlaybackRate");
    EXPECT_EQ(menu->pos(), panel->playBackRateButton()->mapToGlobal(QPoint(0, panel->playBackRateButton()->height())));
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    // Triggering the action directly stands in for a click. The choice has to reach both the
    // viewer, as a command, and the button's text, without waiting for the viewer to report a new
    // state.
    menu->actions()[4]->trigger(); // "  1.5x"
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::playbackRate(1.5f)});
    EXPECT_EQ(panel->playBackRateButton()->text(), "1.5x");
    menu->close();
    EXPECT_TRUE(deletedLater(watched));

    // Without a viewer the choice is still the selection.
    {
        // Registering this viewer replaces the current one, and the end of the block destroys it.
        // The service is then left without a viewer and must not fall back to the earlier one,
        // whose command count stays at 1.
        auto shortLived = std::make_unique<RecordingContentViewer>();
        contentViewer->registerContentViewer(*shortLived);
    }
    menu = panel->viewModel().showPlaybackRateMenu(panel->playBackRateButton());
    menu->actions()[7]->trigger(); // "  3x"
    EXPECT_EQ(panel->playBackRateButton()->text(), "3x");
    EXPECT_EQ(viewer.commands.size(), 1);
    menu->close();
}

TEST_F(ChromeMediaControls, nearTheBottomOfTheScreenTheRateMenuOpensOverItsButtonNotOnIt)
{
    contentViewer->registerContentViewer(viewer);
    const auto panel = makePanel();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::bottom() is the last row inside, so the + 1 puts the panel's lowest row exactly on
    // it: a top of bottom - h + 1 plus h - 1 gives bottom.
    panel->move(available.left() + 100, available.bottom() - panel->height() + 1);
    panel->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    viewer.report(ContentViewerVideoState::playing(1.0f));

    QAbstractButton* button = panel->playBackRateButton();
    QMenu* menu = panel->viewModel().showPlaybackRateMenu(button);
    ASSERT_TRUE(menu);
    const QRect buttonOnScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect shown(menu->pos(), menu->sizeHint());
    EXPECT_FALSE(shown.intersects(buttonOnScreen)) << "the menu covers its button";
    // The menu's first row past its end is the button's top row, so the two touch without sharing
    // a pixel.
    EXPECT_EQ(shown.bottom() + 1, buttonOnScreen.top());
    EXPECT_TRUE(available.contains(shown));
    menu->close();
}

TEST_F(ChromeMediaControls, thePictureInPictureButtonTogglesTheaterModeAndPostsEachTime)
{
    const auto panel = makePanel();
    // Set up before the first click, so that both the change to theater mode and the change back
    // are counted.
    const PostedNotifications changes = pipChanges(*pip);
    panel->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));
    panel->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::off());
    EXPECT_EQ(changes.count, 2);
}

TEST_F(ChromeMediaControls, theFaviconOfTheLatestRefreshShowsAndAnOlderAnswerIsDropped)
{
    watch("Film", "Example", "https://www.example.com/film");
    contentViewer->registerContentViewer(viewer);
    auto panel = makePanel();
    ASSERT_EQ(favIcons->asked, QStringList{"https://www.example.com/film"});
    // Making the panel asked for the icon once, and this report refreshes it and asks again for
    // the same address. Two requests are now open at the same time.
    viewer.report(ContentViewerVideoState::paused());
    ASSERT_EQ(favIcons->pending.size(), 2);

    // The newer request is answered first, so the older reply has to be recognised by its age; the
    // order of arrival would let it win.
    favIcons->pending[1](square(Qt::red));
    EXPECT_FALSE(panel->faviconImageView()->isHidden());
    EXPECT_EQ(panel->faviconImageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    favIcons->pending[0](square(Qt::blue)); // the answer to the first refresh, late
    EXPECT_EQ(panel->faviconImageView()->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));

    // Media without an address: no favicon, and nothing asked.
    watch("Film", "Example");
    // The report triggers the refresh. With no address the old icon must be hidden, not left
    // beside media it does not belong to, and the number of requests stays at 2.
    viewer.report(ContentViewerVideoState::playing());
    EXPECT_TRUE(panel->faviconImageView()->isHidden());
    EXPECT_EQ(favIcons->asked.size(), 2);

    // An answer after the panel went touches nothing.
    watch("Film", "Example", "https://www.example.com/film");
    viewer.report(ContentViewerVideoState::paused());
    ASSERT_EQ(favIcons->pending.size(), 3);
    QPointer<QLabel> favicon = panel->faviconImageView();
    // A copy of the callback is called once the panel is destroyed, so it must notice that its
    // target has gone before touching the label.
    const auto late = favIcons->pending[2];
    panel.reset();
    late(square(Qt::green));
    EXPECT_FALSE(favicon);
}

class ChromeMediaCoordinator : public ChromeMediaControls {
protected:
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    QToolButton* anchor = nullptr;
    RecordingMediaDelegate delegate;

    void SetUp() override
    {
        // The container hands out the same provider object the fixture holds, so requests made by
        // a panel built through the factory end up in favIcons too.
        container->containerScope()->define<HistoryFavIconProvider>([this](di::Resolver&) { return favIcons; });
        window->resize(900, 600);
        window->move(100, 100);
        anchor = new QToolButton(window.get());
        anchor->setGeometry(420, 10, 32, 24);
        window->show();
        // A fatal failure in SetUp makes gtest skip the body of the case, so no coordinator is
        // started against a window that never appeared.
        ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    }

    std::shared_ptr<ChromeMediaControllerCoordinator> makeCoordinator(QWidget* anchoringView)
    {
        auto coordinator = std::make_shared<ChromeMediaControllerCoordinator>(
            std::make_shared<LVChromeMediaControllerFactory>(contentViewer, pip, anchoringView, container));
        // The coordinator gets just a weak reference. The delegate belongs to the fixture and the
        // coordinator does not keep it alive.
        coordinator->setDelegate(delegate.weakReference());
        return coordinator;
    }
};

TEST_F(ChromeMediaCoordinator, theFirstStartMakesAChildWindowBesideTheAnchorAndLaterStartsReuseIt)
{
    watch("Film", "Example");
    const auto coordinator = makeCoordinator(anchor);
    coordinator->start();
    ChromeMediaControlsViewController* panel = coordinator->chromeMediaControlsViewController();
    ASSERT_TRUE(panel);
    // The controller's widget is itself the window; there is no separate frame around it, so both
    // accessors give the same pointer.
    ASSERT_EQ(coordinator->window(), panel);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(platform::parentWindow(panel), window.get());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowType(), Qt::Popup) << "a popover, closed by a click elsewhere";
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar, no window buttons";

    // Moved away, then asked for again: the same window, beside the anchor again.
    const QPoint placed = panel->pos();
    // Without this move the check on the position would pass even if the second start did nothing.
    panel->move(placed + QPoint(200, 150));
    coordinator->start();
    EXPECT_EQ(coordinator->chromeMediaControlsViewController(), panel);
    EXPECT_EQ(coordinator->window(), panel);
    EXPECT_EQ(panel->pos(), placed);

    QImage picture = panel->grab().toImage();
    picture.save(QDir(testArtifactsFolder("chrome-media-controls")).filePath("panel-unit.png"));
}

TEST_F(ChromeMediaCoordinator, closingThePanelsWindowTellsTheDelegate)
{
    const auto coordinator = makeCoordinator(anchor);
    coordinator->start();
    ASSERT_TRUE(coordinator->window());
    // The delegate is told during close() itself, so the count is read without running the event
    // loop, and it must be exactly one.
    coordinator->window()->close();
    EXPECT_EQ(delegate.disappearances, 1);
}

TEST_F(ChromeMediaCoordinator, anAnchorInNoWindowShowsNothing)
{
    QToolButton loose;
    const auto coordinator = makeCoordinator(&loose);
    coordinator->start();
    // Starting still builds the controller, but with no window to attach to it is neither shown
    // nor taken as the coordinator's window. As nothing appeared, no disappearance may be reported
    // either.
    EXPECT_FALSE(coordinator->window());
    ASSERT_TRUE(coordinator->chromeMediaControlsViewController());
    EXPECT_FALSE(coordinator->chromeMediaControlsViewController()->isVisible());
    EXPECT_EQ(delegate.disappearances, 0);
}
