#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/windows/LMVNavigationController.h"

namespace lumivast {

class AppTabViewController;

// The main view controller that made the tab: what the tab's page reports goes up through it
// toward the window.
class AppTabViewControllerDelegate : public platform::WeaklyReferenced<AppTabViewControllerDelegate> {
public:
    virtual ~AppTabViewControllerDelegate() = default;

    // A page of the tab says its back/forward state may have changed.
    virtual void appTabWebPageStateDidChange(AppTabViewController& tab, WebPage& page) = 0;
    // A drag entered the web view of a page of the tab.
    virtual void appTabWebViewDraggingEntered(AppTabViewController& tab) = 0;
};

// One browsing tab: a navigation stack whose root item wraps the web page. It is the delegate
// of its pages and passes what they report to its tab delegate. Its current page is the
// wrapped controller of the top container, when that is a WebPage. Main thread only.
class AppTabViewController : public LMVNavigationController, public WebPageDelegate {
    Q_OBJECT
public:
    // See LMVNavigationController; no tab delegate.
    explicit AppTabViewController(QWidget* rootViewController = nullptr, QWidget* parent = nullptr);
    ~AppTabViewController() override;

    // Held weakly; none at first.
    AppTabViewControllerDelegate* appTabDelegate() const { return m_appTabDelegate.get(); }
    void setAppTabDelegate(platform::WeakReference<AppTabViewControllerDelegate> delegate) { m_appTabDelegate = std::move(delegate); }

    // None without a top container, a wrapped controller, or when that is no WebPage.
    WebPage* currentPage() const;

    // ---- WebPageDelegate: passed to the tab delegate; nothing without one.
    void webPageStateDidChange(WebPage& page) override;
    void webViewDraggingEntered() override;

private:
    platform::WeakReference<AppTabViewControllerDelegate> m_appTabDelegate;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppTabViewController)

} // namespace lumivast
