#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/playback/MediaControlsModel.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace lumivast {

class HistoryFavIconProvider;

// The media controls under a main window's toolbar: the shared media-controls model (the video's
// state and rate, the panel's buttons, theatre as its picture-in-picture mode), one event after
// each video state, and the favicon of the media being watched. Main thread only.
class ChromeMediaControlsControllerViewModel : public MediaControlsModel {
public:
    // Follows the service's video state from now on, its current value first.
    ChromeMediaControlsControllerViewModel(std::shared_ptr<ContentViewerService> contentViewerService,
                                           std::shared_ptr<PIPService> pipService,
                                           std::shared_ptr<HistoryFavIconProvider> historyFavIconProvider);

    // One event after every video state the service reports, once the rate has followed it.
    platform::Signal<platform::Void> didChange() const { return m_didChange; }

    using MediaControlsModel::showPlaybackRateMenu;
    // Pops the rate menu up below the button, at (0, its height) in its coordinates.
    QMenu* showPlaybackRateMenu(QWidget* button);

    // The favicon of the current media's address, when it has one; none without media or
    // address. The provider may answer later, and not at all for a download that fails
    // without an image.
    void loadFavicon(std::function<void(const std::optional<QImage>&)> completion);

private:
    std::shared_ptr<HistoryFavIconProvider> m_historyFavIconProvider;
    platform::PassthroughSubject<platform::Void> m_didChange;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
