#pragma once

#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lumivast {

// One channel row as the file holds it.
struct StoredChannelRow {
    QString id;
    QString name;
    qint64 index = 0;
    QString urlString;
    std::optional<QByteArray> iconImageData;

    friend bool operator==(const StoredChannelRow&, const StoredChannelRow&) = default;
};

// One saved-media row as the file holds it; "dateSaved" in milliseconds since 1970 (UTC).
struct StoredMediaItemRow {
    QString id;
    QString title;
    QString posterUrlString;
    qint64 dateSaved = 0;

    friend bool operator==(const StoredMediaItemRow&, const StoredMediaItemRow&) = default;
};

// Everything the program keeps in the file: channels in list order, saved items newest first.
struct StoredLists {
    QList<StoredChannelRow> channels;
    QList<StoredMediaItemRow> mediaItems;

    friend bool operator==(const StoredLists&, const StoredLists&) = default;
};

struct PersistenceStoreTiming {
    // How long one attempt waits for another connection's lock.
    std::chrono::milliseconds lockWait{1000};
    // The pause after the first failed attempt; it doubles up to `longestRetryPause`.
    std::chrono::milliseconds firstRetryPause{250};
    std::chrono::milliseconds longestRetryPause{4000};
    // How long the service waits at its creation for the file's lists; past it (a lock another
    // program holds, a slow disk) it starts with empty lists and sends the file's when they come.
    std::chrono::milliseconds firstReadWait{250};
};

// The lists of a session that never read the file, laid over what the file holds: the file's
// channels first, then the session's new ones; the session's saved items before the file's.
StoredLists mergedOver(const StoredLists& stored, const StoredLists& session);

// The database file, worked on a thread of its own so that no disk access (nor a lock another
// program holds on the file) ever holds the caller. The store opens and reads the file, then
// writes each list it is given as one transaction, changing only the rows that differ from
// what it wrote last. A write that fails (a lock, a full disk, an I/O error, a read-only file)
// is tried again, with the latest lists, until it goes through; an opening that fails is tried
// again the same way. Lists the program could not store by the time the store goes are kept in
// a file beside the database ("<path>.unsaved") and taken in at the next opening.
//
// Thread-safe; what the store has to report waits in its outbox, and `notify` (called on the
// store's thread) tells the owner to take it.
class PersistenceStore {
public:
    // What the store has to say since the owner last asked.
    struct Report {
        // The file's lists, once, after the opening (with any unsaved lists of an earlier run).
        std::optional<StoredLists> loaded;
        // The newest generation the file now holds.
        std::optional<quint64> storedGeneration;
        // What the user is told of the latest failure, when it is not over; cleared once a
        // later attempt went through.
        std::optional<QString> failure;
        bool failureCleared = false;
        // Said once each: the file was damaged and put aside, and so on.
        QStringList notices;
        // Console lines.
        QStringList lines;
    };

    using Timing = PersistenceStoreTiming;

    explicit PersistenceStore(QString path, Timing timing = {});
    ~PersistenceStore();
    PersistenceStore(const PersistenceStore&) = delete;
    PersistenceStore& operator=(const PersistenceStore&) = delete;

    const QString& path() const { return m_path; }
    const Timing& timing() const { return m_timing; }

    // Called on the store's thread whenever the outbox gains something; keep it short.
    void setNotify(std::function<void()> notify);
    Report takeReport();

    // The lists to hold from now on, tagged with the owner's count of its changes.
    void write(StoredLists lists, quint64 generation);

    // Ready once the file was opened and read.
    std::shared_future<void> loaded() const { return m_loadedFuture; }

    // Waits until the opening was tried once (done or failed), at most `timeout`.
    bool waitForFirstOpening(std::chrono::milliseconds timeout);
    // Waits until `generation` is in the file, or the next attempt after this call failed, or
    // `timeout` passed. True when it is in the file.
    bool waitForGeneration(quint64 generation, std::chrono::milliseconds timeout);

    // Keeps lists that could not be stored in the side file, for the next opening.
    static bool keepUnsaved(const QString& databasePath, const StoredLists& lists, bool merge);

private:
    void run();
    bool attemptOpening(std::unique_lock<std::mutex>& lock);
    bool attemptWrite(std::unique_lock<std::mutex>& lock);
    void fail(const SqliteError& error, const QString& message, std::unique_lock<std::mutex>& lock);
    void succeed();
    void report();

    const QString m_path;
    const Timing m_timing;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // the worker waits on it
    std::condition_variable m_progress; // waiters for attempts
    bool m_stopping = false;
    std::optional<StoredLists> m_pending;
    quint64 m_pendingGeneration = 0;
    quint64 m_storedGeneration = 0;
    quint64 m_attempts = 0;
    bool m_opened = false;
    bool m_openingTried = false;
    bool m_failing = false;
    QString m_lastFailureLine;
    std::chrono::milliseconds m_retryPause{0};
    Report m_outbox;
    bool m_outboxFilled = false;
    std::function<void()> m_notify;

    // Touched only on the store's thread.
    std::optional<SqliteDatabase> m_database;
    StoredLists m_written;

    std::promise<void> m_loadedPromise;
    std::shared_future<void> m_loadedFuture;
    std::thread m_thread;
};

} // namespace lumivast
