#include "LumivastStreamingAppKit/windows/AppWindowContentViewResponder.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include <QPointer>

namespace lumivast {

void AppWindowContentViewResponder::contentMouseEntered()
{
    if (PipControlsViewController* panel = m_content.pipControlsViewController())
        panel->setControlsHidden(false);
    if (!m_content.isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = m_content.playerViewController()) {
        player->setMediaControlsHudHidden(false);
        player->mediaHudAutoHideTimer().start(VLCPlayerViewController::mediaControlsAutoHideMs);
    }
}

void AppWindowContentViewResponder::contentMouseExited()
{
    if (PipControlsViewController* panel = m_content.pipControlsViewController())
        panel->setControlsHidden(true);
    if (!m_content.isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = m_content.playerViewController())
        player->setMediaControlsHudHidden(true);
}

void AppWindowContentViewResponder::contentMouseMoved()
{
    if (!m_content.isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = m_content.playerViewController())
        player->showMediaControlsHud();
}

void AppWindowContentViewResponder::openDroppedURL(const platform::Url& url)
{
    m_content.navigationService()->requestNavigation(url, true);
}

QWidget* AppWindowContentViewResponder::makeToolContentViewController()
{
    MiniBrowserControlsViewController* controls = m_content.appWindowContentControllerFactory()->makeMiniBrowserControlsViewController();
    controls->setNavigationStateChange(m_content.navigationStateChange);
    controls->setDelegate(m_toolControlsDelegate.weakReference());
    // The bar's window never takes the keyboard: Tab reaches its buttons from the content's
    // window, for as long as the bar is there.
    if (QWidget* host = m_content.contentViewController()) {
        QPointer<KeyboardStandIns> standIns = new KeyboardStandIns(host, controls->rootStackView(), controls->keyboardControls());
        QObject::connect(controls, &QObject::destroyed, host, [standIns] { delete standIns.data(); });
    }
    return controls;
}

} // namespace lumivast
