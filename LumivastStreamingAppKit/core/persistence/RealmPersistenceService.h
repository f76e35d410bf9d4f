#pragma once

#include "LumivastStreamingAppKit/core/persistence/ChangeNoticingPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceStore.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

// The channels and saved media items of the SQLite file "default.realm", kept in memory: the
// lists answer at once, and every change is in them (and sent) before the call returns. The
// file is read and written by a PersistenceStore on a thread of its own, each change as one
// transaction, so the file holds the state before it or after it, never a part of it; a
// change that cannot be stored yet (a lock another program holds, a full disk, an I/O error)
// stays in memory and is stored when it can, and the window hears of the problem through a
// StorageFailure notice. What could not be stored when the service goes is kept in a side file
// (beside the file, else in a fallback folder) and taken in at the next start.
class RealmPersistenceService final : public ChangeNoticingPersistenceService {
public:
    using Clock = std::function<QDateTime()>;

    // "$XDG_DATA_HOME/Lumivast/Lumivast Streaming/default.realm", worked out once per process.
    static QString defaultDatabasePath();

    // Starts opening the database at `databasePath` on the store's thread; the next service made
    // on that path takes that store. At a start, the database then opens while the web engine
    // starts. The future is ready once the file was opened and read. While a store waits to be
    // taken, another call changes nothing and gives that store's future.
    static std::shared_future<void> openDatabaseAhead(const QString& databasePath);

    // How long the service waits, when it goes, for its last changes to be stored before it keeps
    // them beside the file.
    static constexpr std::chrono::milliseconds lastWriteWait{2000};

    RealmPersistenceService();
    explicit RealmPersistenceService(const QString& databasePath, SiteImageProvider siteImages = bundledSiteImage,
                                     Clock now = &QDateTime::currentDateTimeUtc,
                                     PersistenceStore::Timing timing = {}, UnsavedFilePlaces unsavedPlaces = {});
    ~RealmPersistenceService() override;
    RealmPersistenceService(const RealmPersistenceService&) = delete;
    RealmPersistenceService& operator=(const RealmPersistenceService&) = delete;

    // What the window calls this store in its messages.
    static QString storeName() { return QStringLiteral("Channels and saved titles"); }

    void getChannels(const std::function<void(const QList<Channel>&)>& callback) const override;
    QList<Channel> getChannels() const override;
    void save(const Channel& channel) override;
    void deleteChannel(const Channel& channel) override;
    void move(const Channel& channel, int to) override;
    void update(const Channel& channel, const CustomChannelData& data) override;
    void add(const CustomChannelData& customChannelData) override;
    std::optional<Channel> channel(const platform::Url& url) const override;
    void addChannels(const QList<SiteIdentifier>& sites) override;
    ChannelMaker defaultChannelMaker() const override;
    void addMadeChannels(const QList<Channel>& channels) override;

    void deleteSavedMediaItem(const SavedMediaItem& savedMediaItem) override;
    void toggleSaved(const SavedMediaItem& savedMediaItem) override;
    void getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const override;
    bool isMediaItemSaved(const QString& id) const override;
    QList<SavedMediaItem> getSavedMediaItems() const override;

    void whenStored(StoreCompletion completion) override;
    void whenListsRead(std::function<void()> then) override;
    // Waits at most `timeout` until every change made so far is in the file (the file read
    // first, when it was not yet); true when it is.
    bool waitUntilStored(std::chrono::milliseconds timeout);
    // Whether changes made so far are not in the file yet.
    bool hasUnstoredChanges() const;
    // Keeps the changes not stored yet in a side file for the next start, at once (off this
    // thread), and calls back on this thread with where, or why no place took them.
    void keepForNextStart(std::function<void(const PersistenceStore::KeptAside&)> done);

    // What became of the changes not stored yet when the user asked to quit.
    struct UnstoredAtQuit {
        // Every change is in its file by now: nothing stands in the way.
        bool stored = true;
        // What keeps them from the file, in plain words ("the disk is full"); empty while they
        // are still being written.
        QString cause;
        // Where they are kept for the next start; none when they could not be kept anywhere (why
        // is said on standard output).
        std::optional<QString> keptIn;
    };
    // Whether any living service has changes not stored yet.
    static bool anyUnstoredChanges();
    // Gives every living service's changes not stored yet one more attempt, waiting at most
    // `patience` for it while the event loop runs; keeps those it could not store for the next
    // start; then answers. After an answer that they are not stored, `storedLater` is called once
    // when they are after all. Both on this thread.
    static void settleBeforeQuitting(std::chrono::milliseconds patience, std::function<void(const UnstoredAtQuit&)> answer,
                                     std::function<void()> storedLater = {});
    // Waits at most `wait` for every living service's last changes to be stored, and keeps what
    // could not be stored in a side file, to be taken in at the next start. At quitting; a quit
    // that cannot ask the user (a signal) waits lastWriteWait, one the user chose after being
    // told the changes are not stored waits no longer.
    static void storeEveryChangeBeforeQuitting(std::chrono::milliseconds wait = lastWriteWait);
    // Takes in what the store has reported (the event loop does this on its own).
    void takeStoreReport();
    // Whether the file's lists were read; until then the lists hold only this session's changes.
    bool hasReadTheFile() const { return m_loaded; }

private:
    struct SavedEntry {
        SavedMediaItem item;
        qint64 dateSaved = 0; // milliseconds since 1970 (UTC)
    };
    struct Inbox;

    void adopt(const StoredLists& lists);
    StoredLists currentLists() const;
    // After each change of the lists: sends what changed and hands the lists to the store.
    void changed(bool channels, bool savedItems);
    void sendChannels();
    void sendSavedMediaItems();
    // Adds each channel as a new record (save's index rule) and tells of the change once.
    void appendChannels(const QList<Channel>& channels);
    QList<Channel> defaultChannels(const QList<SiteIdentifier>& sites) const;
    // Makes the channel list anew from the records.
    void readChannelRows();
    // The record with this id; -1 when there is none.
    qsizetype rowOf(const QUuid& id) const;
    void tellCompletions(const std::optional<QString>& failure);
    void postFailure(const QString& message, bool cleared);
    void finishStoring(std::chrono::milliseconds wait);
    // Asks the store to try the latest lists at once, whatever pause its last failure began.
    void storeNow();

    std::shared_ptr<PersistenceStore> m_store;
    std::shared_ptr<Inbox> m_inbox;
    // Every record of the file as it reads them (those whose address cannot be read back too),
    // and the channels made of them.
    QList<StoredChannelRow> m_channelRows;
    QList<Channel> m_channels;
    QList<SavedEntry> m_savedEntries;
    bool m_loaded = false;
    bool m_changedBeforeLoading = false;
    // The default channels asked for before the file was read: of these sites, or made already.
    std::optional<std::variant<QList<SiteIdentifier>, QList<Channel>>> m_defaultChannelsOnceLoaded;
    quint64 m_generation = 0;
    quint64 m_storedGeneration = 0;
    std::optional<QString> m_failure;
    QString m_failureCause;
    QList<std::pair<quint64, std::function<void(const PersistenceStore::KeptAside&)>>> m_keepCallbacks;
    bool m_finished = false;
    quint64 m_changesAtFinish = 0;
    QList<std::pair<quint64, StoreCompletion>> m_completions;
    QList<std::function<void()>> m_waitingForLists;
    SiteImageProvider m_siteImages;
    Clock m_now;
};

} // namespace lumivast
