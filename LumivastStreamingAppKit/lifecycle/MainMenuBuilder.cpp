/*
 * Builds the menus into a MainMenu and ties their entries to member functions of MainMenuActions.
 * install() empties the shared main menu and calls build(), which creates the menus, fills them
 * through MenuFiller and stores some entries back in the actions object. An entry's enabled state
 * comes from validateUserInterfaceItem() on two paths: when its menu is about to show, and when
 * its key arrives at an application-wide event filter. Slots and filter outlive build(), so they
 * hold the actions through a weak_ptr and lock it on each use. In the Window menu the order of the
 * connected slots matters, since its entries must exist before they are validated.
 */
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/lifecycle/AppWindowRegistry.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>

#include <functional>
#include <memory>

namespace lumivast {

namespace {

using MenuAction = void (MainMenuActions::*)(const QAction*);

// Validates the main menu's entry of a shortcut as its key arrives: the shortcut map only
// fires enabled, visible entries, and it looks after the focus widget was offered the key.
class ShortcutValidator : public QObject {
public:
    // The menus come as QPointer, so one deleted before the filter reads as null there instead of
    // dangling.
    ShortcutValidator(QList<QPointer<QMenu>> menus, std::weak_ptr<MainMenuActions*> actions, QObject* parent)
        : QObject(parent), m_menus(std::move(menus)), m_actions(std::move(actions))
    {
        // On the application object the filter sees events for all objects of the main thread,
        // whichever window has the focus. Qt takes it off again when this object is destroyed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // This test runs for each event the application delivers, so it comes first and keeps the
        // filter cheap. Qt sends ShortcutOverride before it looks for a matching shortcut, which
        // is early enough for a changed enabled state to count.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const std::shared_ptr<MainMenuActions*> actions = m_actions.lock();
        if (!actions)
            return false;
        // Key and modifiers together make a sequence of one key, so a pressed Ctrl+T equals the
        // shortcut of New Tab. The cast holds because Qt delivers ShortcutOverride as a QKeyEvent.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QPointer<QMenu>& menu : m_menus) {
            if (!menu)
                continue;
            // These are the menu's direct entries; one inside a submenu, such as that of Share, is
            // not reached.
            for (QAction* item : menu->actions()) {
                if (item->shortcuts().contains(pressed))
                    item->setEnabled((*actions)->validateUserInterfaceItem(*item));
            }
        }
        // The event is not consumed: the focus widget still gets its chance to claim the key, for
        // instance for text editing.
        return false;
    }

private:
    QList<QPointer<QMenu>> m_menus;
    // Leads to a raw pointer. A lock keeps that pointer alive, not the MainMenuActions object
    // behind it, so the locked value is used at once and never stored.
    std::weak_ptr<MainMenuActions*> m_actions;
};

// A helper that lives for one block of build(). The handlers it connects capture the entry and a
// copy of m_actions, not the filler, so they go on working after it is gone.
class MenuFiller {
public:
    MenuFiller(QMenu& menu, std::weak_ptr<MainMenuActions*> actions) : m_menu(menu), m_actions(std::move(actions)) {}

    // Wraps the member function in a lambda and leaves the work to the overload below.
    QAction* add(const QString& title, MenuAction action, int tag = MainMenuTag::none, const QKeySequence& shortcut = {})
    {
        return add(title, tag, shortcut, [action](MainMenuActions& actions, QAction* item) { (actions.*action)(item); });
    }

    // With an empty `run` the entry gets no triggered handler; Share uses this, as it just opens a
    // submenu.
    QAction* add(const QString& title, int tag, const QKeySequence& shortcut,
                 std::function<void(MainMenuActions&, QAction*)> run)
    {
        // The menu is made the parent because addAction() takes no ownership of an existing
        // action; as a child, the entry is deleted with its menu.
        auto* item = new QAction(title, &m_menu);
        setMenuItemTag(*item, tag);
        if (!shortcut.isEmpty())
            item->setShortcut(shortcut);
        m_menu.addAction(item);
        if (!run)
            return item;
        // The entry is also the connection's context, so the captured raw `item` is not used once
        // the entry is deleted.
        QObject::connect(item, &QAction::triggered, item,
                         [item, actions = m_actions, run = std::move(run)](bool checked) {
                             // Qt has already flipped the mark when triggered arrives, and
                             // `checked` is the new state. Writing back its opposite restores what
                             // was on screen: an entry shown checked arrives with false and is set
                             // to true again before the action runs.
                             if (item->isCheckable()) {
                                 // Keeps the write-back from sending toggled or changed. The
                                 // blocker ends with this block, so a change the action then makes
                                 // is signalled as usual.
                                 const QSignalBlocker blocker(item);
                                 item->setChecked(!checked);
                             }
                             if (const std::shared_ptr<MainMenuActions*> self = actions.lock())
                                 run(**self, item);
                         });
        return item;
    }

    void separator() { m_menu.addSeparator(); }

private:
    QMenu& m_menu;
    std::weak_ptr<MainMenuActions*> m_actions;
};

// Qt calls slots in the order they were connected, so a slot that fills the menu must be connected
// before this one. Inside, the first-screen work runs first because it may add entries that
// validation and the mnemonics then have to cover.
void validateBeforeShowing(QMenu& menu, const std::weak_ptr<MainMenuActions*>& actions)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [menu = &menu, actions] {
        // The entries of the Channels and Share menus come once the first screen is up.
        platform::runFirstScreenWorkNow();
        if (const std::shared_ptr<MainMenuActions*> self = actions.lock())
            MainMenuBuilder::validate(*menu, **self);
        // Entries made from data (channels, sharing services) have none of their own.
        platform::assignMnemonics(*menu);
    });
}

// What a main window shows, as its entry in the Window menu names it: its title (the page's,
// the file's), else the site it is on, else the program.
QString windowEntryTitle(const AppWindowControllerCoordinator& coordinator)
{
    const QWidget* window = AppWindowRegistry::windowOf(coordinator);
    QString title = window ? window->windowTitle() : QString();
    if (title.isEmpty() && coordinator.siteService()) {
        if (const std::optional<Navigation> navigation = coordinator.siteService()->selectedNavigation())
            title = navigation->displayName();
    }
    return title.isEmpty() ? platform::Bundle::main().name() : title;
}

// The Window menu's entries: one per main window, in the order they opened, numbered as their
// mnemonics; the current one checked. Choosing one brings that window to the front.
void rebuildWindowEntries(QMenu& menu, AppCoordinator& coordinator)
{
    // actions() returns a copy of the list, so taking entries out does not disturb the loop.
    for (QAction* old : menu.actions()) {
        menu.removeAction(old);
        // Entries with the menu as parent are those an earlier run made here; one owned elsewhere
        // is taken out but not deleted. deleteLater() waits for the event loop, so an entry whose
        // signal is still being delivered is not destroyed under it.
        if (old->parent() == &menu)
            old->deleteLater();
    }
    const std::shared_ptr<AppWindowControllerCoordinator> current = coordinator.currentAppWindowCoordinator();
    int number = 0;
    for (const std::shared_ptr<WindowCoordinator>& child : coordinator.childCoordinators()) {
        const auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
        // Child coordinators of another kind fail the cast, and a main one without a registered
        // window has nothing to bring forward. Both are skipped before counting, so the numbers
        // have no gaps.
        if (!main || !AppWindowRegistry::windowOf(*main))
            continue;
        ++number;
        // A mnemonic is a single character, so the first nine windows get "&1 " to "&9 " and the
        // tenth gets no prefix: "&10 " would mark the 1 that the first window already uses.
        const QString mnemonic = number <= 9 ? QStringLiteral("&%1 ").arg(number) : QString();
        // The title may hold any text, so it alone goes through literalMenuText(); the ampersand
        // of the number must stay a mnemonic mark.
        auto* entry = new QAction(mnemonic + platform::literalMenuText(windowEntryTitle(*main)), &menu);
        entry->setCheckable(true);
        entry->setChecked(main == current);
        // Held weakly, so an entry left in the menu does not keep a closed window's coordinator
        // alive.
        const std::weak_ptr<AppWindowControllerCoordinator> weakMain = main;
        QObject::connect(entry, &QAction::triggered, entry, [entry, weakMain] {
            // Chosen, the entry stays as it was: only the window's place changes.
            {
                const QSignalBlocker blocker(entry);
                entry->setChecked(!entry->isChecked());
            }
            // The entry may be older than the window's end: with the coordinator or its controller
            // gone, choosing it does nothing.
            const std::shared_ptr<AppWindowControllerCoordinator> chosen = weakMain.lock();
            if (AppWindowController* controller = chosen ? chosen->appWindowController() : nullptr)
                controller->showWindow();
        });
        menu.addAction(entry);
    }
}

} // namespace

// Clearing comes first because build() appends; without it a second call would show the menus
// twice.
void MainMenuBuilder::install(BaseAppDelegate& delegate)
{
    MainMenu::shared().removeAllMenus();
    build(MainMenu::shared(), delegate);
}

// Covers the menu's direct entries, among them those that open a submenu. Separators carry no
// command and are left out. The shortcut filter puts the same question to single entries without
// calling this.
void MainMenuBuilder::validate(QMenu& menu, MainMenuActions& actions)
{
    for (QAction* item : menu.actions()) {
        if (!item->isSeparator())
            item->setEnabled(actions.validateUserInterfaceItem(*item));
    }
}

// Takes the weak target once and hands copies to the fillers, the aboutToShow slots and the
// shortcut filter. Entries stored in fields of `actions` still belong to their menus, so they live
// no longer than those.
void MainMenuBuilder::build(MainMenu& mainMenu, BaseAppDelegate& delegate)
{
    MainMenuActions& actions = delegate.mainMenuActions();
    const std::weak_ptr<MainMenuActions*> target = actions.menuTarget();
    // The main menu takes ownership and the returned pointer is just for filling. Validation can
    // be connected while the menu is still empty, because the entries are read when it opens.
    const auto newMenu = [&](const QString& title) {
        QMenu* menu = mainMenu.addMenu(std::make_unique<QMenu>(title));
        validateBeforeShowing(*menu, target);
        return menu;
    };

    QMenu* application = newMenu(QStringLiteral("&Lumivast Streaming"));
    {
        MenuFiller fill(*application, target);
        fill.add(QStringLiteral("&Preferences…"), &MainMenuActions::showPreferences, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral(",")));
        fill.separator();
        QAction* statusItem =
            fill.add(QStringLiteral("Show Status &Item"), &MainMenuActions::toggleStatusItem, MainMenuTag::statusItem);
        // Its tooltip says why it is greyed on a desktop with no tray.
        application->setToolTipsVisible(true);
        statusItem->setCheckable(true);
        // Sets the starting mark without running toggleStatusItem(): setChecked() sends toggled,
        // while the handler listens to triggered.
        statusItem->setChecked(true);
        actions.toggleStatusItemMenuItem = statusItem;
        QAction* share = fill.add(QStringLiteral("&Share"), MainMenuTag::none, {}, {});
        // QAction::setMenu() takes no ownership of a menu, so the submenu is passed as a
        // unique_ptr that hands it over explicitly.
        platform::setOwnedSubmenu(*share, std::make_unique<QMenu>(QStringLiteral("Menu")));
        actions.shareMenuItem = share;
        fill.add(QStringLiteral("&Rate Lumivast Streaming…"), &MainMenuActions::rateApplication);
        fill.separator();
        fill.add(QStringLiteral("&Clear Data…"), &MainMenuActions::clearData);
        fill.separator();
        actions.showHideMenuItem =
            fill.add(QStringLiteral("&Hide Lumivast Streaming"), &MainMenuActions::showHideAction, MainMenuTag::showHide);
        // quit() is static and needs no actions object, hence the lambda form of add() instead of
        // a member function.
        fill.add(QStringLiteral("&Quit Lumivast Streaming"), MainMenuTag::none, platform::commandKeyEquivalent(QStringLiteral("Q")),
                 [](MainMenuActions&, QAction*) { QCoreApplication::quit(); });
    }

    QMenu* file = newMenu(QStringLiteral("&File"));
    {
        MenuFiller fill(*file, target);
        fill.add(QStringLiteral("&New Window"), &MainMenuActions::openNewWindow, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("N")));
        fill.add(QStringLiteral("New &Tab"), &MainMenuActions::openNewTab, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("T")));
        fill.separator();
        actions.openLocationMenuItem = fill.add(QStringLiteral("Open &Location…"), &MainMenuActions::openLocation,
                                                MainMenuTag::openLocation, platform::commandKeyEquivalent(QStringLiteral("L")));
        fill.add(QStringLiteral("&Open File…"), &MainMenuActions::openLocalFile, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("O")));
        fill.add(QStringLiteral("&My Videos…"), &MainMenuActions::showLocalFiles, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("Shift+O")));
        fill.separator();
        fill.add(QStringLiteral("&Close Window"), &MainMenuActions::performClose, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("W")));
    }

    QMenu* view = newMenu(QStringLiteral("&View"));
    {
        MenuFiller fill(*view, target);
        fill.add(QStringLiteral("&Reload Page"), &MainMenuActions::reloadCurrentSite, MainMenuTag::none,
                 platform::commandKeyEquivalent(QStringLiteral("R")));
        // F11 stands without a modifier, so it does not go through commandKeyEquivalent().
        actions.toggleFullScreenMenuItem = fill.add(QStringLiteral("Toggle &Full Screen"), &MainMenuActions::toggleFullScreen,
                                                    MainMenuTag::none, QKeySequence(Qt::Key_F11));
        fill.separator();
        fill.add(QStringLiteral("&Jump Forward 30 Seconds"), &MainMenuActions::videoJumpForward, MainMenuTag::jumpForward);
        fill.add(QStringLiteral("Jump &Back 10 Seconds"), &MainMenuActions::videoJumpBackward, MainMenuTag::jumpBackward);
        fill.separator();
        // F already belongs to Toggle Full Screen in this menu, so Faster is marked on its a.
        fill.add(QStringLiteral("F&aster"), &MainMenuActions::increasePlaybackSpeed, MainMenuTag::increaseSpeed);
        fill.add(QStringLiteral("&Slower"), &MainMenuActions::decreasePlaybackSpeed, MainMenuTag::decreaseSpeed);
        fill.add(QStringLiteral("&Normal Speed"), &MainMenuActions::setDefaultPlaybackSpeed, MainMenuTag::defaultSpeed);
    }

    // Marked on its s, because H is the mnemonic of Help in the same bar.
    QMenu* history = newMenu(QStringLiteral("Hi&story"));
    {
        MenuFiller fill(*history, target);
        actions.backNavigationMenuItem = fill.add(QStringLiteral("&Back"), &MainMenuActions::navigateBack, MainMenuTag::back,
                                                  QKeySequence(Qt::AltModifier | Qt::Key_Left));
        actions.forwardNavigationMenuitem = fill.add(QStringLiteral("&Forward"), &MainMenuActions::navigateForward,
                                                     MainMenuTag::forward, QKeySequence(Qt::AltModifier | Qt::Key_Right));
    }

    // Its entries are the stored channels, rebuilt by the app coordinator.
    newMenu(QStringLiteral("&Channels"));

    QMenu* window = mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("&Window")));
    // Its entries, the main windows, are made anew each time it opens: before its validation.
    QObject::connect(window, &QMenu::aboutToShow, window, [window, target] {
        // With the actions or the app coordinator gone, the list is left as it was.
        const std::shared_ptr<MainMenuActions*> self = target.lock();
        if (const std::shared_ptr<AppCoordinator> coordinator = self ? (*self)->appCoordinator() : nullptr)
            rebuildWindowEntries(*window, *coordinator);
    });
    // Connected second on purpose: the other way round, freshly made entries would show without
    // having been validated or given mnemonics.
    validateBeforeShowing(*window, target);

    QMenu* help = newMenu(QStringLiteral("&Help"));
    {
        MenuFiller fill(*help, target);
        fill.add(QStringLiteral("Lumivast Streaming &Support"), &MainMenuActions::supportPage);
        fill.add(QStringLiteral("&What's New"), &MainMenuActions::showWhatsNew);
        fill.add(QStringLiteral("Welcome &Tour"), &MainMenuActions::showOnBoarding);
        fill.separator();
        fill.add(QStringLiteral("&Report an Issue…"), &MainMenuActions::reportAnIssue);
        fill.add(QStringLiteral("Request a &Feature…"), &MainMenuActions::requestAFeature);
        fill.add(QStringLiteral("&Ask a Question…"), &MainMenuActions::askAQuestion);
        fill.add(QStringLiteral("&Contact the Developer…"), &MainMenuActions::contactDeveloper);
    }

    // Channels is not in this list, so the filter does not look at its entries; they are validated
    // when that menu opens.
    QList<QPointer<QMenu>> menus;
    for (QMenu* menu : {application, file, view, history, window, help})
        menus << menu;
    // No variable keeps the validator: the application menu is its parent and deletes it, which
    // also ends the filtering.
    new ShortcutValidator(std::move(menus), target, application);
}

} // namespace lumivast
