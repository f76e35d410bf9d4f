/*
 * Opens, places and closes the channel selector over a main window. The factory builds the window
 * controller once and hands it to the root tab factory, so the window has to be made before the
 * tabs. start() makes window, tabs, veil and follower in that order, then places the window; while
 * the selector is already open it only places it again. A click on the veil and an unclaimed
 * Escape both end in stop(), which tears down and then tells the delegate, while the destructor
 * tears down without telling it. The open flag ties these together: it keeps a second stop() from
 * doing anything and the follower from placing a closed selector.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>

namespace lumivast {

// ---- LVChannelSelectorWindowControllerFactory

LVChannelSelectorWindowControllerFactory::LVChannelSelectorWindowControllerFactory(
    std::shared_ptr<platform::WindowController> parentWindowController, std::shared_ptr<SiteService> siteService,
    std::shared_ptr<NavigationService> navigationService, ChannelSelectorContext context, std::shared_ptr<di::Resolver> resolver)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer()),
      m_parentWindowController(std::move(parentWindowController)),
      m_siteService(std::move(siteService)),
      m_navigationService(std::move(navigationService)),
      m_context(std::move(context))
{
}

std::shared_ptr<platform::WindowController> LVChannelSelectorWindowControllerFactory::makeWindowController()
{
    // The factory keeps its own reference, so a coordinator that closes and starts again gets the
    // same window back, hidden in between rather than rebuilt. Without a parent controller the
    // window is made with no parent.
    if (!m_windowController) {
        QWidget* mainWindow = m_parentWindowController ? m_parentWindowController->window() : nullptr;
        m_windowController = std::make_shared<ChannelSelectorWindowController>(mainWindow);
    }
    return m_windowController;
}

std::shared_ptr<ChannelSelectorRootTabControllerFactory> LVChannelSelectorWindowControllerFactory::makeRootTabControllerFactory() const
{
    // Reads the stored window controller without making it: called before makeWindowController(),
    // this would give the tabs a display context with a null window.
    return std::make_shared<LVChannelSelectorRootTabControllerFactory>(ViewControllerDisplayContext::window(m_windowController),
                                                                       Requirement<PersistenceService>(m_resolver).get(), m_siteService,
                                                                       m_navigationService, m_context, m_resolver,
                                                                       OptionalRequirement<PreferencesService>(m_resolver).get());
}

// ---- ChannelSelectorWindowControllerCoordinator

// Keeps the selector on its main window as that window moves or resizes, and the veil over
// the main window's content; and closes it on Escape in the main window, where a web page
// holding the keyboard takes every key it is given, Escape included, before the window sees it.
class ChannelSelectorWindowControllerCoordinator::MainWindowFollower : public QObject {
public:
    MainWindowFollower(ChannelSelectorWindowControllerCoordinator& coordinator, QWidget* mainWindow, QWidget* content)
        : m_coordinator(coordinator), m_mainWindow(mainWindow), m_content(content)
    {
        if (mainWindow) {
            mainWindow->installEventFilter(this);
            // The main window is the shortcut's parent, so it may be destroyed before the
            // follower; the QPointer then reads null and the destructor skips it.
            m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), mainWindow, [this] { m_coordinator.escapePressed(); });
        }
        if (content)
            content->installEventFilter(this);
    }
    ~MainWindowFollower() override
    {
        if (m_mainWindow)
            m_mainWindow->removeEventFilter(this);
        if (m_content)
            m_content->removeEventFilter(this);
        // Later: this may be ending inside that shortcut's own signal.
        if (m_escape) {
            // Deletion waits for the event loop, and the shortcut's lambda holds this follower, so
            // it is switched off at once: an Escape in between must not call into a destroyed
            // object.
            m_escape->setEnabled(false);
            m_escape->deleteLater();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (geometry && watched == m_mainWindow && m_coordinator.m_isOpen)
            m_coordinator.place();
        // Only resizes matter here: the veil is a child of the content and moves along with it.
        if (event->type() == QEvent::Resize && watched == m_content && m_coordinator.m_clickOverlay)
            m_coordinator.m_clickOverlay->setGeometry(m_content->rect());
        // The events are only observed; returning true would keep the main window and its content
        // from handling their own moves and resizes.
        return false;
    }

private:
    ChannelSelectorWindowControllerCoordinator& m_coordinator;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_content;
    QPointer<QShortcut> m_escape;
};

// The factory must not be null. The other members read m_factory, not the parameter, which has
// been moved from by then; this relies on m_factory being declared first.
ChannelSelectorWindowControllerCoordinator::ChannelSelectorWindowControllerCoordinator(
    std::shared_ptr<ChannelSelectorWindowControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_parentWindowController(m_factory->parentWindowController()),
      m_channelSelectorContext(m_factory->channelSelectorContext())
{
}

ChannelSelectorWindowControllerCoordinator::~ChannelSelectorWindowControllerCoordinator()
{
    // Dropped while open (its main window let go of it): no veil or window may stay behind.
    if (m_isOpen)
        tearDown();
}

SiteSelectorWindow* ChannelSelectorWindowControllerCoordinator::selectorWindow() const
{
    // Null while closed, and also when the factory supplied no controller or one with another kind
    // of window, so callers check it.
    return windowController ? qobject_cast<SiteSelectorWindow*>(windowController->window()) : nullptr;
}

void ChannelSelectorWindowControllerCoordinator::start()
{
    if (!m_isOpen) {
        m_isOpen = true;
        windowController = m_factory->makeWindowController();
        // Named through its base because two bases each bring a weakReference(); the unqualified
        // call would be ambiguous.
        if (SiteSelectorWindow* window = selectorWindow())
            window->setDelegate(ChannelSelectorWindowControllerDelegate::weakReference());
        if (!rootTabCoordinator()) {
            if (auto tabFactory = m_factory->makeRootTabControllerFactory()) {
                auto tabs = std::make_shared<ChannelSelectorRootTabViewControllerCoordinator>(std::move(tabFactory));
                tabs->setDelegate(ChannelSelectorRootTabViewControllerCoordinatorDelegate::weakReference());
                childCoordinators.append(tabs);
            }
        }
        if (const auto tabs = rootTabCoordinator())
            tabs->start();
        layClickOverlay();
        QWidget* mainWindow = m_parentWindowController ? m_parentWindowController->window() : nullptr;
        // The veil's parent is the content widget. With no veil the follower gets null and watches
        // just the main window.
        m_follower = std::make_unique<MainWindowFollower>(*this, mainWindow, m_clickOverlay ? m_clickOverlay->parentWidget() : nullptr);
    }
    place();
}

void ChannelSelectorWindowControllerCoordinator::layClickOverlay()
{
    QWidget* content = m_parentWindowController ? m_parentWindowController->contentViewController() : nullptr;
    if (!content)
        return;
    auto* overlay = new WindowOverlayView(content->rect(), WindowOverlayType::regular, content);
    overlay->setupAppearance();
    overlay->show();
    overlay->raise();
    m_clickOverlay = overlay;
    // The overlay stops calling once its monitor is removed, which every teardown does first.
    overlay->onClick = [this](WindowOverlayView&) { stop(); };
    // As a part of the main window the selector receives its presses there too, so the veil is
    // told to leave them alone; otherwise a click inside the selector would close it.
    if (SiteSelectorWindow* selector = selectorWindow(); selector && !selector->isWindow())
        overlay->setSparedView(selector);
    // Last, so that the callback and the spared view are set before a press can be reported.
    overlay->installClickHandling();
}

void ChannelSelectorWindowControllerCoordinator::place()
{
    QWidget* mainWindow = m_parentWindowController ? m_parentWindowController->window() : nullptr;
    SiteSelectorWindow* window = selectorWindow();
    if (!mainWindow || !window)
        return;
    if (!window->isWindow()) {
        placeInside(*mainWindow, *window);
        return;
    }
    // Inside the screen's visible frame, as every secondary window: under a narrow main window
    // near a screen edge the selector would reach past that edge.
    const QPointer<QWidget> main(mainWindow);
    // The proposed size is ignored: the frame is worked out from the main window's content frame,
    // its full-screen state and, if it has a screen, the visible room there.
    platform::placeWindow(window, nullptr, [main](const platform::Size&) -> std::optional<platform::WindowPlace> {
        if (!main)
            return std::nullopt;
        const bool fullScreen = main->windowState() & Qt::WindowFullScreen;
        const QScreen* screen = main->screen();
        const std::optional<platform::Rect> room = screen ? std::optional(platform::visibleFrame(*screen)) : std::nullopt;
        return platform::WindowPlace{platform::channelSelectorFrame(platform::contentFrame(main), fullScreen, room), std::nullopt};
    });
    window->show();
    window->raise();
    window->activateWindow();
}

void ChannelSelectorWindowControllerCoordinator::placeInside(QWidget& mainWindow, QWidget& selector)
{
    // The same frame, measured in the main window (y up from its bottom edge), which is its room.
    const QSize size = mainWindow.size();
    const platform::Rect inside{0, 0, double(size.width()), double(size.height())};
    const platform::Rect frame = platform::channelSelectorFrame(inside, mainWindow.windowState() & Qt::WindowFullScreen, inside);
    // Turns y up into Qt's y down. In a window 700 high, a frame with y 200 and height 450 gets
    // its top at 700 - 200 - 450 = 50.
    const QRect placed(qRound(frame.x), qRound(inside.height - frame.y - frame.height), qRound(frame.width), qRound(frame.height));
    // Cuts off what reaches past the window: with y -30 and height 680 the top is 50 and the
    // bottom 730, so a window 700 high leaves 650.
    selector.setGeometry(placed.intersected(mainWindow.rect()));
    selector.show();
    selector.raise();
}

void ChannelSelectorWindowControllerCoordinator::stop()
{
    if (!m_isOpen)
        return;
    tearDown();
    // Last: the delegate may drop this coordinator.
    if (SiteSelectorWindowCoordinatorDelegate* delegate = m_delegate.get())
        delegate->hideSiteSelector();
}

void ChannelSelectorWindowControllerCoordinator::tearDown()
{
    // Cleared first, so a stop() reached during the teardown returns at once.
    m_isOpen = false;
    m_follower.reset();
    if (WindowOverlayView* overlay = m_clickOverlay) {
        overlay->removeMouseDownMonitor();
        // The fade can outlast this coordinator, so the callback holds just a guarded pointer to
        // the veil and not `this`.
        overlay->animateAlpha(0, [overlay = QPointer<WindowOverlayView>(overlay)] {
            if (overlay)
                overlay->removeAfterFade();
        });
    }
    // Let go before the fade ends, so a new start() lays its own veil.
    m_clickOverlay = nullptr;
    // With the tabs gone, the next start() builds new ones.
    childCoordinators.clear();
    if (SiteSelectorWindow* window = selectorWindow()) {
        // The window can live on in the factory, so it must stop passing keys here.
        window->setDelegate({});
        window->close();
    }
    windowController.reset();
}

void ChannelSelectorWindowControllerCoordinator::escapePressed()
{
    // Reached from the main window's shortcut and from the selector's own keys. With a dismissable
    // sheet in front, the first Escape closes the sheet and the next one the selector; a front
    // screen that declines, or none, leads straight to stop().
    QWidget* front = ChannelSelectorPresentationAnimator::frontmostPresentedController(selectorWindow());
    if (auto* screen = dynamic_cast<EscapeDismissable*>(front); screen && screen->dismissOnEscape())
        return;
    stop();
}

void ChannelSelectorWindowControllerCoordinator::keyDown(QKeyEvent* event)
{
    if (const auto tabs = rootTabCoordinator())
        tabs->keyDown(event);
}

} // namespace lumivast
