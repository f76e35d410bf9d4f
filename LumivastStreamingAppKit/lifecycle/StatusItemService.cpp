/*
 * Builds the tray icon and its menu and keeps both in step with the preferences, the stored
 * channels, the visit history and window visibility. buildStatusItem() lays down the fixed
 * entries, and the refresh methods then replace the changing ones in place, finding them by object
 * name. Menu actions come back through handlerFor(), which checks that the service still exists,
 * and mostly go on to the app coordinator. A null m_statusItem is the sign that there is no item,
 * and both refreshStatusItem() and the preference listener decide by it whether to build.
 */
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include <QCoreApplication>
#include <QCursor>
#include <QSystemTrayIcon>

#include <algorithm>

namespace lumivast {

namespace {

// Looks only at the menu's own entries, not inside submenus, and returns the first match or null.
// An entry without the expected object name cannot be found again, so it would be neither replaced
// nor used as an anchor.
QAction* entryWithIdentifier(const QMenu& menu, const char* identifier)
{
    const QString name = QString::fromLatin1(identifier);
    const QList<QAction*> entries = menu.actions();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](QAction* entry) { return entry->objectName() == name; });
    return found == entries.end() ? nullptr : *found;
}

// The resource as a mask: the desktop tints it to suit the panel, as a template image is tinted.
QIcon statusImage(const QString& name)
{
    QIcon icon = platform::imageAsset(name);
    icon.setIsMask(true);
    return icon;
}

} // namespace

// The resolver is read from `environment` before the last initialiser moves it away. That relies
// on m_resolver being declared before m_environment, since members are initialised in declaration
// order.
BaseStatusItemService::BaseStatusItemService(std::weak_ptr<AppCoordinator> appCoordinator, Environment environment)
    : m_resolver(environment.resolver ? environment.resolver : sharedMainContainer())
    , m_appCoordinator(std::move(appCoordinator))
    , m_environment(std::move(environment))
{
    // The wait for the standard history belongs with the loader that reads it. A caller who
    // supplies only a loader skips this block and gets the immediate default below, so the order
    // of the two checks matters.
    if (!m_environment.loadHistoryEntries) {
        m_environment.loadHistoryEntries = [] { return BaseSiteService::loadRecentHistoryEntries(kRecentsMenuEntryCount); };
        if (!m_environment.whenHistoryRead)
            m_environment.whenHistoryRead = &BaseSiteService::whenStandardHistoryRead;
    }
    if (!m_environment.whenHistoryRead)
        m_environment.whenHistoryRead = [](const std::function<void()>& read) { read(); };
    if (!m_environment.terminate)
        m_environment.terminate = [] { QCoreApplication::quit(); };

    // The registration lasts while the service does: the centre holds `m_self` weakly.
    (void)Requirement<PreferencesService>(m_resolver)->onChange(
        m_self, [](BaseStatusItemService* self, PreferencesService*, const std::optional<QStringList>&) {
            self->statusItemPreferenceDidChange();
        });
    // Comes last because building already uses the resolver, m_self and the whenHistoryRead and
    // loadHistoryEntries defaults filled in above.
    buildStatusItem();
}

BaseStatusItemService::~BaseStatusItemService() = default;

QKeySequence BaseStatusItemService::panicKeyEquivalent()
{
    // Command is Control on this desktop, and Control is the Meta key.
    return QKeySequence(Qt::CTRL | Qt::META | Qt::Key_H);
}

bool BaseStatusItemService::isStatusItemHidden() const
{
    return BoolPreference(Requirement<PreferencesService>(m_resolver).get(), preference::statusItemHidden).value();
}

// Expects no item to exist, as is the case at each of its callers: the entries are appended, so
// running it on a filled menu would add a second set. The order of the steps makes the layout:
// head, then channels and recents after the head's separator, then the tail.
void BaseStatusItemService::buildStatusItem()
{
    if (isStatusItemHidden())
        return;
    if (!m_statusItem) {
        m_statusItem = std::make_unique<QSystemTrayIcon>();
        // QSystemTrayIcon does not take ownership of its context menu, so m_statusMenu holds it.
        // Resetting it here also drops the menu left over from an item that was hidden earlier.
        auto* menu = new QMenu(QStringLiteral("toto"));
        m_statusMenu.reset(menu);
        m_statusItem->setContextMenu(menu);
        // A click shows the menu, as a right-click does.
        QObject::connect(m_statusItem.get(), &QSystemTrayIcon::activated, menu, [menu](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                menu->popup(QCursor::pos());
        });
        // Visits come and go while the menu is closed: like a main window's menu, the recents
        // are read from the history each time it opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [weakSelf = std::weak_ptr<BaseStatusItemService*>(m_self)] {
            if (const auto self = weakSelf.lock())
                (*self)->refreshRecentsMenuItem();
        });
    }
    QMenu& menu = *m_statusMenu.get();

    // Title and image are placeholders: refreshShowHideMenuItem() overwrites both further down,
    // before the item is shown.
    std::unique_ptr<QAction> panic = makeItem(QStringLiteral("Hide"), QStringLiteral("hide_application_menu_item"),
                                              [](BaseStatusItemService& self, const QAction*) { self.handlePanicAction(); });
    panic->setShortcut(panicKeyEquivalent());
    // Taken before the entry is moved into the list. It is a QPointer, so it turns null by itself
    // when the entry is destroyed.
    m_panicMenuItem = panic.get();
    platform::MenuItems head;
    head.push_back(std::move(panic));
    std::unique_ptr<QAction> separator = platform::makeSeparatorItem();
    // This name makes the separator the fixed anchor for "Channels" and "Recents"; without it both
    // would be appended at the end of the menu on a later refresh.
    separator->setObjectName(QString::fromLatin1(kHideSeparatorStatusMenuIdentifier));
    head.push_back(std::move(separator));
    platform::addMenuItems(menu, std::move(head));

    refreshShowHideMenuItem();
    refreshChannelsMenuItem();
    // The history may be read only after this method has returned. The recents then still land
    // above the tail, because they are placed by anchor and not appended.
    refreshRecentsOnceHistoryRead();

    platform::MenuItems tail;
    tail.push_back(platform::makeSeparatorItem());
    tail.push_back(makeItem(QStringLiteral("Preferences..."), QStringLiteral("preferences_menu_item_icon"),
                            &BaseStatusItemService::handlePreferencesSelection));
    auto help = std::make_unique<QMenu>(QStringLiteral("Help"));
    platform::MenuItems helpEntries;
    helpEntries.push_back(makeItem(QStringLiteral("Report an Issue"), QStringLiteral("outline_report_problem_black_18pt"),
                                   &BaseStatusItemService::reportAnIssue));
    helpEntries.push_back(makeItem(QStringLiteral("Request a new feature"), QStringLiteral("outline_emoji_objects_black_18pt"),
                                   &BaseStatusItemService::requestAFeature));
    helpEntries.push_back(makeItem(QStringLiteral("Ask A Question"), QStringLiteral("outline_help_outline_black_18pt"),
                                   &BaseStatusItemService::askAQuestion));
    platform::addMenuItems(*help, std::move(helpEntries));
    std::unique_ptr<QAction> helpItem = makeItem(QStringLiteral("Help"), QStringLiteral("help_menu_item_icon"));
    platform::setOwnedSubmenu(*helpItem, std::move(help));
    tail.push_back(std::move(helpItem));
    tail.push_back(platform::makeSeparatorItem());
    std::unique_ptr<QAction> quit = makeItem(QStringLiteral("Quit"), QStringLiteral("quit_application_menu_item_icon"),
                                             [](BaseStatusItemService& self, const QAction*) { self.handleQuitSelection(); });
    quit->setShortcut(platform::commandKeyEquivalent(QStringLiteral("Q")));
    tail.push_back(std::move(quit));
    platform::addMenuItems(menu, std::move(tail));

    m_statusItem->show();
    reportStatusItemShown();
}

// Reads m_statusItem at the time of the call, so it has to follow the change it reports: after
// show() when building, after reset() when removing.
void BaseStatusItemService::reportStatusItemShown()
{
    if (m_environment.statusItemShownDidChange)
        m_environment.statusItemShownDidChange(m_statusItem && QSystemTrayIcon::isSystemTrayAvailable());
}

// A coordinator that is gone counts as no visible window, which gives the "Show" title and the
// "status_icon_off" image. handlePanicAction() does not call this itself; title and icon follow at
// the next refreshStatusItem().
void BaseStatusItemService::refreshShowHideMenuItem()
{
    const QString name = platform::Bundle::main().name();
    const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock();
    const bool anyWindowVisible = coordinator && coordinator->isAnyWindowVisible();
    const QString title = anyWindowVisible ? QStringLiteral(" Hide ") + name : QStringLiteral("Show ") + name;
    const QString menuImage =
        anyWindowVisible ? QStringLiteral("hide_application_menu_item_icon") : QStringLiteral("show_application_menu_item_icon");
    m_statusImageName = anyWindowVisible ? QStringLiteral("status_icon") : QStringLiteral("status_icon_off");

    if (m_statusItem)
        m_statusItem->setIcon(statusImage(m_statusImageName));
    if (m_panicMenuItem) {
        m_panicMenuItem->setText(title);
        platform::setImageAsset(*m_panicMenuItem, menuImage);
    }
}

void BaseStatusItemService::refreshChannelsMenuItem()
{
    if (!m_statusMenu.get())
        return;
    // Removed before the list is looked at, so that the entry also disappears when the last
    // channel is gone.
    removeEntry(kChannelsStatusMenuIdentifier);
    const QList<Channel> channels = Requirement<PersistenceService>(m_resolver)->getChannels();
    if (channels.isEmpty())
        return;

    auto submenu = std::make_unique<QMenu>(QStringLiteral("Channels"));
    platform::addMenuItems(*submenu, channelMenuEntries(channels, handlerFor(&BaseStatusItemService::handleChannelSelection)));
    std::unique_ptr<QAction> item = makeItem(QStringLiteral("Channels"), QStringLiteral("site_selector_menu_item_icon"));
    item->setObjectName(QString::fromLatin1(kChannelsStatusMenuIdentifier));
    platform::setOwnedSubmenu(*item, std::move(submenu));
    insertEntryAfter(std::move(item), {kHideSeparatorStatusMenuIdentifier});
}

void BaseStatusItemService::refreshRecentsMenuItem()
{
    if (!m_statusMenu.get())
        return;
    // Removed ahead of the checks below, so a menu that opens with no current window or an empty
    // history does not keep the old entry.
    removeEntry(kRecentsStatusMenuIdentifier);
    const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock();
    // The window's site service only decides whether there is an entry; the history is the
    // stored one.
    if (!coordinator || !coordinator->currentSiteService())
        return;
    const QList<HistoryEntry> history = m_environment.loadHistoryEntries();
    if (history.isEmpty())
        return;

    auto submenu = std::make_unique<QMenu>(QStringLiteral("Recents Menu"));
    platform::addMenuItems(*submenu, recentMenuEntries(history, handlerFor(&BaseStatusItemService::handleRecentsSelection)));
    std::unique_ptr<QAction> item = makeItem(QStringLiteral("Recents"), QStringLiteral("recents_menu_item_icon"));
    item->setObjectName(QString::fromLatin1(kRecentsStatusMenuIdentifier));
    platform::setOwnedSubmenu(*item, std::move(submenu));
    // Without stored channels there is no "channels" entry, and the separator serves as the anchor
    // instead.
    insertEntryAfter(std::move(item), {kChannelsStatusMenuIdentifier, kHideSeparatorStatusMenuIdentifier});
}

void BaseStatusItemService::removeEntry(const char* identifier)
{
    QMenu* menu = m_statusMenu.get();
    if (QAction* entry = entryWithIdentifier(*menu, identifier)) {
        // Taken out of the menu at once, since the deletion comes later and the old entry still
        // bears its name: entryWithIdentifier() could otherwise return it instead of its
        // replacement.
        menu->removeAction(entry);
        // Later: the entry's submenu may be the one whose action is running.
        entry->deleteLater();
    }
}

// Tries the identifiers in order and inserts behind the first one present; if none is, `before`
// stays null and the entry goes to the end.
void BaseStatusItemService::insertEntryAfter(std::unique_ptr<QAction> entry, const QList<const char*>& identifiers)
{
    QMenu* menu = m_statusMenu.get();
    QAction* before = nullptr;
    for (const char* identifier : identifiers) {
        if (QAction* anchor = entryWithIdentifier(*menu, identifier)) {
            const QList<QAction*> entries = menu->actions();
            // During the first build the menu is the show/hide entry and the separator: the anchor
            // has index 1, position is 2, equal to the size, so the entry is appended. Once the
            // tail exists, the entry at index 2 is what the new one goes in front of.
            const qsizetype position = entries.indexOf(anchor) + 1;
            // Null at the end: insertAction() then appends.
            before = position < entries.size() ? entries[position] : nullptr;
            break;
        }
    }
    // insertAction() does not take ownership, so the menu is made the parent first; only then may
    // the unique_ptr let go.
    entry->setParent(menu);
    menu->insertAction(before, entry.release());
}

void BaseStatusItemService::refreshRecentsOnceHistoryRead()
{
    // The item is made and refreshed while the program starts, when a long history may still be
    // being read: its recents join the menu once it is (and are read again each time it opens).
    m_environment.whenHistoryRead([weakSelf = std::weak_ptr<BaseStatusItemService*>(m_self)] {
        if (const auto self = weakSelf.lock())
            (*self)->refreshRecentsMenuItem();
    });
}

void BaseStatusItemService::refreshStatusItem()
{
    if (m_statusItem) {
        // "Channels" is put straight behind the separator, in front of a "Recents" entry that is
        // still there, so the order holds even while the recents wait for the history.
        refreshChannelsMenuItem();
        refreshRecentsOnceHistoryRead();
        refreshShowHideMenuItem();
    } else {
        buildStatusItem();
    }
}

// Compares the preference with what exists instead of asking what changed. Only hidden with an
// item, or not hidden without one, leads to action, so repeated or unrelated notifications do
// nothing.
void BaseStatusItemService::statusItemPreferenceDidChange()
{
    const bool hidden = isStatusItemHidden();
    if (hidden && m_statusItem) {
        m_statusItem->hide();
        // hide() alone would not do: the other methods take a non-null pointer to mean that the
        // item is there.
        m_statusItem.reset();
        reportStatusItemShown();
    } else if (!hidden && !m_statusItem) {
        buildStatusItem();
    }
}

// m_self is a shared cell holding `this`, owned by the service, so the weak pointer expires with
// it and a late click does nothing. Locking keeps the cell alive, not the service, which is why
// this depends on the main-thread rule. A member function converts to Handler with the service as
// its first argument.
platform::MenuItemHandler BaseStatusItemService::handlerFor(Handler handler) const
{
    std::weak_ptr<BaseStatusItemService*> weakSelf = m_self;
    return [weakSelf, handler](QAction* item) {
        if (const auto self = weakSelf.lock())
            handler(**self, item);
    };
}

std::unique_ptr<QAction> BaseStatusItemService::makeItem(const QString& title, const QString& imageName, Handler handler) const
{
    // No handler must give an empty MenuItemHandler, as for entries that only open a submenu.
    // Wrapping the empty function would make a non-empty handler that throws when called.
    std::unique_ptr<QAction> item = platform::makeMenuItem(title, handler ? handlerFor(std::move(handler)) : platform::MenuItemHandler());
    platform::setImageAsset(*item, imageName);
    return item;
}

// Decides by the visibility at the moment of the click, not by the entry's title, which may date
// from an earlier refresh.
void BaseStatusItemService::handlePanicAction()
{
    const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock();
    if (!coordinator)
        return;
    if (coordinator->isAnyWindowVisible()) {
        coordinator->hideAllWindows();
        return;
    }
    if (m_environment.activateApplication)
        m_environment.activateApplication();
    coordinator->showAllWindows();
}

void BaseStatusItemService::handleChannelSelection(const QAction* item)
{
    const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock();
    if (!coordinator)
        return;
    // A site service belongs to a current window, main or picture-in-picture.
    if (coordinator->currentSiteService()) {
        coordinator->handleChannelSelection(item);
        return;
    }
    // The tray outlives the windows: with none to take the channel, a main window opens on it.
    const Channel* channel = platform::representedObject<Channel>(item);
    // An entry that carries no channel and a channel whose address gives no URL both end as
    // nullopt, and then no window is opened or brought forward.
    const std::optional<platform::Url> url = channel ? channel->channelURL.url() : std::nullopt;
    if (!url)
        return;
    // The navigation is requested before the windows are shown.
    coordinator->requestNavigationInMainWindow(*url);
    if (m_environment.activateApplication)
        m_environment.activateApplication();
    coordinator->showAllWindows();
}

// Has no fallback for a missing window, unlike the channels: the "Recents" entry is made only
// while there is a current site service.
void BaseStatusItemService::handleRecentsSelection(const QAction* sender)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock())
        coordinator->handleRecentSelection(sender);
}

void BaseStatusItemService::handlePreferencesSelection(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock())
        coordinator->showGlobalPreferences(GlobalPreferenceTab::general);
}

void BaseStatusItemService::handleQuitSelection()
{
    // Called without a check because the constructor fills in a default when none is given.
    m_environment.terminate();
}

void BaseStatusItemService::reportAnIssue(const QAction*)
{
    sendFeedbackMail(FeedbackMail::issueReport);
}

void BaseStatusItemService::requestAFeature(const QAction*)
{
    sendFeedbackMail(FeedbackMail::featureRequest);
}

void BaseStatusItemService::askAQuestion(const QAction*)
{
    sendFeedbackMail(FeedbackMail::question);
}

// Common end of the three feedback entries, which differ only in the kind of mail they pass.
void BaseStatusItemService::sendFeedbackMail(FeedbackMail mail)
{
    // Runs before the checks because preparing the mail is also what stores the opinion. Placed
    // after them, the opinion would be lost whenever there is no coordinator or no way to open the
    // mail.
    const std::optional<platform::Url> url = prepareFeedbackMail(mail, m_resolver);
    const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock();
    if (!url || !coordinator || !m_environment.openURL)
        return;
    if (const std::shared_ptr<AppWindowControllerCoordinator> window = coordinator->currentAppWindowCoordinator())
        m_environment.openURL(*window, *url);
}

} // namespace lumivast
