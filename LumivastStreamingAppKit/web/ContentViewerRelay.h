#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"

#include <memory>

namespace lumivast {

class ContentViewerService;

// A viewer to hand to a second listener of a window's video. A viewer keeps one state-change
// closure, and the window's content viewer service holds it: a control that set its own
// closure on the page or the player would silence the service, and every control that follows
// the service with it. The relay takes the commands to the viewer it stands for, and tells its
// own closure what the service hears, so both listen at once. Main thread only.
class ContentViewerRelay : public ContentViewer {
public:
    ContentViewerRelay(ContentViewer& viewer, std::shared_ptr<ContentViewerService> contentViewerService);
    ~ContentViewerRelay() override;

    // The viewer it stands for; none once that is gone.
    ContentViewer* viewer() const { return m_viewer.get(); }

    // The window's video state, as the service last heard it.
    ContentViewerVideoState videoContentState() const override;
    // Called with the relay at every later state the service hears, until replaced or cleared.
    void onContentViewerStateChange(StateChangeCallback callback) override;
    // To the viewer; nothing once it is gone.
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override;

private:
    platform::WeakReference<ContentViewer> m_viewer;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    platform::Disposable m_stateObservation;
};

} // namespace lumivast
