#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::platform {

// Typed values under text keys, kept in one XML property-list file. Values are QVariants of
// the property-list types (see PropertyList.h) and are kept as PropertyList::normalized() gives
// them, so a value reads the same before and after a reload.
//
// Changes are gathered: the first schedules a write a moment later (WriteTiming::gatherMs),
// later ones join it; then the background pool serialises a snapshot of the values and writes
// the file, so that the main thread never waits for the disk, and a window moved about costs one
// write rather than one a move. Writes land in the order of the changes, the newest values last,
// each whole or not at all (the old file stays as it was until the new one is complete).
// synchronize() and the store's end write what is pending at once (waiting for a write under
// way); the standard store is also written when the application quits. Without a
// QCoreApplication there is no main queue, and every change is written at once. Any thread may
// read and write.
//
// A write that fails (a full disk, a folder that may not be written) keeps the changes in memory
// and is tried again after WriteTiming::retryMs, and at each later synchronize(). The first
// failure posts StorageFailure::notificationName() on the default notification centre with
// "store" the store's name (see setStoreName()) and "message" what the user is told, in the words
// of StorageFailure::plainWords() for the failure ("The folder <folder> cannot be written: check
// its permissions or free space. ..."), and nothing more until a write succeeds, which posts the
// notice "Your settings are saved again." with "cleared" true. A file kept as it is (see the
// constructor) posts once, at the first change, the words of StorageFailure::Problem::readOnlyFile,
// notReadable or unreadable.
class UserDefaults {
public:
    // The application's store: standardFilePath(). Lives to the end of the process.
    static UserDefaults& standard();
    // The standard store when it has been made, else null; never makes it.
    static UserDefaults* madeStandardStore();
    // $XDG_CONFIG_HOME/Lumivast/<bundle identifier>.plist
    static QString standardFilePath();
    // Whether this is standard(), without making it.
    bool isStandard() const;
    // Makes the application's store, reading its file in the background (Reading::inBackground),
    // so that a large file (the history is in it) is read while the program starts its web
    // engine. Called before anything uses the store; without it the store reads its file when
    // first used.
    static void loadStandardInBackground();

    // A store on the given file (tests point it at a temporary folder); the folder is made at
    // the first write. A missing file is an empty store. Only a regular file of at most 32 MiB
    // is read: a FIFO, a device, a link to one or to nothing, a larger file, or one that reads but
    // does not parse as a dictionary is damaged; it is moved aside to
    // "<file>.damaged-<yyyyMMdd-HHmmss>" and the store starts empty. Values read that a property
    // list cannot hold again (text with a NUL byte) are left out, each with a line, so they never
    // block a later write.
    // An open that fails for a reason that passes is tried again a few times within some 30 ms:
    // a file busy for a moment, and a file that was not there but is now (another store's first
    // write landed meanwhile), which is then read.
    // The file is left exactly as it is, and the store keeps its changes in memory only, when the
    // file may not be read, is read-only (its owner lacks the permission, or we may not write
    // it), cannot be read (still busy, or the disk fails), or is damaged and cannot be moved
    // aside. Each of these is said in the system log.
    explicit UserDefaults(const QString& filePath);
    // The same, with the file read on a thread of its own: until it is read, reads wait for it
    // and changes are made once it is, in their order. whenAsked starts that thread only at
    // readInBackground() or at the first read, whichever comes first: a large file then costs
    // nothing while the program has more urgent work.
    enum class Reading { atOnce, inBackground, whenAsked };
    UserDefaults(const QString& filePath, Reading reading);
    // How the store opens its file to read it, as open(2) does: a descriptor, which the store
    // closes, or -1 with errno set. Tests put a file that is busy, or appears late, in its place.
    using FileOpener = std::function<int(const QByteArray& path, int flags)>;
    UserDefaults(const QString& filePath, Reading reading, FileOpener opener);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const;

    // False while a file read in the background is being read: reads would wait for it.
    bool isLoaded() const;
    // Runs the handler on the main queue once the file is read (soon, when it is already).
    void whenLoaded(std::function<void()> handler);
    // Starts reading a file that waits to be asked for (Reading::whenAsked); nothing otherwise.
    void readInBackground();

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;
    bool contains(const QString& key) const { return object(key).isValid(); }

    // Typed reads convert as the platform's user defaults do; a missing value gives false, 0,
    // 0.0 or nothing.
    // boolValue: a Boolean; a number other than 0; text "YES" or "true" (any case) or text
    //   whose leading integer is not 0 ("1"). Anything else is false.
    // integer: an integer; a real truncated towards zero (clamped, NaN is 0); a Boolean as 0/1;
    //   the leading integer of text (" 42px" is 42). Anything else is 0.
    // real: a real; an integer; a Boolean as 0/1; the leading number of text. Else 0.0.
    // string: text; also the decimal text of a number ("42", "2.5"; a Boolean is "1"/"0").
    // date, data, list, dictionary: only a value of that type.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double real(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // An invalid QVariant removes the key. A value a property list cannot hold, or a key with a
    // NUL character or a lone surrogate, is not stored (the key keeps its old value); entries of
    // lists and dictionaries that it cannot hold, nesting too deep for the file included, are
    // left out. Either way the system log says what was refused.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Read when nothing is stored under a key; never written to the file. Later registrations
    // add to and replace earlier ones.
    void registerDefaults(const QVariantMap& defaults);

    // What is stored, without the registered defaults.
    QVariantMap storedValues() const;

    // Writes pending changes now; false when the file could not be written (the changes stay
    // pending and the next write tries again) or when the store keeps its changes in memory.
    // Waits for the disk: for the quit and for threads other than the main one.
    bool synchronize();
    // Writes pending changes now on the background pool, without waiting for others to join
    // them, and then runs `written` (when given) on the main queue with what synchronize() would
    // have answered: whether every change made before this call is in the file. For a change
    // that must reach the file before something else happens, without the main thread waiting.
    // Without a QCoreApplication it writes at once, as synchronize() does.
    void synchronizeInBackground(std::function<void(bool written)> written = {});

    // How the user knows this store in what they are told of it ("Settings"); the file's name
    // until it is set.
    void setStoreName(const QString& name);

    // For a process that ends while its main thread does not answer: writes what changed unless
    // another thread holds the store (it waits a fifth of a second for each lock, never more).
    // False when something stays unwritten.
    bool writeUnlessBusy();

    // How long a change waits for others to join its write, and a failed write before it is
    // tried again.
    struct WriteTiming {
        int gatherMs = 1000;
        int retryMs = 30000;
    };
    void setWriteTiming(WriteTiming timing);

    // Why a write failed: the system's error number (errno, 0 when it gave none) and its words.
    struct WriteFailure {
        int error = 0;
        QString why;
    };
    // Puts `bytes` in place of the file at `path`, whole or not at all; on failure, why, with the
    // old file untouched.
    using FileWriter = std::function<std::optional<WriteFailure>(const QString& path, const QByteArray& bytes)>;
    // The store's own: the folder is made when missing, the bytes go to a temporary file beside
    // the old one and reach the disk before they are renamed over it.
    static std::optional<WriteFailure> writeFileAtomically(const QString& path, const QByteArray& bytes);
    // Another way to the disk (tests put a full disk or a read-only folder in its place); any
    // thread calls it, one call at a time.
    void setFileWriter(FileWriter writer);

private:
    // set() and remove() once the file is read.
    void store(const QString& key, const QVariant& value);
    void erase(const QString& key);

    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lumivast::platform
