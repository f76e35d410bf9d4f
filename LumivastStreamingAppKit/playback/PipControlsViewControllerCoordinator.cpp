/*
 * Creates the picture-in-picture panel as a child of the root view and keeps it centred near the
 * bottom by listening for resizes of both widgets. Until start() has run there is no panel, so
 * place() does nothing and isMouseInside() answers none. The panel's requests go on to a delegate
 * held weakly, and are dropped when there is none.
 */
#include "LumivastStreamingAppKit/playback/PipControlsViewControllerCoordinator.h"

#include <QCursor>
#include <QEvent>

#include <functional>

namespace lumivast {

namespace {

// Calls back on every resize of the widgets it watches.
class ResizeWatcher : public QObject {
public:
    explicit ResizeWatcher(std::function<void()> resized) : m_resized(std::move(resized)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget already has its new size when this event arrives, so the callback can read
        // current sizes.
        if (event->type() == QEvent::Resize)
            m_resized();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_resized;
};

} // namespace

PipControlsViewControllerCoordinator::PipControlsViewControllerCoordinator(QWidget* rootViewController,
                                                                           std::shared_ptr<PIPService> pipService)
    : m_rootViewController(rootViewController), m_pipService(std::move(pipService))
{
}

PipControlsViewControllerCoordinator::~PipControlsViewControllerCoordinator() = default;

PipControlsViewController* PipControlsViewControllerCoordinator::pipControlsViewController() const
{
    return qobject_cast<PipControlsViewController*>(viewController());
}

void PipControlsViewControllerCoordinator::start()
{
    if (pipControlsViewController() || !m_rootViewController)
        return;
    auto* panel = new PipControlsViewController(m_pipService, m_rootViewController);
    panel->setDelegate(PipControlsViewControllerDelegate::weakReference());
    setViewController(panel);
    // The lambda captures a bare `this`, which holds because the coordinator owns the watcher, and
    // Qt drops a destroyed filter object from the widgets it watched.
    m_layoutWatcher = std::make_unique<ResizeWatcher>([this] { place(); });
    m_rootViewController->installEventFilter(m_layoutWatcher.get());
    panel->installEventFilter(m_layoutWatcher.get());
    // No resize need follow, so the first position is set here.
    place();
}

void PipControlsViewControllerCoordinator::place()
{
    PipControlsViewController* panel = pipControlsViewController();
    if (!panel || !m_rootViewController)
        return;
    const QSize root = m_rootViewController->size();
    // A 200x40 panel in an 800x450 root goes to x = 300, y = 450 - 40 - 12 = 398. Moving changes
    // no size, so the watcher does not call back in here.
    panel->move((root.width() - panel->width()) / 2, root.height() - panel->height() - bottomMargin);
}

std::optional<bool> PipControlsViewControllerCoordinator::isMouseInside() const
{
    const PipControlsViewController* panel = pipControlsViewController();
    const QWidget* window = panel ? panel->window() : nullptr;
    // A panel that is its own window lies over no content.
    if (!window || window == panel || !window->isVisible() || !m_rootViewController)
        return std::nullopt;
    return m_rootViewController->rect().contains(m_rootViewController->mapFromGlobal(QCursor::pos()));
}

void PipControlsViewControllerCoordinator::hideWindows()
{
    if (PipControlsViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->hideWindows();
}

void PipControlsViewControllerCoordinator::openContentSettings()
{
    if (PipControlsViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->openContentSettings();
}

} // namespace lumivast
