/*
 * Finds the web page on top of a tab's navigation stack and relays what the tab's pages report to
 * a weakly held tab delegate.
 */
#include "LumivastStreamingAppKit/windows/AppTabViewController.h"

namespace lumivast {

AppTabViewController::AppTabViewController(QWidget* rootViewController, QWidget* parent)
    : LMVNavigationController(rootViewController, parent)
{
}

AppTabViewController::~AppTabViewController() = default;

WebPage* AppTabViewController::currentPage() const
{
    LMVNavigationContainerViewController* top = topContainer();
    return top ? dynamic_cast<WebPage*>(top->wrappedViewController()) : nullptr;
}

void AppTabViewController::webPageStateDidChange(WebPage& page)
{
    // Read once into a local, so the check and the call use the same pointer; a report without a
    // delegate is dropped.
    if (AppTabViewControllerDelegate* delegate = m_appTabDelegate.get())
        delegate->appTabWebPageStateDidChange(*this, page);
}

void AppTabViewController::webViewDraggingEntered()
{
    if (AppTabViewControllerDelegate* delegate = m_appTabDelegate.get())
        delegate->appTabWebViewDraggingEntered(*this);
}

} // namespace lumivast
