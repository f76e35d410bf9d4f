#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"

#include <QList>
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AppCoordinator;
class NavigationService;
class PIPService;
class SharingService;
namespace platform {
class SharingServices;
}

// The entries a main window's menu may ask for.
enum class LumivastMenuItemIdentifier {
    copyURL,
    filteredSharing,
    moreSharing,
    openFile,
    openLocation,
    channels,
    recents,
    saved,
    discover,
    preferences,
    help,
    newTab,
    newWindow,
    seperator,
};

// The identifier texts (object names) of the entries that a menu finds again.
inline constexpr char kOpenLocationMenuItemIdentifier[] = "openLocation";
inline constexpr char kSavedMediaMenuItemIdentifier[] = "savedMedia";
inline constexpr char kDiscoverableMediaMenuItemIdentifier[] = "discoverableMediaItem";

// The three feedback mails of the help menus.
enum class FeedbackMail { issueReport, featureRequest, question };

// What a chosen entry asks of the window, carried out by the app coordinator and the window.
class LumivastMenuItemAction {
public:
    enum class Kind { savedMedia, preferences, allMedia, allRecents, discovery, clearData, openLocation };

    static LumivastMenuItemAction savedMedia(SavedMediaItem item) { return LumivastMenuItemAction(Kind::savedMedia, std::move(item)); }
    static LumivastMenuItemAction preferences() { return LumivastMenuItemAction(Kind::preferences); }
    static LumivastMenuItemAction allMedia() { return LumivastMenuItemAction(Kind::allMedia); }
    static LumivastMenuItemAction allRecents() { return LumivastMenuItemAction(Kind::allRecents); }
    static LumivastMenuItemAction discovery() { return LumivastMenuItemAction(Kind::discovery); }
    static LumivastMenuItemAction clearData() { return LumivastMenuItemAction(Kind::clearData); }
    static LumivastMenuItemAction openLocation() { return LumivastMenuItemAction(Kind::openLocation); }

    Kind kind() const { return m_kind; }
    // The chosen title of a `savedMedia` action.
    const std::optional<SavedMediaItem>& savedMediaItem() const { return m_savedMediaItem; }

    // Saved titles compare by id.
    bool operator==(const LumivastMenuItemAction& other) const;

private:
    explicit LumivastMenuItemAction(Kind kind, std::optional<SavedMediaItem> item = std::nullopt)
        : m_kind(kind), m_savedMediaItem(std::move(item))
    {
    }

    Kind m_kind;
    std::optional<SavedMediaItem> m_savedMediaItem;
};

// Makes the entries of one main window's menus and carries out what they ask. Some entries act
// at once (open a file, a channel, a recent site, a new tab or window, prepare a feedback
// mail); the others publish a LumivastMenuItemAction. Main thread only.
class MenuItemService {
public:
    virtual ~MenuItemService() = default;

    // The feedback mails to open. Copies share the subject; values go to the observers present.
    virtual platform::PassthroughSubject<platform::Url> openURLSubject() const = 0;
    virtual platform::PassthroughSubject<LumivastMenuItemAction> menuItemActionSubject() const = 0;

    // A new menu titled "Menu" with the entries of each identifier in order. While the window
    // is in picture-in-picture it leaves out "Open Location...", "Saved" and "Discover".
    virtual std::unique_ptr<QMenu> menu(const QList<LumivastMenuItemIdentifier>& identifiers) = 0;
    // New entries for the identifier, made anew on each call.
    virtual platform::MenuItems menuItems(LumivastMenuItemIdentifier identifier) = 0;
};

// What the service reads besides the window's services; tests supply their own.
struct MenuItemServiceEnvironment {
    // Serves the persistence service, the app trace and the app properties at each use (a use
    // that finds none stops the process); none means the process-wide container.
    std::shared_ptr<di::Resolver> resolver;
    // The stored visit history, newest first (the first five are used); none means
    // BaseSiteService::loadRecentHistoryEntries(5).
    std::function<QList<HistoryEntry>()> loadHistoryEntries;
    // Asks the user for one file; none means the desktop's file dialog.
    std::function<std::optional<platform::Url>()> openFilePanel;
    // The sharing services of the preferred sharing entries; none means the desktop's.
    std::shared_ptr<platform::SharingServices> sharingServices;
};

// The entries hold the service weakly: chosen after it is gone, they do nothing. Their
// represented objects are copies of the channel, history entry or saved item of the moment the
// menu was made.
class BaseMenuItemService : public MenuItemService {
public:
    using Environment = MenuItemServiceEnvironment;

    // The window's services; the app coordinator is held weakly (it owns the windows).
    BaseMenuItemService(std::shared_ptr<NavigationService> navigationService, std::shared_ptr<SiteService> siteService,
                        std::shared_ptr<PIPService> pipService, std::shared_ptr<SharingService> sharingService,
                        std::weak_ptr<AppCoordinator> appCoordinator, Environment environment = {});
    BaseMenuItemService(const BaseMenuItemService&) = delete;
    BaseMenuItemService& operator=(const BaseMenuItemService&) = delete;

    platform::PassthroughSubject<platform::Url> openURLSubject() const override { return m_openURLSubject; }
    platform::PassthroughSubject<LumivastMenuItemAction> menuItemActionSubject() const override { return m_menuItemActionSubject; }

    std::unique_ptr<QMenu> menu(const QList<LumivastMenuItemIdentifier>& identifiers) override;
    platform::MenuItems menuItems(LumivastMenuItemIdentifier identifier) override;

    // What the entries run; each reads only the represented object of the entry it gets.
    // The open-file panel; a chosen file is requested as a navigation.
    void handleOpenFileAction(const QAction* sender);
    void handleOpenLocationAction(const QAction* sender);
    // A navigation to the entry's channel (its regional address for a built-in site).
    void handleChannelSelection(const QAction* item);
    // A navigation to the address of the entry's history entry.
    void handleRecentsSelection(const QAction* sender);
    void handleShowAllRecentsAction(const QAction* sender);
    void handleSavedMediaSelection(const QAction* sender);
    void handleShowAllSavedMedia(const QAction* sender);
    void handleShowDiscoverableMediasSelection(const QAction* sender);
    void handlePreferencesSelection(const QAction* sender);
    void clearCurrentSitesDatas(const QAction* sender);
    // Feedback mails: store the opinion in the app trace, then publish the mail URL (context
    // "M") on openURLSubject(). A problem report and a question both store "hasSomeProblem".
    void reportAnIssue(const QAction* sender);
    void requestAFeature(const QAction* sender);
    void askAQuestion(const QAction* sender);
    void handleNewTabSelection(const QAction* sender);
    void handleNewWindowSelection(const QAction* sender);

private:
    using Handler = void (BaseMenuItemService::*)(const QAction*);

    platform::MenuItemHandler handlerFor(Handler handler) const;
    std::unique_ptr<QAction> makeItem(const QString& title, const QString& imageName, Handler handler = nullptr) const;
    std::unique_ptr<QAction> makeSubmenuItem(const QString& title, const QString& imageName, std::unique_ptr<QMenu> menu) const;
    std::unique_ptr<QAction> channelsItem() const;
    std::unique_ptr<QAction> recentsItem() const;
    std::unique_ptr<QAction> savedItem() const;
    std::unique_ptr<QAction> helpItem() const;
    platform::MenuItems preferredSharingItems() const;
    bool isPIPOff() const;
    void requestNavigation(const platform::Url& url);
    void sendFeedbackMail(FeedbackMail mail);

    std::shared_ptr<di::Resolver> m_resolver;
    platform::PassthroughSubject<platform::Url> m_openURLSubject;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<SharingService> m_sharingService;
    std::weak_ptr<AppCoordinator> m_appCoordinator;
    platform::PassthroughSubject<LumivastMenuItemAction> m_menuItemActionSubject;
    Environment m_environment;
    std::shared_ptr<BaseMenuItemService*> m_self = std::make_shared<BaseMenuItemService*>(this);
};

// The first `count` characters as the user sees them (a letter with its accents, an emoji with
// its modifiers count as one); all of the text when shorter.
QString leadingCharacters(const QString& text, int count);

// Stores the opinion the mail stands for under "opinionOnCurrentVersion" in the resolver's app
// trace ("hasSomeProblem" for a problem report and for a question, "hasSomeFeatureRequest") and
// makes the mail's address from its app properties with the context "M". The two services must
// resolve (else the process stops).
std::optional<platform::Url> prepareFeedbackMail(FeedbackMail mail, const std::shared_ptr<di::Resolver>& resolver);

// The entries of a channels submenu: the first nine channels by index, each " <name>" with
// Command-<index + 1> (the channel's index, not its place in the menu), the channel as represented
// object and its icon on dark grey at 18 points: the stored one when the channel store accepts it
// (decodeImage(), ImageOrigin::channelStore), else the lettermark of its name. Choosing one runs
// the handler.
platform::MenuItems channelMenuEntries(QList<Channel> channels, const platform::MenuItemHandler& handler);
// Whether a channels submenu of that many channels may end with " Show All": ten channels give
// nine entries and nothing more.
bool channelsMenuOffersShowAll(qsizetype channelCount);
// " Show All", with the channel selector's image.
std::unique_ptr<QAction> showAllChannelsEntry(const platform::MenuItemHandler& handler);
// A recent site: the first 40 characters of its title, " - " and recentsPlaceText(), with the
// history entry as represented object. Choosing it runs the handler.
std::unique_ptr<QAction> recentMenuEntry(const HistoryEntry& entry, const platform::MenuItemHandler& handler);
// How many of the newest visits a recents submenu lists.
inline constexpr int kRecentsMenuEntryCount = 5;
// The entries of a recents submenu: recentMenuEntry() of the first kRecentsMenuEntryCount entries
// of `history` (newest first).
platform::MenuItems recentMenuEntries(const QList<HistoryEntry>& history, const platform::MenuItemHandler& handler);

// The text after " - " of a recent entry: the site's name (a file's name for a file URL, "---"
// without a host) or the file name of a local file.
QString recentsPlaceText(const Navigation& navigation);

} // namespace lumivast
