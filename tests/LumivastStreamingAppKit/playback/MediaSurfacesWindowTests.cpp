#include "../lifecycle/AppCoordinatorFixture.h"
#include "../widgets/ControlEvents.h"
#include "support/TestFilm.h"

#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSlider>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QWebEngineScript>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Every page's icon is a small green square, at once.
class GreenFavIcons : public HistoryFavIconProvider {
public:
    void favIcon(const platform::Url&, std::function<void(const QImage&)> completion) override
    {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(QColor("#2f9e44"));
        completion(image);
    }
};

// A real application coordinator whose windows open on the film page ("/home"), with the
// application's favicon provider and the coordinator itself in the container, as at launch.
class MediaSurfaces : public AppCoordinatorFixture {
protected:
    std::shared_ptr<AppWindowControllerCoordinator> window;
    std::shared_ptr<AppWindowContentViewControllerCoordinator> content;
    std::shared_ptr<AppWindowControllerServiceFactory> services;
    const QPoint pointerAtStart = QCursor::pos();

    void SetUp() override
    {
        AppCoordinatorFixture::SetUp();
        const QByteArray film = filmBytes();
        ASSERT_FALSE(film.isEmpty()) << "ffmpeg could not make the test video";
        server.setHandler([serveFilm = filmServer(film)](const RecordedRequest& request) {
            if (request.path == "/home")
                return CannedResponse{200, {{"Content-Type", "text/html"}}, filmPage};
            return serveFilm(request);
        });
        container->containerScope()->define<HistoryFavIconProvider>(
            [](di::Resolver&) { return std::make_shared<GreenFavIcons>(); });
        makeApp();
        container->containerScope()->define<AppCoordinator>(
            [this](di::Resolver&) { return std::static_pointer_cast<AppCoordinator>(app); });
        window = openLoadedWindow(WindowMode::newWindow, "Film");
        content = window->contentCoordinator();
        services = window->appWindowControllerFactory()->appWindowControllerServiceFactory();
        // The page's script finds the video once it has its size.
        ASSERT_TRUE(runMainQueueUntil([&] { return videoState().isPaused(); }, webTimeoutMs));
    }

    void TearDown() override
    {
        // The pointer goes back where it was: a later test's windows would hear it enter.
        QCursor::setPos(pointerAtStart);
        window.reset();
        content.reset();
        services.reset();
        AppCoordinatorFixture::TearDown();
    }

    ContentViewerVideoState videoState() const { return services->contentViewerService()->contentViewState().value(); }

    // The value of a script run in the page, in the page's own world or in the one of the
    // application's scripts.
    QVariant script(const QString& source, quint32 world = QWebEngineScript::MainWorld) const
    {
        TransparentWKWebView* view = content->currentWebView();
        if (!view)
            return QVariant();
        const auto answer = std::make_shared<std::optional<QVariant>>();
        view->page()->runJavaScript(source, world, [answer](const QVariant& value) { *answer = value; });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(QVariant());
    }
    // A property of the page's video, read from the page.
    QVariant video(const QString& property) const { return script("document.getElementById('v')." + property); }
    bool videoFlagBecomes(const QString& property, bool expected) const
    {
        return runMainQueueUntil([&] { return video(property).toBool() == expected; }, webTimeoutMs);
    }
    bool videoNumberBecomes(const QString& property, double expected) const
    {
        return runMainQueueUntil([&] { return video(property).toDouble() == expected; }, webTimeoutMs);
    }

    QAbstractButton* toolbarMediaButton() const
    {
        AppWindowController* controller = window ? window->appWindowController() : nullptr;
        return controller ? qobject_cast<QAbstractButton*>(controller->toolbarController()->item("chromeMediaButton")) : nullptr;
    }
};

} // namespace

TEST_F(MediaSurfaces, theToolbarsMediaControlsShowWhatPlaysAndDriveThePagesVideo)
{
    ASSERT_TRUE(runMainQueueUntil([&] { return toolbarMediaButton() != nullptr; }, webTimeoutMs)) << "a page with a video";
    // The page's history plug-in records the visit in the standard store, while this window's
    // site service keeps its history in the fixture's: the visit goes there too, and the page
    // tells its title again through the bridge, as it does at every load.
    const std::optional<platform::Url> address = platform::Url::fromString(script("location.href").toString());
    ASSERT_TRUE(address);
    BaseSiteService::addToHistory(*address, *defaults, *container);
    script("window.__lumivastPlugins__.HistoryWebPlugin.setMediaTitle({title: document.title, url: location.href, force: true})",
           QWebEngineScript::ApplicationWorld);
    ASSERT_TRUE(runMainQueueUntil([&] { return services->contentViewerService()->currentContentMedia().has_value(); }, webTimeoutMs));

    toolbarMediaButton()->click();
    const auto media = content->childCoordinator<ChromeMediaControllerCoordinator>();
    ASSERT_TRUE(media);
    ChromeMediaControlsViewController* panel = media->chromeMediaControlsViewController();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(media->window());
    EXPECT_EQ(platform::parentWindow(media->window()), window->appWindowController()->getWindow());
    EXPECT_TRUE(panel->isVisible());

    // What plays: the page's title and its site, with the site's icon.
    const std::optional<ContentViewerCurrentMedia> current = services->contentViewerService()->currentContentMedia();
    ASSERT_TRUE(current);
    EXPECT_EQ(panel->mediaTitleLabel()->text(), "Film");
    EXPECT_FALSE(current->displayName.isEmpty());
    EXPECT_EQ(panel->mediaSiteDisplayNameLabel()->text(), current->displayName);
    EXPECT_FALSE(panel->isCompactMode());
    EXPECT_FALSE(panel->faviconImageView()->isHidden());

    // Play, then the rate menu's 2x, then the page's own rate change.
    panel->playPauseButton()->click();
    ASSERT_TRUE(videoFlagBecomes("paused", false));
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->viewModel().currentVideoState().isPlaying(); }, webTimeoutMs));
    EXPECT_EQ(panel->playBackRateButton()->text(), "1x");

    panel->playBackRateButton()->click();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_TRUE(menu->actions()[2]->isChecked());
    menu->actions()[6]->trigger(); // "  2x"
    // As a chosen entry hides its menu; close() would end the media controls' pop-up under it too.
    menu->hide();
    ASSERT_TRUE(videoNumberBecomes("playbackRate", 2.0));
    // Shown from the choice on; the page's own report of the new rate comes through the bridge,
    // apart from the script answer above, and keeps it.
    EXPECT_TRUE(runMainQueueUntil([&] { return panel->playBackRateButton()->text() == "2x"; }, webTimeoutMs))
        << panel->playBackRateButton()->text().toStdString();

    video("playbackRate = 1.5");
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->playBackRateButton()->text() == "1.5x"; }, webTimeoutMs));

    // Pause, then skip back from the third second.
    panel->playPauseButton()->click();
    ASSERT_TRUE(videoFlagBecomes("paused", true));
    video("currentTime = 3");
    ASSERT_TRUE(videoNumberBecomes("currentTime", 3.0));
    panel->skipBackButton()->click();
    ASSERT_TRUE(videoNumberBecomes("currentTime", 0.0));

    runMainQueueFor(500);
    panel->grab().save(QDir(testArtifactsFolder("chrome-media-controls")).filePath("panel-in-main-window.png"));

    // Asked again: the same panel in the same window.
    QWidget* panelWindow = media->window();
    toolbarMediaButton()->click();
    EXPECT_EQ(content->childCoordinator<ChromeMediaControllerCoordinator>(), media);
    EXPECT_EQ(media->window(), panelWindow);

    // Closed: the next request makes a new one.
    panelWindow->close();
    EXPECT_FALSE(content->childCoordinator<ChromeMediaControllerCoordinator>());
    toolbarMediaButton()->click();
    const auto again = content->childCoordinator<ChromeMediaControllerCoordinator>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, media);
    EXPECT_TRUE(again->window() && again->window()->isVisible());

    // Its theater button puts the window into picture-in-picture.
    again->chromeMediaControlsViewController()->pipButton()->click();
    EXPECT_EQ(services->pipService()->pipState(), PIPState::on(PIPMode::theater));
    ASSERT_TRUE(runMainQueueUntil([&] { return !app->windows().pipWindowCoordinators().isEmpty(); }));
}

TEST_F(MediaSurfaces, inPictureInPictureTheOverlayComesWithThePointerAndPlaysPausesHidesAndLeaves)
{
    const auto controls = content->childCoordinator<PipControlsViewControllerCoordinator>();
    ASSERT_TRUE(controls);
    PipControlsViewController* panel = controls->pipControlsViewController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->controlsHidden());
    const auto* bound = dynamic_cast<const ContentViewerRelay*>(panel->contentViewer());
    ASSERT_TRUE(bound) << "bound to the browser tab";
    EXPECT_EQ(bound->viewer(), static_cast<ContentViewer*>(content->browserCoordinator().get()));

    // Both the window's service and the overlay follow the page.
    services->contentViewerService()->contentViewer()->perform(ContentViewerCommand::play());
    ASSERT_TRUE(runMainQueueUntil([&] { return videoState().isPlaying(); }, webTimeoutMs));
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, PipControlsConfig::PlayPauseButtonState::pause);

    services->pipService()->togglePIP(PIPMode::browser);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    QWidget* contentView = content->contentViewController();
    ASSERT_EQ(contentView->window(), windowOf(*pip));
    ASSERT_TRUE(runMainQueueUntil([&] { return !panel->controlsHidden(); })) << "shown as picture-in-picture begins";
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip)->isVisible(); }));

    // The pointer leaves and enters the picture-in-picture window.
    leave(contentView);
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->controlsHidden() && panel->isHidden(); }));
    // The pointer rests over the video now: the check a second after picture-in-picture began
    // finds it inside and leaves the panel up.
    QCursor::setPos(contentView->mapToGlobal(contentView->rect().center()));
    enter(contentView);
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible() && platform::viewAlpha(panel->contentView()) == 1.0; }));
    EXPECT_EQ(panel->window(), windowOf(*pip));
    runMainQueueFor(700);
    windowOf(*pip)->grab().save(QDir(testArtifactsFolder("pip-controls")).filePath("pip-window-with-overlay.png"));

    panel->playPauseButton()->click();
    ASSERT_TRUE(videoFlagBecomes("paused", true));
    ASSERT_TRUE(runMainQueueUntil([&] { return videoState().isPaused(); }, webTimeoutMs));
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, PipControlsConfig::PlayPauseButtonState::play);
    panel->playPauseButton()->click();
    ASSERT_TRUE(videoFlagBecomes("paused", false));
    ASSERT_TRUE(runMainQueueUntil(
        [&] { return panel->controlsConfig().playPauseButtonState == PipControlsConfig::PlayPauseButtonState::pause; }, webTimeoutMs));

    // Hide the windows: the picture-in-picture window goes out of sight, and comes back.
    panel->hideWindowButton()->click();
    EXPECT_FALSE(windowOf(*pip)->isVisible());
    app->showAllWindows();
    EXPECT_TRUE(windowOf(*pip)->isVisible());

    // Leave picture-in-picture: the content goes back into a main window.
    panel->pipButton()->click();
    EXPECT_EQ(services->pipService()->pipState(), PIPState::off());
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindows().size() == 1 && app->windows().pipWindowCoordinators().isEmpty(); }));
    EXPECT_EQ(contentView->window(), windowOf(*mainWindows().front()));
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->controlsHidden() && panel->isHidden(); }));
}

TEST_F(MediaSurfaces, theContentSettingsButtonOpensTheFloatingPanelAndFreezesTheOverlayUntilItCloses)
{
    const auto controls = content->childCoordinator<PipControlsViewControllerCoordinator>();
    PipControlsViewController* panel = controls->pipControlsViewController();
    services->pipService()->togglePIP(PIPMode::theater);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    ASSERT_TRUE(runMainQueueUntil([&] { return windowOf(*pip)->isVisible(); }));
    enter(content->contentViewController());
    ASSERT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));

    panel->contentSettingsButton()->click();
    const auto settings = content->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->displayContext().asFloating());
    EXPECT_EQ(settings->displayContext().asFloating()->window, windowOf(*pip));
    EXPECT_EQ(panel->pipContentSettingState(), PipContentSettingState::visible);
    leave(content->contentViewController());
    runMainQueueFor(PipControlsViewController::fadeMs + 100);
    EXPECT_FALSE(panel->controlsHidden());

    settings->viewController()->close();
    EXPECT_FALSE(content->childCoordinator<ContentSettingsViewControllerCoordinator>());
    EXPECT_EQ(panel->pipContentSettingState(), PipContentSettingState::notVisible);
    leave(content->contentViewController());
    EXPECT_TRUE(runMainQueueUntil([&] { return panel->controlsHidden() && panel->isHidden(); }));
}

TEST_F(MediaSurfaces, theToolbarsFiltersButtonOpensOnePanelWhoseSlidersReachTheWindowAndThePage)
{
    AppWindowController* controller = window->appWindowController();
    // The toolbar makes its items again as the page changes: the button is looked up each time.
    const auto filters = [&] {
        return qobject_cast<QAbstractButton*>(controller->toolbarController()->item("contentSettingsButton"));
    };
    ASSERT_TRUE(filters());
    filters()->click();
    filters()->click();
    const auto settings = content->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->window());
    EXPECT_TRUE(settings->window()->isVisible());
    QWidget* mainWindow = controller->getWindow();
    const auto panelWindows = [&] {
        int count = 0;
        for (const QWidget* child : platform::childWindows(mainWindow))
            count += child->findChild<ContentSettingsViewController*>() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(panelWindows(), 1);
    auto* panel = qobject_cast<ContentSettingsViewController*>(settings->viewController());
    ASSERT_TRUE(panel);

    panel->transparencySlider()->setValue(60);
    EXPECT_DOUBLE_EQ(services->contentSettingService()->windowOpacity(), 0.6);
    EXPECT_TRUE(runMainQueueUntil([&] { return std::abs(mainWindow->windowOpacity() - 0.6) < 0.01; }));

    // A brighter picture: the whole page first, the video alone once the box is ticked.
    const auto pageFilter = [&] { return script("document.documentElement.style.filter").toString(); };
    const auto videoFilter = [&] { return video("style.filter").toString(); };
    panel->videoBrightnessSlider()->setValue(150);
    ASSERT_TRUE(runMainQueueUntil([&] { return pageFilter().contains("brightness"); }, webTimeoutMs));
    EXPECT_TRUE(videoFilter().isEmpty());
    panel->videoOnlyCheckbox()->click();
    EXPECT_EQ(services->contentSettingService()->filterMode(), FilterMode::videoOnly);
    ASSERT_TRUE(runMainQueueUntil([&] { return videoFilter().contains("brightness") && pageFilter().isEmpty(); }, webTimeoutMs));

    settings->window()->grab().save(QDir(testArtifactsFolder("content-settings")).filePath("panel-over-main-window.png"));
    settings->window()->close();
    EXPECT_FALSE(content->childCoordinator<ContentSettingsViewControllerCoordinator>());
    ASSERT_TRUE(filters());
    filters()->click();
    const auto again = content->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, settings);
    auto* reopened = qobject_cast<ContentSettingsViewController*>(again->viewController());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->transparencySlider()->value(), 60);
    EXPECT_EQ(reopened->videoBrightnessSlider()->value(), 150);
    EXPECT_TRUE(reopened->videoOnlyCheckbox()->isChecked());
}

TEST_F(MediaSurfaces, inPictureInPictureTheBarsVolumePopoverSetsThePagesVideoVolume)
{
    services->pipService()->togglePIP(PIPMode::browser);
    ASSERT_EQ(app->windows().pipWindowCoordinators().size(), 1);
    const auto pip = app->windows().pipWindowCoordinators().front();
    QWidget* pipWindow = windowOf(*pip);
    ASSERT_TRUE(runMainQueueUntil([&] { return pipWindow->isVisible(); }));

    showToolWindow(pipWindow);
    MiniBrowserControlsViewController* bar = nullptr;
    ASSERT_TRUE(runMainQueueUntil([&] {
        for (QWidget* child : platform::childWindows(pipWindow)) {
            if (auto* tool = qobject_cast<ToolWindow*>(child))
                bar = qobject_cast<MiniBrowserControlsViewController*>(tool->contentViewController());
        }
        return bar && bar->isVisible();
    }));
    // The page's video is paused: the media row and the volume button show, in browser mode
    // with the page's buttons.
    ASSERT_TRUE(runMainQueueUntil([&] { return bar->volumeButton()->isVisible(); }));
    EXPECT_TRUE(bar->browserModeControlsStackView()->isVisible());
    EXPECT_EQ(bar->playPauseButton()->toolTip(), "Play");
    runMainQueueFor(400);
    bar->window()->grab().save(QDir(testArtifactsFolder("mini-browser")).filePath("bar-in-picture-in-picture.png"));

    enter(bar->volumeButton());
    MiniBrowserVolumeController* popover = nullptr;
    ASSERT_TRUE(runMainQueueUntil([&] {
        for (QWidget* child : platform::childWindows(bar->window())) {
            if (auto* found = child->findChild<MiniBrowserVolumeController*>())
                popover = found;
        }
        return popover && popover->isVisible();
    }));
    enter(bar->volumeButton());
    int popovers = 0;
    for (QWidget* child : platform::childWindows(bar->window()))
        popovers += child->findChild<MiniBrowserVolumeController*>() ? 1 : 0;
    EXPECT_EQ(popovers, 1);

    popover->volumeSlider()->setValue(30);
    EXPECT_DOUBLE_EQ(services->contentSettingService()->volume(), 0.3);
    EXPECT_TRUE(videoNumberBecomes("volume", 0.3));
    // The page reports its video's volume and mute state back; the bar shows what the service
    // holds then (the film page's video is muted, so silent).
    const std::shared_ptr<ContentSettingService> settingService = services->contentSettingService();
    EXPECT_TRUE(runMainQueueUntil([&] {
        return bar->volumeImageName() == volumeButtonImageName(settingService->isVideoMuted(), settingService->volume());
    }));

    // Filters float beside the picture-in-picture window's bar, placed by the window manager.
    bar->contentSettingsButton()->click();
    const auto settings = content->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->displayContext().asFloating());
    EXPECT_EQ(settings->displayContext().asFloating()->window, bar->window());
    ASSERT_TRUE(settings->window());
    EXPECT_TRUE(settings->window()->isVisible());
    EXPECT_EQ(platform::parentWindow(settings->window()), pipWindow);
}
