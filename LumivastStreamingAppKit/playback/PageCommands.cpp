/*
 * Passes navigation and video commands on to whatever is in front at the moment of the call.
 * Navigation goes to the weakly held page, with the bound fallback stepping in for Back. Video
 * commands look up the viewer through the content viewer service each time, so no viewer is stored
 * here.
 */
#include "LumivastStreamingAppKit/playback/PageCommands.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"

namespace lumivast {

PageCommands::PageCommands(std::shared_ptr<ContentViewerService> contentViewerService)
    : m_contentViewerService(std::move(contentViewerService))
{
}

void PageCommands::bind(platform::WeakReference<WebNavigationHandler> page, BackFallback fallback)
{
    m_page = std::move(page);
    m_backFallback = std::move(fallback);
}

// Both functions must be set before isAvailable is called, since calling an empty std::function
// throws.
bool PageCommands::canFallBack() const
{
    return m_backFallback.isAvailable && m_backFallback.goBack && m_backFallback.isAvailable();
}

void PageCommands::handleNavigation(WebNavigationAction action)
{
    WebNavigationHandler* page = m_page.get();
    // When neither the page nor the fallback can go back, the action still reaches the page, if
    // there is one.
    if (action == WebNavigationAction::back && !(page && page->canHandleNavigation(action)) && canFallBack()) {
        m_backFallback.goBack();
        return;
    }
    if (page)
        page->handleNavigation(action);
}

// Follows the same order as handleNavigation(), so an enabled Back has a target; keep the two in
// step.
bool PageCommands::canHandleNavigation(WebNavigationAction action) const
{
    const WebNavigationHandler* page = m_page.get();
    if (page && page->canHandleNavigation(action))
        return true;
    return action == WebNavigationAction::back && canFallBack();
}

ContentViewer* PageCommands::viewer() const
{
    return m_contentViewerService ? m_contentViewerService->contentViewer() : nullptr;
}

bool PageCommands::hasVideo() const
{
    return m_contentViewerService && m_contentViewerService->contentViewState().value().hasVideo();
}

void PageCommands::jumpVideo(double seconds)
{
    if (ContentViewer* current = viewer())
        current->perform(ContentViewerCommand::relativeJump(seconds));
}

// Every link of this chain may be empty: no reported rate, a factor that is no PlaybackRate, or no
// further step. Each one ends without a command, so the viewer keeps its rate.
void PageCommands::stepPlaybackRate(bool faster)
{
    if (!m_contentViewerService)
        return;
    const std::optional<float> factor = m_contentViewerService->contentViewState().value().rate();
    const std::optional<PlaybackRate> rate = factor ? PlaybackRate::fromFactor(*factor) : std::nullopt;
    const std::optional<PlaybackRate> next = rate ? rate->stepped(faster) : std::nullopt;
    if (!next)
        return;
    if (ContentViewer* current = viewer())
        current->perform(ContentViewerCommand::playbackRate(next->factor()));
}

void PageCommands::setDefaultPlaybackRate()
{
    if (ContentViewer* current = viewer())
        current->perform(ContentViewerCommand::playbackRate(1.0F));
}

} // namespace lumivast
