#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"

#include <QList>

#include <memory>
#include <optional>

class QWidget;

namespace lumivast {

class AppWindowContentControllerFactory;
class AppWindowContentMenus;
class PIPService;

// Shows the accessory screens of a window's content (the clear-data sheet, the content
// settings, the media controls and the tool window's volume popover), kept among the content's
// children, and answers what those screens, the overlay controls and the tool window's
// controls ask of the content. Main thread only.
class AppWindowContentAccessories : public ContentSettingsCoordinatorDelegate,
                                    public ChromeMediaControllerCoordinatorDelegate,
                                    public PipControlsViewControllerCoordinatorDelegate,
                                    public MiniBrowserControlsViewControllerDelegate,
                                    public CacheCleanerViewControllerCoordinatorDelegate {
public:
    // `children` is the content's list of child coordinators; the screens are made with
    // `factory`, whose content widget the volume popover's state is kept on. The page commands
    // of the tool window's controls go to `navigation`, its menu to `menus`. The list, the
    // handler and the menus outlive this.
    AppWindowContentAccessories(QList<std::shared_ptr<ViewControllerCoordinator>>& children,
                                std::shared_ptr<AppWindowContentControllerFactory> factory, WebNavigationHandler& navigation,
                                AppWindowContentMenus& menus);
    AppWindowContentAccessories(const AppWindowContentAccessories&) = delete;
    AppWindowContentAccessories& operator=(const AppWindowContentAccessories&) = delete;

    // The clear-data sheet, over the content.
    void showCacheCleaner();
    // A coordinator made with `floating` (over presenter's window) or as a popover of the
    // presenter at the anchor; a later call while it lives shows the same one, as it was made.
    void showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating) override;
    // Only while the window is not in picture-in-picture.
    void showChromeMediaControls(QWidget* anchoringView);
    void toggleVolumeAccessory(QWidget* anchoringView, bool hide) override;

    // ---- ContentSettingsCoordinatorDelegate
    void removeContentSettingsCoordinators() override;
    // ---- ChromeMediaControllerCoordinatorDelegate: drops the media controls' coordinators.
    void mediaControlsWillDisappear() override;
    // ---- PipControlsViewControllerCoordinatorDelegate
    // Through the application coordinator resolved from the factory's resolver; nothing
    // without one.
    void hideWindows() override;
    // The content settings, floating over the overlay's window; the overlay stays as it is
    // until they close.
    void openContentSettings() override;
    // ---- MiniBrowserControlsViewControllerDelegate
    void handleNavigation(WebNavigationAction action) override { m_navigation.handleNavigation(action); }
    bool canHandleNavigation(WebNavigationAction action) const override { return m_navigation.canHandleNavigation(action); }
    void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem) override;
    // The application's panic action, through the same application coordinator: hides every
    // window when one is visible, else shows them all.
    void panicAction() override;
    // ---- CacheCleanerViewControllerCoordinatorDelegate: reloads the current page.
    void cacheCleanerDidFinish() override;

private:
    PipControlsViewController* pipControlsViewController() const;
    template <class T>
    std::shared_ptr<T> childOfType() const
    {
        return firstCoordinatorOfType<T>(m_children);
    }

    QList<std::shared_ptr<ViewControllerCoordinator>>& m_children;
    std::shared_ptr<AppWindowContentControllerFactory> m_factory;
    std::shared_ptr<PIPService> m_pipService;
    WebNavigationHandler& m_navigation;
    AppWindowContentMenus& m_menus;
};

} // namespace lumivast
