/*
 * Builds the native player on the first start and then relays the content viewer calls to it. The
 * player holds the state, so a state-change handler reaches it only after start().
 */
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"

#include <QStackedWidget>

namespace lumivast {

void VLCPlayerViewControllerCoordinator::start()
{
    if (viewController())
        return;
    std::unique_ptr<VLCPlayerViewController> player = VLCPlayerViewController::instantiate(QStringLiteral("VLCPlayer"));
    // Both come before the player becomes a page: showing it loads the view, and the media service
    // counts only until then.
    player->setMediaService(m_factory->mediaService());
    player->setViewModel(m_factory->makeViewModel());
    VLCPlayerViewController* made = player.release();
    setViewController(made);
    if (auto* tabs = qobject_cast<QStackedWidget*>(m_rootViewController.data()))
        tabs->addWidget(made);
}

ContentViewerVideoState VLCPlayerViewControllerCoordinator::videoContentState() const
{
    VLCPlayerViewController* player = playerViewController();
    return player ? player->videoContentState() : ContentViewerVideoState::noVideo();
}

void VLCPlayerViewControllerCoordinator::onContentViewerStateChange(StateChangeCallback callback)
{
    VLCPlayerViewController* player = playerViewController();
    if (!player)
        return;
    // Wrapped in the lambda below, an empty callback would look set and throw when called.
    if (!callback) {
        player->onContentViewerStateChange({});
        return;
    }
    // The weak reference lets the player outlive this coordinator: its reports then go nowhere.
    player->onContentViewerStateChange(
        [self = ContentViewer::weakReference(), callback = std::move(callback)](ContentViewer&) {
            if (ContentViewer* coordinator = self.get())
                callback(*coordinator);
        });
}

void VLCPlayerViewControllerCoordinator::perform(const ContentViewerCommand& command)
{
    if (VLCPlayerViewController* player = playerViewController())
        player->perform(command);
}

} // namespace lumivast
