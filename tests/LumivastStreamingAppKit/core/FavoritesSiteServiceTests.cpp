/*
 * Runs the favourites service on a settings file and a channel database in temporary folders, and
 * checks how the stored favourites become channels. Making a service starts the import; its
 * channels appear only when the main queue runs, so the tests wait with runMainQueueUntil() before
 * they read them. Channels that already exist are left alone by a later import or save. The later
 * tests use a list of a hundred thousand entries, to see which thread does the work and what a
 * quit or a save during the import leaves behind.
 */
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "persistence/PersistenceTestSupport.h"
#include "support/EventLoop.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

using namespace lumivast;
using platform::UserDefaults;

namespace {

QStringList namesOf(const QList<Channel>& channels)
{
    QStringList names;
    for (const Channel& channel : channels)
        names << channel.name;
    return names;
}

QStringList rawValuesOf(const QList<SiteIdentifier>& sites)
{
    QStringList rawValues;
    for (const SiteIdentifier& site : sites)
        rawValues << site.rawValue();
    return rawValues;
}

// The order of the members matters: the file path needs the folder, and the site service is given
// the address of `defaults`. Destruction runs the other way, so the folder is removed after
// everything that uses its files.
struct FavoritesFixture : ::testing::Test {
    QTemporaryDir folder;
    QString defaultsFile = folder.filePath("defaults.plist");
    UserDefaults defaults{defaultsFile};
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    std::shared_ptr<SiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);

    // Reads `persistence` at the time of the call, so a test can put another database there first.
    // Each call stands for a start of the program, as it sets off the import again.
    std::shared_ptr<BaseFavoritesSiteService> makeService()
    {
        return std::make_shared<BaseFavoritesSiteService>(siteService, persistence, &defaults);
    }
};

} // namespace

TEST_F(FavoritesFixture, storedFavouritesBecomeTheFirstChannelsOnlyOnce)
{
    defaults.set("favoriteSites", QStringList({"hulu", "netflix", "youtube"}));
    const auto service = makeService();
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !persistence->getChannels().isEmpty(); }));
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Hulu", "Netflix", "YouTube"}));

    defaults.set("favoriteSites", QStringList({"starz"}));
    const auto later = makeService(); // channels exist now
    // No change is expected, so there is no condition to wait for; the queue runs for a fixed time
    // in which an unwanted import could show itself.
    test::runMainQueueFor(100);
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Hulu", "Netflix", "YouTube"}));
    EXPECT_EQ(defaults.list("favoriteSites"), QVariantList({"starz"})); // the favourites stay stored
}

TEST_F(FavoritesFixture, readsOnlyAListOfTexts)
{
    // An entry that is not a text voids the whole list: "netflix" beside the number 3 gives
    // nothing, not "netflix" alone. A text that names no site loses only itself, so "netflix",
    // "not a url", "" and "hulu" give the two known sites.
    const struct {
        const char* name;
        QVariant stored;
        QStringList expected;
    } cases[] = {
        {"missing", QVariant(), {}},
        {"a text, not a list", "netflix", {}},
        {"a list holding a number", QVariantList({"netflix", qint64(3)}), {}},
        {"a list holding a dictionary", QVariantList({"netflix", QVariantMap{{"a", "b"}}}), {}},
        // "not a url" holds blanks: no site and no URL, so it is skipped.
        {"unknown texts are skipped", QVariantList({"netflix", "not a url", "", "hulu"}), {"netflix", "hulu"}},
        {"a custom site by its URL", QVariantList({"https://example.com/tv?x=1"}), {"https://example.com/tv?x=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.set("favoriteSites", c.stored);
        EXPECT_EQ(rawValuesOf(BaseFavoritesSiteService::favoriteSites(defaults)), c.expected);
    }
}

TEST_F(FavoritesFixture, savingStoresRawValuesAtOnceAndFillsAnEmptyChannelList)
{
    auto service = makeService();
    // Makes sure that the channels found further down come from the save and not from the import.
    ASSERT_TRUE(persistence->getChannels().isEmpty());

    const SiteIdentifier custom = SiteIdentifier::custom(*platform::Url::fromString("https://example.com/Live"));
    service->saveFavoriteSites({SiteIdentifier::peacock, custom});

    // Written to the file at once (by the store's writer, off the main thread), not with the
    // next gathered write a second later.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(test::storedValueOnceWritten(defaultsFile, defaults, "favoriteSites"),
              QVariantList({"peacock", "https://example.com/Live"}));
    // The limit lies below the second of a gathered write, so that a late write cannot pass for an
    // immediate one.
    EXPECT_LT(clock.elapsed(), 900);

    const QList<SiteIdentifier> readBack = BaseFavoritesSiteService::favoriteSites(defaults);
    ASSERT_EQ(readBack.size(), 2);
    EXPECT_TRUE(readBack[1].isCustom());
    EXPECT_EQ(readBack[1].customURL()->absoluteString(), "https://example.com/Live");
    // A custom site's channel is named after its host, "example.com", while the stored favourite
    // keeps the full address with the capital in "/Live".
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Peacock", "example.com"}));

    // Once channels exist, saving changes the favourites only.
    service->saveFavoriteSites({SiteIdentifier::espn});
    EXPECT_EQ(defaults.list("favoriteSites"), QVariantList({"espn"}));
    EXPECT_EQ(persistence->getChannels().size(), 2);
}

TEST_F(FavoritesFixture, theLaunchImportTakesEachWebAddressOnceAndAtMostAHundred)
{
    // Twenty thousand entries with only 251 different sites: "netflix" on every turn and site0 to
    // site249 over and over. The first hundred different ones are "netflix" and site0 to site98,
    // which is what first100 holds.
    QStringList thousands;
    for (int i = 0; i < 10000; ++i)
        thousands << "netflix" << QString("https://site%1.example/").arg(i % 250);
    QStringList first100;
    first100 << "netflix";
    for (int i = 0; i < 99; ++i)
        first100 << QString("https://site%1.example/").arg(i);

    const struct {
        const char* name;
        QStringList stored;
        QStringList channelUrls;
    } rows[] = {
        {"scripts, files and other schemes make no channel",
         {"javascript:alert(document.cookie)", "file:///etc/passwd", "data:text/html,<script></script>", "ftp://a.example/",
          "about:blank", "lumivast-streaming://weblink?url=https://a.example/", "http:///no-host", "https://a.example/tv"},
         {"https://a.example/tv"}},
        {"each address once, as first listed",
         {"hulu", "https://a.example/", "hulu", "HTTPS://A.EXAMPLE", "https://a.example/./", "http://a.example/", "hulu"},
         {"https://www.hulu.com/", "https://a.example/", "http://a.example/"}},
        {"twenty thousand entries", thousands, first100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir databaseFolder;
        // Every row needs an empty database, because the channels of the row before would keep the
        // import from adding its own.
        persistence = std::make_shared<RealmPersistenceService>(databaseFolder.filePath("default.realm"));
        defaults.set("favoriteSites", row.stored);
        const auto service = makeService(); // the import at launch
        EXPECT_TRUE(test::runMainQueueUntil([&] { return !persistence->getChannels().isEmpty(); }));
        QStringList urls;
        // A channel without an address is listed as "none:", so it fails the comparison instead of
        // dropping out of it.
        for (const Channel& channel : persistence->getChannels())
            urls << channel.channelURL.url().value_or(*platform::Url::fromString("none:")).absoluteString();
        // first100 begins with the stored text "netflix", but the channel has the site's address;
        // the first entry is therefore compared apart from the other 99.
        if (QString(row.name) == "twenty thousand entries") {
            ASSERT_EQ(urls.size(), BaseFavoritesSiteService::maximumImportedSites);
            EXPECT_EQ(urls.first(), "https://www.netflix.com/");
            EXPECT_EQ(urls.mid(1), first100.mid(1));
            // The stored list is the user's: it stays as it was.
            EXPECT_EQ(defaults.list("favoriteSites")->size(), row.stored.size());
        } else {
            EXPECT_EQ(urls, row.channelUrls);
        }
    }
}

namespace {

// A long stored list whose favourites are those of a short one: its fifty addresses come again
// and again, also in other spellings, between scripts and a listed home page, and the rest come
// at its end. The channels a store makes of either, by address.
struct LongAndShortLists {
    QStringList longList;
    QStringList shortList;
    QStringList channelUrls;
};

// Builds a long list of exactly `size` entries that must give the same channels in the same order
// as the short one. The loop fills all but 49 places, naming site0 to site49; the tail adds site50
// to site98. `size` must be at least 296, as site49 first comes at i = 246, and with fewer turns
// some addresses would be missing.
LongAndShortLists longAndShortLists(int size)
{
    LongAndShortLists lists;
    lists.shortList << "netflix" << "https://site0.example/" << "homePage";
    lists.channelUrls << "https://www.netflix.com/" << "https://site0.example/";
    // The home page has an address where the services that give it are made.
    if (const std::optional<platform::Url> home = SiteIdentifier(SiteIdentifier::homePage).defaultURL(); home && home->isWebAddress())
        lists.channelUrls << home->absoluteString();
    for (int i = 1; i < 99; ++i) {
        lists.shortList << QString("https://site%1.example/").arg(i);
        lists.channelUrls << QString("https://site%1.example/").arg(i);
    }
    // With a home page address the list has 101 entries: "netflix", site0, the home page and site1
    // to site98. The cut to the maximum of a hundred then drops site98; without a home page
    // nothing is cut.
    lists.channelUrls = lists.channelUrls.mid(0, BaseFavoritesSiteService::maximumImportedSites);
    for (int i = 0; lists.longList.size() < size - 49; ++i) {
        switch (i % 5) {
        case 0: lists.longList << "netflix"; break;
        case 1: lists.longList << QString("https://site%1.example/").arg(i / 5 % 50); break;
        case 2: lists.longList << QString("javascript:alert(%1)").arg(i); break;
        case 3: lists.longList << QString("HTTPS://SITE%1.EXAMPLE").arg(i / 5 % 50); break;
        // The first hit is i = 4, after site0 at i = 1 and before site1 at i = 6, which gives the
        // home page the third place it has in the short list.
        default: lists.longList << (i % 1000 == 4 ? QString("homePage") : QString("file:///tmp/%1").arg(i)); break;
        }
    }
    // The short list has 101 entries and index 52 is site50, so this appends the last 49.
    lists.longList << lists.shortList.mid(52);
    return lists;
}

QStringList addressesOf(const QList<Channel>& channels)
{
    QStringList urls;
    for (const Channel& channel : channels)
        urls << channel.channelURL.url().value_or(*platform::Url::fromString("none:")).absoluteString();
    return urls;
}

// Site pictures that note the threads asking for them; off the main thread they wait while the
// gate is shut.
struct WatchedSiteImages {
    // Guards `threads`, which the import's thread fills while the main thread reads it.
    QMutex mutex;
    QSet<QThread*> threads;
    // Open while permits are left. A test shuts it by taking all million of them and opens it by
    // giving them back.
    QSemaphore gate{1000000};

    // The function keeps a pointer to this object, so the object has to outlive every icon
    // request, also those of a worker still running.
    SiteImageProvider provider()
    {
        return [this](const SiteIdentifier&) -> std::optional<QImage> {
            {
                // The lock ends with the inner block, before the wait at the gate. Held any
                // longer, it would block asked() on the main thread while the gate is shut.
                QMutexLocker locker(&mutex);
                threads.insert(QThread::currentThread());
            }
            // The main thread never waits here: it is the one that opens the gate, so it would
            // wait for itself.
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                gate.acquire();
                // The permit goes straight back, so an open gate is not used up, however many
                // icons are asked for.
                gate.release();
            }
            return persistence_test::halfTransparentImage();
        };
    }
    bool askedOnTheMainThread()
    {
        QMutexLocker locker(&mutex);
        return threads.contains(QCoreApplication::instance()->thread());
    }
    bool asked()
    {
        QMutexLocker locker(&mutex);
        return !threads.isEmpty();
    }
};

} // namespace

TEST_F(FavoritesFixture, aLongListIsImportedOffTheMainThreadIntoTheChannelsOfAShortOne)
{
    const LongAndShortLists lists = longAndShortLists(100000);
    const struct {
        const char* name;
        QStringList stored;
    } rows[] = {{"the short list", lists.shortList}, {"a hundred thousand entries", lists.longList}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir databaseFolder;
        WatchedSiteImages images;
        persistence = std::make_shared<RealmPersistenceService>(databaseFolder.filePath("default.realm"), images.provider());
        // Set up before the service exists, so that no announcement of the import can be missed.
        persistence_test::Recorder<QList<Channel>> announced(persistence->persistenceServiceChannelChange());
        defaults.set("favoriteSites", row.stored);

        auto service = makeService();
        // The main thread goes on at once: the list is read and the channels made elsewhere.
        EXPECT_TRUE(persistence->getChannels().isEmpty());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !persistence->getChannels().isEmpty(); }, 30000));

        EXPECT_EQ(addressesOf(persistence->getChannels()), lists.channelUrls);
        EXPECT_EQ(persistence->getChannels().first().name, "Netflix");
        EXPECT_TRUE(persistence_test::isWhiteHalfTransparentIcon(persistence->getChannels().first().iconImage));
        // An address of the user's own shows its lettermark, not the program's logo in white.
        EXPECT_FALSE(persistence->getChannels().last().iconImage.has_value());
        EXPECT_TRUE(images.asked());
        EXPECT_FALSE(images.askedOnTheMainThread()) << "the icons were drawn on the main thread";
        // The screens hear of the channels once, all of them together.
        ASSERT_EQ(announced.values.size(), 1);
        EXPECT_EQ(announced.values.first(), persistence->getChannels());
        EXPECT_EQ(defaults.list("favoriteSites")->size(), row.stored.size()); // the favourites stay stored

        // They are in the file, for the next start.
        ASSERT_TRUE(persistence->waitUntilStored(std::chrono::milliseconds(10000)));
        // The service was given the same persistence object, so both references are dropped before
        // the file is opened again; what is read next then comes from the file.
        service.reset();
        persistence.reset();
        RealmPersistenceService reopened(databaseFolder.filePath("default.realm"));
        EXPECT_EQ(addressesOf(reopened.getChannels()), lists.channelUrls);
    }
}

TEST_F(FavoritesFixture, aQuitDuringTheImportKeepsTheStoredListForTheNextStart)
{
    const LongAndShortLists lists = longAndShortLists(100000);
    defaults.set("favoriteSites", lists.longList);
    ASSERT_TRUE(defaults.synchronize());
    QTemporaryDir databaseFolder;
    const QString databasePath = databaseFolder.filePath("default.realm");
    {
        WatchedSiteImages images;
        // Shut before the persistence service gets the provider, so no icon can slip through
        // beforehand.
        images.gate.acquire(1000000); // the import stops at its first icon
        persistence = std::make_shared<RealmPersistenceService>(databasePath, images.provider());
        auto service = makeService();
        // What the onboarding saves at once: it waits for the import.
        service->saveFavoriteSites({SiteIdentifier::peacock});
        test::runMainQueueUntil([&] { return images.asked(); }, 30000);
        // The gate is still shut here, so a destructor that waited for the import to finish would
        // hang the test.
        service.reset(); // the program quits
        images.gate.release(1000000);
        // The worker has to be done before `images` goes out of scope, as the provider uses it.
        // Running the main queue afterwards lets through whatever the worker still posted there.
        QThreadPool::globalInstance()->waitForDone(30000);
        test::runMainQueueFor(100);
        // All of it, or nothing and the favourites kept: a partial list would never be completed.
        const QList<Channel> channels = persistence->getChannels();
        // A complete import leaves the next start nothing to do, so the test ends here. The
        // persistence is a member of the fixture and would outlive the local database folder,
        // hence the reset before the return.
        if (!channels.isEmpty()) {
            EXPECT_EQ(addressesOf(channels), lists.channelUrls);
            persistence.reset();
            return;
        }
        ASSERT_TRUE(persistence->waitUntilStored(std::chrono::milliseconds(10000)));
        persistence.reset();
    }
    ASSERT_TRUE(defaults.synchronize());
    // A second UserDefaults on the same file shows what the next start would find. The full size
    // also shows that the waiting save of the one favourite has not replaced the list.
    EXPECT_EQ(UserDefaults(defaultsFile).list("favoriteSites")->size(), lists.longList.size());

    // The next start.
    persistence = std::make_shared<RealmPersistenceService>(databasePath);
    auto service = makeService();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !persistence->getChannels().isEmpty(); }, 30000));
    EXPECT_EQ(addressesOf(persistence->getChannels()), lists.channelUrls);
    service.reset();
    persistence.reset(); // before its folder goes
}

TEST_F(FavoritesFixture, favouritesSavedWhileTheImportRunsReachTheChannelsAfterIt)
{
    const LongAndShortLists lists = longAndShortLists(100000);
    const struct {
        const char* name;
        QStringList stored;
        QStringList channelUrls;
    } rows[] = {
        // The stored favourites were there first: theirs are the channels.
        {"a stored list", lists.longList, lists.channelUrls},
        // Nothing to import: the saved ones are.
        {"no stored list", {}, {"https://www.peacocktv.com/"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir databaseFolder;
        persistence = std::make_shared<RealmPersistenceService>(databaseFolder.filePath("default.realm"));
        defaults.set("favoriteSites", row.stored);
        auto service = makeService();
        // Saved before the main queue has run again, so the save meets an import whose result has
        // not arrived.
        service->saveFavoriteSites({SiteIdentifier::peacock});
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !persistence->getChannels().isEmpty(); }, 30000));
        // The favourites end as "peacock" in both rows; only the channels differ. They are awaited
        // apart from the channels, as the two need not change at the same moment.
        EXPECT_TRUE(test::runMainQueueUntil([&] { return defaults.list("favoriteSites") == QVariantList({"peacock"}); }));
        EXPECT_EQ(addressesOf(persistence->getChannels()), row.channelUrls);
        service.reset();
        persistence.reset(); // before its folder goes
    }
}
