/*
 * Sits between the control bar's buttons and the services of one window. Video states flow in
 * through a single subscription that updates the stored state and rate before passing the state
 * on. Button presses flow out through sendCommand(), which asks for the viewer at the moment of
 * the press. The rate menu lives on its own and reports back only while the model exists.
 */
#include "LumivastStreamingAppKit/playback/MediaControlsModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace lumivast {

MediaControlsModel::MediaControlsModel(std::shared_ptr<ContentViewerService> contentViewerService,
                                       std::shared_ptr<PIPService> pipService, PIPMode pipMode)
    : m_contentViewerService(std::move(contentViewerService)), m_pipService(std::move(pipService)), m_pipMode(pipMode)
{
    // Uses the member, since the parameter of the same service was moved from in the initialiser
    // list. Observers of stateChange() may read currentVideoState() and playbackRate(), so the
    // send comes last.
    m_disposeBag.add(m_contentViewerService->contentViewState().observe([this](const ContentViewerVideoState& state) {
        m_currentVideoState = state;
        m_playbackRate.follow(state);
        m_stateChange.send(state);
    }));
}

std::optional<QPixmap> MediaControlsModel::playPauseImage(QSize size, qreal devicePixelRatio) const
{
    return lumivast::playPauseImage(m_currentVideoState, size, devicePixelRatio);
}

void MediaControlsModel::sendCommand(const ContentViewerCommand& command)
{
    if (ContentViewer* viewer = m_contentViewerService->contentViewer())
        viewer->perform(command);
}

void MediaControlsModel::jumpBack()
{
    sendCommand(ContentViewerCommand::relativeJump(skipBackSeconds));
}

void MediaControlsModel::togglePlayPause()
{
    sendCommand(ContentViewerCommand::togglePlayPause());
}

void MediaControlsModel::jumpForward()
{
    sendCommand(ContentViewerCommand::relativeJump(skipForwardSeconds));
}

void MediaControlsModel::togglePIP()
{
    m_pipService->togglePIP(m_pipMode);
}

QMenu* MediaControlsModel::showPlaybackRateMenu(QWidget* button, const QPoint& location)
{
    if (!button)
        return nullptr;
    // Ownership passes from the unique pointer to the menu itself through WA_DeleteOnClose, so
    // callers must not delete or keep the returned pointer.
    QMenu* menu = makePlaybackRateMenu(m_playbackRate.rate().value()).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu may outlive the bar (it closes on its own); its choice then goes nowhere. It has no
    // parent: on Wayland a pop-up made the child of another pop-up (the bar) that is not the
    // topmost one ends the connection.
    const std::weak_ptr<bool> alive = m_alive;
    // The menu is the connection's context, so the connection ends with the menu; `this` is
    // touched only after the check of `alive`.
    QObject::connect(menu, &QMenu::triggered, menu, [this, alive](QAction* item) {
        if (!alive.expired() && item)
            playbackRateSelected(*item);
    });
    menu->popup(platform::popupPosition(button, menu->sizeHint(), button->mapToGlobal(location)));
    return menu;
}

void MediaControlsModel::playbackRateSelected(const QAction& item)
{
    selectPlaybackRate(item, m_contentViewerService->contentViewer(), m_playbackRate);
}

} // namespace lumivast
