// What the program keeps for the next start when changes cannot be stored, and what it makes of
// whatever it finds where it keeps them.
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/core/persistence/UnsavedListsFile.h"
#include "PersistenceTestSupport.h"
#include "support/FaultyFiles.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumivast;
using namespace persistence_test;

namespace {

constexpr std::chrono::seconds kStoreWait{10};

// A profile of its own: the database, its side file, the fallback folder, and a folder
// outside the profile.
class Profile {
public:
    Profile()
    {
        EXPECT_TRUE(folder.isValid());
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
        EXPECT_TRUE(QDir().mkpath(outside()));
    }

    QString path() const { return folder.filePath("data/Lumivast Streaming/default.realm"); }
    QString sidePath() const { return path() + ".unsaved"; }
    QString fallbackFolder() const { return folder.filePath("state"); }
    QString outside() const { return folder.filePath("elsewhere"); }

    std::unique_ptr<RealmPersistenceService> open(UnsavedFileAccess access = UnsavedFileAccess::standard()) const
    {
        PersistenceStoreTiming timing;
        // A loaded machine may take long to read a file; a lock is found at once whatever the wait.
        timing.firstReadWait = std::chrono::seconds(10);
        timing.lockWait = std::chrono::milliseconds(100);
        timing.longestRetryPause = std::chrono::milliseconds(500);
        return std::make_unique<RealmPersistenceService>(
            path(), [](const SiteIdentifier&) { return std::nullopt; }, &QDateTime::currentDateTimeUtc, timing,
            UnsavedFilePlaces{{fallbackFolder()}, std::move(access)});
    }

    SqliteDatabase raw() const { return SqliteDatabase::open(path()).value(); }

    QStringList storedNames() const
    {
        QStringList names;
        EXPECT_FALSE(raw().query(R"(SELECT "name" FROM "RealmChannel" ORDER BY "index")", {},
                                 [&names](const SqliteRow& row) { names << row.text(0); }));
        return names;
    }

    // Files moved aside as damaged, by their bytes.
    QList<QByteArray> damagedSideFiles() const
    {
        QList<QByteArray> contents;
        const QDir data(QFileInfo(path()).absolutePath());
        for (const QString& name : data.entryList({"default.realm.unsaved.damaged-*"}, QDir::Files | QDir::Hidden)) {
            QFile file(data.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents << file.readAll();
        }
        return contents;
    }

    QTemporaryDir folder;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lists of an earlier run with one channel of its own, as a side file holds them.
QByteArray earlierSideFile(const QString& name)
{
    UnsavedLists unsaved;
    unsaved.merge = true;
    unsaved.lists.channels.append({uuidText(QUuid::createUuid()), name, 0, "https://earlier.example/", std::nullopt});
    return encodeUnsavedLists(unsaved);
}

// A reader stuck on a FIFO is let go (it reads an end), so that a test of a store that waits
// for the FIFO's writer fails instead of hanging.
class FifoReleaser {
public:
    explicit FifoReleaser(QString path) : m_path(std::move(path)) {}
    ~FifoReleaser()
    {
        struct stat status {};
        if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0 || !S_ISFIFO(status.st_mode))
            return;
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }

private:
    QString m_path;
};

// Holds the database locked as another program would, until it goes.
class Lock {
public:
    explicit Lock(const Profile& profile) : m_holder(profile.raw()) { EXPECT_FALSE(m_holder.execute("BEGIN EXCLUSIVE")); }
    ~Lock() { EXPECT_FALSE(m_holder.execute("COMMIT")); }

private:
    SqliteDatabase m_holder;
};

// One quit while another program holds the database: the session adds `name` and quits.
void quitWhileLocked(const Profile& profile, const QString& name, bool lockedFromTheStart,
                     UnsavedFileAccess access = UnsavedFileAccess::standard())
{
    std::optional<Lock> lock;
    if (lockedFromTheStart)
        lock.emplace(profile);
    std::unique_ptr<RealmPersistenceService> service = profile.open(std::move(access));
    const FifoReleaser releaser(profile.sidePath());
    if (!lockedFromTheStart) {
        ASSERT_TRUE(service->hasReadTheFile()) << "the file was not read at the start";
        lock.emplace(profile);
    }
    service->add({name, url("https://" + name + ".example/"), std::nullopt});
    QElapsedTimer clock;
    clock.start();
    RealmPersistenceService::storeEveryChangeBeforeQuitting(std::chrono::milliseconds(300));
    service.reset();
    EXPECT_LT(clock.elapsed(), 8000) << "the quit took its time";
}

struct SideFileCase {
    const char* name;
    // What is at the side file's path (or what an earlier run left) before the run.
    std::function<void(const Profile&)> prepare;
    // Part of what the user is told at the start; empty when nothing.
    QString notice;
    // The run's database is locked from its start, so it never reads it.
    bool lockedFromTheStart = false;
    QStringList channelsAfter{"c0", "kept"};
    // What is at the side file's path after the changes were stored.
    std::function<void(const Profile&)> check;
    UnsavedFileAccess access = UnsavedFileAccess::standard();
};

// Whatever is at the side file's path, the program starts and reads its database, tells the user
// what it found unless it is its own side file, never reads, writes or removes through a link or
// anything else of the user's, keeps what a quit could not store where it can, and never loses
// a change it kept.
TEST(UnsavedChanges, whateverIsAtTheSideFilesPathTheChangesOfEveryLockedQuitComeBack)
{
    const QByteArray earlier = earlierSideFile("earlier");
    const auto movedAsideWithItsBytes = [](const QByteArray& bytes) {
        return [bytes](const Profile& profile) {
            EXPECT_EQ(profile.damagedSideFiles(), QList<QByteArray>({bytes})) << "kept under another name, whole";
            EXPECT_FALSE(QFileInfo::exists(profile.sidePath())) << "the changes were stored, so their side file went";
        };
    };
    QByteArray randomBytes(4096, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(randomBytes.data()), randomBytes.size() / 4);
    // A header of the old version that counts four thousand million channels in a few bytes.
    QByteArray hostileCounts;
    {
        QDataStream stream(&hostileCounts, QIODevice::WriteOnly);
        stream << quint32(0x4c565553) << quint32(1) << true << quint32(0xfffffff0) << QString("id") << QString("name");
    }
    QByteArray otherVersion;
    {
        QDataStream stream(&otherVersion, QIODevice::WriteOnly);
        stream << quint32(0x4c565553) << quint32(99) << QByteArray(64, 'x');
    }
    UnsavedFileAccess cannotRead = UnsavedFileAccess::standard();
    cannotRead.openForReading = [](const QString&) {
        errno = EACCES;
        return -1;
    };

    QByteArray twice;
    {
        UnsavedLists unsaved;
        unsaved.merge = true;
        const StoredChannelRow row{uuidText(QUuid::createUuid()), "earlier", 0, "https://earlier.example/", std::nullopt};
        unsaved.lists.channels = {row, row};
        twice = encodeUnsavedLists(unsaved);
    }

    QList<SideFileCase> cases{
        {"two runs that quit while the database is locked from their start",
         [](const Profile& profile) { quitWhileLocked(profile, "earlier", true); }, {}, true, {"c0", "earlier", "kept"},
         [](const Profile& profile) { EXPECT_FALSE(QFileInfo::exists(profile.sidePath())); }},
        {"a side file that lists one channel twice",
         [twice](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), twice)); }, {}, false,
         {"c0", "earlier", "kept"}, [](const Profile& profile) { EXPECT_FALSE(QFileInfo::exists(profile.sidePath())); }},
        {"a FIFO",
         [](const Profile& profile) { ASSERT_EQ(::mkfifo(QFile::encodeName(profile.sidePath()).constData(), 0600), 0); },
         "is a FIFO", false, {"c0", "kept"},
         [](const Profile& profile) {
             struct stat status {};
             ASSERT_EQ(::lstat(QFile::encodeName(profile.sidePath()).constData(), &status), 0);
             EXPECT_TRUE(S_ISFIFO(status.st_mode));
         }},
        {"a link to a file outside the profile",
         [earlier](const Profile& profile) {
             ASSERT_TRUE(writeFile(profile.outside() + "/notes.txt", earlier));
             ASSERT_TRUE(QFile::link(profile.outside() + "/notes.txt", profile.sidePath()));
         },
         "is a symbolic link", false, {"c0", "kept"},
         [earlier](const Profile& profile) {
             EXPECT_EQ(QFileInfo(profile.sidePath()).symLinkTarget(), profile.outside() + "/notes.txt");
             EXPECT_EQ(readFile(profile.outside() + "/notes.txt"), earlier) << "the file the link leads to is untouched";
         }},
        {"a folder",
         [](const Profile& profile) { ASSERT_TRUE(QDir().mkpath(profile.sidePath() + "/inside")); }, "is a folder", false,
         {"c0", "kept"}, [](const Profile& profile) { EXPECT_TRUE(QFileInfo(profile.sidePath() + "/inside").isDir()); }},
        {"a side file cut short",
         [earlier](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), earlier.left(earlier.size() / 2))); },
         "it ends too soon", false, {"c0", "kept"}, movedAsideWithItsBytes(earlier.left(earlier.size() / 2))},
        {"random bytes", [randomBytes](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), randomBytes)); },
         "no file of unsaved changes", false, {"c0", "kept"}, movedAsideWithItsBytes(randomBytes)},
        {"a side file of a version this one does not know",
         [otherVersion](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), otherVersion)); }, "version 99",
         false, {"c0", "kept"}, movedAsideWithItsBytes(otherVersion)},
        {"counts far beyond the file's bytes",
         [hostileCounts](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), hostileCounts)); },
         "counts more rows than the file holds", false, {"c0", "kept"}, movedAsideWithItsBytes(hostileCounts)},
        {"a side file that cannot be read",
         [earlier](const Profile& profile) { ASSERT_TRUE(writeFile(profile.sidePath(), earlier)); },
         "cannot be read (Permission denied)", false, {"c0", "kept"}, movedAsideWithItsBytes(earlier), cannotRead},
    };
    if (::geteuid() == 0) {
        cases.append({"a side file of another user",
                      [earlier](const Profile& profile) {
                          ASSERT_TRUE(writeFile(profile.sidePath(), earlier));
                          ASSERT_EQ(::chown(QFile::encodeName(profile.sidePath()).constData(), 65534, 65534), 0);
                      },
                      "belongs to another user", false, {"c0", "kept"},
                      [earlier](const Profile& profile) { EXPECT_EQ(readFile(profile.sidePath()), earlier); }});
    }

    for (const SideFileCase& test : cases) {
        SCOPED_TRACE(test.name);
        const Profile profile;
        {
            const auto service = profile.open();
            service->save(customChannel("c0"));
            ASSERT_TRUE(service->waitUntilStored(kStoreWait));
        }
        test.prepare(profile);
        PostedStorageFailures failures;
        CapturedOutput output;
        quitWhileLocked(profile, "kept", test.lockedFromTheStart, test.access);
        if (test.notice.isEmpty())
            EXPECT_TRUE(failures.messages().filter("unsaved").isEmpty()) << failures.messages().join("\n").toStdString();
        else
            EXPECT_EQ(failures.messages().filter(test.notice).size(), 1) << failures.messages().join("\n").toStdString();

        const auto next = profile.open();
        const FifoReleaser releaser(profile.sidePath());
        ASSERT_TRUE(next->hasReadTheFile());
        EXPECT_EQ(namesOf(next->getChannels()), test.channelsAfter) << output.lines.join("\n").toStdString();
        ASSERT_TRUE(next->waitUntilStored(kStoreWait));
        EXPECT_EQ(profile.storedNames(), test.channelsAfter) << "and so they are in the file";
        ASSERT_TRUE(runUntil([&] { return QDir(profile.fallbackFolder()).entryList(QDir::Files).isEmpty(); }, *next))
            << "the side file in the fallback folder goes once its changes are stored";
        test.check(profile);
    }
}

// What an earlier version wrote with Qt's data stream is read the same way.
TEST(UnsavedChanges, aSideFileOfTheEarlierVersionIsRead)
{
    StoredLists lists;
    lists.channels.append({"11111111-2222-3333-4444-555555555555", "With icon", 0, "https://a.example/", QByteArray("\x89PNG", 4)});
    lists.channels.append({"21111111-2222-3333-4444-555555555555", "Without", 1, "lumivastStreaming://HULU_URL", std::nullopt});
    lists.mediaItems.append({"justwatch:///?identifier=1", "Ünïcödé 🎬", "", 1700000000000});
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_0);
        stream << quint32(0x4c565553) << quint32(1) << true << quint32(lists.channels.size());
        for (const StoredChannelRow& row : lists.channels)
            stream << row.id << row.name << row.index << row.urlString << bool(row.iconImageData)
                   << row.iconImageData.value_or(QByteArray());
        stream << quint32(lists.mediaItems.size());
        for (const StoredMediaItemRow& row : lists.mediaItems)
            stream << row.id << row.title << row.posterUrlString << row.dateSaved;
    }
    QString problem;
    const std::optional<UnsavedLists> read = decodeUnsavedLists(bytes, &problem);
    ASSERT_TRUE(read) << problem.toStdString();
    EXPECT_TRUE(read->merge);
    EXPECT_EQ(read->lists, lists);

    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(decodeUnsavedLists(bytes.left(size))) << "cut at " << size;
    EXPECT_FALSE(decodeUnsavedLists(bytes + "more")) << "bytes after the lists";
}

// A start that takes in a side file has the changes in its lists at once, but says they are
// stored only once the file holds them.
TEST(UnsavedChanges, changesTakenFromASideFileAreStoredOnlyOnceTheFileHoldsThem)
{
    const Profile profile;
    {
        const auto service = profile.open();
        service->save(customChannel("c0"));
        ASSERT_TRUE(service->waitUntilStored(kStoreWait));
    }
    quitWhileLocked(profile, "kept", true);
    ASSERT_TRUE(QFileInfo::exists(profile.sidePath()));
    const QByteArray sideFile = readFile(profile.sidePath());

    {
        // Another program reads the database, so the first writes cannot go through: whenever done
        // is said, the file is looked at that moment.
        std::optional<SqliteDatabase> reader = profile.raw();
        ASSERT_FALSE(reader->execute("BEGIN"));
        ASSERT_FALSE(reader->query(R"(SELECT count(*) FROM "RealmChannel")", {}, [](const SqliteRow&) {}));
        const auto service = profile.open();
        ASSERT_TRUE(service->hasReadTheFile());
        bool failed = false;
        std::optional<QStringList> storedWhenDone;
        service->whenStored([&](const std::optional<QString>& failure) {
            if (failure)
                failed = true;
            else
                storedWhenDone = profile.storedNames();
        });
        ASSERT_TRUE(runUntil([&] { return failed || storedWhenDone; }, *service));
        if (!storedWhenDone) {
            ASSERT_FALSE(reader->execute("COMMIT"));
            reader.reset();
            ASSERT_TRUE(runUntil([&] { return storedWhenDone.has_value(); }, *service));
        }
        EXPECT_EQ(*storedWhenDone, QStringList({"c0", "kept"})) << "reported stored before the rows were in the file";
    }

    // Again, with the file refusing every write until the fault goes.
    ASSERT_EQ(profile.storedNames(), QStringList({"c0", "kept"}));
    ASSERT_FALSE(profile.raw().execute(R"(DELETE FROM "RealmChannel" WHERE "name" = 'kept')"));
    ASSERT_TRUE(writeFile(profile.sidePath(), sideFile));

    test::FaultyFiles faults(QFileInfo(profile.path()).absolutePath() + "/");
    faults.set(test::FaultyFiles::Fault::ioError);
    const auto service = profile.open();
    ASSERT_TRUE(service->hasReadTheFile());
    EXPECT_EQ(namesOf(service->getChannels()), QStringList({"c0", "kept"}));
    std::optional<std::optional<QString>> answer;
    service->whenStored([&answer](const std::optional<QString>& failure) {
        if (!answer || *answer)
            answer = failure;
    });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }, *service));
    EXPECT_TRUE(answer->has_value()) << "reported stored while the file could not take it";
    EXPECT_EQ(profile.storedNames(), QStringList({"c0"}));
    EXPECT_TRUE(QFileInfo::exists(profile.sidePath())) << "the side file stays while the changes are not in the file";

    faults.set(test::FaultyFiles::Fault::none);
    ASSERT_TRUE(runUntil([&] { return answer && !*answer; }, *service));
    EXPECT_EQ(profile.storedNames(), QStringList({"c0", "kept"})) << "reported stored, so in the file";
    EXPECT_FALSE(QFileInfo::exists(profile.sidePath()));
}

} // namespace
