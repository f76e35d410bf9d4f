/*
 * Checks how navigations are written to and read from dictionaries, and how the navigation service
 * turns a requested URL into a site, a local file or a local navigation. Reading and requesting
 * both look up services in a container, so each test builds one that holds just the services its
 * case needs. A request for a file URL is answered later through the main queue, which the test
 * has to run before it looks at the result. A request made with a ready navigation reaches the
 * handler before the call returns.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include "support/EventLoop.h"
#include "support/StubLocalFilesService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

using namespace lumivast;
using platform::Url;

namespace {

using test::runMainQueue;

Url url(const QString& text)
{
    // Dereferences the parse result without a check, so pass only text that parses; bad input
    // belongs directly in a dictionary form.
    return *Url::fromString(text);
}

// Requests the URL and waits until the service has said where it goes (a file's answer comes
// from the disk, off the main thread), or for `milliseconds` when it says nothing.
void requestAndWait(BaseNavigationService& service, const Url& url, bool translate, int milliseconds = 5000)
{
    // The handler is set before the request because some answers come within the call itself and
    // would otherwise be missed.
    bool heard = false;
    service.setNavigationHandler([&](const Navigation&) { heard = true; });
    service.requestNavigation(url, translate);
    test::runMainQueueUntil([&] { return heard; }, milliseconds);
    // The handler holds a reference to the local flag, so it must be removed before this function
    // returns.
    service.setNavigationHandler({});
}


// Reports a value for every flag, but only "inProductionMode" can be on, and forcing a flag
// changes nothing. A test therefore picks the production mode once, when it builds the container.
class FixedFlags : public FeatureFlagsService {
public:
    explicit FixedFlags(bool inProduction) : m_inProduction(inProduction) {}
    bool specifiesFeatureFlagValue(const QString&) override { return true; }
    bool isEnabled(const QString& identifier) override { return identifier == "inProductionMode" && m_inProduction; }
    void force(const QString&, bool) override {}

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    bool m_inProduction;
    FeatureFlagsObservationCenter m_center;
};

// A container with the services that navigations look up.
std::shared_ptr<di::Container> servicesContainer(bool withLocalFiles, bool inProduction = false)
{
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    auto scope = container->containerScope();
    // Without this definition the container has no local-files service to offer, which is the case
    // several tests need.
    if (withLocalFiles)
        scope->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<test::StubLocalFilesService>(); });
    // The flag is captured by value because the factory can run long after this function has
    // returned.
    scope->define<FeatureFlagsService>([inProduction](di::Resolver&) { return std::make_shared<FixedFlags>(inProduction); });
    scope->define<AppProperties>([](di::Resolver&) {
        return std::make_shared<BaseAppProperties>(QVariantMap{{"defaultSite", "https://home.example/staging/"},
                                                               {"defaultSiteProd", "https://home.example/"}});
    });
    return container;
}

TEST(Navigation, siteDictionaryRoundTripsWithTheFlagAlwaysTrue)
{
    // Starts with the flag false, so the true value read at the end shows that the caller's choice
    // does not survive the round trip.
    const Navigation site = Navigation::site(url("https://www.netflix.com/browse"), false);
    const QVariantMap form = site.dictionary();
    EXPECT_EQ(form.value("type"), QVariant("site"));
    EXPECT_EQ(form.value("url"), QVariant("https://www.netflix.com/browse"));
    EXPECT_EQ(form.value("siteId"), QVariant(SiteIdentifier::fromUrl(url("https://www.netflix.com/browse")).rawValue()));

    auto container = servicesContainer(false);
    const auto back = Navigation::fromDictionary(form, *container);
    ASSERT_TRUE(back && back->asSite());
    EXPECT_EQ(back->url(), site.url());
    EXPECT_TRUE(back->asSite()->shouldTranslateItunesURL);
}

TEST(Navigation, theChannelAPageWasReachedThroughIsKeptWithItsSite)
{
    auto container = servicesContainer(false);
    const Navigation site = Navigation::site(url("https://films.example/watch/9"), true, url("https://films.example/second"));
    const QVariantMap form = site.dictionary();
    EXPECT_EQ(form.value("channelURL"), QVariant("https://films.example/second"));
    const auto back = Navigation::fromDictionary(form, *container);
    ASSERT_TRUE(back && back->asSite());
    EXPECT_EQ(back->asSite()->channelURL, url("https://films.example/second"));

    // None written without one, and a stored value that is no URL reads as none.
    EXPECT_FALSE(Navigation::site(url("https://films.example/watch/9")).dictionary().contains("channelURL"));
    // A list cannot be read as a URL. Only the channel is dropped for it, and the page's own URL
    // still makes a site.
    const auto unreadable = Navigation::fromDictionary(
        {{"type", "site"}, {"url", "https://films.example/watch/9"}, {"channelURL", QVariantList{1}}}, *container);
    ASSERT_TRUE(unreadable && unreadable->asSite());
    EXPECT_FALSE(unreadable->asSite()->channelURL);
    EXPECT_EQ(unreadable->url(), url("https://films.example/watch/9"));
}

TEST(Navigation, readsSiteDictionariesByUrlThenBySiteIdentifier)
{
    auto container = servicesContainer(false);
    const auto netflixDefault = SiteIdentifier::fromRawValue("netflix")->defaultURL();
    // Without a default URL the two cases that fall back to the site identifier would expect
    // nothing, and would then pass even if reading failed.
    ASSERT_TRUE(netflixDefault);
    struct Case {
        const char* name;
        QVariantMap form;
        std::optional<Url> expected;
    };
    // The forms differ in which keys are present and readable. For example, "a b" is text but no
    // URL, so the "netflix" identifier decides, whereas a readable "url" beats the same
    // identifier.
    const Case cases[] = {
        {"url only", {{"type", "site"}, {"url", "https://a.example/x"}}, url("https://a.example/x")},
        {"url wins over siteId", {{"type", "site"}, {"url", "https://a.example/x"}, {"siteId", "netflix"}}, url("https://a.example/x")},
        {"siteId only", {{"type", "site"}, {"siteId", "netflix"}}, netflixDefault},
        {"url that is no URL falls to siteId", {{"type", "site"}, {"url", "a b"}, {"siteId", "netflix"}}, netflixDefault},
        {"neither", {{"type", "site"}}, std::nullopt},
        {"type not text", {{"type", 1}, {"url", "https://a.example/"}}, std::nullopt},
        {"local URL is never read back", {{"type", "localURL"}, {"url", "file:///tmp/a.txt"}}, std::nullopt},
        {"unknown type", {{"type", "video"}, {"url", "https://a.example/"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto navigation = Navigation::fromDictionary(c.form, *container);
        // No navigation and a navigation without a URL both count as nullopt here, so this
        // comparison does not tell them apart.
        EXPECT_EQ(navigation ? navigation->url() : std::nullopt, c.expected) << c.name;
    }
}

TEST(Navigation, localFilesReadBackOnlyWithALocalFilesService)
{
    const QVariantMap withFolder{{"type", "localFile"}, {"url", "file:///media/a.mkv"}, {"folder", "file:///media/"}};
    const QVariantMap withoutFolder{{"type", "localFile"}, {"url", "file:///media/a.mkv"}};

    EXPECT_FALSE(Navigation::fromDictionary(withFolder, *servicesContainer(false)));
    auto container = servicesContainer(true);
    const auto file = Navigation::fromDictionary(withFolder, *container);
    ASSERT_TRUE(file && file->asLocalFile());
    EXPECT_EQ(file->asLocalFile()->accessor->folder(), url("file:///media/"));
    // The folder is written back only when the accessor has one, so each of the two forms returns
    // exactly as it came in.
    EXPECT_EQ(file->dictionary(), withFolder);
    const auto direct = Navigation::fromDictionary(withoutFolder, *container);
    ASSERT_TRUE(direct);
    EXPECT_FALSE(direct->asLocalFile()->accessor->folder());
    EXPECT_EQ(direct->dictionary(), withoutFolder);
    EXPECT_EQ(direct->displayName(), "a.mkv");
}

TEST(Navigation, aLocalNavigationHasNoUrlButAName)
{
    const Navigation local = Navigation::local(url("file:///tmp/notes.txt"));
    // The navigation keeps the file's address for its name and dictionary, yet reports no URL of
    // its own.
    EXPECT_FALSE(local.url());
    EXPECT_EQ(local.displayName(), "notes.txt");
    EXPECT_EQ(local.dictionary(), (QVariantMap{{"type", "localURL"}, {"url", "file:///tmp/notes.txt"}}));
}

TEST(NavigationService, turnsUrlsIntoTheRightNavigation)
{
    QTemporaryDir folder;
    const QString movie = folder.filePath("Holiday Film.MKV");
    const QString notes = folder.filePath("notes.txt");
    // Opening for writing creates empty files, so the outcome rests on their names and existence,
    // not their content. The upper-case "MKV" also covers a playable extension that is not in
    // lower case.
    for (const QString& path : {movie, notes}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const Url movieUrl = Url::fileUrl(movie);
    const Url notesUrl = Url::fileUrl(notes);
    const Url missingUrl = Url::fileUrl(folder.filePath("gone.mp4"));

    BaseNavigationService service(servicesContainer(true));
    requestAndWait(service, movieUrl, false);
    ASSERT_TRUE(service.requestedNavigation()->asLocalFile());
    EXPECT_EQ(service.requestedNavigation()->url(), movieUrl);
    EXPECT_FALSE(service.requestedNavigation()->asLocalFile()->accessor->folder());

    // A file that exists but is not playable becomes a local navigation, even with the local-files
    // service at hand.
    requestAndWait(service, notesUrl, true);
    ASSERT_TRUE(service.requestedNavigation()->asLocal());

    // The playable extension does not help a file that is absent: the URL becomes a site, and the
    // false passed for translation is kept.
    requestAndWait(service, missingUrl, false);
    ASSERT_TRUE(service.requestedNavigation()->asSite());
    EXPECT_EQ(service.requestedNavigation()->url(), missingUrl);
    EXPECT_FALSE(service.requestedNavigation()->asSite()->shouldTranslateItunesURL);

    // Without a local-files service a playable file requests nothing.
    BaseNavigationService bare(servicesContainer(false));
    // Silence is the expected result, so this wait runs its full length; 300 ms keeps it shorter
    // than the default 5000.
    requestAndWait(bare, movieUrl, true, 300);
    EXPECT_FALSE(bare.requestedNavigation());
}

// A file's existence is asked off the main thread, which goes on meanwhile (a hung mount stalls
// nothing); its answer counts only when no other request came in the meantime.
TEST(NavigationService, aFileIsLookedAtOffTheMainThreadAndALaterRequestWins)
{
    // State shared between the test and the thread that asks about the file. The mutex guards both
    // the answer and the record of askers, and shared ownership keeps the struct alive for a
    // lookup that ends after the test's own variables are gone.
    struct Disk {
        QMutex mutex;
        QWaitCondition answered;
        bool answers = false;
        QList<bool> askedOnMainThread;
    };
    auto disk = std::make_shared<Disk>();
    const auto slowDisk = [disk](const QString&) {
        QMutexLocker lock(&disk->mutex);
        disk->askedOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        // A main thread waiting here would never let the test answer.
        QDeadlineTimer deadline(2000);
        // The condition is checked again after each wake-up, since a wait can end without an
        // answer. While it waits the mutex is released, which lets the test read the record and
        // give the answer.
        while (!disk->answers && !deadline.hasExpired())
            disk->answered.wait(&disk->mutex, deadline);
        return true;
    };
    const auto answer = [disk] {
        QMutexLocker lock(&disk->mutex);
        disk->answers = true;
        disk->answered.wakeAll();
    };
    const auto asked = [disk] {
        QMutexLocker lock(&disk->mutex);
        // Returns a copy made under the lock, so the caller can inspect it while the lookup thread
        // goes on.
        return disk->askedOnMainThread;
    };
    const Url movie = Url::fileUrl("/media/slow/Holiday.mkv");

    BaseNavigationService service(servicesContainer(true), slowDisk);
    QStringList heard;
    // Dereferencing the URL is right only for sites and local files; a local navigation has none.
    // The requests in this test lead to the first two kinds.
    service.setNavigationHandler([&](const Navigation& navigation) { heard << navigation.url()->absoluteString(); });
    QElapsedTimer clock;
    clock.start();
    service.requestNavigation(movie, false);
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread waited for the disk";
    EXPECT_FALSE(service.requestedNavigation()) << "nothing before the disk answers";
    // Waits until the lookup has started, because before that there is no record of the thread it
    // ran on.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !asked().isEmpty(); }));
    EXPECT_EQ(asked(), QList<bool>{false});
    answer();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !heard.isEmpty(); }));
    ASSERT_TRUE(service.requestedNavigation() && service.requestedNavigation()->asLocalFile());

    // A request after the file's, answered first, is not undone by the file's late answer.
    heard.clear();
    // The disk has been told to answer by now, so this lookup no longer blocks. Its result still
    // has to come back through the main queue, and by then the site request below has replaced it.
    service.requestNavigation(Url::fileUrl("/media/slow/Other.mkv"), false);
    service.requestNavigation(url("https://a.example/"), false);
    // Gives the file's late answer time to arrive, so that hearing only the site means the answer
    // was dropped and not merely pending.
    test::runMainQueueFor(200);
    EXPECT_EQ(heard, QStringList{"https://a.example/"});
    EXPECT_EQ(service.requestedNavigation()->url(), url("https://a.example/"));
}

TEST(NavigationService, aboutUrlsGoHomeAsTheProductionFlagSays)
{
    // With the flag off the home page is the "defaultSite" value, and with it on the
    // "defaultSiteProd" value. The request passes false for translation, yet the resulting site
    // has it true.
    for (const bool inProduction : {false, true}) {
        BaseNavigationService service(servicesContainer(false, inProduction));
        service.requestNavigation(url("about:blank"), false);
        ASSERT_TRUE(service.requestedNavigation() && service.requestedNavigation()->asSite());
        EXPECT_EQ(service.requestedNavigation()->url(),
                  url(inProduction ? "https://home.example/" : "https://home.example/staging/"));
        EXPECT_TRUE(service.requestedNavigation()->asSite()->shouldTranslateItunesURL);
    }
}

TEST(NavigationService, theHandlerTakesItsOwnServicesRequestsWithinTheRequest)
{
    auto container = servicesContainer(false);
    BaseNavigationService first(container);
    BaseNavigationService second(container);
    QStringList heardByFirst;
    QStringList heardBySecond;
    first.setNavigationHandler([&](const Navigation& n) { heardByFirst << n.url()->absoluteString(); });
    second.setNavigationHandler([&](const Navigation& n) { heardBySecond << n.url()->absoluteString(); });

    // The checks follow at once, without running the main queue, because the handler must have
    // been called by the time this returns.
    first.requestNavigation(Navigation::site(url("https://a.example/")));
    EXPECT_EQ(heardByFirst, QStringList{"https://a.example/"});
    EXPECT_TRUE(heardBySecond.isEmpty());

    first.setNavigationHandler({});
    first.requestNavigation(Navigation::site(url("https://b.example/")));
    // Runs whatever is still queued, so a delayed call to the removed handler would show up in the
    // count.
    runMainQueue();
    EXPECT_EQ(heardByFirst.size(), 1);
    // The request is recorded even when no handler is set.
    EXPECT_EQ(first.requestedNavigation()->url(), url("https://b.example/"));
}

// The content of a window may be rebuilt by what it is asked to show.
TEST(NavigationService, aHandlerThatReplacesItselfFinishesTheRequestItTook)
{
    BaseNavigationService service(servicesContainer(false));
    QStringList heard;
    // The running handler replaces itself and then still uses its captured list, so the service
    // has to keep the old handler alive until it returns. The first request is therefore heard as
    // "old" and only the second as "new".
    service.setNavigationHandler([&](const Navigation& n) {
        const QString text = n.url()->absoluteString();
        service.setNavigationHandler([&](const Navigation& later) { heard << "new " + later.url()->absoluteString(); });
        heard << "old " + text;
    });
    service.requestNavigation(Navigation::site(url("https://a.example/")));
    service.requestNavigation(Navigation::site(url("https://b.example/")));
    EXPECT_EQ(heard, (QStringList{"old https://a.example/", "new https://b.example/"}));
}

} // namespace
