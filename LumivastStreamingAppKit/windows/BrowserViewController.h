#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"

#include <QWidget>

namespace lumivast {

class WebPage;

// The browser's coordinator: what the current page reports goes on up through it toward the
// window content.
class BrowserViewControllerDelegate : public platform::WeaklyReferenced<BrowserViewControllerDelegate> {
public:
    virtual ~BrowserViewControllerDelegate() = default;

    // The back/forward state of the current page may have changed.
    virtual void browserViewControllerWebPageStateDidChange() = 0;
    // A drag entered the web view of a page of the browser.
    virtual void browserViewControllerWebViewDraggingEntered() = 0;
};

// The browser area of a main window: a plain container that holds the MainViewController as
// its child and forwards every content-viewer request to the current page (the page on top of
// the main view controller's selected tab); no video, no zoom state and nothing without one.
// Made from the "BrowserViewController" storyboard. Main thread only.
class BrowserViewController : public QWidget,
                              public ContentViewer,
                              public MainViewControllerDelegate,
                              public Storyboardable<BrowserViewController> {
    Q_OBJECT
public:
    explicit BrowserViewController(QWidget* parent = nullptr);
    ~BrowserViewController() override;

    // Held weakly; none at first.
    BrowserViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<BrowserViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The first child that is a MainViewController; none when there is none.
    MainViewController* mainViewController() const;
    WebPage* currentPage() const;

    // ---- ContentViewer, of the current page
    ContentViewerVideoState videoContentState() const override;
    // With a callback, the main view controller gets one that calls it with this controller
    // while it lives; without, the current page's is cleared. Nothing without a main view
    // controller.
    void onContentViewerStateChange(StateChangeCallback callback) override;
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override;

    // ---- MainViewControllerDelegate: passed to the delegate.
    void mainViewControllerWebPageStateDidChange() override;
    void mainViewControllerWebViewDraggingEntered() override;

private:
    platform::WeakReference<BrowserViewControllerDelegate> m_delegate;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BrowserViewController)

} // namespace lumivast
