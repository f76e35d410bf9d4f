/*
 * Exercises the settings store, which answers from memory and saves to a property list file.
 * Changes made with set and remove are written later through the main queue, at once by
 * synchronize, or when the store ends. Tests therefore turn the queue by hand and then look at the
 * file, at a second store on the same path, or at the number of times the file was replaced.
 * Further tests cover damaged, read-only and busy files, reading in the background, failed writes
 * and their notices, typed reads, and use from several threads. Log lines are captured to compare
 * their exact words.
 */
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "PropertyListValues.h"
#include "support/FileReplacementCounter.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <functional>
#include <thread>

using namespace lumivast::platform;
using lumivast::platform::testing_support::propertyListValueCases;
using lumivast::platform::testing_support::sameValue;
using lumivast::platform::testing_support::utc;
using lumivast::test::FileReplacementCounter;
using lumivast::test::storedSettings;

namespace {

// The condition is asked before the clock, so one that already holds succeeds without handling an
// event, and one that comes true in the last turn still counts. A timeout returns false for the
// caller to assert on.
bool spinUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs everything already queued on the main queue (and what that queues in turn).
void drainMainQueue()
{
    // Work run in one round may post more, which the next round picks up; three rounds cover short
    // chains. Nothing here waits for another thread or a timer, so tests that depend on those use
    // spinUntil.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that relies
// on the content checks first that there is some.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content, and the file is closed on return, so a store created next sees every
// byte. A failed check leaves this helper but not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class UserDefaultsTest : public testing::Test {
protected:
    // Declared before path, which is built from it. The file itself does not exist until a test or
    // a store writes it.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("com.example.test.plist"));

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        drainMainQueue(); // nothing left over from earlier tests
    }
};

TEST_F(UserDefaultsTest, everyValueTypeReadsTheSameBeforeAndAfterAReload)
{
    const auto cases = propertyListValueCases();
    {
        UserDefaults defaults(path);
        for (const auto& valueCase : cases)
            defaults.set(QString::fromUtf8(valueCase.what), valueCase.given);
        // The values still come from memory here, yet the reload types are expected: the int 42
        // has to read as a qint64 already. A program thus sees no change of type between one run
        // and the next.
        for (const auto& valueCase : cases)
            EXPECT_TRUE(sameValue(defaults.object(QString::fromUtf8(valueCase.what)), valueCase.expected))
                << valueCase.what;
        EXPECT_TRUE(defaults.synchronize());
    }

    UserDefaults reloaded(path);
    // A value that was dropped, or two rows under one key, would make the sizes differ.
    EXPECT_EQ(reloaded.storedValues().size(), qsizetype(cases.size()));
    for (const auto& valueCase : cases)
        EXPECT_TRUE(sameValue(reloaded.object(QString::fromUtf8(valueCase.what)), valueCase.expected))
            << valueCase.what;

    // The typed accessors are tried on values that went through the file, including an empty list
    // and empty data, which must come back as present values and not as absent ones.
    EXPECT_EQ(reloaded.string(QStringLiteral("unicode text")), QStringLiteral("héllo ✓ 😀 日本"));
    EXPECT_EQ(reloaded.date(QStringLiteral("reference date")), utc(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(reloaded.data(QStringLiteral("empty data")), QByteArray(""));
    EXPECT_EQ(reloaded.list(QStringLiteral("empty list")), QVariantList());
    EXPECT_TRUE(reloaded.dictionary(QStringLiteral("nested dictionary")));
    EXPECT_EQ(reloaded.integer(QStringLiteral("smallest integer")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reloaded.real(QStringLiteral("real one tenth")), 0.1);
}

TEST_F(UserDefaultsTest, registeredDefaultsAreReadButNeverWritten)
{
    UserDefaults defaults(path);
    defaults.registerDefaults({{"volume", 0.5}, {"name", QStringLiteral("guest")}, {"flag", true}});
    // A second registration adds to the first: name gets its new value, while volume keeps the 0.5
    // registered before.
    defaults.registerDefaults({{"name", QStringLiteral("later registration wins")}});
    // Stored values win over registered ones even when they are false, which is why flag is
    // registered as true and stored as the opposite.
    defaults.set(QStringLiteral("flag"), false);

    EXPECT_EQ(defaults.real(QStringLiteral("volume")), 0.5);
    EXPECT_EQ(defaults.string(QStringLiteral("name")), QStringLiteral("later registration wins"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("volume")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("unknown")));
    // Reading by key falls back to the registered defaults, but storedValues leaves them out. The
    // file has to match it, or an old default would be saved and hide a later one.
    EXPECT_TRUE(sameValue(defaults.storedValues(), QVariantMap{{"flag", false}}));

    ASSERT_TRUE(defaults.synchronize());
    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(sameValue(*written, QVariantMap{{"flag", false}}));

    defaults.remove(QStringLiteral("flag"));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag"))) << "the registered default shows again";

    // Registration lives in the store object, so a new store on the same file knows nothing of
    // volume.
    UserDefaults reloaded(path);
    EXPECT_FALSE(reloaded.contains(QStringLiteral("volume")));
}

TEST_F(UserDefaultsTest, aBurstOfChangesIsWrittenOnceTheMainQueueGetsToIt)
{
    // The counter has to be watching before the store writes, or the first replacement would go
    // uncounted.
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    ASSERT_TRUE(writes.isWatching());
    UserDefaults defaults(path);

    const QVariantList history(2000, QStringLiteral("a long visit history entry"));
    // One large value and a thousand small ones make 1001 changes, which must end up in a single
    // replacement of the file with all 1001 keys in it.
    defaults.set(QStringLiteral("historyEntries"), history);
    for (int index = 0; index < 1000; ++index)
        defaults.set(QStringLiteral("key%1").arg(index), index);

    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the main queue runs";
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(path); }));
    // Gives a second, unwanted write the chance to show before the count is checked.
    drainMainQueue();
    EXPECT_EQ(writes.count(), 1);

    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size(), 1001);
    EXPECT_TRUE(sameValue(written->value(QStringLiteral("key999")), qint64(999)));
    EXPECT_TRUE(sameValue(written->value(QStringLiteral("historyEntries")), history));

    // The earlier write has finished by now, so this change needs a new one. It shows that the
    // store schedules again after its first write.
    defaults.set(QStringLiteral("key0"), QStringLiteral("changed"));
    ASSERT_TRUE(spinUntil([&] { return writes.count() == 2; }));
    drainMainQueue();
    EXPECT_EQ(writes.count(), 2) << "a change after the write schedules exactly one more";
    EXPECT_EQ(storedSettings(path)->value(QStringLiteral("key0")), QStringLiteral("changed"));
}

TEST_F(UserDefaultsTest, theFileIsWrittenOffTheMainThreadInTheOrderOfTheChanges)
{
    // A write that fails says so from the thread that wrote (the store's end tries again, on
    // the main thread).
    writeFile(folder.filePath(QStringLiteral("plain-file")), "x");
    // The log sink runs on whichever thread writes, while the test polls from the main thread, so
    // both values are atomic.
    std::atomic<int> lines = 0;
    std::atomic<bool> onMainThread = false;
    {
        // Declared before the store and so destroyed after it: the line logged when the store's
        // end tries once more still arrives here.
        ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString&) {
            // Just the first line decides. Later ones may come from the attempt at the store's
            // end, which runs on the main thread and would spoil the result.
            if (lines++ == 0)
                onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        // plain-file is a regular file, so no folder can be made of it and the write is bound to
        // fail.
        UserDefaults unwritable(folder.filePath(QStringLiteral("plain-file/defaults.plist")));
        unwritable.set(QStringLiteral("k"), 1);
        ASSERT_TRUE(spinUntil([&] { return lines > 0; }));
    }
    EXPECT_FALSE(onMainThread.load());

    // Bursts in quick succession: whichever writes overlap, the newest values land last.
    UserDefaults defaults(path);
    const QVariantList history(20000, QStringLiteral("a long visit history entry"));
    for (int burst = 0; burst < 20; ++burst) {
        // Odd bursts carry 20000 entries and even ones an empty list, so a quick small write
        // follows a slow large one. If they were not kept in order, the older and larger one could
        // finish last and stay in the file.
        defaults.set(QStringLiteral("history"), burst % 2 ? history : QVariantList());
        defaults.set(QStringLiteral("burst"), burst);
        drainMainQueue();
    }
    // The last burst is number 19, an odd one, so the file must end up with the full history as
    // well.
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<QVariantMap> written = storedSettings(path);
        return written && written->value(QStringLiteral("burst")) == 19;
    }));
    drainMainQueue();
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(sameValue(*storedSettings(path), defaults.storedValues()));
}

// The notices of failed writes that the default centre carries while it lives.
class StorageFailureNotices {
public:
    StorageFailureNotices()
        : m_token(NotificationCenter::defaultCenter().addObserver(
              StorageFailure::notificationName(), nullptr, [this](const Notification& notice) {
                  m_notices.append(notice.userInfo);
              }))
    {
    }
    const QList<QVariantMap>& all() const { return m_notices; }

private:
    QList<QVariantMap> m_notices;
    // Declared after the list, so it is released first: the observer it stands for appends to that
    // list.
    NotificationToken m_token;
};

TEST_F(UserDefaultsTest, changesMadeWhileAWindowIsMovedAboutAreWrittenOnce)
{
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    ASSERT_TRUE(writes.isWatching());
    UserDefaults defaults(path);
    // A frame stored at each step of a move, each in a turn of the event loop of its own.
    for (int step = 0; step < 10; ++step) {
        // Ten steps with pauses of 40 milliseconds last at least 400. A store that wrote at the
        // next turn of the event loop would replace the file several times during the move.
        defaults.set(QStringLiteral("windowFrame"), QStringLiteral("{{%1, 0}, {800, 600}}").arg(step));
        QDeadlineTimer pause(40);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(spinUntil([&] { return writes.count() >= 1; }));
    // Waits well past the first write, so that a second one, scheduled by an earlier step, would
    // be counted too.
    QDeadlineTimer settle(1500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(storedSettings(path)->value(QStringLiteral("windowFrame")), QStringLiteral("{{9, 0}, {800, 600}}"));
}

TEST_F(UserDefaultsTest, aFailedWriteIsToldOnceTriedAgainAndClearedAndTheOldFileStaysWhole)
{
    // The temporary store ends with this statement, and its end writes the file. No turn of the
    // event loop is needed before the bytes are read.
    UserDefaults(path).set(QStringLiteral("kept"), QStringLiteral("from before"));
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    // Plays the disk for the store. Writes come from another thread while the test changes and
    // reads these fields, hence the mutex.
    struct Disk {
        QMutex mutex;
        bool full = true;
        int attempts = 0;
        bool onMainThread = false;
    };
    // Shared with the writer function, so that the state lives as long as the store may still call
    // it.
    auto disk = std::make_shared<Disk>();
    StorageFailureNotices notices;
    UserDefaults defaults(path);
    defaults.setWriteTiming({20, 100});
    defaults.setFileWriter([disk](const QString& file, const QByteArray& bytes) -> std::optional<UserDefaults::WriteFailure> {
        QMutexLocker lock(&disk->mutex);
        ++disk->attempts;
        // Once set, the flag stays set, so a single attempt on the main thread among several is
        // enough to be noticed.
        disk->onMainThread = disk->onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        if (disk->full)
            return UserDefaults::WriteFailure{ENOSPC, QStringLiteral("No space left on device")};
        // With the disk no longer full, the call goes to the real writer and the file on disk
        // really changes.
        return UserDefaults::writeFileAtomically(file, bytes);
    });
    const auto attempts = [disk] {
        QMutexLocker lock(&disk->mutex);
        return disk->attempts;
    };

    defaults.set(QStringLiteral("volume"), 1);
    ASSERT_TRUE(spinUntil([&] { return notices.all().size() == 1; }));
    // Changes the value while writing keeps failing. The new value has to be the one that is
    // written in the end, without a second notice for the same trouble.
    defaults.set(QStringLiteral("volume"), 2);
    // Four attempts after two changes mean that the store tries again by itself, since nothing
    // else asks it to write.
    ASSERT_TRUE(spinUntil([&] { return attempts() >= 4; })) << "the write is tried again by itself";
    EXPECT_EQ(notices.all().size(), 1) << "the failure is told once";
    EXPECT_EQ(notices.all().value(0), StorageFailure::userInfo(
                                          QFileInfo(path).fileName(),
                                          QStringLiteral("The disk that holds the folder %1 is full: free some space on it. "
                                                         "Your changes are kept and saved once there is room.")
                                              .arg(folder.path())));
    EXPECT_EQ(fileBytes(path), before) << "the old file stays whole";
    EXPECT_EQ(defaults.integer(QStringLiteral("volume")), 2) << "the change is kept";
    {
        // Looked at before the synchronize call below, which may write on the thread that calls it
        // and would then set the flag.
        QMutexLocker lock(&disk->mutex);
        EXPECT_FALSE(disk->onMainThread);
    }
    EXPECT_FALSE(defaults.synchronize());

    {
        QMutexLocker lock(&disk->mutex);
        disk->full = false;
    }
    // No value changes after the disk has room again, so this notice shows that a pending change
    // is written without further help. synchronize has just returned false and must not have
    // dropped it.
    ASSERT_TRUE(spinUntil([&] { return notices.all().size() == 2; }));
    EXPECT_EQ(notices.all().value(1), StorageFailure::userInfo(QFileInfo(path).fileName(),
                                                              QStringLiteral("Your settings are saved again."), true));
    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    // The key from the earlier run is still there beside the new one, and volume is 2: the value 1
    // was never saved.
    EXPECT_TRUE(sameValue(*written, QVariantMap{{"kept", QStringLiteral("from before")}, {"volume", qint64(2)}}));

    // Working writes tell nothing more.
    defaults.set(QStringLiteral("volume"), 3);
    // Notices mark a change between failing and working. A write that succeeds after another
    // success adds none, so the count stays at two.
    EXPECT_TRUE(defaults.synchronize());
    drainMainQueue();
    EXPECT_EQ(notices.all().size(), 2);
}

TEST_F(UserDefaultsTest, synchronizeWritesAtOnceAndLeavesNothingPending)
{
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);

    EXPECT_TRUE(defaults.synchronize());
    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(sameValue(*written, QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}}));

    // Runs the write that the two set calls had scheduled. It has to notice that synchronize was
    // quicker and leave the file alone.
    drainMainQueue();
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(writes.count(), 1) << "the scheduled write and a second synchronize find nothing to write";
}

TEST_F(UserDefaultsTest, theStoresEndWritesWhatIsPending)
{
    {
        // No event loop runs inside this block and synchronize is not called, so what the file
        // holds afterwards was written by the store's destructor.
        UserDefaults defaults(path);
        defaults.set(QStringLiteral("selectedNavigation"), QVariantMap{{"type", QStringLiteral("site")}});
    }
    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->contains(QStringLiteral("selectedNavigation")));
    drainMainQueue(); // the write it had scheduled finds the store gone
}

TEST_F(UserDefaultsTest, theFolderIsCreatedAtTheFirstWrite)
{
    const QString nested = folder.filePath(QStringLiteral("config/Lumivast/defaults.plist"));
    UserDefaults defaults(nested);
    // Creating a store leaves the disk untouched: neither the file nor its folders appear until
    // there is something to write.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(nested).path()));
    defaults.set(QStringLiteral("k"), true);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(storedSettings(nested));
}

TEST_F(UserDefaultsTest, removalIsPersisted)
{
    {
        UserDefaults defaults(path);
        // The first synchronize puts all three keys into the file, so the second one has to take
        // two of them out again and not merely leave them unwritten.
        defaults.set(QStringLiteral("a"), 1);
        defaults.set(QStringLiteral("b"), 2);
        defaults.set(QStringLiteral("c"), 3);
        ASSERT_TRUE(defaults.synchronize());
        defaults.remove(QStringLiteral("a"));
        // Setting an invalid QVariant removes the key, the same as a call of remove.
        defaults.set(QStringLiteral("b"), QVariant());
        EXPECT_FALSE(defaults.contains(QStringLiteral("a")));
        EXPECT_FALSE(defaults.contains(QStringLiteral("b")));
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reloaded(path);
    EXPECT_TRUE(sameValue(reloaded.storedValues(), QVariantMap{{"c", qint64(3)}}));

    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    // The key is in neither memory nor file, so the call must not mark the store as changed;
    // otherwise the file would be replaced with identical content.
    reloaded.remove(QStringLiteral("never stored"));
    drainMainQueue();
    EXPECT_EQ(writes.count(), 0) << "removing a missing key changes nothing";
}

TEST_F(UserDefaultsTest, aFileThatCannotBeReadIsKeptAsideAndTheStoreStartsEmpty)
{
    QByteArray randomBytes(2048, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& byte : randomBytes)
        byte = char(generator.bounded(256));
    const QByteArray valid = *PropertyList::toXml(QVariantMap{{"historyEntries", QVariantList{1, 2, 3}}});

    // The first row loses its last 20 bytes, and the closing tag with them. The list and the text
    // are well-formed property lists, but settings need a dictionary at the top, so they count as
    // unreadable too. An empty file is treated as damaged, unlike a file that does not exist.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"truncated XML", valid.left(valid.size() - 20)},
        {"random bytes", randomBytes},
        {"a list at the top", *PropertyList::toXml(QVariantList{1, 2})},
        {"text at the top", *PropertyList::toXml(QStringLiteral("text"))},
        {"an empty file", QByteArray()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        QTemporaryDir caseFolder;
        const QString casePath = caseFolder.filePath(QStringLiteral("defaults.plist"));
        writeFile(casePath, bytes);

        QStringList lines;
        ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
        UserDefaults defaults(casePath);

        EXPECT_TRUE(defaults.storedValues().isEmpty());
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // The path is escaped because its dots would otherwise match any character. The group
        // captures the name the file was given: eight digits, six digits and, if that name is
        // taken, a further number. The test uses it to find the bytes again.
        const QRegularExpression expected(
            QStringLiteral("^\\[UserDefaults\\] could not read %1; moved it aside to (%1\\.damaged-\\d{8}-\\d{6}(-\\d+)?) "
                           "and started empty$")
                .arg(QRegularExpression::escape(casePath)));
        const QRegularExpressionMatch match = expected.match(lines.first());
        ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
        EXPECT_EQ(fileBytes(match.captured(1)), bytes) << "the original bytes are kept";
        EXPECT_FALSE(QFileInfo::exists(casePath));

        // The damaged file has left the path free, so the store carries on as a new one and its
        // writes succeed.
        defaults.set(QStringLiteral("fresh"), true);
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(UserDefaults(casePath).boolValue(QStringLiteral("fresh")));
        EXPECT_EQ(fileBytes(match.captured(1)), bytes) << "a later write leaves the damaged file alone";
    }
}

TEST_F(UserDefaultsTest, aSecondDamagedFileInTheSameSecondGetsAnotherName)
{
    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    // Both files are damaged and moved aside in quick succession, most likely within one second,
    // which is as fine as the name's time stamp gets. Without a further number the second would
    // take the name, and the place, of the first.
    writeFile(path, "first");
    UserDefaults first(path);
    writeFile(path, "second");
    UserDefaults second(path);

    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UserDefaultsTest, aMissingFileIsAnEmptyStoreWithoutALogLine)
{
    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(path);
    // Having no file is the normal state of a first run: nothing is moved aside, nothing logged,
    // and synchronize succeeds without creating a file.
    EXPECT_TRUE(defaults.storedValues().isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(defaults.synchronize()) << "nothing pending, nothing to write";
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(UserDefaultsTest, valuesAPropertyListCannotHoldAreRefusedOrLeftOutWithALogLine)
{
    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("k"), QStringLiteral("old"));

    // A value that cannot be stored as a whole is refused, and what the key held before stays.
    // Clearing it would lose a good value to a bad one.
    defaults.set(QStringLiteral("k"), QUrl(QStringLiteral("https://example.com")));
    EXPECT_EQ(defaults.string(QStringLiteral("k")), QStringLiteral("old"));

    // Inside a list or dictionary just the offending parts go. With the null at [1] left out, the
    // dictionary moves from [2] to [1] in what is stored, while the log names the places in the
    // list as it was given.
    defaults.set(QStringLiteral("history"),
                 QVariantList{1, QVariant(), QVariantMap{{"url", QUrl(QStringLiteral("x"))}, {"title", "t"}}});
    EXPECT_TRUE(sameValue(defaults.object(QStringLiteral("history")),
                          QVariantList{qint64(1), QVariantMap{{"title", QStringLiteral("t")}}}));

    EXPECT_EQ(lines, QStringList({
                         "[UserDefaults] did not store \"k\": a property list cannot hold a QUrl",
                         "[UserDefaults] left out of \"history\" what a property list cannot hold: "
                         "a null at [1], a QUrl at [2].url",
                     }));
    ASSERT_TRUE(defaults.synchronize());
    // Memory and file must agree after values were left out, or the next start would show
    // something else than this run did.
    EXPECT_TRUE(sameValue(UserDefaults(path).storedValues(), defaults.storedValues()));
}

TEST_F(UserDefaultsTest, aValueTheFileCannotHoldNeverBlocksLaterWrites)
{
    // One level is an empty list and each turn of the loop wraps it once more: three levels give a
    // list in a list in a list.
    auto nestedLists = [](int levels) {
        QVariant value = QVariantList();
        for (int level = 2; level <= levels; ++level)
            value = QVariantList{value};
        return value;
    };
    // As deep as a value alone may be: inside the file's dictionary its innermost list is one
    // level too deep.
    const QVariant deepest = nestedLists(PropertyList::maximumDepth);
    // The key is put together from pieces, because a NUL inside a plain C string would end it
    // after the first letter.
    const QString nulKey = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("deep"), deepest);
    defaults.set(nulKey, 1);
    defaults.set(QStringLiteral("plain"), 2);

    // Both awkward values were dealt with when they were set, so the write that follows has
    // nothing left to fail on and plain is saved with the rest.
    ASSERT_TRUE(defaults.synchronize()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(defaults.contains(nulKey));
    // The file's dictionary takes up one level itself, so 256 nested lists would make 257. The
    // innermost list is left out and 255 remain.
    EXPECT_TRUE(sameValue(defaults.object(QStringLiteral("deep")), nestedLists(PropertyList::maximumDepth - 1)));
    EXPECT_TRUE(sameValue(UserDefaults(path).storedValues(), defaults.storedValues()));
    ASSERT_EQ(lines.size(), 2);
    // Just the start is compared, because the place that follows names one index for each of the
    // many levels.
    EXPECT_TRUE(lines[0].startsWith("[UserDefaults] left out of \"deep\" what a property list cannot hold: "
                                    "lists and dictionaries nested deeper than 256 at [0]"))
        << lines[0].left(200).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("[UserDefaults] did not store \"") + nulKey
                            + "\": a property list cannot hold a key with a NUL character");
}

TEST_F(UserDefaultsTest, aFileThatCannotBeWrittenFailsSynchronizeAndStaysPending)
{
    writeFile(folder.filePath(QStringLiteral("plain-file")), "x");
    // The path leads through a regular file, so neither the folder nor the settings file can be
    // created.
    const QString unwritable = folder.filePath(QStringLiteral("plain-file/defaults.plist"));
    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(unwritable);
    defaults.set(QStringLiteral("k"), 1);

    EXPECT_FALSE(defaults.synchronize());
    // A second failure shows that the first did not clear the pending change. If it had, this call
    // would find nothing to write and return true.
    EXPECT_FALSE(defaults.synchronize()) << "the change is still pending";
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[UserDefaults] could not write ") + unwritable))
        << lines.first().toStdString();
    // A failed write must not cost the running program its value; memory keeps it although the
    // file does not.
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), 1);
}

TEST_F(UserDefaultsTest, aValueReadThatTheFileCannotHoldAgainIsLeftOutAndLaterWritesSucceed)
{
    // libplist takes a raw NUL byte inside <string> as part of the text.
    static constexpr char text[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>name</key><string>a\0b</string>"
                                   "<key>list</key><array><string>kept</string><string>c\0d</string></array>"
                                   "<key>plain</key><integer>7</integer></dict></plist>";
    // The length comes from sizeof, less one for the literal's closing NUL. A constructor that
    // looks for the end of the string would stop at the first NUL in the text.
    const QByteArray withNul(text, sizeof text - 1);
    ASSERT_TRUE(withNul.contains('\0'));
    writeFile(path, withNul);

    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(path);
    // A list loses just its bad element, whereas a value that is itself bad is left out with its
    // key. What remains can be written again, which the change further down shows.
    EXPECT_EQ(lines, QStringList({
                         "[UserDefaults] left out of \"list\" what a property list cannot hold: text with a NUL character at [1]",
                         "[UserDefaults] did not load \"name\": a property list cannot hold text with a NUL character",
                     }));
    EXPECT_TRUE(sameValue(defaults.storedValues(), QVariantMap{{"list", QVariantList{"kept"}}, {"plain", qint64(7)}}));

    defaults.set(QStringLiteral("later"), true);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(UserDefaults(path).boolValue(QStringLiteral("later")));
}

// A name so long that the ".damaged-..." name beside it exceeds the file system's limit, while
// the writer's temporary name still fits.
QString nameThatCannotBeMovedAside()
{
    // The suffix is ".damaged-" with 9 characters, then eight digits, a hyphen and six digits, 15
    // more. 240 + 9 + 15 is 264, above the 255 bytes that common Linux file systems allow for a
    // name.
    return QString(240, QLatin1Char('d'));
}

TEST_F(UserDefaultsTest, aFileThatMustNotChangeIsLeftAsItIsAndChangesStayInMemory)
{
    const QByteArray valid = *PropertyList::toXml(QVariantMap{{"volume", 0.5}});
    // One kind of file that the store may not replace. The log line tells what was found and why
    // the file stays, while because is the problem from which the user's message is built.
    struct Case {
        const char* what;
        QString fileName;
        QByteArray bytes;
        QFile::Permissions permissions;
        QString line; // %1 stands for the path
        QVariantMap readValues;
        StorageFailure::Problem because; // as the user is told it
    };
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
    const QString inMemory = QStringLiteral("; left it as it is, and changes are kept in memory until the program quits");
    // The rows differ in what can still be read: a read-only but intact file gives its values, the
    // others leave the store empty. In all of them changes stay in memory. The damaged file in the
    // last row is writable but its long name keeps it from being put aside, so writing would
    // destroy its bytes.
    const std::vector<Case> cases = {
        {"read-only", "defaults.plist", valid, QFile::ReadOwner | QFile::ReadGroup,
         "[UserDefaults] %1 is read-only" + inMemory, {{"volume", 0.5}}, StorageFailure::Problem::readOnlyFile},
        {"read-only and damaged", "defaults.plist", "junk", QFile::ReadOwner,
         "[UserDefaults] could not read %1, which is read-only" + inMemory, {}, StorageFailure::Problem::readOnlyFile},
        {"not to be read", "defaults.plist", valid, QFile::WriteOwner,
         "[UserDefaults] may not read %1" + inMemory, {}, StorageFailure::Problem::notReadable},
        {"damaged where it cannot be moved aside", nameThatCannotBeMovedAside(), "junk", readWrite,
         "[UserDefaults] could not read %1 and could not move it aside" + inMemory, {},
         StorageFailure::Problem::unreadable},
    };
    for (const Case& fileCase : cases) {
        SCOPED_TRACE(fileCase.what);
        QTemporaryDir caseFolder;
        const QString casePath = caseFolder.filePath(fileCase.fileName);
        writeFile(casePath, fileCase.bytes);
        ASSERT_TRUE(QFile::setPermissions(casePath, fileCase.permissions));

        QStringList lines;
        ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
        StorageFailureNotices notices;
        {
            UserDefaults defaults(casePath);
            // The line is logged while the store is being created, before any change is made.
            EXPECT_EQ(lines, QStringList({fileCase.line.arg(casePath)}));
            EXPECT_TRUE(sameValue(defaults.storedValues(), fileCase.readValues));
            drainMainQueue();
            EXPECT_TRUE(notices.all().isEmpty()) << "nothing is lost before a change";

            // Three changes follow one another, yet a single notice is expected below: the user is
            // told at the first change that cannot be saved, not at each.
            defaults.set(QStringLiteral("fresh"), true);
            EXPECT_TRUE(defaults.boolValue(QStringLiteral("fresh"))) << "the change lives in memory";
            defaults.remove(QStringLiteral("fresh"));
            defaults.set(QStringLiteral("fresh"), false);
            drainMainQueue();
            EXPECT_FALSE(defaults.synchronize()) << "the change is not in the file";
        }
        // Runs after the store has ended, so a notice sent by its destructor would be counted as
        // well.
        drainMainQueue();
        EXPECT_EQ(notices.all(), QList<QVariantMap>({StorageFailure::userInfo(
                                     fileCase.fileName, StorageFailure::plainWords(fileCase.because, casePath))}));
        EXPECT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // Just these three bits are compared, since QFileInfo also reports bits for the current
        // user that were not part of what the test set.
        EXPECT_EQ(QFileInfo(casePath).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup),
                  fileCase.permissions & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // The bytes of the file without read permission could not be checked otherwise, so this
        // has to come before the comparison.
        QFile::setPermissions(casePath, readWrite);
        EXPECT_EQ(fileBytes(casePath), fileCase.bytes) << "the bytes are kept";
        // Hidden files are listed too, because a temporary file left by an attempt to write might
        // have a name starting with a dot.
        EXPECT_EQ(QDir(caseFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({fileCase.fileName}))
            << "nothing was moved or written beside it";
    }
}

// Only what reads and does not parse is damaged: a file that was not there at the open but is
// now (another store's first write), or one busy for a moment, is read again, never moved aside.
TEST_F(UserDefaultsTest, aReadThatFailsForAPassingReasonIsTriedAgainAndOnlyAFileThatDoesNotParseIsMovedAside)
{
    const QVariantMap values{{"volume", 0.5}};
    const QByteArray valid = *PropertyList::toXml(values);
    // Fails the way the system call does, with -1 as the result and the reason in errno, so the
    // store cannot tell it from a real failure.
    const auto failing = [](int error) {
        errno = error;
        return -1;
    };
    const auto realOpen = [](const QByteArray& name, int flags) { return ::open(name.constData(), flags); };
    // The opener is made per case from the path, because one of them needs to know where to write.
    // movedAside and keptAsItIs are the two ways in which a failed read can end other than with a
    // normal start.
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes; // the file before the store is made; none: no file
        // Given the path: how the store's opens go.
        std::function<UserDefaults::FileOpener(const QString&)> opener;
        QVariantMap read;
        bool movedAside;
        bool keptAsItIs; // changes stay in memory, the file as it was
    };
    const std::vector<Case> cases = {
        {"not there", std::nullopt, [&](const QString&) { return UserDefaults::FileOpener(realOpen); }, {}, false, false},
        {"written by another store between the failed open and the look at what is there", std::nullopt,
         [&](const QString& casePath) {
             // The count is shared through a pointer, so copies of the function continue the same
             // count. The same holds for the counter in the next row but one.
             auto opens = std::make_shared<int>(0);
             return UserDefaults::FileOpener([=](const QByteArray& name, int flags) {
                 // On the first open, another store writes the whole file and then this open
                 // reports that there was none. Later opens are real and find the file, so the
                 // store must read 0.5 from it and not start empty.
                 if ((*opens)++ > 0)
                     return realOpen(name, flags);
                 UserDefaults other(casePath);
                 other.set(QStringLiteral("volume"), 0.5);
                 EXPECT_TRUE(other.synchronize());
                 return failing(ENOENT);
             });
         },
         values, false, false},
        {"busy for a moment", valid,
         [&](const QString&) {
             auto opens = std::make_shared<int>(0);
             return UserDefaults::FileOpener([=](const QByteArray& name, int flags) {
                 // Opens 0 and 1 fail as busy and the third goes through, so the store has to try
                 // at least three times.
                 return (*opens)++ < 2 ? failing(EBUSY) : realOpen(name, flags);
             });
         },
         values, false, false},
        {"busy for good", valid, [&](const QString&) { return UserDefaults::FileOpener([=](const QByteArray&, int) {
                                         // This file can never be opened, so the store cannot know
                                         // what it holds. It starts empty, and because writing
                                         // would replace unread content, changes stay in memory.
                                         return failing(EAGAIN);
                                     }); },
         {}, false, true},
        {"reads and does not parse", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>volume</key>"),
         [&](const QString&) { return UserDefaults::FileOpener(realOpen); }, {}, true, false},
    };
    for (const Case& readCase : cases) {
        SCOPED_TRACE(readCase.what);
        QTemporaryDir caseFolder;
        const QString casePath = caseFolder.filePath(QStringLiteral("defaults.plist"));
        if (readCase.bytes)
            writeFile(casePath, *readCase.bytes);
        // Gives no bytes if the row has no file. Taken before the store exists, so it is the state
        // that must be found again, either aside or at the same path.
        const QByteArray before = fileBytes(casePath);
        {
            UserDefaults defaults(casePath, UserDefaults::Reading::atOnce, readCase.opener(casePath));
            EXPECT_TRUE(sameValue(defaults.storedValues(), readCase.read));
            const QStringList aside = QDir(caseFolder.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
            // Stops here on a wrong count, because the next check takes the first entry of this
            // list.
            ASSERT_EQ(aside.size(), readCase.movedAside ? 1 : 0) << aside.join(QLatin1Char(' ')).toStdString();
            if (readCase.movedAside)
                EXPECT_EQ(fileBytes(caseFolder.filePath(aside.first())), before) << "its bytes are kept";

            defaults.set(QStringLiteral("fresh"), true);
            // A change can be saved in each case except where the file was never read.
            EXPECT_EQ(defaults.synchronize(), !readCase.keptAsItIs);
        }
        if (readCase.keptAsItIs) {
            EXPECT_EQ(fileBytes(casePath), before);
            continue;
        }
        // The file must hold what was read plus the new key. A store that had taken a passing
        // failure for an empty file would have written fresh alone and lost volume.
        QVariantMap expected = readCase.read;
        expected.insert(QStringLiteral("fresh"), true);
        EXPECT_TRUE(sameValue(storedSettings(casePath).value_or(QVariantMap()), expected)) << "nothing read was lost";
    }
}

TEST_F(UserDefaultsTest, aFileReadInTheBackgroundTakesTheChangesMadeMeanwhileInTheirOrder)
{
    // Large enough that the changes below come while the file is still being read.
    QVariantList history;
    for (int entry = 0; entry < 20000; ++entry)
        history.append(QVariantMap{{"title", QStringLiteral("Episode %1").arg(entry)}, {"date", 786000000.0 + entry}});
    writeFile(path, *PropertyList::toXml(QVariantMap{{"history", history}, {"kept", 1}, {"removed", 2}, {"replaced", 3}}));

    {
        UserDefaults defaults(path, UserDefaults::Reading::inBackground);
        // These changes may be made before the file's content is known. They have to be laid over
        // it in this order once it arrives: replaced becomes 4, removed disappears, and added ends
        // with its second value.
        defaults.set(QStringLiteral("replaced"), 4);
        defaults.remove(QStringLiteral("removed"));
        defaults.set(QStringLiteral("added"), QStringLiteral("first"));
        defaults.set(QStringLiteral("added"), QStringLiteral("second"));
        defaults.set(QStringLiteral("removed"), QVariant()); // removing again changes nothing

        // A read waits for the file, and sees the changes made before it.
        EXPECT_EQ(defaults.integer(QStringLiteral("replaced")), 4);
        EXPECT_EQ(defaults.string(QStringLiteral("added")), QStringLiteral("second"));
        EXPECT_FALSE(defaults.contains(QStringLiteral("removed")));
        // This key was not touched, so its value can come from nowhere but the file, which shows
        // that the early changes did not push the content out.
        EXPECT_EQ(defaults.integer(QStringLiteral("kept")), 1);
        EXPECT_EQ(defaults.list(QStringLiteral("history")).value_or(QVariantList()).size(), history.size());

        // Made after the file has been read, this change takes the ordinary way through the main
        // queue, and the wait below runs that queue.
        defaults.set(QStringLiteral("later"), true);
        EXPECT_TRUE(spinUntil([&] { return storedSettings(path).value_or(QVariantMap()).contains(QStringLiteral("later")); }))
            << "the changes are written as any others";
    }
    const std::optional<QVariantMap> written = storedSettings(path);
    ASSERT_TRUE(written);
    // The file is checked after the store has ended too, so the write at its end is covered as
    // well. Comparing with plain ints works here because QVariant's == converts between number
    // types.
    EXPECT_EQ(written->value("replaced"), 4);
    EXPECT_EQ(written->value("added"), QStringLiteral("second"));
    EXPECT_FALSE(written->contains("removed"));
    EXPECT_EQ(written->value("kept"), 1);
    EXPECT_EQ(written->value("history").toList().size(), history.size());
}

TEST_F(UserDefaultsTest, aFileReadInTheBackgroundThatMustNotChangeKeepsTheChangesMadeMeanwhileInMemory)
{
    const QByteArray bytes = *PropertyList::toXml(QVariantMap{{"volume", 0.5}});
    writeFile(path, bytes);
    // The store finds out that it may not write while it reads in the background, and by then a
    // change may already have been accepted.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    {
        UserDefaults defaults(path, UserDefaults::Reading::inBackground);
        defaults.set(QStringLiteral("fresh"), true);
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("fresh")));
        // The content of the read-only file is still used, beneath the change that lives in
        // memory.
        EXPECT_EQ(defaults.real(QStringLiteral("volume")), 0.5);
        drainMainQueue();
        EXPECT_FALSE(defaults.synchronize()) << "the change is not in the file";
    }
    // Makes the file writable again after the store has gone, so its end had no chance to write
    // into it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(fileBytes(path), bytes);
}

TEST_F(UserDefaultsTest, aFileReadWhenAskedWaitsForTheAskOrTheFirstRead)
{
    const QVariantMap stored{{"kept", 1}, {"replaced", 2}};
    // The function uses the store in one particular way, and written is what the file must hold
    // after the store has ended.
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> use;
        QVariantMap written; // the file afterwards
    };
    const Case cases[] = {
        {"asked", [](UserDefaults& defaults) {
             const auto loaded = std::make_shared<bool>(false);
             defaults.whenLoaded([loaded] { *loaded = true; });
             defaults.readInBackground();
             // The reading happens in the background and its end is reported through the main
             // queue, so the queue has to be turned while waiting.
             EXPECT_TRUE(spinUntil([&] { drainMainQueue(); return *loaded; })) << "the reading ends in its time";
             EXPECT_EQ(defaults.integer(QStringLiteral("kept")), 1);
         }, stored},
        {"read before asked", [](UserDefaults& defaults) {
             EXPECT_EQ(defaults.integer(QStringLiteral("replaced")), 2) << "the read waits for the file";
         }, stored},
        {"changed before asked", [](UserDefaults& defaults) {
             // Nothing here asks for the file, yet kept must still be in it afterwards: the store
             // reads it before it writes, at its end if not sooner.
             defaults.set(QStringLiteral("replaced"), 3);
             defaults.set(QStringLiteral("added"), true);
         }, QVariantMap{{"kept", 1}, {"replaced", 3}, {"added", true}}},
    };
    for (const Case& fileCase : cases) {
        SCOPED_TRACE(fileCase.name);
        writeFile(path, *PropertyList::toXml(stored));
        {
            UserDefaults defaults(path, UserDefaults::Reading::whenAsked);
            // Shared: the handler may run after this case's store is gone.
            const auto loaded = std::make_shared<bool>(false);
            defaults.whenLoaded([loaded] { *loaded = true; });
            // Leaves time for a reading that started too early to finish, so that the checks below
            // would notice it.
            QThread::msleep(50);
            drainMainQueue();
            EXPECT_FALSE(*loaded);
            EXPECT_FALSE(defaults.isLoaded()) << "nothing is read before it is asked for";
            fileCase.use(defaults);
        }
        // By now the store has ended. The first two cases changed nothing and leave the content as
        // it was, while the third has its changes merged into it.
        EXPECT_EQ(storedSettings(path), std::optional<QVariantMap>(fileCase.written));
    }
}

TEST_F(UserDefaultsTest, aFileNeverAskedForIsNeitherReadNorWritten)
{
    // A damaged file, once read, is moved aside: here it stays where it is.
    writeFile(path, "not a property list");
    { UserDefaults defaults(path, UserDefaults::Reading::whenAsked); }
    // The store ended without a change, so it had no reason to read the file. The same bytes under
    // the same name show that it neither judged nor replaced them.
    EXPECT_EQ(fileBytes(path), QByteArray("not a property list"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({QFileInfo(path).fileName()}));
}

TEST_F(UserDefaultsTest, onlyARegularFileOfSaneSizeIsRead)
{
    // Reading a FIFO would wait for a writer that never comes; a device would never end.
    const QString fifo = folder.filePath(QStringLiteral("fifo.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString deviceLink = folder.filePath(QStringLiteral("device.plist"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), deviceLink));
    // Valid, but of many megabytes.
    const QString large = folder.filePath(QStringLiteral("large.plist"));
    // The content would parse, so it is the size of 40 MiB that must turn it away.
    writeFile(large, *PropertyList::toXml(QVariantMap{{"padding", QString(40 * 1024 * 1024, QLatin1Char('x'))}}));

    for (const QString& casePath : {fifo, deviceLink, large}) {
        SCOPED_TRACE(casePath.toStdString());
        QStringList lines;
        ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
        std::atomic<bool> opened = false;
        // The store is created on a thread of its own, so a read that blocks holds up that thread
        // and the test can still notice after ten seconds.
        std::thread opener([&] {
            UserDefaults defaults(casePath);
            EXPECT_TRUE(defaults.storedValues().isEmpty());
            opened = true;
        });
        const QDeadlineTimer deadline(10000);
        while (!opened && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!opened && casePath == fifo) {
            // Frees the reader that blocked, so that the test can fail instead of hanging.
            QFile writer(fifo);
            (void)writer.open(QIODevice::WriteOnly);
        }
        opener.join();
        EXPECT_TRUE(opened.load());
        // The lines were added on the other thread. Joining it first makes it right to read them
        // here without a lock.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[UserDefaults] could not read %1; moved it aside to ").arg(casePath)))
            << lines[0].toStdString();
        // exists follows links and is false for a dangling one, so the link is asked about
        // separately to be sure that nothing remains at the path.
        EXPECT_FALSE(QFileInfo::exists(casePath) || QFileInfo(casePath).isSymLink());
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists()) << "a link is moved, never what it points to";
}

// A value and what each typed read makes of it. The text is empty where a type has no text form,
// which differs from an empty string.
struct ConversionCase {
    const char* what;
    QVariant value;
    bool boolValue;
    qint64 integer;
    double real;
    std::optional<QString> string;
};

TEST_F(UserDefaultsTest, typedReadsConvertAsThePlatformDoes)
{
    const double nan = std::nan("");
    // Text is read for a leading number after blanks: " 42px" gives 42, and "3.5kg" gives 3 as an
    // integer and 3.5 as a real. Integers too large for 64 bits stop at the limit, as with 1e30
    // and with twenty nines, while the real value stays near 1e20. Words such as YES are true but
    // have no number, so they read as 0. NaN is true, since it differs from zero, and its integer
    // is 0.
    const std::vector<ConversionCase> cases = {
        {"missing", QVariant(), false, 0, 0.0, std::nullopt},
        {"true", true, true, 1, 1.0, QStringLiteral("1")},
        {"false", false, false, 0, 0.0, QStringLiteral("0")},
        {"integer 1", 1, true, 1, 1.0, QStringLiteral("1")},
        {"integer 2", 2, true, 2, 2.0, QStringLiteral("2")},
        {"integer 0", 0, false, 0, 0.0, QStringLiteral("0")},
        {"negative integer", -3, true, -3, -3.0, QStringLiteral("-3")},
        {"real truncates", 2.9, true, 2, 2.9, QStringLiteral("2.9")},
        {"negative real truncates towards zero", -2.9, true, -2, -2.9, QStringLiteral("-2.9")},
        {"real below one", 0.25, true, 0, 0.25, QStringLiteral("0.25")},
        {"real zero", 0.0, false, 0, 0.0, QStringLiteral("0")},
        {"huge real clamps", 1e30, true, std::numeric_limits<qint64>::max(), 1e30, QStringLiteral("1e+30")},
        {"NaN", nan, true, 0, nan, QStringLiteral("nan")},
        {"YES", QStringLiteral("YES"), true, 0, 0.0, QStringLiteral("YES")},
        {"yes", QStringLiteral("yes"), true, 0, 0.0, QStringLiteral("yes")},
        {"true text", QStringLiteral("true"), true, 0, 0.0, QStringLiteral("true")},
        {"TRUE text", QStringLiteral("TRUE"), true, 0, 0.0, QStringLiteral("TRUE")},
        {"1 text", QStringLiteral("1"), true, 1, 1.0, QStringLiteral("1")},
        {"0 text", QStringLiteral("0"), false, 0, 0.0, QStringLiteral("0")},
        {"NO", QStringLiteral("NO"), false, 0, 0.0, QStringLiteral("NO")},
        {"false text", QStringLiteral("false"), false, 0, 0.0, QStringLiteral("false")},
        {"leading number", QStringLiteral(" 42px"), true, 42, 42.0, QStringLiteral(" 42px")},
        {"leading real", QStringLiteral("3.5kg"), true, 3, 3.5, QStringLiteral("3.5kg")},
        {"too large integer text clamps", QStringLiteral("99999999999999999999"), true,
         std::numeric_limits<qint64>::max(), 1e20, QStringLiteral("99999999999999999999")},
        {"other text", QStringLiteral("abc"), false, 0, 0.0, QStringLiteral("abc")},
        {"digits of another script are no number", QStringLiteral("٣"), false, 0, 0.0, QStringLiteral("٣")},
        {"date", utc(2020, 1, 1, 0, 0, 0), false, 0, 0.0, std::nullopt},
        {"data", QByteArray("1"), false, 0, 0.0, std::nullopt},
        {"list", QVariantList{1}, false, 0, 0.0, std::nullopt},
        {"dictionary", QVariantMap{{"a", 1}}, false, 0, 0.0, std::nullopt},
    };
    UserDefaults defaults(path);
    for (const auto& conversion : cases) {
        SCOPED_TRACE(conversion.what);
        // The same key is used for every row, so each value also has to replace the one before.
        // The first row sets an invalid value and leaves the key absent.
        defaults.set(QStringLiteral("value"), conversion.value);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("value")), conversion.boolValue);
        EXPECT_EQ(defaults.integer(QStringLiteral("value")), conversion.integer);
        // NaN does not equal itself, so it needs a check of its own.
        if (std::isnan(conversion.real))
            EXPECT_TRUE(std::isnan(defaults.real(QStringLiteral("value"))));
        else
            EXPECT_EQ(defaults.real(QStringLiteral("value")), conversion.real);
        EXPECT_EQ(defaults.string(QStringLiteral("value")), conversion.string);
    }

    // Text that looks like a date is not parsed as one; these four reads give nothing unless the
    // stored type fits.
    defaults.set(QStringLiteral("text"), QStringLiteral("2020-01-01"));
    EXPECT_FALSE(defaults.date(QStringLiteral("text")));
    EXPECT_FALSE(defaults.data(QStringLiteral("text")));
    EXPECT_FALSE(defaults.list(QStringLiteral("text")));
    EXPECT_FALSE(defaults.dictionary(QStringLiteral("text")));
}

TEST_F(UserDefaultsTest, changesFromOtherThreadsAreAllWritten)
{
    UserDefaults defaults(path);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread) {
        // The thread number is captured by value, because the loop changes it while the threads
        // are already running. The store is shared by reference and outlives them, as they are
        // joined below.
        writers.emplace_back([&defaults, thread] {
            for (int index = 0; index < 250; ++index) {
                const QString key = QStringLiteral("t%1-%2").arg(thread).arg(index);
                defaults.set(key, index);
                // Indexes 0, 10 and so on up to 240 are removed again, 25 of 250, so each thread
                // leaves 225 keys.
                if (index % 10 == 0)
                    defaults.remove(key);
            }
        });
    }
    // Reads the whole store while the threads change it, so that reading and changing really
    // overlap.
    for (int read = 0; read < 1000; ++read)
        (void)defaults.storedValues();
    for (std::thread& writer : writers)
        writer.join();

    // Four threads with 225 keys each make 900. Fewer would mean a lost change and more a lost
    // removal.
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<QVariantMap> written = storedSettings(path);
        return written && written->size() == 4 * 225;
    }));
    EXPECT_TRUE(sameValue(*storedSettings(path), defaults.storedValues()));
}

// What a process ended for not answering can still keep: never more than a short wait, and never
// a file written over before it was read.
TEST_F(UserDefaultsTest, writingUnlessBusyKeepsWhatChangedWithoutWaitingForAnotherWrite)
{
    {
        UserDefaults defaults(path);
        defaults.set(QStringLiteral("volume"), 3);
        // Called directly after the change, without an event loop in between, as in a process that
        // no longer gets to its queue.
        EXPECT_TRUE(defaults.writeUnlessBusy()) << "no turn of the main queue is needed";
        EXPECT_EQ(storedSettings(path)->value(QStringLiteral("volume")), 3);
        // Nothing left to write: the store's end finds the file as it is.
    }

    writeFile(path, *PropertyList::toXml(QVariantMap{{"kept", 1}}));
    {
        UserDefaults unread(path, UserDefaults::Reading::whenAsked);
        // The store has not read its file, so it knows of added and not of kept. Writing now would
        // leave the file with added alone, hence the refusal.
        unread.set(QStringLiteral("added"), 2);
        EXPECT_FALSE(unread.writeUnlessBusy()) << "the change waits for a file never read";
        EXPECT_EQ(storedSettings(path), std::optional<QVariantMap>(QVariantMap{{"kept", 1}}));
    } // its end reads the file, then writes both

    // Another thread in the middle of a write that never ends (a hung disk).
    std::atomic<bool> writing = false;
    // Both flags are declared before the store, whose writer refers to them, so they are still
    // there if the store writes again at its end.
    std::atomic<bool> release = false;
    UserDefaults defaults(path);
    defaults.setFileWriter([&](const QString& file, const QByteArray& bytes) -> std::optional<UserDefaults::WriteFailure> {
        writing = true;
        while (!release)
            QThread::msleep(5);
        return UserDefaults::writeFileAtomically(file, bytes);
    });
    defaults.set(QStringLiteral("volume"), 4);
    // Stays inside the writer until release is set. The wait that follows makes sure the write is
    // under way before the call under test is made.
    std::thread hung([&] { defaults.synchronize(); });
    ASSERT_TRUE(spinUntil([&] { return writing.load(); }));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(defaults.writeUnlessBusy());
    // The call must give up by itself, as the other write cannot finish before release is set
    // below. The limit leaves room for a short wait on a slow machine.
    EXPECT_LT(waited.elapsed(), 2000);
    // Has to come before the join, which would otherwise wait for a thread that is itself waiting
    // for this flag.
    release = true;
    hung.join();
}

TEST(UserDefaultsStandard, livesInTheLumivastFolderOfTheConfigHomeUnderTheBundleIdentifier)
{
    QTemporaryDir configHome;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty result both for a variable that is empty and for one that is not set,
    // so the difference is noted separately and put back as it was.
    const bool hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));

    // An EXPECT and not an ASSERT: a failure must not return from the test before the environment
    // is restored for the tests after it.
    EXPECT_EQ(UserDefaults::standardFilePath(), configHome.path() + QStringLiteral("/Lumivast/com.lumivast.streaming.plist"));

    if (hadPrevious)
        qputenv("XDG_CONFIG_HOME", previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
