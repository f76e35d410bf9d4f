/*
 * Opens the media controls as a popover beside an anchoring view, and brings the same popover
 * forward when started again. The factory supplies the view model and the anchoring view; the
 * coordinator builds the panel on the first start() and keeps it as its view controller. The
 * panel's notice that it will disappear comes back through the coordinator, which passes it to its
 * own delegate.
 */
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

namespace lumivast {

LVChromeMediaControllerFactory::LVChromeMediaControllerFactory(std::shared_ptr<ContentViewerService> contentViewerService,
                                                               std::shared_ptr<PIPService> pipService, QWidget* anchoringView,
                                                               std::shared_ptr<di::Resolver> resolver)
    : m_historyFavIconProvider(std::move(resolver)),
      m_contentViewerService(std::move(contentViewerService)),
      m_pipService(std::move(pipService)),
      m_anchoringView(anchoringView)
{
}

// Each call builds a new view model over the same services, which the factory keeps for later
// calls.
std::unique_ptr<ChromeMediaControlsControllerViewModel> LVChromeMediaControllerFactory::makeViewModel() const
{
    return std::make_unique<ChromeMediaControlsControllerViewModel>(m_contentViewerService, m_pipService,
                                                                    m_historyFavIconProvider.get());
}

// The view is read through m_factory because the parameter has been moved from by then. This needs
// m_factory declared before m_anchoringView, and a factory that is not null.
ChromeMediaControllerCoordinator::ChromeMediaControllerCoordinator(std::shared_ptr<ChromeMediaControllerFactory> factory)
    : m_factory(std::move(factory)), m_anchoringView(m_factory->anchoringView())
{
}

ChromeMediaControlsViewController* ChromeMediaControllerCoordinator::chromeMediaControlsViewController() const
{
    // Null when there is no view controller or it is of another class; start() then builds a
    // panel.
    return qobject_cast<ChromeMediaControlsViewController*>(viewController());
}

void ChromeMediaControllerCoordinator::start()
{
    ChromeMediaControlsViewController* panel = chromeMediaControlsViewController();
    if (!panel) {
        panel = new ChromeMediaControlsViewController(m_factory->makeViewModel());
        panel->setDelegate(ChromeMediaControlsDelagate::weakReference());
        setViewController(panel);
    }
    // A panel that was attached before is only placed again and given the focus, without repeating
    // the popover setup.
    if (m_window) {
        platform::positionRelativeTo(m_window, m_anchoringView);
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    platform::attachAsVibrantChild(panel, m_anchoringView, style::vibrantDarkAppearance());
    // Attaching does nothing while the anchoring view is in no window. m_window then stays unset,
    // and the next start() tries again with the same panel.
    if (panel->isWindow() && panel->isVisible())
        m_window = panel;
}

void ChromeMediaControllerCoordinator::mediaControlsWillDisappear()
{
    if (ChromeMediaControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->mediaControlsWillDisappear();
}

} // namespace lumivast
