/*
 * Each test sets up fixture state (stored channels, the history list, the recording coordinator's
 * fields), then builds a service through makeService or refreshes an existing one, and compares
 * the tray menu, icon and shortcuts with what that state calls for. Entries are triggered
 * directly, and their effect is read from the coordinator's list of calls or from the trace
 * service. The service picks up its preferences, channels and trace through the container, while
 * history, termination and activation come in through the environment. State therefore has to be
 * set before the build, or be followed by a refresh or an opening of the menu.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/RecordingAppCoordinator.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

// Dereferences the parse result without a check, so pass only text that Url::fromString accepts.
Url url(const QString& text)
{
    return *Url::fromString(text);
}

// Separators become "---", so one list comparison covers both the order of the entries and the
// grouping between them.
QStringList titles(const QList<QAction*>& items)
{
    QStringList texts;
    for (const QAction* item : items)
        texts << (item->isSeparator() ? QStringLiteral("---") : item->text());
    return texts;
}

// Titles must match exactly, leading spaces included. A missing title records a failure that lists
// what the menu does hold, and the test goes on with a null result.
QAction* entryTitled(const QMenu& menu, const QString& title)
{
    for (QAction* entry : menu.actions()) {
        if (entry->text() == title)
            return entry;
    }
    ADD_FAILURE() << "no entry " << title.toStdString() << " in " << titles(menu.actions()).join(", ").toStdString();
    return nullptr;
}

// An entry without a submenu gives an empty list silently; a missing entry gives one too, but has
// already recorded a failure in entryTitled.
QList<QAction*> submenuEntries(const QMenu& menu, const QString& title)
{
    QAction* item = entryTitled(menu, title);
    return item && item->menu() ? item->menu()->actions() : QList<QAction*>();
}

// Every visit carries the same time, so the order the tests expect among recents is that of the
// history list, not of the dates. The fresh id keeps two visits with equal titles distinct.
HistoryEntry visit(const QString& title, const QString& address)
{
    return {Navigation::site(url(address)), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC), QUuid::createUuid(), title};
}

// The status item on a real channel database, settings file and preferences in a temporary
// folder, with the app coordinator recorded.
class StatusItemServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The factories capture the fixture and read its members when they run, not when they are
        // registered. A test can therefore put another object in preferences before it builds its
        // service.
        container->containerScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        container->containerScope()->define<AppTraceService>([this](di::Resolver&) { return trace; });
        container->containerScope()->define<AppProperties>([](di::Resolver&) {
            const QVariantMap dictionary{{"feedback", QVariantMap{{"email", "feedback@lumivast.com"}, {"subject", "Feedback"}}}};
            return std::make_shared<BaseAppProperties>(dictionary);
        });
    }

    void TearDown() override
    {
        // Preference writes still queued reach the dispatcher before it goes.
        test::runMainQueue();
    }

    // Left empty, whenHistoryRead lets the recents be in the menu as soon as the service is built.
    // A test that passes a function receives the callback itself and decides when the history
    // counts as read.
    std::shared_ptr<BaseStatusItemService> makeService(std::function<void(std::function<void()>)> whenHistoryRead = {})
    {
        StatusItemServiceEnvironment environment;
        environment.resolver = container;
        // The count lets a test prove that building or refreshing the item did not load the
        // history.
        environment.loadHistoryEntries = [this] {
            ++historyReads;
            return history;
        };
        environment.whenHistoryRead = std::move(whenHistoryRead);
        // Recorded in the coordinator's own list, so termination and activation can be checked in
        // order with its other calls, and Quit does not end the test process.
        environment.terminate = [this] { coordinator->calls << "terminate"; };
        environment.activateApplication = [this] { coordinator->calls << "activate"; };
        return std::make_shared<BaseStatusItemService>(coordinator, environment);
    }

    void storeChannels(int count)
    {
        for (const Channel& channel : persistence->getChannels())
            persistence->deleteChannel(channel);
        for (int number = 1; number <= count; ++number)
            persistence->add({QStringLiteral("Channel %1").arg(number), url(QStringLiteral("https://c%1.tv/").arg(number)), std::nullopt});
    }

    // The write is queued, so the main queue runs until the value reads back. Callers look at the
    // item straight afterwards, so the service must have reacted by then. A failed ASSERT leaves
    // only this helper, not the calling test.
    void setHidden(bool hidden)
    {
        BoolPreference(preferences, preference::statusItemHidden).setValue(hidden);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return BoolPreference(preferences, preference::statusItemHidden).value() == hidden; }));
    }

    // Declared first because the settings file and the database take their paths from it; members
    // are destroyed in reverse order, so the folder goes last.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    std::shared_ptr<BaseAppTraceService> trace = std::make_shared<BaseAppTraceService>(defaults);
    std::shared_ptr<test::RecordingAppCoordinator> coordinator = std::make_shared<test::RecordingAppCoordinator>();
    QList<HistoryEntry> history;
    int historyReads = 0;
};

// Each row builds a new service, so this covers the menu as first built; refreshing has its own
// test. The rows pin the limits: 9, 10 and 11 channels all give 9 entries, and 7 visits give 5
// recents.
TEST_F(StatusItemServiceTest, theMenuFollowsChannelsHistoryAndVisibleWindows)
{
    const QString name = platform::Bundle::main().name();
    ASSERT_FALSE(name.isEmpty());
    const struct {
        const char* row;
        int channels;
        int visits;
        bool currentWindow;
        bool anyWindowVisible; // a picture-in-picture window alone counts
        // The space before "Hide" belongs to the title, while "Show" has none. With neither
        // channels nor recents, the first two separators stand next to each other.
        QStringList menu;
        int channelEntries;
        int recentEntries;
    } cases[] = {
        {"nothing stored, nothing shown", 0, 0, false, false,
         {"Show " + name, "---", "---", "Preferences...", "Help", "---", "Quit"}, 0, 0},
        {"nine channels, history, a window", 9, 3, true, true,
         {" Hide " + name, "---", "Channels", "Recents", "---", "Preferences...", "Help", "---", "Quit"}, 9, 3},
        {"ten channels", 10, 0, true, true,
         {" Hide " + name, "---", "Channels", "---", "Preferences...", "Help", "---", "Quit"}, 9, 0},
        {"eleven channels, only a picture-in-picture window", 11, 7, true, true,
         {" Hide " + name, "---", "Channels", "Recents", "---", "Preferences...", "Help", "---", "Quit"}, 9, 5},
        {"history without a current window", 11, 7, false, false,
         {"Show " + name, "---", "Channels", "---", "Preferences...", "Help", "---", "Quit"}, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        storeChannels(c.channels);
        history.clear();
        for (int number = 1; number <= c.visits; ++number)
            history << visit(QStringLiteral("Visit %1").arg(number), QStringLiteral("https://www.netflix.com/title/%1").arg(number));
        // A null site service stands for no current window. The last row has 7 visits and still
        // expects no Recents, because the history alone is not enough.
        coordinator->siteService =
            c.currentWindow ? std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container) : nullptr;
        coordinator->anyWindowVisible = c.anyWindowVisible;

        // Built only after the row's state is in place, since nothing refreshes it before the
        // checks.
        const std::shared_ptr<BaseStatusItemService> service = makeService();
        ASSERT_TRUE(service->statusItem());
        ASSERT_TRUE(service->statusMenu());
        const QMenu& menu = *service->statusMenu();
        EXPECT_EQ(menu.title(), "toto");
        EXPECT_EQ(titles(menu.actions()), c.menu);
        EXPECT_EQ(service->panicMenuItem(), menu.actions().first());
        EXPECT_EQ(service->statusImageName(), c.anyWindowVisible ? "status_icon" : "status_icon_off");
        EXPECT_FALSE(service->statusItem()->icon().isNull());
        EXPECT_EQ(platform::imageAssetName(*service->panicMenuItem()),
                  c.anyWindowVisible ? "hide_application_menu_item_icon" : "show_application_menu_item_icon");

        // Skipped at 0 because looking up an absent title would itself record a failure; the title
        // list above has already shown that the submenu is missing.
        if (c.channelEntries > 0) {
            const QList<QAction*> channels = submenuEntries(menu, "Channels");
            ASSERT_EQ(channels.size(), c.channelEntries); // never " Show All" here
            for (const QAction* entry : channels) {
                // The entry has to carry its channel, as the expected title and shortcut are
                // worked out from it.
                const Channel* channel = platform::representedObject<Channel>(entry);
                ASSERT_TRUE(channel);
                EXPECT_EQ(entry->text(), " " + channel->name);
                // The index counts from 0 and the key from 1: index 0 takes Ctrl+1 and index 8
                // takes Ctrl+9.
                EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(channel->index + 1)));
            }
        }
        if (c.recentEntries > 0) {
            const QList<QAction*> recents = submenuEntries(menu, "Recents");
            ASSERT_EQ(recents.size(), c.recentEntries); // never "See all..." here
            // Recents start at the head of the history list, and each title joins the visit's own
            // title and the site's display name.
            EXPECT_EQ(recents.first()->text(), "Visit 1 - " + SiteIdentifier(SiteIdentifier::netflix).displayName());
            EXPECT_TRUE(platform::representedObject<HistoryEntry>(recents.first()));
        }
    }
}

TEST_F(StatusItemServiceTest, aHistoryStillBeingReadJoinsTheMenuOnceReadAndHoldsNothingUp)
{
    storeChannels(2);
    for (int number = 1; number <= 3; ++number)
        history << visit(QStringLiteral("Visit %1").arg(number), QStringLiteral("https://www.netflix.com/title/%1").arg(number));
    coordinator->siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    coordinator->anyWindowVisible = true;
    std::function<void()> read;

    // Keeps only the latest callback, which is why the one from the build is moved out before the
    // refresh hands over another.
    const std::shared_ptr<BaseStatusItemService> service = makeService([&](std::function<void()> whenRead) { read = whenRead; });
    const QString name = platform::Bundle::main().name();
    // The reference is held across the refresh and both callbacks, so the service has to change
    // this menu in place, not replace it.
    const QMenu& menu = *service->statusMenu();
    // The launch refreshes the item once its windows are up.
    std::function<void()> readAfterTheBuild = std::exchange(read, {});
    service->refreshStatusItem();
    EXPECT_EQ(historyReads, 0) << "the item waited for the history's file";
    EXPECT_EQ(titles(menu.actions()), QStringList({" Hide " + name, "---", "Channels", "---", "Preferences...", "Help", "---", "Quit"}));

    // Both must be set: the build and the refresh each asked to be told when the history is read.
    ASSERT_TRUE(readAfterTheBuild && read);
    // Both callbacks run, the older first, and the menu must still end up with a single Recents
    // entry.
    readAfterTheBuild();
    read();
    EXPECT_EQ(titles(menu.actions()),
              QStringList({" Hide " + name, "---", "Channels", "Recents", "---", "Preferences...", "Help", "---", "Quit"}));
    EXPECT_EQ(submenuEntries(menu, "Recents").size(), 3);
}

TEST_F(StatusItemServiceTest, keysAndTheHelpSubmenuAreAsTheDesktopExpects)
{
    const std::shared_ptr<BaseStatusItemService> service = makeService();
    const QString icons = test::testArtifactsFolder("status-item");
    // QPixmap::save returns false for a null pixmap, so this also checks that the icon yields a
    // picture.
    EXPECT_TRUE(service->statusItem()->icon().pixmap(44).save(QDir(icons).filePath("status_icon_off.png")));
    coordinator->anyWindowVisible = true;
    service->refreshStatusItem();
    EXPECT_TRUE(service->statusItem()->icon().pixmap(44).save(QDir(icons).filePath("status_icon.png")));

    EXPECT_EQ(service->panicMenuItem()->shortcut(), QKeySequence("Ctrl+Meta+H"));
    EXPECT_EQ(entryTitled(*service->statusMenu(), "Quit")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(titles(submenuEntries(*service->statusMenu(), "Help")),
              QStringList({"Report an Issue", "Request a new feature", "Ask A Question"}));
    // The separator sits right behind the panic entry; channels and recents are expected directly
    // after it, at positions 2 and 3.
    EXPECT_EQ(service->statusMenu()->actions().at(1)->objectName(), "hideSeparator");
}

TEST_F(StatusItemServiceTest, refreshesReplaceChannelsAndRecentsRightAfterTheSeparator)
{
    storeChannels(3);
    history << visit("Film", "https://www.netflix.com/title/1");
    coordinator->siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    const std::shared_ptr<BaseStatusItemService> service = makeService();

    storeChannels(5);
    history << visit("Series", "https://www.netflix.com/title/2");
    coordinator->anyWindowVisible = true;
    service->refreshStatusItem();
    // The second refresh has nothing new to show; it would reveal entries that are added again
    // without the old ones being removed.
    service->refreshStatusItem();

    const QMenu& menu = *service->statusMenu();
    EXPECT_EQ(titles(menu.actions()), QStringList({" Hide " + platform::Bundle::main().name(), "---", "Channels", "Recents", "---",
                                                   "Preferences...", "Help", "---", "Quit"}));
    EXPECT_EQ(menu.actions().at(2)->objectName(), "channels");
    EXPECT_EQ(menu.actions().at(3)->objectName(), "recents");
    // Five, not the three of the build nor eight from both: the old submenu is replaced.
    EXPECT_EQ(submenuEntries(menu, "Channels").size(), 5);
    EXPECT_EQ(submenuEntries(menu, "Recents").size(), 2);
    EXPECT_EQ(service->statusImageName(), "status_icon");

    // Without a current window the recents go; without channels the channels go.
    coordinator->siteService.reset();
    storeChannels(0);
    service->refreshStatusItem();
    // The title stays "Hide" because anyWindowVisible is still true. Both visits are still in the
    // history, so Recents goes only because the site service is gone.
    EXPECT_EQ(titles(menu.actions()).mid(0, 3), QStringList({" Hide " + platform::Bundle::main().name(), "---", "---"}));
}

// A visit made after the last refresh was missing until the next start.
TEST_F(StatusItemServiceTest, theRecentsFollowTheHistoryEachTimeTheMenuOpens)
{
    coordinator->siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    const std::shared_ptr<BaseStatusItemService> service = makeService();
    QMenu& menu = *service->statusMenu();
    ASSERT_FALSE(titles(menu.actions()).contains("Recents")) << "no history yet";

    const QString netflix = " - " + SiteIdentifier(SiteIdentifier::netflix).displayName();
    struct Step {
        const char* what;
        QList<HistoryEntry> history;
        QStringList recents;
    };
    // The steps share one service, so each starts from the menu the previous one left; the last
    // must take away the Recents that the second showed.
    const Step steps[] = {
        {"a first visit", {visit("Film", "https://www.netflix.com/title/1")}, {"Film" + netflix}},
        {"a newer one", {visit("Series", "https://www.netflix.com/title/2"), visit("Film", "https://www.netflix.com/title/1")},
         {"Series" + netflix, "Film" + netflix}},
        {"history cleared", {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        history = step.history;
        // Opening the menu is the only prompt the service gets here, as no step calls
        // refreshStatusItem. QMenu emits aboutToShow before it appears.
        menu.popup(QPoint(0, 0));
        // Counted instead of merely looked for, so that a second Recents left by an earlier
        // opening would fail.
        const qsizetype entries = titles(menu.actions()).count("Recents");
        EXPECT_EQ(entries, step.recents.isEmpty() ? 0 : 1);
        if (entries == 1) {
            EXPECT_EQ(titles(submenuEntries(menu, "Recents")), step.recents);
        }
        // Closed so that the next step's popup is a new opening.
        menu.hide();
    }
}

TEST_F(StatusItemServiceTest, theHiddenPreferenceRemovesAndRebuildsTheItem)
{
    // The setting is written before a new preferences object is made over it, so the service finds
    // the item hidden from the start.
    defaults.set("preferences", QVariantMap{{"statusItemHidden", true}});
    preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    storeChannels(2);

    const std::shared_ptr<BaseStatusItemService> service = makeService();
    EXPECT_FALSE(service->statusItem());
    EXPECT_FALSE(service->statusMenu());
    // A refresh must not bring back an item that the preference hides.
    service->refreshStatusItem();
    EXPECT_FALSE(service->statusItem());

    setHidden(false);
    ASSERT_TRUE(service->statusItem());
    const QStringList built = titles(service->statusMenu()->actions());
    // The eight are Show, a separator, Channels, a separator, Preferences..., Help, a separator
    // and Quit; there is no Recents, as no visit was made.
    EXPECT_EQ(built.size(), 8);
    EXPECT_TRUE(built.contains("Channels"));

    setHidden(true);
    EXPECT_FALSE(service->statusItem());

    // Built anew, with one set of entries, not added to the old menu.
    setHidden(false);
    ASSERT_TRUE(service->statusItem());
    EXPECT_EQ(titles(service->statusMenu()->actions()), built);
    // The rebuilt item must open the new menu, not keep a link to the one that was removed.
    EXPECT_EQ(service->statusItem()->contextMenu(), service->statusMenu());
}

TEST_F(StatusItemServiceTest, entriesAskTheAppCoordinatorOrTheTerminationPath)
{
    storeChannels(2);
    history << visit("Film", "https://www.netflix.com/title/1");
    coordinator->siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    const std::shared_ptr<BaseStatusItemService> service = makeService();
    const QMenu& menu = *service->statusMenu();

    service->panicMenuItem()->trigger();
    // No explicit refresh follows, yet the next trigger has to hide: the entry must go by the
    // windows visible at the click, not by those at the build.
    coordinator->anyWindowVisible = true;
    service->panicMenuItem()->trigger();
    submenuEntries(menu, "Channels").at(1)->trigger();
    submenuEntries(menu, "Recents").at(0)->trigger();
    entryTitled(menu, "Preferences...")->trigger();
    entryTitled(menu, "Quit")->trigger();

    // Showing makes two calls, with activation first, and hiding makes one. The space in "(
    // Channel 2)" comes from the entry's title.
    EXPECT_EQ(coordinator->calls,
              QStringList({"activate", "showAllWindows", "hideAllWindows", "handleChannelSelection( Channel 2)",
                           "handleRecentSelection(Film - " + SiteIdentifier(SiteIdentifier::netflix).displayName() + ")",
                           "showGlobalPreferences(general)", "terminate"}));
}

TEST_F(StatusItemServiceTest, feedbackEntriesStoreTheOpinionWithoutAWindowToOpenTheMail)
{
    const std::shared_ptr<BaseStatusItemService> service = makeService();
    // Neighbouring rows expect different opinions, so from the second row on, an entry that stores
    // nothing would leave the previous value and fail.
    const struct {
        const char* entry;
        UserOpinion opinion;
    } cases[] = {
        {"Request a new feature", UserOpinion::hasSomeFeatureRequest},
        {"Report an Issue", UserOpinion::hasSomeProblem},
        {"Request a new feature", UserOpinion::hasSomeFeatureRequest},
        {"Ask A Question", UserOpinion::hasSomeProblem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The title is turned into a position in the Help submenu, so this list must keep the same
        // order as the submenu.
        submenuEntries(*service->statusMenu(), "Help").at(QStringList({"Report an Issue", "Request a new feature", "Ask A Question"})
                                                              .indexOf(c.entry))
            ->trigger();
        EXPECT_EQ(trace->opinionOnCurrentVersion(), c.opinion);
    }
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST_F(StatusItemServiceTest, entriesOfAReleasedServiceDoNothing)
{
    storeChannels(1);
    std::shared_ptr<BaseStatusItemService> service = makeService();
    QPointer<QAction> quit = entryTitled(*service->statusMenu(), "Quit");
    // The menu outlives the service until the event loop deletes it.
    service.reset();
    // QPointer turns null if the action is deleted along with the service, so the test holds
    // whether the menu is already gone or still waiting for the event loop.
    if (quit)
        quit->trigger();
    // A Quit that still worked would have recorded "terminate" here.
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

} // namespace
