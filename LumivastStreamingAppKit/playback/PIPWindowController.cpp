/*
 * Joins one picture-in-picture window to the services that came with its content. Window moves
 * restart a timer that ends in savePIPWindowFrame(), settings changes reach applyWindowOpacity(),
 * and video states set m_isVideoPlaying and drop the cached touch bar. Button presses go the other
 * way, to the picture-in-picture service or the content viewer. Code that needs the window asks
 * for it anew and does without once close() has removed it.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

namespace lumivast {

namespace {

// The same name is passed to instantiate() by LVPIPWindowCoordinatorFactory; change both together.
const StoryboardScene<PIPWindowController> scene(QStringLiteral("PIPWindowController"));

} // namespace

// The base is initialised before the members, so the window has its copy of `resolver` before
// m_resolver takes the rest by move.
PIPWindowController::PIPWindowController(std::shared_ptr<di::Resolver> resolver)
    : WindowController(new PIPWindow(resolver)), m_resolver(std::move(resolver))
{
    m_pipWindowFramePersistanceTimer.setSingleShot(true);
    // A coarse timer may fire 5 % early: the frame is written a whole second after the last move.
    m_pipWindowFramePersistanceTimer.setTimerType(Qt::PreciseTimer);
    m_pipWindowFramePersistanceTimer.setInterval(frameSaveDelayMs);
    // Capturing `this` needs no context object: the timer is a member, so the connection ends with
    // the controller.
    QObject::connect(&m_pipWindowFramePersistanceTimer, &QTimer::timeout, [this] { savePIPWindowFrame(); });
    // Each move or resize starts the wait again: one write per burst.
    QObject::connect(pipWindow(), &PIPWindow::frameChanged, &m_pipWindowFramePersistanceTimer,
                     qOverload<>(&QTimer::start));
}

PIPWindowController::~PIPWindowController()
{
    // The window goes later (see OwnedWidget); the content must not go with it.
    if (PIPWindow* window = pipWindow())
        window->takeContentView();
}

PIPWindow* PIPWindowController::pipWindow() const
{
    return qobject_cast<PIPWindow*>(window());
}

QWidget* PIPWindowController::contentViewController() const
{
    const PIPWindow* window = pipWindow();
    return window ? window->contentView() : nullptr;
}

void PIPWindowController::setContentViewController(QWidget* content)
{
    if (PIPWindow* window = pipWindow())
        window->setContentView(content);
}

// The content must leave before setWindow(nullptr), because a Qt parent deletes its children. A
// second call finds no window and returns.
void PIPWindowController::close()
{
    PIPWindow* window = pipWindow();
    if (!window)
        return;
    window->hide();
    window->takeContentView();
    setWindow(nullptr);
}

void PIPWindowController::setPIPService(std::shared_ptr<PIPService> service)
{
    m_pipService = std::move(service);
    // A null service is stored above but not passed on, so the window keeps the one it had.
    if (PIPWindow* window = pipWindow(); window && m_pipService)
        window->setPIPService(m_pipService);
}

void PIPWindowController::setContentSettingService(std::shared_ptr<ContentSettingService> service)
{
    m_contentSettingService = std::move(service);
    m_contentSettingObserver = {};
    if (!m_contentSettingService)
        return;
    // The controller goes before the window and ends the observation with it.
    m_contentSettingObserver = m_contentSettingService->observe(
        [this](ContentSettingService& settings) { applyWindowOpacity(settings.windowOpacity()); });
}

void PIPWindowController::setContentViewerService(std::shared_ptr<ContentViewerService> service)
{
    m_contentViewerService = std::move(service);
    // Ends the old subscription even when the new service is null; m_isVideoPlaying then keeps its
    // last value.
    m_videoStateSubscription = {};
    if (!m_contentViewerService)
        return;
    m_isVideoPlaying = m_contentViewerService->contentViewState().value().isPlaying();
    m_videoStateSubscription = m_contentViewerService->contentViewState().observe([this](const ContentViewerVideoState& state) {
        m_isVideoPlaying = state.isPlaying();
        updateTouchBar();
    });
}

void PIPWindowController::applyWindowOpacity(double opacity)
{
    PIPWindow* window = pipWindow();
    if (!window)
        return;
    // An exact comparison: 0.99 already gives the clear background and no shadow. Where the
    // platform cannot set opacity, only these two change.
    const bool opaque = opacity == 1.0;
    window->setBackgroundColor(opaque ? style::palette::mediaBackground() : style::palette::clear());
    window->setHasShadow(opaque);
    if (platform::canSetWindowOpacity())
        window->setWindowOpacity(opacity);
}

// The reference holds until updateTouchBar() runs, which each observed video state also triggers;
// do not keep it.
const platform::TouchBar& PIPWindowController::touchBar()
{
    if (!m_touchBar)
        m_touchBar = makeTouchBar();
    return *m_touchBar;
}

platform::TouchBar PIPWindowController::makeTouchBar()
{
    namespace Id = TouchBarItemIdentifier;
    platform::TouchBar bar;
    bar.defaultItemIdentifiers = {platform::TouchBar::fixedSpaceLargeIdentifier, Id::pipItem,
                                  platform::TouchBar::fixedSpaceLargeIdentifier, Id::playItem, Id::stopItem};
    // Play and stop carry opposite flags, so one of them is true at a time: while the video plays,
    // play has false and stop true.
    bar.items = {
        {Id::pipItem, QStringLiteral("pip_off"), [this] { pipButtonAction(); }, true},
        {Id::playItem, QStringLiteral("NSTouchBarPlayTemplate"), [this] { updateVideoPlayer(); }, !m_isVideoPlaying},
        {Id::stopItem, QStringLiteral("NSTouchBarPauseTemplate"), [this] { updateVideoPlayer(); }, m_isVideoPlaying},
    };
    return bar;
}

void PIPWindowController::pipButtonAction()
{
    if (m_pipService)
        m_pipService->togglePIP(PIPMode::browser);
}

void PIPWindowController::updateVideoPlayer()
{
    ContentViewer* viewer = m_contentViewerService ? m_contentViewerService->contentViewer() : nullptr;
    if (!viewer)
        return;
    // Both buttons end here, so the state at the moment of the press decides, not which button was
    // pressed.
    const bool playing = m_contentViewerService->contentViewState().value().isPlaying();
    viewer->perform(playing ? ContentViewerCommand::pause() : ContentViewerCommand::play());
}

void PIPWindowController::savePIPWindowFrame()
{
    // A timer still running after close() finds no window here and writes nothing.
    if (const QWidget* window = this->window())
        NSRectPreference(Requirement<PreferencesService>(m_resolver).get(), preference::pipWindowFrame)
            .setValue(platform::windowFrame(window));
}

} // namespace lumivast
