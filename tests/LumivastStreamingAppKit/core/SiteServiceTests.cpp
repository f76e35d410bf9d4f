/*
 * Tests the site service and the VisitHistory behind it against real files in temporary folders.
 * Visits and titles go through the service or VisitHistory into an SQLite database next to the
 * settings, and each check loads the history anew, so it sees what was stored. Histories in the
 * settings, or in an older file, move into the database when a VisitHistory is made, and later
 * tests interrupt that move with failing disks, new visits and a quit. Notifications to the
 * service's observers arrive through the main queue, so runMainQueue has to run before they are
 * counted.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/FaultyFiles.h"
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
    // Dereferenced unchecked: the text has to form a URL.
    return *Url::fromString(text);
}

// One visit in the form the settings hold it. The date is a QVariant so that tests can store whole
// numbers, infinities or text in its place, and the title may have the wrong type too.
QVariantMap siteEntry(const QString& address, const QVariant& date, const QVariant& title = {})
{
    QVariantMap entry{{"navigation", QVariantMap{{"type", "site"}, {"url", address}}}, {"date", date}};
    // An invalid QVariant leaves the key out entirely, which is different from storing an empty
    // title.
    if (title.isValid())
        entry.insert("title", title);
    return entry;
}

// Feature flags a test can flip while the service is in use. It answers true only for
// "inProductionMode", and only while inProduction is set.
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


// The members are built in the order they are declared, and makeService, called by the last of
// them, uses defaults, container and contentViewer. A member it needs has to be declared before
// service.
struct SiteServiceFixture : ::testing::Test {
    QTemporaryDir folder;
    QString file = folder.filePath("defaults.plist");
    // A unique_ptr so that a test can end the store and open the same file again, as a restart
    // would.
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(file);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BaseSiteService> service = makeService();

    std::shared_ptr<BaseSiteService> makeService()
    {
        // The service is given a plain pointer to the store, so after defaults is replaced it
        // takes a new service to work with the new store.
        return std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    }
    // Loads from the store on each call and does not ask the service, so changes have to be stored
    // to be seen. The entries come newest first, and each load gives them new identifiers.
    QList<HistoryEntry> history() { return BaseSiteService::loadHistoryEntries(*defaults, *container); }
    QStringList addresses()
    {
        QStringList result;
        // url() is dereferenced, so this is for histories whose entries all have an address.
        for (const HistoryEntry& entry : history())
            result << entry.navigation.url()->absoluteString();
        return result;
    }
    void visit(const QString& address, const QDateTime& when = QDateTime::currentDateTimeUtc())
    {
        BaseSiteService::addToHistory(url(address), *defaults, *container, when);
    }
    // The history as an earlier version kept it in the settings, in place of what is kept now,
    // moved in as the next start would.
    void storeEarlierHistory(const QVariantList& stored, const QString& key = "historyEntries")
    {
        // Clearing comes first: visits left in the database would be merged with the ones moving
        // in and could outrank them. The list is then set, and the VisitHistory made last moves it
        // over in its constructor.
        VisitHistory(*defaults, container).clear();
        defaults->set(key, stored);
        (void)VisitHistory(*defaults, container);
    }
    // What the history's database holds, newest first, a row as "address | navigation | date | title".
    QStringList storedRows()
    {
        QStringList rows;
        // Opens a connection of its own, so the rows are checked as they are in the file and
        // without the code that turns them into entries.
        std::optional<SqliteDatabase> database = SqliteDatabase::open(VisitHistory::databasePath(file));
        EXPECT_TRUE(database);
        if (database) {
            // The result is an error, or empty on success. Higher positions are newer, hence the
            // descending order.
            const auto error = database->query("SELECT address, navigation, date, title FROM visits ORDER BY position DESC", {},
                                               [&](const SqliteRow& row) {
                                                   // A null column shows as "-", which keeps it apart
                                                   // from an empty text.
                                                   rows << QStringList{row.isNull(0) ? "-" : row.text(0), row.isNull(1) ? "-" : row.text(1),
                                                                       QString::number(row.integer(2)), row.text(3)}
                                                               .join(" | ");
                                               });
            EXPECT_FALSE(error) << error->message.toStdString();
        }
        return rows;
    }
    int historyChangesDuring(const std::function<void()>& work)
    {
        int changes = 0;
        // The token has to stay alive while the work runs, as it stands for the observation; it
        // ends with this function.
        auto token = service->observeHistoryChanges([&](const platform::Notification&) { ++changes; });
        work();
        // Needed even where no change is expected: without it a count of 0 would only mean that
        // nothing had been delivered yet.
        runMainQueue();
        return changes;
    }
};

TEST_F(SiteServiceFixture, aRevisitMovesTheAddressToTheFrontKeepingItsTitle)
{
    const QDateTime first(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    const QDateTime later(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
    // Visits and titles are written without telling the observers of the history; the tests of
    // deleting and clearing show the changes that are announced.
    const int changes = historyChangesDuring([&] {
        visit("https://a.example/", first);
        visit("https://b.example/", first);
        service->updateHistoryTitle("Page A", url("https://a.example/"));
        visit("https://a.example/", later);
    });
    EXPECT_EQ(changes, 0);
    const QList<HistoryEntry> entries = history();
    // Three visits but two entries: the second visit to a.example replaces the first one's place
    // and date, and the title given in between stays.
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
    // Stored the way the service reads it back, as the navigation's dictionary under
    // "selectedNavigation".
    defaults->set("selectedNavigation", Navigation::site(url("https://b.example/")).dictionary());
    defaults.reset(); // the store writes what is pending at its end

    defaults = std::make_unique<UserDefaults>(file);
    // The old service was built on the store that has just ended, so a new one is made for the new
    // store.
    service = makeService();
    const QList<HistoryEntry> entries = history();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].date, when);
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://b.example/"));
}

TEST_F(SiteServiceFixture, readsAHandWrittenHistoryAndSkipsWhatDoesNotReadBack)
{
    // Seven entries go in and four come out. The third has the type "localURL", the fourth a site
    // without address, the fifth no navigation at all. A bad date or title does not cost an entry
    // its place: 0, -5.0 and text all read as no date, and the number 42 as an empty title.
    storeEarlierHistory(QVariantList{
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
    // Dates are stored as seconds since the start of 2001, so 600000000.5 is 600000000500
    // milliseconds after it.
    EXPECT_EQ(entries[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(600000000500));
    EXPECT_EQ(entries[0].title, "A");
    EXPECT_FALSE(entries[1].date);
    EXPECT_EQ(entries[1].title, "");
    EXPECT_FALSE(entries[2].date);
    EXPECT_EQ(entries[2].title, "");
    EXPECT_EQ(entries[3].title, "D");

    // What never reads back did not move in; a site at its own address keeps no navigation text.
    // Dates are milliseconds since 2001, 0 for none.
    const QStringList moved{"https://a.example/ | - | 600000000500 | A", "https://b.example/ | - | 0 | ",
                            "https://c.example/ | - | 0 | ", "https://d.example/ | - | 0 | D"};
    EXPECT_EQ(storedRows(), moved);
    EXPECT_FALSE(defaults->contains("historyEntries"));
    // Saving what was read writes the same.
    BaseSiteService::saveHistoryEntries(entries, *defaults);
    // Reading and saving must be a round trip: no date stays 0 and a missing title stays empty, so
    // repeated saves do not change the history.
    EXPECT_EQ(storedRows(), moved);
}

TEST_F(SiteServiceFixture, theFirstEntriesAreTheFrontOfTheWholeHistory)
{
    // Turns entries into text for comparing two loads. The unique identifier is left out on
    // purpose, since it differs with each load.
    const auto described = [](const QList<HistoryEntry>& entries) {
        QStringList lines;
        for (const HistoryEntry& entry : entries)
            lines << entry.navigation.dictionary().value("url").toString() + " | " + entry.title + " | "
                         + (entry.date ? entry.date->toString(Qt::ISODateWithMs) : QString("no date"));
        return lines;
    };
    // A site without an address: a well-formed map that gives no entry. firstEntries must count
    // only entries that read, so with three of these in the list, asking for 2 still has to give
    // a.example and b.example.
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
        storeEarlierHistory(c.stored, c.key);
        // 0 is the lower edge, and 5 is more than any case holds, where the answer is simply the
        // whole history.
        for (const qsizetype count : {0, 1, 2, 5}) {
            SCOPED_TRACE(count);
            // Asked before this object has loaded anything, while the second object has read all
            // its entries first. Both ways must give the same front, since firstEntries may be
            // called in either state.
            VisitHistory fresh(*defaults, container);
            const QStringList first = described(fresh.firstEntries(count));
            VisitHistory whole(*defaults, container);
            const QList<HistoryEntry> all = whole.entries();
            EXPECT_EQ(first, described(all.mid(0, count)));
            // Asked again with the whole history loaded, to catch an answer that depends on what
            // was read before.
            EXPECT_EQ(described(whole.firstEntries(count)), first);
        }
    }
}

TEST_F(SiteServiceFixture, olderSiteHistoryIsReadUntilTheFirstSave)
{
    defaults->set("siteIdHistory", QVariantList{"netflix", "no such site", "hulu"});
    const QList<HistoryEntry> entries = history();
    // "no such site" contains blanks, so it is neither a built-in site nor a URL, and is skipped
    // without harm to its neighbours.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].navigation.url(), SiteIdentifier::fromRawValue("netflix")->defaultURL());
    EXPECT_EQ(entries[1].navigation.url(), SiteIdentifier::fromRawValue("hulu")->defaultURL());
    // The old list held sites only, so the entries have neither date nor title.
    EXPECT_FALSE(entries[0].date);
    EXPECT_TRUE(entries[0].title.isEmpty());

    // The first visit saves the carried-over entries behind it; from then on the old list is ignored.
    visit("https://a.example/");
    // The carried-over entries keep their order behind the new visit.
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
    // Comes from an earlier load, so its identifier matches nothing in the history that the
    // deletion reads. It can only be found by its address.
    const HistoryEntry fromEarlierLoad = history()[1];
    EXPECT_EQ(historyChangesDuring([&] { service->deleteHistoryEntry(fromEarlierLoad); }), 1);
    EXPECT_EQ(addresses(), QStringList{"https://b.example/"});
    // The address is gone already: deleting it again changes nothing and therefore announces
    // nothing.
    EXPECT_EQ(historyChangesDuring([&] { service->deleteHistoryEntry(fromEarlierLoad); }), 0);

    // The same address twice, which an imported list can contain. Deleting removes one entry for
    // it and not both.
    storeEarlierHistory(QVariantList{siteEntry("https://x.example/", 1.0), siteEntry("https://x.example/", 2.0)});
    service->deleteHistoryEntry(history()[0]);
    EXPECT_EQ(history().size(), 1);
    // The date of 2.0 seconds shows that the front entry went and the one behind it stayed.
    EXPECT_EQ(history()[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 2), Qt::UTC));
}

TEST_F(SiteServiceFixture, clearingAnnouncesAndResettingDoesNot)
{
    visit("https://a.example/");
    EXPECT_EQ(historyChangesDuring([&] { service->clearHistory(); }), 1);
    EXPECT_TRUE(history().isEmpty());

    visit("https://a.example/");
    // The selection is set in the active tab, so that reset has a full URL to forget as well as a
    // history.
    service->setActiveTab(SiteServiceTab::browser);
    service->setSelectedNavigation(Navigation::site(url("https://a.example/")), url("https://a.example/page"), SiteServiceTab::browser);
    // Reset empties the same history as clearHistory but stays silent, so an observer that must
    // follow a reset cannot rely on the history notification.
    EXPECT_EQ(historyChangesDuring([&] { service->reset(); }), 0);
    EXPECT_TRUE(history().isEmpty());
    EXPECT_FALSE(service->selectedNavigationFullURL());
}

TEST_F(SiteServiceFixture, titlesUpdateTheEntryAndTheCurrentMedia)
{
    visit("https://www.netflix.com/title/1");
    // An empty title is ignored and does not reach the content viewer, so the current media stays
    // unset.
    service->updateHistoryTitle("", url("https://www.netflix.com/title/1"));
    EXPECT_FALSE(contentViewer->currentContentMedia());

    service->updateHistoryTitle("A Film", url("https://www.netflix.com/title/1"));
    EXPECT_EQ(history()[0].title, "A Film");
    ASSERT_TRUE(contentViewer->currentContentMedia());
    EXPECT_EQ(contentViewer->currentContentMedia()->title, "A Film");
    EXPECT_EQ(contentViewer->currentContentMedia()->displayName, SiteIdentifier::displayNameFor(url("https://www.netflix.com/title/1")));
    // The current media takes its title from the page and its display name from the site, and
    // keeps the address.
    EXPECT_EQ(contentViewer->currentContentMedia()->url, url("https://www.netflix.com/title/1"));
}

TEST_F(SiteServiceFixture, amazonPagesKeepOnlyTheFrontEntryOfATitle)
{
    struct Case {
        const char* name;
        QStringList titlesNewestFirst;
        QStringList expectedAddresses;
    };
    // When two or more entries bear the new title, only the front entry of the history survives,
    // whatever its own title: {"Other", "Prime", "Prime"} leaves address 1, which is "Other". With
    // a single bearer nothing is removed.
    const Case cases[] = {
        {"front bears the title", {"Prime", "Prime", "Prime"}, {"https://www.amazon.com/1"}},
        {"front bears another title", {"Other", "Prime", "Prime"}, {"https://www.amazon.com/1"}},
        {"only one bears it", {"Other", "Prime", "Else"}, {"https://www.amazon.com/1", "https://www.amazon.com/2", "https://www.amazon.com/3"}},
    };
    for (const Case& c : cases) {
        QVariantList stored;
        for (int i = 0; i < c.titlesNewestFirst.size(); ++i)
            stored << siteEntry(QString("https://www.amazon.com/%1").arg(i + 1), 1.0, c.titlesNewestFirst[i]);
        storeEarlierHistory(stored);
        // The address is in none of the entries, so no title changes and the removal is seen on
        // its own.
        service->updateHistoryTitle("Prime", url("https://www.amazon.com/elsewhere"));
        EXPECT_EQ(addresses(), c.expectedAddresses) << c.name;
    }
    // A host written in capitals is the same host.
    storeEarlierHistory(QVariantList{siteEntry("https://www.amazon.com/1", 1.0, "Prime"),
                                     siteEntry("https://www.amazon.com/2", 1.0, "Prime")});
    service->updateHistoryTitle("Prime", url("https://WWW.AMAZON.COM/elsewhere"));
    EXPECT_EQ(addresses(), QStringList{"https://www.amazon.com/1"});
    // Not an amazon host: nothing is cleaned up.
    storeEarlierHistory(QVariantList{siteEntry("https://a.example/", 1.0, "T"), siteEntry("https://b.example/", 1.0, "T")});
    service->updateHistoryTitle("T", url("https://c.example/"));
    EXPECT_EQ(history().size(), 2);
}

TEST_F(SiteServiceFixture, selectionFollowsTheActiveTabAndFallsBackToTheStoredOne)
{
    // Nothing was chosen and nothing is stored yet, so there is no selection.
    EXPECT_FALSE(service->selectedNavigation());
    defaults->set("selectedNavigation", Navigation::site(url("https://stored.example/")).dictionary());
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://stored.example/"));
    defaults->set("selectedNavigation", Navigation::site(url("https://changed.example/")).dictionary());
    // The stored value is read again on each call while the service has no selection of its own;
    // it is not remembered from the first call.
    EXPECT_EQ(service->selectedNavigation()->url(), url("https://changed.example/"));

    std::optional<Navigation> heard;
    int calls = 0;
    auto token = service->observeSiteChanges([&](const std::optional<Navigation>& n) { heard = n; ++calls; });
    // Puts a medium in place, so that both outcomes can be seen: it stays after a selection in
    // another tab and is cleared by one in the active tab.
    contentViewer->updateCurrentMedia(ContentViewerCurrentMedia{"t", "d", std::nullopt}, ContentViewerType::browser);

    service->setSelectedNavigation(Navigation::site(url("https://a.example/")), std::nullopt, SiteServiceTab::browser);
    // Run before checking for 0 calls, since a notification still waiting in the queue would
    // otherwise be missed.
    runMainQueue();
    EXPECT_EQ(calls, 0); // not the active tab
    EXPECT_TRUE(contentViewer->currentContentMedia());

    service->setActiveTab(SiteServiceTab::browser);
    // The same navigation as before, but now in the active tab. That alone makes it count: the
    // observer hears it, the full URL is kept and the current medium is dropped.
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
    // Steps of 7 give 143 dates between 0 and 994 milliseconds, enough different fractions for
    // truncation to show as a date one millisecond early.
    for (int millisecond = 0; millisecond < 1000; millisecond += 7) {
        // Put in front, because the history lists the latest visit first; the lists can then be
        // compared as they are.
        written.prepend(base.addMSecs(millisecond));
        visit(QString("https://a.example/%1").arg(millisecond), written.first());
    }
    QList<QDateTime> remembered;
    for (const HistoryEntry& entry : history())
        remembered << *entry.date;
    EXPECT_EQ(remembered, written);

    // The first comparison read the dates through the store that wrote them. This one repeats it
    // with a store opened anew on the same file.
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
    // Numbers too large for a date are kept as some far-off valid date, while NaN and minus
    // infinity read as no date. The entry itself survives in each case.
    const Case cases[] = {
        {"huge", 1e300, true},
        {"infinite", std::numeric_limits<double>::infinity(), true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"minus infinity", -std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        storeEarlierHistory(QVariantList{siteEntry("https://a.example/", c.seconds)});
        const QList<HistoryEntry> entries = history();
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(entries[0].date.has_value(), c.dated) << c.name;
        if (entries[0].date) {
            EXPECT_TRUE(entries[0].date->isValid()) << c.name;
            // The exact limit is left open; the year only has to show that the date was capped
            // high and did not wrap round to an early one.
            EXPECT_GT(entries[0].date->date().year(), 3000) << c.name;
        }
    }
}

TEST_F(SiteServiceFixture, aStoredHomePageFollowsTheProductionFlagOnEveryLoad)
{
    auto flags = std::make_shared<SwitchableFlags>();
    // The definition returns the same object each time, so the test can change the flag through
    // its own pointer after the service was handed out.
    container->containerScope()->define<FeatureFlagsService>([flags](di::Resolver&) { return flags; });
    container->containerScope()->define<AppProperties>([](di::Resolver&) {
        return std::make_shared<BaseAppProperties>(QVariantMap{{"defaultSite", "https://home.example/staging/"},
                                                               {"defaultSiteProd", "https://home.example/"}});
    });
    // This entry stores the site "homePage" and no address. The address has to be worked out on
    // each load, which is what lets it follow the flag.
    storeEarlierHistory(QVariantList{
        QVariantMap{{"navigation", QVariantMap{{"type", "site"}, {"siteId", "homePage"}}}, {"date", 1.0}},
        siteEntry("https://a.example/", 2.0),
    });
    EXPECT_EQ(addresses(), QStringList({"https://home.example/staging/", "https://a.example/"}));
    flags->inProduction = true;
    EXPECT_EQ(addresses(), QStringList({"https://home.example/", "https://a.example/"}));

    // A visit changes only its own entry: the home page goes on following the flag.
    visit("https://b.example/");
    // Switched back after the visit. Had the visit saved the home page with the address it showed
    // then, it would now be stuck at the production one.
    flags->inProduction = false;
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://home.example/staging/", "https://a.example/"}));
}

TEST_F(SiteServiceFixture, storedLocalFilesReadOnceALocalFilesServiceIsRegistered)
{
    const QVariantMap movie{{"navigation", QVariantMap{{"type", "localFile"}, {"url", "file:///media/a.mkv"}}},
                            {"date", 1.0},
                            {"title", "Movie"}};
    storeEarlierHistory(QVariantList{siteEntry("https://a.example/", 2.0), movie});
    // The local file cannot be read without its service, so it is left out of the list. It must
    // still be kept in the database, or registering the service below could not bring it back.
    EXPECT_EQ(history().size(), 1);

    container->containerScope()->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<test::StubLocalFilesService>(); });
    // The same stored history now gives both entries, with no new import in between.
    ASSERT_EQ(history().size(), 2);
    EXPECT_EQ(history()[1].title, "Movie");

    // A visit now keeps the file; had it been dropped, the next load would lack it.
    visit("https://b.example/");
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://a.example/", "file:///media/a.mkv"}));
}

TEST_F(SiteServiceFixture, everyHistoryOfAStoreSeesWhatTheOthersWrote)
{
    visit("https://a.example/");
    visit("https://b.example/");
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://a.example/"}));

    // A plain save, a service's clearing, another store on the same file.
    BaseSiteService::saveHistoryEntries(history() + history(), *defaults);
    // Saving a list writes it as it is, repeated addresses included. Only a visit moves an
    // existing address to the front.
    EXPECT_EQ(addresses(), QStringList({"https://b.example/", "https://a.example/", "https://b.example/", "https://a.example/"}));
    service->clearHistory();
    EXPECT_TRUE(addresses().isEmpty());
    visit("https://d.example/");
    // Opened before the next visit is made. It must still find that visit, so its history comes
    // from the shared database and not from what the store read when it was opened.
    UserDefaults other(file);
    visit("https://e.example/");
    // These are d.example and e.example, the second written through the first store.
    EXPECT_EQ(BaseSiteService::loadHistoryEntries(other, *container).size(), 2);
    BaseSiteService::addToHistory(url("https://f.example/"), other, *container);
    // The other direction: the first store sees the visit made through the second.
    EXPECT_EQ(addresses(), QStringList({"https://f.example/", "https://e.example/", "https://d.example/"}));
}

TEST_F(SiteServiceFixture, aStoreMadeAgainAtTheSameAddressReadsItsFileNotWhatWasKeptBefore)
{
    visit("https://a.example/");
    {
        // A second service on the same store, gone again at the end of the block. It must not
        // leave a copy of the history behind when it ends.
        auto owned = makeService();
        visit("https://b.example/");
        owned->updateHistoryTitle("B", url("https://b.example/"));
    }
    EXPECT_EQ(history().size(), 2);
    // The service goes before the store it was given a pointer to.
    service.reset();
    defaults.reset();
    // SQLite may keep committed changes in the "-wal" file beside the database and uses "-shm" to
    // share its index, so all three have to go for the history to be really gone.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(VisitHistory::databasePath(file) + suffix);

    // Nothing of the history went on living with the services that were done with it.
    defaults = std::make_unique<UserDefaults>(file);
    // Hides the fixture's history() inside this test. A list held in memory for this path would
    // show up here as entries, although the file is new.
    VisitHistory history(*defaults, container);
    EXPECT_TRUE(history.entries().isEmpty());
    history.add(url("https://c.example/"));
    EXPECT_EQ(history.entries().size(), 1);
}

TEST_F(SiteServiceFixture, selectionObserversWorkWhoeverOwnsTheService)
{
    // Owned by a unique_ptr, so the service cannot count on being held by a shared_ptr when it
    // sets up its observers.
    auto owned = std::make_unique<BaseSiteService>(contentViewer, defaults.get(), container);
    owned->setActiveTab(SiteServiceTab::browser);
    std::optional<Navigation> heard;
    auto token = owned->observeSiteChanges([&](const std::optional<Navigation>& n) { heard = n; });
    owned->setSelectedNavigation(Navigation::site(url("https://a.example/")), std::nullopt, SiteServiceTab::browser);
    runMainQueue();
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->url(), url("https://a.example/"));

    // An empty callback gives no token. The changes that follow would reach it if it had been
    // registered all the same, and calling an empty std::function throws.
    EXPECT_FALSE(owned->observeSiteChanges({}));
    EXPECT_FALSE(owned->observeHistoryChanges({}));
    owned->setSelectedNavigation(Navigation::site(url("https://b.example/")), std::nullopt, SiteServiceTab::browser);
    owned->clearHistory();
    // Delivers both changes, so a call to an empty callback would happen here.
    runMainQueue();
}

} // namespace

namespace {

// Like the fixture's addresses(), but for a list that is already loaded, as these tests use stores
// and histories of their own.
QStringList addressesOf(const QList<HistoryEntry>& entries)
{
    QStringList found;
    for (const HistoryEntry& entry : entries)
        found << entry.navigation.url()->absoluteString();
    return found;
}

void writePropertyList(const QString& path, const QVariantMap& values)
{
    UserDefaults store(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.set(it.key(), it.value());
    // Writes the file now, so that it is complete before the caller goes on. A failed ASSERT
    // leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    ASSERT_TRUE(store.synchronize());
}

// 20,000 visits, newest first: long enough to be moving in for a while.
QVariantList longEarlierHistory()
{
    // Addresses are all different, as each contains its own number. Dates fall by 0.01 seconds
    // from 1000.0 to 800.01, so they agree with the order of the list and stay above 0, which
    // would mean no date.
    QVariantList stored;
    for (int i = 0; i < 20000; ++i)
        stored.append(siteEntry(QString("https://site%1.example/watch/%2").arg(i % 97).arg(i), 1000.0 - i * 0.01));
    return stored;
}

} // namespace

TEST_F(SiteServiceFixture, aHistoryEarlierVersionsKeptMovesIntoTheDatabaseOnceAndNothingIsLost)
{
    struct Case {
        const char* name;
        QVariantList inSettings;
        QVariantList inOlderFile; // the file of its own the version before kept it in
        QVariantList siteIds;
        QStringList expected;
    };
    // The third case merges two lists by date and keeps an address once, at its latest visit: c at
    // 20, a at 15 and not 10, then d at 12.
    const Case cases[] = {
        {"an earlier version's settings", {siteEntry("https://a.example/", 10.0), siteEntry("https://b.example/", 5.0)}, {}, {},
         {"https://a.example/", "https://b.example/"}},
        {"the version before's own file", {}, {siteEntry("https://c.example/", 20.0), siteEntry("https://a.example/", 10.0)}, {},
         {"https://c.example/", "https://a.example/"}},
        {"an earlier version ran again after the move to the file",
         {siteEntry("https://a.example/", 15.0), siteEntry("https://d.example/", 12.0)},
         {siteEntry("https://c.example/", 20.0), siteEntry("https://a.example/", 10.0)}, {},
         {"https://c.example/", "https://a.example/", "https://d.example/"}},
        {"the oldest form: sites only", {}, {}, {"netflix"},
         {SiteIdentifier::fromRawValue("netflix")->defaultURL()->absoluteString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir place;
        const QString settingsFile = place.filePath("settings.plist");
        // The older file's name is built from the settings file's name, so the two have to be
        // changed together.
        const QString olderFile = place.filePath("settings.history.plist");
        UserDefaults settings(settingsFile);
        if (!c.inSettings.isEmpty())
            settings.set("historyEntries", c.inSettings);
        if (!c.siteIds.isEmpty())
            settings.set("siteIdHistory", c.siteIds);
        // A setting that has nothing to do with the history, to show that the move removes its own
        // keys alone.
        settings.set("launchCount", 3);
        if (!c.inOlderFile.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(writePropertyList(olderFile, {{"historyEntries", c.inOlderFile}}));
        }

        EXPECT_EQ(addressesOf(VisitHistory(settings, container).entries()), c.expected);
        EXPECT_FALSE(settings.contains("historyEntries"));
        EXPECT_FALSE(settings.contains("siteIdHistory"));
        EXPECT_EQ(settings.integer("launchCount"), 3);
        // The sources must be gone after the move, or a later start would merge them again and
        // bring back visits deleted since.
        EXPECT_FALSE(QFile::exists(olderFile));
        // Once moved, a later start has nothing to move, and what it kept reads the same.
        UserDefaults again(settingsFile);
        // The second store opens the same place while the first is still there, and has to read
        // the moved entries from the database.
        EXPECT_EQ(addressesOf(VisitHistory(again, container).entries()), c.expected);
    }
}

TEST_F(SiteServiceFixture, visitsMadeSinceOutrankTheSameAddressesMovingIn)
{
    // Made by the current version, so a.example is in the database before the older list appears.
    visit("https://a.example/", QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
    // An earlier version ran again and kept a visit of its own, older than what this one made.
    defaults->set("historyEntries", QVariantList{siteEntry("https://b.example/", 20.0), siteEntry("https://a.example/", 10.0, "Old A")});
    EXPECT_EQ(addresses(), QStringList({"https://a.example/", "https://b.example/"}));
    // The stored date of 10.0 seconds lies in 2001, far behind this visit, so the old entry for
    // a.example neither replaces it nor adds a second one.
    EXPECT_EQ(history()[0].date, QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
}

TEST_F(SiteServiceFixture, aDatabaseThatCannotBeWrittenLeavesTheEarlierHistoryWhereItIsAndSaysSo)
{
    QTemporaryDir place;
    // The path ends in a slash so that the faults apply to files inside this folder; the fixture's
    // own files stay writable.
    test::FaultyFiles faults(place.path() + "/");
    faults.set(test::FaultyFiles::Fault::diskFull);
    QList<QVariantMap> heard;
    // Delivery is synchronous because the failure is reported while the VisitHistory is being
    // made, and the checks follow at once without running the main queue.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::StorageFailure::notificationName(), nullptr,
        [&](const platform::Notification& notification) { heard << notification.userInfo; },
        platform::NotificationCenter::Delivery::synchronous);

    UserDefaults settings(place.filePath("settings.plist"));
    settings.set("historyEntries", QVariantList{siteEntry("https://a.example/", 1.0)});
    // The move is tried here and fails. The order inside it is what counts: the earlier list may
    // be removed only after the database holds it.
    VisitHistory history(settings, container);
    EXPECT_TRUE(settings.contains("historyEntries")) << "the settings lost a history the database does not hold";
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard[0].value("store"), "Visit history");
    // "cleared" is false while the problem lasts, and true in the notice that says it is over.
    EXPECT_FALSE(heard[0].value("cleared").toBool());

    // The next start with a disk that takes it moves it.
    faults.set(test::FaultyFiles::Fault::none);
    UserDefaults later(place.filePath("settings.plist"));
    // Copied over by hand, so that the outcome does not depend on whether the first store has
    // written its values to the file.
    later.set("historyEntries", settings.object("historyEntries"));
    EXPECT_EQ(addressesOf(VisitHistory(later, container).entries()), QStringList{"https://a.example/"});
    EXPECT_FALSE(later.contains("historyEntries"));
}

TEST_F(SiteServiceFixture, aVisitTheDiskRefusedIsSaidAndWrittenWithTheNextOne)
{
    QTemporaryDir place;
    test::FaultyFiles faults(place.path() + "/");
    UserDefaults settings(place.filePath("settings.plist"));
    VisitHistory history(settings, container);
    // Written while the disk still works, so the database has one visit to show during the fault.
    history.add(url("https://a.example/"));
    QList<QVariantMap> heard;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::StorageFailure::notificationName(), nullptr,
        [&](const platform::Notification& notification) { heard << notification.userInfo; },
        platform::NotificationCenter::Delivery::synchronous);

    faults.set(test::FaultyFiles::Fault::diskFull);
    history.add(url("https://b.example/"));
    history.add(url("https://c.example/"));
    // Two visits fail but only the first is reported; a notice for each would repeat the same
    // problem.
    ASSERT_EQ(heard.size(), 1) << "the window hears of the problem once";
    EXPECT_EQ(heard[0].value("store"), "Visit history");
    // The refused visits are held back and not shown: entries() gives what the database has.
    EXPECT_EQ(addressesOf(history.entries()), QStringList{"https://a.example/"});

    faults.set(test::FaultyFiles::Fault::none);
    // The next visit that can be written takes the waiting ones with it, in the order they were
    // made, so b and c come to stand between a and d.
    history.add(url("https://d.example/"));
    EXPECT_EQ(addressesOf(history.entries()),
              QStringList({"https://d.example/", "https://c.example/", "https://b.example/", "https://a.example/"}));
    // Success after a failure brings one more notice, now with "cleared" set, by which a window
    // can take its message away.
    ASSERT_EQ(heard.size(), 2);
    EXPECT_TRUE(heard[1].value("cleared").toBool());
}

// The move of a long history waits for the first screen and runs off the main thread; what the
// user does meanwhile is kept, newer than all of it, in its order.
TEST_F(SiteServiceFixture, visitsAndTitlesMadeWhileALongHistoryMovesInAreKeptInFrontOfItInTheirOrder)
{
    for (const bool clearedMeanwhile : {false, true}) {
        SCOPED_TRACE(clearedMeanwhile ? "cleared meanwhile" : "visits and a title");
        QTemporaryDir place;
        UserDefaults settings(place.filePath("settings.plist"));
        settings.set("historyEntries", longEarlierHistory());
        QElapsedTimer clock;
        // Started before the history is made, so the limit below covers the constructor, the
        // visits and the title together.
        clock.start();
        VisitHistory history(settings, container, VisitHistory::Moving::afterFirstScreen);
        // A second user of the same store. Its title has to join the waiting changes of the first
        // object in the right order, although it was made separately.
        BaseSiteService titled(contentViewer, &settings, container);
        // A revisit of an entry deep in the list, then a new address, then the first again.
        history.add(url("https://site3.example/watch/3"));
        history.add(url("https://new.example/"));
        titled.updateHistoryTitle("Deep in the list", url("https://site3.example/watch/3"));
        history.add(url("https://site3.example/watch/3"));
        // Saving an empty list has to clear the waiting visits and also the earlier history that
        // has not moved in yet, which would otherwise appear after the user cleared it.
        if (clearedMeanwhile)
            history.save({});
        EXPECT_LT(clock.elapsed(), 200) << "the main thread moved the history";
        // While the move is pending, the visits wait in memory. Written at once, they would take
        // lower positions than the older entries and end up behind them.
        EXPECT_TRUE(history.entries().isEmpty()) << "recorded before the history it comes after";

        bool movedIn = false;
        // Registered before the move is started, so its end cannot be missed.
        history.whenMovedIn([&] { movedIn = true; });
        platform::runFirstScreenWorkNow();
        // The work runs on another thread and answers through the main queue, so the queue is run
        // until the answer arrives, with a limit of 20 seconds.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return movedIn; }, 20000));
        const QList<HistoryEntry> entries = history.entries();
        if (clearedMeanwhile) {
            EXPECT_TRUE(entries.isEmpty());
            continue;
        }
        // 20000 earlier entries plus new.example. The address "site3.example/watch/3" is number 3
        // of the earlier list, so visiting it moves that entry and adds none.
        ASSERT_EQ(entries.size(), 20001);
        EXPECT_EQ(entries[0].navigation.url(), url("https://site3.example/watch/3"));
        EXPECT_EQ(entries[0].title, "Deep in the list");
        EXPECT_EQ(entries[1].navigation.url(), url("https://new.example/"));
        // The front of the earlier list comes right after the visits made meanwhile.
        EXPECT_EQ(entries[2].navigation.url(), url("https://site0.example/watch/0"));
        EXPECT_FALSE(settings.contains("historyEntries"));
        // Gives late work a chance to run, so that waiting visits written a second time would be
        // counted.
        runMainQueue();
        EXPECT_EQ(history.entries().size(), 20001) << "something was recorded twice";
    }
}

// A quit that comes while the history moves in (or before it began): the next start must find
// the history in the database and nothing left to move, or it moves the whole history again,
// start after start.
TEST_F(SiteServiceFixture, aQuitWhileTheHistoryMovesInFinishesTheMove)
{
    // finishMovingIn has to work in both states: it must do the whole move itself when none was
    // started, and complete or await the running one otherwise.
    for (const bool begun : {false, true}) {
        SCOPED_TRACE(begun ? "the move had begun" : "the first screen was not up yet");
        QTemporaryDir place;
        UserDefaults settings(place.filePath("settings.plist"));
        settings.set("historyEntries", longEarlierHistory());
        settings.set("launchCount", 3);
        // Puts the earlier list into the file first. Without this the check below could pass
        // merely because the list had never been written.
        ASSERT_TRUE(settings.synchronize());
        VisitHistory history(settings, container, VisitHistory::Moving::afterFirstScreen);
        history.add(url("https://new.example/"));
        if (begun)
            platform::runFirstScreenWorkNow();

        history.finishMovingIn(); // what the quit does, before the main queue runs again
        // Writes the removal of the old list to the file; until then it is gone only from memory.
        ASSERT_TRUE(settings.synchronize());
        // Reads the settings file itself and not the store, because the next start will find just
        // what is in the file.
        const std::optional<QVariantMap> stored = storedSettings(place.filePath("settings.plist"));
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->contains("historyEntries")) << "the next start would move the history again";
        EXPECT_EQ(stored->value("launchCount").toInt(), 3);
        const QList<HistoryEntry> entries = history.entries();
        // All 20000 earlier entries and the visit made before the quit, which stands in front.
        ASSERT_EQ(entries.size(), 20001);
        EXPECT_EQ(entries[0].navigation.url(), url("https://new.example/"));
        runMainQueue(); // the move's own answer, coming later, changes nothing
        EXPECT_EQ(history.entries().size(), 20001);
    }
}
