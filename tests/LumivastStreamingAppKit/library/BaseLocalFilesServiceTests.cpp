/*
 * Exercises the list of granted folders from the stored defaults to the rows a user sees. A load
 * reads entries of grant bytes and attributes, resolves the grants away from the main thread and
 * writes the surviving list back; adding and removing change that list and store it again.
 * Listings show either the top level or the last folder of the selected path, and file accessors
 * count who is using a folder or file. Loading is asynchronous, so results are read after
 * isResolvingFolders() turns false. The later tests use a fixture that records printed lines,
 * notifications and chooser calls, and restart() stands for a new run over the same defaults.
 */
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"

#include "LocalFilesFixture.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

using namespace lumivast;
using platform::Url;
using test::describe;

namespace {

// The path follows directly after the trailing space, so tests append it to this prefix.
const QString kErrorResolving = QStringLiteral("Error resolving bookmark:LumivastStreamingAppKit.BookmarkedFolder ");

// An invalid QVariant leaves its key out altogether, whereas an empty QByteArray is valid and is
// stored as empty data. The cases below need both forms.
QVariantMap entry(const QVariant& data, const QVariant& attributes)
{
    QVariantMap entry;
    if (data.isValid())
        entry.insert("data", data);
    if (attributes.isValid())
        entry.insert("attributes", attributes);
    return entry;
}

TEST(BaseLocalFilesService, loadsTheStoredFoldersItCanReadAndWritesThemBack)
{
    const QVariantMap films{{"name", "Films"}};
    const QVariantMap valid = entry(QByteArray("grant-a"), films);
    const QVariantMap second = entry(QByteArray("grant-b"), QVariantMap());
    // Each row gives a stored value and the grants that must survive it, in stored order. In the
    // last row five of seven entries fall away, for missing, empty or wrongly typed data or for
    // attributes that are no dictionary, and the first and last remain.
    const struct {
        const char* stored;
        QVariant value;
        QList<QByteArray> loaded;
    } cases[] = {
        {"nothing", QVariant(), {}},
        {"no array", QStringLiteral("grant-a"), {}},
        // One element of another type costs nothing but itself.
        {"an array with an entry that is no dictionary", QVariantList{valid, QStringLiteral("grant-x"), second},
         {"grant-a", "grant-b"}},
        {"entries without data, empty or of another type, or without dictionary attributes",
         QVariantList{valid, entry(QVariant(), films), entry(QByteArray(), films), entry(QStringLiteral("grant"), films),
                      entry(QByteArray("grant-x"), QVariant()), entry(QByteArray("grant-y"), QStringLiteral("Films")), second},
         {"grant-a", "grant-b"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored);
        QTemporaryDir folder;
        // A new file for each row, so that a value written back by one load is not the input of
        // the next.
        platform::UserDefaults defaults(folder.filePath("defaults.plist"));
        if (row.value.isValid())
            defaults.set(BaseLocalFilesService::folderBookmarksKey, row.value);

        BaseLocalFilesService service(defaults, [] { return QList<Url>(); });
        // Constructing the service reads nothing; the folders appear with loadBookmarkedFolders().
        EXPECT_TRUE(service.bookmarkedFolders().isEmpty());
        // The counter itself is registered as the observer, and the callback receives it as int&,
        // so it has to be held by a shared pointer for as long as changes are counted.
        auto notifications = std::make_shared<int>(0);
        service.onChangeObservationCenter().addObserver(notifications, [](int& count, LocalFilesService*, std::monostate) { ++count; });
        service.loadBookmarkedFolders();
        // The load returns before the grants are looked up, and the stored list is compared after
        // this wait.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !service.isResolvingFolders(); }));

        QList<QByteArray> loaded;
        QVariantList written;
        for (const std::shared_ptr<BookmarkedFolder>& folder : service.bookmarkedFolders()) {
            loaded << folder->data;
            written << folder->dictionary();
            // Bytes that lead nowhere: kept as they are, never resolved, never made anew.
            EXPECT_FALSE(folder->needsSave);
            EXPECT_FALSE(folder->url);
        }
        EXPECT_EQ(loaded, row.loaded);
        EXPECT_TRUE(service.selectedPath().isEmpty());
        // The list is written back even when it is empty: with nothing stored, or a string in
        // place of the array, the defaults hold an empty array afterwards.
        EXPECT_EQ(defaults.object(BaseLocalFilesService::folderBookmarksKey), QVariant(written));
        // Observers are not told about a load, not even one that dropped entries.
        EXPECT_EQ(*notifications, 0);
    }
}

TEST(BaseLocalFilesService, aLoadedFolderKeepsItsAttributesAndALoadReplacesTheFolders)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    const QVariantMap attributes{{"name", "Films"}, {"order", 2}};
    defaults.set(BaseLocalFilesService::folderBookmarksKey, QVariantList{entry(QByteArray("grant-a"), attributes)});
    BaseLocalFilesService service(defaults);
    service.loadBookmarkedFolders();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !service.isResolvingFolders(); }));
    ASSERT_EQ(service.bookmarkedFolders().size(), 1);
    // The attributes come back whole, including the "order" key and its number, which the service
    // has to carry along unchanged.
    EXPECT_EQ(service.bookmarkedFolders()[0]->attributes, attributes);

    defaults.remove(BaseLocalFilesService::folderBookmarksKey);
    service.loadBookmarkedFolders();
    // Checked before the queue runs: the second load replaces the list within the call and does
    // not add to the folders already there.
    EXPECT_TRUE(service.bookmarkedFolders().isEmpty());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !service.isResolvingFolders(); }));
}

TEST(BaseLocalFilesService, grantedFoldersAreLookedUpOffTheMainThreadAndAListingWaitsForThem)
{
    // A folder on a network mount that is offline: looking it up takes its time.
    QTemporaryDir folder;
    const QString films = folder.filePath("Films");
    ASSERT_TRUE(QDir().mkpath(films));
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    const auto made = platform::FolderGrants::make(films);
    // make() returns a variant that holds the grant bytes on success; std::get below would throw
    // on the other alternative.
    ASSERT_TRUE(std::holds_alternative<QByteArray>(made));
    defaults.set(BaseLocalFilesService::folderBookmarksKey, QVariantList{entry(std::get<QByteArray>(made), QVariantMap())});
    // Atomic because the look-up runs on another thread while the test reads the counters from
    // this one.
    std::atomic<int> lookUpsOnTheMainThread = 0;
    std::atomic<int> lookUps = 0;
    BaseLocalFilesService service(defaults, [] { return QList<Url>(); }, [&](const QByteArray& grant) {
        ++lookUps;
        if (platform::MainQueue::isCurrent())
            ++lookUpsOnTheMainThread;
        // Stands for the slow mount. The delay is twice the 200 ms allowed below, so a start that
        // waited for even one look-up would take at least 400 ms and fail clearly.
        QThread::msleep(400);
        return platform::FolderGrants::resolve(grant);
    });

    QElapsedTimer timer;
    timer.start();
    service.loadBookmarkedFolders();
    QStringList rows;
    // Asked for while the look-up is still under way; the rows are filled in when the callback
    // finally runs.
    service.listCurrentFolder([&](FolderListing listing) {
        for (const FileListingEntry& entry : listing.entries)
            rows << describe(entry.node);
    });
    EXPECT_LT(timer.elapsed(), 200) << "the start waited for the folder";
    EXPECT_EQ(lookUpsOnTheMainThread.load(), 0);
    // The entry is there at once, with its bytes but without a URL, so the number of folders can
    // be trusted before the look-up ends.
    ASSERT_EQ(service.bookmarkedFolders().size(), 1);
    EXPECT_FALSE(service.bookmarkedFolders()[0]->url) << "not known before it is looked up";

    ASSERT_TRUE(test::runMainQueueUntil([&] { return !rows.isEmpty(); }));
    EXPECT_EQ(rows, QStringList({"Films/", "add"})) << "listed once it is known, not as missing";
    EXPECT_EQ(service.bookmarkedFolders()[0]->url, Url::fileUrl(films, true));
    // The load and the waiting listing share a single look-up; the listing does not start its own.
    EXPECT_EQ(lookUps.load(), 1);
    EXPECT_EQ(lookUpsOnTheMainThread.load(), 0);
}

using LocalFilesService = test::LocalFilesFixture;

// Covers four outcomes of resolving in one load: a folder that is unchanged, one replaced by
// another at the same path, one that is gone and one whose path now holds a file.
TEST_F(LocalFilesService, theLoadResolvesEveryGrantRenewsStaleOnesAndKeepsThoseThatLeadNowhere)
{
    const QString films = folder("Films");
    const QString series = folder("Series");
    const QString gone = folder("Gone");
    const QString becameFile = folder("Notes");
    const QByteArray filmsGrant = grantOf(films);
    const QByteArray seriesGrant = grantOf(series);
    const QByteArray goneGrant = grantOf(gone);
    const QByteArray fileGrant = grantOf(becameFile);
    // Stored before the disk is changed, so the grants describe folders that existed when the
    // grants were made.
    store(QVariantList{storedEntry(filmsGrant, {{"k", "v"}}), storedEntry(seriesGrant), storedEntry(goneGrant), storedEntry(fileGrant)});
    // Moving the folder away and making a new one under the old name leaves a path that still
    // resolves, though not to the folder the grant was made for. That is what makes the grant
    // stale.
    ASSERT_TRUE(QDir().rename(series, temporary.filePath("disk/Series (old)")));
    folder("Series");
    ASSERT_TRUE(QDir(gone).removeRecursively());
    ASSERT_TRUE(QDir(becameFile).removeRecursively());
    // The path exists again, but as a file, which a folder grant must not resolve to.
    file("Notes");

    loadedService();

    const QStringList lines = output.lines();
    // Three of the four grants print a line, in stored order; the unchanged folder prints nothing.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], "Bookmark is stale, need to save a new one");
    EXPECT_TRUE(lines[1].startsWith(kErrorResolving + gone)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(kErrorResolving + becameFile)) << lines[2].toStdString();
    EXPECT_EQ(*notifications, 0);

    const auto& folders = service->bookmarkedFolders();
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0]->url, folderUrl(films));
    EXPECT_FALSE(folders[0]->needsSave);
    EXPECT_EQ(folders[1]->url, folderUrl(series));
    // Entries that lead nowhere stay in the list without a URL, so the folder can turn up again in
    // a later run, for instance when a disk is back.
    EXPECT_FALSE(folders[2]->url);
    EXPECT_FALSE(folders[3]->url);

    // Stored at once: the stale grant made anew for the folder there now, the others as they were.
    const QList<QByteArray> grants = storedGrants();
    ASSERT_EQ(grants.size(), 4);
    EXPECT_EQ(grants[0], filmsGrant);
    // The bytes must differ from the stale grant and, as the next line shows, resolve without
    // being stale, so the renewal is seen in the defaults and not just in memory.
    EXPECT_NE(grants[1], seriesGrant);
    EXPECT_FALSE(std::get<platform::FolderGrants::Resolved>(platform::FolderGrants::resolve(grants[1])).isStale);
    EXPECT_EQ(grants[2], goneGrant);
    EXPECT_EQ(grants[3], fileGrant);
    // Writing the list back for the sake of one renewed grant leaves the attributes of the other
    // entries in place.
    EXPECT_EQ(defaults->list(BaseLocalFilesService::folderBookmarksKey)->first().toMap().value("attributes"), QVariantMap({{"k", "v"}}));

    // Granted folders first, then the ones that are not there, each by its last name.
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Films/", "Series/", "missing Gone", "missing Notes", "add"}));

    // A later run finds the same grants, the renewed one no longer stale.
    restart();
    output.clear();
    loadedService();
    EXPECT_EQ(output.linesStartingWith("Bookmark is stale").size(), 0);
    // Nothing needed renewing this time, so the second load writes back exactly the bytes it read.
    EXPECT_EQ(storedGrants(), grants);
}

TEST_F(LocalFilesService, addingAFolderGrantsItSavesAndGoesToTheTopLevelOnce)
{
    const QString films = folder("Films");
    const QString inner = folder("Films/Inner");
    loadedService();
    // Starts two levels down, so that the return to the top level after adding is a visible
    // change.
    service->setSelectedPath({folderUrl(films), folderUrl(inner)});
    *notifications = 0;
    output.clear();

    // The fixture's chooser takes its answer from this list, one for each addFolder() call.
    chooserAnswers << QList<Url>{folderUrl(films)};
    service->addFolder();

    EXPECT_EQ(output.lines(), QStringList({"Should add Folder", "[" + folderUrl(films).absoluteString() + "]",
                                            "Selected folder to add " + folderUrl(films).absoluteString()}));
    // Adding the folder, saving it and resetting the path reach observers as one change.
    EXPECT_EQ(*notifications, 1);
    EXPECT_TRUE(service->selectedPath().isEmpty());
    ASSERT_EQ(service->bookmarkedFolders().size(), 1);
    const QList<QByteArray> grants = storedGrants();
    ASSERT_EQ(grants.size(), 1);
    EXPECT_EQ(platform::FolderGrants::recordedPath(grants[0]), films);
    // The entry in memory holds the same bytes as the defaults, so a later save has nothing to
    // make anew.
    EXPECT_EQ(service->bookmarkedFolders()[0]->data, grants[0]);
    EXPECT_TRUE(service->bookmarkedFolders()[0]->attributes.isEmpty());

    // The same folder again is a second entry, listed last before the add row.
    chooserAnswers << QList<Url>{folderUrl(films)};
    service->addFolder();
    // Folders are not merged by path: the one folder now has two entries and two stored grants,
    // and both survive the restart below.
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Films/", "Films/", "add"}));
    EXPECT_EQ(storedGrants().size(), 2);

    // The grants are back after a restart.
    restart();
    loadedService();
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Films/", "Films/", "add"}));
}

TEST_F(LocalFilesService, aCancelledChoiceChangesNothingAndTellsNobody)
{
    const QString films = folder("Films");
    store(QVariantList{storedEntry(grantOf(films))});
    loadedService();
    // A path other than the top level, to show that a cancelled choice does not reset it the way a
    // real addition does.
    service->setSelectedPath({folderUrl(films)});
    *notifications = 0;
    output.clear();
    const QVariant before = stored();

    // No answer was queued for the chooser, so it returns an empty list, printed as "[]".
    service->addFolder();

    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(output.lines(), QStringList({"Should add Folder", "[]"}));
    EXPECT_EQ(*notifications, 0);
    EXPECT_EQ(service->selectedPath(), QList<Url>{folderUrl(films)});
    // The whole stored value is compared, so even a rewrite that changed a single entry would
    // show.
    EXPECT_EQ(stored(), before);
}

TEST_F(LocalFilesService, aFolderThatCannotBeGrantedIsStoredWithoutBytesAndDroppedAtTheNextLoad)
{
    // The path is built but the folder is not created, so no grant can be made for it.
    const Url missing = folderUrl(temporary.filePath("disk/Nowhere"));
    loadedService();
    chooserAnswers << QList<Url>{missing};
    service->addFolder();

    // Both saves of the addition try to make it.
    EXPECT_EQ(output.linesStartingWith("Failed to save bookmark data for ").size(), 2);
    EXPECT_EQ(output.linesStartingWith("Failed to save bookmark data for ").first(),
              "Failed to save bookmark data for " + missing.absoluteString());
    // The entry is stored all the same, with empty data. Empty data is what the load rejects, so
    // the entry lasts until the restart and the defaults then hold an empty array.
    EXPECT_EQ(storedGrants(), QList<QByteArray>{QByteArray()});

    restart();
    loadedService();
    EXPECT_TRUE(service->bookmarkedFolders().isEmpty());
    EXPECT_EQ(stored(), QVariant(QVariantList()));
}

TEST_F(LocalFilesService, removingATopLevelFolderRemovesEveryEntryOfItAndNothingElse)
{
    const QString films = folder("Films");
    const QString series = folder("Series");
    const QString gone = folder("Gone");
    const QByteArray goneGrant = grantOf(gone);
    const QByteArray seriesGrant = grantOf(series);
    // Films and Gone are each stored twice, around Series, so that removing by folder and removing
    // a single entry give different results.
    store(QVariantList{storedEntry(grantOf(films)), storedEntry(goneGrant), storedEntry(seriesGrant),
                       storedEntry(grantOf(films)), storedEntry(goneGrant)});
    ASSERT_TRUE(QDir(gone).removeRecursively());
    loadedService();
    const QList<FileNode> top = service->itemsInCurrentFolder();
    // The rows are not in stored order, as missing folders come after those that are there. The
    // indexes used below refer to this list, not to the stored one.
    ASSERT_EQ(describe(top), QStringList({"Films/", "Series/", "Films/", "missing Gone", "missing Gone", "add"}));
    // A different folder than the one removed, yet the removal leads back to the top level all the
    // same.
    service->setSelectedPath({folderUrl(series)});
    *notifications = 0;
    output.clear();

    // A folder that is there is matched by its URL, so this one call takes out both Films entries
    // and leaves three of the five.
    service->remove(top[0]);

    EXPECT_EQ(*notifications, 1);
    EXPECT_TRUE(service->selectedPath().isEmpty());
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Series/", "missing Gone", "missing Gone", "add"}));
    EXPECT_EQ(storedGrants(), QList<QByteArray>({goneGrant, seriesGrant, goneGrant}));

    // A missing folder goes alone, though another entry holds the very same bytes.
    service->remove(top[4]);
    EXPECT_EQ(*notifications, 2);
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Series/", "missing Gone", "add"}));
    EXPECT_EQ(storedGrants(), QList<QByteArray>({goneGrant, seriesGrant}));
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(LocalFilesService, rowsThatAreNoGrantedFolderRemoveNothing)
{
    const QString films = folder("Films");
    const QString film = file("Films/film.mkv");
    store(QVariantList{storedEntry(grantOf(films))});
    loadedService();
    *notifications = 0;
    output.clear();
    const QVariant before = stored();

    // A file inside a granted folder is not a top-level entry, so it is refused with a printed
    // line; the back row and the add row below are ignored without one.
    service->remove(FileNode::url(Url::fileUrl(film), folderUrl(films)));
    service->remove(FileNode::parent(folderUrl(films)));
    service->remove(FileNode::addFolder());

    EXPECT_EQ(output.lines(), QStringList({"Can't remove url " + Url::fileUrl(film).absoluteString()}));
    EXPECT_EQ(*notifications, 0);
    // Asking to remove something below a granted folder must not cost the folder itself.
    EXPECT_EQ(service->bookmarkedFolders().size(), 1);
    EXPECT_EQ(stored(), before);
}

TEST_F(LocalFilesService, aFolderListsFoldersFirstThenPlayableFilesByTheCodePointsOfTheirComposedNames)
{
    const QString root = folder("Root");
    // Nine of these fourteen names are to be listed. The last suffix decides, whatever its case:
    // "x.txt.Mp4" stays and "clip.mp4.txt" goes. Names that start with a dot, have no suffix or
    // end with a bare dot are left out.
    const QStringList files{
        "alpha.mov", "Beta.mov", "b.MKV", "notes.txt", ".hidden.mp4", "f.mp4",
        // "é" written as e and a combining accent: composed, it comes after "f".
        QString::fromUtf8("e\xCC\x81t\xC3\xA9.mp4"),
        // Code points put U+FF21 before U+1F600; UTF-16 units would not.
        QString::fromUtf8("\xF0\x9F\x98\x80.webm"), QString::fromUtf8("\xEF\xBC\xA1.webm"),
        "noextension", "ends with dot.", "clip.mp4.txt", "x.txt.Mp4", "song.MP3",
    };
    for (const QString& name : files)
        file("Root/" + name);
    folder("Root/Zoo");
    folder("Root/apple");
    folder("Root/.git");
    // A link to a folder is listed among the folders, whereas the broken link made next has no
    // target to look at and is listed as a file by its name.
    ASSERT_TRUE(QFile::link(temporary.filePath("disk/Root/Zoo"), temporary.filePath("disk/Root/Linked")));
    ASSERT_TRUE(QFile::link(temporary.filePath("disk/Root/nowhere"), temporary.filePath("disk/Root/broken.mkv")));
    store(QVariantList{storedEntry(grantOf(root))});
    loadedService();
    service->setSelectedPath({folderUrl(root)});

    const QList<FileNode> nodes = service->itemsInCurrentFolder();
    // Capitals sort before small letters by code point, so "Zoo" stands before "apple" and
    // "Beta.mov" before "alpha.mov". Composing is for the comparison alone: the accented name
    // comes out spelled as it is on disk.
    EXPECT_EQ(describe(nodes),
              QStringList({"back Root", "Linked/", "Zoo/", "apple/", "Beta.mov", "alpha.mov", "b.MKV", "broken.mkv", "f.mp4",
                           "song.MP3", "x.txt.Mp4", QString::fromUtf8("e\xCC\x81t\xC3\xA9.mp4"),
                           QString::fromUtf8("\xEF\xBC\xA1.webm"), QString::fromUtf8("\xF0\x9F\x98\x80.webm")}));
    // Every row is reached through the granted folder.
    for (const FileNode& node : nodes.mid(1))
        EXPECT_EQ(node.asItem()->root, folderUrl(root));
    // The row keeps the path of the link and not that of its target, so going into it stays below
    // the granted folder.
    EXPECT_EQ(nodes[1].asItem()->item, folderUrl(root + "/Linked"));
    EXPECT_EQ(nodes[4].asItem()->item, Url::fileUrl(root + "/Beta.mov"));
    // The listing starts access on the granted folder to read it and has to give it back, or the
    // count would grow with each refresh.
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 0);
}

TEST_F(LocalFilesService, aFolderThatCannotBeReadLeavesTheBackRowAlone)
{
    const QString root = folder("Root");
    const QString inner = folder("Root/Inner");
    const QString asFile = file("Root/plain.mp4");
    const QString other = folder("Other");
    const QString otherInner = folder("Other/Inner");
    store(QVariantList{storedEntry(grantOf(root)), storedEntry(grantOf(other))});
    loadedService();

    // Each row gives a path to enter and the parts expected in its printed lines, matched one to
    // one in order. When access to the granted folder fails, that is printed first, and reading is
    // still tried and fails with a second line.
    const struct {
        const char* what;
        QList<Url> path;
        QStringList lines;
    } cases[] = {
        {"a file where a folder is expected", {folderUrl(root), folderUrl(asFile)}, {"could not be read"}},
        {"a folder removed after it was entered", {folderUrl(root), folderUrl(inner)}, {"could not be read"}},
        // As root no permission keeps a folder from being read: a granted folder gone is what
        // makes its access fail.
        {"a granted folder that is gone", {folderUrl(other), folderUrl(otherInner)},
         {"Could not start accessing bookmark " + folderUrl(otherInner).absoluteString(), "could not be read"}},
    };
    // Removed after the load, so the grants had been resolved and the failures come from the
    // listing.
    ASSERT_TRUE(QDir(inner).removeRecursively());
    ASSERT_TRUE(QDir(other).removeRecursively());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        service->setSelectedPath(row.path);
        output.clear();
        // The back row remains, named after the last folder of the path, so the user can leave a
        // folder that cannot be read.
        EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"back " + row.path.last().lastPathComponent()}));
        const QStringList lines = output.lines();
        ASSERT_EQ(lines.size(), row.lines.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].contains(row.lines[i])) << lines[i].toStdString();
        // Neither a failed read nor a failed start may leave a count behind on the granted folder.
        EXPECT_EQ(platform::FolderGrants::accessCount(row.path.first().localPath()), 0);
    }

    // At the top level both are missing rows: one is gone, the other cannot be read.
    service->setSelectedPath({});
    // The top level looks at the disk again: Root is still there and is listed as a folder, while
    // Other, which was resolved at the load, now shows as missing.
    EXPECT_EQ(describe(service->itemsInCurrentFolder()), QStringList({"Root/", "missing Other", "add"}));
}

TEST_F(LocalFilesService, theListingAwayFromTheMainThreadCarriesIconNamesAndItsPosition)
{
    const QString root = folder("Root");
    folder("Root/Sub");
    file("Root/film.mkv");
    folder("Gone");
    store(QVariantList{storedEntry(grantOf(root)), storedEntry(grantOf(temporary.filePath("disk/Gone")))});
    ASSERT_TRUE(QDir(temporary.filePath("disk/Gone")).removeRecursively());
    loadedService();
    service->setSelectedPath({folderUrl(root)});
    output.clear();

    std::optional<FolderListing> delivered;
    bool onMainThread = false;
    // The flag is set inside the callback because that is where the thread matters: the work is
    // done elsewhere, but the result must arrive on the main thread, where the interface can use
    // it.
    service->listCurrentFolder([&](FolderListing listing) {
        onMainThread = platform::MainQueue::isCurrent();
        delivered = std::move(listing);
    });
    // Nothing is delivered within the call itself, even for a small folder that is already
    // resolved.
    ASSERT_FALSE(delivered);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(onMainThread);
    // The listing says which path it was made for, so a receiver can tell when the user has moved
    // on in the meantime.
    EXPECT_EQ(delivered->selectedPath, QList<Url>{folderUrl(root)});
    ASSERT_EQ(delivered->entries.size(), 3);
    EXPECT_TRUE(delivered->entries[0].node.asParent());
    // The back row stands for no file of its own and carries no icon name.
    EXPECT_TRUE(delivered->entries[0].iconName.isEmpty());
    EXPECT_TRUE(delivered->entries[1].isDirectory);
    EXPECT_EQ(delivered->entries[1].iconName, "inode-directory");
    EXPECT_FALSE(delivered->entries[2].isDirectory);
    // The specific name follows the file's MIME type with the slash turned into a dash; the
    // generic one serves as a fallback when an icon theme lacks the first.
    EXPECT_EQ(delivered->entries[2].iconName, "video-x-matroska");
    EXPECT_EQ(delivered->entries[2].genericIconName, "video-x-generic");
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 0);

    // What goes wrong is printed when the listing arrives.
    service->setSelectedPath({folderUrl(root), folderUrl(root + "/Missing")});
    // Cleared before each new request, or the wait below would be satisfied at once by the
    // previous listing.
    delivered.reset();
    service->listCurrentFolder([&](FolderListing listing) { delivered = std::move(listing); });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(output.linesStartingWith("The folder ").size(), 1);

    service->setSelectedPath({});
    delivered.reset();
    service->listCurrentFolder([&](FolderListing listing) { delivered = std::move(listing); });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return delivered.has_value(); }));
    QList<FileNode> nodes;
    for (const FileListingEntry& entry : delivered->entries)
        nodes << entry.node;
    // The same order as itemsInCurrentFolder() gives at the top level: folders that are there,
    // then missing ones, then the add row.
    EXPECT_EQ(describe(nodes), QStringList({"Root/", "missing Gone", "add"}));
}

// An accessor counts its use on one place: the folder if it was given one, otherwise the file.
// Starting returns the file's URL in both cases, so the caller need not know which of the two was
// counted.
TEST_F(LocalFilesService, anAccessorStartsAccessOnItsFolderOrElseOnItsFile)
{
    const QString root = folder("Root");
    const QString film = file("Root/Sub/film.mkv");
    loadedService();

    // The film lies one level below the given folder, and still it is the folder that is counted.
    const auto throughFolder = service->makeFileAccessor(Url::fileUrl(film), folderUrl(root));
    EXPECT_EQ(throughFolder->startAccessing(), Url::fileUrl(film));
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 1);
    EXPECT_EQ(platform::FolderGrants::accessCount(film), 0);
    throughFolder->stopAccessing();
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 0);

    const auto alone = service->makeFileAccessor(Url::fileUrl(film), std::nullopt);
    EXPECT_EQ(alone->startAccessing(), Url::fileUrl(film));
    EXPECT_EQ(platform::FolderGrants::accessCount(film), 1);
    alone->stopAccessing();
    EXPECT_EQ(platform::FolderGrants::accessCount(film), 0);
    EXPECT_TRUE(output.lines().isEmpty());

    // A failed start is said, and the file is tried all the same.
    const Url missingFilm = Url::fileUrl(temporary.filePath("disk/Gone/film.mkv"));
    const Url missingFolder = folderUrl(temporary.filePath("disk/Gone"));
    // The URL comes back although access could not be started, so the caller can try to open the
    // file and meet the real error there.
    EXPECT_EQ(service->makeFileAccessor(missingFilm, missingFolder)->startAccessing(), missingFilm);
    EXPECT_EQ(service->makeFileAccessor(missingFilm, std::nullopt)->startAccessing(), missingFilm);
    // The two messages differ in their ending: the folder is named just when the accessor was
    // given one.
    EXPECT_EQ(output.lines(), QStringList({"Could not access file " + missingFilm.absoluteString() + " in " + missingFolder.absoluteString(),
                                            "Could not access file " + missingFilm.absoluteString()}));
}

TEST_F(LocalFilesService, aFailedStartTakesNoCountSoItsStopLeavesOtherUsersTheirAccess)
{
    const QString root = folder("Root");
    const QString film = file("Root/film.mkv");
    store(QVariantList{storedEntry(grantOf(root))});
    loadedService();
    const Url missingFilm = Url::fileUrl(temporary.filePath("disk/Later/film.mkv"));
    const Url laterFolder = folderUrl(temporary.filePath("disk/Later"));

    // Each accessor starts while its place is missing, then another user starts on the place
    // once it is there: the failed accessor's stop must not take that user's access away.
    const struct {
        const char* what;
        std::optional<Url> folder;
        QString counted;
    } cases[] = {
        {"through a folder", laterFolder, laterFolder.localPath()},
        {"a file alone", std::nullopt, missingFilm.localPath()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const auto failed = service->makeFileAccessor(missingFilm, row.folder);
        // The place does not exist yet, so this start fails. The accessor has to remember that it
        // took no count.
        failed->startAccessing();
        file("Later/film.mkv");
        const auto other = service->makeFileAccessor(missingFilm, row.folder);
        other->startAccessing();
        // One and not two: the second accessor's start is counted, the failed one is not.
        ASSERT_EQ(platform::FolderGrants::accessCount(row.counted), 1);

        // Without that memory this stop would take the count from 1 to 0 and end the access of the
        // other user.
        failed->stopAccessing();
        EXPECT_EQ(platform::FolderGrants::accessCount(row.counted), 1);
        other->stopAccessing();
        EXPECT_EQ(platform::FolderGrants::accessCount(row.counted), 0);
        // A second stop of a started accessor takes nothing from a later user either.
        other->startAccessing();
        // The first stop gives the count back and the second must do nothing, so that the later
        // accessor's start brings the count to exactly 1.
        other->stopAccessing();
        other->stopAccessing();
        const auto later = service->makeFileAccessor(missingFilm, row.folder);
        later->startAccessing();
        EXPECT_EQ(platform::FolderGrants::accessCount(row.counted), 1);
        later->stopAccessing();
        // Puts the disk back as it was, since the next row also needs its first start to fail.
        ASSERT_TRUE(QDir(laterFolder.localPath()).removeRecursively());
    }

    // The listing of a granted folder that is gone does not end the player's access to it.
    const auto playing = service->makeFileAccessor(Url::fileUrl(film), folderUrl(root));
    playing->startAccessing();
    // The folder goes while its count is held, so the listing below cannot start access of its
    // own. If it stopped access regardless, it would use up the count that belongs to the player.
    ASSERT_TRUE(QDir(root).removeRecursively());
    service->setSelectedPath({folderUrl(root)});
    service->itemsInCurrentFolder();
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 1);
    playing->stopAccessing();
    // The player's own stop still works on the removed folder and brings the count back to zero.
    EXPECT_EQ(platform::FolderGrants::accessCount(root), 0);
}

} // namespace
