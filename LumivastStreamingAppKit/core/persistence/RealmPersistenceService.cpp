/*
 * Holds the channels and saved media items in memory and passes their changes to a
 * PersistenceStore, which does the disk work on its own thread. A change raises m_generation and
 * sends the whole lists under that number; the store's reports return over the main queue to
 * takeStoreReport(), which adopts the file's lists once, advances m_storedGeneration and runs
 * waiting callbacks. The channel rows are the source and m_channels is rebuilt from them, so
 * records with unreadable addresses survive. Changes made before the file was read are only
 * flagged, then merged over its lists. At quit, settleBeforeQuitting() and finishStoring() fall
 * back on a side file when a write does not go through.
 */
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <mutex>

namespace lumivast {

namespace {

void printError(const QString& prefix, const QString& message)
{
    platform::standardOutput(prefix + QLatin1Char(' ') + message);
}

// A row whose address cannot be read back gives no channel; the caller leaves it out of the
// visible list while the row itself stays stored.
std::optional<Channel> channelFromRow(const StoredChannelRow& row)
{
    std::optional<ChannelURL> channelURL = channelURLFromStoredString(row.urlString);
    if (!channelURL)
        return std::nullopt;
    Channel channel;
    // The row's index is 64 bits wide and the channel's is an int. With a 32-bit int, a stored
    // 3000000000 becomes 2147483647 instead of wrapping to a negative place.
    channel.index = int(std::clamp<qint64>(row.index, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    channel.iconImage = row.iconImageData;
    channel.id = uuidFromText(row.id);
    channel.name = row.name;
    channel.channelURL = std::move(*channelURL);
    return channel;
}

StoredChannelRow rowFromChannel(const Channel& channel)
{
    return {uuidText(channel.id), channel.name, channel.index, storedURLString(channel.channelURL).value_or(QString()),
            channel.iconImage};
}

// Every row is found by the upper-case text of its id. The store gives the file's ids that form,
// but a side file is read as anything a file may hold: an id in another form gets the canonical
// text, one that is no UUID (or clashes) an id of its own that stays, so that its channel keeps one
// id from one change to the next.
void canonicalizeIds(QList<StoredChannelRow>& rows)
{
    QSet<QString> taken;
    for (StoredChannelRow& row : rows) {
        const std::optional<QUuid> uuid = parsedUuid(row.id);
        QString canonical = uuid ? uuidText(*uuid) : QString();
        // The first row with an id keeps it and later ones get fresh ids. Two rows holding the
        // same UUID, one in lower case and one in upper case, count as a clash because they are
        // compared in canonical form.
        if (canonical.isEmpty() || taken.contains(canonical))
            canonical = uuidText(QUuid::createUuid());
        row.id = canonical;
        taken.insert(canonical);
    }
}

// Holds at most one store that was opened before its service exists. The mutex covers the pointer
// while it is filled or taken.
struct StoresOpenedAhead {
    std::mutex mutex;
    std::shared_ptr<PersistenceStore> store;
};

StoresOpenedAhead& storesOpenedAhead()
{
    // Built on first use; the language makes that first construction safe between threads.
    static StoresOpenedAhead ahead;
    return ahead;
}

std::shared_ptr<PersistenceStore> takeOrOpenStore(const QString& path, PersistenceStore::Timing timing,
                                                   UnsavedFilePlaces unsavedPlaces)
{
    {
        StoresOpenedAhead& ahead = storesOpenedAhead();
        const std::lock_guard lock(ahead.mutex);
        // Taking the store empties the slot, so two services never share one opened ahead. A store
        // taken this way keeps the timing and fallback places it was made with; the arguments
        // given here serve only a newly made one.
        if (ahead.store && ahead.store->path() == path)
            return std::exchange(ahead.store, nullptr);
    }
    return std::make_shared<PersistenceStore>(path, timing, std::move(unsavedPlaces));
}

// How long quitting waits for a side file to be written.
constexpr std::chrono::milliseconds kKeepWait{5000};

} // namespace

// Main thread only.
static QList<RealmPersistenceService*>& livingServices()
{
    // Constructors add to this list and destructors remove from it, so membership is the test of
    // whether a raw service pointer may still be used.
    static QList<RealmPersistenceService*> services;
    return services;
}

// The main-thread side of the store's reports: it outlives the service for as long as a
// report is on its way, and then finds no service to hand it to.
struct RealmPersistenceService::Inbox {
    // Cleared by the service's destructor; a report delivered after that finds null and is
    // dropped.
    RealmPersistenceService* service = nullptr;
};

QString RealmPersistenceService::defaultDatabasePath()
{
    static const QString path = [] {
        QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (dataFolder.isEmpty())
            dataFolder = QDir::homePath() + QStringLiteral("/.local/share");
        return dataFolder + QStringLiteral("/Lumivast/Lumivast Streaming/default.realm");
    }();
    return path;
}

RealmPersistenceService::RealmPersistenceService() : RealmPersistenceService(defaultDatabasePath()) {}

std::shared_future<void> RealmPersistenceService::openDatabaseAhead(const QString& databasePath)
{
    StoresOpenedAhead& ahead = storesOpenedAhead();
    const std::lock_guard lock(ahead.mutex);
    // While a store waits to be taken, a further call opens nothing and returns that store's
    // future.
    if (!ahead.store)
        ahead.store = std::make_shared<PersistenceStore>(databasePath);
    return ahead.store->loaded();
}

RealmPersistenceService::RealmPersistenceService(const QString& databasePath, SiteImageProvider siteImages, Clock now,
                                                 PersistenceStore::Timing timing, UnsavedFilePlaces unsavedPlaces)
    : m_store(takeOrOpenStore(databasePath, timing, std::move(unsavedPlaces))),
      m_inbox(std::make_shared<Inbox>(Inbox{this})),
      m_siteImages(std::move(siteImages)),
      m_now(std::move(now))
{
    platform::startTrace::markFirst("channel service made");
    livingServices().append(this);
    // The store calls this on its own thread, so the work hops to the main queue. Only a weak
    // pointer travels along, and it is locked on the main thread, where the service is also
    // destroyed; the service therefore cannot vanish between the check and the call.
    m_store->setNotify([inbox = std::weak_ptr<Inbox>(m_inbox)] {
        platform::MainQueue::async([inbox] {
            if (const std::shared_ptr<Inbox> target = inbox.lock(); target && target->service)
                target->service->takeStoreReport();
        });
    });
    // Lists read already (the store opened ahead) are there at once; others are sent when they
    // come. Only a caller that asks for it waits for them.
    if (timing.firstReadWait > std::chrono::milliseconds(0))
        m_store->waitForFirstOpening(timing.firstReadWait);
    // Picks up whatever entered the outbox before the notify function was set, such as the lists
    // of a store opened ahead.
    takeStoreReport();
}

RealmPersistenceService::~RealmPersistenceService()
{
    // The lists read while the service goes are no one's: whoever waited for them would find a
    // service half gone (its owner may be the one dropping it).
    m_waitingForLists.clear();
    // Storing comes before the service leaves the living list, since callbacks run from here use
    // that list to tell whether the service still exists. The inbox is cleared last, which cuts
    // off reports still queued.
    finishStoring(lastWriteWait);
    livingServices().removeOne(this);
    m_inbox->service = nullptr;
}

void RealmPersistenceService::storeEveryChangeBeforeQuitting(std::chrono::milliseconds wait)
{
    for (RealmPersistenceService* service : std::as_const(livingServices()))
        service->finishStoring(wait);
}

bool RealmPersistenceService::hasUnstoredChanges() const
{
    // After loading the two counts decide: stored 5 against current 7 means two changes are not in
    // the file yet. Before loading the counts say nothing about the file, so the flag answers
    // instead.
    return m_loaded ? m_storedGeneration < m_generation : m_changedBeforeLoading;
}

bool RealmPersistenceService::anyUnstoredChanges()
{
    // A report taken in may tell observers, who may make or drop a service.
    const QList<RealmPersistenceService*> services = livingServices();
    // The search runs over a copy, and each pointer is checked against the living list before it
    // is used, because an earlier service's report may have led to its destruction. It stops at
    // the first service with unstored changes, so later ones may not have taken their reports.
    return std::any_of(services.cbegin(), services.cend(), [](RealmPersistenceService* service) {
        if (!livingServices().contains(service))
            return false;
        service->takeStoreReport();
        return service->hasUnstoredChanges();
    });
}

void RealmPersistenceService::storeNow()
{
    // Before loading nothing is written: the session's lists alone would stand in for the file's
    // unknown content. When the counts are equal there is nothing to send.
    if (m_loaded && m_storedGeneration < m_generation)
        m_store->write(currentLists(), m_generation);
}

void RealmPersistenceService::keepForNextStart(std::function<void(const PersistenceStore::KeptAside&)> done)
{
    // The report comes first, as it may bring the file's lists and so decide between keeping whole
    // lists and keeping changes to merge. The callback is then registered under the current
    // generation before the store is asked.
    takeStoreReport();
    m_keepCallbacks.append({m_generation, std::move(done)});
    m_store->keepAside(currentLists(), !m_loaded, m_generation);
}

namespace {

// One service's part in settling before a quit.
struct SettlingService {
    std::weak_ptr<void> inbox;
    RealmPersistenceService* service = nullptr;
    // Set when the service's completion reports success; from then on the part needs no side file.
    bool stored = false;
    // Set once a side file was asked for, so that a failure and the patience timer do not both
    // ask.
    bool keeping = false;
    // Empty until the store has answered. An answer without a path means that no place could take
    // the lists.
    std::optional<PersistenceStore::KeptAside> kept;
    QString cause;

    // Either sign is enough. A new service could get the old one's address, which the expired
    // inbox reveals; and a report in delivery can hold the inbox a moment longer than the service
    // lives, which the list reveals.
    bool gone() const { return inbox.expired() || !livingServices().contains(service); }
};

// The state shared by the callbacks and timers of one quit attempt, which keep it alive through
// shared pointers. The answer is given once; storedLater runs at most once, and only if the
// changes reach the file after an answer that they had not.
struct Settling {
    QList<std::shared_ptr<SettlingService>> services;
    std::function<void(const RealmPersistenceService::UnstoredAtQuit&)> answer;
    std::function<void()> storedLater;
    bool answered = false;
    // Set by the last timer; a part with no answer from the store then counts as not kept instead
    // of being waited for.
    bool givenUp = false;

    void keep(const std::shared_ptr<Settling>& self, const std::shared_ptr<SettlingService>& part)
    {
        if (part->keeping || part->stored || part->gone())
            return;
        // Set before the call, because keepForNextStart() takes a report first, and a failure in
        // that report can lead straight back here.
        part->keeping = true;
        part->service->keepForNextStart([self, part](const PersistenceStore::KeptAside& kept) {
            part->kept = kept;
            self->reconsider();
        });
    }

    void reconsider()
    {
        const auto done = [](const std::shared_ptr<SettlingService>& part) { return part->stored || part->gone(); };
        // A service that is gone counts as done, since its destructor has dealt with its own
        // changes. An empty list is done as well, which gives the immediate answer when nothing
        // was unstored.
        if (std::all_of(services.cbegin(), services.cend(), done)) {
            if (!answered) {
                answered = true;
                answer({});
            } else if (storedLater) {
                // Emptied before it is called, so a later pass cannot run it again.
                std::exchange(storedLater, nullptr)();
            }
            return;
        }
        if (answered)
            return;
        const auto decided = [&done](const std::shared_ptr<SettlingService>& part) { return done(part) || part->kept; };
        // Until time is up, the answer waits for each part to be stored, gone, or answered by the
        // store about its side file.
        if (!givenUp && !std::all_of(services.cbegin(), services.cend(), decided))
            return;
        answered = true;
        RealmPersistenceService::UnstoredAtQuit result;
        result.stored = false;
        bool everyKept = true;
        for (const std::shared_ptr<SettlingService>& part : std::as_const(services)) {
            if (done(part))
                continue;
            // With several services in trouble, the first known cause is the one reported.
            if (result.cause.isEmpty())
                result.cause = part->cause;
            if (part->kept && part->kept->path) {
                if (!result.keptIn)
                    result.keptIn = part->kept->path;
            } else {
                everyKept = false;
            }
        }
        // A place is named only if the lists of each unsettled service were kept. With one service
        // kept and another not, naming the first one's file would suggest that nothing is lost.
        if (!everyKept)
            result.keptIn.reset();
        answer(result);
    }
};

} // namespace

// Tries an immediate write, then a side file on failure or when patience runs out, and gives up
// kKeepWait later. With a patience of 2000 ms, side files are asked for at 2 s at the latest and
// the answer comes by about 7 s. The answer may also arrive before this call returns.
void RealmPersistenceService::settleBeforeQuitting(std::chrono::milliseconds patience,
                                                   std::function<void(const UnstoredAtQuit&)> answer,
                                                   std::function<void()> storedLater)
{
    auto settling = std::make_shared<Settling>();
    settling->answer = std::move(answer);
    settling->storedLater = std::move(storedLater);
    const QList<RealmPersistenceService*> services = livingServices();
    for (RealmPersistenceService* service : services) {
        // Taking one service's report can run observers that drop another, so the copied pointers
        // are checked again on each round.
        if (!livingServices().contains(service))
            continue;
        service->takeStoreReport();
        if (!service->hasUnstoredChanges())
            continue;
        auto part = std::make_shared<SettlingService>();
        part->inbox = service->m_inbox;
        part->service = service;
        settling->services.append(part);
    }
    for (const std::shared_ptr<SettlingService>& part : std::as_const(settling->services)) {
        // The parts are all listed before the first callback is registered; otherwise an early
        // callback could find a half-filled list settled and answer too soon.
        part->service->storeNow();
        // A failure already standing calls back at once, so keeping begins without waiting for the
        // patience to run out. The completion stays registered after a failure and can run again,
        // ending with the success that may trigger storedLater.
        part->service->whenStored([settling, part](const std::optional<QString>& failure) {
            if (part->gone())
                return;
            if (!failure) {
                part->stored = true;
                settling->reconsider();
                return;
            }
            part->cause = part->service->m_failureCause;
            settling->keep(settling, part);
        });
    }
    if (settling->services.isEmpty() || settling->answered) {
        settling->reconsider();
        return;
    }
    // A write that neither goes through nor fails in time (a disk that hangs) is kept aside
    // meanwhile; a side file that does not come either is given up on.
    platform::MainQueue::asyncAfter(double(patience.count()) / 1000.0, [settling] {
        // Parts already stored, being kept or gone are skipped by keep() itself.
        for (const std::shared_ptr<SettlingService>& part : std::as_const(settling->services))
            settling->keep(settling, part);
    });
    platform::MainQueue::asyncAfter(double((patience + kKeepWait).count()) / 1000.0, [settling] {
        settling->givenUp = true;
        settling->reconsider();
    });
}

void RealmPersistenceService::finishStoring(std::chrono::milliseconds wait)
{
    // Brings the counts up to date first, so that a write which has just gone through is not
    // waited for or kept aside.
    takeStoreReport();
    // Once kept, the same lists are not kept a second time.
    if (m_finished && m_changesAtFinish == m_generation)
        return;
    m_finished = true;
    // Remembers which changes were dealt with. The destructor after a quit then returns early,
    // while a change made in between raises the generation and is handled afresh.
    m_changesAtFinish = m_generation;
    if (!hasUnstoredChanges())
        return;
    // Lists that were never read cannot be written, and a wait of zero allows no write attempt;
    // both go directly to the side file.
    if (m_loaded && wait > std::chrono::milliseconds(0) && waitUntilStored(wait))
        return;
    m_store->keepAside(currentLists(), !m_loaded, m_generation);
    // The store says where they went, or why nowhere.
    const bool kept = m_store->waitForKeptAside(m_generation, kKeepWait);
    // Prints the store's lines about the side file and runs the callbacks waiting for it, which
    // the main queue may no longer get to do.
    takeStoreReport();
    if (!kept)
        platform::standardOutput(QStringLiteral("The latest changes to channels and saved media could not be stored, nor kept "
                                                "for the next start in time."));
}

bool RealmPersistenceService::waitUntilStored(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    takeStoreReport();
    while (!m_loaded && !deadline.hasExpired()) {
        // Waits in short slices so that reports of a failing opening are taken meanwhile. With 120
        // ms left and no lists coming, the waits are about 50, 50 and 20 ms.
        m_store->loaded().wait_for(std::min(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)),
                                            std::chrono::milliseconds(50)));
        takeStoreReport();
    }
    if (!m_loaded)
        return false;
    // A new write is tried at once, whatever pause the last failure began.
    storeNow();
    // The store's wait also ends when an attempt fails, so the loop goes on through the retries
    // until the generation is stored or the deadline passes.
    while (m_storedGeneration < m_generation && !deadline.hasExpired()) {
        m_store->waitForGeneration(m_generation, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        takeStoreReport();
    }
    return m_storedGeneration >= m_generation;
}

// Handles one batch from the store in a fixed order: messages, the file's lists, finished writes,
// finished keepings, then the end of an old failure before the start of a new one. Callbacks may
// come back in here, so the report is held locally and waiting callbacks are moved out of their
// lists before they run.
void RealmPersistenceService::takeStoreReport()
{
    PersistenceStore::Report report = m_store->takeReport();
    for (const QString& line : std::as_const(report.lines))
        platform::standardOutput(line);
    for (const QString& notice : std::as_const(report.notices))
        postFailure(notice, false);
    if (report.loaded && !m_loaded) {
        const bool sessionChanges = m_changedBeforeLoading;
        // Changes made before the reading are laid over the file's lists, so neither side is lost.
        const StoredLists lists = sessionChanges ? mergedOver(*report.loaded, currentLists()) : *report.loaded;
        adopt(lists);
        // Set before observers and waiting callbacks run, so that a change they make is written
        // instead of only being flagged.
        m_loaded = true;
        platform::startTrace::markFirst("channel lists taken by the window");
        // Changes of earlier runs are in the lists, not yet in the file.
        bool changedHere = sessionChanges || report.loadedFromSideFiles;
        if (m_defaultChannelsOnceLoaded && m_channels.isEmpty()) {
            // The request is cleared as it is used. The rows are added directly, not through
            // appendChannels(), so that merged changes and default channels share the single write
            // and the single sending below.
            const auto asked = *std::exchange(m_defaultChannelsOnceLoaded, std::nullopt);
            const QList<Channel> channels = std::holds_alternative<QList<Channel>>(asked)
                ? std::get<QList<Channel>>(asked)
                : defaultChannels(std::get<QList<SiteIdentifier>>(asked));
            for (const Channel& channel : channels)
                appendChannelRow(m_channelRows, rowFromChannel(channel));
            readChannelRows();
            changedHere = changedHere || !channels.isEmpty();
        }
        // Side files' changes do not raise the count themselves, so without this step the lists
        // would pass for stored. After two early changes the generation goes from 2 to 3 and stays
        // ahead of the stored one until the write is reported; with nothing changed, the two are
        // made equal.
        if (changedHere)
            ++m_generation;
        else
            m_storedGeneration = m_generation;
        if (changedHere)
            m_store->write(currentLists(), m_generation);
        sendChannels();
        sendSavedMediaItems();
        // One may change the lists, and with them add another.
        while (!m_waitingForLists.isEmpty())
            m_waitingForLists.takeFirst()();
    }
    // The stored generation only rises here, so an older report cannot make stored changes look
    // unstored.
    if (report.storedGeneration)
        m_storedGeneration = std::max(m_storedGeneration, *report.storedGeneration);
    // Before loading, equal counts prove nothing, so completions wait for the lists as well.
    if (m_loaded) {
        // Finished completions are taken out first because one may call whenStored(), and an
        // append during the loop would invalidate its iterator. With generation 5 stored, those
        // tagged 4 and 5 run and one tagged 6 stays.
        QList<std::pair<quint64, StoreCompletion>> done;
        for (auto it = m_completions.begin(); it != m_completions.end();) {
            if (it->first <= m_storedGeneration) {
                done.append(std::move(*it));
                it = m_completions.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [generation, completion] : std::as_const(done))
            completion(std::nullopt);
    }
    if (!report.failureCause.isEmpty())
        m_failureCause = report.failureCause;
    if (report.keptAside) {
        const PersistenceStore::KeptAside kept = *report.keptAside;
        QList<std::function<void(const PersistenceStore::KeptAside&)>> done;
        for (auto it = m_keepCallbacks.begin(); it != m_keepCallbacks.end();) {
            // A later keeping includes the earlier changes, so one done for generation 8 also
            // answers a callback tagged 7.
            if (it->first <= kept.generation) {
                done.append(std::move(it->second));
                it = m_keepCallbacks.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& callback : std::as_const(done))
            callback(kept);
    }
    // Observers get the old message again, marked as cleared, so they can tell which failure is
    // over. Forgetting it here lets the same failure be posted anew if it returns.
    if (report.failureCleared && m_failure) {
        const QString message = *std::exchange(m_failure, std::nullopt);
        postFailure(message, true);
    }
    // Retries that fail with the same message are posted once; a different message is posted and
    // passed to the completions again.
    if (report.failure && report.failure != m_failure) {
        m_failure = report.failure;
        postFailure(*m_failure, false);
        tellCompletions(m_failure);
    }
}

void RealmPersistenceService::postFailure(const QString& message, bool cleared)
{
    platform::NotificationCenter::defaultCenter().post(platform::StorageFailure::notificationName(), this,
                                                       platform::StorageFailure::userInfo(storeName(), message, cleared));
}

// The completions stay registered after hearing of a failure; they are removed only when their
// generation is stored. One completion can thus hear several failures and then a success.
void RealmPersistenceService::tellCompletions(const std::optional<QString>& failure)
{
    // A completion may add another one.
    const QList<std::pair<quint64, StoreCompletion>> completions = m_completions;
    for (const auto& [generation, completion] : completions)
        completion(failure);
}

void RealmPersistenceService::whenStored(StoreCompletion completion)
{
    if (m_loaded && m_storedGeneration >= m_generation) {
        completion(std::nullopt);
        return;
    }
    // Registered even when a failure stands: the caller hears of the failure now and of the
    // success once a retry goes through.
    m_completions.append({m_generation, completion});
    if (m_failure)
        completion(m_failure);
}

// Runs at once when the lists are there, otherwise when they arrive. If the service is destroyed
// first, the function is dropped without being called.
void RealmPersistenceService::whenListsRead(std::function<void()> then)
{
    if (m_loaded)
        then();
    else
        m_waitingForLists.append(std::move(then));
}

// Replaces the lists without counting a change or telling observers; the caller does both. Ids are
// settled before sorting, so of two rows with one id the earlier in the given order keeps it.
void RealmPersistenceService::adopt(const StoredLists& lists)
{
    m_channelRows = lists.channels;
    canonicalizeIds(m_channelRows);
    sortChannelRowsByIndex(m_channelRows);
    readChannelRows();
    m_savedEntries.clear();
    for (const StoredMediaItemRow& row : lists.mediaItems)
        m_savedEntries.append({{row.id, row.title, platform::Url::fromString(row.posterUrlString)}, row.dateSaved});
}

// Builds the full lists each time, with the channel rows as stored, including those that give no
// channel. The store works out which rows differ from the file.
StoredLists RealmPersistenceService::currentLists() const
{
    StoredLists lists;
    lists.channels = m_channelRows;
    for (const SavedEntry& entry : m_savedEntries)
        lists.mediaItems.append({entry.item.id, entry.item.title,
                                 entry.item.posterURL ? entry.item.posterURL->absoluteString() : QString(), entry.dateSaved});
    return lists;
}

// The count rises before the write, so the lists travel under their own number. Observers are told
// last: a change they make in response gets a higher generation and reaches the store after this
// one.
void RealmPersistenceService::changed(bool channels, bool savedItems)
{
    ++m_generation;
    if (m_loaded)
        m_store->write(currentLists(), m_generation);
    else
        m_changedBeforeLoading = true;
    if (channels)
        sendChannels();
    if (savedItems)
        sendSavedMediaItems();
}

void RealmPersistenceService::sendChannels()
{
    sendChannelChange(m_channels);
}

void RealmPersistenceService::sendSavedMediaItems()
{
    sendSavedMediaItemChange(getSavedMediaItems());
}

void RealmPersistenceService::getChannels(const std::function<void(const QList<Channel>&)>& callback) const
{
    callback(m_channels);
}

QList<Channel> RealmPersistenceService::getChannels() const
{
    return m_channels;
}

void RealmPersistenceService::readChannelRows()
{
    m_channels.clear();
    for (const StoredChannelRow& row : std::as_const(m_channelRows)) {
        // The channel carries the index its record holds, which a record the program cannot read
        // before it makes larger than the channel's place in the list.
        if (std::optional<Channel> channel = channelFromRow(row))
            m_channels.append(std::move(*channel));
    }
}

// Compares text, which works because adopt() and rowFromChannel() both put ids in the form
// uuidText() gives. Returns -1 when there is no such row.
qsizetype RealmPersistenceService::rowOf(const QUuid& id) const
{
    const QString text = uuidText(id);
    const auto found = std::find_if(m_channelRows.cbegin(), m_channelRows.cend(),
                                    [&](const StoredChannelRow& row) { return row.id == text; });
    return found == m_channelRows.cend() ? -1 : found - m_channelRows.cbegin();
}

void RealmPersistenceService::appendChannels(const QList<Channel>& channels)
{
    for (const Channel& channel : channels)
        appendChannelRow(m_channelRows, rowFromChannel(channel));
    readChannelRows();
    changed(true, false);
}

QList<Channel> RealmPersistenceService::defaultChannels(const QList<SiteIdentifier>& sites) const
{
    QList<Channel> channels;
    for (const SiteIdentifier& site : sites) {
        // A site without a default address gets no channel, so the result may be shorter than the
        // list of sites, or empty.
        if (std::optional<platform::Url> address = site.defaultURL())
            channels.append(defaultChannel(site, std::move(*address), m_siteImages));
    }
    return channels;
}

void RealmPersistenceService::save(const Channel& channel)
{
    if (!storedURLString(channel.channelURL)) {
        printError(QStringLiteral("Error saving channel:"), QStringLiteral("The channel's address forms no URL."));
        // A refused save still sends the unchanged list, so observers that already show the new
        // channel return to what is held.
        sendChannels();
        return;
    }
    // A channel whose id is already stored is an error, never a silent overwrite.
    if (rowOf(channel.id) >= 0) {
        printError(QStringLiteral("Error saving channel:"), QStringLiteral("UNIQUE constraint failed: RealmChannel.id"));
        sendChannels();
        return;
    }
    appendChannels({channel});
}

void RealmPersistenceService::add(const CustomChannelData& customChannelData)
{
    // The id is freshly made, so the duplicate check of save() is not needed here.
    appendChannels({{0, iconImageData(customChannelData.iconImage), QUuid::createUuid(), customChannelData.name,
                     ChannelURL::custom(customChannelData.url)}});
}

void RealmPersistenceService::deleteChannel(const Channel& channel)
{
    const qsizetype found = rowOf(channel.id);
    if (found < 0)
        return;
    const qint64 deletedIndex = m_channelRows.takeAt(found).index;
    const qsizetype remaining = m_channelRows.size();
    // The rows from the deleted one's place on close up; those before it keep what they hold. A
    // single remaining channel is renumbered too, so that it holds no index that the next saved
    // channel would share.
    const qsizetype from = remaining == 1 ? 0 : std::clamp<qint64>(deletedIndex, 0, std::max<qsizetype>(remaining - 1, 0));
    // Deleting index 1 from 0, 1, 2, 3 leaves three rows, and positions 1 and 2 are renumbered 1
    // and 2. A deleted index of 9 with three rows left is clamped to 2, so only the last is
    // renumbered. With no rows left the loop does not run.
    for (qsizetype position = from; position < remaining; ++position)
        m_channelRows[position].index = position;
    sortChannelRowsByIndex(m_channelRows);
    readChannelRows();
    changed(true, false);
}

void RealmPersistenceService::move(const Channel& channel, int to)
{
    // Positions count every record of the file, in its order; the channel's index is its position.
    const qsizetype count = m_channelRows.size();
    const int from = channel.index;
    // The row is found by the channel's index and not by its id, so the channel must come from the
    // current list. A place outside the list leaves the order as it is and sends nothing.
    if (to < 0 || to >= count || from < 0 || from >= count)
        return;
    // Moving from 1 to 3 turns A B C D into A C D B; positions 1 to 3 are then renumbered and A is
    // left alone.
    m_channelRows.move(from, to);
    // Only the records between the two places change; the others keep what they hold.
    for (qsizetype position = std::min(from, to); position <= std::max(from, to); ++position)
        m_channelRows[position].index = position;
    sortChannelRowsByIndex(m_channelRows);
    readChannelRows();
    changed(true, false);
}

void RealmPersistenceService::update(const Channel& channel, const CustomChannelData& data)
{
    const qsizetype found = rowOf(channel.id);
    if (found < 0)
        return;
    StoredChannelRow& row = m_channelRows[found];
    row.name = data.name;
    // An address with no stored form is kept as its plain text, so what the user entered is not
    // lost.
    row.urlString = storedURLString(ChannelURL::custom(data.url)).value_or(data.url.absoluteString());
    // Without a new image the stored icon stays.
    if (data.iconImage)
        row.iconImageData = iconImageData(data.iconImage);
    readChannelRows();
    changed(true, false);
}

std::optional<Channel> RealmPersistenceService::channel(const platform::Url& url) const
{
    return channelMatchingSite(url, m_channels);
}

void RealmPersistenceService::addChannels(const QList<SiteIdentifier>& sites)
{
    if (sites.isEmpty() || !m_channels.isEmpty())
        return;
    // Before the file is read, its list is unknown: the default channels come only if it is empty.
    if (!m_loaded) {
        // Only the request is remembered, and a later one replaces it. takeStoreReport() builds
        // the channels if no readable channel came with the file.
        m_defaultChannelsOnceLoaded = sites;
        return;
    }
    const QList<Channel> channels = defaultChannels(sites);
    // All in one transaction: an interrupted first start must not leave a partial default list
    // that, being non-empty, would never be completed.
    if (!channels.isEmpty())
        appendChannels(channels);
}

PersistenceService::ChannelMaker RealmPersistenceService::defaultChannelMaker() const
{
    // Captures a copy of the image provider and not the service, so the maker can be used after
    // the service is gone.
    return [siteImages = m_siteImages](const SiteIdentifier& site, const platform::Url& address) {
        return defaultChannel(site, address, siteImages);
    };
}

void RealmPersistenceService::addMadeChannels(const QList<Channel>& channels)
{
    // Follows the same rule as addChannels(): ready-made channels are taken only while the list is
    // empty, and before loading they wait in the same place as a remembered list of sites.
    if (channels.isEmpty() || !m_channels.isEmpty())
        return;
    if (!m_loaded) {
        m_defaultChannelsOnceLoaded = channels;
        return;
    }
    appendChannels(channels);
}

void RealmPersistenceService::deleteSavedMediaItem(const SavedMediaItem& savedMediaItem)
{
    const auto found = std::find_if(m_savedEntries.begin(), m_savedEntries.end(),
                                    [&](const SavedEntry& entry) { return entry.item.id == savedMediaItem.id; });
    // An unknown id changes nothing, so the generation stays and no write is sent.
    if (found == m_savedEntries.end())
        return;
    m_savedEntries.erase(found);
    changed(false, true);
}

void RealmPersistenceService::toggleSaved(const SavedMediaItem& savedMediaItem)
{
    if (isMediaItemSaved(savedMediaItem.id)) {
        deleteSavedMediaItem(savedMediaItem);
    } else {
        const SavedEntry entry{savedMediaItem, m_now().toMSecsSinceEpoch()};
        // Newest first; of equal dates the later saved first.
        const auto position = std::find_if(m_savedEntries.begin(), m_savedEntries.end(),
                                           [&](const SavedEntry& other) { return other.dateSaved <= entry.dateSaved; });
        // With dates 300, 200, 100, a new entry dated 200 goes before the existing 200. The search
        // stops at the first entry that is not newer, so it relies on the list already being
        // newest first.
        m_savedEntries.insert(position, entry);
        // Does the counting and writing of changed() without its sending, which follows at the end
        // of the method.
        ++m_generation;
        if (m_loaded)
            m_store->write(currentLists(), m_generation);
        else
            m_changedBeforeLoading = true;
    }
    sendSavedMediaItems();
}

void RealmPersistenceService::getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const
{
    callback(getSavedMediaItems());
}

bool RealmPersistenceService::isMediaItemSaved(const QString& id) const
{
    return std::any_of(m_savedEntries.cbegin(), m_savedEntries.cend(), [&](const SavedEntry& entry) { return entry.item.id == id; });
}

QList<SavedMediaItem> RealmPersistenceService::getSavedMediaItems() const
{
    QList<SavedMediaItem> items;
    items.reserve(m_savedEntries.size());
    for (const SavedEntry& entry : m_savedEntries)
        items.append(entry.item);
    return items;
}

} // namespace lumivast
