#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"

#include <functional>

class QWidget;

namespace lumivast {

class TransparentWKWebView;
class WebPage;

// The browsing tab that hosts a page.
class WebPageDelegate : public platform::WeaklyReferenced<WebPageDelegate> {
public:
    virtual ~WebPageDelegate() = default;

    // The page's back/forward state may have changed.
    virtual void webPageStateDidChange(WebPage& page) = 0;
    // A drag entered the page's web view.
    virtual void webViewDraggingEntered() = 0;
};

// What the browser containers hold a page by: the window's content viewer while it is shown,
// and the handler of its navigation actions.
class WebPage : public ContentViewer, public WebNavigationHandler {
public:
    using DismissFunction = std::function<void(WebPage& page)>;

    // The widget the containers place; it owns everything the page shows.
    virtual QWidget* pageView() = 0;
    // None until the page's view is built.
    virtual TransparentWKWebView* webView() const = 0;

    virtual platform::WeakReference<WebPageDelegate> delegate() const = 0;
    virtual void setDelegate(platform::WeakReference<WebPageDelegate> delegate) = 0;
    // Asked to close the page when its content asks to close (window.close(), "back" on a
    // pushed page without history).
    virtual void setDismissFunction(DismissFunction dismissFunction) = 0;

    // Sent to the current page before the window navigates elsewhere.
    virtual void pauseHostedVideos() = 0;
};

// A page in a navigation stack is told just before the stack pops it.
class Poppable {
public:
    virtual ~Poppable() = default;
    virtual void willBePopped() = 0;
};

} // namespace lumivast
