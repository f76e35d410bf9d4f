#pragma once

#include <QList>
#include <QMenu>
#include <QString>

#include <memory>
#include <vector>

namespace lumivast {

namespace platform {
template <class T>
class OwnedWidget;
}

// The application's main menu: its top-level menus in order ("Channels", ...), which every main
// window's menu bar shows (a menu bar adds each menu's menuAction(), so a change to a menu shows
// in every window at once). One per process, empty until the menus are built; tests make their
// own. Main thread only.
class MainMenu {
public:
    static MainMenu& shared();

    MainMenu();
    // The menus still there are deleted later (see platform::OwnedWidget).
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The top-level menus in order; one that Qt has deleted drops out.
    QList<QMenu*> menus() const;
    // Appends the menu, which the main menu owns from now on.
    QMenu* addMenu(std::unique_ptr<QMenu> menu);
    // The first top-level menu with exactly that title as the user reads it (without its
    // mnemonic's "&"); none when there is none.
    QMenu* menu(const QString& title) const;
    // Deletes every menu.
    void removeAllMenus();
    // Makes the menus' key equivalents work in a window that shows no menu bar (a
    // picture-in-picture window), as they do in a main window; the menus themselves stay hidden.
    // Menus added later are not included.
    void installKeyEquivalents(QWidget* window) const;

private:
    std::vector<std::unique_ptr<platform::OwnedWidget<QMenu>>> m_menus;
};

} // namespace lumivast
