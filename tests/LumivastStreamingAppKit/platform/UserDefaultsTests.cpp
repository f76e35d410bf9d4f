/*
 * Tests a key-value store backed by a property list file. A change is visible to reads at once and
 * reaches the file later from the main queue, sooner through synchronize(), or at the latest when
 * the store is destroyed. Tests therefore run the main queue before they look at the file, or open
 * a second store on the same path to see what was persisted. Writes are counted through inotify
 * and log lines are caught by a sink. The fixture gives each test its own folder, so a store finds
 * no file unless the test wrote one.
 */
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/PropertyList.h"
#include "PropertyListValues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace lumivast::platform;
using lumivast::platform::testing_support::propertyListValueCases;
using lumivast::platform::testing_support::sameValue;
using lumivast::platform::testing_support::utc;

namespace {

// Processes Qt events until the condition holds or the time is up, and returns whether it held.
// The condition is tested before the deadline in each round, so one that comes true during the
// last round of events still counts as met.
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
    // Repeated because running one queued call may queue another. The number of rounds is fixed,
    // so this does not wait for work that another thread has yet to post.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Parses the file straight from disk, past any store. A missing file, bytes that do not parse and
// a property list whose top is no dictionary all give no value.
std::optional<QVariantMap> fileContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QVariant> parsed = PropertyList::parse(file.readAll());
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return parsed->toMap();
}

// A file that cannot be opened and an empty one both give empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed when the function returns, which flushes it, so a store opened next sees all
// the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Counts the times a file of a folder is put in place (created, or renamed over), as the kernel
// reports them.
class FileReplacementCounter {
public:
    // Watches the folder and not the file, because a watch on the file would stay with the old one
    // when a new file is renamed over it, and could not be set before the file exists. Events are
    // seen from here on only, so the counter has to be created before the writes it should count.
    FileReplacementCounter(const QString& folder, const QString& fileName)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_fileName(fileName.toUtf8())
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FileReplacementCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isWatching() const { return m_fd >= 0; }

    // Reads out the pending events and adds the matching ones to a running total, so the result is
    // the count since construction and not since the last call. The descriptor is non-blocking:
    // once no events are left, read() returns -1 and the loop ends.
    int count()
    {
        // Events are read in place through a cast, so the buffer needs the alignment of their
        // header.
        alignas(inotify_event) char buffer[8192];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // The kernel pads the name with NUL bytes, and len includes that padding. The name
                // is therefore compared as a C string, while the step to the next event uses len:
                // header size plus len.
                if (event->len > 0 && QByteArray(event->name) == m_fileName)
                    ++m_count;
                offset += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_fd;
    QByteArray m_fileName;
    int m_count = 0;
};

class UserDefaultsTest : public testing::Test {
protected:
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
        // The inner scope ends this store before the file is opened again, so the second pass sees
        // only what was persisted.
        UserDefaults defaults(path);
        for (const auto& valueCase : cases)
            defaults.set(QString::fromUtf8(valueCase.what), valueCase.given);
        for (const auto& valueCase : cases)
            EXPECT_TRUE(sameValue(defaults.object(QString::fromUtf8(valueCase.what)), valueCase.expected))
                << valueCase.what;
        EXPECT_TRUE(defaults.synchronize());
    }

    UserDefaults reloaded(path);
    // The case names serve as keys, so they must all differ for the two sizes to match.
    EXPECT_EQ(reloaded.storedValues().size(), qsizetype(cases.size()));
    for (const auto& valueCase : cases)
        EXPECT_TRUE(sameValue(reloaded.object(QString::fromUtf8(valueCase.what)), valueCase.expected))
            << valueCase.what;

    EXPECT_EQ(reloaded.string(QStringLiteral("unicode text")), QStringLiteral("héllo ✓ 😀 日本"));
    EXPECT_EQ(reloaded.date(QStringLiteral("reference date")), utc(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(reloaded.data(QStringLiteral("empty data")), QByteArray(""));
    // An empty list is still a value: an optional without one would not compare equal here.
    EXPECT_EQ(reloaded.list(QStringLiteral("empty list")), QVariantList());
    EXPECT_TRUE(reloaded.dictionary(QStringLiteral("nested dictionary")));
    EXPECT_EQ(reloaded.integer(QStringLiteral("smallest integer")), std::numeric_limits<qint64>::min());
    // Compared exactly on purpose: 0.1 has no exact binary form, so the same double comes back
    // only if the file keeps enough digits.
    EXPECT_EQ(reloaded.real(QStringLiteral("real one tenth")), 0.1);
}

TEST_F(UserDefaultsTest, registeredDefaultsAreReadButNeverWritten)
{
    UserDefaults defaults(path);
    defaults.registerDefaults({{"volume", 0.5}, {"name", QStringLiteral("guest")}, {"flag", true}});
    // Registrations merge key by key: this one replaces "name" and leaves "volume" and "flag" from
    // the first in force.
    defaults.registerDefaults({{"name", QStringLiteral("later registration wins")}});
    // A stored value hides the registered one even when it is false.
    defaults.set(QStringLiteral("flag"), false);

    EXPECT_EQ(defaults.real(QStringLiteral("volume")), 0.5);
    EXPECT_EQ(defaults.string(QStringLiteral("name")), QStringLiteral("later registration wins"));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("volume")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("unknown")));
    EXPECT_TRUE(sameValue(defaults.storedValues(), QVariantMap{{"flag", false}}));

    ASSERT_TRUE(defaults.synchronize());
    const std::optional<QVariantMap> written = fileContents(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(sameValue(*written, QVariantMap{{"flag", false}}));

    defaults.remove(QStringLiteral("flag"));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag"))) << "the registered default shows again";

    UserDefaults reloaded(path);
    // Registered defaults live in the store object, so a new store on the same path knows none
    // until they are registered again.
    EXPECT_FALSE(reloaded.contains(QStringLiteral("volume")));
}

TEST_F(UserDefaultsTest, aBurstOfChangesIsWrittenOnceOnTheMainQueue)
{
    // The watch is in place before the store exists, so no write can escape the count.
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    ASSERT_TRUE(writes.isWatching());
    UserDefaults defaults(path);

    const QVariantList history(2000, QStringLiteral("a long visit history entry"));
    defaults.set(QStringLiteral("historyEntries"), history);
    for (int index = 0; index < 1000; ++index)
        defaults.set(QStringLiteral("key%1").arg(index), index);

    // The main queue has not run since the first change, so the scheduled write cannot have
    // happened yet.
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the main queue runs";
    ASSERT_TRUE(spinUntil([&] { return QFileInfo::exists(path); }));
    // The file is there by now; draining once more lets any surplus write show up in the count.
    drainMainQueue();
    EXPECT_EQ(writes.count(), 1);

    const std::optional<QVariantMap> written = fileContents(path);
    ASSERT_TRUE(written);
    // The history entry plus key0 to key999 make 1001 keys.
    EXPECT_EQ(written->size(), 1001);
    EXPECT_TRUE(sameValue(written->value(QStringLiteral("key999")), qint64(999)));
    EXPECT_TRUE(sameValue(written->value(QStringLiteral("historyEntries")), history));

    defaults.set(QStringLiteral("key0"), QStringLiteral("changed"));
    // The counter keeps its total, so one write for the burst and one for this change make 2.
    ASSERT_TRUE(spinUntil([&] { return writes.count() == 2; }));
    drainMainQueue();
    EXPECT_EQ(writes.count(), 2) << "a change after the write schedules exactly one more";
    EXPECT_EQ(fileContents(path)->value(QStringLiteral("key0")), QStringLiteral("changed"));
}

TEST_F(UserDefaultsTest, synchronizeWritesAtOnceAndLeavesNothingPending)
{
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);

    EXPECT_TRUE(defaults.synchronize());
    const std::optional<QVariantMap> written = fileContents(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(sameValue(*written, QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}}));

    drainMainQueue();
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(writes.count(), 1) << "the scheduled write and a second synchronize find nothing to write";
}

TEST_F(UserDefaultsTest, theStoresEndWritesWhatIsPending)
{
    {
        // The scope ends without synchronize() and without processing events, so the store's
        // destructor alone can have written the file.
        UserDefaults defaults(path);
        defaults.set(QStringLiteral("selectedNavigation"), QVariantMap{{"type", QStringLiteral("site")}});
    }
    const std::optional<QVariantMap> written = fileContents(path);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->contains(QStringLiteral("selectedNavigation")));
    drainMainQueue(); // the write it had scheduled finds the store gone
}

TEST_F(UserDefaultsTest, theFolderIsCreatedAtTheFirstWrite)
{
    const QString nested = folder.filePath(QStringLiteral("config/Lumivast/defaults.plist"));
    UserDefaults defaults(nested);
    // Opening a store leaves the disk untouched; the two missing folder levels appear only when
    // there is a change to write.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(nested).path()));
    defaults.set(QStringLiteral("k"), true);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(fileContents(nested));
}

TEST_F(UserDefaultsTest, removalIsPersisted)
{
    {
        UserDefaults defaults(path);
        defaults.set(QStringLiteral("a"), 1);
        defaults.set(QStringLiteral("b"), 2);
        defaults.set(QStringLiteral("c"), 3);
        ASSERT_TRUE(defaults.synchronize());
        defaults.remove(QStringLiteral("a"));
        // Setting an invalid QVariant counts as removing the key, so "b" has to vanish from the
        // file just as "a" does.
        defaults.set(QStringLiteral("b"), QVariant());
        EXPECT_FALSE(defaults.contains(QStringLiteral("a")));
        EXPECT_FALSE(defaults.contains(QStringLiteral("b")));
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reloaded(path);
    EXPECT_TRUE(sameValue(reloaded.storedValues(), QVariantMap{{"c", qint64(3)}}));

    // Created only now, so that the writes made above are not counted.
    FileReplacementCounter writes(folder.path(), QFileInfo(path).fileName());
    reloaded.remove(QStringLiteral("never stored"));
    drainMainQueue();
    EXPECT_EQ(writes.count(), 0) << "removing a missing key changes nothing";
}

TEST_F(UserDefaultsTest, aFileThatCannotBeReadIsKeptAsideAndTheStoreStartsEmpty)
{
    QByteArray randomBytes(2048, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& byte : randomBytes)
        byte = char(generator.bounded(256));
    const QByteArray valid = *PropertyList::toXml(QVariantMap{{"historyEntries", QVariantList{1, 2, 3}}});

    // The two cases with another type at the top are well-formed property lists, yet they count as
    // damaged because the store needs a dictionary there. An existing file without any bytes is
    // damaged too.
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
        // Installed before the store is created, because the constructor reads the file and logs
        // the move.
        ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
        UserDefaults defaults(casePath);

        EXPECT_TRUE(defaults.storedValues().isEmpty());
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // The place marker %1 occurs twice and arg() fills in both. The path is escaped so that
        // its dots match only dots. The group captures the new name, whose numbered ending is
        // optional because it is needed only when the time stamp alone does not make the name
        // unique.
        const QRegularExpression expected(
            QStringLiteral("^\\[UserDefaults\\] could not read %1; moved it aside to (%1\\.damaged-\\d{8}-\\d{6}(-\\d+)?) "
                           "and started empty$")
                .arg(QRegularExpression::escape(casePath)));
        const QRegularExpressionMatch match = expected.match(lines.first());
        ASSERT_TRUE(match.hasMatch()) << lines.first().toStdString();
        EXPECT_EQ(fileBytes(match.captured(1)), bytes) << "the original bytes are kept";
        EXPECT_FALSE(QFileInfo::exists(casePath));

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
    writeFile(path, "first");
    UserDefaults first(path);
    // Creating the first store has moved the file away, so the path is free to be written again.
    // The stamp in the new name counts whole seconds, so the second move normally meets the same
    // stamp and needs a different ending.
    writeFile(path, "second");
    UserDefaults second(path);

    // Had the second move reused the first name, only one file would be listed.
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UserDefaultsTest, aMissingFileIsAnEmptyStoreWithoutALogLine)
{
    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    // A missing file is an ordinary first start, unlike an existing empty file, which is moved
    // aside and logged.
    UserDefaults defaults(path);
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

    // A value refused as a whole leaves the old one in place and does not clear the key.
    defaults.set(QStringLiteral("k"), QUrl(QStringLiteral("https://example.com")));
    EXPECT_EQ(defaults.string(QStringLiteral("k")), QStringLiteral("old"));

    // Inside a list or dictionary only the unsuitable parts are dropped. The null at index 1 goes,
    // so the dictionary moves from index 2 to 1 and keeps just its title. The log line still gives
    // the positions in the value as it was passed in.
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
    // What the store holds in memory is already reduced to what the file can hold, so a reload
    // gives the same values.
    EXPECT_TRUE(sameValue(UserDefaults(path).storedValues(), defaults.storedValues()));
}

TEST_F(UserDefaultsTest, aValueTheFileCannotHoldNeverBlocksLaterWrites)
{
    // The argument counts the nested lists: 1 gives an empty list and each further level wraps it
    // once more, so 3 gives [[[]]].
    auto nestedLists = [](int levels) {
        QVariant value = QVariantList();
        for (int level = 2; level <= levels; ++level)
            value = QVariantList{value};
        return value;
    };
    // As deep as a value alone may be: inside the file's dictionary its innermost list is one
    // level too deep.
    const QVariant deepest = nestedLists(PropertyList::maximumDepth);
    // QString can hold a NUL character in its middle, but XML has no way to write one.
    const QString nulKey = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");

    QStringList lines;
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(path);
    defaults.set(QStringLiteral("deep"), deepest);
    defaults.set(nulKey, 1);
    defaults.set(QStringLiteral("plain"), 2);

    ASSERT_TRUE(defaults.synchronize()) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(defaults.contains(nulKey));
    // The file's dictionary takes one level. With a limit of 256, the value's 256 lists would
    // reach level 257, so the innermost is left out and 255 remain.
    EXPECT_TRUE(sameValue(defaults.object(QStringLiteral("deep")), nestedLists(PropertyList::maximumDepth - 1)));
    EXPECT_TRUE(sameValue(UserDefaults(path).storedValues(), defaults.storedValues()));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[UserDefaults] left out of \"deep\" what a property list cannot hold: "
                                    "lists and dictionaries nested deeper than 256 at [0]"))
        << lines[0].left(200).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("[UserDefaults] did not store \"") + nulKey
                            + "\": a property list cannot hold a key with a NUL character");
}

TEST_F(UserDefaultsTest, aFileThatCannotBeWrittenFailsSynchronizeAndStaysPending)
{
    writeFile(folder.filePath(QStringLiteral("plain-file")), "x");
    // A plain file stands where the folder should be, so the write fails whatever permissions the
    // tests run with.
    const QString unwritable = folder.filePath(QStringLiteral("plain-file/defaults.plist"));
    QStringList lines;
    // Declared before the store and so destroyed after it, which keeps the sink in place for
    // anything the store logs as it ends.
    ScopedLogSink sink(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    UserDefaults defaults(unwritable);
    defaults.set(QStringLiteral("k"), 1);

    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.synchronize()) << "the change is still pending";
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[UserDefaults] could not write ") + unwritable))
        << lines.first().toStdString();
    // The failed writes take nothing from memory: the value can still be read.
    EXPECT_EQ(defaults.integer(QStringLiteral("k")), 1);
}

// One value with the result expected from each typed getter. The string has no value where the
// store offers no text form, as for dates, data, lists and dictionaries.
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
    // Truth is judged apart from the integer: 0.25 and "YES" both read as true while their integer
    // is 0. Text gives the number it begins with after leading blanks, so " 42px" is 42 and
    // "3.5kg" is 3 as an integer and 3.5 as a real. Numbers too large for an integer stop at the
    // qint64 maximum.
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
        // The key is reused for each case. The first case sets an invalid QVariant while the key
        // does not exist yet, so its reads find nothing stored.
        defaults.set(QStringLiteral("value"), conversion.value);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("value")), conversion.boolValue);
        EXPECT_EQ(defaults.integer(QStringLiteral("value")), conversion.integer);
        // NaN is unequal even to itself, so comparing with EXPECT_EQ would fail on the right
        // answer.
        if (std::isnan(conversion.real))
            EXPECT_TRUE(std::isnan(defaults.real(QStringLiteral("value"))));
        else
            EXPECT_EQ(defaults.real(QStringLiteral("value")), conversion.real);
        EXPECT_EQ(defaults.string(QStringLiteral("value")), conversion.string);
    }

    // Text that looks like a date is not parsed into one: these four getters give nothing for a
    // string.
    defaults.set(QStringLiteral("text"), QStringLiteral("2020-01-01"));
    EXPECT_FALSE(defaults.date(QStringLiteral("text")));
    EXPECT_FALSE(defaults.data(QStringLiteral("text")));
    EXPECT_FALSE(defaults.list(QStringLiteral("text")));
    EXPECT_FALSE(defaults.dictionary(QStringLiteral("text")));
}

TEST_F(UserDefaultsTest, changesFromOtherThreadsAreAllWrittenOnTheMainQueue)
{
    UserDefaults defaults(path);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread) {
        writers.emplace_back([&defaults, thread] {
            for (int index = 0; index < 250; ++index) {
                // The thread number is part of the key, so no thread touches another's keys and
                // the final contents do not depend on how the threads interleave.
                const QString key = QStringLiteral("t%1-%2").arg(thread).arg(index);
                defaults.set(key, index);
                if (index % 10 == 0)
                    defaults.remove(key);
            }
        });
    }
    // The results are ignored; what counts is that these reads overlap with the changes made by
    // the other threads.
    for (int read = 0; read < 1000; ++read)
        (void)defaults.storedValues();
    for (std::thread& writer : writers)
        writer.join();

    // The writers only change the store; the scheduled write runs when this loop processes events
    // on the main thread.
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<QVariantMap> written = fileContents(path);
        // Each thread sets 250 keys and removes those with the indexes 0, 10 and so on up to 240.
        // That is 25 keys, which leaves 225 for each of the four threads.
        return written && written->size() == 4 * 225;
    }));
    EXPECT_TRUE(sameValue(*fileContents(path), defaults.storedValues()));
}

TEST(UserDefaultsStandard, livesInTheLumivastFolderOfTheConfigHomeUnderTheBundleIdentifier)
{
    QTemporaryDir configHome;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Asked separately because qgetenv() gives empty bytes for an unset variable and for an empty
    // one alike. The environment is shared by the whole process, so the end of the test has to
    // restore exactly what was there.
    const bool hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));

    EXPECT_EQ(UserDefaults::standardFilePath(), configHome.path() + QStringLiteral("/Lumivast/com.lumivast.streaming.plist"));

    if (hadPrevious)
        qputenv("XDG_CONFIG_HOME", previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
