/*
 * Turns pointer events, dropped URLs and requests for tool controls on a window's content view
 * into calls on the overlay controls, the native player, the navigation service and the factory.
 * The host is asked anew at each event, since the overlay controls and the front player come and
 * go, and a null answer skips that part. Nothing is cached between events except what the
 * constructor was given.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentViewResponder.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include <QPointer>

namespace lumivast {

// The navigation service is read through `m_factory`, not through `factory`, which has been moved
// from by then. This relies on `m_factory` being declared before `m_navigationService`, because
// members are initialised in declaration order.
AppWindowContentViewResponder::AppWindowContentViewResponder(std::shared_ptr<AppWindowContentControllerFactory> factory,
                                                             const platform::PassthroughSubject<platform::Void>& navigationStateChange,
                                                             AppWindowContentViewResponderHost& host,
                                                             MiniBrowserControlsViewControllerDelegate& toolControlsDelegate)
    : m_factory(std::move(factory)),
      m_navigationService(m_factory->navigationService()),
      m_navigationStateChange(navigationStateChange),
      m_host(host),
      m_toolControlsDelegate(toolControlsDelegate)
{
}

void AppWindowContentViewResponder::contentMouseEntered()
{
    if (PipControlsViewController* panel = m_host.overlayControls())
        panel->setControlsHidden(false);
    if (VLCPlayerViewController* player = m_host.playerInFront()) {
        player->setMediaControlsHudHidden(false);
        // The timer is started after the controls are shown, so a pointer that enters and then
        // rests does not leave them up for good.
        player->mediaHudAutoHideTimer().start(VLCPlayerViewController::mediaControlsAutoHideMs);
    }
}

void AppWindowContentViewResponder::contentMouseExited()
{
    if (PipControlsViewController* panel = m_host.overlayControls())
        panel->setControlsHidden(true);
    if (VLCPlayerViewController* player = m_host.playerInFront())
        player->setMediaControlsHudHidden(true);
}

void AppWindowContentViewResponder::contentMouseMoved()
{
    if (VLCPlayerViewController* player = m_host.playerInFront())
        player->showMediaControlsHud();
}

void AppWindowContentViewResponder::openDroppedURL(const platform::Url& url)
{
    m_navigationService->requestNavigation(url, true);
}

QWidget* AppWindowContentViewResponder::makeToolContentViewController()
{
    MiniBrowserControlsViewController* controls = m_factory->makeMiniBrowserControlsViewController();
    controls->setNavigationStateChange(m_navigationStateChange);
    // The bar gets a weak reference, so it does not keep the delegate alive.
    controls->setDelegate(m_toolControlsDelegate.weakReference());
    // The bar's window never takes the keyboard: Tab reaches its buttons from the content's
    // window, for as long as the bar is there.
    if (QWidget* host = m_host.contentView()) {
        QPointer<KeyboardStandIns> standIns = new KeyboardStandIns(host, controls->rootStackView(), controls->keyboardControls());
        QObject::connect(controls, &QObject::destroyed, host, [standIns] { delete standIns.data(); });
    }
    return controls;
}

} // namespace lumivast
