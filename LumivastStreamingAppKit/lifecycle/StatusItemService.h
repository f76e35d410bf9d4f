#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace lumivast {

class AppCoordinator;
class AppWindowControllerCoordinator;
enum class FeedbackMail;

// The application's icon in the desktop's tray, with a menu to hide or show every window, open a
// channel or a recent site, reach the preferences, send feedback and quit. Main thread only.
class StatusItemService {
public:
    virtual ~StatusItemService() = default;

    // With the item there: its "Channels" and "Recents" entries and its show/hide entry are made
    // anew. Without it: the whole item is built (unless "statusItemHidden" is set).
    virtual void refreshStatusItem() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, StatusItemService)

// The identifier texts (object names) of the entries the status menu finds again.
inline constexpr char kHideSeparatorStatusMenuIdentifier[] = "hideSeparator";
inline constexpr char kChannelsStatusMenuIdentifier[] = "channels";
inline constexpr char kRecentsStatusMenuIdentifier[] = "recents";

// What the status item reaches besides the app coordinator; tests supply their own.
struct StatusItemServiceEnvironment {
    // Serves the preferences, persistence, app trace and app properties at each use (a use that
    // finds none stops the process); none means the process-wide container.
    std::shared_ptr<di::Resolver> resolver;
    // The stored visit history, newest first (the first five are used), read each time the menu
    // opens and on each refresh; none means BaseSiteService::loadRecentHistoryEntries(5).
    std::function<QList<HistoryEntry>()> loadHistoryEntries;
    // Runs its argument once loadHistoryEntries() can read without waiting for the history's file;
    // none means at once, or with the standard history (no loadHistoryEntries given), once
    // BaseSiteService::whenStandardHistoryRead() does.
    std::function<void(std::function<void()>)> whenHistoryRead;
    // "Quit": the application's termination path; none means QCoreApplication::quit().
    std::function<void()> terminate;
    // Brings the application forward before its windows are shown again; none does nothing.
    std::function<void()> activateApplication;
    // Told whether the item is in the tray (built, and the desktop has a tray) each time it is
    // built or removed; none tells nobody.
    std::function<void(bool shown)> statusItemShownDidChange;
    // Opens a feedback mail through that main window's workspace service; none leaves the mail
    // unopened (the opinion is stored all the same).
    std::function<void(AppWindowControllerCoordinator& window, const platform::Url& url)> openURL;
};

// The status item and its menu, titled "toto" (the tray does not show it):
//   "Hide <name>" / "Show <name>"    Ctrl+Meta+H (Control-Command-H)
//   separator                       identifier "hideSeparator"
//   "Channels"                      identifier "channels"; only with stored channels
//   "Recents"                       identifier "recents"; only with history and a current window;
//                                   made anew each time the menu opens
//   separator, "Preferences...", "Help" (the three feedback mails, in the main menu's words),
//   separator, "Quit" (Ctrl+Q)
// <name> is the package's "CFBundleName". The icon is the monochrome "status_icon" while any
// window is visible (picture-in-picture windows count), else "status_icon_off".
//
// Made once and kept by the container; building the item happens at creation. It follows the
// preference "statusItemHidden": set, the item leaves the tray (the menu stays until the next
// build replaces it); cleared, the item is built again. Without a tray host (a display-less
// session) the item and its menu are made all the same. The entries hold the service weakly;
// the app coordinator is held weakly too (it is the container's, like this service).
class BaseStatusItemService : public StatusItemService {
public:
    using Environment = StatusItemServiceEnvironment;

    explicit BaseStatusItemService(std::weak_ptr<AppCoordinator> appCoordinator, Environment environment = {});
    ~BaseStatusItemService() override;
    BaseStatusItemService(const BaseStatusItemService&) = delete;
    BaseStatusItemService& operator=(const BaseStatusItemService&) = delete;

    void refreshStatusItem() override;

    // None until built and after "statusItemHidden" removed it.
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    QMenu* statusMenu() const { return m_statusMenu.get(); }
    QAction* panicMenuItem() const { return m_panicMenuItem; }
    // The resource name of the icon shown: "status_icon" or "status_icon_off".
    QString statusImageName() const { return m_statusImageName; }

    // The menu's actions; each reads only the represented object of the entry it gets.
    // Hides every window while one is visible; otherwise activates the application and shows
    // every window.
    void handlePanicAction();
    // In the current window; with no window (only the tray left), in a main window opened on it.
    void handleChannelSelection(const QAction* item);
    void handleRecentsSelection(const QAction* sender);
    void handlePreferencesSelection(const QAction* sender);
    void handleQuitSelection();
    // Feedback mails: store the opinion in the app trace ("hasSomeProblem" for a problem and a
    // question, "hasSomeFeatureRequest"), then open the mail (context "M") in the current main
    // window; without one it is not opened.
    void reportAnIssue(const QAction* sender);
    void requestAFeature(const QAction* sender);
    void askAQuestion(const QAction* sender);

    // The show/hide entry's key: Control-Command-H.
    static QKeySequence panicKeyEquivalent();

private:
    using Handler = std::function<void(BaseStatusItemService&, const QAction*)>;

    void buildStatusItem();
    void refreshShowHideMenuItem();
    void refreshChannelsMenuItem();
    void refreshRecentsMenuItem();
    void refreshRecentsOnceHistoryRead();
    void statusItemPreferenceDidChange();
    bool isStatusItemHidden() const;
    void reportStatusItemShown();
    void removeEntry(const char* identifier);
    void insertEntryAfter(std::unique_ptr<QAction> entry, const QList<const char*>& identifiers);
    platform::MenuItemHandler handlerFor(Handler handler) const;
    std::unique_ptr<QAction> makeItem(const QString& title, const QString& imageName, Handler handler = {}) const;
    void sendFeedbackMail(FeedbackMail mail);

    std::shared_ptr<di::Resolver> m_resolver;
    std::weak_ptr<AppCoordinator> m_appCoordinator;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    QPointer<QAction> m_panicMenuItem;
    platform::OwnedWidget<QMenu> m_statusMenu;
    QString m_statusImageName;
    Environment m_environment;
    std::shared_ptr<BaseStatusItemService*> m_self = std::make_shared<BaseStatusItemService*>(this);
};

} // namespace lumivast
