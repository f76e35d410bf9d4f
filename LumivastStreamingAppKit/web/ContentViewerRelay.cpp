/*
 * Stands in for a content viewer: commands and the zoom query go to the viewer, while state is
 * read and observed through the content viewer service. The viewer is held weakly and the service
 * is shared, so the state stays readable after the viewer has gone.
 */
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"

namespace lumivast {

ContentViewerRelay::ContentViewerRelay(ContentViewer& viewer, std::shared_ptr<ContentViewerService> contentViewerService)
    : m_viewer(viewer.weakReference()), m_contentViewerService(std::move(contentViewerService))
{
}

ContentViewerRelay::~ContentViewerRelay() = default;

ContentViewerVideoState ContentViewerRelay::videoContentState() const
{
    return m_contentViewerService->contentViewState().value();
}

void ContentViewerRelay::onContentViewerStateChange(StateChangeCallback callback)
{
    // Disposed before the check, so that an empty callback clears the earlier registration.
    m_stateObservation.dispose();
    if (!callback)
        return;
    const platform::WeakReference<ContentViewer> self = weakReference();
    // The first value is skipped, so the callback hears changes and not the state at registration.
    m_stateObservation = m_contentViewerService->contentViewState().dropFirst().observe(
        [self, callback = std::move(callback)](const ContentViewerVideoState&) {
            if (ContentViewer* relay = self.get())
                callback(*relay);
        });
}

void ContentViewerRelay::perform(const ContentViewerCommand& command)
{
    if (ContentViewer* viewer = m_viewer.get())
        viewer->perform(command);
}

std::optional<bool> ContentViewerRelay::isVideoZoomed() const
{
    const ContentViewer* viewer = m_viewer.get();
    return viewer ? viewer->isVideoZoomed() : std::nullopt;
}

} // namespace lumivast
