#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"

#include <functional>
#include <memory>

namespace lumivast {

class ContentViewer;
class ContentViewerService;

// The commands of the page in front of one window's content: Back, Forward, Reload and the
// video commands. Whoever knows when that page changes binds it here (the window's content, as
// its tab in front changes or the browser replaces its page), so that a menu entry, a toolbar
// button, a key or the picture-in-picture controls reach the page through this one object
// instead of walking the window's containers at each command.
//
// Back asks the bound page first; where it has nothing to go back to, or no page is bound, the
// bound fallback goes back instead when it says it can (the home page the page was opened from,
// the page the player came in front of). Forward, Reload and play/pause go to the page alone:
// nothing and false without one.
//
// The video commands go to the viewer the window's content viewer service holds - the page or
// the player shown last, which registers itself there as it is shown - and read the state that
// viewer reported. Main thread only.
class PageCommands : public WebNavigationHandler {
public:
    // What Back does where the page cannot go back. Either part may be empty: then there is
    // none.
    struct BackFallback {
        // Asked at each use, so the fallback may come and go while it is bound.
        std::function<bool()> isAvailable;
        std::function<void()> goBack;
    };

    // Without a service the video commands do nothing and there is no video.
    explicit PageCommands(std::shared_ptr<ContentViewerService> contentViewerService = nullptr);
    PageCommands(const PageCommands&) = delete;
    PageCommands& operator=(const PageCommands&) = delete;

    // The page in front, held weakly, and where Back goes without it; replaces what was bound.
    void bind(platform::WeakReference<WebNavigationHandler> page, BackFallback fallback = {});
    // None when none is bound or it is gone.
    WebNavigationHandler* page() const { return m_page.get(); }

    // ---- WebNavigationHandler
    void handleNavigation(WebNavigationAction action) override;
    bool canHandleNavigation(WebNavigationAction action) const override;

    // ---- the video commands
    // Whether the current viewer last reported a video.
    bool hasVideo() const;
    void jumpVideo(double seconds);
    // The next faster or slower PlaybackRate, when the viewer reported one of them; nothing
    // past either end, or from any other rate.
    void stepPlaybackRate(bool faster);
    void setDefaultPlaybackRate();

private:
    bool canFallBack() const;
    ContentViewer* viewer() const;

    std::shared_ptr<ContentViewerService> m_contentViewerService;
    platform::WeakReference<WebNavigationHandler> m_page;
    BackFallback m_backFallback;
};

} // namespace lumivast
