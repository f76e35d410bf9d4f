#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/StoredSettings.h"
#include "support/StubLocalFilesService.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <limits>

using namespace lumivast;
using platform::Url;
using platform::UserDefaults;

namespace {

using test::runMainQueue;
using test::storedSettings;

Url url(const QString& text)
{
    return *Url::fromString(text);
}

QVariantMap siteEntry(const QString& address, const QVariant& date, const QVariant& title = {})
{
    QVariantMap entry{{"navigation", QVariantMap{{"type", "site"}, {"url", address}}}, {"date", date}};
    if (title.isValid())
        entry.insert("title", title);
    return entry;
}

class SwitchableFlags : public FeatureFlagsService {
public:
    bool specifiesFeatureFlagValue(const QString&) override { return true; }
    bool isEnabled(const QString& identifier) override { return identifier == "inProductionMode" && inProduction; }
    void force(const QString&, bool) override {}
    bool inProduction = false;

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    FeatureFlagsObservationCenter m_center;
};


struct SiteServiceFixture : ::testing::Test {
    QTemporaryDir folder;
    QString file = folder.filePath("defaults.plist");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(file);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BaseSiteService> service = makeService();

    std::shared_ptr<BaseSiteService> makeService()
    {
        return std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    }
    QList<HistoryEntry> history() { return BaseSiteService::loadHistoryEntries(*defaults, *container); }
    QStringList addresses()
    {
        QStringList result;
        for (const HistoryEntry& entry : history())
            result << entry.navigation.url()->absoluteString();
        return result;
    }
    void visit(const QString& address, const QDateTime& when = QDateTime::currentDateTimeUtc())
    {
        BaseSiteService::addToHistory(url(address), *defaults, *container, when);
    }
    // 20,000 visits in the file, newest first: long enough to be read in the background for a while.
    void storeALongHistory()
    {
        QVariantList stored;
        for (int i = 0; i < 20000; ++i)
            stored.append(siteEntry(QString("https://site%1.example/watch/%2").arg(i % 97).arg(i), 1000.0 - i * 0.01));
        defaults->set("historyEntries", stored);
        ASSERT_TRUE(defaults->synchronize());
    }
    int historyChangesDuring(const std::function<void()>& work)
    {
        int changes = 0;
        auto token = service->observeHistoryChanges([&](const platform::Notification&) { ++changes; });
        work();
        runMainQueue();
        return changes;
    }
};

TEST_F(SiteServiceFixture, aRevisitMovesTheAddressToTheFrontKeepingItsTitle)
{
    const QDateTime first(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    const QDateTime later(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
    const int changes = historyChangesDuring([&] {
        visit("https://a.example/", first);
        visit("https://b.example/", first);
        service->updateHistoryTitle("Page A", url("https://a.example/"));
        visit("https://a.example/", later);
    });
    EXPECT_EQ(changes, 0);
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].navigation.url(), url("https://a.example/"));
    EXPECT_EQ(entries[0].title, "Page A");
    EXPECT_EQ(entries[0].date, later);
    EXPECT_EQ(entries[1].navigation.url(), url("https://b.example/"));
    EXPECT_NE(history()[0].uniqueIdentifier, entries[0].uniqueIdentifier); // every load makes new ones
}

TEST_F(SiteServiceFixture, historyAndSelectionSurviveARestart)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    visit("https://a.example/watch?v=1", when);
    defaults->set("selectedNavigation", Navigation::site(url("https://b.example/")).dictionary());
    defaults.reset(); // the store writes what is pending at its end

    defaults = std::make_unique<UserDefaults>(file);
    service = makeService();
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].date, when);
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://b.example/"));
}

TEST_F(SiteServiceFixture, readsAHandWrittenHistoryAndSkipsWhatDoesNotReadBack)
{
    defaults->set("historyEntries", QVariantList{
        siteEntry("https://a.example/", 600000000.5, "A"),
        siteEntry("https://b.example/", qint64(0)),
        QVariantMap{{"navigation", QVariantMap{{"type", "localURL"}, {"url", "file:///tmp/x.txt"}}}, {"date", 1.0}},
        QVariantMap{{"navigation", QVariantMap{{"type", "site"}}}, {"date", 1.0}},
        QVariantMap{{"date", 1.0}, {"title", "no navigation"}},
        siteEntry("https://c.example/", -5.0, 42),
        siteEntry("https://d.example/", "not a number", "D"),
    });
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(600000000500));
    EXPECT_EQ(entries[0].title, "A");
    EXPECT_FALSE(entries[1].date);
    EXPECT_EQ(entries[1].title, "");
    EXPECT_FALSE(entries[2].date);
    EXPECT_EQ(entries[2].title, "");
    EXPECT_EQ(entries[3].title, "D");

    // Saving writes the form back: seconds since 2001, the integer 0 for no date.
    BaseSiteService::saveHistoryEntries(entries, *defaults);
    const QVariantList stored = *defaults->list("historyEntries");
    ASSERT_EQ(stored.size(), 4);
    EXPECT_DOUBLE_EQ(stored[0].toMap().value("date").toDouble(), 600000000.5);
    EXPECT_EQ(stored[1].toMap().value("date"), QVariant(qint64(0)));
    EXPECT_EQ(stored[1].toMap().value("navigation").toMap().value("type"), QVariant("site"));
}

TEST_F(SiteServiceFixture, theFirstEntriesAreTheFrontOfTheWholeHistory)
{
    const auto described = [](const QList<HistoryEntry>& entries) {
        QStringList lines;
        for (const HistoryEntry& entry : entries)
            lines << entry.navigation.dictionary().value("url").toString() + " | " + entry.title + " | "
                         + (entry.date ? entry.date->toString(Qt::ISODateWithMs) : QString("no date"));
        return lines;
    };
    const QVariant unreadable = QVariantMap{{"navigation", QVariantMap{{"type", "site"}}}, {"date", 1.0}};
    const struct {
        const char* what;
        const char* key;
        QVariantList stored;
    } cases[] = {
        {"entries that read", "historyEntries",
         {siteEntry("https://a.example/", 600000000.5, "A"), siteEntry("https://b.example/", 1.0, "B"),
          siteEntry("https://c.example/", 2.0), siteEntry("https://d.example/", 3.0, "D")}},
        {"entries that do not read back are skipped", "historyEntries",
         {unreadable, siteEntry("https://a.example/", 5.0, "A"), unreadable, unreadable, siteEntry("https://b.example/", 6.0),
          siteEntry("https://c.example/", 7.0, "C")}},
        {"no entries", "historyEntries", {}},
        {"a list that is not all entries", "historyEntries", {siteEntry("https://a.example/", 5.0, "A"), "junk"}},
        {"the history of older versions", "siteIdHistory", {"netflix", "no such site", "hulu"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        defaults->remove("historyEntries");
        defaults->remove("siteIdHistory");
        defaults->set(c.key, c.stored);
        for (const qsizetype count : {0, 1, 2, 5}) {
            SCOPED_TRACE(count);
            VisitHistory fresh(*defaults, container);
            const QStringList first = described(fresh.firstEntries(count));
            VisitHistory whole(*defaults, container);
            const QList<HistoryEntry> all = whole.entries();
            EXPECT_EQ(first, described(all.mid(0, count)));
            // Once the whole list was read, it is what the first entries come from.
            EXPECT_EQ(described(whole.firstEntries(count)), first);
        }
    }
}

TEST_F(SiteServiceFixture, olderSiteHistoryIsReadUntilTheFirstSave)
{
    defaults->set("siteIdHistory", QVariantList{"netflix", "no such site", "hulu"});
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].navigation.url(), SiteIdentifier::fromRawValue("netflix")->defaultURL());
    EXPECT_EQ(entries[1].navigation.url(), SiteIdentifier::fromRawValue("hulu")->defaultURL());
    EXPECT_FALSE(entries[0].date);
    EXPECT_TRUE(entries[0].title.isEmpty());

    // The first visit saves the carried-over entries behind it; from then on the old list is ignored.
    visit("https://a.example/");
    const QStringList expected{"https://a.example/", entries[0].navigation.url()->absoluteString(),
                               entries[1].navigation.url()->absoluteString()};
    EXPECT_EQ(addresses(), expected);
    defaults->set("siteIdHistory", QVariantList{"youtube"});
    EXPECT_EQ(addresses(), expected);
}

TEST_F(SiteServiceFixture, deletingComparesAddressesAndAnnounces)
{
    visit("https://a.example/");
    visit("https://b.example/");
    const HistoryEntry fromEarlierLoad = history()[1];
    EXPECT_EQ(historyChangesDuring([&] { service->deleteHistoryEntry(fromEarlierLoad); }), 1);
    EXPECT_EQ(addresses(), QStringList{"https://b.example/"});
    EXPECT_EQ(historyChangesDuring([&] { service->deleteHistoryEntry(fromEarlierLoad); }), 0);

    defaults->set("historyEntries", QVariantList{siteEntry("https://x.example/", 1.0), siteEntry("https://x.example/", 2.0)});
    service->deleteHistoryEntry(history()[0]);
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(history()[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 2), Qt::UTC));
}

TEST_F(SiteServiceFixture, clearingAnnouncesAndResettingDoesNot)
{
    visit("https://a.example/");
    EXPECT_EQ(historyChangesDuring([&] { service->clearHistory(); }), 1);
    EXPECT_TRUE(history().isEmpty());

    visit("https://a.example/");
    service->setActiveTab(SiteServiceTab::browser);
    service->setSelectedNavigation(Navigation::site(url("https://a.example/")), url("https://a.example/page"), SiteServiceTab::browser);
    EXPECT_EQ(historyChangesDuring([&] { service->reset(); }), 0);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_FALSE(service->selectedNavigationFullURL());
}

TEST_F(SiteServiceFixture, titlesUpdateTheEntryAndTheCurrentMedia)
{
    visit("https://www.netflix.com/title/1");
    service->updateHistoryTitle("", url("https://www.netflix.com/title/1"));
    EXPECT_FALSE(contentViewer->currentContentMedia());

    service->updateHistoryTitle("A Film", url("https://www.netflix.com/title/1"));
    EXPECT_EQ(history()[0].title, "A Film");
    ASSERT_TRUE(contentViewer->currentContentMedia());
    EXPECT_EQ(contentViewer->currentContentMedia()->title, "A Film");
    EXPECT_EQ(contentViewer->currentContentMedia()->displayName, SiteIdentifier::displayNameFor(url("https://www.netflix.com/title/1")));
    EXPECT_EQ(contentViewer->currentContentMedia()->url, url("https://www.netflix.com/title/1"));
}

TEST_F(SiteServiceFixture, amazonPagesKeepOnlyTheFrontEntryOfATitle)
{
    struct Case {
        const char* name;
        QStringList titlesNewestFirst;
        QStringList expectedAddresses;
    };
    const Case cases[] = {
        {"front bears the title", {"Prime", "Prime", "Prime"}, {"https://www.amazon.com/1"}},
        {"front bears another title", {"Other", "Prime", "Prime"}, {"https://www.amazon.com/1"}},
        {"only one bears it", {"Other", "Prime", "Else"}, {"https://www.amazon.com/1", "https://www.amazon.com/2", "https://www.amazon.com/3"}},
    };
    for (const Case& c : cases) {
        QVariantList stored;
        for (int i = 0; i < c.titlesNewestFirst.size(); ++i)
            stored << siteEntry(QString("https://www.amazon.com/%1").arg(i + 1), 1.0, c.titlesNewestFirst[i]);
        defaults->set("historyEntries", stored);
        service->updateHistoryTitle("Prime", url("https://www.amazon.com/elsewhere"));
        EXPECT_EQ(addresses(), c.expectedAddresses) << c.name;
    }
    // A host written in capitals is the same host.
    defaults->set("historyEntries", QVariantList{siteEntry("https://www.amazon.com/1", 1.0, "Prime"),
                                                 siteEntry("https://www.amazon.com/2", 1.0, "Prime")});
    service->updateHistoryTitle("Prime", url("https://WWW.AMAZON.COM/elsewhere"));
    EXPECT_EQ(addresses(), QStringList{"https://www.amazon.com/1"});
    // Not an amazon host: nothing is cleaned up.
    defaults->set("historyEntries", QVariantList{siteEntry("https://a.example/", 1.0, "T"), siteEntry("https://b.example/", 1.0, "T")});
    service->updateHistoryTitle("T", url("https://c.example/"));
    EXPECT_EQ(history().size(), 2);
}

TEST_F(SiteServiceFixture, selectionFollowsTheActiveTabAndFallsBackToTheStoredOne)
{
    EXPECT_FALSE(service->selectedNavigation());
    defaults->set("selectedNavigation", Navigation::site(url("https://stored.example/")).dictionary());
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://stored.example/"));
    defaults->set("selectedNavigation", Navigation::site(url("https://changed.example/")).dictionary());
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://changed.example/"));

    std::optional<Navigation> heard;
    int calls = 0;
    auto token = service->observeSiteChanges([&](const std::optional<Navigation>& n) { heard = n; ++calls; });
    contentViewer->updateCurrentMedia(ContentViewerCurrentMedia{"t", "d", std::nullopt}, ContentViewerType::browser);

    service->setSelectedNavigation(Navigation::site(url("https://a.example/")), std::nullopt, SiteServiceTab::browser);
    runMainQueue();
    EXPECT_EQ(calls, 0); // not the active tab
    EXPECT_TRUE(contentViewer->currentContentMedia());

    service->setActiveTab(SiteServiceTab::browser);
    service->setSelectedNavigation(Navigation::site(url("https://a.example/")), url("https://a.example/full"), SiteServiceTab::browser);
    runMainQueue();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard->url(), url("https://a.example/"));
    EXPECT_EQ(service->selectedNavigationFullURL(), url("https://a.example/full"));
    EXPECT_FALSE(contentViewer->currentContentMedia());
}

TEST_F(SiteServiceFixture, datesKeepTheirMillisecondsAcrossARestart)
{
    // Seconds with a fraction are inexact as binary numbers: reading must round, not truncate.
    // Early dates show it best, when the seconds since 2001 are few.
    const QDateTime base(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC);
    QList<QDateTime> written;
    for (int millisecond = 0; millisecond < 1000; millisecond += 7) {
        written.prepend(base.addMSecs(millisecond));
        visit(QString("https://a.example/%1").arg(millisecond), written.first());
    }
    QList<QDateTime> remembered;
    for (const HistoryEntry& entry : history())
        remembered << *entry.date;
    EXPECT_EQ(remembered, written);

    defaults.reset();
    defaults = std::make_unique<UserDefaults>(file);
    QList<QDateTime> reread;
    for (const HistoryEntry& entry : history())
        reread << *entry.date;
    EXPECT_EQ(reread, written);
}

TEST_F(SiteServiceFixture, outlandishStoredDatesReadAsValidDates)
{
    struct Case {
        const char* name;
        double seconds;
        bool dated;
    };
    const Case cases[] = {
        {"huge", 1e300, true},
        {"infinite", std::numeric_limits<double>::infinity(), true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"minus infinity", -std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        defaults->set("historyEntries", QVariantList{siteEntry("https://a.example/", c.seconds)});
        const QList<HistoryEntry> entries = history();
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(entries[0].date.has_value(), c.dated) << c.name;
        if (entries[0].date) {
            EXPECT_TRUE(entries[0].date->isValid()) << c.name;
            EXPECT_GT(entries[0].date->date().year(), 3000) << c.name;
        }
    }
}

TEST_F(SiteServiceFixture, aStoredHomePageFollowsTheProductionFlagOnEveryLoad)
{
    auto flags = std::make_shared<SwitchableFlags>();
    container->containerScope()->define<FeatureFlagsService>([flags](di::Resolver&) { return flags; });
    container->containerScope()->define<AppProperties>([](di::Resolver&) {
        return std::make_shared<BaseAppProperties>(QVariantMap{{"defaultSite", "https://home.example/staging/"},
                                                               {"defaultSiteProd", "https://home.example/"}});
    });
    defaults->set("historyEntries", QVariantList{
        QVariantMap{{"navigation", QVariantMap{{"type", "site"}, {"siteId", "homePage"}}}, {"date", 1.0}},
        siteEntry("https://a.example/", 2.0),
    });
    EXPECT_EQ(addresses(), QStringList({"https://home.example/staging/", "https://a.example/"}));
    flags->inProduction = true;
    EXPECT_EQ(addresses(), QStringList({"https://home.example/", "https://a.example/"}));

    // A save writes the address as read, so from then on the entry no longer depends on the flag.
    visit("https://b.example/");
    flags->inProduction = false;
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://home.example/", "https://a.example/"}));
    EXPECT_EQ(defaults->list("historyEntries")->at(1).toMap().value("navigation").toMap().value("url"),
              QVariant("https://home.example/"));
}

TEST_F(SiteServiceFixture, storedLocalFilesReadOnceALocalFilesServiceIsRegistered)
{
    const QVariantMap movie{{"navigation", QVariantMap{{"type", "localFile"}, {"url", "file:///media/a.mkv"}}},
                            {"date", 1.0},
                            {"title", "Movie"}};
    defaults->set("historyEntries", QVariantList{siteEntry("https://a.example/", 2.0), movie});
    EXPECT_EQ(history().size(), 1);

    container->containerScope()->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<test::StubLocalFilesService>(); });
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(history()[1].title, "Movie");

    // A visit now keeps the file; had it been dropped, the next load would lack it.
    visit("https://b.example/");
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://a.example/", "file:///media/a.mkv"}));
}

TEST_F(SiteServiceFixture, everyLoadSeesWhatTheStoreHoldsNow)
{
    visit("https://a.example/");
    visit("https://b.example/");
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://a.example/"}));

    // Written around the service: by hand, by a plain save, by removing the key.
    defaults->set("historyEntries", QVariantList{siteEntry("https://c.example/", 1.0)});
    EXPECT_EQ(addresses(), QStringList({"https://c.example/"}));
    BaseSiteService::saveHistoryEntries(history() + history(), *defaults);
    EXPECT_EQ(addresses(), QStringList({"https://c.example/", "https://c.example/"}));
    defaults->remove("historyEntries");
    EXPECT_TRUE(addresses().isEmpty());

    // Another store with the same list read from its file is no cause for confusion either.
    visit("https://d.example/");
    defaults->synchronize();
    UserDefaults other(file);
    visit("https://e.example/");
    EXPECT_EQ(BaseSiteService::loadHistoryEntries(other, *container).size(), 1);
    EXPECT_EQ(addresses(), QStringList({"https://e.example/", "https://d.example/"}));
}

TEST_F(SiteServiceFixture, theHistoryOfAStoreIsRememberedNoLongerThanItsOwnerLives)
{
    // Neither a type-level visit nor a service keeps a store's history once it is done with it:
    // a cache that outlived them would hold the list, and could be taken for the next store
    // made at the same address.
    visit("https://a.example/");
    {
        auto owned = makeService();
        visit("https://b.example/");
        owned->updateHistoryTitle("B", url("https://b.example/"));
    }
    QVariantList stored = defaults->object("historyEntries").toList();
    ASSERT_EQ(stored.size(), 2);
    defaults.reset();
    service.reset();
    EXPECT_TRUE(stored.isDetached()) << "something else still holds the stored list";

    // A history object of one's own remembers for as long as it lives.
    defaults = std::make_unique<UserDefaults>(file);
    VisitHistory history(*defaults, container);
    history.add(url("https://c.example/"));
    EXPECT_EQ(history.entries().size(), 3);
    EXPECT_EQ(history.entries().first().title, QString());
    EXPECT_EQ(history.entries().at(1).title, "B");
}

TEST_F(SiteServiceFixture, selectionObserversWorkWhoeverOwnsTheService)
{
    auto owned = std::make_unique<BaseSiteService>(contentViewer, defaults.get(), container);
    owned->setActiveTab(SiteServiceTab::browser);
    std::optional<Navigation> heard;
    auto token = owned->observeSiteChanges([&](const std::optional<Navigation>& n) { heard = n; });
    owned->setSelectedNavigation(Navigation::site(url("https://a.example/")), std::nullopt, SiteServiceTab::browser);
    runMainQueue();
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->url(), url("https://a.example/"));

    EXPECT_FALSE(owned->observeSiteChanges({}));
    EXPECT_FALSE(owned->observeHistoryChanges({}));
    owned->setSelectedNavigation(Navigation::site(url("https://b.example/")), std::nullopt, SiteServiceTab::browser);
    owned->clearHistory();
    runMainQueue();
}

} // namespace

TEST_F(SiteServiceFixture, visitsMadeWhileALongHistoryIsStillBeingReadAreKeptInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(storeALongHistory());

    for (const bool clearedBeforeTheRead : {false, true}) {
        SCOPED_TRACE(clearedBeforeTheRead ? "cleared before the read" : "visits only");
        UserDefaults reading(file, UserDefaults::Reading::inBackground);
        VisitHistory history(reading, container);
        // A revisit of an entry deep in the list, then a new address, then the first again.
        history.add(url("https://site3.example/watch/3")); // the file may or may not be read by now
        history.add(url("https://new.example/"));
        history.add(url("https://site3.example/watch/3"));
        if (clearedBeforeTheRead) {
            history.save({});
            runMainQueue(); // where a visit left waiting would be recorded
            EXPECT_TRUE(history.entries().isEmpty());
            continue;
        }
        const QList<HistoryEntry> entries = history.entries();
        ASSERT_EQ(entries.size(), 20001);
        EXPECT_EQ(entries[0].navigation.url(), url("https://site3.example/watch/3"));
        EXPECT_EQ(entries[1].navigation.url(), url("https://new.example/"));
        EXPECT_EQ(entries[2].navigation.url(), url("https://site0.example/watch/0"));
        // Once read, nothing recorded is recorded twice by the handler that waited for the file.
        runMainQueue();
        EXPECT_EQ(history.entries().size(), 20001);
    }
}

TEST_F(SiteServiceFixture, aTitleGivenWhileALongHistoryIsStillBeingReadWaitsForTheFileNotThePage)
{
    ASSERT_NO_FATAL_FAILURE(storeALongHistory());

    UserDefaults reading(file, UserDefaults::Reading::inBackground);
    BaseSiteService titled(contentViewer, &reading, container);
    const bool stillReading = !reading.isLoaded();
    titled.updateHistoryTitle("Deep in the list", url("https://site3.example/watch/3"));
    if (stillReading) {
        EXPECT_FALSE(reading.isLoaded()) << "the title waited for the whole file on the main thread";
    }

    ASSERT_TRUE(test::runMainQueueUntil([&] { return reading.isLoaded(); }, 20000));
    // The waiting title is set once the entries have been read, off the main thread.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        const QList<HistoryEntry> read = BaseSiteService::loadHistoryEntries(reading, *container);
        return read.size() > 3 && read[3].title == "Deep in the list";
    }, 20000));
    const QList<HistoryEntry> entries = BaseSiteService::loadHistoryEntries(reading, *container);
    ASSERT_EQ(entries.size(), 20000);
    EXPECT_EQ(entries[3].navigation.url(), url("https://site3.example/watch/3"));
    EXPECT_EQ(entries[3].title.toStdString(), "Deep in the list");
}

// The move, to its end: whether the settings lost the history.
bool movedOutOfSettings(UserDefaults& settings, UserDefaults& history)
{
    std::optional<bool> moved;
    VisitHistory::moveOutOfSettings(settings, history, [&](bool done) { moved = done; });
    EXPECT_TRUE(test::runMainQueueUntil([&] { return moved.has_value(); }));
    return moved.value_or(false);
}

TEST_F(SiteServiceFixture, aHistoryKeptInTheSettingsMovesToItsOwnStoreOnceAndNothingIsLost)
{
    const auto addresses = [](const QVariant& list) {
        QStringList found;
        for (const QVariant& entry : list.toList())
            found << entry.toMap().value("navigation").toMap().value("url").toString();
        return found;
    };
    struct Case {
        const char* name;
        QVariantList inSettings;
        QVariantList inHistory;
        QStringList expected;
    };
    const Case cases[] = {
        {"an earlier version's history", {siteEntry("https://a.example/", 10.0), siteEntry("https://b.example/", 5.0)}, {},
         {"https://a.example/", "https://b.example/"}},
        {"an earlier version ran again after the move",
         {siteEntry("https://a.example/", 15.0), siteEntry("https://d.example/", 12.0)},
         {siteEntry("https://c.example/", 20.0), siteEntry("https://a.example/", 10.0)},
         {"https://c.example/", "https://a.example/", "https://d.example/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir place;
        UserDefaults settings(place.filePath("settings.plist"));
        settings.set("historyEntries", c.inSettings);
        settings.set("launchCount", 3);
        UserDefaults history(place.filePath("history.plist"));
        if (!c.inHistory.isEmpty())
            history.set("historyEntries", c.inHistory);

        EXPECT_TRUE(movedOutOfSettings(settings, history));
        EXPECT_EQ(addresses(UserDefaults(place.filePath("history.plist")).object("historyEntries")), c.expected)
            << "the history's file was not written before the settings lost it";
        EXPECT_FALSE(settings.contains("historyEntries"));
        EXPECT_EQ(settings.integer("launchCount"), 3);
        // Once moved, a later start has nothing to move.
        EXPECT_TRUE(movedOutOfSettings(settings, history));
        EXPECT_EQ(addresses(history.object("historyEntries")), c.expected);
    }

    // The older form of the history moves as it is, and the history reads it.
    {
        QTemporaryDir place;
        UserDefaults settings(place.filePath("settings.plist"));
        settings.set("siteIdHistory", QVariantList{"netflix"});
        UserDefaults history(place.filePath("history.plist"));
        EXPECT_TRUE(movedOutOfSettings(settings, history));
        EXPECT_EQ(history.object("siteIdHistory"), QVariant(QVariantList{"netflix"}));
        EXPECT_FALSE(settings.contains("siteIdHistory"));
        EXPECT_EQ(VisitHistory(history, container).entries().size(), 1);
    }

    // A history's file that cannot be written leaves the settings as they were.
    {
        QTemporaryDir place;
        const QString readOnly = place.filePath("history.plist");
        UserDefaults(readOnly).set("other", 1);
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
        UserDefaults settings(place.filePath("settings.plist"));
        settings.set("historyEntries", QVariantList{siteEntry("https://a.example/", 1.0)});
        UserDefaults history(readOnly);
        EXPECT_FALSE(movedOutOfSettings(settings, history));
        EXPECT_EQ(addresses(settings.object("historyEntries")), QStringList{"https://a.example/"});
    }
}

// The settings lose the history only once the history's own file holds it, and neither file is
// written by the main thread meanwhile: it goes on with its work while the history's writer is
// at the disk.
TEST_F(SiteServiceFixture, theHistoryMovesByTheWritersOffTheMainThreadAndTheSettingsLoseItOnlyOnceItIsWritten)
{
    QTemporaryDir place;
    UserDefaults settings(place.filePath("settings.plist"));
    settings.set("historyEntries", QVariantList{siteEntry("https://a.example/", 10.0)});
    ASSERT_TRUE(settings.synchronize());
    UserDefaults history(place.filePath("history.plist"));

    struct Disk {
        QMutex mutex;
        QWaitCondition opened;
        bool open = false;
        QStringList writes; // "history on the main thread", ...
    };
    auto disk = std::make_shared<Disk>();
    const auto slowDisk = [disk](const QString& name) {
        return [disk, name](const QString& file, const QByteArray& bytes) {
            QMutexLocker lock(&disk->mutex);
            const bool onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            disk->writes << name + (onMainThread ? " on the main thread" : " off the main thread");
            // A slow disk; a main thread waiting here would never see the test open it.
            QDeadlineTimer deadline(2000);
            while (!disk->open && !deadline.hasExpired())
                disk->opened.wait(&disk->mutex, deadline);
            return UserDefaults::writeFileAtomically(file, bytes);
        };
    };
    history.setFileWriter(slowDisk("history"));
    settings.setFileWriter(slowDisk("settings"));
    const auto writes = [disk] {
        QMutexLocker lock(&disk->mutex);
        return disk->writes;
    };

    std::optional<bool> moved;
    QElapsedTimer clock;
    clock.start();
    VisitHistory::moveOutOfSettings(settings, history, [&](bool done) { moved = done; });
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread waited for the disk";
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !writes().isEmpty(); }));
    test::runMainQueueFor(100);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(settings.contains("historyEntries")) << "the settings lost the history before its own file held it";
    EXPECT_FALSE(UserDefaults(place.filePath("history.plist")).contains("historyEntries"));

    {
        QMutexLocker lock(&disk->mutex);
        disk->open = true;
        disk->opened.wakeAll();
    }
    ASSERT_TRUE(test::runMainQueueUntil([&] { return moved.has_value(); }));
    EXPECT_TRUE(*moved);
    EXPECT_TRUE(UserDefaults(place.filePath("history.plist")).contains("historyEntries"));
    EXPECT_FALSE(settings.contains("historyEntries"));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !storedSettings(place.filePath("settings.plist")).value_or(QVariantMap{{"historyEntries", 1}}).contains("historyEntries"); }))
        << "the settings' writer takes the removal to their file by itself";
    for (const QString& write : writes())
        EXPECT_TRUE(write.endsWith("off the main thread")) << write.toStdString();
    EXPECT_EQ(writes().value(0), "history off the main thread") << "the history's file is written first";
}

// A quit that comes while the history's writer is still at the disk: the next start must find the
// history in its own file and nothing left to move, or it moves (and merges) the whole history
// again, start after start.
TEST_F(SiteServiceFixture, aQuitBeforeTheMovedHistoryIsWrittenFinishesTheMove)
{
    QTemporaryDir place;
    UserDefaults settings(place.filePath("settings.plist"));
    settings.set("historyEntries", QVariantList{siteEntry("https://a.example/", 10.0)});
    settings.set("launchCount", 3);
    ASSERT_TRUE(settings.synchronize());
    UserDefaults history(place.filePath("history.plist"));
    history.setFileWriter([](const QString& file, const QByteArray& bytes) {
        QThread::msleep(300);
        return UserDefaults::writeFileAtomically(file, bytes);
    });

    std::optional<bool> moved;
    VisitHistory::moveOutOfSettings(settings, history, [&](bool done) { moved = done; });
    VisitHistory::finishWaitingMoves(); // what the quit does, before the main queue runs again

    const std::optional<QVariantMap> stored = storedSettings(place.filePath("settings.plist"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("historyEntries")) << "the next start would move the history again";
    EXPECT_EQ(stored->value("launchCount").toInt(), 3);
    EXPECT_TRUE(UserDefaults(place.filePath("history.plist")).contains("historyEntries"));

    // The writer's own answer, coming later, changes nothing.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return moved.has_value(); }));
    EXPECT_TRUE(*moved);
    EXPECT_FALSE(settings.contains("historyEntries"));
    EXPECT_TRUE(UserDefaults(place.filePath("history.plist")).contains("historyEntries"));
}
