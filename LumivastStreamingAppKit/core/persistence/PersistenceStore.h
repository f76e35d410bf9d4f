#pragma once

#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/core/persistence/StoredLists.h"
#include "LumivastStreamingAppKit/core/persistence/UnsavedListsFile.h"

#include <QHash>
#include <QList>
#include <QSet>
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

struct PersistenceStoreTiming {
    // How long one attempt waits for another connection's lock.
    std::chrono::milliseconds lockWait{1000};
    // The pause after the first failed attempt; it doubles up to `longestRetryPause`.
    std::chrono::milliseconds firstRetryPause{250};
    std::chrono::milliseconds longestRetryPause{4000};
    // How long the service's creation waits for the file's lists, so that a caller that needs
    // them at once (a tool, a test) has them; past it (a lock another program holds, a slow
    // disk) the service starts with empty lists and sends the file's when they come. The
    // program's own service waits not at all.
    std::chrono::milliseconds firstReadWait{250};
};

// Where the lists the program could not store wait for a later start, besides the database:
// the folders to fall back on, and how the files are reached.
struct UnsavedFilePlaces {
    QStringList fallbackFolders = standardUnsavedFallbackFolders();
    UnsavedFileAccess access = UnsavedFileAccess::standard();
};

// The database file, worked on a thread of its own so that no disk access (nor a lock another
// program holds on the file) ever holds the caller. The store opens and reads the file, then
// writes each list it is given as one transaction, changing only the rows that differ from
// what it wrote last. A write that fails (a lock, a full disk, an I/O error, a read-only file)
// is tried again, with the latest lists, until it goes through; an opening that fails is tried
// again the same way.
//
// Lists that cannot be stored are kept aside on request (keepAside()) in a side file: beside the
// database ("<path>.unsaved") or, where that place cannot take it, in a fallback folder. The
// opening takes in every side file, oldest first, and reports their lists as part of the file's;
// once a write of them goes through, the side files are removed. A side file is read only when
// it is a regular file of the user's (never through a link, never a FIFO), and checked before
// anything in it is trusted; one that is no side file is moved aside as "<path>.damaged-<time>",
// and anything else at its path is left as it is; the owner hears of both.
//
// The channel rows the store is given and reports are every record of the file, those whose
// address cannot be read back too, with the indexes the file holds: a row is written only when
// its owner changed it, so what an earlier version stored stays as it is.
//
// Thread-safe; what the store has to report waits in its outbox, and `notify` (called on the
// store's thread) tells the owner to take it.
class PersistenceStore {
public:
    // What became of a keepAside().
    struct KeptAside {
        quint64 generation = 0;
        // The side file that holds the lists; none when no place could take them.
        std::optional<QString> path;
        // Why the places that were tried could not take them.
        QString problem;
    };

    // What the store has to say since the owner last asked.
    struct Report {
        // The file's lists, once, after the opening (with the side files' lists laid over them).
        std::optional<StoredLists> loaded;
        // The loaded lists hold changes from side files that are not in the file yet.
        bool loadedFromSideFiles = false;
        // The newest generation the file now holds.
        std::optional<quint64> storedGeneration;
        // What the user is told of the latest failure, when it is not over; cleared once a
        // later attempt went through.
        std::optional<QString> failure;
        // The same failure's cause in a few plain words ("the disk is full").
        QString failureCause;
        bool failureCleared = false;
        // The latest keepAside() that was done.
        std::optional<KeptAside> keptAside;
        // Said once each: the file was damaged and put aside, and so on.
        QStringList notices;
        // Console lines.
        QStringList lines;
    };

    using Timing = PersistenceStoreTiming;

    explicit PersistenceStore(QString path, Timing timing = {}, UnsavedFilePlaces unsavedPlaces = {});
    ~PersistenceStore();
    PersistenceStore(const PersistenceStore&) = delete;
    PersistenceStore& operator=(const PersistenceStore&) = delete;

    const QString& path() const { return m_path; }
    const Timing& timing() const { return m_timing; }
    // The side files' paths, in order of preference.
    const QStringList& unsavedPaths() const { return m_unsavedPaths; }

    // Called on the store's thread whenever the outbox gains something; keep it short.
    void setNotify(std::function<void()> notify);
    Report takeReport();

    // The lists to hold from now on, tagged with the owner's count of its changes.
    void write(StoredLists lists, quint64 generation);
    // Keeps the lists in a side file, for the next opening to take in: the whole lists, or, with
    // `merge` (the owner never read the file), the owner's changes, gathered with what a side
    // file at that place already holds. Done before any later write is tried.
    void keepAside(StoredLists lists, bool merge, quint64 generation);

    // Ready once the file was opened and read.
    std::shared_future<void> loaded() const { return m_loadedFuture; }

    // Waits until the opening was tried once (done or failed), at most `timeout`.
    bool waitForFirstOpening(std::chrono::milliseconds timeout);
    // Waits until `generation` is in the file, or the next attempt after this call failed, or
    // `timeout` passed. True when it is in the file.
    bool waitForGeneration(quint64 generation, std::chrono::milliseconds timeout);
    // Waits until the keepAside() of `generation` (or a later one) was done, at most `timeout`.
    bool waitForKeptAside(quint64 generation, std::chrono::milliseconds timeout);

private:
    struct KeepRequest {
        UnsavedLists unsaved;
        quint64 generation = 0;
    };

    void run();
    bool attemptOpening(std::unique_lock<std::mutex>& lock);
    bool attemptWrite(std::unique_lock<std::mutex>& lock);
    void keep(std::unique_lock<std::mutex>& lock);
    void fail(const SqliteError& error, const QString& message, std::unique_lock<std::mutex>& lock);
    void succeed();
    void report();
    // Store's thread, unlocked: lays the side files' lists over `lists`; false when there were none.
    bool takeInSideFiles(StoredLists& lists, QStringList& notices, QStringList& lines);
    KeptAside keepAsideNow(const KeepRequest& request, QStringList& notices, QStringList& lines);
    void removeSideFilesUpTo(quint64 generation);

    const QString m_path;
    const Timing m_timing;
    const UnsavedFilePlaces m_unsavedPlaces;
    const QStringList m_unsavedPaths;

    std::mutex m_mutex;
    std::condition_variable m_wake;     // the worker waits on it
    std::condition_variable m_progress; // waiters for attempts
    bool m_stopping = false;
    std::optional<StoredLists> m_pending;
    quint64 m_pendingGeneration = 0;
    quint64 m_storedGeneration = 0;
    std::optional<KeepRequest> m_keepRequest;
    std::optional<quint64> m_keptGeneration;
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
    // The rows as the file holds them.
    StoredLists m_written;
    // Side files taken in at the opening, and those this store wrote, with what each place held
    // before (gathered into every later keeping there) and the generation it holds.
    QSet<QString> m_takenSideFiles;
    struct OwnSideFile {
        std::optional<UnsavedLists> before;
        quint64 generation = 0;
    };
    QHash<QString, OwnSideFile> m_ownSideFiles;

    std::promise<void> m_loadedPromise;
    std::shared_future<void> m_loadedFuture;
    std::thread m_thread;
};

} // namespace lumivast
