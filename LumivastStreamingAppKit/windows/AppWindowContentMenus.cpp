/*
 * Builds the pop-up menus of a window's content and carries out the picture-in-picture choices
 * made in them. Each menu is filled first, then handed to popUp, which returns at once and leaves
 * the menu to delete itself. A choice therefore arrives later, through a weak reference to this
 * object, and ends in togglePIPState, which changes the shared service's state and then posts the
 * change. The position is worked out in the anchor view's coordinates and turned into screen
 * coordinates last.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentMenus.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include <QAction>
#include <QMenu>

namespace lumivast {

namespace {

QList<LumivastMenuItemIdentifier> moreActionsIdentifiers()
{
    using I = LumivastMenuItemIdentifier;
    return {I::copyURL, I::filteredSharing, I::moreSharing, I::seperator, I::newTab,  I::newWindow,   I::openFile, I::openLocation,
            I::seperator, I::channels, I::recents,   I::saved,      I::discover, I::seperator, I::preferences, I::help};
}

QIcon menuIcon(const QString& name)
{
    // Without an image the icon is null, and the entry still shows with its text alone.
    const std::optional<QPixmap> image = platform::vectorImage(name, QSize(16, 16), 2.0);
    return image ? QIcon(*image) : QIcon();
}

// Off becomes on(mode), any on becomes off; then everybody hears of it.
void togglePIPState(PIPService& service, PIPMode mode)
{
    service.setPIPState(service.pipState().isOff() ? PIPState::on(mode) : PIPState::off());
    // The post follows the change of state, so that an observer that asks the service on hearing
    // it finds the new state.
    platform::NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(), &service);
}

void popUp(QMenu* menu, QWidget* view, const QPoint& location)
{
    // The menus have no parent and popup() does not wait for a choice, so closing is the moment at
    // which they are freed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view->mapToGlobal(location));
}

} // namespace

QPoint moreActionsMenuLocation(int anchorHeight, std::optional<bool> isToolbarItem, int itemCount)
{
    // A 30 point high toolbar item gives (-10, 38).
    if (isToolbarItem.value_or(true))
        return {-10, anchorHeight + 8};
    return {-10, -(anchorHeight + 18 * itemCount + 2)};
}

AppWindowContentMenus::AppWindowContentMenus(std::shared_ptr<MenuItemService> menuItemService,
                                             std::shared_ptr<PreferencesService> preferencesService,
                                             std::shared_ptr<PIPService> pipService)
    : m_menuItemService(std::move(menuItemService)),
      m_preferencesService(std::move(preferencesService)),
      m_pipService(std::move(pipService))
{
}

void AppWindowContentMenus::showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem)
{
    if (!view)
        return;
    // Ownership passes to the menu itself here: popUp has it delete itself on closing. The item
    // count is taken from the finished menu, and separators are actions too, so they count as
    // items.
    QMenu* menu = m_menuItemService->menu(moreActionsIdentifiers()).release();
    popUp(menu, view, moreActionsMenuLocation(view->height(), isToolbarItem, int(menu->actions().size())));
}

void AppWindowContentMenus::showPIPOptionsMenu(QWidget* view, std::optional<QPoint> location)
{
    if (!view)
        return;
    auto* menu = new QMenu(QStringLiteral("Pip Options..."));
    menu->setObjectName(QStringLiteral("pipOptionsMenu"));
    // The menu can stay open longer than this object lives, so its actions must not capture
    // `this`; lock() fails once m_self is gone.
    std::weak_ptr<AppWindowContentMenus*> weakSelf = m_self;
    // Both preferences are read as the menu is built, so a change to them shows the next time it
    // opens.
    if (BoolPreference(m_preferencesService, preference::showMiniVideoPlayer).value()) {
        QAction* theater = menu->addAction(menuIcon(QStringLiteral("theater_mode_icon")), QStringLiteral("Theater Mode (zoom video)"));
        QObject::connect(theater, &QAction::triggered, [weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->openMiniVideoPlayer();
        });
    }
    if (BoolPreference(m_preferencesService, preference::showMiniBrowser).value()) {
        QAction* browser = menu->addAction(menuIcon(QStringLiteral("pip_mini_browser_icon")), QStringLiteral("Browser Mode"));
        QObject::connect(browser, &QAction::triggered, [weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->openMiniBrowser();
        });
    }
    popUp(menu, view, location.value_or(QPoint(-10, view->height() + 8)));
}

void AppWindowContentMenus::openMiniVideoPlayer()
{
    togglePIPState(*m_pipService, PIPMode::theater);
}

void AppWindowContentMenus::openMiniBrowser()
{
    togglePIPState(*m_pipService, PIPMode::browser);
}

} // namespace lumivast
