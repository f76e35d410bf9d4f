/*
 * Holds one window's page selection and hands visit-history work to VisitHistory. Services made
 * without a store on the main container share one process-wide history with the static functions
 * that take no store; other services, and the statics given a store, work through a VisitHistory
 * of their own. The current selection lives in memory and is announced through the notification
 * centre; the stored one is only read here. readStandardHistoryInBackground() has to be called
 * before anything first uses the shared history, because the way old entries move in is fixed when
 * that object is made.
 */
#include "LumivastStreamingAppKit/core/SiteService.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>

#include <utility>

namespace lumivast {

namespace {

const QString selectedNavigationKey = QStringLiteral("selectedNavigation");

bool& historyMovesAfterFirstScreen()
{
    static bool later = false;
    return later;
}

// Declared ahead because the two functions need each other: making the shared history registers
// this one, and this one asks for the shared history.
void finishStandardHistory();

// Never destroyed, as the standard store it belongs to: the page records every visit through
// it, and the window's services update titles through it.
const std::shared_ptr<VisitHistory>& sharedStandardHistory()
{
    // The static is a plain pointer to a heap-held shared_ptr, so no destructor runs at exit and
    // its reference keeps the history alive after the last service has gone.
    static const auto* const history = [] {
        platform::UserDefaults& settings = platform::UserDefaults::standard();
        auto* made = new std::shared_ptr<VisitHistory>(std::make_shared<VisitHistory>(
            settings, sharedMainContainer(),
            historyMovesAfterFirstScreen() ? VisitHistory::Moving::afterFirstScreen : VisitHistory::Moving::atOnce));
        // The post routine runs when the application object is destroyed, aboutToQuit when its
        // event loop ends. One quit can trigger both, so finishStandardHistory() has to bear a
        // second call. If no application object exists yet, only the post routine is registered.
        qAddPostRoutine(&finishStandardHistory);
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &finishStandardHistory);
        return made;
    }();
    return *history;
}

void finishStandardHistory()
{
    // A history still moving in from the settings is waited for, so that the settings written
    // at the quit no longer hold it and the next start has nothing to move again.
    sharedStandardHistory()->finishMovingIn();
    platform::UserDefaults::standard().synchronize();
}

// A history of `settings`; the standard store's is made first, so that the history earlier
// versions left there moves in when it says (after the first screen), whoever asks first.
std::shared_ptr<VisitHistory> historyOf(platform::UserDefaults& settings, std::shared_ptr<di::Resolver> resolver)
{
    if (settings.isStandard())
        (void)sharedStandardHistory();
    // Even for the standard store this is a separate object with the caller's resolver; the shared
    // history above was only brought into being, not returned.
    return std::make_shared<VisitHistory>(settings, std::move(resolver));
}

// A resolver the caller keeps alive for the call.
std::shared_ptr<di::Resolver> borrowed(di::Resolver& resolver)
{
    // An aliasing pointer with an empty owner: it is not null, yet its use count is 0. It deletes
    // nothing and does not prolong the resolver's life, so whatever is made with it must not
    // outlive the call.
    return std::shared_ptr<di::Resolver>(std::shared_ptr<void>(), &resolver);
}

} // namespace

// m_history is built from m_defaults and m_resolver, so those must stay declared before it in the
// class. The shared history is chosen by the argument, not by the store it leads to: null
// `defaults` with the main container shares it, while passing &UserDefaults::standard() explicitly
// gets a separate VisitHistory through historyOf().
BaseSiteService::BaseSiteService(std::shared_ptr<ContentViewerService> contentViewerService,
                                 platform::UserDefaults* defaults, std::shared_ptr<di::Resolver> resolver)
    : m_contentViewerService(std::move(contentViewerService))
    , m_defaults(defaults ? defaults : &platform::UserDefaults::standard())
    , m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
    , m_history(!defaults && m_resolver == sharedMainContainer() ? sharedStandardHistory()
                                                                  : historyOf(*m_defaults, m_resolver))
{
}

std::optional<Navigation> BaseSiteService::selectedNavigation() const
{
    if (m_selectedNavigation)
        return m_selectedNavigation;
    // The selection of an earlier run, read anew every time until this run selects something.
    const auto stored = m_defaults->dictionary(selectedNavigationKey);
    return stored ? Navigation::fromDictionary(*stored, *m_resolver) : std::nullopt;
}

void BaseSiteService::setSelectedNavigation(const Navigation& navigation, const std::optional<platform::Url>& fullURL,
                                            SiteServiceTab tab)
{
    // A selection from any tab but the active one is dropped whole, with no state change and no
    // notification. The active tab starts as homePage, so a browser selection is ignored until
    // setActiveTab(SiteServiceTab::browser) has run.
    if (tab != m_activeTab)
        return;
    // The selection and its full URL are stored before the notification is posted, so a handler
    // that asks the service gets the new page.
    m_selectedNavigation = navigation;
    m_selectedNavigationFullURL = fullURL;
    m_contentViewerService->updateCurrentMedia(std::nullopt, ContentViewerType::browser);
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceChange(), this);
}

platform::NotificationToken BaseSiteService::observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler)
{
    if (!handler)
        return {};
    // m_self belongs to the service alone, so the lock fails once the service is destroyed and the
    // handler then gets nothing. The selection is read when the handler runs, not when the change
    // was posted.
    std::weak_ptr<BaseSiteService*> weakSelf = m_self;
    return platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::siteServiceChange(), this,
        [weakSelf, handler = std::move(handler)](const platform::Notification&) {
            const auto self = weakSelf.lock();
            handler(self ? (*self)->selectedNavigation() : std::nullopt);
        },
        platform::NotificationCenter::Delivery::mainQueue);
}

platform::NotificationToken BaseSiteService::observeHistoryChanges(std::function<void(const platform::Notification&)> handler)
{
    if (!handler)
        return {};
    // Passing `this` as the sender limits the observer to changes posted by this service; one made
    // through another service on the same shared history is not reported here.
    return platform::NotificationCenter::defaultCenter().addObserver(NotificationName::siteServiceHistoryChange(), this,
                                                                     std::move(handler),
                                                                     platform::NotificationCenter::Delivery::mainQueue);
}

void BaseSiteService::updateHistoryTitle(const QString& title, const platform::Url& url)
{
    // An empty title must not replace one already recorded.
    if (title.isEmpty())
        return;
    // One of the sites gives many pages one title: only the newest of them is kept.
    const bool oneTitleForManyPages = url.host().value_or(QString()).contains(QLatin1String("amazon"), Qt::CaseInsensitive);
    m_history->setTitle(url, title, oneTitleForManyPages, [viewer = m_contentViewerService, title](const HistoryEntry& entry) {
        if (viewer)
            viewer->updateCurrentMedia(ContentViewerCurrentMedia{title, entry.navigation.displayName(), entry.navigation.url()},
                                       ContentViewerType::browser);
    });
}

void BaseSiteService::deleteHistoryEntry(const HistoryEntry& entry)
{
    // The URL alone tells the history which entry to remove. The change is posted from the
    // callback, not on return, and is left out if the service has gone by then.
    m_history->remove(entry.navigation.url(), [weakSelf = std::weak_ptr<BaseSiteService*>(m_self)] {
        if (const auto self = weakSelf.lock())
            platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceHistoryChange(), *self);
    });
}

void BaseSiteService::clearHistory()
{
    m_history->clear([weakSelf = std::weak_ptr<BaseSiteService*>(m_self)] {
        if (const auto self = weakSelf.lock())
            platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceHistoryChange(), *self);
    });
}

void BaseSiteService::reset()
{
    // Unlike clearHistory(), this posts no notification. Afterwards selectedNavigation() falls
    // back to the stored selection of an earlier run, and the active tab stays as it was.
    m_selectedNavigation.reset();
    m_selectedNavigationFullURL.reset();
    m_history->clear();
}

VisitHistory& BaseSiteService::standardHistory()
{
    return *sharedStandardHistory();
}

QString BaseSiteService::historyFilePath()
{
    return VisitHistory::databasePath(platform::UserDefaults::standardFilePath());
}

void BaseSiteService::readStandardHistoryInBackground()
{
    // Only sets the flag that sharedStandardHistory() reads while making the history; nothing is
    // read or moved by this call.
    historyMovesAfterFirstScreen() = true;
}

void BaseSiteService::whenStandardHistoryRead(std::function<void()> read)
{
    standardHistory().whenMovedIn(std::move(read));
}

QList<HistoryEntry> BaseSiteService::loadHistoryEntries(platform::UserDefaults& defaults, di::Resolver& resolver)
{
    // The temporary history lives until the end of this statement, which is as long as the
    // borrowed resolver is needed.
    return historyOf(defaults, borrowed(resolver))->entries();
}

QList<HistoryEntry> BaseSiteService::loadHistoryEntries()
{
    return standardHistory().entries();
}

QList<HistoryEntry> BaseSiteService::loadRecentHistoryEntries(qsizetype count)
{
    return standardHistory().firstEntries(count);
}

QList<HistoryEntry> BaseSiteService::loadRecentHistoryEntries(qsizetype count, platform::UserDefaults& defaults,
                                                              di::Resolver& resolver)
{
    return historyOf(defaults, borrowed(resolver))->firstEntries(count);
}

void BaseSiteService::saveHistoryEntries(const QList<HistoryEntry>& entries, platform::UserDefaults& defaults)
{
    historyOf(defaults, nullptr)->save(entries);
}

void BaseSiteService::saveHistoryEntries(const QList<HistoryEntry>& entries)
{
    standardHistory().save(entries);
}

void BaseSiteService::addToHistory(const platform::Url& url, platform::UserDefaults& defaults, di::Resolver& resolver,
                                   const QDateTime& now)
{
    historyOf(defaults, borrowed(resolver))->add(url, now);
}

void BaseSiteService::addToHistory(const platform::Url& url)
{
    standardHistory().add(url);
}

} // namespace lumivast
