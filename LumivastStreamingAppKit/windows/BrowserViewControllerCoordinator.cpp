/*
 * Sets up the browser area and stands between it and the window content. start() makes the browser
 * controller, becomes its delegate and then starts the main coordinator. Afterwards viewer
 * requests go down through the browser controller to the current page, while page and drag reports
 * come back up through the delegate calls. Before start() there is no browser, so queries answer
 * with no video or no zoom state and commands do nothing.
 */
#include "LumivastStreamingAppKit/windows/BrowserViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/LVBrowserControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"
#include "LumivastStreamingAppKit/windows/MainViewControllerCoordinator.h"

#include <QStackedWidget>

namespace lumivast {

BrowserViewControllerCoordinator::BrowserViewControllerCoordinator(QWidget* rootViewController,
                                                                   std::shared_ptr<BrowserViewControllerFactory> browserControllerFactory)
    : m_rootViewController(rootViewController), m_browserControllerFactory(std::move(browserControllerFactory))
{
}

BrowserViewController* BrowserViewControllerCoordinator::browserViewController() const
{
    return qobject_cast<BrowserViewController*>(viewController());
}

void BrowserViewControllerCoordinator::start()
{
    // A repeated start() keeps the browser controller it has and only runs the main coordinator's
    // start again.
    if (!viewController()) {
        BrowserViewController* browser = m_browserControllerFactory->makeBrowserViewController();
        setViewController(browser);
        if (browser) {
            browser->setDelegate(BrowserViewControllerDelegate::weakReference());
            // The browser joins the root only when that is a QStackedWidget, which then becomes
            // its parent; with another root, or one already destroyed, it is not placed here.
            if (auto* tabs = qobject_cast<QStackedWidget*>(m_rootViewController.data()))
                tabs->addWidget(browser);
        }
    }
    startMainCoordinator();
}

void BrowserViewControllerCoordinator::startMainCoordinator()
{
    // The child coordinator is appended once, then found by its type, so later starts reuse it.
    if (!childCoordinator<MainViewControllerCoordinator>()) {
        childCoordinators.append(std::make_shared<MainViewControllerCoordinator>(
            m_browserControllerFactory->makeBrowserViewController(), m_browserControllerFactory->makeMainControllerFactory()));
    }
    childCoordinator<MainViewControllerCoordinator>()->start();
}

// ---- ContentViewer and WebNavigationHandler ----------------------------------------------

ContentViewerVideoState BrowserViewControllerCoordinator::videoContentState() const
{
    const BrowserViewController* browser = browserViewController();
    return browser ? browser->videoContentState() : ContentViewerVideoState::noVideo();
}

void BrowserViewControllerCoordinator::onContentViewerStateChange(StateChangeCallback callback)
{
    BrowserViewController* browser = browserViewController();
    if (!browser)
        return;
    if (!callback) {
        browser->onContentViewerStateChange({});
        return;
    }
    // The callback is registered with the main view controller directly, not through the browser's
    // own method, so that it receives this coordinator as the viewer instead of the browser.
    MainViewController* main = browser->mainViewController();
    if (!main)
        return;
    const platform::WeakReference<ContentViewer> browserViewer = browser->ContentViewer::weakReference();
    const platform::WeakReference<ContentViewer> self = ContentViewer::weakReference();
    main->onContentViewerStateChange([browserViewer, self, callback = std::move(callback)](ContentViewer&) {
        ContentViewer* coordinator = self.get();
        // The browser reference serves only as a sign of life: the callback falls silent once
        // either the browser or this coordinator is gone.
        if (coordinator && browserViewer)
            callback(*coordinator);
    });
}

void BrowserViewControllerCoordinator::perform(const ContentViewerCommand& command)
{
    if (BrowserViewController* browser = browserViewController())
        browser->perform(command);
}

std::optional<bool> BrowserViewControllerCoordinator::isVideoZoomed() const
{
    const BrowserViewController* browser = browserViewController();
    return browser ? browser->isVideoZoomed() : std::nullopt;
}

// ---- BrowserViewControllerDelegate -------------------------------------------------------

void BrowserViewControllerCoordinator::browserViewControllerWebPageStateDidChange()
{
    if (BrowserViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->webPageStateDidChange();
}

void BrowserViewControllerCoordinator::browserViewControllerWebViewDraggingEntered()
{
    BrowserViewControllerCoordinatorDelegate* delegate = m_delegate.get();
    // The cast of a null pointer is null, so this one test covers a missing delegate, a delegate
    // without a content controller, and a controller of another type.
    if (auto* content = qobject_cast<AppWindowContentViewController*>(delegate ? delegate->windowContentViewController() : nullptr))
        content->showDropOverlay();
}

} // namespace lumivast
