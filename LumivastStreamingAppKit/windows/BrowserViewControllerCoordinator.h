#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class BrowserViewControllerFactory;

// The window content coordinator, as the browser's coordinator reaches it.
class BrowserViewControllerCoordinatorDelegate : public platform::WeaklyReferenced<BrowserViewControllerCoordinatorDelegate> {
public:
    virtual ~BrowserViewControllerCoordinatorDelegate() = default;

    // The window content's view controller: a drag entering the page shows its drop overlay
    // when it is an AppWindowContentViewController. None before the content has one.
    virtual QWidget* windowContentViewController() const = 0;
    // The back/forward state of the page on top of the browser may have changed (also each
    // time that page appears): the window refreshes its navigation controls.
    virtual void webPageStateDidChange() = 0;
};

// Installs the browser into the window content and starts the main view controller's
// coordinator, and forwards the content-viewer requests through the browser view controller to
// the current page: no video, no zoom state and nothing before there is one. Main thread only.
//
// The delegate links run from the browsing tab up to the window: AppTabViewController ->
// MainViewController -> BrowserViewController -> this coordinator -> its delegate. Each is
// weak; a missing link ends the report silently.
class BrowserViewControllerCoordinator : public ViewControllerCoordinator,
                                         public ContentViewer,
                                         public BrowserViewControllerDelegate {
public:
    // `rootViewController` is the window content's tab view (a QStackedWidget) that receives
    // the browser as a page. No view controller, no children, no delegate.
    BrowserViewControllerCoordinator(QWidget* rootViewController, std::shared_ptr<BrowserViewControllerFactory> browserControllerFactory);

    // None once Qt has deleted it.
    QWidget* rootViewController() const { return m_rootViewController; }
    const std::shared_ptr<BrowserViewControllerFactory>& browserControllerFactory() const { return m_browserControllerFactory; }

    // Held weakly; none at first.
    BrowserViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<BrowserViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    BrowserViewController* browserViewController() const;

    // The first start takes the factory's browser view controller as its view controller, with
    // this coordinator as the controller's delegate, and, when the root is a QStackedWidget,
    // adds it there as a page (another root gets nothing). Every start then starts the main
    // view controller's coordinator, made on the first start as the only child. A later start
    // adds nothing.
    void start() override;
    void startMainCoordinator();

    // ---- ContentViewer, through the browser view controller
    ContentViewerVideoState videoContentState() const override;
    // With a callback, the main view controller gets one that calls it with this coordinator
    // while both the coordinator and the browser view controller live; without, the current
    // page's is cleared.
    void onContentViewerStateChange(StateChangeCallback callback) override;
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override;

    // ---- BrowserViewControllerDelegate
    // Passed to the delegate.
    void browserViewControllerWebPageStateDidChange() override;
    // Shows the drop overlay of the delegate's window content view controller.
    void browserViewControllerWebViewDraggingEntered() override;

private:
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<BrowserViewControllerFactory> m_browserControllerFactory;
    platform::WeakReference<BrowserViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
