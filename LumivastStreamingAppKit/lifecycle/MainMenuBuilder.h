#pragma once

#include <QAction>
#include <QMenu>

namespace lumivast {

class BaseAppDelegate;
class MainMenu;

// The tags of the main menu's entries that the delegate's validation knows
// (BaseAppDelegate::validateUserInterfaceItem()); every other entry has none (0).
namespace MainMenuTag {
inline constexpr int none = 0;
inline constexpr int openLocation = 90;
inline constexpr int jumpForward = 91;
inline constexpr int jumpBackward = 92;
inline constexpr int increaseSpeed = 93;
inline constexpr int decreaseSpeed = 94;
inline constexpr int defaultSpeed = 95;
inline constexpr int forward = 96;
inline constexpr int back = 97;
inline constexpr int showHide = 98;
inline constexpr int statusItem = 99;
} // namespace MainMenuTag

// An entry's tag, kept as the action's property "tag"; 0 without one.
int menuItemTag(const QAction& item);
void setMenuItemTag(QAction& item, int tag);

// The application's main menu, built in code for a delegate, whose actions its entries run:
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
// assignMnemonics()). The delegate's seven entries (toggleFullScreenMenuItem, ...) are set. The
// entries hold the delegate weakly: once it is gone they do nothing. A checked entry is not
// flipped by Qt when chosen: the action reads the state the user saw, and sets it itself where
// it should change.
//
// Validation: before a menu shows, every entry is enabled as the delegate's validation answers;
// before a shortcut of the main menu fires, its entry is validated the same way, so a disabled
// or hidden entry ignores its key. Main thread only.
class MainMenuBuilder {
public:
    MainMenuBuilder() = delete;

    // Builds the menus into MainMenu::shared(), in place of what it held.
    static void install(BaseAppDelegate& delegate);
    // Builds the menus and appends them to the main menu.
    static void build(MainMenu& mainMenu, BaseAppDelegate& delegate);
    // Enables or disables every entry of the menu as the delegate's validation answers.
    static void validate(QMenu& menu, BaseAppDelegate& delegate);
};

} // namespace lumivast
