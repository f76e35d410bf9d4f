#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/platform/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace lumivast {

ChromeMediaControlsControllerViewModel::ChromeMediaControlsControllerViewModel(
    std::shared_ptr<ContentViewerService> contentViewerService, std::shared_ptr<PIPService> pipService,
    std::shared_ptr<HistoryFavIconProvider> historyFavIconProvider)
    : m_contentViewerService(std::move(contentViewerService)),
      m_pipService(std::move(pipService)),
      m_historyFavIconProvider(std::move(historyFavIconProvider))
{
    m_disposeBag.add(m_contentViewerService->contentViewState().observe([this](const ContentViewerVideoState& state) {
        m_currentVideoState = state;
        m_playbackRate.follow(state);
        m_didChange.send();
    }));
}

std::optional<QPixmap> ChromeMediaControlsControllerViewModel::playPauseImage(QSize size, qreal devicePixelRatio) const
{
    return lumivast::playPauseImage(m_currentVideoState, size, devicePixelRatio);
}

void ChromeMediaControlsControllerViewModel::sendCommand(const ContentViewerCommand& command)
{
    if (ContentViewer* viewer = m_contentViewerService->contentViewer())
        viewer->perform(command);
}

void ChromeMediaControlsControllerViewModel::jumpBack()
{
    sendCommand(ContentViewerCommand::relativeJump(skipBackSeconds));
}

void ChromeMediaControlsControllerViewModel::togglePlayPause()
{
    sendCommand(ContentViewerCommand::togglePlayPause());
}

void ChromeMediaControlsControllerViewModel::jumpForward()
{
    sendCommand(ContentViewerCommand::relativeJump(skipForwardSeconds));
}

void ChromeMediaControlsControllerViewModel::togglePIP()
{
    m_pipService->togglePIP(PIPMode::theater);
}

QMenu* ChromeMediaControlsControllerViewModel::showPlaybackRateMenu(QWidget* button)
{
    if (!button)
        return nullptr;
    QMenu* menu = makePlaybackRateMenu(m_playbackRate.value()).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu may outlive the panel (it closes on its own); its choice then goes nowhere.
    const std::weak_ptr<bool> alive = m_alive;
    QObject::connect(menu, &QMenu::triggered, menu, [this, alive](QAction* item) {
        if (!alive.expired() && item)
            playbackRateSelected(*item);
    });
    menu->popup(platform::popupPosition(button, menu->sizeHint(), button->mapToGlobal(QPoint(0, button->height()))));
    return menu;
}

void ChromeMediaControlsControllerViewModel::playbackRateSelected(const QAction& item)
{
    selectPlaybackRate(item, m_contentViewerService->contentViewer(), m_playbackRate);
}

void ChromeMediaControlsControllerViewModel::loadFavicon(std::function<void(const std::optional<QImage>&)> completion)
{
    const std::optional<ContentViewerCurrentMedia>& media = m_contentViewerService->currentContentMedia();
    if (!media || !media->url) {
        completion(std::nullopt);
        return;
    }
    m_historyFavIconProvider->favIcon(*media->url, [completion = std::move(completion)](const QImage& image) {
        completion(image.isNull() ? std::nullopt : std::optional<QImage>(image));
    });
}

} // namespace lumivast
