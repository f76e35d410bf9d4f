#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumivast {

// One main window's view of its content: which viewer is current and what its video does,
// whether the page's video is zoomed, and the media being watched. Controls never drive the
// page or the player directly: they send commands to contentViewer() and watch the
// properties here. Main thread only; observers run synchronously inside the call that
// changes a value. It posts no notification.
class ContentViewerService {
public:
    virtual ~ContentViewerService() = default;

    virtual const std::optional<ContentViewerCurrentMedia>& currentContentMedia() const = 0;
    // Follows the last native player or web page registered.
    virtual ContentViewerType contentViewerType() const = 0;

    // Every change of browserVideoState() made by toggle or reset, and nothing else.
    virtual platform::Signal<BrowserVideoState> browserVideoStateObserver() const = 0;
    // Whether the page's video can be zoomed; the page sets it from its video reports.
    virtual platform::Property<bool>& isZoomAvailable() = 0;
    virtual const platform::Property<BrowserVideoState>& browserVideoState() const = 0;
    // The last state the registered viewer reported; `noVideo` until the first report.
    virtual const platform::Property<ContentViewerVideoState>& contentViewState() const = 0;

    // Media of the current viewer type becomes the current media; media of another type,
    // or none, clears it.
    virtual void updateCurrentMedia(const std::optional<ContentViewerCurrentMedia>& media,
                                    ContentViewerType viewerType) = 0;
    // `normal` becomes `zoomed` and back; the new value is also sent on the observer.
    virtual void toggleBrowserVideoState() = 0;
    // Only when `zoomed`: back to `normal`, also sent on the observer. Nothing otherwise.
    virtual void resetBrowserVideoState() = 0;

    // The current viewer, or nullptr when none is registered or it is gone.
    virtual ContentViewer* contentViewer() const = 0;
    // Called by the page and the native player each time their view is about to be shown:
    // the viewer shown last becomes current, and the one before stops reporting here.
    virtual void registerContentViewer(ContentViewer& viewer) = 0;
    // Takes the type of the current viewer and listens to its reports; nothing without one.
    virtual void observeContentViewer() = 0;

    // The page's address changed: zoom ends on a page recorded without video, and on the
    // first unrecorded page of another registrable domain.
    virtual void handleURLChange(const platform::Url& url) = 0;
    // Remembers whether the page at `url` has a video (anything but `noVideo`).
    virtual void recordVideoState(const ContentViewerVideoState& state, const platform::Url& url) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ContentViewerService)

// Whether a page was seen with a video.
struct UrlVideoState {
    platform::Url url;
    bool hasVideo = false;

    bool operator==(const UrlVideoState&) const = default;
};

class BaseContentViewService : public ContentViewerService {
public:
    // At most this many pages are remembered.
    static constexpr std::size_t maximumUrlVideoStateHistory = 100;

    BaseContentViewService() = default;
    BaseContentViewService(const BaseContentViewService&) = delete;
    BaseContentViewService& operator=(const BaseContentViewService&) = delete;

    const std::optional<ContentViewerCurrentMedia>& currentContentMedia() const override { return m_currentContentMedia; }
    ContentViewerType contentViewerType() const override { return m_contentViewerType; }
    platform::Signal<BrowserVideoState> browserVideoStateObserver() const override { return m_browserVideoStateObserver; }
    platform::Property<bool>& isZoomAvailable() override { return m_isZoomAvailable; }
    const platform::Property<BrowserVideoState>& browserVideoState() const override { return m_browserVideoState; }
    const platform::Property<ContentViewerVideoState>& contentViewState() const override { return m_contentViewState; }

    void updateCurrentMedia(const std::optional<ContentViewerCurrentMedia>& media, ContentViewerType viewerType) override;
    void toggleBrowserVideoState() override;
    void resetBrowserVideoState() override;

    ContentViewer* contentViewer() const override { return m_contentViewer.get(); }
    void registerContentViewer(ContentViewer& viewer) override;
    void observeContentViewer() override;

    void handleURLChange(const platform::Url& url) override;
    void recordVideoState(const ContentViewerVideoState& state, const platform::Url& url) override;

    // The registrable domain of the last unrecorded page, "" at first.
    const QString& currentDomain() const { return m_currentDomain; }
    // Oldest first, one entry per absolute URL text, at most maximumUrlVideoStateHistory.
    // A full history makes room by dropping its newest entry.
    const std::vector<UrlVideoState>& urlVideoStateHistory() const { return m_urlVideoStateHistory; }

private:
    std::optional<ContentViewerCurrentMedia> m_currentContentMedia;
    ContentViewerType m_contentViewerType = ContentViewerType::browser;
    platform::PassthroughSubject<BrowserVideoState> m_browserVideoStateObserver;
    platform::Property<bool> m_isZoomAvailable{false};
    platform::Property<BrowserVideoState> m_browserVideoState{BrowserVideoState::normal};
    QString m_currentDomain;
    std::vector<UrlVideoState> m_urlVideoStateHistory;
    platform::WeakReference<ContentViewer> m_contentViewer;
    platform::Property<ContentViewerVideoState> m_contentViewState{ContentViewerVideoState::noVideo()};
    // Viewer callbacks hold it weakly: a report after the service is gone does nothing.
    std::shared_ptr<BaseContentViewService*> m_self = std::make_shared<BaseContentViewService*>(this);
};

} // namespace lumivast
