#pragma once

#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"

#include <QAction>
#include <QMenu>

namespace lumivast {

class BaseAppDelegate;
class MainMenu;

// The application's main menu, built in code for a delegate, whose main-menu actions
// (BaseAppDelegate::mainMenuActions()) its entries run:
//   Lumivast Streaming  Preferences… (Ctrl+,), Show Status Item, Share ▸, Rate Lumivast
//                       Streaming…, Clear Data…, Hide Lumivast Streaming (98), Quit (Ctrl+Q)
//   File                New Window (Ctrl+N), New Tab (Ctrl+T), Open Location… (Ctrl+L, 90),
//                       Open File… (Ctrl+O), My Videos… (Ctrl+Shift+O), Close Window (Ctrl+W)
//   View                Reload Page (Ctrl+R), Toggle Full Screen (F11), Jump Forward 30 Seconds
//                       (91), Jump Back 10 Seconds (92), Faster (93), Slower (94), Normal Speed (95)
//   History             Back (Alt+Left, 97), Forward (Alt+Right, 96)
//   Channels            filled by the app coordinator
//   Window              one entry per main window, named by what it shows (its title, else its
//                       site, else the program), numbered, the current one checked; choosing one
//                       brings that window forward. Made anew each time the menu opens.
//   Help                support, What's New, the welcome tour, the three feedback mails and
//                       contact
// Every title and entry has a mnemonic ("&File", Alt+F), unique within its menu; entries made
// from data (channels, sharing services) get one as their menu opens (platform::
// assignMnemonics()). The actions' seven entries (toggleFullScreenMenuItem, ...) are set. The
// entries hold the actions weakly: once they are gone, with their delegate, the entries do
// nothing. A checked entry is not flipped by Qt when chosen: the action reads the state the user
// saw, and sets it itself where it should change.
//
// Validation: before a menu shows, every entry is enabled as the actions' validation answers;
// before a shortcut of the main menu fires, its entry is validated the same way, so a disabled
// or hidden entry ignores its key. Main thread only.
class MainMenuBuilder {
public:
    MainMenuBuilder() = delete;

    // Builds the menus into MainMenu::shared(), in place of what it held.
    static void install(BaseAppDelegate& delegate);
    // Builds the menus and appends them to the main menu.
    static void build(MainMenu& mainMenu, BaseAppDelegate& delegate);
    // Enables or disables every entry of the menu as the actions' validation answers.
    static void validate(QMenu& menu, MainMenuActions& actions);
};

} // namespace lumivast
