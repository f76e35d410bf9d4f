// The channel database when the disk fails it: writes that fail as a full disk or an I/O error
// would (a file layer with faults on demand), and a lock another connection holds.
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "PersistenceTestSupport.h"
#include "support/FaultyFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace lumivast;
using namespace lumivast::test;
using namespace persistence_test;

namespace {

// Used where storing has to succeed. The wait that is meant to run out has its own shorter limit.
constexpr std::chrono::seconds kStoreWait{10};

struct FaultCase {
    const char* name;
    FaultyFiles::Fault fault; // none: another connection holds the file locked
    // May hold %1 for the folder, which is filled in later because each case makes its own
    // temporary folder.
    QString message;
};

// Each fault is shown once, changes nothing in the file, loses nothing of what the user did
// (channels added, moved, renamed, titles saved), never holds the caller, and is over once
// the file takes the changes.
TEST(PersistenceFaults, aFailingDiskIsShownOnceAndWhatTheUserDidIsStoredOnceItWorksAgain)
{
    const QList<FaultCase> cases{
        {"disk full", FaultyFiles::Fault::diskFull,
         "The disk is full, so your changes to channels and saved titles cannot be stored. They are kept and will be "
         "stored once there is space."},
        {"i/o error", FaultyFiles::Fault::ioError,
         "The channel database could not be written (disk I/O error). Your changes are kept and will be stored once it can."},
        {"locked by another program", FaultyFiles::Fault::none,
         "The channel database is locked by another program. Your changes are kept and will be stored as soon as it is free."},
        {"read-only folder", FaultyFiles::Fault::readOnlyFolder,
         "The folder %1 cannot be written: check its permissions or free space. Your changes are kept and saved as soon "
         "as it can be written."},
    };
    for (const FaultCase& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("default.realm");
        // Declared before the service, so it outlives it and is still in place if the service
        // touches its files while being destroyed.
        FaultyFiles faults(folder.path() + "/");
        const auto service = std::make_unique<RealmPersistenceService>(
            path, [](const SiteIdentifier&) { return std::nullopt; }, &QDateTime::currentDateTimeUtc,
            PersistenceStoreTiming{std::chrono::milliseconds(300), std::chrono::milliseconds(50), std::chrono::milliseconds(300),
                                   std::chrono::seconds(10)});
        for (const char* name : {"a", "b", "c"})
            service->save(customChannel(name));
        // Puts a, b and c on the disk before anything fails. The later check that the file is
        // unchanged depends on this.
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        PostedStorageFailures failures;
        CapturedOutput output;
        std::optional<SqliteDatabase> holder;
        if (test.fault == FaultyFiles::Fault::none) {
            holder = SqliteDatabase::open(path);
            // The transaction stays open on this second connection and keeps the service from
            // writing until the COMMIT below. The database calls return an error, so a false
            // result means success.
            ASSERT_FALSE(holder->execute("BEGIN EXCLUSIVE"));
        }
        faults.set(test.fault);

        QElapsedTimer clock;
        clock.start();
        // The list starts as a, b, c and becomes a, b, c, typed. Moving the first to position 2
        // gives b, c, a, typed, and renaming the new first gives renamed, c, a, typed.
        service->add({"typed", url("https://typed.example/"), std::nullopt});
        service->move(service->getChannels()[0], 2);
        service->update(service->getChannels()[0], {"renamed", url("https://renamed.example/"), std::nullopt});
        service->toggleSaved({"justwatch:///?identifier=1", "A title", std::nullopt});
        EXPECT_LT(clock.elapsed(), 100) << "the caller never waits for the disk";
        const QList<Channel> expected = service->getChannels();
        EXPECT_EQ(namesOf(expected), QStringList({"renamed", "c", "a", "typed"}));

        // This wait has to fail. It also gives the service time to try again, so a message
        // repeated with each attempt would show up in the next check.
        EXPECT_FALSE(service->waitUntilStored(std::chrono::milliseconds(1500)));
        const QString message = test.message.contains(QLatin1String("%1")) ? test.message.arg(folder.path()) : test.message;
        EXPECT_EQ(failures.messages(), QStringList({message})) << "once, however often it is tried";
        EXPECT_EQ(output.lines.size(), 1) << output.lines.join("\n").toStdString();
        // The failed attempts must not undo the edits in memory, which are now the only copy of
        // them.
        EXPECT_EQ(service->getChannels(), expected);
        // Left out for the locked case: no write fault is injected there to be counted, and the
        // exclusive lock can keep another connection from reading.
        if (test.fault != FaultyFiles::Fault::none) {
            EXPECT_GT(faults.failedWrites(), 0);
            QStringList inTheFile;
            // The opened database is a temporary that lives until the end of this statement, which
            // is enough because the rows are collected during the query.
            ASSERT_FALSE(SqliteDatabase::open(path)->query(R"(SELECT "name" FROM "RealmChannel" ORDER BY "index")", {},
                                                           [&inTheFile](const SqliteRow& row) { inTheFile << row.text(0); }));
            EXPECT_EQ(inTheFile, QStringList({"a", "b", "c"})) << "the file keeps its state";
        }

        faults.set(FaultyFiles::Fault::none);
        if (holder) {
            ASSERT_FALSE(holder->execute("COMMIT"));
            // COMMIT releases the lock, and the reset then closes the second connection, so
            // nothing of it stands in the way of the service.
            holder.reset();
        }
        // No further edit is made after the fault ends, so the service has to store the kept
        // changes of its own accord.
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        EXPECT_TRUE(failures.cleared());
        // Reads through a fresh connection, so the checks see what is in the file and not what the
        // service holds in memory.
        const SqliteDatabase file = SqliteDatabase::open(path).value();
        QStringList stored;
        ASSERT_FALSE(file.query(R"(SELECT "name" FROM "RealmChannel" ORDER BY "index")", {},
                                [&stored](const SqliteRow& row) { stored << row.text(0); }));
        // Sorted by the stored index, so this proves the move as well as the new names.
        EXPECT_EQ(stored, namesOf(expected));
        EXPECT_EQ(file.queryInteger(R"(SELECT count(*) FROM "RealmMediaItem")"), 1);
        QStringList check;
        // SQLite answers with the single row "ok" when it finds no damage, so the failed writes
        // have left the file whole.
        ASSERT_FALSE(file.query("PRAGMA integrity_check", {}, [&check](const SqliteRow& row) { check << row.text(0); }));
        EXPECT_EQ(check, QStringList({"ok"}));
    }
}

} // namespace
