/*
 * Tracks a window's current viewer, its reported video state and the zoom state of the page's
 * video. Registering a viewer installs a callback that feeds contentViewState, while page changes
 * go through handleURLChange, which ends zoom with the help of the history filled by
 * recordVideoState. Toggle and reset both update the zoom property before sending on the observer,
 * so a receiver that reads the property finds the new value.
 */
#include "LumivastStreamingAppKit/core/ContentViewerService.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"

#include <algorithm>

namespace lumivast {

namespace {

std::vector<UrlVideoState>::iterator findEntry(std::vector<UrlVideoState>& history, const platform::Url& url)
{
    return std::find_if(history.begin(), history.end(), [&](const UrlVideoState& entry) {
        return entry.url.absoluteString() == url.absoluteString();
    });
}

} // namespace

void BaseContentViewService::updateCurrentMedia(const std::optional<ContentViewerCurrentMedia>& media,
                                                ContentViewerType viewerType)
{
    // Media reported for the other viewer type does not just get ignored: it clears what was
    // current.
    m_currentContentMedia = viewerType == m_contentViewerType ? media : std::nullopt;
}

void BaseContentViewService::toggleBrowserVideoState()
{
    const BrowserVideoState toggled =
        m_browserVideoState.value() == BrowserVideoState::normal ? BrowserVideoState::zoomed : BrowserVideoState::normal;
    m_browserVideoState.setValue(toggled);
    m_browserVideoStateObserver.send(toggled);
}

void BaseContentViewService::resetBrowserVideoState()
{
    if (m_browserVideoState.value() != BrowserVideoState::zoomed)
        return;
    m_browserVideoState.setValue(BrowserVideoState::normal);
    m_browserVideoStateObserver.send(m_browserVideoState.value());
}

void BaseContentViewService::registerContentViewer(ContentViewer& viewer)
{
    // The old callback must go before the reference is replaced. Registering the same viewer again
    // is fine, since observeContentViewer installs a new callback.
    if (ContentViewer* previous = m_contentViewer.get())
        previous->onContentViewerStateChange({});
    m_contentViewer = viewer.weakReference();
    observeContentViewer();
}

void BaseContentViewService::observeContentViewer()
{
    ContentViewer* viewer = m_contentViewer.get();
    if (!viewer)
        return;
    // A viewer without a kind leaves the previous type in place.
    if (const std::optional<ContentViewerType> kind = viewer->contentViewerKind())
        m_contentViewerType = *kind;
    // m_self dies with the service, so a viewer that outlives it finds the lock failing instead of
    // using a dangling pointer.
    std::weak_ptr<BaseContentViewService*> weakSelf = m_self;
    viewer->onContentViewerStateChange([weakSelf](ContentViewer& reporter) {
        const std::shared_ptr<BaseContentViewService*> self = weakSelf.lock();
        if (!self)
            return;
        BaseContentViewService& service = **self;
        // A viewer replaced by another one may still report until it is cleared.
        if (service.m_contentViewer.get() != &reporter)
            return;
        service.m_contentViewState.setValue(reporter.videoContentState());
    });
}

void BaseContentViewService::handleURLChange(const platform::Url& url)
{
    // A recorded page is decided by its entry alone and leaves m_currentDomain untouched; the next
    // unrecorded page is compared with the last unrecorded one.
    if (const auto entry = findEntry(m_urlVideoStateHistory, url); entry != m_urlVideoStateHistory.end()) {
        if (!entry->hasVideo && m_browserVideoState.value() == BrowserVideoState::zoomed)
            resetBrowserVideoState();
        return;
    }
    const std::optional<QString> host = url.host();
    if (!host || host->isEmpty())
        return;
    const std::optional<QString> domain = PublicSuffix::registrableDomain(*host);
    if (!domain)
        return;
    if (*domain != m_currentDomain) {
        m_currentDomain = *domain;
        resetBrowserVideoState();
    }
}

void BaseContentViewService::recordVideoState(const ContentViewerVideoState& state, const platform::Url& url)
{
    if (m_urlVideoStateHistory.size() >= maximumUrlVideoStateHistory)
        m_urlVideoStateHistory.pop_back();
    // Removing the old entry before appending keeps one per URL and moves a page recorded again to
    // the end.
    if (const auto entry = findEntry(m_urlVideoStateHistory, url); entry != m_urlVideoStateHistory.end())
        m_urlVideoStateHistory.erase(entry);
    m_urlVideoStateHistory.push_back({url, state.hasVideo()});
}

} // namespace lumivast
