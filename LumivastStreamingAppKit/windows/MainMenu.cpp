#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

namespace lumivast {

MainMenu& MainMenu::shared()
{
    // Never destroyed: its menus may not outlive the application, and at exit they are left to
    // the process's end (see platform::deleteWidgetLater).
    static MainMenu* const mainMenu = new MainMenu;
    return *mainMenu;
}

MainMenu::MainMenu() = default;
MainMenu::~MainMenu() = default;

QList<QMenu*> MainMenu::menus() const
{
    QList<QMenu*> menus;
    for (const auto& owned : m_menus) {
        if (QMenu* menu = owned->get())
            menus << menu;
    }
    return menus;
}

QMenu* MainMenu::addMenu(std::unique_ptr<QMenu> menu)
{
    QMenu* added = menu.release();
    m_menus.push_back(std::make_unique<platform::OwnedWidget<QMenu>>(added));
    return added;
}

QMenu* MainMenu::menu(const QString& title) const
{
    for (QMenu* menu : menus()) {
        if (platform::withoutMnemonic(menu->title()) == title)
            return menu;
    }
    return nullptr;
}

void MainMenu::installKeyEquivalents(QWidget* window) const
{
    // A menu's entries take their keys in the windows its own action belongs to.
    for (QMenu* menu : menus())
        window->addAction(menu->menuAction());
}

void MainMenu::removeAllMenus()
{
    m_menus.clear();
}

} // namespace lumivast
