/*
 * Exercises the history screen's model and the function that sorts visits into titled days. The
 * grouping function is called directly with a fixed moment and locale, while the model is built on
 * the fixture's settings file and works with the real clock. The model reads the store when it is
 * made and from then on changes its own sections, telling the screen through refresh and
 * sectionToReload() what to redraw. Deletions must reach both the sections and the store, so the
 * tests check the two separately.
 */
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"

#include "UserItemsFixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace lumivast;
using test::Visit;

namespace {

// The day grouping follows the local calendar: pin it, so that a late run near midnight in
// another zone tells the same days.
class FixedTimeZone {
public:
    // Changing the variable is not enough: tzset() makes the C library read it again, and the same
    // is needed after restoring it.
    FixedTimeZone()
    {
        // A null result means TZ was not set, which is kept apart from an empty value so that the
        // destructor can unset it again.
        if (const char* zone = std::getenv("TZ"))
            m_previous = zone;
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    ~FixedTimeZone()
    {
        if (m_previous)
            qputenv("TZ", *m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Holds a copy of the text, because the pointer from getenv() may no longer be valid once the
    // variable is overwritten.
    std::optional<QByteArray> m_previous;
};

QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    // The result is in local time, so a FixedTimeZone must already be in place when this is called
    // for the expected days to hold.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

QStringList titlesOf(const QList<RecentHistorySection>& sections)
{
    QStringList titles;
    for (const RecentHistorySection& section : sections)
        titles << section.title;
    return titles;
}

// Gives one list of hosts per section, so a single comparison covers both the grouping and the
// order inside a day. A section without entries yields an empty list rather than vanishing.
QList<QStringList> addressesOf(const QList<RecentHistorySection>& sections)
{
    QList<QStringList> days;
    for (const RecentHistorySection& section : sections) {
        QStringList addresses;
        for (const HistoryEntry& entry : section.entries)
            addresses << entry.navigation.url()->host().value_or(QString());
        days << addresses;
    }
    return days;
}

// Each call makes a new identifier, so two visits to one host are still different entries. A
// missing date is allowed and stands for an undated visit.
HistoryEntry visit(const QString& host, std::optional<QDateTime> date)
{
    return HistoryEntry{Navigation::site(platform::Url::fromString("https://" + host + "/").value()), std::move(date),
                        QUuid::createUuid(), QString()};
}

class RecentsModelTest : public test::UserItemsFixture {
protected:
    // The callback counts refreshes on the fixture, which lets a test tell one redraw from two or
    // from none.
    std::shared_ptr<RecentsViewControllerViewModel> makeModel()
    {
        auto model = std::make_shared<RecentsViewControllerViewModel>(navigation, container);
        model->refresh = [this] { ++refreshes; };
        return model;
    }

    // As a member it is in force before SetUp and the test body run, and the former zone returns
    // after each test.
    FixedTimeZone zone;
    int refreshes = 0;
};

} // namespace

// Days are calendar days, not spans of 24 hours: 23:59 on the 13th is less than eleven hours
// before the fixed now, yet it belongs to yesterday. The two visits at 20:00 must keep their
// stored order, so the sort has to be stable.
TEST(RecentHistorySections, groupsByLocalDayNewestFirstWithTodayAndYesterdayNamed)
{
    FixedTimeZone zone;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // An undated visit is placed at this moment, 10:30, which puts it after the visit of 22:00 and
    // before the one of 9:00. The visit at 22:00 lies in the future and still counts as today.
    const QDateTime now = local(2026, 12, 14, 10, 30);
    const struct {
        const char* name;
        QList<HistoryEntry> entries;
        QStringList titles;
        QList<QStringList> days;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"today, yesterday and an older day, stored out of order",
         {visit("b.example", local(2026, 12, 13, 23, 59)), visit("a.example", local(2026, 12, 14, 0, 1)),
          visit("c.example", local(2026, 11, 2, 12))},
         {"Today - Monday, December 14, 2026", "Yesterday - Sunday, December 13, 2026", "Monday, November 2, 2026"},
         {{"a.example"}, {"b.example"}, {"c.example"}}},
        {"inside a day newest first; equal dates keep the stored order",
         {visit("early.example", local(2026, 12, 10, 8)), visit("first.example", local(2026, 12, 10, 20)),
          visit("late.example", local(2026, 12, 10, 21)), visit("second.example", local(2026, 12, 10, 20))},
         {"Thursday, December 10, 2026"},
         {{"late.example", "first.example", "second.example", "early.example"}}},
        {"an entry without a date is today's and sorts as now",
         {visit("morning.example", local(2026, 12, 14, 9)), visit("undated.example", std::nullopt),
          visit("tonight.example", local(2026, 12, 14, 22))},
         {"Today - Monday, December 14, 2026"},
         {{"tonight.example", "undated.example", "morning.example"}}},
        // 23:30 UTC on the 13th is already the 14th in the pinned zone.
        {"the day is the local one, not the stored zone's",
         {visit("utc.example", QDateTime(QDate(2026, 12, 13), QTime(23, 30), Qt::UTC))},
         {"Today - Monday, December 14, 2026"},
         {{"utc.example"}}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QList<RecentHistorySection> sections = recentHistorySections(row.entries, now, english);
        EXPECT_EQ(titlesOf(sections), row.titles);
        EXPECT_EQ(addressesOf(sections), row.days);
    }
}

// The locale decides only the order and punctuation of the date, while the names of days and
// months stay English. That keeps them in one language with the fixed words "Today" and
// "Yesterday".
TEST(RecentHistorySections, headersAreInEnglishWrittenAsTheLocalesRegionWritesIt)
{
    FixedTimeZone zone;
    const QDateTime now = local(2026, 12, 16, 10, 30);
    // One visit for each kind of header: today, yesterday, and a plain date without a leading
    // word.
    const QList<HistoryEntry> threeDays{visit("today.example", now), visit("yesterday.example", local(2026, 12, 15, 9)),
                                        visit("older.example", local(2026, 11, 2, 12))};
    const struct {
        const char* locale;
        QStringList titles;
    } cases[] = {
        {"en_US", {"Today - Wednesday, December 16, 2026", "Yesterday - Tuesday, December 15, 2026", "Monday, November 2, 2026"}},
        {"en_GB", {"Today - Wednesday, 16 December 2026", "Yesterday - Tuesday, 15 December 2026", "Monday, 2 November 2026"}},
        // Not "Today - Mittwoch, 16. Dezember 2026": one language, the day before the month as there.
        {"de_DE", {"Today - Wednesday, 16 December 2026", "Yesterday - Tuesday, 15 December 2026", "Monday, 2 November 2026"}},
        // Neither Hebrew words nor a right-to-left run inside an English header.
        {"he_IL", {"Today - Wednesday, 16 December 2026", "Yesterday - Tuesday, 15 December 2026", "Monday, 2 November 2026"}},
        {"ar_EG", {"Today - Wednesday, 16 December 2026", "Yesterday - Tuesday, 15 December 2026", "Monday, 2 November 2026"}},
        {"en_IN", {"Today - Wednesday, 16 December, 2026", "Yesterday - Tuesday, 15 December, 2026", "Monday, 2 November, 2026"}},
        // A region English has no form of keeps the international one, not the United States' month first.
        {"fr_FR", {"Today - Wednesday, 16 December 2026", "Yesterday - Tuesday, 15 December 2026", "Monday, 2 November 2026"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(titlesOf(recentHistorySections(threeDays, now, QLocale(QString::fromLatin1(row.locale)))), row.titles);
    }
}

// A model takes its copy of the history when it is made. Without stored visits it reports the
// empty state and has no sections, rather than one empty day.
TEST_F(RecentsModelTest, readsTheStoredHistoryOnceAndIsEmptyWithoutIt)
{
    auto empty = makeModel();
    EXPECT_EQ(empty->recentHistoryState().value(), RecentHistoryState::empty);
    EXPECT_TRUE(empty->sections().isEmpty());

    // The model compares with the real clock, so the visits are dated relative to it, and only the
    // start of a title can be expected.
    const QDateTime now = QDateTime::currentDateTime();
    storeHistory({{"https://a.example/", now, "A"}, {"https://b.example/", now.addDays(-1), ""}, {"https://c.example/", now.addDays(-9), ""}});
    auto model = makeModel();
    EXPECT_EQ(model->recentHistoryState().value(), RecentHistoryState::loaded);
    ASSERT_EQ(model->sections().size(), 3);
    EXPECT_TRUE(model->sections()[0].title.startsWith("Today - "));
    EXPECT_TRUE(model->sections()[1].title.startsWith("Yesterday - "));

    // A visit recorded later shows only on a screen made afterwards.
    BaseSiteService::addToHistory(platform::Url::fromString("https://d.example/").value(), defaults, *container);
    // The earlier model keeps its three entries although the store now holds four; only the model
    // made afterwards sees them all.
    EXPECT_EQ(model->historyEntries().size(), 3);
    EXPECT_EQ(makeModel()->historyEntries().size(), 4);
}

// An emptied day stays as a section so that the indexes of the other days do not shift, and the
// screen can reload just the section it is told about.
TEST_F(RecentsModelTest, deletingLeavesTheDayWithItsHeaderAndReloadsThatDayAlone)
{
    const QDateTime now = QDateTime::currentDateTime();
    // c is a minute older than b, so it comes after it and is the entry at index 1 that is deleted
    // later.
    storeHistory({{"https://a.example/", now, ""}, {"https://b.example/", now.addDays(-1), ""}, {"https://c.example/", now.addDays(-1).addSecs(-60), ""}});
    auto model = makeModel();
    // No value means that no single section is singled out, as is the case before any deletion.
    EXPECT_FALSE(model->sectionToReload());

    model->removeHistoryEntry(model->sections()[0].entries[0]);
    EXPECT_EQ(refreshes, 1) << "the store's notice refreshes once";
    EXPECT_EQ(model->sectionToReload(), 0);
    ASSERT_EQ(model->sections().size(), 2) << "an emptied day keeps its header";
    EXPECT_TRUE(model->sections()[0].entries.isEmpty());
    EXPECT_EQ(model->recentHistoryState().value(), RecentHistoryState::loaded);
    EXPECT_EQ(storedAddresses(), (QStringList{"https://b.example/", "https://c.example/"}));

    // Yesterday is still section 1 because the emptied today remains in front of it.
    model->removeHistoryEntry(model->sections()[1].entries[1]);
    EXPECT_EQ(model->sectionToReload(), 1);
    EXPECT_EQ(storedAddresses(), QStringList{"https://b.example/"});

    // Gone from the store already (another window deleted it): no notice comes, and the row
    // must still leave the grid.
    const HistoryEntry stale = model->sections()[1].entries[0];
    site->clearHistory();
    // Reset after the store was cleared, so that only the removal below is counted.
    refreshes = 0;
    model->removeHistoryEntry(stale);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(model->sections()[1].entries.isEmpty());
    EXPECT_EQ(model->recentHistoryState().value(), RecentHistoryState::loaded) << "deletions never end the loaded state";
}

// Clearing must also undo what an earlier deletion left behind.
TEST_F(RecentsModelTest, clearAllEmptiesTheScreenAndTheStoreAndReloadsEverything)
{
    storeHistory({{"https://a.example/", QDateTime::currentDateTime(), ""}});
    auto model = makeModel();
    // Leaves section 0 marked for reload, so the check for no value below shows that clearing
    // resets the mark.
    model->removeHistoryEntry(model->sections()[0].entries[0]);
    // Written to the settings behind the model's back: the screen has never shown b, but clearing
    // must remove it from the store as well.
    storeHistory({{"https://b.example/", QDateTime::currentDateTime(), ""}});

    refreshes = 0;
    model->clearAllHistory();
    EXPECT_EQ(model->recentHistoryState().value(), RecentHistoryState::empty);
    EXPECT_TRUE(model->sections().isEmpty());
    EXPECT_FALSE(model->sectionToReload()) << "everything reloads";
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(storedAddresses().isEmpty());
}

// A container with nothing registered must lead to an empty screen, not a failure. The settings do
// hold a visit, so the empty state shows that the model reads history only through the service.
TEST_F(RecentsModelTest, withoutASiteServiceNothingIsReadOrStored)
{
    auto bare = std::make_shared<di::Container>([](const std::string&) {});
    storeHistory({{"https://a.example/", QDateTime::currentDateTime(), ""}});
    // No refresh callback is set on this model, so clearing also has to cope without one.
    RecentsViewControllerViewModel model(navigation, bare);
    EXPECT_EQ(model.recentHistoryState().value(), RecentHistoryState::empty);
    model.clearAllHistory();
    EXPECT_EQ(storedAddresses(), QStringList{"https://a.example/"});
}

TEST_F(RecentsModelTest, openingRequestsTheEntrysNavigationOnTheWindow)
{
    storeHistory({{"https://a.example/watch", QDateTime::currentDateTime(), ""}});
    auto model = makeModel();
    // Row 1 is just past the single entry. The call must return false and leave the window without
    // a requested navigation, which is checked before the valid row is opened.
    EXPECT_FALSE(model->openEntry(0, 1));
    EXPECT_FALSE(navigation->requestedNavigation());
    EXPECT_TRUE(model->openEntry(0, 0));
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://a.example/watch");
}

// A row does not delete by itself but passes the request to its delegate, here the screen's model.
// Having the container is not enough, as the first removeFromHistory() shows.
TEST_F(RecentsModelTest, aRowShowsTheTitleElseTheAddressAndDeletesThroughTheScreen)
{
    const struct {
        const char* name;
        Visit visit;
        QString detail;
    } cases[] = {
        {"titled", {"https://a.example/x", QDateTime::currentDateTime(), "A title"}, "A title"},
        {"untitled", {"https://a.example/x", QDateTime::currentDateTime(), ""}, "https://a.example/x"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        storeHistory({row.visit});
        auto model = makeModel();
        RecentsCollectionViewModel cell(model->sections()[0].entries[0], container);
        EXPECT_EQ(cell.detailText(), row.detail);
        cell.removeFromHistory();
        EXPECT_EQ(storedAddresses().size(), 1) << "without a delegate nothing is deleted";
        // Only a weak reference is handed over, so the local model pointer has to stay alive until
        // the second removal.
        cell.setDelegate(model->weakReference());
        cell.removeFromHistory();
        EXPECT_TRUE(storedAddresses().isEmpty());
    }
}
