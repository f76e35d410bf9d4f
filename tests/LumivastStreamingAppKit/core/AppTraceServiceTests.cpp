/*
 * Checks how a trace service keeps its install and version history as one dictionary,
 * "historyState", in a user-defaults file. Building the service is itself the launch: by the time
 * launch returns, the stored values have been reconciled with the given build number and the
 * clock. Tests therefore set the clock and the stored values first, launch, then compare the
 * getters, the dictionary in memory, the file on disk and the captured log lines. The store and
 * the clock belong to the fixture and outlast the services, which is what lets a second launch see
 * what the one before it left.
 */
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumivast;

namespace {

// In seconds, because the results are passed to QDateTime::addSecs.
constexpr qint64 kDay = 86'400;

struct CapturedSystemLog {
    QStringList lines;
    // The callback captures this, so an instance must stay where it was built. The list is
    // declared before the sink, so it exists before a line can arrive and is destroyed after the
    // sink.
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog,
                                 [this](const QString& line) { lines << line; }};
};

struct FixedVersions : AppVersionsProvider {
    QString build;
    QString shortBuild;
    QString version() const override { return build; }
    QString shortVersion() const override { return shortBuild; }
};

// Each launch is a new service over a user-defaults file in a temporary folder.
class AppTraceServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // null store.
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
    }

    // Callers may drop the result at once: the service is destroyed, but what it stored stays in
    // the shared store for the next launch.
    std::unique_ptr<BaseAppTraceService> launch(const QString& build, const QString& shortVersion = "1.0")
    {
        auto versions = std::make_shared<FixedVersions>();
        versions->build = build;
        versions->shortBuild = shortVersion;
        // The clock reads the fixture's current time at each call, so moving it also affects a
        // service that already exists. The service must not outlive the fixture.
        return std::make_unique<BaseAppTraceService>(*defaults, versions, [this] { return now; });
    }

    // With no dictionary stored this gives an empty map, so setState also works on an empty store.
    QVariantMap state() const { return defaults->dictionary("historyState").value_or(QVariantMap()); }

    // What another process would read: the file, not the store's memory, once the store has
    // written it.
    QVariantMap stateOnDisk() const
    {
        return test::storedValueOnceWritten(folder.filePath("defaults.plist"), *defaults, "historyState").toMap();
    }

    // Reads the dictionary, changes one key and writes it all back, so the other keys survive. It
    // goes straight to the store and not through a service.
    void setState(const QString& key, const QVariant& value)
    {
        QVariantMap current = state();
        current.insert(key, value);
        defaults->set("historyState", current);
    }

    // Declared before the store, so the store is destroyed first, while its folder still exists.
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    // Time stands still unless a test assigns it, which is why dates can be compared exactly.
    QDateTime now{QDate(2024, 3, 1), QTime(12, 0), Qt::UTC};
};

TEST_F(AppTraceServiceTest, firstLaunchRecordsTheInstall)
{
    CapturedSystemLog log;
    const auto trace = launch("120", "4.5");

    // Keys with nothing to record are left out instead of being stored as zero: launchCount is
    // absent here, yet the service reports 0 for it below.
    const QVariantMap expected{
        {"firstInstallDate", QVariantMap{{"type", "on"}, {"date", now}}},
        {"installDate", now},
        {"prevVersion", "120"},
        {"prevShortVersion", "4.5"},
        {"dontAskForOpinionBeforeDate", now.addSecs(2 * kDay)},
    };
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(stateOnDisk(), expected);
    EXPECT_TRUE(trace->isFirstInstall());
    EXPECT_FALSE(trace->update());
    EXPECT_EQ(trace->launchCount(), 0);
    EXPECT_EQ(trace->firstInstallDate(), EstimatedDate::on(now));

    // One line per stored value.
    ASSERT_EQ(log.lines.size(), 5);
    for (const QString& line : log.lines)
        EXPECT_TRUE(line.startsWith("New Trace : {historyState = {")) << line.toStdString();
    // An opt-out that was never stored is printed as 0, an unset date as nil.
    EXPECT_TRUE(log.lines.last().contains("ratingOptOut = 0; timeOfLastRatingPrompt = nil;"));
}

TEST_F(AppTraceServiceTest, relaunchOfTheSameBuildOnlyClearsTheReleaseNotesFlag)
{
    launch("120");
    const QDateTime postponed = now.addSecs(30 * kDay);
    setState("releaseNotesShown", true);
    setState("dontAskForOpinionBeforeDate", postponed);
    setState("launchCount", 7);
    QVariantMap expected = state();
    expected.insert("releaseNotesShown", false);

    // Ten days on, the postponement is still twenty days ahead, so it must be left alone, and the
    // install date must not move to the new time.
    now = now.addSecs(10 * kDay);
    const auto trace = launch("120");

    EXPECT_EQ(state(), expected);
    EXPECT_EQ(stateOnDisk(), expected);
    // Still true on a relaunch: it does not mean the first launch. It turns false once another
    // build has been launched, as the update test shows.
    EXPECT_TRUE(trace->isFirstInstall());
    EXPECT_FALSE(trace->update());
    EXPECT_EQ(trace->launchCount(), 7);

    // Nothing to change: nothing is written.
    CapturedSystemLog log;
    // The flag is already false by now, so this third launch finds no value that differs.
    launch("120");
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(state(), expected);
}

TEST_F(AppTraceServiceTest, updateResetsThePerVersionState)
{
    const QDateTime firstLaunch = now;
    launch("120", "4.5");
    setState("launchCount", 9);
    setState("pipCount", 4);
    setState("trailerViews", 3);
    setState("didInvite", true);
    setState("releaseNotesShown", true);
    setState("opinionOnCurrentVersion", "isHappy");
    setState("currentVersionRatingDismissedDate", now);
    setState("ratedVersion", "120");

    // Forty days is well past the two days of postponement that the first launch stored.
    now = now.addSecs(40 * kDay);
    CapturedSystemLog log;
    const auto trace = launch("121", "4.6");

    ASSERT_FALSE(log.lines.isEmpty());
    // The update message comes before the lines for the stored values.
    EXPECT_EQ(log.lines.first(), "App updated from 120 to 121");
    EXPECT_EQ(trace->update(), (Update{"120", "121"}));
    EXPECT_FALSE(trace->isFirstInstall());

    // The counters and flags of the old version go back to 0 or false, while its opinion and
    // rating dismissal date are removed outright. Picture-in-picture count, trailer views and
    // rated version carry over. The first install changes from "on" to "before" the same date,
    // because it is not earlier than the old install date.
    const QVariantMap expected{
        {"firstInstallDate", QVariantMap{{"type", "before"}, {"date", firstLaunch}}},
        {"installDate", now},
        {"prevVersion", "121"},
        {"prevShortVersion", "4.6"},
        {"releaseNotesShown", false},
        {"launchCount", 0},
        {"didInvite", false},
        {"pipCount", 4},
        {"trailerViews", 3},
        {"ratedVersion", "120"},
        // The postponement of the first launch had run out: two more days.
        {"dontAskForOpinionBeforeDate", now.addSecs(2 * kDay)},
    };
    EXPECT_EQ(stateOnDisk(), expected);
    EXPECT_EQ(trace->launchCount(), 0);
    EXPECT_EQ(trace->pipCount(), 4);
    EXPECT_EQ(trace->trailerViews(), 3);
    EXPECT_FALSE(trace->opinionOnCurrentVersion());
}

// A stored estimate survives an update only if it lies before the old install date. One that is
// equal, later or unreadable becomes "before" that install date.
TEST_F(AppTraceServiceTest, updateReconcilesTheFirstInstallDateWithTheInstallDate)
{
    const QDateTime installed = now;
    const struct {
        const char* name;
        QVariant stored;
        EstimatedDate expected;
    } cases[] = {
        {"earlier estimate stays", EstimatedDate::on(installed.addSecs(-kDay)).dictionary(),
         EstimatedDate::on(installed.addSecs(-kDay))},
        {"later estimate is bounded", EstimatedDate::on(installed.addSecs(kDay)).dictionary(),
         EstimatedDate::before(installed)},
        {"equal estimate is bounded", EstimatedDate::on(installed).dictionary(), EstimatedDate::before(installed)},
        {"unreadable estimate is bounded", QVariantMap{{"type", "around"}, {"date", installed}},
         EstimatedDate::before(installed)},
    };
    for (const auto& c : cases) {
        defaults->remove("historyState");
        // The previous case moved the clock five days on, so it is set back before the old build
        // is launched.
        now = installed;
        launch("120");
        setState("firstInstallDate", c.stored);
        // The new install date will be five days later than the old one. The expected bound is the
        // old one, so it has to be read before it is overwritten.
        now = installed.addSecs(5 * kDay);
        const auto trace = launch("121");
        EXPECT_EQ(trace->firstInstallDate(), c.expected) << c.name;
    }
}

// An update keeps the later of the stored date and two days from now: 30 days ahead stays 30,
// while 1 day ahead becomes 2. Short version 4.6.2 gives 182 days in both of its cases, even over
// a stored 30.
TEST_F(AppTraceServiceTest, updatePostponesTheOpinionPrompt)
{
    const struct {
        const char* name;
        QString shortVersion;
        std::optional<qint64> storedDaysAhead;
        qint64 expectedDaysAhead;
    } cases[] = {
        {"far postponement stays", "4.6", 30, 30},
        {"near postponement becomes two days", "4.6", 1, 2},
        {"past postponement becomes two days", "4.6", -3, 2},
        {"missing postponement becomes two days", "4.6", std::nullopt, 2},
        {"version 4.6.2 waits half a year", "4.6.2", 30, 182},
        {"version 4.6.2 waits half a year", "4.6.2", std::nullopt, 182},
    };
    for (const auto& c : cases) {
        defaults->remove("historyState");
        // This launch stores a two-day postponement of its own, so the key is then replaced or
        // removed to give the state the case asks for.
        launch("120");
        QVariantMap current = state();
        if (c.storedDaysAhead)
            current.insert("dontAskForOpinionBeforeDate", now.addSecs(*c.storedDaysAhead * kDay));
        else
            current.remove("dontAskForOpinionBeforeDate");
        defaults->set("historyState", current);

        const auto trace = launch("121", c.shortVersion);
        EXPECT_EQ(trace->dontAskForOpinionBeforeDate(), now.addSecs(c.expectedDaysAhead * kDay)) << c.name;
    }
}

TEST_F(AppTraceServiceTest, valuesOfAnotherTypeReadAsAbsent)
{
    // A string where the dictionary belongs counts as no history, so the launch records its
    // version as a first launch would.
    defaults->set("historyState", "not a dictionary");
    auto trace = launch("120");
    EXPECT_EQ(trace->prevVersion(), "120");

    const struct {
        const char* key;
        QVariant value;
    } stored[] = {
        {"launchCount", "7"},        {"didInvite", "yes"},          {"releaseNotesShown", 1.0},
        {"installDate", "yesterday"}, {"firstInstallDate", "2020"}, {"opinionOnCurrentVersion", "isVeryHappy"},
    };
    // These edits come after the launch, so the getters must read the store when called and not
    // values kept from construction.
    for (const auto& s : stored)
        setState(s.key, s.value);
    EXPECT_EQ(trace->launchCount(), 0);
    EXPECT_FALSE(trace->didInvite());
    EXPECT_FALSE(trace->releaseNotesShown());
    EXPECT_FALSE(trace->installDate());
    // Neither stored date can be read here, so the estimate falls back to "before" the present.
    EXPECT_EQ(trace->firstInstallDate(), EstimatedDate::before(now));
    EXPECT_FALSE(trace->opinionOnCurrentVersion());

    setState("opinionOnCurrentVersion", "hasSomeProblem");
    EXPECT_EQ(trace->opinionOnCurrentVersion(), UserOpinion::hasSomeProblem);
}

TEST_F(AppTraceServiceTest, writesGoThroughTheWholeDictionary)
{
    auto trace = launch("120");
    trace->setTraceValue(qint64(3), "pipCount");
    trace->setTraceValue(userOpinionText(UserOpinion::hasSomeIdea), "opinionOnCurrentVersion");
    EXPECT_EQ(stateOnDisk().value("pipCount"), 3);
    EXPECT_EQ(trace->opinionOnCurrentVersion(), UserOpinion::hasSomeIdea);

    // An invalid QVariant removes the key instead of storing a null, and the rest of the
    // dictionary stays.
    trace->setTraceValue(QVariant(), "pipCount");
    EXPECT_FALSE(stateOnDisk().contains("pipCount"));
    EXPECT_EQ(stateOnDisk().value("prevVersion"), "120");

    trace->postponeOpinionRequestForAWeek();
    EXPECT_EQ(trace->dontAskForOpinionBeforeDate(), now.addSecs(7 * kDay));
    // Counted from now and not from the week just set: the result is 365 days, not 372.
    trace->postponeOpinionRequestForAYear();
    EXPECT_EQ(trace->dontAskForOpinionBeforeDate(), now.addSecs(365 * kDay));
}

TEST_F(AppTraceServiceTest, traceDescriptionReadsTheRatingDefaults)
{
    auto trace = launch("120");
    // The two rating values sit beside the history dictionary in the store, not inside it.
    defaults->set("ratingOptOut", true);
    defaults->set("timeOfLastRatingPrompt", now);
    const QVariantMap description = trace->traceDescription();
    EXPECT_EQ(description.value("historyState"), state());
    EXPECT_EQ(description.value("ratingOptOut"), true);
    EXPECT_EQ(description.value("timeOfLastRatingPrompt"), now);
    EXPECT_EQ(trace->timeOfLastRatingPrompt(), now);

    CapturedSystemLog log;
    trace->setTraceValue(true, "didInvite");
    // One value set gives one line, which also prints the rating values: true as 1 and the date in
    // UTC.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].endsWith("ratingOptOut = 1; timeOfLastRatingPrompt = 2024-03-01 12:00:00 +0000; }"))
        << log.lines[0].toStdString();
}

TEST(EstimatedDate, dictionaryForm)
{
    const QDateTime date(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC);
    EXPECT_EQ(EstimatedDate::fromDictionary(EstimatedDate::before(date).dictionary()), EstimatedDate::before(date));
    EXPECT_EQ(EstimatedDate::on(date).dictionary(), (QVariantMap{{"type", "on"}, {"date", date}}));
    // Reading is strict: a type other than the known ones, a date given as text or an absent type
    // yields no estimate at all, not a partly filled one.
    EXPECT_FALSE(EstimatedDate::fromDictionary({{"type", "after"}, {"date", date}}));
    EXPECT_FALSE(EstimatedDate::fromDictionary({{"type", "on"}, {"date", "2023-05-06"}}));
    EXPECT_FALSE(EstimatedDate::fromDictionary({{"date", date}}));
    // Age is in seconds, from the estimated date to the date given.
    EXPECT_EQ(EstimatedDate::on(date).age(date.addSecs(90)), 90);
}

} // namespace
