/*
 * Runs RealmPersistenceService against real SQLite files in a temporary folder and checks its
 * lists, its signals and the file itself, through ordinary changes, migration, damage, locks,
 * refused writes and a killed writer. The fixture opens services on one path, while its raw
 * helpers reach the same file over a second connection. A service shows a change in its lists
 * before the file has to hold it, so tests wait for the store, or let the service go, before they
 * look for a change in the file. Several tests loop over a table of cases and start each case from
 * a new file.
 */
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceDatabase.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

using namespace lumivast;
using namespace persistence_test;

namespace {

// An upper limit for waits that should succeed. The one wait that is meant to fail passes a much
// shorter limit of its own.
constexpr std::chrono::seconds kStoreWait{10};

// The test framework builds a new fixture for each test, so the folder and the clock start afresh
// there. Cases looped over inside one test share both, which is why such loops remove the file
// themselves where they need an empty one.
class RealmPersistenceServiceTest : public testing::Test {
protected:
    // QTemporaryDir reports a failed creation only through isValid. A fatal failure here keeps the
    // test body from running on paths that do not exist.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The subfolder does not exist at first. Opening a service makes it, so a test that writes to
    // this path before any service has run must create the folder itself.
    QString path() const { return folder.filePath("Lumivast Streaming/default.realm"); }

    // The image source gives the same picture for whatever site is asked, so icons can be checked
    // pixel by pixel. The clock moves on one second at each reading, 09:00:01 being the first, so
    // items saved one after the other differ in time and newest first has a single answer. The
    // clock's callback uses the fixture, so a service must not outlive it.
    std::unique_ptr<RealmPersistenceService> open()
    {
        return std::make_unique<RealmPersistenceService>(
            path(), [](const SiteIdentifier&) { return std::optional<QImage>(halfTransparentImage()); },
            [this] { return now = now.addSecs(1); }, timing());
    }

    // A loaded machine may take long to read a file; a lock is found at once whatever the wait.
    static PersistenceStoreTiming timing()
    {
        PersistenceStoreTiming timing;
        // Only this wait is set; the other timings keep their defaults.
        timing.firstReadWait = std::chrono::seconds(10);
        return timing;
    }

    // A second connection, as another program would see the file.
    SqliteDatabase raw() const { return SqliteDatabase::open(path()).value(); }

    // A fatal assertion leaves only the function it stands in. When the statement fails the test
    // is marked as failed, but the caller carries on without the rows it wanted.
    void rawExecute(const QString& sql, const QList<SqliteValue>& values = {}) const
    {
        const std::optional<SqliteError> error = raw().execute(sql, values);
        ASSERT_FALSE(error) << error->message.toStdString();
    }

    // A query that gives no value becomes -1, which no row count can equal, so a comparison with
    // an expected count fails instead of passing by accident.
    qint64 rawInteger(const QString& sql) const { return raw().queryInteger(sql).value_or(-1); }

    // Every channel is handed over with index 0 and the service numbers them itself. The list is
    // read back afterwards so that callers get the indexes as assigned: on an empty store a count
    // of 3 gives c0, c1 and c2 at 0, 1 and 2.
    QList<Channel> saveChannels(RealmPersistenceService& service, int count)
    {
        for (int i = 0; i < count; ++i)
            service.save(customChannel(QString("c%1").arg(i), 0, QString("https://site%1.example/").arg(i)));
        return service.getChannels();
    }

    // Deletes the folder and everything in it when the fixture is destroyed, including files that
    // a service set aside.
    QTemporaryDir folder;
    // Advanced by the clock given to the services, so after a save it still holds the last time
    // handed out. A fixed start in UTC keeps the stored times the same in every run and time zone.
    QDateTime now{QDate(2024, 5, 1), QTime(9, 0), Qt::UTC};
};

// --- channels -------------------------------------------------------------------------------

TEST_F(RealmPersistenceServiceTest, savingAppendsWithConsecutiveIndexesAndSendsTheGrowingList)
{
    const auto service = open();
    Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
    EXPECT_TRUE(sent.values.isEmpty()) << "nothing is sent at creation";

    // The index 7 is there to be ignored: a saved channel goes to the end, whatever index it
    // carries, so the three get 0, 1 and 2.
    for (const char* name : {"a", "b", "c"})
        service->save(customChannel(name, 7));

    // Fatal, because the lines below index into the list and would reach past its end if a send
    // were missing.
    ASSERT_EQ(sent.values.size(), 3);
    EXPECT_EQ(namesOf(sent.values[0]), QStringList({"a"}));
    EXPECT_EQ(namesOf(sent.values[1]), QStringList({"a", "b"}));
    EXPECT_EQ(sent.values[2], service->getChannels());
    EXPECT_EQ(indexesOf(service->getChannels()), QList<int>({0, 1, 2}));

    QList<Channel> fromCallback;
    int calls = 0;
    // The overload with a callback has to answer before it returns: the count is checked straight
    // after the call and no event loop runs in between.
    service->getChannels([&](const QList<Channel>& channels) {
        fromCallback = channels;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fromCallback, service->getChannels());
}

TEST_F(RealmPersistenceServiceTest, channelsComeInIndexOrderWhateverTheStorageOrder)
{
    // This service exists only to create the file and its tables. It is destroyed at the end of
    // the statement, so the rows below are inserted while no service holds lists of its own.
    open();
    int insertion = 0;
    // Rows go in as third, first, second with the indexes 2, 0 and 1. Reading them back in
    // insertion order would therefore show up in the comparison below.
    for (const auto& [name, index] : {std::pair{"third", 2}, std::pair{"first", 0}, std::pair{"second", 1}})
        rawExecute(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?))",
                   {QString("ID-%1").arg(insertion++), QString(name), qint64(index), QString("https://x.example/")});

    EXPECT_EQ(namesOf(open()->getChannels()), QStringList({"first", "second", "third"}));
}

TEST_F(RealmPersistenceServiceTest, aReopenedFileGivesBackEverythingInItsStoredForm)
{
    Channel hulu{0, std::nullopt, QUuid::createUuid(), "Hulu", ChannelURL::defaultURL("HULU_URL")};
    // The length is given because the data begins with a zero byte: taken as C text it would be
    // empty. The six bytes are 0, 1 and the four letters, so the comparison after reopening shows
    // that binary icons survive.
    Channel custom{0, QByteArray("\x00\x01icon", 6), QUuid::createUuid(), "Mine",
                   ChannelURL::custom(url("https://www.example.com/watch?x=1"))};
    const SavedMediaItem withPoster{"justwatch:///?identifier=tm1&mediatype=movie", "Film", url("https://img.example/p.jpg")};
    const SavedMediaItem withoutPoster{"justwatch:///?identifier=ts2&mediatype=show", "Show", std::nullopt};
    QList<Channel> channels;
    QList<SavedMediaItem> saved;
    {
        const auto service = open();
        service->save(hulu);
        service->save(custom);
        service->toggleSaved(withPoster);
        service->toggleSaved(withoutPoster);
        channels = service->getChannels();
        saved = service->getSavedMediaItems();
    }

    // Both were handed over with index 0, so the expected copies take the indexes that saving
    // assigned before they are compared.
    hulu.index = 0;
    custom.index = 1;
    EXPECT_EQ(channels, QList<Channel>({hulu, custom}));
    EXPECT_EQ(saved.size(), 2);

    const auto reopened = open();
    EXPECT_EQ(reopened->getChannels(), channels);
    // The item without a poster was toggled last and so has the later time, which puts it ahead of
    // the one saved before it.
    const QList<SavedMediaItem> savedAgain = reopened->getSavedMediaItems();
    ASSERT_EQ(savedAgain.size(), 2);
    EXPECT_EQ(savedAgain[0].id, withoutPoster.id) << "newest first";
    EXPECT_EQ(savedAgain[0].posterURL, std::nullopt);
    EXPECT_EQ(savedAgain[1].title, "Film");
    EXPECT_EQ(savedAgain[1].posterURL, withPoster.posterURL);

    EXPECT_EQ(rawInteger("PRAGMA user_version"), 1);
    QStringList stored;
    // The query returns an error only when it fails, so the false assertion means success. Each
    // row adds three texts: the id, the address, and 1 where the icon is NULL or 0 where there is
    // one.
    ASSERT_FALSE(raw().query(R"(SELECT "id", "urlString", "iconImageData" IS NULL FROM "RealmChannel" ORDER BY "index")", {},
                             [&stored](const SqliteRow& row) {
                                 stored << row.text(0) << row.text(1) << QString::number(row.integer(2));
                             }));
    EXPECT_EQ(stored, QStringList({hulu.id.toString(QUuid::WithoutBraces).toUpper(), "lumivastStreaming://HULU_URL", "1",
                                   custom.id.toString(QUuid::WithoutBraces).toUpper(),
                                   "https://www.example.com/watch?x=1", "0"}));
    // A missing poster is stored as empty text and not as NULL, and it reads back as no address.
    EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmMediaItem" WHERE "posterUrlString" = '')"), 1);
}

TEST_F(RealmPersistenceServiceTest, storedChannelsWithUnreadableAddressesAreLeftOut)
{
    open();
    // Only the address decides whether a record is left out. The second row has an id that is no
    // UUID but a good address, so it stays, while the last three have addresses that give no
    // channel.
    const QList<std::pair<QString, QString>> rows{
        {"11111111-2222-3333-4444-555555555555", "https://good.example/"},
        {"not-a-uuid", "https://other.example/"},
        {"A", ""},
        {"B", "not a url"},
        {"C", "lumivastStreaming:"},
    };
    // The names carry the row number, so the n0 and n1 expected below are the first two rows of
    // the table.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rawExecute(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?))",
                   {rows[i].first, QString("n%1").arg(i), qint64(i), rows[i].second});

    const auto service = open();
    const QList<Channel> channels = service->getChannels();
    EXPECT_EQ(namesOf(channels), QStringList({"n0", "n1"}));
    EXPECT_EQ(channels[0].id, QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    EXPECT_FALSE(channels[1].id.isNull());
    EXPECT_EQ(channels[1].id, service->getChannels()[1].id) << "an id that is no UUID text gets one that stays";
    ASSERT_TRUE(service->channel(url("https://other.example/")));
    EXPECT_EQ(service->channel(url("https://other.example/"))->name, "n1");
}

struct UnreadableRowsCase {
    const char* name;
    // Name, index and address of each stored row; an address that reads as no URL is unreadable.
    QList<std::tuple<QString, qint64, QString>> rows;
};

// A record the program cannot read is still a record: a new channel beside such records takes
// the count of all of them as its index, and the channels carry the indexes their records hold,
// before and after the program stored something. The records already stored keep their indexes.
TEST_F(RealmPersistenceServiceTest, aNewChannelBesideUnreadableRecordsTakesTheCountOfAllRecordsAsIndex)
{
    // The third case tells the possible rules apart. Its records hold the indexes 0, 1 and 9, and
    // the new channel must get 3, the count of records: not 2, the count of readable ones, and not
    // 10, one past the highest.
    const QList<UnreadableRowsCase> cases{
        {"an unreadable record last", {{"a", 0, "https://a.example/"}, {"b", 1, "https://b.example/"}, {"x", 2, "no url"}}},
        {"one in the middle", {{"a", 0, "https://a.example/"}, {"x", 1, ""}, {"b", 2, "https://b.example/"}}},
        {"one far past the others", {{"a", 0, "https://a.example/"}, {"b", 1, "https://b.example/"}, {"x", 9, "lumivastStreaming:"}}},
        {"two, first", {{"x", 0, "no url"}, {"y", 1, "no url"}, {"a", 2, "https://a.example/"}}},
    };
    for (const UnreadableRowsCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The services of the case before are out of scope by now, so the file can go and the next
        // one starts without records.
        QFile::remove(path());
        open();
        QStringList readable;
        QList<int> readableIndexes;
        QList<std::pair<QString, qint64>> fileAfter;
        for (const auto& [name, index, address] : test.rows) {
            rawExecute(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?))",
                       {uuidText(QUuid::createUuid()), name, index, address});
            fileAfter.append({name, index});
            // Good enough for this table, where the readable addresses are exactly those that
            // begin with https.
            if (address.startsWith("https")) {
                readable << name;
                readableIndexes << int(index);
            }
        }
        const int newIndex = int(test.rows.size());
        fileAfter.append({"new", newIndex});
        // Sorted by name to match the order of the query below. The names within a case are
        // distinct, so the index never decides the order.
        std::sort(fileAfter.begin(), fileAfter.end());
        {
            const auto service = open();
            EXPECT_EQ(indexesOf(service->getChannels()), readableIndexes) << "a channel carries its record's index";
            Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
            service->add({"new", url("https://new.example/"), std::nullopt});
            ASSERT_EQ(sent.values.size(), 1);
            EXPECT_EQ(namesOf(sent.values[0]), readable + QStringList({"new"}));
            EXPECT_EQ(indexesOf(sent.values[0]), readableIndexes + QList<int>({newIndex}));
            EXPECT_EQ(sent.values[0], service->getChannels());
            ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        }
        QList<std::pair<QString, qint64>> file;
        // Read over the second connection because the service's lists leave out the unreadable
        // records, and it is their indexes too that must not have moved.
        ASSERT_FALSE(raw().query(R"(SELECT "name", "index" FROM "RealmChannel" ORDER BY "name")", {},
                                 [&file](const SqliteRow& row) { file.append({row.text(0), row.integer(1)}); }));
        EXPECT_EQ(file, fileAfter) << "only the new record was written";
        const auto reopened = open();
        EXPECT_EQ(namesOf(reopened->getChannels()), readable + QStringList({"new"}));
        EXPECT_EQ(indexesOf(reopened->getChannels()), readableIndexes + QList<int>({newIndex}));
    }
}

struct BesideUnreadableCase {
    const char* name;
    // Gets the service and the channels it showed before the change, so positions in a case count
    // readable channels only.
    std::function<void(RealmPersistenceService&, const QList<Channel>&)> change;
    // The file's records afterwards, by index: name and index.
    QList<std::pair<QString, qint64>> file;
};

// Deleting and moving count a record the program cannot read as one of the records, as the
// positions of the file do: the renumbering runs over all of them, and the channels carry what
// their records hold afterwards.
TEST_F(RealmPersistenceServiceTest, deletingAndMovingBesideAnUnreadableRecordCountItsPosition)
{
    // Each case starts from a 0, x 1, b 2, c 3, where x is unreadable, so the service shows a, b
    // and c. Moving its second channel, b, to 0 pushes a and x up by one and leaves c at 3.
    // Deleting b closes the gap to a 0, x 1, c 2, and the channel saved next gets 3.
    const QList<BesideUnreadableCase> cases{
        {"deleting the first", [](RealmPersistenceService& service, const QList<Channel>& channels) { service.deleteChannel(channels[0]); },
         {{"x", 0}, {"b", 1}, {"c", 2}}},
        {"deleting the last", [](RealmPersistenceService& service, const QList<Channel>& channels) { service.deleteChannel(channels[2]); },
         {{"a", 0}, {"x", 1}, {"b", 2}}},
        {"moving to the front", [](RealmPersistenceService& service, const QList<Channel>& channels) { service.move(channels[1], 0); },
         {{"b", 0}, {"a", 1}, {"x", 2}, {"c", 3}}},
        {"saving after a deletion", [](RealmPersistenceService& service, const QList<Channel>& channels) {
             service.deleteChannel(channels[1]);
             service.save(customChannel("new"));
         }, {{"a", 0}, {"x", 1}, {"c", 2}, {"new", 3}}},
    };
    for (const BesideUnreadableCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        open();
        for (const auto& [name, index, address] : {std::tuple{"a", 0, "https://a.example/"}, std::tuple{"x", 1, "no url"},
                                                   std::tuple{"b", 2, "https://b.example/"}, std::tuple{"c", 3, "https://c.example/"}})
            rawExecute(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?))",
                       {uuidText(QUuid::createUuid()), QString(name), qint64(index), QString(address)});
        QStringList names;
        QList<int> indexes;
        for (const auto& [name, index] : test.file) {
            // The unreadable record is expected in the file but never in the service's list.
            // Skipping it here leaves a gap in the expected indexes, such as 1, 2 once the first
            // channel is deleted.
            if (name != "x") {
                names << name;
                indexes << int(index);
            }
        }
        {
            const auto service = open();
            test.change(*service, service->getChannels());
            EXPECT_EQ(namesOf(service->getChannels()), names);
            EXPECT_EQ(indexesOf(service->getChannels()), indexes);
            ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        }
        QList<std::pair<QString, qint64>> file;
        // The rowid settles the order if two records should ever hold the same index, so a failure
        // prints the same list each time.
        ASSERT_FALSE(raw().query(R"(SELECT "name", "index" FROM "RealmChannel" ORDER BY "index", rowid)", {},
                                 [&file](const SqliteRow& row) { file.append({row.text(0), row.integer(1)}); }));
        EXPECT_EQ(file, test.file);
        EXPECT_EQ(indexesOf(open()->getChannels()), indexes) << "and so they read back";
    }
}

TEST_F(RealmPersistenceServiceTest, idsWrittenInAnotherFormAreFoundByDeleteAndUpdate)
{
    open();
    const QString canonical = "AAAAAAAA-0000-4000-8000-000000000001";
    // Four rows spell their ids in ways other than upper case without braces, one uses that plain
    // form, and the last is that same UUID in lower case. The text key takes both spellings as
    // different, although they parse to one UUID.
    const QList<std::pair<QString, QString>> rows{
        {"aaaaaaaa-0000-4000-8000-000000000002", "lower case"},
        {"{AAAAAAAA-0000-4000-8000-000000000003}", "braces"},
        {"{aaaaaaaa-0000-4000-8000-000000000004}", "braces, lower case"},
        {"not-a-uuid", "no UUID"},
        {canonical, "canonical"},
        {canonical.toLower(), "another spelling of the canonical id"},
    };
    for (qsizetype i = 0; i < rows.size(); ++i)
        rawExecute(R"(INSERT INTO "RealmChannel" ("id", "name", "index", "urlString") VALUES (?, ?, ?, ?))",
                   {rows[i].first, rows[i].second, qint64(i), QString("https://site%1.example/").arg(i)});

    const auto service = open();
    const QList<Channel> channels = service->getChannels();
    // Fatal because the checks below use positions up to 5.
    ASSERT_EQ(channels.size(), rows.size());
    EXPECT_EQ(channels, service->getChannels()) << "every id reads the same each time";
    EXPECT_EQ(channels[0].id, QUuid::fromString(rows[0].first));
    EXPECT_EQ(channels[2].id, QUuid::fromString(rows[2].first));
    EXPECT_EQ(channels[4].id, QUuid::fromString(canonical));
    EXPECT_NE(channels[5].id, channels[4].id) << "a clash of spellings gets an id of its own";
    // Opening rewrites the ids in the file: all six are now upper case and 36 characters long,
    // which is 32 hex digits and 4 hyphens. With braces the length would be 38.
    EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmChannel" WHERE "id" = upper("id") AND length("id") = 36)"), 6);

    // The record was inserted with braces around its id, so the update finds it only if the
    // service's id and the stored one agree.
    service->update(channels[1], {"Renamed", url("https://renamed.example/"), std::nullopt});
    EXPECT_EQ(service->getChannels()[1].name, "Renamed");
    // The positions refer to the list read before the deletions. Going from the back keeps the
    // indexes of the channels still to be deleted as they were. Positions 1 and 4 are left: the
    // renamed one and the canonical one.
    for (const int position : {5, 3, 2, 0})
        service->deleteChannel(channels[position]);
    EXPECT_EQ(namesOf(service->getChannels()), QStringList({"Renamed", "canonical"}));
    ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    EXPECT_EQ(namesOf(open()->getChannels()), QStringList({"Renamed", "canonical"})) << "and so it is in the file";
}

// Another program holds the file when the program starts: the service does not wait for it.
// It starts with empty lists, keeps what the user does meanwhile, and lays that over the
// file's lists once the file is free.
TEST_F(RealmPersistenceServiceTest, aFileLockedAtTheStartIsReadOnceFreeAndKeepsWhatWasDoneMeanwhile)
{
    const SavedMediaItem storedItem{"justwatch:///?identifier=stored", "Stored", std::nullopt};
    const SavedMediaItem newItem{"justwatch:///?identifier=new", "New", std::nullopt};
    {
        const auto service = open();
        saveChannels(*service, 2);
        service->toggleSaved(storedItem);
    }
    SqliteDatabase holder = raw();
    // Holds the file until the COMMIT further down, so everything in between happens while the
    // service cannot read it.
    ASSERT_FALSE(holder.execute("BEGIN EXCLUSIVE"));
    CapturedOutput output;
    PostedStorageFailures failures;

    QElapsedTimer clock;
    clock.start();
    const auto service = open();
    // The fixture allows ten seconds for the first read. Returning in under one shows that a lock
    // is recognised as such and not waited out like a slow disk.
    EXPECT_LT(clock.elapsed(), 1000) << "the service does not wait for the lock";
    EXPECT_FALSE(service->hasReadTheFile());
    EXPECT_TRUE(service->getChannels().isEmpty());
    // Made after the service, so it sees the lists sent for the changes made meanwhile and the
    // merged list that follows.
    Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
    service->add({"meanwhile", url("https://meanwhile.example/"), std::nullopt});
    service->toggleSaved(newItem);
    service->addChannels({SiteIdentifier::netflix}); // only for a file without channels
    // The notice comes with a report from the store, which the service takes in only when asked,
    // hence the loop instead of a plain check.
    ASSERT_TRUE(runUntil([&] { return !failures.messages().isEmpty(); }, *service));
    EXPECT_EQ(failures.messages().first(),
              "The channel database is locked by another program, so your channels and saved titles cannot be read yet. "
              "They appear as soon as it is free; changes made meanwhile are kept.");

    ASSERT_FALSE(holder.execute("COMMIT"));
    ASSERT_TRUE(runUntil([&] { return service->hasReadTheFile(); }, *service));
    // The stored channels keep 0 and 1, and the one added meanwhile follows at 2. The default site
    // asked for above is absent because the file turned out to have channels.
    EXPECT_EQ(namesOf(service->getChannels()), QStringList({"c0", "c1", "meanwhile"}));
    EXPECT_EQ(indexesOf(service->getChannels()), QList<int>({0, 1, 2}));
    EXPECT_EQ(sent.values.last(), service->getChannels()) << "the lists are sent when they come";
    EXPECT_EQ(idsOf(service->getSavedMediaItems()), QStringList({newItem.id, storedItem.id}));
    EXPECT_TRUE(failures.cleared()) << "the window hears that the problem is over";
    ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmChannel")"), 3) << "the change is in the file";
    EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmMediaItem")"), 2);
}

// At a start the database opens on a background thread while the web engine starts, and the
// service made later on its path takes that connection.
TEST_F(RealmPersistenceServiceTest, aDatabaseOpenedAheadIsOpenedOnItsOwnThreadAndTakenOnceByTheServiceOnItsPath)
{
    {
        const auto service = open();
        // One stored channel is enough to tell this database from a new, empty one further down.
        saveChannels(*service, 1);
    }
    // Another program holds the file: the call comes back while the opening waits for it.
    SqliteDatabase holder = raw();
    ASSERT_FALSE(holder.execute("BEGIN EXCLUSIVE"));
    const std::shared_future<void> opened = RealmPersistenceService::openDatabaseAhead(path());
    // Still not ready after 200 ms while the lock is held, so the opening is waiting on another
    // thread and the call above did not wait with it.
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // A service on another path opens a database of its own meanwhile.
    EXPECT_TRUE(RealmPersistenceService(folder.filePath("another.realm")).getChannels().isEmpty());
    ASSERT_FALSE(holder.execute("COMMIT"));
    // Fatal: removing the file before the opening has finished would leave that connection with
    // nothing to read.
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    // The file goes once it is open: only the connection opened ahead still reads its channel.
    // A service that opened the path itself would find a new, empty file.
    ASSERT_TRUE(QFile::remove(path()));
    // On a POSIX system a removed file stays readable through descriptors that are already open,
    // so this connection still reaches the stored channel.
    EXPECT_EQ(open()->getChannels().size(), 1) << "the service did not take the connection opened ahead";
    // Taken once: the next service on the path opens it itself.
    EXPECT_TRUE(open()->getChannels().isEmpty());
}

TEST_F(RealmPersistenceServiceTest, aNewChannelFailsOnAStoredIdWhileUpdatesChangeTheStoredChannel)
{
    const auto service = open();
    const QList<Channel> before = saveChannels(*service, 2);
    Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
    CapturedOutput output;

    Channel clash = customChannel("clash");
    // The stored id on a new channel is the only conflict: name and address differ from those
    // already saved.
    clash.id = before[0].id;
    service->save(clash);

    // Reported by the save itself, with the engine's own text, and not later by the store: nothing
    // is waited for before this check.
    EXPECT_EQ(output.lines, QStringList({"Error saving channel: UNIQUE constraint failed: RealmChannel.id"}));
    EXPECT_EQ(sent.values, QList<QList<Channel>>({before})) << "the stored state is still sent";

    // The same id is no conflict here, since an update changes the record that holds it. Name and
    // address change while id, index and the missing icon stay.
    service->update(before[1], {"Renamed", url("https://renamed.example/"), std::nullopt});
    Channel expected = before[1];
    expected.name = "Renamed";
    expected.channelURL = ChannelURL::custom(url("https://renamed.example/"));
    EXPECT_EQ(service->getChannels(), QList<Channel>({before[0], expected}));
}

// One deletion from a list of count channels named c0, c1 and so on, with the names and the number
// of list sends expected afterwards.
struct DeleteCase {
    const char* name;
    int count;
    int deleted; // position, or -1 for a channel that is not stored
    QStringList remaining;
    int sends;
};

TEST_F(RealmPersistenceServiceTest, deletingRenumbersTheRest)
{
    const QList<DeleteCase> cases{
        {"second of five", 5, 1, {"c0", "c2", "c3", "c4"}, 1},
        {"first of two", 2, 0, {"c1"}, 1},
        {"last of three", 3, 2, {"c0", "c1"}, 1},
        {"only one", 1, 0, {}, 1},
        {"unknown", 3, -1, {"c0", "c1", "c2"}, 0},
    };
    for (const DeleteCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        const auto service = open();
        const QList<Channel> channels = saveChannels(*service, test.count);
        Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());

        // The stranger has a random id that is not stored, so nothing is removed and, unlike a
        // real deletion, nothing is sent.
        service->deleteChannel(test.deleted >= 0 ? channels[test.deleted] : customChannel("stranger"));

        const QList<Channel> after = service->getChannels();
        EXPECT_EQ(namesOf(after), test.remaining);
        QList<int> expectedIndexes;
        for (int i = 0; i < test.remaining.size(); ++i)
            expectedIndexes << i;
        EXPECT_EQ(indexesOf(after), expectedIndexes);
        EXPECT_EQ(sent.values.size(), test.sends);
        // Without a send there is no last value to look at.
        if (test.sends > 0) {
            EXPECT_EQ(sent.values.last(), after);
        }

        // The next channel lands after the others, never on a duplicate index.
        service->save(customChannel("next"));
        // The size is read before the append, so it is the next free index. After deleting the
        // second of five the rest hold 0 to 3 and the new channel must get 4.
        expectedIndexes << int(expectedIndexes.size());
        EXPECT_EQ(indexesOf(service->getChannels()), expectedIndexes);
    }
}

// One move within c0 to c4. The order is the expected list of names, and sends is 0 for the moves
// that must be refused.
struct MoveCase {
    const char* name;
    int channelIndex; // the index the moved channel carries
    int to;
    QStringList order;
    int sends;
};

TEST_F(RealmPersistenceServiceTest, movingShiftsTheChannelsInBetween)
{
    const QStringList unchanged{"c0", "c1", "c2", "c3", "c4"};
    // Moving index 3 to 1 puts c3 second and shifts c1 and c2 back by one. Targets run from 0 to
    // 4, so 5, the count, is refused like -1. A move onto itself changes nothing, yet it counts as
    // a move and sends the list once.
    const QList<MoveCase> cases{
        {"towards the front", 3, 1, {"c0", "c3", "c1", "c2", "c4"}, 1},
        {"towards the end", 1, 3, {"c0", "c2", "c3", "c1", "c4"}, 1},
        {"first to last", 0, 4, {"c1", "c2", "c3", "c4", "c0"}, 1},
        {"last to first", 4, 0, {"c4", "c0", "c1", "c2", "c3"}, 1},
        {"onto itself", 2, 2, unchanged, 1},
        {"target at the count", 1, 5, unchanged, 0},
        {"negative target", 1, -1, unchanged, 0},
        {"channel index beyond the list", 7, 1, unchanged, 0},
        {"negative channel index", -1, 1, unchanged, 0},
    };
    for (const MoveCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        const auto service = open();
        const QList<Channel> channels = saveChannels(*service, 5);
        Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());

        // The clamp only picks an existing channel to copy; the index of the case is then written
        // over it. For index 7 that gives the record of c4 claiming to be at 7, so the refusal
        // comes from the index and not from an unknown id.
        Channel moved = channels[std::clamp(test.channelIndex, 0, 4)];
        moved.index = test.channelIndex;
        service->move(moved, test.to);

        const QList<Channel> after = service->getChannels();
        EXPECT_EQ(namesOf(after), test.order);
        // Holds for accepted and refused moves alike: indexes stay consecutive, without gaps or
        // duplicates.
        EXPECT_EQ(indexesOf(after), QList<int>({0, 1, 2, 3, 4}));
        EXPECT_EQ(sent.values.size(), test.sends);
    }
}

TEST_F(RealmPersistenceServiceTest, updatingTurnsADefaultChannelCustomAndKeepsOrReplacesTheIcon)
{
    const auto service = open();
    service->save(customChannel("first"));
    service->save({0, QByteArray("old icon"), QUuid::createUuid(), "Hulu", ChannelURL::defaultURL("HULU_URL")});
    // Read back from the service, because the channel was saved with index 0 and only the stored
    // one carries its real index 1.
    const Channel hulu = service->getChannels()[1];

    // No image is given, which means keep the icon and not remove it.
    service->update(hulu, {"My Hulu", url("https://www.hulu.com/my"), std::nullopt});
    Channel updated = service->getChannels()[1];
    EXPECT_EQ(updated.id, hulu.id);
    EXPECT_EQ(updated.index, 1);
    EXPECT_EQ(updated.name, "My Hulu");
    EXPECT_EQ(updated.channelURL, ChannelURL::custom(url("https://www.hulu.com/my")));
    EXPECT_EQ(updated.iconImage, QByteArray("old icon"));

    // The copy passed in is out of date by now: it still has the old name and the default address.
    // The update goes by the stored record and the new data, so this does no harm.
    service->update(hulu, {"My Hulu", url("https://www.hulu.com/my"), halfTransparentImage()});
    updated = service->getChannels()[1];
    ASSERT_TRUE(updated.iconImage);
    // The old icon bytes are no image and would decode to an empty size, so 8 by 8 shows that the
    // new picture took their place.
    EXPECT_EQ(QImage::fromData(*updated.iconImage).size(), QSize(8, 8));

    // An update of a channel that is not stored must neither add it nor send a list.
    Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
    service->update(customChannel("stranger"), {"x", url("https://x.example/"), std::nullopt});
    EXPECT_TRUE(sent.values.isEmpty());
}

TEST_F(RealmPersistenceServiceTest, addingCustomDataMakesANewChannelWithItsIcon)
{
    const auto service = open();
    service->save(customChannel("first"));
    service->add({"Added", url("https://added.example/path"), halfTransparentImage()});
    service->add({"Plain", url("https://plain.example/"), std::nullopt});

    const QList<Channel> channels = service->getChannels();
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[1].index, 1);
    EXPECT_EQ(channels[1].channelURL, ChannelURL::custom(url("https://added.example/path")));
    EXPECT_NE(channels[1].id, channels[2].id);
    // The picture must come back pixel for pixel, so the icon has to be stored without loss and
    // with its transparency. Converting brings the decoded image to the expected one's format, and
    // a missing icon becomes empty bytes that fail the comparison.
    EXPECT_EQ(QImage::fromData(channels[1].iconImage.value_or(QByteArray())).convertToFormat(QImage::Format_ARGB32),
              halfTransparentImage());
    EXPECT_EQ(channels[2].iconImage, std::nullopt);
}

TEST_F(RealmPersistenceServiceTest, channelForUrlFindsTheStoredChannelOfTheSite)
{
    const auto service = open();
    service->save(customChannel("Example", 0, "https://www.example.co.uk/watch"));
    service->save(customChannel("Bare", 0, "https://bare.example.org"));

    // Asked for the bare site, the service finds a channel stored with the www subdomain and a
    // path.
    EXPECT_EQ(service->channel(url("https://m.example.co.uk"))->name, "Example");
    EXPECT_EQ(service->channel(url("https://example.co.uk/watch"))->name, "Example");
    // A path in the question does count: /watch finds the stored channel and /other does not,
    // although the site is the same.
    EXPECT_FALSE(service->channel(url("https://example.co.uk/other")));
    // Stored without the closing slash and asked for with it, the address still matches.
    EXPECT_EQ(service->channel(url("https://bare.example.org/"))->name, "Bare");
    EXPECT_FALSE(service->channel(url("https://elsewhere.example.net")));
}

TEST_F(RealmPersistenceServiceTest, defaultChannelsComeOnceWithWhiteIcons)
{
    const auto service = open();
    Recorder<QList<Channel>> sent(service->persistenceServiceChannelChange());
    const QList<SiteIdentifier> sites{SiteIdentifier::netflix, SiteIdentifier::hulu, SiteIdentifier::youtube};

    service->addChannels(sites);

    const QList<Channel> channels = service->getChannels();
    ASSERT_EQ(channels.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(channels[i].index, i);
        EXPECT_EQ(channels[i].name, sites[i].displayName());
        // Default channels are stored as custom ones that hold the site's address, not as a
        // reference to a default address by its key.
        EXPECT_EQ(channels[i].channelURL, ChannelURL::custom(sites[i].defaultURL().value()));
        // The source picture is red with a transparent left half, so white pixels beside an intact
        // hole show that the icon was repainted before it was stored.
        EXPECT_TRUE(isWhiteHalfTransparentIcon(channels[i].iconImage));
    }
    EXPECT_NE(channels[0].id, channels[1].id);
    // The three channels arrive in a single send, not one by one.
    EXPECT_EQ(sent.values, QList<QList<Channel>>({channels}));

    // The store has channels now, so asking again adds and sends nothing. Neither does an empty
    // list of sites.
    service->addChannels(sites);
    service->addChannels({});
    EXPECT_EQ(service->getChannels(), channels);
    EXPECT_EQ(sent.values.size(), 1);
}

// --- failed writes --------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // The part of the trigger's definition between its name and its body: when it fires and on
    // which table.
    QString trigger; // makes the write fail part-way
    // The change to be refused. The channels are the three saved at the start of the case.
    std::function<void(RealmPersistenceService&, const QList<Channel>&)> act;
    // Stored before the trigger is made.
    std::function<void(RealmPersistenceService&, const QList<Channel>&)> prepare = {};
};

// A write the file refuses is no write lost: the change stays in the lists, the window is
// told, the file keeps its state, and the change is stored once the file takes it.
TEST_F(RealmPersistenceServiceTest, aRefusedWriteIsKeptShownAndStoredOnceTheFileTakesIt)
{
    const SavedMediaItem saved{"justwatch:///?identifier=1", "Saved", std::nullopt};
    const QList<FailureCase> cases{
        {"save", R"(BEFORE INSERT ON "RealmChannel")", [](auto& service, auto&) { service.save(customChannel("new")); }},
        {"default channels", R"(BEFORE INSERT ON "RealmChannel" WHEN (SELECT count(*) FROM "RealmChannel") >= 4)",
         [](auto& service, auto&) {
             // The trigger lets four inserts pass and refuses the fifth, which sees four rows
             // already there. The write thus fails with work done, and those four rows must not
             // remain in the file.
             service.addChannels({SiteIdentifier::netflix, SiteIdentifier::hulu, SiteIdentifier::youtube,
                                  SiteIdentifier::espn, SiteIdentifier::starz});
         },
         [](auto& service, auto& channels) {
             // Default channels are added only where there are none, so the three from the start
             // have to go first.
             for (const Channel& channel : channels)
                 service.deleteChannel(channel);
         }},
        {"delete", R"(BEFORE DELETE ON "RealmChannel")", [](auto& service, auto& channels) { service.deleteChannel(channels[0]); }},
        {"renumbering after a delete", R"(BEFORE UPDATE OF "index" ON "RealmChannel")",
         [](auto& service, auto& channels) { service.deleteChannel(channels[0]); }},
        {"move", R"(BEFORE UPDATE OF "index" ON "RealmChannel")",
         [](auto& service, auto& channels) { service.move(channels[0], 2); }},
        {"update", R"(BEFORE UPDATE OF "name" ON "RealmChannel")",
         [](auto& service, auto& channels) { service.update(channels[1], {"x", url("https://x.example/"), std::nullopt}); }},
        {"bookmark", R"(BEFORE INSERT ON "RealmMediaItem")",
         [](auto& service, auto&) { service.toggleSaved({"justwatch:///?identifier=2", "New", std::nullopt}); }},
        {"bookmark removal", R"(BEFORE DELETE ON "RealmMediaItem")",
         [saved](auto& service, auto&) { service.deleteSavedMediaItem(saved); }},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(path());
        const auto service = open();
        const QList<Channel> channels = saveChannels(*service, 3);
        service->toggleSaved(saved);
        if (test.prepare)
            test.prepare(*service, channels);
        // The preparation has to be in the file before the trigger exists. Otherwise it could be
        // refused as well, and the row counts taken below would not be those of a settled file.
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        // ABORT undoes only the statement that fired the trigger and leaves its transaction open.
        // Earlier steps, such as the deletion before a refused renumbering, vanish only if the
        // writer rolls back, which the row counts below check. The word refused is the error text
        // that the messages repeat.
        rawExecute("CREATE TRIGGER refuse " + test.trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const qint64 channelRowsBefore = rawInteger(R"(SELECT count(*) FROM "RealmChannel")");
        const qint64 itemRowsBefore = rawInteger(R"(SELECT count(*) FROM "RealmMediaItem")");
        CapturedOutput output;
        PostedStorageFailures failures;
        std::optional<QString> told;
        int stored = 0;

        test.act(*service, channels);
        // Taken right after the change and before any wait: this is the state that must survive
        // the refusals and be in the file at the end.
        const QList<Channel> changedChannels = service->getChannels();
        const QList<SavedMediaItem> changedItems = service->getSavedMediaItems();
        // Can be called more than once, first with the failure and later without one, so the two
        // outcomes are recorded separately.
        service->whenStored([&](const std::optional<QString>& failure) {
            if (failure)
                told = failure;
            else
                ++stored;
        });

        // No wait can succeed while the trigger stands, so a short one will do.
        EXPECT_FALSE(service->waitUntilStored(std::chrono::milliseconds(500)));
        // One line for the problem, not one for each attempt.
        EXPECT_EQ(output.lines, QStringList({"Error storing channels and saved media: refused"}));
        EXPECT_EQ(told, "The channel database could not be written (refused). Your changes are kept and will be stored once it can.");
        EXPECT_EQ(failures.messages(), QStringList({*told})) << "shown once, however often it is tried";
        EXPECT_EQ(service->getChannels(), changedChannels) << "the change stays";
        EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmChannel")"), channelRowsBefore) << "the file keeps its state";
        EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmMediaItem")"), itemRowsBefore);
        EXPECT_EQ(stored, 0);

        // No further change is made from here on. The kept one has to reach the file on its own
        // once the trigger is gone.
        rawExecute("DROP TRIGGER refuse");
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        EXPECT_EQ(stored, 1);
        EXPECT_TRUE(failures.cleared());
        // Reads the file into new lists, so the comparison is with what was stored and not with
        // what the first service remembers.
        const auto reopened = open();
        EXPECT_EQ(reopened->getChannels(), changedChannels);
        EXPECT_EQ(idsOf(reopened->getSavedMediaItems()), idsOf(changedItems));
    }
}

// --- saved media items ----------------------------------------------------------------------

TEST_F(RealmPersistenceServiceTest, togglingSavesOnceAndRemovesWithTwoSends)
{
    const auto service = open();
    Recorder<QList<SavedMediaItem>> sent(service->persistenceServiceSavedMediaItemChange());
    const SavedMediaItem first{"justwatch:///?identifier=1", "One", std::nullopt};
    const SavedMediaItem second{"justwatch:///?identifier=2", "Two", url("https://img.example/2.jpg")};

    service->toggleSaved(first);
    service->toggleSaved(second);
    EXPECT_EQ(sent.values.size(), 2);
    EXPECT_EQ(idsOf(sent.values.last()), QStringList({second.id, first.id}));
    EXPECT_TRUE(service->isMediaItemSaved(first.id));
    ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    // The stored time is in milliseconds since the epoch. The fixture's clock was last read when
    // the second item was saved and still shows that time.
    EXPECT_EQ(rawInteger(R"(SELECT "dateSaved" FROM "RealmMediaItem" WHERE "id" = 'justwatch:///?identifier=2')"),
              now.toMSecsSinceEpoch());

    sent.values.clear();
    service->toggleSaved(second);
    // A toggle that removes sends twice, and both lists are already without the item. A toggle
    // that saves sends once.
    ASSERT_EQ(sent.values.size(), 2);
    EXPECT_EQ(idsOf(sent.values[0]), QStringList({first.id}));
    EXPECT_EQ(idsOf(sent.values[1]), QStringList({first.id}));
    EXPECT_FALSE(service->isMediaItemSaved(second.id));

    sent.values.clear();
    service->deleteSavedMediaItem(second);
    EXPECT_TRUE(sent.values.isEmpty()) << "an item that is not saved is not deleted";
    // Deleting directly sends a single list, unlike a removal by toggle.
    service->deleteSavedMediaItem(first);
    ASSERT_EQ(sent.values.size(), 1);
    EXPECT_TRUE(sent.values[0].isEmpty());

    int calls = 0;
    service->getSavedMediaItems([&calls](const QList<SavedMediaItem>& items) {
        EXPECT_TRUE(items.isEmpty());
        ++calls;
    });
    EXPECT_EQ(calls, 1);
}

// --- the file -------------------------------------------------------------------------------

TEST(RealmPersistenceServiceFile, livesInTheProgramsDataFolder)
{
    // The test main points XDG_DATA_HOME at a temporary folder.
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + "/Lumivast/Lumivast Streaming/default.realm";
    // Fatal, because the service below uses the default path: if that were somewhere else, the
    // test would write into a real data folder.
    ASSERT_EQ(RealmPersistenceService::defaultDatabasePath(), expected);
    // A file left by an earlier run would add channels to the list expected at the end.
    QFile::remove(expected);
    RealmPersistenceService service;
    service.save(customChannel("stored"));
    EXPECT_TRUE(QFileInfo(expected).isFile());
    ASSERT_TRUE(service.waitUntilStored(kStoreWait));
    // A second service on the same default path, opened while the first is still there, must find
    // the stored channel.
    EXPECT_EQ(namesOf(RealmPersistenceService().getChannels()), QStringList({"stored"}));
}

TEST_F(RealmPersistenceServiceTest, aVersionZeroFileIsMigrated)
{
    // No service has run yet to make the folder, and the raw connection needs it to create the
    // file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    {
        const SqliteDatabase old = raw();
        // The old layout has a mediaType column that the current one lacks. The version is never
        // set here, so it stays at the engine's default of 0, which the assertion at the end of
        // the block confirms.
        for (const char* sql : {
                 R"(CREATE TABLE "RealmChannel" ("id" TEXT PRIMARY KEY NOT NULL, "name" TEXT NOT NULL, "index" INTEGER NOT NULL, "urlString" TEXT NOT NULL, "iconImageData" BLOB))",
                 R"(CREATE TABLE "RealmMediaItem" ("id" TEXT PRIMARY KEY NOT NULL, "title" TEXT NOT NULL, "posterUrlString" TEXT NOT NULL, "dateSaved" INTEGER NOT NULL, "mediaType" TEXT NOT NULL))",
                 R"(INSERT INTO "RealmChannel" VALUES ('11111111-2222-3333-4444-555555555555', 'Kept', 0, 'lumivastStreaming://NETFLIX_URL', NULL))",
             })
            ASSERT_FALSE(old.execute(sql));
        // The second id holds a quote and SQL text, which the migration must carry over as plain
        // data. The times 2000 and 1000 put Film first in the newest-first list.
        const QList<QList<SqliteValue>> items{
            {QString("tm123"), QString("Film"), QString("https://img.example/f.jpg"), qint64(2000), QString("movie")},
            {QString("it's'); DROP TABLE x;--"), QString("Show"), QString(""), qint64(1000), QString("show")},
        };
        for (const QList<SqliteValue>& item : items)
            ASSERT_FALSE(old.execute(R"(INSERT INTO "RealmMediaItem" VALUES (?, ?, ?, ?, ?))", item));
        ASSERT_EQ(old.queryInteger("PRAGMA user_version"), 0);
    }

    const auto service = open();
    const QList<SavedMediaItem> items = service->getSavedMediaItems();
    ASSERT_EQ(items.size(), 2);
    // The new id is an address made of the old id and the media type: tm123 and movie end up as
    // its identifier and mediatype. The second item shows that the old id goes in as it is,
    // without escaping.
    EXPECT_EQ(items[0].id, "justwatch:///?jw_entity_id=&identifier=tm123&mediatype=movie");
    EXPECT_EQ(items[0].title, "Film");
    EXPECT_EQ(items[0].posterURL, url("https://img.example/f.jpg"));
    EXPECT_EQ(items[1].id, "justwatch:///?jw_entity_id=&identifier=it's'); DROP TABLE x;--&mediatype=show");
    EXPECT_EQ(items[1].posterURL, std::nullopt);
    EXPECT_EQ(rawInteger("PRAGMA user_version"), 1);
    // The media type is part of the id now, so its column is gone.
    EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM pragma_table_info('RealmMediaItem') WHERE name = 'mediaType')"), 0);
    EXPECT_EQ(rawInteger(R"(SELECT "dateSaved" FROM "RealmMediaItem" WHERE "title" = 'Film')"), 2000);

    const QList<Channel> channels = service->getChannels();
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].channelURL, ChannelURL::defaultURL("NETFLIX_URL"));

    // A second migration would wrap the id, already an address, into another one.
    EXPECT_EQ(open()->getSavedMediaItems()[0].id, items[0].id) << "a current file is not migrated again";
}

struct DamageCase {
    const char* name;
    // Called with the folder in place and empty; leaves something at the path that the service
    // cannot use as its database.
    std::function<void(const QString& path)> damage;
};

TEST_F(RealmPersistenceServiceTest, aDamagedFileIsKeptAsideAndANewOneIsMade)
{
    const QList<DamageCase> cases{
        {"text",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("These are not the pages of a database.\n").repeated(200));
         }},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }},
        {"folder with a leftover journal",
         [](const QString& path) {
             // The engine looks for a rollback journal under the database's name with -journal
             // added, so this file would be taken for the one of any database made at the path.
             ASSERT_TRUE(QDir().mkpath(path));
             QFile file(path + "-journal");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray("Not the journal of any database.\n").repeated(50));
         }},
        {"overwritten table page",
         [this](const QString& path) {
             {
                 // The service is gone before the pages are overwritten, so it cannot write its
                 // own state back over the damage.
                 const auto service = open();
                 saveChannels(*service, 20);
             }
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The first 4096 bytes stay as they were, so the file still looks like a database and
             // the damage shows only when a table is read.
             file.seek(4096); // the second page, the first table's root
             file.write(QByteArray(4096, '\xA5'));
         }},
        {"tables of another program",
         [](const QString& path) {
             const SqliteDatabase other = SqliteDatabase::open(path).value();
             // A sound database that claims the current version, so it is not migrated, but its
             // table lacks the columns the service reads.
             ASSERT_FALSE(other.execute(R"(CREATE TABLE "RealmChannel" ("something" TEXT))"));
             ASSERT_FALSE(other.execute("PRAGMA user_version = 1"));
         }},
    };
    // Captures the path, the reason and the name it was kept under. That name ends in a stamp of
    // eight and six digits and, where needed, a further number to keep it unique.
    const QRegularExpression line(
        R"re(^The database "(.+)" is damaged or unreadable \((.+)\); it was kept as "(.+\.damaged-\d{8}-\d{6}(?:-\d+)?)" and a new, empty one was made\.$)re");

    for (const DamageCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The whole folder goes, not only the database, because the case before left its kept copy
        // there, and perhaps a journal.
        QDir(QFileInfo(path()).absolutePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
        test.damage(path());
        const bool wasFolder = QFileInfo(path()).isDir();
        QFile original(path());
        // The comma expression opens the file and then yields its bytes. They are read before the
        // service starts, since it moves the file away. A folder has no bytes to compare.
        const QByteArray originalBytes = wasFolder ? QByteArray() : (original.open(QIODevice::ReadOnly), original.readAll());
        original.close();
        QFile journal(path() + "-journal");
        const QByteArray journalBytes = journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
        journal.close();

        // Starts only after the damage is done, so that lines printed by a service used to prepare
        // a case do not count towards the single one expected.
        CapturedOutput output;
        const auto service = open();

        ASSERT_EQ(output.lines.size(), 1);
        const QRegularExpressionMatch match = line.match(output.lines[0]);
        ASSERT_TRUE(match.hasMatch()) << output.lines[0].toStdString();
        EXPECT_EQ(match.captured(1), path());
        const QString kept = match.captured(3);
        EXPECT_EQ(QFileInfo(kept).isDir(), wasFolder);
        if (!wasFolder) {
            QFile keptFile(kept);
            ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
            // The kept file must be the damaged one byte for byte, with no attempt at repair
            // written into it.
            EXPECT_EQ(keptFile.readAll(), originalBytes);
        }
        if (!journalBytes.isEmpty()) {
            // A stale journal must go with its file: the engine would replay it into the new one.
            QFile keptJournal(kept + "-journal");
            ASSERT_TRUE(keptJournal.open(QIODevice::ReadOnly));
            EXPECT_EQ(keptJournal.readAll(), journalBytes);
        }

        EXPECT_TRUE(service->getChannels().isEmpty());
        // The replacement has to be a working database: both kinds of record are stored in it and
        // read back by another service.
        service->save(customChannel("fresh"));
        service->toggleSaved({"justwatch:///?identifier=1", "Saved", std::nullopt});
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        const auto reopened = open();
        EXPECT_EQ(namesOf(reopened->getChannels()), QStringList({"fresh"}));
        EXPECT_EQ(reopened->getSavedMediaItems().size(), 1);
    }
}

TEST_F(RealmPersistenceServiceTest, aSecondDamagedFileDoesNotReplaceTheFirst)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    for (const QByteArray& junk : {QByteArray("first junk"), QByteArray("second junk")}) {
        QFile file(path());
        // Opening for writing truncates, so in the second round the junk replaces the new database
        // that the first round's service made.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk.repeated(100));
        file.close();
        CapturedOutput output;
        // The service is destroyed at once; what counts is that opening set the damaged file
        // aside. Both rounds can fall within the same second, so a name made of the time alone
        // would not be enough.
        open();
    }
    const QStringList kept = QDir(QFileInfo(path()).absolutePath()).entryList({"default.realm.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 2);
    QStringList contents;
    for (const QString& name : kept) {
        QFile file(QFileInfo(path()).absolutePath() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The first ten characters tell the two apart: first junk has exactly ten, while second
        // junk has eleven and loses its last letter.
        contents << QString::fromLatin1(file.read(10));
    }
    // Sorted so that the check does not depend on the names the files were kept under.
    contents.sort();
    EXPECT_EQ(contents, QStringList({"first junk", "second jun"}));
}

TEST_F(RealmPersistenceServiceTest, aFolderThatCannotBeMadeLeavesTheDataInMemoryUntilItCanBe)
{
    // An ordinary file takes the name of the folder the service needs, so that folder cannot be
    // created.
    QFile blocker(folder.filePath("Lumivast Streaming"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CapturedOutput output;
    PostedStorageFailures failures;
    const auto service = open();
    ASSERT_TRUE(runUntil([&] { return !failures.messages().isEmpty(); }, *service));
    EXPECT_EQ(output.lines, QStringList({"Error storing channels and saved media: its folder cannot be made"}));
    EXPECT_EQ(failures.messages(), QStringList({"The channel database cannot be opened (its folder cannot be made). The program "
                                                "works from memory; your changes are kept and will be stored once it can be opened."}));

    service->save(customChannel("in memory"));
    EXPECT_EQ(namesOf(service->getChannels()), QStringList({"in memory"}));
    // The service must leave alone what stands in its way and not delete it to make room.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());

    // Once the folder can be made, the file is made and what the user did is stored.
    ASSERT_TRUE(blocker.remove());
    // The same service gets to the file by trying again; it is not opened anew.
    ASSERT_TRUE(runUntil([&] { return service->hasReadTheFile(); }, *service));
    ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    EXPECT_EQ(namesOf(open()->getChannels()), QStringList({"in memory"}));
}

// Quitting while the file stays locked: what the user did is kept beside the file and taken in
// at the next start.
TEST_F(RealmPersistenceServiceTest, changesThatCannotBeStoredByTheQuitAreKeptForTheNextStart)
{
    {
        const auto service = open();
        saveChannels(*service, 1);
    }
    // The rounds build on each other and the file is not removed in between: kept 1, taken in at
    // the end of the first round, is a stored channel in the second.
    for (const bool readBeforeTheLock : {true, false}) {
        SCOPED_TRACE(readBeforeTheLock ? "read before the lock" : "locked from the start");
        std::optional<SqliteDatabase> holder;
        if (!readBeforeTheLock) {
            holder = raw();
            ASSERT_FALSE(holder->execute("BEGIN EXCLUSIVE"));
        }
        {
            CapturedOutput output;
            const auto service = open();
            if (readBeforeTheLock) {
                // Locked only after the service has read its lists, so in this round it knows the
                // file's channels but cannot write to them.
                holder = raw();
                ASSERT_FALSE(holder->execute("BEGIN EXCLUSIVE"));
            }
            service->add({readBeforeTheLock ? "kept 1" : "kept 2", url("https://kept.example/"), std::nullopt});
            // Called while the lock is held, so the change cannot reach the database and has to go
            // into the file beside it.
            RealmPersistenceService::storeEveryChangeBeforeQuitting();
            EXPECT_EQ(output.lines.last(), QString("Changes to channels and saved media that could not be stored were kept in "
                                                   "\"%1.unsaved\" for the next start.")
                                               .arg(path()));
        }
        ASSERT_TRUE(QFileInfo::exists(path() + ".unsaved"));
        // Released only after the service is gone, so that it has no chance to store the change on
        // its way out.
        ASSERT_FALSE(holder->execute("COMMIT"));
        holder.reset();

        const auto next = open();
        ASSERT_TRUE(next->waitUntilStored(kStoreWait));
        const QStringList expected = readBeforeTheLock ? QStringList({"c0", "kept 1"}) : QStringList({"c0", "kept 1", "kept 2"});
        EXPECT_EQ(namesOf(next->getChannels()), expected);
        // Polled, because the side file may go a little after the changes are stored.
        ASSERT_TRUE(runUntil([&] { return !QFileInfo::exists(path() + ".unsaved"); }, *next)) << "taken in, then removed";
        // Counts the rows as well, so a change taken in twice would be noticed.
        EXPECT_EQ(rawInteger(R"(SELECT count(*) FROM "RealmChannel")"), expected.size());
    }
}

TEST_F(RealmPersistenceServiceTest, aWriterKilledBeforeItsCommitLeavesThePreviousState)
{
    QList<Channel> channels;
    QList<SavedMediaItem> saved;
    {
        // The block closes the service before the fork, so it does not hand an open database down
        // to the child.
        const auto service = open();
        channels = saveChannels(*service, 4);
        service->toggleSaved({"justwatch:///?identifier=1", "One", std::nullopt});
        saved = service->getSavedMediaItems();
    }
    // Compared with the size after the kill, to show that uncommitted pages did reach the file.
    const qint64 sizeBefore = QFileInfo(path()).size();

    // Converted before the fork, so the child needs no Qt call to get at the path.
    const QByteArray file = path().toUtf8();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Only the engine's C API here: the child must not touch the parent's Qt state.
        sqlite3* database = nullptr;
        // The exit codes tell the failures apart: 2 for the opening, 3 for the statements and 4 if
        // the kill did not end the process. _exit skips the exit handlers and static destructors
        // inherited from the parent.
        if (sqlite3_open_v2(file.constData(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            _exit(2);
        // A tiny page cache makes the engine write changed pages into the file before the commit.
        const char* work = R"(PRAGMA cache_size = 2;
            BEGIN IMMEDIATE;
            DELETE FROM "RealmChannel" WHERE "name" = 'c0';
            UPDATE "RealmChannel" SET "index" = "index" - 1;
            UPDATE "RealmMediaItem" SET "title" = 'half-written';
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
            INSERT INTO "RealmChannel" SELECT 'junk-' || i, 'junk', 100 + i, 'https://junk.example/', zeroblob(1500) FROM n;)";
        // The last statement inserts 3000 rows of 1500 bytes, about 4.5 MB against a cache of two
        // pages, so pages must spill. The text holds no COMMIT, which leaves the transaction open
        // when this returns.
        if (sqlite3_exec(database, work, nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        // SIGKILL cannot be caught, so the engine gets no chance to roll back or remove its
        // journal.
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Any other end means that the interrupted write was not staged, and the checks below would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    // The kill struck mid-write: the file already holds uncommitted pages and the journal is hot.
    ASSERT_TRUE(QFileInfo::exists(path() + "-journal") || QFileInfo::exists(path() + "-wal"));
    ASSERT_GT(QFileInfo(path()).size(), sizeBefore);

    CapturedOutput output;
    const auto service = open();
    // The next start must recover without a word: a line here would mean that the file was taken
    // for damaged and replaced.
    EXPECT_TRUE(output.lines.isEmpty()) << output.lines.join("\n").toStdString();
    // Covers the deleted c0 and the shifted indexes as well, both of which the child had changed
    // before it was killed.
    EXPECT_EQ(service->getChannels(), channels);
    EXPECT_EQ(service->getSavedMediaItems().size(), 1);
    EXPECT_EQ(service->getSavedMediaItems()[0].title, saved[0].title);
    QStringList check;
    // The engine answers with a single row, ok, when it finds nothing wrong, and otherwise with a
    // row for each problem.
    ASSERT_FALSE(raw().query("PRAGMA integrity_check", {}, [&check](const SqliteRow& row) { check << row.text(0); }));
    EXPECT_EQ(check, QStringList({"ok"}));
}

} // namespace
