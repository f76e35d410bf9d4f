#pragma once

#include <QPoint>

#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace lumivast {

class MenuItemService;
class PIPService;
class PreferencesService;

// Where the additional-actions menu opens in its anchor (top-down, the anchor's own
// coordinates): 10 points left of it and 8 below it for a toolbar item (true or none); for the
// control bar (false) so far above it that a menu of `itemCount` items of 18 points ends 2
// points above it.
QPoint moreActionsMenuLocation(int anchorHeight, std::optional<bool> isToolbarItem, int itemCount);

// Pops up the menus of a window's content, the additional actions and the picture-in-picture
// options, and switches picture-in-picture on and off from them. Main thread only.
class AppWindowContentMenus {
public:
    AppWindowContentMenus(std::shared_ptr<MenuItemService> menuItemService, std::shared_ptr<PreferencesService> preferencesService,
                          std::shared_ptr<PIPService> pipService);
    AppWindowContentMenus(const AppWindowContentMenus&) = delete;
    AppWindowContentMenus& operator=(const AppWindowContentMenus&) = delete;

    void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem);
    // "Pip Options...": "Theater Mode (zoom video)" while "showMiniVideoPlayer" is on, "Browser
    // Mode" while "showMiniBrowser" is on.
    // It opens below `view`, or at `location` in its coordinates.
    void showPIPOptionsMenu(QWidget* view, std::optional<QPoint> location = std::nullopt);
    // Off becomes on(theater) or on(browser); on in any mode becomes off; then
    // "PIPServiceChange".
    void openMiniVideoPlayer();
    void openMiniBrowser();

private:
    std::shared_ptr<MenuItemService> m_menuItemService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<PIPService> m_pipService;
    // The menus' actions hold it weakly: a choice made after the content is gone does nothing.
    std::shared_ptr<AppWindowContentMenus*> m_self = std::make_shared<AppWindowContentMenus*>(this);
};

} // namespace lumivast
