/*
 * Runs the life of one picture-in-picture window, from first placement to close. start() makes the
 * controller, moves the content's widget into its window, then either shows the window or hands it
 * to place(). place() gets a frame from the window manager and passes it to applyFrame(), which
 * sets it and shows the window after a delay. m_setInitialPosition and m_isPlacing record how far
 * this has come, and stop() can interrupt it at each step. Deferred callbacks therefore check
 * through m_self and window() that their window is still the current one.
 */
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"

#include <QPointer>
#include <QScreen>

namespace lumivast {

// The initializers depend on the declaration order of the members: the content and the two
// services are read from the parameter before it is moved into m_factory, and the
// picture-in-picture service is read from m_factory after that. Reordering the fields would
// dereference an emptied pointer.
PIPWindowControllerCoordinator::PIPWindowControllerCoordinator(std::shared_ptr<PIPWindowCoordinatorFactory> factory,
                                                               std::shared_ptr<di::Resolver> resolver)
    : m_content(factory->contentControllerCoordinator())
    , m_siteService(factory->siteService())
    , m_navigationService(factory->navigationService())
    , m_factory(std::move(factory))
    , m_pipService(m_factory->pipService())
    , m_resolver(std::move(resolver))
{
    if (!m_pipService)
        return;
    std::weak_ptr<PIPWindowControllerCoordinator*> weakSelf = m_self;
    // The callback holds only a weak pointer to m_self, so the observer does not keep the
    // coordinator's handle alive and a late state change finds nothing to call.
    m_pipServiceObserver = m_pipService->observe([weakSelf](const PIPState& state) {
        if (const std::shared_ptr<PIPWindowControllerCoordinator*> self = weakSelf.lock())
            (*self)->handlePIPState(state);
    });
}

PIPWindowControllerCoordinator::~PIPWindowControllerCoordinator() = default;

std::shared_ptr<AppWindowContentViewControllerCoordinator> PIPWindowControllerCoordinator::contentCoordinator() const
{
    return std::dynamic_pointer_cast<AppWindowContentViewControllerCoordinator>(m_content);
}

PIPWindowController* PIPWindowControllerCoordinator::pipWindowController() const
{
    return dynamic_cast<PIPWindowController*>(windowController.get());
}

QWidget* PIPWindowControllerCoordinator::window() const
{
    return windowController ? windowController->window() : nullptr;
}

void PIPWindowControllerCoordinator::start()
{
    if (!windowController) {
        std::unique_ptr<PIPWindowController> made = m_factory->makePIPWindowController();
        if (!made)
            return;
        // Read before the content moves: once it sits in the new window, its screen() would report
        // that window's screen instead of the one the user was looking at.
        QWidget* content = m_content ? m_content->contentViewController() : nullptr;
        // The screen the content was on, which the window is first placed in; a new window's
        // own screen is the primary one, wherever its main window was.
        QScreen* screen = content ? content->screen() : nullptr;
        if (QWidget* window = made->window(); window && screen && window->screen() != screen)
            window->setScreen(screen);
        made->setContentViewController(content);
        windowController = std::move(made);
    }
    QWidget* window = this->window();
    if (!window)
        return;
    // Cleared only after a placed window has been shown. It stays cleared after stop(), so a
    // window made by a later start() is shown directly, without place().
    if (!m_setInitialPosition) {
        pipWindowController()->showWindow();
        return;
    }
    // The window shows once it is placed.
    if (m_isPlacing)
        return;
    place(window);
}

void PIPWindowControllerCoordinator::place(QWidget* window)
{
    const std::shared_ptr<PIPWindowManagerService> manager = Requirement<PIPWindowManagerService>(m_resolver).get();
    // Set before the manager is asked, because apply may run at once, as it does in the
    // addPIPWindow() branch, and it takes a cleared flag to mean the window was stopped.
    m_isPlacing = true;

    const std::weak_ptr<PIPWindowControllerCoordinator*> weakSelf = m_self;
    const std::weak_ptr<PIPWindowManagerService> weakManager = manager;
    const QPointer<QWidget> placed(window);
    auto apply = [weakSelf, weakManager, placed](const platform::Rect& frame) {
        const std::shared_ptr<PIPWindowControllerCoordinator*> self = weakSelf.lock();
        // All four must hold: the coordinator lives, the window exists, placement was not
        // cancelled, and the window is still the current one. Comparing windows matters when a
        // stop() and a new start() happen in between, since m_isPlacing is then true again for
        // another window.
        if (self && placed && (*self)->m_isPlacing && (*self)->window() == placed) {
            (*self)->applyFrame(placed, frame);
            return;
        }
        // Stopped (or gone) while the frame was being found: the window is no longer open.
        if (const std::shared_ptr<PIPWindowManagerService> manager = weakManager.lock(); manager && placed)
            manager->removePIPWindow(placed);
    };

    // The empty check also guards the front() call below, which needs at least one registered
    // frame.
    const QScreen* screen = manager->pipFrames().empty() ? nullptr : platform::containingScreen(window);
    if (!screen) {
        apply(manager->addPIPWindow(window));
        return;
    }
    const platform::Rect lastFrame = manager->pipFrames().front().frame;
    const platform::Rect visibleFrame = platform::visibleFrame(*screen);
    const PIPVerticalPlacement placement = manager->verticalPlacement(lastFrame, visibleFrame);
    if (placement == PIPVerticalPlacement::fromBottom)
        manager->placeWindowBeside(window, lastFrame, visibleFrame, std::move(apply));
    else
        manager->placeWindowVertically(window, lastFrame, visibleFrame, placement, std::move(apply));
}

void PIPWindowControllerCoordinator::applyFrame(QWidget* window, const platform::Rect& frame)
{
    // Kept at the frame until the window manager's decorations are known and counted in it; after
    // that the window is the user's to move.
    const QPointer<QWidget> weakWindow(window);
    // Shared, because the flag must outlive this call and keep its value between runs of the
    // placement callback.
    auto settled = std::make_shared<bool>(false);
    platform::placeWindow(window, nullptr, [weakWindow, frame, settled](const platform::Size&) -> std::optional<platform::WindowPlace> {
        if (*settled || !weakWindow)
            return std::nullopt;
        *settled = weakWindow->isVisible()
            && (weakWindow->windowFlags().testFlag(Qt::FramelessWindowHint) || platform::decoratedGeometry(weakWindow) != weakWindow->geometry());
        return platform::WindowPlace{frame, std::nullopt};
    });
    const std::weak_ptr<PIPWindowControllerCoordinator*> weakSelf = m_self;
    const QPointer<QWidget> placed(window);
    platform::MainQueue::asyncAfter(showDelaySeconds, [weakSelf, placed] {
        const std::shared_ptr<PIPWindowControllerCoordinator*> self = weakSelf.lock();
        // A stop() during the delay drops the controller, so window() no longer matches and
        // nothing is shown. Both flags then keep what stop() left, and the next start() places its
        // window anew.
        if (!self || !placed || (*self)->window() != placed)
            return;
        PIPWindowControllerCoordinator* coordinator = *self;
        coordinator->pipWindowController()->showWindow();
        coordinator->m_setInitialPosition = false;
        coordinator->m_isPlacing = false;
    });
}

void PIPWindowControllerCoordinator::stop()
{
    if (!windowController)
        return;
    // Unregistering needs the window, so it comes before the controller is closed and released.
    if (QWidget* window = this->window())
        Requirement<PIPWindowManagerService>(m_resolver)->removePIPWindow(window);
    if (PIPWindowController* controller = pipWindowController())
        controller->close();
    windowController.reset();
    // Tells a placement callback still on its way to give its frame back to the manager.
    m_isPlacing = false;
}

void PIPWindowControllerCoordinator::handlePIPState(const PIPState& state)
{
    if (!state.isOff() || !m_content)
        return;
    if (auto* provider = dynamic_cast<WindowToolProvider*>(m_content->contentViewController()))
        provider->setState(State::mouseOut);
    // Last, and with a content of its own: the delegate may drop this coordinator.
    const std::shared_ptr<PIPWindowContent> content = m_content;
    if (PIPWindowControllerDelegate* delegate = m_delegate.get())
        delegate->pipWindowControllerDidEnd(content);
}

} // namespace lumivast
