/*
 * Exercises the file-backed searchable index: items go in through an asynchronous call and are
 * read back from the file it wrote. Each call is given the completion of an Outcome, and the test
 * runs the main queue until that Outcome is done before it looks at the file. The index takes its
 * idea of the present from a fixed clock, so which items have expired does not depend on the day
 * the tests run. Beyond merging and expiry, the tests put links, FIFOs and damaged files at the
 * index's path and check what becomes of them and of what they point to.
 */
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/storage/SearchableIndex.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace lumivast;
using platform::FileSearchableIndex;
using platform::SearchableItem;

namespace {

// The clock handed to each index returns this moment, and expiration dates are given relative to
// it. With the real time, an item expiring at kNow plus one day would count as expired. It has
// whole seconds, so a date in the file can equal it after reading.
const QDateTime kNow = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

// The domain identifier is left unset here; a test that needs one sets it on the result.
SearchableItem item(const QString& identifier, const QString& title, const QDateTime& expiration)
{
    SearchableItem made;
    made.uniqueIdentifier = identifier;
    made.attributeSet.contentType = "application/x-desktop";
    made.attributeSet.title = title;
    made.attributeSet.contentDescription = "About " + title;
    made.attributeSet.metadataModificationDate = kNow;
    made.attributeSet.keywords = {title, "more"};
    made.expirationDate = expiration;
    return made;
}

// Joins identifier and title in the stored order, so one comparison shows which items remain,
// which version of each, any duplicate and their sequence.
QStringList titles(const QList<SearchableItem>& items)
{
    QStringList texts;
    for (const SearchableItem& stored : items)
        texts << stored.uniqueIdentifier + "=" + stored.attributeSet.title;
    return texts;
}

// Holds what one call reported. The error stays empty on success, so done is the field that tells
// a finished call from one still running.
struct Outcome {
    bool done = false;
    bool onMainThread = false;
    std::optional<QString> error;

    // The function captures a plain pointer to this object, so the Outcome must stay alive and in
    // place until the call has completed.
    platform::SearchableIndex::Completion completion()
    {
        return [this](const std::optional<QString>& result) {
            done = true;
            onMainThread = platform::MainQueue::isCurrent();
            error = result;
        };
    }
};

struct FileSearchableIndexTest : testing::Test {
    QTemporaryDir folder;
    // The two folders above the file do not exist at first, so a plain first call also shows that
    // the index creates them. Members are built in the order declared: path needs folder and index
    // needs path. In reverse, the index ends before the temporary folder is deleted.
    QString path = folder.filePath("data/Lumivast/SearchableItems.plist");
    FileSearchableIndex index{path, [] { return kNow; }};

    // The Outcome belongs to the caller so that it outlives this helper. A timeout fails the test
    // but returns from this helper alone, and the test's next checks still run.
    void indexAndWait(const QList<SearchableItem>& items, Outcome& outcome)
    {
        index.indexSearchableItems(items, outcome.completion());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return outcome.done; }));
    }
};

TEST_F(FileSearchableIndexTest, keepsEveryAttributeAndCompletesOnTheMainQueue)
{
    // One item has a domain identifier and the other has none, so both a value that is set and one
    // that is absent have to survive the round trip.
    SearchableItem full = item("open_a", "A", kNow.addDays(365));
    full.domainIdentifier = "sites";
    Outcome outcome;
    indexAndWait({full, item("open_b", "B", kNow.addDays(1))}, outcome);

    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(FileSearchableIndex::readItems(path), QList<SearchableItem>({full, item("open_b", "B", kNow.addDays(1))}));
}

TEST_F(FileSearchableIndexTest, replacesItemsByIdentifierAndDropsExpiredOnes)
{
    Outcome first;
    // open_old expires one second before the fixed clock, the smallest step this test takes past
    // the limit. The others still have at least a day.
    indexAndWait({item("open_a", "A1", kNow.addDays(1)), item("open_old", "Old", kNow.addSecs(-1)),
                  item("open_kept", "Kept", kNow.addDays(2))},
                 first);
    Outcome second;
    indexAndWait({item("open_a", "A2", kNow.addDays(365)), item("open_c", "C", kNow.addDays(365)),
                  item("open_c", "C2", kNow.addDays(365))},
                 second);

    // A replaced item moves to the end: open_kept keeps its place in front and open_a follows with
    // its new title. Of the two items named open_c in one call, the later wins.
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_kept=Kept", "open_a=A2", "open_c=C2"}));
}

TEST_F(FileSearchableIndexTest, callsRunInTheOrderTheyWereMade)
{
    // The list gets its full size at once. Were it to grow during the loop, its elements could
    // move and the completions would point at the old places.
    QList<Outcome> outcomes(20);
    for (int call = 0; call < outcomes.size(); ++call)
        index.indexSearchableItems({item("open_a", QString::number(call), kNow.addDays(1))}, outcomes[call].completion());
    // Waiting for the last call is enough if the calls keep their order. Had an earlier one been
    // written after it, the title left in the file would not be 19.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return outcomes.last().done; }));
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_a=19"}));
}

TEST_F(FileSearchableIndexTest, aFileOfAnotherKindIsReplaced)
{
    // The index creates this folder when it first writes, but here the foreign file has to be in
    // place before that.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a property list");
    file.close();

    Outcome outcome;
    indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_a=A"}));
}

TEST_F(FileSearchableIndexTest, whateverStandsAtThePathIsReplacedByANewFileNeverWrittenThrough)
{
    const QString victim = folder.filePath("victim.txt");
    const QString fifo = folder.filePath("fifo");
    // This FIFO has no reader, so an index that followed the link and opened it for writing could
    // block. It must also still be a FIFO after each row.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Each function puts one kind of thing at the index's path and returns whether that worked, so
    // a row that could not be set up fails the test instead of passing without meaning.
    const struct {
        const char* name;
        std::function<bool()> place;
    } rows[] = {
        {"a link to a file of the user's", [&] { return QFile::link(victim, path); }},
        {"a link to a FIFO", [&] { return QFile::link(fifo, path); }},
        {"a link to a device", [&] { return QFile::link("/dev/null", path); }},
        {"a link to nowhere", [&] { return QFile::link(folder.filePath("nowhere/file"), path); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a damaged index", [&] {
             QFile file(path);
             return file.open(QIODevice::WriteOnly) && file.write("<?xml version=\"1.0\"?><plist><array><dict>") > 0;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The block closes the file, which flushes it, before the index runs. Opening it for
            // writing empties it, so each row starts with the same text.
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the user's own text");
        }
        // Removing a link removes the link itself and leaves its target, so the victim and the
        // FIFO are still there for the next row.
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(row.place());

        Outcome outcome;
        indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
        EXPECT_FALSE(outcome.error) << qPrintable(outcome.error.value_or(QString()));
        // isFile follows links and would accept a link to a regular file, so isSymLink is asked
        // separately.
        const QFileInfo written(path);
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), QStringList({"open_a=A"}));

        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the user's own text");
        // Had the index followed the dangling link and created the folder for its target, that
        // folder would be here now.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("nowhere")));
        // lstat looks at the FIFO without opening it, which could block. The check of /dev/null
        // makes sure that the device itself was not swapped for a regular file, which a process
        // with enough rights could do.
        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        ASSERT_EQ(::stat("/dev/null", &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
    // No temporary file is left beside the index; the damaged index was kept aside.
    QStringList beside = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // The folder is kept through all six rows, so a count of one shows that the links and the FIFO
    // were not put aside. Removing that name from the list leaves the index as the sole expected
    // entry.
    EXPECT_EQ(beside.removeIf([](const QString& name) { return name.startsWith("SearchableItems.plist.damaged-"); }), 1);
    EXPECT_EQ(beside, QStringList{"SearchableItems.plist"});
}

// The index can be made again, but a file the program replaces keeps its bytes for the user:
// any regular file there that is not wholly an index goes aside first.
TEST_F(FileSearchableIndexTest, aFileThatIsNoIndexIsMovedAsideBeforeItIsReplaced)
{
    // A second index in a folder of its own writes these bytes, so the row for an intact index
    // holds what the class really produces. The function returns a value, which rules out ASSERT
    // inside it; the check after it catches a failed attempt.
    const QByteArray valid = [] {
        QTemporaryDir scratch;
        const QString written = scratch.filePath("index.plist");
        FileSearchableIndex other{written, [] { return kNow; }};
        Outcome outcome;
        other.indexSearchableItems({item("open_kept", "Kept", kNow.addDays(1))}, outcome.completion());
        EXPECT_TRUE(test::runMainQueueUntil([&] { return outcome.done; }));
        QFile file(written);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(valid.isEmpty());
    QByteArray large(5 * 1024 * 1024, 'x');
    // The after column tells the two outcomes apart: an intact index keeps open_kept and gains
    // open_a, while a damaged one gives way to a new index with open_a alone.
    const struct {
        const char* what;
        QByteArray bytes;
        bool damaged;
        QStringList after;
    } rows[] = {
        {"an index", valid, false, {"open_kept=Kept", "open_a=A"}},
        {"cut short", valid.left(valid.size() / 2), true, {"open_a=A"}},
        {"random text", "not a property list", true, {"open_a=A"}},
        {"empty", "", true, {"open_a=A"}},
        {"a dictionary, not a list", "<?xml version=\"1.0\"?><plist><dict/></plist>", true, {"open_a=A"}},
        {"a list with an entry that is no item",
         "<?xml version=\"1.0\"?><plist><array><dict><key>title</key><string>T</string></dict></array></plist>", true,
         {"open_a=A"}},
        {"larger than any index", large, true, {"open_a=A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Starting from an empty folder, the number of files put aside belongs to this row and not
        // to the ones before it.
        QDir(QFileInfo(path).path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The row with no bytes writes 0 and expects 0, so it passes here and leaves an empty
            // file behind.
            ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        }

        Outcome outcome;
        indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
        EXPECT_FALSE(outcome.error) << qPrintable(outcome.error.value_or(QString()));
        EXPECT_EQ(titles(FileSearchableIndex::readItems(path)), row.after);
        const QStringList aside = QDir(QFileInfo(path).path()).entryList({"SearchableItems.plist.damaged-*"}, QDir::Files);
        // This stops the test on a wrong count, because the lines below take the first entry and
        // the list must not be empty there.
        ASSERT_EQ(aside.size(), row.damaged ? 1 : 0);
        if (!row.damaged)
            continue;
        QFile kept(QDir(QFileInfo(path).path()).filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), row.bytes) << "its bytes are kept";
    }
}

// Where the damaged file cannot be kept aside, it is not replaced either.
TEST(FileSearchableIndex, aDamagedFileThatCannotBeMovedAsideIsLeftAndTheCallFails)
{
    QTemporaryDir folder;
    // So long a name that the one beside it for the damaged file exceeds the file system's limit.
    const QString path = folder.filePath(QString(240, 'i'));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a property list");
    }
    FileSearchableIndex index{path, [] { return kNow; }};
    Outcome outcome;
    index.indexSearchableItems({item("open_a", "A", kNow.addDays(1))}, outcome.completion());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return outcome.done; }));
    EXPECT_TRUE(outcome.error);
    // The call reported an error, so the file has to hold the same bytes as before, with nothing
    // added or cut.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a property list");
}

TEST_F(FileSearchableIndexTest, anItemExpiringAfter2069IsKeptAndReadBackWithItsDate)
{
    // The second call makes the index read the first file and write open_a out again, so the date
    // has to survive being parsed and written once more. open_a was not replaced and therefore
    // stays in front.
    const QDateTime later(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC);
    Outcome first;
    indexAndWait({item("open_a", "A", later)}, first);
    Outcome second;
    indexAndWait({item("open_b", "B", kNow.addDays(1))}, second);
    const QList<SearchableItem> items = FileSearchableIndex::readItems(path);
    EXPECT_EQ(titles(items), QStringList({"open_a=A", "open_b=B"}));
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.front().expirationDate, later);
}

TEST_F(FileSearchableIndexTest, aFileThatCannotBeWrittenIsReportedAsAnError)
{
    // A file stands where the folder should be.
    QFile blocker(folder.filePath("data"));
    // The index's path runs through a folder named data, and none can be created while a regular
    // file has that name. The failure must reach the completion, on the main thread like a
    // success.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Outcome outcome;
    indexAndWait({item("open_a", "A", kNow.addDays(1))}, outcome);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.onMainThread);
}

} // namespace
