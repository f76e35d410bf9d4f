/*
 * Builds the app's menus from a list of identifiers and carries out what the user picks. menu()
 * collects the items of each identifier, drops some of them while PIP is not off, and moves the
 * rest into the QMenu. Submenus for channels, recents and saved media are filled from stored data
 * as they are built, and their entries carry the stored object, which the handler reads back on
 * selection. Handlers request a navigation, open a window through the app coordinator, or send an
 * action or mail URL on a subject, leaving the response to its subscribers.
 */
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lumivast {

namespace {

// Channels with indexes 0 to 8 fill these entries and get the keys 1 to 9, see
// channelMenuEntries().
constexpr int kChannelEntryCount = 9;
// More channels than this, and the menu ends with " Show All".
constexpr int kChannelsWithoutShowAll = 10;
constexpr int kSavedEntryCount = 5;
// Counted in characters as the user sees them, not in UTF-16 units, see leadingCharacters().
constexpr int kRecentTitleLength = 40;
constexpr int kMenuImageSize = 18;

// An 18-point picture of the channel's icon on dark grey.
QIcon channelIcon(const Channel& channel)
{
    // Drawn at twice the size so that it stays sharp on dense screens.
    constexpr int pixelSize = kMenuImageSize * 2;
    const std::optional<QImage> image =
        channelPicture(channel.iconImage, channel.name, pixelSize);
    // A null icon leaves the entry with its text alone.
    if (!image)
        return {};
    // The canvas has 36 x 36 real pixels; with a ratio of 2 the painter sees it as 18 x 18, which
    // is why the picture is drawn into a rectangle of kMenuImageSize and not of pixelSize. The
    // ratio has to be set before the painter starts.
    QPixmap canvas(pixelSize, pixelSize);
    canvas.setDevicePixelRatio(2.0);
    // A new QPixmap holds undefined pixels, so it needs a fill before drawing; the colour also
    // shows through transparent parts of the picture.
    canvas.fill(style::palette::hoverFill());
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, kMenuImageSize, kMenuImageSize), *image);
    // Painting must be over before the icon takes the pixmap; the painter's destructor would end
    // it only after the return value was made.
    painter.end();
    return QIcon(canvas);
}

// The object name is the key by which removeFirst() finds an item again; it is not shown to the
// user.
void setIdentifier(QAction& item, const char* identifier)
{
    item.setObjectName(QString::fromLatin1(identifier));
}

// Takes out the first item with this identifier, and its action is destroyed with it, since the
// list owns its items. A list without such an item stays as it is.
void removeFirst(platform::MenuItems& items, const char* identifier)
{
    const QString name = QString::fromLatin1(identifier);
    const auto found = std::find_if(items.begin(), items.end(), [&](const std::unique_ptr<QAction>& item) {
        return item->objectName() == name;
    });
    if (found != items.end())
        items.erase(found);
}

// Moves the items over in their order; `more` is taken by value, so the caller gives up its list.
void append(platform::MenuItems& items, platform::MenuItems more)
{
    for (std::unique_ptr<QAction>& item : more)
        items.push_back(std::move(item));
}

} // namespace

// Two actions are equal when their kinds match and they either both lack a saved item or both have
// one with the same id. Other differences, such as a changed title on the same saved item, do not
// count.
bool LumivastMenuItemAction::operator==(const LumivastMenuItemAction& other) const
{
    if (m_kind != other.m_kind || m_savedMediaItem.has_value() != other.m_savedMediaItem.has_value())
        return false;
    return !m_savedMediaItem || m_savedMediaItem->id == other.m_savedMediaItem->id;
}

// Cuts at grapheme boundaries, so a letter with a combining accent, or an emoji made of several
// code units, counts as one character and is never split.
QString leadingCharacters(const QString& text, int count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    // toNextBoundary() gives -1 at the end of the text. For "abc" and a count of 2 the loop stops
    // at position 2 and the result is "ab"; for a count of 5 it takes three steps, runs out, and
    // the whole text is returned.
    while (taken < count && boundaries.toNextBoundary() >= 0)
        ++taken;
    if (taken < count || boundaries.position() < 0)
        return text;
    return text.left(boundaries.position());
}

// The part after the dash in a recents title: the display name for a site, the last path component
// for a file. It is empty for a local file whose accessor is missing.
QString recentsPlaceText(const Navigation& navigation)
{
    if (const Navigation::Site* site = navigation.asSite())
        return SiteIdentifier::displayNameFor(site->url);
    if (const Navigation::LocalFile* file = navigation.asLocalFile())
        return file->accessor ? file->accessor->url().lastPathComponent() : QString();
    if (const Navigation::Local* local = navigation.asLocal())
        return local->url.lastPathComponent();
    return {};
}

std::optional<platform::Url> prepareFeedbackMail(FeedbackMail mail, const std::shared_ptr<di::Resolver>& resolver)
{
    // Only a feature request has an opinion of its own; a question is recorded like an issue
    // report, as hasSomeProblem.
    const UserOpinion opinion =
        mail == FeedbackMail::featureRequest ? UserOpinion::hasSomeFeatureRequest : UserOpinion::hasSomeProblem;
    Requirement<AppTraceService>(resolver)->setTraceValue(userOpinionText(opinion), QStringLiteral("opinionOnCurrentVersion"));

    const std::shared_ptr<AppProperties> properties = Requirement<AppProperties>(resolver).get();
    const QString context = QStringLiteral("M");
    // Without a default case, a compiler can warn when a new kind of mail is not handled here; the
    // return below covers values outside the enumeration.
    switch (mail) {
    case FeedbackMail::issueReport: return properties->issueReportMailURL(context);
    case FeedbackMail::featureRequest: return properties->featureRequestMailURL(context);
    case FeedbackMail::question: return properties->questionMailURL(context);
    }
    return std::nullopt;
}

// The list is taken by value, so sorting leaves the caller's order alone. Channels with equal
// indexes keep the order they came in, and with fewer than nine channels each gets an entry.
platform::MenuItems channelMenuEntries(QList<Channel> channels, const platform::MenuItemHandler& handler)
{
    std::stable_sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) { return a.index < b.index; });
    platform::MenuItems entries;
    for (const Channel& channel : channels.mid(0, kChannelEntryCount)) {
        std::unique_ptr<QAction> entry = platform::makeMenuItem(QStringLiteral(" ") + platform::literalMenuText(channel.name), handler);
        // The key follows the stored index, not the position in the menu: channels with indexes 0,
        // 2 and 5 get the keys 1, 3 and 6.
        entry->setShortcut(platform::commandKeyEquivalent(QString::number(channel.index + 1)));
        // handleChannelSelection() reads this back as a Channel; the type asked for there has to
        // stay the same as the one stored here.
        platform::setRepresentedObject(*entry, channel);
        entry->setIcon(channelIcon(channel));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool channelsMenuOffersShowAll(qsizetype channelCount)
{
    // The limit itself does not count: 10 channels give no entry, 11 do.
    return channelCount > kChannelsWithoutShowAll;
}

std::unique_ptr<QAction> showAllChannelsEntry(const platform::MenuItemHandler& handler)
{
    std::unique_ptr<QAction> entry = platform::makeMenuItem(QStringLiteral(" Show All"), handler);
    platform::setImageAsset(*entry, QStringLiteral("site_selector_icon"));
    return entry;
}

std::unique_ptr<QAction> recentMenuEntry(const HistoryEntry& entry, const platform::MenuItemHandler& handler)
{
    // Only the page title is shortened; the place is added afterwards, so a long title cannot push
    // it out. A title of 60 characters becomes its first 40, then " - " and the place.
    const QString title =
        leadingCharacters(entry.title, kRecentTitleLength) + QStringLiteral(" - ") + recentsPlaceText(entry.navigation);
    std::unique_ptr<QAction> item = platform::makeMenuItem(platform::literalMenuText(title), handler);
    platform::setRepresentedObject(*item, entry);
    return item;
}

platform::MenuItems recentMenuEntries(const QList<HistoryEntry>& history, const platform::MenuItemHandler& handler)
{
    platform::MenuItems entries;
    // The limit is applied here too, because the history may come from a loader supplied by the
    // environment that returns more entries. The given order is kept.
    for (const HistoryEntry& entry : history.mid(0, kRecentsMenuEntryCount))
        entries.push_back(recentMenuEntry(entry, handler));
    return entries;
}

// The resolver is copied out of `environment` before `environment` is moved into its member.
// Members are initialized in the order of their declaration, so m_resolver has to be declared
// ahead of m_environment.
BaseMenuItemService::BaseMenuItemService(std::shared_ptr<NavigationService> navigationService,
                                         std::shared_ptr<SiteService> siteService, std::shared_ptr<PIPService> pipService,
                                         std::shared_ptr<SharingService> sharingService,
                                         std::weak_ptr<AppCoordinator> appCoordinator, Environment environment)
    : m_resolver(environment.resolver ? environment.resolver : sharedMainContainer())
    , m_navigationService(std::move(navigationService))
    , m_siteService(std::move(siteService))
    , m_pipService(std::move(pipService))
    , m_sharingService(std::move(sharingService))
    , m_appCoordinator(std::move(appCoordinator))
    , m_environment(std::move(environment))
{
    // Gaps in the environment are filled with the real implementations, so recentsItem() and
    // handleOpenFileAction() can call their functions without testing them first.
    if (!m_environment.loadHistoryEntries)
        m_environment.loadHistoryEntries = [] { return BaseSiteService::loadRecentHistoryEntries(kRecentsMenuEntryCount); };
    if (!m_environment.openFilePanel)
        m_environment.openFilePanel = [] { return platform::runSingleFileOpenPanel(); };
    if (!m_environment.sharingServices)
        m_environment.sharingServices = std::make_shared<platform::DesktopSharingServices>();
}

// Items appear in the order of the identifiers. The data behind them is read during this call, so
// a menu that should show later changes has to be built again.
std::unique_ptr<QMenu> BaseMenuItemService::menu(const QList<LumivastMenuItemIdentifier>& identifiers)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("Menu"));
    platform::MenuItems items;
    for (const LumivastMenuItemIdentifier identifier : identifiers)
        append(items, menuItems(identifier));
    // While PIP is not off, the entries for Open Location, Saved and Discover are left out. This
    // works on the collected list by object name, so it has to happen before the items are moved
    // into the menu, and it does not affect callers that use menuItems() directly.
    if (!isPIPOff()) {
        removeFirst(items, kOpenLocationMenuItemIdentifier);
        removeFirst(items, kSavedMediaMenuItemIdentifier);
        removeFirst(items, kDiscoverableMediaMenuItemIdentifier);
    }
    platform::addMenuItems(*menu, std::move(items));
    return menu;
}

// Returns a list because an identifier does not always stand for one item: copyURL gives none
// without a sharing service, and filteredSharing gives as many as there are preferred services.
platform::MenuItems BaseMenuItemService::menuItems(LumivastMenuItemIdentifier identifier)
{
    platform::MenuItems items;
    switch (identifier) {
    case LumivastMenuItemIdentifier::copyURL:
        if (m_sharingService)
            items.push_back(m_sharingService->copyURLMenuItem());
        break;
    case LumivastMenuItemIdentifier::filteredSharing:
        append(items, preferredSharingItems());
        break;
    case LumivastMenuItemIdentifier::moreSharing: {
        auto submenu = std::make_unique<QMenu>(QStringLiteral("More Sharing"));
        // Without a sharing service the Share item is still added, with an empty submenu.
        if (m_sharingService)
            platform::addMenuItems(*submenu, m_sharingService->shareMenuItems());
        items.push_back(makeSubmenuItem(QStringLiteral("Share"), QStringLiteral("share_more_menu_item_icon"), std::move(submenu)));
        break;
    }
    case LumivastMenuItemIdentifier::openFile:
        items.push_back(makeItem(QStringLiteral("Open File..."), QStringLiteral("folder_icon_menu_item"),
                                 &BaseMenuItemService::handleOpenFileAction));
        break;
    case LumivastMenuItemIdentifier::openLocation:
        items.push_back(makeItem(QStringLiteral("Open Location..."), QStringLiteral("open_location_menu_item_icon"),
                                 &BaseMenuItemService::handleOpenLocationAction));
        // menu() needs this identifier to find the item again; without it Open Location would stay
        // in the menu while PIP is not off.
        setIdentifier(*items.back(), kOpenLocationMenuItemIdentifier);
        break;
    case LumivastMenuItemIdentifier::channels:
        items.push_back(channelsItem());
        break;
    case LumivastMenuItemIdentifier::recents:
        items.push_back(recentsItem());
        break;
    case LumivastMenuItemIdentifier::saved:
        items.push_back(savedItem());
        break;
    case LumivastMenuItemIdentifier::discover:
        items.push_back(makeItem(QStringLiteral("Discover"), QStringLiteral("discoverable_medias_menu_item_icon"),
                                 &BaseMenuItemService::handleShowDiscoverableMediasSelection));
        setIdentifier(*items.back(), kDiscoverableMediaMenuItemIdentifier);
        break;
    case LumivastMenuItemIdentifier::preferences:
        items.push_back(makeItem(QStringLiteral("Preferences..."), QStringLiteral("preferences_menu_item_icon"),
                                 &BaseMenuItemService::handlePreferencesSelection));
        break;
    case LumivastMenuItemIdentifier::help:
        items.push_back(helpItem());
        break;
    case LumivastMenuItemIdentifier::newTab:
        items.push_back(makeItem(QStringLiteral("New Tab"), QStringLiteral("new_tab_menu_item"),
                                 &BaseMenuItemService::handleNewTabSelection));
        break;
    case LumivastMenuItemIdentifier::newWindow:
        items.push_back(makeItem(QStringLiteral("New Window"), QStringLiteral("new_window_menu_item_icon"),
                                 &BaseMenuItemService::handleNewWindowSelection));
        break;
    case LumivastMenuItemIdentifier::seperator:
        items.push_back(platform::makeSeparatorItem());
        break;
    }
    return items;
}

// Binds a member function to this service without keeping the service alive. A QAction can outlive
// the service that made it; m_self has then expired, and triggering the action does nothing. The
// lock holds the shared pointer cell, not the service itself.
platform::MenuItemHandler BaseMenuItemService::handlerFor(Handler handler) const
{
    std::weak_ptr<BaseMenuItemService*> weakSelf = m_self;
    return [weakSelf, handler](QAction* item) {
        if (const auto self = weakSelf.lock())
            ((*self)->*handler)(item);
    };
}

std::unique_ptr<QAction> BaseMenuItemService::makeItem(const QString& title, const QString& imageName, Handler handler) const
{
    // Items that only open a submenu have no handler and get an empty one.
    std::unique_ptr<QAction> item = platform::makeMenuItem(title, handler ? handlerFor(handler) : platform::MenuItemHandler());
    if (!imageName.isEmpty())
        platform::setImageAsset(*item, imageName);
    return item;
}

// The submenu is moved into the item, so the two travel together as one entry of the list.
std::unique_ptr<QAction> BaseMenuItemService::makeSubmenuItem(const QString& title, const QString& imageName,
                                                              std::unique_ptr<QMenu> menu) const
{
    std::unique_ptr<QAction> item = makeItem(title, imageName);
    platform::setOwnedSubmenu(*item, std::move(menu));
    return item;
}

std::unique_ptr<QAction> BaseMenuItemService::channelsItem() const
{
    const QList<Channel> channels = Requirement<PersistenceService>(m_resolver)->getChannels();

    auto submenu = std::make_unique<QMenu>(QStringLiteral("Channels"));
    platform::MenuItems entries = channelMenuEntries(channels, handlerFor(&BaseMenuItemService::handleChannelSelection));
    // "Show All" sends the same action as Open Location, and like that item it is withheld while
    // PIP is not off. With 12 channels and PIP off the submenu has nine channels and this entry.
    if (channelsMenuOffersShowAll(channels.size()) && isPIPOff())
        entries.push_back(showAllChannelsEntry(handlerFor(&BaseMenuItemService::handleOpenLocationAction)));
    platform::addMenuItems(*submenu, std::move(entries));
    return makeSubmenuItem(QStringLiteral("Channels"), QStringLiteral("site_selector_menu_item_icon"), std::move(submenu));
}

std::unique_ptr<QAction> BaseMenuItemService::recentsItem() const
{
    const QList<HistoryEntry> history = m_environment.loadHistoryEntries();

    auto submenu = std::make_unique<QMenu>(QStringLiteral("Recents Menu"));
    platform::MenuItems entries = recentMenuEntries(history, handlerFor(&BaseMenuItemService::handleRecentsSelection));
    // While PIP is not off only the link to the full list goes; the recent entries themselves stay
    // usable.
    if (isPIPOff())
        entries.push_back(makeItem(QStringLiteral("See all..."), {}, &BaseMenuItemService::handleShowAllRecentsAction));
    platform::addMenuItems(*submenu, std::move(entries));
    return makeSubmenuItem(QStringLiteral("Recents"), QStringLiteral("recents_menu_item_icon"), std::move(submenu));
}

std::unique_ptr<QAction> BaseMenuItemService::savedItem() const
{
    const QList<SavedMediaItem> saved = Requirement<PersistenceService>(m_resolver)->getSavedMediaItems();

    auto submenu = std::make_unique<QMenu>(QStringLiteral("Saved Media Menu"));
    platform::MenuItems entries;
    for (const SavedMediaItem& savedItem : saved.mid(0, kSavedEntryCount)) {
        std::unique_ptr<QAction> item = makeItem(savedItem.title, {}, &BaseMenuItemService::handleSavedMediaSelection);
        platform::setRepresentedObject(*item, savedItem);
        entries.push_back(std::move(item));
    }
    // Added without a PIP test, unlike in recentsItem(), because menu() then removes the whole
    // Saved item. With nothing saved it is the only entry.
    entries.push_back(makeItem(QStringLiteral("See all..."), {}, &BaseMenuItemService::handleShowAllSavedMedia));
    platform::addMenuItems(*submenu, std::move(entries));
    std::unique_ptr<QAction> item =
        makeSubmenuItem(QStringLiteral("Saved"), QStringLiteral("saved_items_menu_item_icon"), std::move(submenu));
    // The identifier belongs on the outer item, since removeFirst() searches the top level of the
    // menu and not its submenus.
    setIdentifier(*item, kSavedMediaMenuItemIdentifier);
    return item;
}

// The first entry only sends the clearData action; the three after the separator each go through
// sendFeedbackMail() with their own kind of mail.
std::unique_ptr<QAction> BaseMenuItemService::helpItem() const
{
    auto submenu = std::make_unique<QMenu>(QStringLiteral("Help"));
    platform::MenuItems entries;
    entries.push_back(makeItem(QStringLiteral("Fix Error / Clear Data..."), QStringLiteral("empty_menu_item_icon"),
                               &BaseMenuItemService::clearCurrentSitesDatas));
    entries.push_back(platform::makeSeparatorItem());
    entries.push_back(makeItem(QStringLiteral("Report an Issue"), QStringLiteral("outline_report_problem_black_18pt"),
                               &BaseMenuItemService::reportAnIssue));
    entries.push_back(makeItem(QStringLiteral("Request a new feature"), QStringLiteral("outline_emoji_objects_black_18pt"),
                               &BaseMenuItemService::requestAFeature));
    entries.push_back(makeItem(QStringLiteral("Ask A Question"), QStringLiteral("outline_help_outline_black_18pt"),
                               &BaseMenuItemService::askAQuestion));
    platform::addMenuItems(*submenu, std::move(entries));
    return makeSubmenuItem(QStringLiteral("Help"), QStringLiteral("help_menu_item_icon"), std::move(submenu));
}

platform::MenuItems BaseMenuItemService::preferredSharingItems() const
{
    if (!m_sharingService || !m_environment.sharingServices)
        return {};
    // The handler calls the sharing service directly and not this object, so it depends on that
    // service's lifetime alone. Holding it weakly keeps a leftover menu item from prolonging that
    // lifetime.
    std::weak_ptr<SharingService> sharing = m_sharingService;
    return preferredSharingMenuItems(*m_environment.sharingServices, [sharing](QAction* item) {
        if (const std::shared_ptr<SharingService> service = sharing.lock())
            service->handleShareWithItem(item);
    });
}

// A missing PIP service counts as off, which gives the full menu.
bool BaseMenuItemService::isPIPOff() const
{
    return !m_pipService || m_pipService->pipState().isOff();
}

// The common way out for opened files, channels and recents; without a navigation service the
// request is dropped.
void BaseMenuItemService::requestNavigation(const platform::Url& url)
{
    if (m_navigationService)
        m_navigationService->requestNavigation(url, true);
}

void BaseMenuItemService::handleOpenFileAction(const QAction*)
{
    // No file from the panel means no navigation. A chosen file is requested by its URL, just like
    // a site.
    if (const std::optional<platform::Url> file = m_environment.openFilePanel())
        requestNavigation(*file);
}

void BaseMenuItemService::handleOpenLocationAction(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::openLocation());
}

// Also the place where the channel's URL is worked out: at selection, not when the menu was built.
// An item without a channel, or a channel whose URL does not parse, does nothing.
void BaseMenuItemService::handleChannelSelection(const QAction* item)
{
    const Channel* channel = platform::representedObject<Channel>(item);
    if (!channel)
        return;
    if (const std::optional<platform::Url> url = channel->channelURL.url())
        requestNavigation(*url);
}

void BaseMenuItemService::handleRecentsSelection(const QAction* sender)
{
    const HistoryEntry* entry = platform::representedObject<HistoryEntry>(sender);
    if (!entry)
        return;
    // The stored navigation is reduced to its URL here, so its other details are not passed on; an
    // entry without a URL does nothing.
    if (const std::optional<platform::Url> url = entry->navigation.url())
        requestNavigation(*url);
}

void BaseMenuItemService::handleShowAllRecentsAction(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::allRecents());
}

// The saved item goes along with the action, so the subscriber knows which one to open without
// looking at the menu item.
void BaseMenuItemService::handleSavedMediaSelection(const QAction* sender)
{
    if (const SavedMediaItem* item = platform::representedObject<SavedMediaItem>(sender))
        m_menuItemActionSubject.send(LumivastMenuItemAction::savedMedia(*item));
}

void BaseMenuItemService::handleShowAllSavedMedia(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::allMedia());
}

void BaseMenuItemService::handleShowDiscoverableMediasSelection(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::discovery());
}

void BaseMenuItemService::handlePreferencesSelection(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::preferences());
}

void BaseMenuItemService::clearCurrentSitesDatas(const QAction*)
{
    m_menuItemActionSubject.send(LumivastMenuItemAction::clearData());
}

void BaseMenuItemService::reportAnIssue(const QAction*)
{
    sendFeedbackMail(FeedbackMail::issueReport);
}

void BaseMenuItemService::requestAFeature(const QAction*)
{
    sendFeedbackMail(FeedbackMail::featureRequest);
}

void BaseMenuItemService::askAQuestion(const QAction*)
{
    sendFeedbackMail(FeedbackMail::question);
}

// The URL is only announced, and opening it is left to the subscriber. The user's opinion is
// recorded by prepareFeedbackMail() even when no URL comes back and nothing is sent.
void BaseMenuItemService::sendFeedbackMail(FeedbackMail mail)
{
    if (const std::optional<platform::Url> url = prepareFeedbackMail(mail, m_resolver))
        m_openURLSubject.send(*url);
}

// The coordinator is held weakly, so a menu used after it is gone opens nothing. The lock keeps it
// alive while the new window is being opened.
void BaseMenuItemService::handleNewTabSelection(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock())
        coordinator->openNewWindow(WindowMode::tab);
}

void BaseMenuItemService::handleNewWindowSelection(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = m_appCoordinator.lock())
        coordinator->openNewWindow(WindowMode::newWindow);
}

} // namespace lumivast
