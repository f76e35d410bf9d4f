/*
 * Turns each video state of the shared model into one plain change event, and the current media's
 * address into a favicon request for the panel.
 */
#include "LumivastStreamingAppKit/playback/ChromeMediaControlsControllerViewModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"

#include <QWidget>

namespace lumivast {

ChromeMediaControlsControllerViewModel::ChromeMediaControlsControllerViewModel(
    std::shared_ptr<ContentViewerService> contentViewerService, std::shared_ptr<PIPService> pipService,
    std::shared_ptr<HistoryFavIconProvider> historyFavIconProvider)
    : MediaControlsModel(std::move(contentViewerService), std::move(pipService), PIPMode::theater),
      m_historyFavIconProvider(std::move(historyFavIconProvider))
{
    // The service's current state arrives during construction, when nobody can observe m_didChange
    // yet, so the panel has to do its first refresh itself.
    m_disposeBag.add(stateChange().observe([this](const ContentViewerVideoState&) { m_didChange.send(); }));
}

QMenu* ChromeMediaControlsControllerViewModel::showPlaybackRateMenu(QWidget* button)
{
    return button ? showPlaybackRateMenu(button, QPoint(0, button->height())) : nullptr;
}

void ChromeMediaControlsControllerViewModel::loadFavicon(std::function<void(const std::optional<QImage>&)> completion)
{
    const std::optional<ContentViewerCurrentMedia>& media = contentViewerService()->currentContentMedia();
    if (!media || !media->url) {
        completion(std::nullopt);
        return;
    }
    // The provider marks a missing icon with a null image; callers get an empty optional instead,
    // the same answer as for media without an address.
    m_historyFavIconProvider->favIcon(*media->url, [completion = std::move(completion)](const QImage& image) {
        completion(image.isNull() ? std::nullopt : std::optional<QImage>(image));
    });
}

} // namespace lumivast
