/*
 * Checks that clearing website data removes exactly what belongs to a site, or to all sites, and
 * reports what it could not remove. The plain tests pin the domain rules and the reading of
 * cookies from disk; the fixtures add media key folders, a web engine profile with cookies, and
 * pages signed in on a local server. Engine calls answer through callbacks, so tests set a flag in
 * the callback and run the main queue until it is set or time runs out. State lives in temporary
 * folders, and the one test about an earlier run starts this same program again as a child
 * process.
 */
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"
#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"

#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <map>
#include <memory>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The parsed URL is dereferenced without a check, so callers must pass text that Url::fromString
// accepts.
SiteIdentifier customSite(const char* url)
{
    return SiteIdentifier::custom(*platform::Url::fromString(QString::fromUtf8(url)));
}

} // namespace

TEST(WebCacheCleaner, aSitesDomainsAreItsFixedListOrItsRegistrableDomain)
{
    // Built-in services have a fixed list, so these sizes change together with the lists. Custom
    // sites below get their domain worked out from the URL instead.
    EXPECT_EQ(mediaKeyDomains(SiteIdentifier::netflix).size(), 4);
    EXPECT_TRUE(mediaKeyDomains(SiteIdentifier::netflix).contains("netflix.com"));
    EXPECT_EQ(mediaKeyDomains(SiteIdentifier::hulu).size(), 15);
    EXPECT_EQ(mediaKeyDomains(SiteIdentifier::amazonPrime).size(), 5);

    struct Case {
        const char* url;
        QStringList domains;
    };
    const Case cases[] = {
        // The last two labels would be "co.uk", shared with every other British site.
        {"https://www.bbc.co.uk/iplayer", {"bbc.co.uk"}},
        {"https://player.itv.co.uk/", {"itv.co.uk"}},
        {"https://www.example.com/", {"example.com"}},
        // A host without registrable domain keeps its data under its own name.
        {"http://127.0.0.1:8080/", {"127.0.0.1"}},
        {"http://localhost:8080/", {"localhost"}},
        {"http://LocalHost/", {"localhost"}},
        {"http://[::1]:8080/", {"::1"}},
        {"file:///home/a/film.mp4", {}},
    };
    // The trace puts the row's URL into a failure message; without it a failing row could not be
    // told from the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(mediaKeyDomains(customSite(c.url)), c.domains);
    }
}

// A match needs the whole domain with a boundary on both sides. In "https_www.bbc.co.uk_0" a dot
// stands before "bbc.co.uk" and an underscore after it, so it counts. In "my-bbc.co.uk" a hyphen
// stands before it, which is part of a label, and in "bbc.co.uk.evil.example" the name goes on, so
// neither does. An empty domain matches nothing, or it would take every entry along.
TEST(WebCacheCleaner, mediaKeyEntriesMatchTheirDomainOnLabelBoundaries)
{
    struct Case {
        const char* entry;
        const char* domain;
        bool matches;
    };
    const Case cases[] = {
        {"bbc.co.uk", "bbc.co.uk", true},
        {"https_www.bbc.co.uk_0", "bbc.co.uk", true},
        {"www.bbc.co.uk", "bbc.co.uk", true},
        {"notbbc.co.uk", "bbc.co.uk", false},
        {"bbc.co.uk.evil.example", "bbc.co.uk", false},
        {"itv.co.uk", "bbc.co.uk", false},
        {"co.uk", "bbc.co.uk", false},
        {"my-bbc.co.uk", "bbc.co.uk", false},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.entry, c.domain).toStdString());
        EXPECT_EQ(mediaKeyEntryMatches(c.entry, c.domain), c.matches);
    }
}

// Two media key folders in a temporary library, with entries of the BBC, of ITV and of a lookalike
// name, plus the log lines written meanwhile. Members depend on their order: folders takes its
// path from library, and the sink writes into output, so output has to be built before the sink
// and outlive it.
class MediaKeys : public ::testing::Test {
protected:
    QTemporaryDir library;
    MediaKeyFolders folders{library.path()};
    QStringList output;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) { output << line; }};

    void SetUp() override
    {
        // touch does not make folders, so both must exist before the files are created.
        QDir().mkpath(folders.legacy());
        // Making this entry makes current() as its parent too. With the keys file inside it,
        // removing the entry has to take a folder that is not empty.
        QDir().mkpath(folders.current() + "/www.bbc.co.uk_0"); // a folder entry
        touch(folders.legacy() + "/bbc.co.uk");
        touch(folders.legacy() + "/notbbc.co.uk");
        touch(folders.current() + "/itv.co.uk");
        touch(folders.current() + "/www.bbc.co.uk_0/keys");
    }

    static void touch(const QString& path)
    {
        QFile file(path);
        // A failed ASSERT returns from touch only, not from the caller; the test is marked as
        // failed but runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QStringList entries(const QString& folder) const
    {
        // Sorted by name so that whole lists can be compared. A folder that does not exist gives
        // an empty list, the same as an empty one.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(MediaKeys, clearingOneSiteRemovesOnlyItsEntries)
{
    clearMediaKeys(customSite("https://www.bbc.co.uk/"), folders);
    // "bbc.co.uk" goes and "notbbc.co.uk" stays: the label boundary rule applied to real files.
    EXPECT_EQ(entries(folders.legacy()), QStringList{"notbbc.co.uk"});
    EXPECT_EQ(entries(folders.current()), QStringList{"itv.co.uk"});
    EXPECT_TRUE(output.contains("[SearchPath] removing bbc.co.uk " + folders.legacy()));
    EXPECT_TRUE(output.contains("[SearchPath] mediaKeys [itv.co.uk, www.bbc.co.uk_0]"));
}

TEST_F(MediaKeys, clearingWithoutSiteEmptiesBothFoldersQuietly)
{
    // No site means no filter: every entry goes, the lookalike included, and no line is logged for
    // a single removal.
    clearMediaKeys(std::nullopt, folders);
    EXPECT_TRUE(entries(folders.legacy()).isEmpty());
    EXPECT_TRUE(entries(folders.current()).isEmpty());
    for (const QString& line : output)
        EXPECT_FALSE(line.startsWith("[SearchPath] removing")) << qPrintable(line);
}

TEST_F(MediaKeys, aSiteWithoutDomainsRemovesNothingAndMissingFoldersAreEmpty)
{
    // A file URL yields an empty domain list. That must remove nothing; taking it for the case
    // without a site would empty both folders.
    clearMediaKeys(customSite("file:///home/a/film.mp4"), folders);
    EXPECT_EQ(entries(folders.legacy()).size(), 2);
    EXPECT_EQ(entries(folders.current()).size(), 2);

    // The path is never created, so the cleaner meets folders that do not exist and logs "none"
    // for them.
    const MediaKeyFolders absent{library.filePath("nowhere")};
    clearMediaKeys(customSite("https://www.bbc.co.uk/"), absent);
    EXPECT_TRUE(output.contains("[SearchPath] legacyMediaKeys none"));
}

// A data store over a profile of its own with cookies of three sites, two of them under the
// public suffix co.uk.
class WebsiteData : public MediaKeys {
protected:
    // A profile built without a name is off the record, so its cookies stay in memory and no other
    // test sees them. The store and the page below both use it, so it is declared first and
    // destroyed last.
    QWebEngineProfile profile;
    std::shared_ptr<WebsiteDataStore> store = std::make_shared<WebsiteDataStore>(&profile);
    // The profile's cookie store works once a page of the profile exists.
    QWebEnginePage enginePage{&profile};

    void SetUp() override
    {
        // The test framework calls only the most derived SetUp, so the media key folders are
        // filled from here.
        MediaKeys::SetUp();
        enginePage.load(QUrl("about:blank"));
        setCookie("session", "www.bbc.co.uk");
        // The one cookie set for a whole domain; the others belong to their host alone. It shows
        // that both kinds end up under bbc.co.uk.
        setCookie("prefs", "www.bbc.co.uk", ".bbc.co.uk");
        setCookie("session", "player.itv.co.uk");
        setCookie("id", "www.example.com");
        // Setting a cookie returns before the store has it, so the test body may only start once
        // all four are listed. The message prints those that did arrive.
        ASSERT_TRUE(runMainQueueUntil([&] { return cookieNames().size() == 4; }, 20000)) << qPrintable(cookieNames().join(' '));
    }

    // A cookie of the host, or of a whole domain.
    void setCookie(const QByteArray& name, const QString& host, const QString& domain = {})
    {
        QNetworkCookie cookie(name, "1");
        // With an empty domain the cookie belongs to the host of the URL passed to setCookie
        // below.
        cookie.setDomain(domain);
        cookie.setPath("/");
        // An expiry date makes it a lasting cookie; without one it would be a session cookie.
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        profile.cookieStore()->setCookie(cookie, QUrl("https://" + host + "/"));
    }

    // "<name>@<domain>" of every cookie the store holds, as the data store lists them.
    QStringList cookieNames()
    {
        QStringList names;
        bool done = false;
        // The records arrive through a callback, so done tells an answer without cookies from no
        // answer yet.
        store->fetchDataRecords([&](const std::vector<WebsiteDataRecord>& records) {
            for (const WebsiteDataRecord& record : records)
                for (const QNetworkCookie& cookie : record.cookies)
                    names << QString::fromUtf8(cookie.name()) + "@" + cookie.domain();
            done = true;
        });
        runMainQueueUntil([&] { return done; });
        // Sorting frees the comparisons from the order in which the store lists its cookies.
        names.sort();
        return names;
    }
};

TEST_F(WebsiteData, recordsGroupCookiesByRegistrableDomain)
{
    std::vector<WebsiteDataRecord> fetched;
    bool done = false;
    store->fetchDataRecords([&](const std::vector<WebsiteDataRecord>& records) {
        fetched = records;
        done = true;
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
    QStringList names;
    for (const WebsiteDataRecord& record : fetched)
        names << QStringLiteral("%1:%2").arg(record.displayName).arg(record.cookies.size());
    EXPECT_EQ(names, (QStringList{"bbc.co.uk:2", "example.com:1", "itv.co.uk:1"}));
}

TEST_F(WebsiteData, clearingOneSiteKeepsTheOtherSitesUnderTheSamePublicSuffix)
{
    bool completed = false;
    QElapsedTimer timer;
    timer.start();
    // The cleaner is a temporary that is gone after this statement, while the completion is
    // awaited below. A clearing under way must therefore not depend on the cleaner object. The
    // failure is optional: empty means success, otherwise it holds the message for the user.
    BaseWebCacheCleaner(store, folders).clearWebsiteData(customSite("https://www.bbc.co.uk/"), [&](const ClearingFailure& failure) {
        completed = true;
        EXPECT_FALSE(failure) << qPrintable(failure.value_or(""));
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return completed; }, 20000));
    // The bound sits 100 ms below the full second, so a timer firing slightly early does not fail
    // the test.
    EXPECT_GE(timer.elapsed(), 900); // the completion waits a second after the removal

    // Both BBC cookies are gone, the one of the host and the one of the domain. ITV shares only
    // "co.uk" with them and keeps its own.
    EXPECT_EQ(cookieNames(), (QStringList{"id@www.example.com", "session@player.itv.co.uk"}));
    EXPECT_TRUE(output.contains("[WK RECORDS] Will clear records: [bbc.co.uk]"));
    EXPECT_TRUE(output.contains("All website datatypes [cookies, HTTP cache, visited links, site storage]"));
    // Its media keys went with it.
    EXPECT_EQ(entries(folders.legacy()), QStringList{"notbbc.co.uk"});
    EXPECT_EQ(entries(folders.current()), QStringList{"itv.co.uk"});
}

TEST_F(WebsiteData, aSiteWithoutRecordsStillClearsItsMediaKeysAndCompletes)
{
    // The fixture has nothing of Hulu, so this entry is added: the one thing the clearing can
    // find.
    touch(folders.legacy() + "/https_www.hulu.com_0");
    bool completed = false;
    BaseWebCacheCleaner(store, folders).clearWebsiteData(SiteIdentifier::hulu, [&](const ClearingFailure& failure) {
        completed = true;
        EXPECT_FALSE(failure) << qPrintable(failure.value_or(""));
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return completed; }, 20000));
    // No record matches, yet the completion still has to come, without a failure and with all four
    // cookies in place.
    EXPECT_TRUE(output.contains("[WK RECORDS] Will clear records: []"));
    EXPECT_EQ(cookieNames().size(), 4);
    EXPECT_FALSE(entries(folders.legacy()).contains("https_www.hulu.com_0"));
}

TEST_F(WebsiteData, clearingAllSitesRemovesEveryRecordAndKeepsTheMediaKeys)
{
    QStringList announced;
    // Connected before the clearing starts, since a removal announced earlier would be missed.
    QObject::connect(profile.cookieStore(), &QWebEngineCookieStore::cookieRemoved,
                     [&](const QNetworkCookie& cookie) { announced << QString::fromUtf8(cookie.name()) + "@" + cookie.domain(); });
    bool completed = false;
    BaseWebCacheCleaner(store, folders).clearAllWebsiteData([&](const ClearingFailure& failure) {
        completed = true;
        EXPECT_FALSE(failure) << qPrintable(failure.value_or(""));
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return completed; }, 20000));
    // Complete once the engine itself has announced every removal, not on a guess.
    announced.sort();
    // Read right after the completion with no further waiting, so a completion that came before
    // the last removal would leave a name out here. The domain cookie keeps its leading dot.
    EXPECT_EQ(announced, (QStringList{"id@www.example.com", "prefs@.bbc.co.uk", "session@player.itv.co.uk", "session@www.bbc.co.uk"}));
    EXPECT_TRUE(cookieNames().isEmpty());
    // Unlike the clearing of one site, clearing all website data does not touch the media key
    // folders.
    EXPECT_EQ(entries(folders.legacy()).size(), 2);
    EXPECT_EQ(entries(folders.current()).size(), 2);
}

TEST(WebsiteDataStore, cookiesKeptFromEarlierRunsAreReadFromTheProfilesDatabase)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Cookies");
    {
        // The database lives in this inner block so that it is closed before storedCookies opens
        // the same file.
        std::optional<SqliteDatabase> database = SqliteDatabase::open(path);
        ASSERT_TRUE(database);
        // execute returns something that tests true on an error, hence ASSERT_FALSE for success.
        ASSERT_FALSE(database->execute("CREATE TABLE cookies (host_key TEXT, name TEXT, value TEXT, path TEXT)"));
        ASSERT_FALSE(database->execute("INSERT INTO cookies VALUES (?, ?, ?, ?)", {QString(".bbc.co.uk"), QString("session"), QString(""), QString("/")}));
        ASSERT_FALSE(database->execute("INSERT INTO cookies VALUES (?, ?, ?, ?)", {QString("player.itv.co.uk"), QString("id"), QString(""), QString("/live")}));
    }
    const QList<QNetworkCookie> cookies = storedCookies(path);
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(cookies.size(), 2);
    EXPECT_EQ(cookies[0].name(), "session");
    EXPECT_EQ(cookies[0].domain(), ".bbc.co.uk");
    // The stored domain keeps its leading dot; the display name drops it, so host and domain
    // cookies of one site share a name.
    EXPECT_EQ(websiteDataDisplayName(cookies[0].domain()), "bbc.co.uk");
    EXPECT_EQ(cookies[1].path(), "/live");

    // Neither a missing file nor one that is no database is an error: both read as no cookies.
    EXPECT_TRUE(storedCookies(folder.filePath("missing")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("missing"))); // never made by reading
    QFile notADatabase(folder.filePath("garbage"));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("not sqlite");
    notADatabase.close();
    EXPECT_TRUE(storedCookies(folder.filePath("garbage")).isEmpty());
}

namespace {

// Names the environment variable through which the parent test tells its child process which
// storage folder to fill.
constexpr char kEarlierRunFolder[] = "LUMIVAST_TEST_EARLIER_RUN_FOLDER";

// Runs body on a profile kept on disk under storage. The profile gets a name because an unnamed
// one would stay in memory, and its page is loaded because the cookie store needs one. Both are
// destroyed on return, the page first, so the profile passed to body must not be kept.
void useCookieProfile(const QString& storage, const std::function<void(QWebEngineProfile&)>& body)
{
    QWebEngineProfile profile(QStringLiteral("cleaner-test"));
    profile.setPersistentStoragePath(storage);
    profile.setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    QWebEnginePage page(&profile);
    page.load(QUrl("about:blank"));
    body(profile);
}

} // namespace

// The earlier run of the next test, in a process of its own as a user's earlier run is: two
// network contexts of one process on one cookie file are nothing a user meets.
TEST(WebsiteDataStore, DISABLED_anEarlierRunLeavesTwoCookies)
{
    // Without the variable, as when someone runs this test by hand, it fails here before any
    // profile is made.
    const QString storage = qEnvironmentVariable(kEarlierRunFolder);
    ASSERT_FALSE(storage.isEmpty());
    useCookieProfile(storage, [&](QWebEngineProfile& profile) {
        int added = 0;
        // Counts the cookies the engine confirms, so the profile is not closed before both were
        // accepted.
        QObject::connect(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded, [&] { ++added; });
        for (const char* host : {"www.bbc.co.uk", "www.itv.co.uk"}) {
            QNetworkCookie cookie("session", "1");
            cookie.setPath("/");
            cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
            profile.cookieStore()->setCookie(cookie, QUrl(QStringLiteral("https://%1/").arg(host)));
        }
        ASSERT_TRUE(runMainQueueUntil([&] { return added == 2; }, 20000));
    });
    // An accepted cookie is not yet a written one. The process may end only when both rows can be
    // read from the file, or the next run would find fewer.
    ASSERT_TRUE(runMainQueueUntil([&] { return storedCookies(storage + "/Cookies").size() == 2; }, 20000));
}

// A child process fills the storage folder and exits, then a new profile opens that folder and
// clears one of the two sites. The cookie to delete is thus one this process never set.
TEST(WebsiteDataStore, aCookieFromAnEarlierRunIsDeletedThroughTheEngine)
{
    QTemporaryDir storage;
    QProcess earlierRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inserted into a copy of the system environment, since the child needs the rest of it to
    // start as this process did.
    environment.insert(kEarlierRunFolder, storage.path());
    earlierRun.setProcessEnvironment(environment);
    earlierRun.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this very program. The DISABLED_ prefix keeps the helper out of normal runs, so the
    // first flag is needed to allow it, and the filter keeps the child from running any other
    // test.
    earlierRun.start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests", "--gtest_filter=WebsiteDataStore.DISABLED_anEarlierRunLeavesTwoCookies"});
    // A process that could not start is also not running, so the checks below, the cookie count
    // last, decide whether the child did its work.
    ASSERT_TRUE(runMainQueueUntil([&] { return earlierRun.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(earlierRun.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(earlierRun.exitCode(), 0);
    ASSERT_EQ(storedCookies(storage.filePath("Cookies")).size(), 2);

    useCookieProfile(storage.path(), [&](QWebEngineProfile& profile) {
        QStringList removed;
        QObject::connect(profile.cookieStore(), &QWebEngineCookieStore::cookieRemoved,
                         [&](const QNetworkCookie& cookie) { removed << cookie.domain(); });
        const auto store = std::make_shared<WebsiteDataStore>(&profile);
        bool completed = false;
        // The "library" folder is never created, so only website data is at stake here.
        BaseWebCacheCleaner(store, MediaKeyFolders{storage.filePath("library")})
            .clearWebsiteData(customSite("https://www.bbc.co.uk/"), [&](const ClearingFailure& failure) {
        completed = true;
        EXPECT_FALSE(failure) << qPrintable(failure.value_or(""));
    });
        ASSERT_TRUE(runMainQueueUntil([&] { return completed; }, 20000));
        // The engine itself announces the removal, and only of the BBC cookie; the ITV one is not
        // among them.
        EXPECT_EQ(removed, QStringList{"www.bbc.co.uk"});
    });
}

// Site storage is deleted only when a marker file, "Site Storage To Delete", lies in the profile's
// folder. The test calls the deletion without the marker, with it, and once more after it has been
// used up.
TEST(WebsiteDataStore, theSiteStorageThatAClearingOfAllDataLeftGoesBeforeTheEngineOpensIt)
{
    QTemporaryDir storage;
    QTemporaryDir elsewhere;
    const QDir folder(storage.path());
    // Makes missing parent folders first, since opening a file for writing does not create them.
    const auto write = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The first four belong to site storage and have to go; cookies, visited links and preferences
    // have to stay.
    for (const char* entry : {"Local Storage/leveldb/CURRENT", "IndexedDB/site.indexeddb.leveldb/LOG", "Session Storage/LOG",
                              "QuotaManager", "Cookies", "Visited Links", "user_prefs.json"})
        write(folder.filePath(entry));
    write(elsewhere.filePath("kept/file"));
    // A site storage entry that is a link out of the profile's folder. Following it while deleting
    // would destroy files elsewhere.
    QFile::link(elsewhere.filePath("kept"), folder.filePath("Service Worker"));

    // Nothing was left to go: nothing goes.
    EXPECT_FALSE(deleteSiteStorageLeftToGo(storage.path()));
    EXPECT_TRUE(folder.exists("Local Storage/leveldb/CURRENT"));

    // From here on the marker exists, so the same call that did nothing above now has work to do.
    write(folder.filePath("Site Storage To Delete"));
    EXPECT_TRUE(deleteSiteStorageLeftToGo(storage.path()));
    // Moved aside at once: the engine can open the folder.
    for (const char* entry : {"Local Storage", "IndexedDB", "Session Storage", "QuotaManager", "Service Worker"})
        EXPECT_FALSE(QFileInfo(folder.filePath(entry)).exists() || QFileInfo(folder.filePath(entry)).isSymLink()) << entry;
    // And gone a moment later.
    const auto entries = [&] { return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name); };
    // The exact list also proves that the marker is gone and that nothing moved aside is left
    // behind. QDir::System is in the filter so that broken links would be listed too.
    EXPECT_TRUE(runMainQueueUntil([&] { return entries() == QStringList{"Cookies", "Visited Links", "user_prefs.json"}; }, 10000))
        << qPrintable(entries().join(", "));
    // A link is taken away, not what it leads to.
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("kept/file")));
    // The marker went with the first deletion, so a second call finds nothing to do. An empty path
    // is answered with false as well.
    EXPECT_FALSE(deleteSiteStorageLeftToGo(storage.path()));
    EXPECT_FALSE(deleteSiteStorageLeftToGo(QString()));
}

TEST(WebsiteDataStore, clearingASiteEmptiesTheStorageOfItsPagesAndClearingAllOfEveryPage)
{
    TestHttpServer server;
    server.setHandler([](const RecordedRequest&) -> CannedResponse {
        return {200, {{"Content-Type", "text/html"}},
                "<html><body><script>localStorage.setItem('member', 'yes'); sessionStorage.setItem('tab', 'yes');</script></body></html>"};
    });
    QWebEngineProfile profile;
    const auto store = std::make_shared<WebsiteDataStore>(&profile);
    // The same server under two hosts: two sites.
    const QString port = QString::number(QUrl(server.url("/")).port());
    QWebEnginePage first(&profile);
    QWebEnginePage second(&profile);
    for (auto [page, host] : {std::pair{&first, "127.0.0.1"}, std::pair{&second, "localhost"}}) {
        bool loaded = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        page->load(QUrl(QStringLiteral("http://%1:%2/page").arg(host, port)));
        ASSERT_TRUE(runMainQueueUntil([&] { return loaded; }, 60000)) << host;
        // The store is told of each page after it has loaded; the clearings below go through these
        // pages.
        store->watchPage(page);
    }
    // Reads both storages as one text: "yesyes" means both are filled, "--" both empty, and "yes-"
    // would mean only the session storage was cleared. If the script does not answer in time the
    // result is empty and matches none of these.
    const auto stored = [](QWebEnginePage& page) {
        QString value;
        bool done = false;
        // The script runs in a world apart from the page's own scripts but sees the same storage,
        // as storage belongs to the origin.
        page.runJavaScript("(localStorage.getItem('member') || '-') + (sessionStorage.getItem('tab') || '-')",
                           QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
                               value = result.toString();
                               done = true;
                           });
        runMainQueueUntil([&] { return done; }, 20000);
        return value;
    };
    ASSERT_EQ(stored(first), "yesyes");
    ASSERT_EQ(stored(second), "yesyes");

    // A site without domains (the cleaner finds none for some) is no site at all.
    store->clearSiteStorage({});
    // Nothing announces that no clearing takes place, so the queue runs for a fixed time in which
    // a wrong one could show.
    runMainQueueFor(300);
    EXPECT_EQ(stored(first), "yesyes");
    EXPECT_EQ(stored(second), "yesyes");

    store->clearSiteStorage({"127.0.0.1"});
    // The call gives no completion, so the page is asked again and again until its storage is
    // empty.
    EXPECT_TRUE(runMainQueueUntil([&] { return stored(first) == "--"; }, 20000)) << qPrintable(stored(first));
    EXPECT_EQ(stored(second), "yesyes");

    store->clearAllSiteStorage();
    EXPECT_TRUE(runMainQueueUntil([&] { return stored(second) == "--"; }, 20000)) << qPrintable(stored(second));
}

TEST(WebsiteDataStore, clearingAllDataOfAProfileOnDiskLeavesItsSiteStorageToGoAtTheNextStart)
{
    QTemporaryDir storage;
    // Clearing all data of a profile on disk leaves the marker file behind. The profile is closed
    // when this call returns, and the check below then plays the next start.
    useCookieProfile(storage.path(), [&](QWebEngineProfile& profile) {
        const auto store = std::make_shared<WebsiteDataStore>(&profile);
        bool completed = false;
        store->removeAllData([&](bool confirmed) {
            completed = true;
            EXPECT_TRUE(confirmed);
        });
        ASSERT_TRUE(runMainQueueUntil([&] { return completed; }, 20000));
    });
    EXPECT_TRUE(QFileInfo::exists(storage.filePath("Site Storage To Delete")));
    EXPECT_TRUE(deleteSiteStorageLeftToGo(storage.path()));
}

namespace {

// What a site keeps of a user it signed in: a cookie and the local storage.
const QByteArray signInPage = "<html><head><title>signed in</title><script>"
                              "document.cookie = 'session=kept; max-age=3600; path=/';"
                              "localStorage.setItem('member', 'yes');"
                              "</script></head><body></body></html>";

// Pages of one profile on the test server under the names it answers to, each watched by the
// profile's data store.
// On disk, as the application's own profile: one kept in memory loses its cookies unannounced
// when its HTTP cache is cleared, which no user's profile does.
std::unique_ptr<QWebEngineProfile> profileOnDisk(const QString& folder)
{
    // The temporary folder's own name becomes the profile's name. A name is what puts the profile
    // on disk, and one per folder keeps fixtures apart.
    auto profile = std::make_unique<QWebEngineProfile>(QFileInfo(folder).fileName());
    profile->setPersistentStoragePath(folder);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    return profile;
}

// Opens pages that sign in on a local server, then clears through the cleaner and looks at
// cookies, local storage and the requests that follow. Members are destroyed in reverse order:
// pages go before the store and the profile they use, and the profile before its storage folder.
class SignedInSites : public ::testing::Test {
protected:
    TestHttpServer server;
    QTemporaryDir library;
    QTemporaryDir storage;
    std::unique_ptr<QWebEngineProfile> profile = profileOnDisk(storage.path());
    std::shared_ptr<WebsiteDataStore> store = std::make_shared<WebsiteDataStore>(profile.get());
    std::map<QString, std::unique_ptr<QWebEnginePage>> pages;

    void SetUp() override
    {
        // Paths other than the two named here get the sign-in page, so opening a host without a
        // path stores a cookie and the "member" entry.
        server.setHandler([](const RecordedRequest& request) -> CannedResponse {
            // A page whose origin is opaque: its scripts cannot reach any storage.
            if (request.path == "/sandboxed")
                return {200, {{"Content-Type", "text/html"}, {"Content-Security-Policy", "sandbox allow-scripts"}}, signInPage};
            // A page that stores nothing: what comes with its request was kept before.
            if (request.path == "/watch")
                return {200, {{"Content-Type", "text/html"}}, "<html><head><title>watch</title></head></html>"};
            return {200, {{"Content-Type", "text/html"}}, signInPage};
        });
    }

    QString url(const QString& host, const QString& path = "/sign-in") const
    {
        return QStringLiteral("http://%1:%2%3").arg(host).arg(server.port()).arg(path);
    }

    void open(const QString& host, const QString& path = "/sign-in")
    {
        // One page per host: a second open of the same host loads the new path in the same page,
        // and other hosts' pages stay open.
        auto& page = pages[host];
        if (!page)
            page = std::make_unique<QWebEnginePage>(profile.get());
        // Set only by a successful load; a failed one leaves it false and the wait below runs into
        // its limit.
        bool loaded = false;
        const auto connection = QObject::connect(page.get(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        page->load(QUrl(url(host, path)));
        ASSERT_TRUE(runMainQueueUntil([&] { return loaded; }, 60000)) << qPrintable(host);
        // The slot writes to a local variable, and the page outlives this call, so the connection
        // must end here.
        QObject::disconnect(connection);
        store->watchPage(page.get());
    }

    // The local storage's "member" of the host's page, "-" when it has none.
    QString member(const QString& host)
    {
        QString value;
        bool done = false;
        // The host must have been opened, as its page is used unchecked. Touching localStorage
        // throws on a page with an opaque origin; catching that gives "unreachable", which differs
        // from "-", a storage that was read and has no entry.
        pages[host]->runJavaScript("(function () { try { return localStorage.getItem('member') || '-'; } catch (e) { return 'unreachable'; } })()",
                                   QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
                                       value = result.toString();
                                       done = true;
                                   });
        runMainQueueUntil([&] { return done; }, 20000);
        return value;
    }

    // Names in the order the store delivers them, unsorted, so callers compare against a list in
    // that same order.
    QStringList recordNames()
    {
        QStringList names;
        bool done = false;
        store->fetchDataRecords([&](const std::vector<WebsiteDataRecord>& records) {
            for (const WebsiteDataRecord& record : records)
                names << record.displayName;
            done = true;
        });
        runMainQueueUntil([&] { return done; });
        return names;
    }

    ClearingFailure clear(const QString& siteUrl)
    {
        // An optional within an optional: the outer one says whether the completion came, the
        // inner one whether it brought a failure. A completion without failure therefore still
        // ends the wait.
        std::optional<ClearingFailure> outcome;
        BaseWebCacheCleaner(store, MediaKeyFolders{library.path()})
            .clearWebsiteData(customSite(siteUrl.toUtf8().constData()), [&](const ClearingFailure& failure) { outcome = failure; });
        EXPECT_TRUE(runMainQueueUntil([&] { return outcome.has_value(); }, 30000));
        // A timeout becomes a failure text of its own, so it cannot be taken for success.
        return outcome.value_or(ClearingFailure(QStringLiteral("never completed")));
    }

    // The Cookie header of the last request the host's name brought.
    QByteArray lastCookieFrom(const QString& host) const
    {
        QByteArray cookie = "(no request)";
        for (const RecordedRequest& request : server.requests()) {
            // The loop does not stop at a match, so the last request of this host wins. A request
            // without a cookie gives an empty value, no request at all the placeholder text.
            if (request.header("host") == QStringLiteral("%1:%2").arg(host).arg(server.port()).toUtf8())
                cookie = request.header("cookie");
        }
        return cookie;
    }
};

} // namespace

// An IP address and "localhost" have no registrable domain: what their sites store goes by the
// host, and clearing one of them clears that and nothing of the other.
TEST_F(SignedInSites, clearingASiteOnAnAddressOrLocalhostRemovesItsCookieAndItsStorage)
{
    // Listed in the order recordNames returns them, as the two are compared directly.
    const QStringList hosts{"127.0.0.1", "localhost"};
    for (const QString& host : hosts)
        open(host);
    // The cookies are set by page scripts and reach the store some time after the load, hence the
    // wait.
    ASSERT_TRUE(runMainQueueUntil([&] { return recordNames() == hosts; }, 20000)) << qPrintable(recordNames().join(' '));
    for (const QString& host : hosts)
        ASSERT_EQ(member(host), "yes") << qPrintable(host);

    // The hosts not cleared yet. After the first round it holds only localhost, after the second
    // it is empty, and each time the records must equal it.
    QStringList kept = hosts;
    for (const QString& host : hosts) {
        SCOPED_TRACE(host.toStdString());
        kept.removeOne(host);
        // The address differs from the page that was opened; only its host decides what is
        // cleared.
        EXPECT_EQ(clear(url(host, "/watch?v=1")), std::nullopt);
        EXPECT_EQ(recordNames(), kept);
        EXPECT_EQ(member(host), "-");
        for (const QString& other : kept)
            EXPECT_EQ(member(other), "yes");
        // The next visit comes without the cookie.
        open(host, "/watch");
        // "/watch" sets no cookie itself, so one sent along with this request could only have
        // survived the clearing.
        EXPECT_FALSE(lastCookieFrom(host).contains("session=kept")) << lastCookieFrom(host).constData();
    }
}

// A clearing that cannot do its work has to return a message for the user, and the exact wording
// is checked.
TEST_F(SignedInSites, whatCannotBeClearedIsSaidNeverClaimedCleared)
{
    open("127.0.0.1", "/sandboxed");
    // Makes sure the page really is out of reach for scripts; otherwise the second row would clear
    // it without complaint.
    ASSERT_EQ(member("127.0.0.1"), "unreachable");

    const struct {
        const char* name;
        QString site;
        QString said;
    } rows[] = {
        {"a file, which no site data is told to be of", "file:///home/ana/film.mp4",
         "The data of film.mp4 cannot be cleared on its own: it is not a web site. All Sites clears it."},
        {"an open page of the site whose storage cannot be reached", url("127.0.0.1"),
         "Not all data could be cleared: an open page of the site did not empty its storage. Try again."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clear(row.site), row.said);
    }
}

TEST_F(SignedInSites, clearingAllSitesEmptiesEveryOpenPageOrSaysItDidNot)
{
    // Like clear, but for all sites: a completion without failure gives nullopt, and none at all
    // gives "never completed".
    const auto clearAll = [&] {
        std::optional<ClearingFailure> outcome;
        BaseWebCacheCleaner(store, MediaKeyFolders{library.path()}).clearAllWebsiteData([&](const ClearingFailure& failure) {
            outcome = failure;
        });
        EXPECT_TRUE(runMainQueueUntil([&] { return outcome.has_value(); }, 30000));
        return outcome.value_or(ClearingFailure(QStringLiteral("never completed")));
    };
    // Stored in this run, by pages still open.
    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")})
        open(host);
    ASSERT_EQ(member("127.0.0.1"), "yes");
    ASSERT_EQ(member("localhost"), "yes");
    // Read directly after the completion, without polling: success may only be reported once the
    // open pages are empty.
    EXPECT_EQ(clearAll(), std::nullopt);
    EXPECT_EQ(member("127.0.0.1"), "-");
    EXPECT_EQ(member("localhost"), "-");

    // A page whose storage no script can reach: nothing says it is empty.
    open("127.0.0.1", "/sandboxed");
    // The same host's page now shows the sandboxed document. One page that cannot confirm is
    // enough for a failure, though the localhost page is still open and can be reached.
    EXPECT_EQ(clearAll(), "Not all data could be cleared: an open page did not empty its storage. Try again.");
}
