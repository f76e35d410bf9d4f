/*
 * Opens the accessory screens of a window's content on demand and passes on what they ask for. The
 * coordinators live in the child list shared with the content: a show method looks there first,
 * makes and appends one if none is found, then starts it. The callbacks for the content settings
 * and the media controls take theirs out again, so the next show makes a new one. The volume
 * popover is not in that list; its state is kept on the content widget. Other requests go to the
 * navigation handler, the menus or the application coordinator.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentAccessories.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentMenus.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include <QAbstractButton>

namespace lumivast {

// The service is read from m_factory because the parameter has been moved from by then. This
// relies on m_factory being declared before m_pipService, and on a factory that is not null.
AppWindowContentAccessories::AppWindowContentAccessories(QList<std::shared_ptr<ViewControllerCoordinator>>& children,
                                                         std::shared_ptr<AppWindowContentControllerFactory> factory,
                                                         WebNavigationHandler& navigation, AppWindowContentMenus& menus)
    : m_children(children),
      m_factory(std::move(factory)),
      m_pipService(m_factory->pipService()),
      m_navigation(navigation),
      m_menus(menus)
{
}

PipControlsViewController* AppWindowContentAccessories::pipControlsViewController() const
{
    const auto controls = childOfType<PipControlsViewControllerCoordinator>();
    return controls ? controls->pipControlsViewController() : nullptr;
}

void AppWindowContentAccessories::showCacheCleaner()
{
    // cacheCleanerDidFinish() leaves the coordinator in the list, so a later call starts the same
    // one again.
    if (!childOfType<CacheCleanerViewControllerCoordinator>()) {
        std::shared_ptr<CacheCleanerViewControllerCoordinator> cleaner = m_factory->makeCacheCleanerCoordinator();
        // The qualified name picks one of the several delegate bases this class inherits.
        cleaner->setDelegate(CacheCleanerViewControllerCoordinatorDelegate::weakReference());
        m_children.append(cleaner);
    }
    childOfType<CacheCleanerViewControllerCoordinator>()->start();
}

void AppWindowContentAccessories::showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating)
{
    if (!childOfType<ContentSettingsViewControllerCoordinator>()) {
        // The anchor matters to the popover form only; the floating form needs just the presenter.
        const ContentSettingDisplayContext context =
            floating ? ContentSettingDisplayContext::floating(presenter) : ContentSettingDisplayContext::popOver(presenter, anchoringView);
        std::shared_ptr<ContentSettingsViewControllerCoordinator> settings = m_factory->makeContentSettingsCoordinator(context);
        settings->setDelegate(ContentSettingsCoordinatorDelegate::weakReference());
        m_children.append(settings);
    }
    childOfType<ContentSettingsViewControllerCoordinator>()->start();
}

void AppWindowContentAccessories::showChromeMediaControls(QWidget* anchoringView)
{
    if (m_pipService->pipState().isOn())
        return;
    // The anchor is used only when the coordinator is made; while one is in the list, the anchor
    // of a later call is ignored.
    if (!childOfType<ChromeMediaControllerCoordinator>()) {
        auto media = std::make_shared<ChromeMediaControllerCoordinator>(m_factory->makeChromeMediaControllerFactory(anchoringView));
        media->setDelegate(ChromeMediaControllerCoordinatorDelegate::weakReference());
        m_children.append(media);
    }
    childOfType<ChromeMediaControllerCoordinator>()->start();
}

// With hide false, notes the pointer as over the anchor and opens the popover unless one is
// already in use; with hide true, notes it as out and lets the popover close if the pointer has
// left.
void AppWindowContentAccessories::toggleVolumeAccessory(QWidget* anchoringView, bool hide)
{
    AppWindowContentViewController* content = m_factory->contentViewController();
    if (!content || !anchoringView)
        return;
    QWidget* toolWindow = anchoringView->window();
    if (hide) {
        // window() returns the widget itself when it is top-level, so the anchor is in no tool
        // window and there is nothing to close.
        if (toolWindow == anchoringView)
            return;
        content->setAccessoryAnchoringViewState(State::mouseOut);
        closeAccessoryWindowsIfPointerLeft(toolWindow);
        return;
    }
    content->setAccessoryAnchoringViewState(State::mouseOver);
    // The pointer is already in the popover, so a second one must not open.
    if (content->accessoryWindowState() == ToolWindowAccessoryState::mouseOver)
        return;
    // The pointer came back to the button from the popover it left open: that one stays.
    for (const QWidget* child : platform::childWindows(toolWindow)) {
        if (qobject_cast<const ToolAccessoryWindow*>(child) && child->isVisible())
            return;
    }
    MiniBrowserVolumeController* volume = m_factory->makeMiniBrowserVolumeController();
    // Applies the style before the widget is first shown, so a size taken from it already counts
    // the style.
    volume->ensurePolished();
    // Until it is handed on, the new widget belongs to this method. An anchor in any other kind of
    // window has no place for it, hence the delete.
    if (auto* tool = qobject_cast<ToolWindow*>(toolWindow))
        showAccessoryWindow(tool, volume, anchoringView);
    else
        delete volume;
}

void AppWindowContentAccessories::removeContentSettingsCoordinators()
{
    m_children.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ContentSettingsViewControllerCoordinator*>(child.get()) != nullptr;
    });
    // Undoes the visible state set by openContentSettings(). The overlay may be gone by now, or
    // the settings may have been opened without it.
    if (PipControlsViewController* panel = pipControlsViewController())
        panel->setPipContentSettingState(PipContentSettingState::notVisible);
}

void AppWindowContentAccessories::mediaControlsWillDisappear()
{
    // Without this, the next showChromeMediaControls() would find the old coordinator and keep its
    // old anchor.
    m_children.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ChromeMediaControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowContentAccessories::hideWindows()
{
    if (const std::shared_ptr<AppCoordinator> app = m_factory->resolver()->require<AppCoordinator>())
        app->hideAllWindows();
}

void AppWindowContentAccessories::openContentSettings()
{
    PipControlsViewController* panel = pipControlsViewController();
    if (!panel)
        return;
    showContentSettings(panel->window(), panel->contentSettingsButton(), true);
    // Stays visible until removeContentSettingsCoordinators() resets it.
    panel->setPipContentSettingState(PipContentSettingState::visible);
}

void AppWindowContentAccessories::showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem)
{
    m_menus.showMoreActionsMenu(view, isToolbarItem);
}

void AppWindowContentAccessories::panicAction()
{
    const std::shared_ptr<AppCoordinator> app = m_factory->resolver()->require<AppCoordinator>();
    if (!app)
        return;
    // One visible window is enough to hide: with one of three showing, this call hides them all,
    // and the next, finding none visible, shows all three.
    if (app->isAnyWindowVisible())
        app->hideAllWindows();
    else
        app->showAllWindows();
}

void AppWindowContentAccessories::cacheCleanerDidFinish()
{
    // The page in front was loaded before the clearing finished, so it is loaded again, by the
    // handler that also serves the tool window's controls.
    m_navigation.handleNavigation(WebNavigationAction::reload);
}

} // namespace lumivast
