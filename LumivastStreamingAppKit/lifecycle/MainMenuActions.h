#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QAction>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AppCoordinator;
class AppProperties;
class AppStoreSharing;
class Dispatcher;
class PreferencesService;

// The tags of the main menu's entries that the menu's validation knows
// (MainMenuActions::validateUserInterfaceItem()); every other entry has none (0).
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

// What the main menu's entries run, whether each entry is enabled, and the Share submenu. The
// application delegate owns it (BaseAppDelegate::mainMenuActions()); MainMenuBuilder binds the
// entries to it and sets its entries below. Main thread only.
class MainMenuActions {
public:
    struct Dependencies {
        // Serves AppProperties, AppTraceService, WhatsNewService and PreferencesService at each
        // use, and the Share submenu's page.
        std::shared_ptr<di::Container> container;
        // Where "didInviteUserToRateApp" goes.
        Dispatcher* dispatcher = nullptr;
        // The delegate's app coordinator, asked at each action: it comes only at did-finish,
        // after the menu is built.
        std::function<std::shared_ptr<AppCoordinator>()> appCoordinator;
        // Whether the desktop shows status items (a tray), asked at each use.
        std::function<bool()> trayAvailable;
        // The delegate's panic toggle (BaseAppDelegate::panicAction()).
        std::function<void()> panicAction;
    };

    explicit MainMenuActions(Dependencies dependencies);
    ~MainMenuActions();
    MainMenuActions(const MainMenuActions&) = delete;
    MainMenuActions& operator=(const MainMenuActions&) = delete;

    // The main menu's entries that the actions and the delegate change; empty until a main menu
    // sets them. Once the first screen is up, the status-item entry is made checkable and
    // checked unless the item is hidden.
    QPointer<QAction> toggleFullScreenMenuItem;
    QPointer<QAction> toggleStatusItemMenuItem;
    QPointer<QAction> shareMenuItem;
    QPointer<QAction> showHideMenuItem;
    QPointer<QAction> backNavigationMenuItem;
    QPointer<QAction> forwardNavigationMenuitem;
    QPointer<QAction> openLocationMenuItem;

    // The delegate's, as the dependency answers now; none before did-finish.
    std::shared_ptr<AppCoordinator> appCoordinator() const;

    // The actions of the main menu's entries; each gets the chosen entry, which only
    // mainWindowMenuAction() reads. "The coordinator" is appCoordinator(); "the current main
    // window" its currentAppWindowCoordinator(). An action that needs either, or a service the
    // container does not give, does nothing without it. The video, Back, Forward and Reload
    // actions go straight to the page commands the coordinator's currentPage() holds bound.
    void openNewWindow(const QAction* sender = nullptr);   // a new window (a first one when none)
    void openNewTab(const QAction* sender = nullptr);      // a new tab (a window when none)
    void newWindowForTab(const QAction* sender = nullptr); // the same, asked by a tab bar
    void videoJumpForward(const QAction* sender = nullptr);  // +30 s in the current window
    void videoJumpBackward(const QAction* sender = nullptr); // -10 s
    void increasePlaybackSpeed(const QAction* sender = nullptr);
    void decreasePlaybackSpeed(const QAction* sender = nullptr);
    void setDefaultPlaybackSpeed(const QAction* sender = nullptr); // rate 1.0
    void openLocation(const QAction* sender = nullptr);      // the current main window's site selector
    void navigateBack(const QAction* sender = nullptr);
    void navigateForward(const QAction* sender = nullptr);
    void reloadCurrentSite(const QAction* sender = nullptr);
    void openLocalFile(const QAction* sender = nullptr);     // the current main window's file dialog
    void showLocalFiles(const QAction* sender = nullptr);    // the current main window's "My Videos"
    void toggleFullScreen(const QAction* sender = nullptr);  // the current main window's full screen
    // Closes the program's active window as its close button does (a main window honours the
    // last-window rule: with the status item the program stays); without one, the current main
    // window. Picture-in-picture windows, panels, pop-ups and sheets are left alone.
    void performClose(const QAction* sender = nullptr);
    // The panic toggle.
    void showHideAction(const QAction* sender = nullptr);
    // With the entry checked: hides all windows; otherwise shows all and refreshes the status item.
    void mainWindowMenuAction(const QAction* sender);
    // Flips "statusItemHidden"; toggleStatusItemMenuItem is checked when the item is now shown.
    void toggleStatusItem(const QAction* sender = nullptr);
    // Mails and pages, opened through the current main window's workspace service; without one
    // only what comes before the opening happens (opinion stored, event tracked, action sent).
    void contactDeveloper(const QAction* sender = nullptr);
    void reportAnIssue(const QAction* sender = nullptr);    // opinion "hasSomeProblem"
    void requestAFeature(const QAction* sender = nullptr);  // opinion "hasSomeFeatureRequest"
    void askAQuestion(const QAction* sender = nullptr);     // opinion "hasSomeProblem"
    void supportPage(const QAction* sender = nullptr);      // "SUPPORT_Page", then the page
    // "RATING_UserReview_true", then "didInviteUserToRateApp" on the dispatcher, then the review
    // page.
    void rateApplication(const QAction* sender = nullptr);
    void showPreferences(const QAction* sender = nullptr);  // the general tab
    void clearData(const QAction* sender = nullptr);        // the current main window's clear-data sheet
    void showWhatsNew(const QAction* sender = nullptr);
    void showOnBoarding(const QAction* sender = nullptr);

    // Whether the entry is enabled, by its tag (MainMenuTag):
    //   openLocation        enabled; openLocationMenuItem is hidden while the current window's
    //                       picture-in-picture state is on
    //   video commands      enabled while the current window's content viewer has a video
    //   forward, back       enabled while the current window can go that way
    //   statusItem          as refreshStatusItemMenuItem() answers
    //   showHide            enabled; showHideMenuItem reads "Hide Lumivast Streaming" while a
    //                       main, onboarding or preferences window is visible, else "Show ...",
    //                       with "h" as its mnemonic either way
    //   any other           enabled
    // "The current window" is the coordinator's current main window, else its key
    // picture-in-picture window.
    bool validateUserInterfaceItem(const QAction& item);
    // Ticks toggleStatusItemMenuItem as the stored choice and the desktop's tray have it, and
    // says in its tooltip why it is off without a tray; returns whether there is a tray.
    bool refreshStatusItemMenuItem();
    // Gives shareMenuItem a new Share submenu for the application's App Store page; nothing
    // without the entry, app properties or a page.
    void rebuildShareMenu();
    // The main menu's entries hold the actions through this, weakly: once the actions are gone
    // (with their delegate), the entries do nothing.
    std::weak_ptr<MainMenuActions*> menuTarget() const { return m_self; }

private:
    void openHelpURL(const std::optional<platform::Url>& url);
    void sendFeedback(const QString& opinion, const std::function<std::optional<platform::Url>(const AppProperties&)>& mailURL);
    AppStoreSharing& appStoreSharing();

    std::shared_ptr<di::Container> m_container;
    Dispatcher* m_dispatcher;
    std::function<std::shared_ptr<AppCoordinator>()> m_appCoordinator;
    std::function<bool()> m_trayAvailable;
    std::function<void()> m_panicAction;
    // Resolved anew at every read.
    Requirement<PreferencesService> m_preferencesService;
    std::shared_ptr<MainMenuActions*> m_self = std::make_shared<MainMenuActions*>(this);
    std::shared_ptr<AppStoreSharing> m_appStoreSharing;
};

} // namespace lumivast
