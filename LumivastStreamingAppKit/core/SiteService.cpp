#include "LumivastStreamingAppKit/core/SiteService.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/platform/ReferenceDate.h"
#include "LumivastStreamingAppKit/platform/StartTrace.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cmath>
#include <utility>

namespace lumivast {

namespace {

const QString historyEntriesKey = QStringLiteral("historyEntries");
const QString siteIdHistoryKey = QStringLiteral("siteIdHistory");
const QString selectedNavigationKey = QStringLiteral("selectedNavigation");


bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Far enough for any visit; a stored value beyond it (or infinite) still reads as a valid date.
constexpr double latestStoredSeconds = 1e12;

// Two absent addresses count as the same page; one absent address as another page.
bool sameAddress(const std::optional<platform::Url>& a, const std::optional<platform::Url>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

qsizetype indexOfAddress(const QList<HistoryEntry>& entries, const std::optional<platform::Url>& url)
{
    // Looked up for every visit and title in a history that may hold 100,000 entries: a site's
    // address is compared where it lies rather than copied out.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Navigation& navigation = entries[i].navigation;
        if (const Navigation::Site* site = navigation.asSite()) {
            if (url && site->url == *url)
                return i;
        } else if (sameAddress(navigation.url(), url)) {
            return i;
        }
    }
    return -1;
}

// For telling entries apart on screen only; every load makes thousands of them.
QUuid newIdentifier()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

bool& historyLoadsInBackground()
{
    static bool inBackground = false;
    return inBackground;
}

void synchronizeStandardHistoryStore();

// Never destroyed, as the standard store: written when the application quits instead.
platform::UserDefaults& standardHistoryStore()
{
    static platform::UserDefaults* const store = [] {
        QCoreApplication* application = QCoreApplication::instance();
        const bool later = historyLoadsInBackground() && application;
        auto* made = new platform::UserDefaults(BaseSiteService::historyFilePath(),
                                                later ? platform::UserDefaults::Reading::whenAsked
                                                      : platform::UserDefaults::Reading::atOnce);
        made->setStoreName(QStringLiteral("Visit history"));
        qAddPostRoutine(&synchronizeStandardHistoryStore);
        if (application) {
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &synchronizeStandardHistoryStore);
            // Parsing a long history takes a core and the memory bus for a few hundred
            // milliseconds, which the web engine needs while it brings up the first page; the
            // first page's visit waits for the history instead (VisitHistory::whenRead), and
            // anything that reads it sooner reads it then.
            if (later) {
                platform::afterFirstScreen(application, [made] {
                    platform::startTrace::mark("history: read begins");
                    made->readInBackground();
                });
            }
        }
        return made;
    }();
    return *store;
}

VisitHistory*& madeStandardHistory()
{
    static VisitHistory* made = nullptr;
    return made;
}

void synchronizeStandardHistoryStore()
{
    // The shared history is never destroyed: what still waits for its file (a visit made just
    // before quitting, while a long history was being read) is recorded here or not at all.
    if (VisitHistory* history = madeStandardHistory())
        history->recordWaitingChanges();
    standardHistoryStore().synchronize();
    VisitHistory::finishWaitingMoves();
}

// The store that holds the history of a settings store: the standard settings keep theirs in
// a file of its own; any other store (a test's) holds its history itself.
platform::UserDefaults& historyStoreOf(platform::UserDefaults& settings)
{
    if (!settings.isStandard())
        return settings;
    static const bool moved = (VisitHistory::moveOutOfSettings(settings, standardHistoryStore()), true);
    Q_UNUSED(moved);
    return standardHistoryStore();
}

// Never destroyed, as the standard store it reads: the page records every visit through it,
// and the window's services update titles through it, so that neither reads every entry again.
const std::shared_ptr<VisitHistory>& sharedStandardHistory()
{
    static const auto* const history = new std::shared_ptr<VisitHistory>(
        std::make_shared<VisitHistory>(historyStoreOf(platform::UserDefaults::standard()), sharedMainContainer()));
    madeStandardHistory() = history->get();
    return *history;
}

bool memoUsable()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// A site navigation with an address of its own reads the same whatever else has changed.
bool readsOnItsOwn(const QVariant& element)
{
    const QVariantMap navigation = element.toMap().value(QStringLiteral("navigation")).toMap();
    const QVariant type = navigation.value(QStringLiteral("type"));
    const QVariant address = navigation.value(QStringLiteral("url"));
    return type.typeId() == QMetaType::QString && type.toString() == QLatin1String("site")
        && address.typeId() == QMetaType::QString && platform::Url::fromString(address.toString());
}

// The stored history in the form this version writes: a list of dictionaries, one per visit.
std::optional<QVariantList> storedEntryForms(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList list = stored.toList();
    if (!std::all_of(list.cbegin(), list.cend(), [](const QVariant& element) { return element.typeId() == QMetaType::QVariantMap; }))
        return std::nullopt;
    return list;
}

// For reading off the main thread what needs no service.
class NoServices final : public di::Resolver {
protected:
    std::shared_ptr<void> resolve(const di::FactoryKey&) override { return nullptr; }
};

// A resolver the caller keeps alive for the call.
std::shared_ptr<di::Resolver> borrowed(di::Resolver& resolver)
{
    return std::shared_ptr<di::Resolver>(std::shared_ptr<void>(), &resolver);
}

} // namespace

// The history as read, with the stored form of every entry, so that saving writes unchanged
// entries back as they were instead of building every dictionary again.
struct VisitHistory::Loaded {
    QList<HistoryEntry> entries;
    QVariantList forms;

    void removeAt(qsizetype index)
    {
        entries.removeAt(index);
        forms.removeAt(index);
    }
    void prepend(HistoryEntry entry)
    {
        forms.prepend(entry.dictionary());
        entries.prepend(std::move(entry));
    }
    void setTitle(qsizetype index, const QString& title)
    {
        entries[index].title = title;
        forms[index] = entries[index].dictionary();
    }
};

// The last history read or written, valid while the store still holds that very list. Only a
// list whose every entry reads from its own text is kept: local files, a site known by its
// identifier alone and the home page depend on registered services, the region and feature
// flags, which can change while the stored list stays the same.
struct VisitHistory::Memo {
    QVariantList stored;
    Loaded history;
};

std::optional<HistoryEntry> HistoryEntry::fromDictionary(const QVariantMap& dictionary, di::Resolver& resolver)
{
    const QVariant navigationForm = dictionary.value("navigation");
    if (navigationForm.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    auto navigation = Navigation::fromDictionary(navigationForm.toMap(), resolver);
    if (!navigation)
        return std::nullopt;

    const QVariant storedDate = dictionary.value("date");
    const double seconds = isNumber(storedDate) ? storedDate.toDouble() : 0;
    std::optional<QDateTime> date;
    if (seconds > 0)
        date = platform::referenceDate().addMSecs(std::llround(std::min(seconds, latestStoredSeconds) * 1000.0));

    const QVariant title = dictionary.value("title");
    return HistoryEntry{std::move(*navigation), date, newIdentifier(),
                        title.typeId() == QMetaType::QString ? title.toString() : QString()};
}

QVariantMap HistoryEntry::dictionary() const
{
    const QVariant seconds = date ? QVariant(double(platform::referenceDate().msecsTo(*date)) / 1000.0) : QVariant(qint64(0));
    return {{"date", seconds}, {"navigation", navigation.dictionary()}, {"title", title}};
}

BaseSiteService::BaseSiteService(std::shared_ptr<ContentViewerService> contentViewerService,
                                 platform::UserDefaults* defaults, std::shared_ptr<di::Resolver> resolver)
    : m_contentViewerService(std::move(contentViewerService))
    , m_defaults(defaults ? defaults : &platform::UserDefaults::standard())
    , m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
    , m_history(!defaults && m_resolver == sharedMainContainer() ? sharedStandardHistory()
                                                                  : std::make_shared<VisitHistory>(historyStoreOf(*m_defaults), m_resolver))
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
    if (tab != m_activeTab)
        return;
    m_selectedNavigation = navigation;
    m_selectedNavigationFullURL = fullURL;
    m_contentViewerService->updateCurrentMedia(std::nullopt, ContentViewerType::browser);
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceChange(), this);
}

platform::NotificationToken BaseSiteService::observeSiteChanges(std::function<void(const std::optional<Navigation>&)> handler)
{
    if (!handler)
        return {};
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
    return platform::NotificationCenter::defaultCenter().addObserver(NotificationName::siteServiceHistoryChange(), this,
                                                                     std::move(handler),
                                                                     platform::NotificationCenter::Delivery::mainQueue);
}

void BaseSiteService::updateHistoryTitle(const QString& title, const platform::Url& url)
{
    if (title.isEmpty())
        return;
    m_history->whenRead([viewer = m_contentViewerService, title, url](VisitHistory& visits) {
        setHistoryTitle(visits, viewer.get(), title, url);
    });
}

void BaseSiteService::setHistoryTitle(VisitHistory& visits, ContentViewerService* viewer, const QString& title,
                                      const platform::Url& url)
{
    // One of the sites gives many pages one title: only the newest of them is kept.
    const bool oneTitleForManyPages = url.host().value_or(QString()).contains(QLatin1String("amazon"), Qt::CaseInsensitive);
    const auto [index, titled] = [&] {
        // Let go before the history is taken below: a copy still held would make the change copy
        // every entry.
        const VisitHistory::Loaded read = visits.read();
        const qsizetype found = indexOfAddress(read.entries, url);
        return std::pair(found, found >= 0 && read.entries[found].title == title);
    }();
    // A page visited again keeps its title: nothing to write, and nothing of a long history to copy.
    if ((index < 0 || titled) && !oneTitleForManyPages)
        return;
    // Taken rather than read: a change to the memo's own copy would copy every entry first.
    VisitHistory::Loaded history = visits.take();
    if (index >= 0) {
        history.setTitle(index, title);
        visits.write(history);
        const Navigation& navigation = history.entries[index].navigation;
        if (viewer)
            viewer->updateCurrentMedia(ContentViewerCurrentMedia{title, navigation.displayName(), navigation.url()},
                                       ContentViewerType::browser);
    }

    if (!oneTitleForManyPages)
        return;
    QList<qsizetype> sameTitle;
    for (qsizetype i = 0; i < history.entries.size(); ++i) {
        if (history.entries[i].title == title)
            sameTitle << i;
    }
    if (sameTitle.size() < 2)
        return;
    for (auto it = sameTitle.crbegin(); it != sameTitle.crend(); ++it) {
        if (*it != 0)
            history.removeAt(*it);
    }
    visits.write(history);
}

void BaseSiteService::deleteHistoryEntry(const HistoryEntry& entry)
{
    VisitHistory::Loaded history = m_history->read();
    const qsizetype index = indexOfAddress(history.entries, entry.navigation.url());
    if (index < 0)
        return;
    history.removeAt(index);
    m_history->write(history);
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceHistoryChange(), this);
}

void BaseSiteService::clearHistory()
{
    m_history->write({});
    platform::NotificationCenter::defaultCenter().post(NotificationName::siteServiceHistoryChange(), this);
}

void BaseSiteService::reset()
{
    m_selectedNavigation.reset();
    m_selectedNavigationFullURL.reset();
    m_history->write({});
}

namespace {

// Each address once, at its newest visit, newest first.
QVariantList mergedVisits(const QVariantList& moved, const QVariantList& earlier)
{
    const auto seconds = [](const QVariant& entry) { return entry.toMap().value(QStringLiteral("date")).toDouble(); };
    QVariantList all = moved + earlier;
    std::stable_sort(all.begin(), all.end(), [&](const QVariant& a, const QVariant& b) { return seconds(a) > seconds(b); });
    QVariantList merged;
    QSet<QString> seen;
    for (const QVariant& entry : std::as_const(all)) {
        const QString address =
            entry.toMap().value(QStringLiteral("navigation")).toMap().value(QStringLiteral("url")).toString();
        if (!address.isEmpty()) {
            if (seen.contains(address))
                continue;
            seen.insert(address);
        }
        merged.append(entry);
    }
    return merged;
}

struct WaitingMove {
    platform::UserDefaults* settings;
    platform::UserDefaults* history;
};

// Moves whose history has not reached its file yet; main thread only.
QList<WaitingMove>& waitingMoves()
{
    static QList<WaitingMove> moves;
    return moves;
}

void forgetHistoryIn(platform::UserDefaults& settings)
{
    settings.remove(historyEntriesKey);
    settings.remove(siteIdHistoryKey);
}

} // namespace

void VisitHistory::finishWaitingMoves()
{
    for (const WaitingMove& move : std::exchange(waitingMoves(), {})) {
        if (!move.history->synchronize())
            continue;
        forgetHistoryIn(*move.settings);
        move.settings->synchronize();
    }
}

void VisitHistory::moveOutOfSettings(platform::UserDefaults& settings, platform::UserDefaults& history,
                                     std::function<void(bool moved)> done)
{
    const bool entries = settings.contains(historyEntriesKey);
    const bool older = settings.contains(siteIdHistoryKey);
    if (!entries && !older) {
        if (done)
            done(true);
        return;
    }
    bool changed = false;
    if (entries) {
        const std::optional<QVariantList> moved = storedEntryForms(history.object(historyEntriesKey));
        const std::optional<QVariantList> earlier = storedEntryForms(settings.object(historyEntriesKey));
        if (moved && earlier) {
            // An earlier version ran again after the move and kept its visits in the settings.
            history.set(historyEntriesKey, mergedVisits(*moved, *earlier));
            changed = true;
        } else if (!moved) {
            history.set(historyEntriesKey, settings.object(historyEntriesKey));
            changed = true;
        }
    }
    if (older && !history.contains(historyEntriesKey) && !history.contains(siteIdHistoryKey)) {
        history.set(siteIdHistoryKey, settings.object(siteIdHistoryKey));
        changed = true;
    }
    const auto finish = [settings = &settings, historyFile = history.filePath(), done = std::move(done)](bool written) {
        waitingMoves().removeIf([settings](const WaitingMove& move) { return move.settings == settings; });
        if (!written) {
            platform::systemLog(
                QStringLiteral("[SiteService] could not move the history to %1; it stays in the settings").arg(historyFile));
        } else {
            forgetHistoryIn(*settings);
        }
        if (done)
            done(written);
    };
    if (changed) {
        waitingMoves().append(WaitingMove{&settings, &history});
        history.synchronizeInBackground(finish);
    } else {
        finish(true);
    }
}

VisitHistory::VisitHistory(platform::UserDefaults& defaults, std::shared_ptr<di::Resolver> resolver)
    : m_defaults(defaults), m_resolver(std::move(resolver)), m_memo(std::make_unique<Memo>())
{
}

VisitHistory::~VisitHistory()
{
    recordWaitingChanges();
}

VisitHistory::Loaded VisitHistory::read()
{
    recordWaitingChanges();
    if (const std::optional<QVariantList> stored = storedEntryForms(m_defaults.object(historyEntriesKey))) {
        const QVariantList& list = *stored;
        const bool useMemo = memoUsable();
        if (useMemo && !m_memo->stored.isEmpty() && list.isSharedWith(m_memo->stored))
            return m_memo->history;
        bool onItsOwn = true;
        Loaded history = *readForms(list, m_resolver.get(), onItsOwn);
        if (useMemo)
            *m_memo = onItsOwn ? Memo{list, history} : Memo{};
        return history;
    }

    // The history of older versions: site identifiers only.
    Loaded history;
    const QVariant older = m_defaults.object(siteIdHistoryKey);
    if (older.typeId() != QMetaType::QVariantList)
        return history;
    const QVariantList rawValues = older.toList();
    if (!std::all_of(rawValues.cbegin(), rawValues.cend(), [](const QVariant& v) { return v.typeId() == QMetaType::QString; }))
        return history;
    for (const QVariant& rawValue : rawValues) {
        const auto identifier = SiteIdentifier::fromRawValue(rawValue.toString());
        const auto address = identifier ? identifier->defaultURL(SiteURLLocalization::current(), *m_resolver) : std::nullopt;
        if (address)
            history.entries.append(HistoryEntry{Navigation::site(*address), std::nullopt, newIdentifier(), QString()});
    }
    for (const HistoryEntry& entry : history.entries)
        history.forms.append(entry.dictionary());
    return history;
}

std::optional<VisitHistory::Loaded> VisitHistory::readForms(const QVariantList& list, di::Resolver* resolver, bool& onItsOwn)
{
    Loaded history;
    history.entries.reserve(list.size());
    history.forms.reserve(list.size());
    NoServices none;
    onItsOwn = true;
    // An entry that does not read back is skipped; the others stay. One that needed more than
    // its own text is written back in full, as read, at the next save.
    for (const QVariant& element : list) {
        const bool elementOnItsOwn = readsOnItsOwn(element);
        onItsOwn = onItsOwn && elementOnItsOwn;
        if (!elementOnItsOwn && !resolver)
            return std::nullopt;
        if (auto entry = HistoryEntry::fromDictionary(element.toMap(), resolver ? *resolver : none)) {
            history.forms.append(elementOnItsOwn ? element : QVariant(entry->dictionary()));
            history.entries.append(std::move(*entry));
        }
    }
    return history;
}

VisitHistory::Loaded VisitHistory::take()
{
    Loaded history = read();
    *m_memo = Memo{};
    return history;
}

void VisitHistory::write(const Loaded& history)
{
    // What is written replaces the history, visits not yet recorded included.
    m_waitingChanges.clear();
    // The store writes a burst of saves once, off the main thread: the history can be large, and
    // recording a visit must not rewrite the file every time.
    m_defaults.set(historyEntriesKey, history.forms);
    if (!memoUsable())
        return;
    const bool onItsOwn = std::all_of(history.entries.cbegin(), history.entries.cend(),
                                      [](const HistoryEntry& entry) { return entry.navigation.asSite() != nullptr; });
    *m_memo = onItsOwn ? Memo{m_defaults.object(historyEntriesKey).toList(), history} : Memo{};
}

QList<HistoryEntry> VisitHistory::entries()
{
    QList<HistoryEntry> entries = read().entries;
    for (HistoryEntry& entry : entries)
        entry.uniqueIdentifier = newIdentifier();
    return entries;
}

QList<HistoryEntry> VisitHistory::firstEntries(qsizetype count)
{
    recordWaitingChanges();
    QList<HistoryEntry> first;
    if (const std::optional<QVariantList> list = storedEntryForms(m_defaults.object(historyEntriesKey))) {
        for (qsizetype index = 0; index < list->size() && first.size() < count; ++index) {
            if (auto entry = HistoryEntry::fromDictionary(list->at(index).toMap(), *m_resolver))
                first.append(std::move(*entry));
        }
    } else {
        // The history of older versions, carried over as read() does.
        first = read().entries.mid(0, count);
    }
    for (HistoryEntry& entry : first)
        entry.uniqueIdentifier = newIdentifier();
    return first;
}

void VisitHistory::save(const QList<HistoryEntry>& entries)
{
    Loaded history;
    history.entries = entries;
    history.forms.reserve(entries.size());
    for (const HistoryEntry& entry : entries)
        history.forms.append(entry.dictionary());
    write(history);
}

void VisitHistory::add(const platform::Url& url, const QDateTime& now)
{
    whenRead([url, now](VisitHistory& history) { history.record(url, now); });
}

void VisitHistory::whenRead(std::function<void(VisitHistory&)> change)
{
    // The first page of a start is visited, and titled, while a long history may still be being
    // read: the change waits for the file, not the page for it.
    if (!m_defaults.isLoaded() && memoUsable()) {
        m_waitingChanges.append(std::move(change));
        if (m_waitingChanges.size() == 1) {
            m_defaults.whenLoaded([weakSelf = std::weak_ptr<VisitHistory*>(m_self)] {
                if (const std::shared_ptr<VisitHistory*> self = weakSelf.lock())
                    (*self)->readAheadThenRecordWaitingChanges();
            });
        }
        return;
    }
    recordWaitingChanges();
    change(*this);
}

void VisitHistory::readAheadThenRecordWaitingChanges()
{
    // Reading a long history's entries would hold the main thread for a frame or many (a quarter
    // of a second at 100,000 visits); the waiting visit then only finds its place and writes.
    const std::optional<QVariantList> stored = storedEntryForms(m_defaults.object(historyEntriesKey));
    if (!stored || stored->isEmpty() || !memoUsable()) {
        recordWaitingChanges();
        return;
    }
    platform::BackgroundQueue::async([list = *stored, weakSelf = std::weak_ptr<VisitHistory*>(m_self)] {
        bool onItsOwn = true;
        std::optional<Loaded> read = readForms(list, nullptr, onItsOwn);
        platform::MainQueue::async([list, read = std::move(read), weakSelf]() mutable {
            const std::shared_ptr<VisitHistory*> self = weakSelf.lock();
            if (!self)
                return;
            VisitHistory& history = **self;
            // Kept only while the store still holds that very list: a change made meanwhile
            // (a clear, a save) is newer than what was read here.
            const std::optional<QVariantList> now = storedEntryForms(history.m_defaults.object(historyEntriesKey));
            if (read && now && now->isSharedWith(list))
                *history.m_memo = Memo{list, std::move(*read)};
            history.recordWaitingChanges();
        });
    });
}

void VisitHistory::recordWaitingChanges()
{
    // Taken first: a change reads the history, which comes back here.
    const QList<std::function<void(VisitHistory&)>> waiting = std::exchange(m_waitingChanges, {});
    for (const std::function<void(VisitHistory&)>& change : waiting)
        change(*this);
}

void VisitHistory::record(const platform::Url& url, const QDateTime& now)
{
    Loaded history = take();
    QString title;
    const qsizetype index = indexOfAddress(history.entries, url);
    if (index >= 0) {
        title = history.entries[index].title;
        history.removeAt(index);
    }
    history.prepend(HistoryEntry{Navigation::site(url), now, newIdentifier(), title});
    write(history);
}

VisitHistory& BaseSiteService::standardHistory()
{
    return *sharedStandardHistory();
}

QString BaseSiteService::historyFilePath()
{
    QString path = platform::UserDefaults::standardFilePath();
    path.chop(QStringLiteral(".plist").size());
    return path + QStringLiteral(".history.plist");
}

void BaseSiteService::readStandardHistoryInBackground()
{
    historyLoadsInBackground() = true;
}

void BaseSiteService::whenStandardHistoryRead(std::function<void()> read)
{
    standardHistory().whenRead([read = std::move(read)](VisitHistory&) { read(); });
}

QList<HistoryEntry> BaseSiteService::loadHistoryEntries(platform::UserDefaults& defaults, di::Resolver& resolver)
{
    return VisitHistory(historyStoreOf(defaults), borrowed(resolver)).entries();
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
    return VisitHistory(historyStoreOf(defaults), borrowed(resolver)).firstEntries(count);
}

void BaseSiteService::saveHistoryEntries(const QList<HistoryEntry>& entries, platform::UserDefaults& defaults)
{
    QVariantList list;
    list.reserve(entries.size());
    for (const HistoryEntry& entry : entries)
        list.append(entry.dictionary());
    historyStoreOf(defaults).set(historyEntriesKey, list);
}

void BaseSiteService::saveHistoryEntries(const QList<HistoryEntry>& entries)
{
    standardHistory().save(entries);
}

void BaseSiteService::addToHistory(const platform::Url& url, platform::UserDefaults& defaults, di::Resolver& resolver,
                                   const QDateTime& now)
{
    VisitHistory(historyStoreOf(defaults), borrowed(resolver)).add(url, now);
}

void BaseSiteService::addToHistory(const platform::Url& url)
{
    standardHistory().add(url);
}

} // namespace lumivast
