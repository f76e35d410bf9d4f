/*
 * Passes content-viewer requests down to the current page and page reports up to the delegate. The
 * page is looked up through the child main view controller at each request and never stored, so a
 * change of tab needs no update here. Without a page, queries give neutral answers and commands
 * are dropped.
 */
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"

#include "LumivastStreamingAppKit/web/WebPage.h"

namespace lumivast {

namespace {

const StoryboardScene<BrowserViewController> scene(QStringLiteral("BrowserViewController"));

} // namespace

BrowserViewController::BrowserViewController(QWidget* parent) : QWidget(parent)
{
}

BrowserViewController::~BrowserViewController() = default;

MainViewController* BrowserViewController::mainViewController() const
{
    // Only direct children are searched, so a main view controller nested deeper in the widget
    // tree is not found.
    for (QObject* child : children()) {
        if (auto* controller = qobject_cast<MainViewController*>(child))
            return controller;
    }
    return nullptr;
}

WebPage* BrowserViewController::currentPage() const
{
    const MainViewController* controller = mainViewController();
    return controller ? controller->currentPage() : nullptr;
}

ContentViewerVideoState BrowserViewController::videoContentState() const
{
    const WebPage* page = currentPage();
    return page ? page->videoContentState() : ContentViewerVideoState::noVideo();
}

void BrowserViewController::onContentViewerStateChange(StateChangeCallback callback)
{
    if (!callback) {
        if (WebPage* page = currentPage())
            page->onContentViewerStateChange({});
        return;
    }
    MainViewController* controller = mainViewController();
    if (!controller)
        return;
    // The main view controller keeps the callback and may outlive this widget, hence the weak
    // reference. The viewer it passes in is ignored, so that the receiver sees this browser as the
    // source.
    const platform::WeakReference<ContentViewer> self = ContentViewer::weakReference();
    controller->onContentViewerStateChange([self, callback = std::move(callback)](ContentViewer&) {
        if (ContentViewer* viewer = self.get())
            callback(*viewer);
    });
}

void BrowserViewController::perform(const ContentViewerCommand& command)
{
    if (WebPage* page = currentPage())
        page->perform(command);
}

std::optional<bool> BrowserViewController::isVideoZoomed() const
{
    const WebPage* page = currentPage();
    return page ? page->isVideoZoomed() : std::nullopt;
}

void BrowserViewController::mainViewControllerWebPageStateDidChange()
{
    // The delegate is held weakly, so a report is dropped when none was set or it is gone.
    if (BrowserViewControllerDelegate* delegate = m_delegate.get())
        delegate->browserViewControllerWebPageStateDidChange();
}

void BrowserViewController::mainViewControllerWebViewDraggingEntered()
{
    if (BrowserViewControllerDelegate* delegate = m_delegate.get())
        delegate->browserViewControllerWebViewDraggingEntered();
}

} // namespace lumivast
