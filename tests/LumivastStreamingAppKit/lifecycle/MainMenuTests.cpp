/*
 * Tests the main menu of the framework's delegate on its own, with a recording app coordinator and
 * a recording analytics helper in place of real windows and reporting. The fixture launches the
 * delegate as far as will-finish, gives it the coordinator and builds the menus; a test then sets
 * flags on the coordinator, opens menus or triggers entries, and compares the recorded calls.
 * Entry state is refreshed when a menu opens or a shortcut is pressed. Preferences and some
 * history values are written later on the main queue, so those checks wait for them. The last test
 * pins the Touch Bar identifier texts.
 */
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"

#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewWindowController.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/widgets/TouchBarItemIdentifiers.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include "support/EventLoop.h"
#include "support/RecordingAppCoordinator.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace lumivast;

namespace {

// Keeps each cached event as category and action joined by a slash, so "ux" with "SUPPORT_Page"
// becomes "ux/SUPPORT_Page". The remaining arguments are dropped and the other reports ignored.
class RecordingAnalyticsHelper : public AnalyticsHelper {
public:
    void recordScreenWithName(const QString&) override {}
    void recordCachedEventWithCategory(const QString& category, const QString& action, const QString&, qint64) override
    {
        events << category + QStringLiteral("/") + action;
    }
    void beginPeriodicReportingWithAccount(const QString&, const QString&, const QString&) override {}
    void handleApplicationWillClose() override {}

    // In the order recorded; tests compare the whole list, so an extra event fails too.
    QStringList events;
};

// The framework's delegate on a temporary settings file, a container and dispatcher of its own,
// with the services its menu actions use and a recording app coordinator; the menus are built
// into a main menu of the test's.
class MainMenuTest : public testing::Test {
protected:
    // Declared before the members that keep files in it: it must exist when defaults is
    // initialized, and it is destroyed after them.
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
    // The callback ignores the strings it is given, so the container stays quiet during the tests.
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    Dispatcher dispatcher;
    // Shared with the delegate; tests set its flags and read back the calls, viewer commands and
    // sheets it collects.
    std::shared_ptr<test::RecordingAppCoordinator> coordinator = std::make_shared<test::RecordingAppCoordinator>();
    std::shared_ptr<RecordingAnalyticsHelper> analytics = std::make_shared<RecordingAnalyticsHelper>();
    std::unique_ptr<BaseAppDelegate> delegate;
    // Declared after the delegate and so destroyed before it, because its entries run the
    // delegate's actions.
    MainMenu mainMenu;
    // Whether the desktop has a tray, as the delegate asks each time.
    bool trayAvailable = true;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // settings folder.
        ASSERT_TRUE(folder.isValid());
        // The helper is one instance for the whole process. It is installed before the delegate
        // exists and taken out again in TearDown, so that one test's events do not end up in
        // another's list.
        AnalyticsHelper::setSharedInstance(analytics);
        BaseAppDelegate::Dependencies dependencies;
        dependencies.container = container;
        dependencies.userDefaults = defaults.get();
        dependencies.dispatcher = &dispatcher;
        dependencies.databasePath = folder.filePath("default.realm");
        // Captures this rather than the flag's value, so a test can take the tray away and bring
        // it back after the delegate has been made.
        dependencies.trayAvailable = [this] { return trayAvailable; };
        delegate = std::make_unique<CoordinatedDelegate>(std::move(dependencies));
        // Only the will-finish step of launching is run. A test that needs something from
        // did-finish defines it in the container itself, as the What's New test does.
        delegate->applicationWillFinishLaunching({});
        // The cast holds because SetUp has just created exactly this type; the member is declared
        // with the base type.
        static_cast<CoordinatedDelegate&>(*delegate).setMenuAppCoordinator(coordinator);
        MainMenuBuilder::build(mainMenu, *delegate);
    }

    void TearDown() override
    {
        mainMenu.removeAllMenus();
        // Carries out pending deleteLater calls while the delegate and coordinator are still
        // alive, rather than leaving them to an event loop in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AnalyticsHelper::setSharedInstance(nullptr);
    }

    // Gives the app its feedback mail, store and support page data. It is a separate step because
    // some tests check what happens without it.
    void defineAppProperties()
    {
        const QVariantMap properties{
            {"feedback", QVariantMap{{"email", "help@example.com"}, {"subject", "Lumivast"}}},
            {"itcID", "123456"},
            {"support", QVariantMap{{"pageUrl", "http://127.0.0.1:9/support"}}},
        };
        // The lambda copies the map, since the container may run it after this function's local
        // variable is gone.
        container->containerScope()->define<AppProperties>(
            [properties](di::Resolver&) { return std::make_shared<BaseAppProperties>(properties); });
    }

    // Looks among the menu's direct items by title without the mnemonic marker; the ellipsis is
    // part of the title and has to match. A missing menu and a missing entry are reported with
    // different messages, and both give null.
    QAction* entry(const QString& menuTitle, const QString& title) const
    {
        QMenu* menu = mainMenu.menu(menuTitle);
        if (!menu) {
            ADD_FAILURE() << "no menu " << menuTitle.toStdString();
            return nullptr;
        }
        for (QAction* item : menu->actions()) {
            if (platform::withoutMnemonic(item->text()) == title)
                return item;
        }
        ADD_FAILURE() << "no entry " << title.toStdString() << " in " << menuTitle.toStdString();
        return nullptr;
    }

    // The menu shows, as the user opens it, and closes again.
    void open(const QString& menuTitle)
    {
        QMenu* menu = mainMenu.menu(menuTitle);
        ASSERT_NE(menu, nullptr);
        // popup returns at once, unlike exec, so the test goes on with entries refreshed by the
        // showing.
        menu->popup(QPoint(10, 10));
        menu->hide();
    }

    // Reads one key of the stored history state. When the dictionary or the key is missing the
    // result is an invalid QVariant, which lets a test tell "never written" from false.
    QVariant trace(const QString& key) const
    {
        return defaults->dictionary(QStringLiteral("historyState")).value_or(QVariantMap()).value(key);
    }

private:
    // Makes the coordinator setter callable from the fixture. It can be used in SetUp although it
    // is declared further down, because member function bodies are compiled against the complete
    // class.
    class CoordinatedDelegate : public BaseAppDelegate {
    public:
        using BaseAppDelegate::BaseAppDelegate;
        using BaseAppDelegate::setMenuAppCoordinator;
    };
};

// Strips the mnemonic markers, so that tests of names and order do not depend on which letters are
// marked.
QStringList titles(const QList<QMenu*>& menus)
{
    QStringList texts;
    for (const QMenu* menu : menus)
        texts << platform::withoutMnemonic(menu->title());
    return texts;
}

} // namespace

TEST_F(MainMenuTest, theMenusCarryTheTaggedEntriesAndTheDelegatesEntries)
{
    // The order counts too, since the lists are compared element by element.
    EXPECT_EQ(titles(mainMenu.menus()),
              QStringList({"Lumivast Streaming", "File", "View", "History", "Channels", "Window", "Help"}));

    struct Row {
        const char* menu;
        const char* title;
        int tag;
        const char* shortcut;
    };
    const Row rows[] = {
        {"File", "New Window", MainMenuTag::none, "Ctrl+N"},
        {"File", "New Tab", MainMenuTag::none, "Ctrl+T"},
        {"File", "Open Location…", MainMenuTag::openLocation, "Ctrl+L"},
        {"File", "Open File…", MainMenuTag::none, "Ctrl+O"},
        {"File", "My Videos…", MainMenuTag::none, "Ctrl+Shift+O"},
        {"File", "Close Window", MainMenuTag::none, "Ctrl+W"},
        {"View", "Reload Page", MainMenuTag::none, "Ctrl+R"},
        {"View", "Jump Forward 30 Seconds", MainMenuTag::jumpForward, ""},
        {"View", "Jump Back 10 Seconds", MainMenuTag::jumpBackward, ""},
        {"View", "Faster", MainMenuTag::increaseSpeed, ""},
        {"View", "Slower", MainMenuTag::decreaseSpeed, ""},
        {"View", "Normal Speed", MainMenuTag::defaultSpeed, ""},
        {"History", "Forward", MainMenuTag::forward, "Alt+Right"},
        {"History", "Back", MainMenuTag::back, "Alt+Left"},
        {"Lumivast Streaming", "Hide Lumivast Streaming", MainMenuTag::showHide, ""},
        {"Lumivast Streaming", "Preferences…", MainMenuTag::none, "Ctrl+,"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        QAction* item = entry(row.menu, row.title);
        ASSERT_NE(item, nullptr);
        // The tag is what validation goes by, so an entry with the wrong one would be enabled,
        // disabled or hidden by another entry's rule.
        EXPECT_EQ(menuItemTag(*item), row.tag);
        // toString uses Qt's portable text by default, so the expected shortcuts do not depend on
        // how the platform displays them.
        EXPECT_EQ(item->shortcut().toString(), QString::fromUtf8(row.shortcut));
    }

    // The actions object changes these entries later through its own pointers. Equal titles would
    // not be enough: they have to be the same QAction objects that sit in the menus.
    EXPECT_EQ(delegate->mainMenuActions().openLocationMenuItem, entry("File", "Open Location…"));
    EXPECT_EQ(delegate->mainMenuActions().backNavigationMenuItem, entry("History", "Back"));
    EXPECT_EQ(delegate->mainMenuActions().forwardNavigationMenuitem, entry("History", "Forward"));
    EXPECT_EQ(delegate->mainMenuActions().showHideMenuItem, entry("Lumivast Streaming", "Hide Lumivast Streaming"));
    EXPECT_EQ(delegate->mainMenuActions().toggleStatusItemMenuItem, entry("Lumivast Streaming", "Show Status Item"));
    EXPECT_EQ(delegate->mainMenuActions().toggleFullScreenMenuItem, entry("View", "Toggle Full Screen"));
    ASSERT_TRUE(delegate->mainMenuActions().shareMenuItem);
    // The submenu is there from the start, before any app properties are defined.
    EXPECT_NE(delegate->mainMenuActions().shareMenuItem->menu(), nullptr);
    EXPECT_TRUE(mainMenu.menu("Channels")->actions().isEmpty());
}

TEST_F(MainMenuTest, entriesReachTheAppCoordinatorAndTheCurrentPage)
{
    struct Row {
        const char* menu;
        const char* title;
        // What the coordinator records, in order; an empty list means that the entry must not
        // reach it.
        QStringList calls;
        // What the current page's viewer gets.
        QList<ContentViewerCommand> commands = {};
    };
    // Builds the text the recording coordinator logs for a navigation, with the action's integer
    // value in it, so the rows do not repeat the numbers.
    const auto navigation = [](WebNavigationAction action) {
        return QStringList{QStringLiteral("handleNavigation(%1)").arg(int(action))};
    };
    const Row rows[] = {
        {"File", "New Window", {"openNewWindow(newWindow)"}},
        {"File", "New Tab", {"openNewWindow(tab)"}},
        {"View", "Jump Forward 30 Seconds", {}, {ContentViewerCommand::relativeJump(30.0)}},
        {"View", "Jump Back 10 Seconds", {}, {ContentViewerCommand::relativeJump(-10.0)}},
        // The viewer plays at 1.0.
        {"View", "Faster", {}, {ContentViewerCommand::playbackRate(1.2F)}},
        {"View", "Slower", {}, {ContentViewerCommand::playbackRate(0.8F)}},
        {"View", "Normal Speed", {}, {ContentViewerCommand::playbackRate(1.0F)}},
        {"View", "Reload Page", navigation(WebNavigationAction::reload)},
        {"History", "Back", navigation(WebNavigationAction::back)},
        {"History", "Forward", navigation(WebNavigationAction::forward)},
        {"Lumivast Streaming", "Preferences…", {"showGlobalPreferences(general)"}},
        {"Help", "Welcome Tour", {"showOnBoarding"}},
        // With no main window, the window's own commands find nothing to act on.
        {"File", "Open Location…", {}},
        {"File", "Open File…", {}},
        {"File", "My Videos…", {}},
        {"File", "Close Window", {}},
        {"View", "Toggle Full Screen", {}},
        {"Lumivast Streaming", "Clear Data…", {}},
    };
    // Comes before the loop because Faster and Slower work from the reported rate. The viewer only
    // records commands and keeps reporting 1.0, which is why Slower expects 0.8 although Faster
    // has just asked for 1.2.
    coordinator->viewer.report(ContentViewerVideoState::playing(1.0F));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Both records are emptied so that each row is judged by its own trigger alone.
        coordinator->calls.clear();
        coordinator->viewer.commands.clear();
        QAction* item = entry(row.menu, row.title);
        ASSERT_NE(item, nullptr);
        item->trigger();
        // Both lists are checked for each row, so an entry meant for the coordinator must also
        // send the viewer nothing, and the other way round.
        EXPECT_EQ(coordinator->calls, row.calls);
        EXPECT_EQ(coordinator->viewer.commands, row.commands);
    }

    // Without a current page the page's entries do nothing.
    coordinator->page = nullptr;
    for (const char* title : {"Back", "Forward"}) {
        SCOPED_TRACE(title);
        coordinator->calls.clear();
        entry("History", title)->trigger();
        EXPECT_TRUE(coordinator->calls.isEmpty());
    }

    coordinator->calls.clear();
    // Called directly, without an entry, and expected to end in the same call as New Tab.
    delegate->mainMenuActions().newWindowForTab();
    EXPECT_EQ(coordinator->calls, QStringList({"openNewWindow(tab)"}));
}

TEST_F(MainMenuTest, showHideFollowsWhatIsVisibleAndTheMainWindowActionWhatItsEntryShowed)
{
    QAction* showHide = entry("Lumivast Streaming", "Hide Lumivast Streaming");
    ASSERT_TRUE(showHide);

    // The trigger looks at whether any window is visible, so only this flag changes between the
    // two calls: true gives hideAllWindows and false gives showAllWindows. The entry's title goes
    // by main windows alone, as the validation test shows.
    coordinator->anyWindowVisible = true;
    showHide->trigger();
    coordinator->anyWindowVisible = false;
    showHide->trigger();
    EXPECT_EQ(coordinator->calls, QStringList({"hideAllWindows", "showAllWindows"}));

    // The delegate's main-window action reads the state its entry showed.
    QAction mainWindow;
    // An action that is not checkable answers false to isChecked, so without this the first call
    // would be read as unchecked.
    mainWindow.setCheckable(true);
    coordinator->calls.clear();
    mainWindow.setChecked(true);
    delegate->mainMenuActions().mainWindowMenuAction(&mainWindow);
    EXPECT_EQ(coordinator->calls, QStringList({"hideAllWindows"}));
    coordinator->calls.clear();
    mainWindow.setChecked(false);
    delegate->mainMenuActions().mainWindowMenuAction(&mainWindow);
    // Showing the windows also refreshes the status item, after the windows; hiding them above
    // does not.
    EXPECT_EQ(coordinator->calls, QStringList({"showAllWindows", "refreshStatusItem"}));
}

TEST_F(MainMenuTest, everyTitleAndEntryHasAMnemonicNoOtherOfItsMenuHas)
{
    // The Share submenu holds the sharing services of the desktop, named by them.
    defineAppProperties();
    // Has to follow defineAppProperties: without a page the rebuild would leave the old submenu,
    // and the entries made from data would go unchecked.
    delegate->mainMenuActions().rebuildShareMenu();

    // Title letters are collected across the whole menu bar, while entry letters start afresh for
    // each menu, because a mnemonic only competes with those shown beside it.
    QSet<QChar> titleLetters;
    for (QMenu* menu : mainMenu.menus()) {
        const QString title = platform::withoutMnemonic(menu->title());
        SCOPED_TRACE(title.toStdString());
        const std::optional<QChar> titleLetter = platform::mnemonicOf(menu->title());
        // Stops here if there is no letter, since the optional is dereferenced next.
        ASSERT_TRUE(titleLetter.has_value());
        EXPECT_FALSE(titleLetters.contains(*titleLetter));
        titleLetters.insert(*titleLetter);

        // As the user opens it: entries made from data get theirs then.
        open(title);
        // A queue of menus still to check: a submenu found on the way is appended, so nested menus
        // are covered without recursion.
        QList<QMenu*> menus{menu};
        while (!menus.isEmpty()) {
            QMenu* shown = menus.takeFirst();
            QSet<QChar> letters;
            for (QAction* item : shown->actions()) {
                // Separators cannot be chosen and need no letter.
                if (item->isSeparator())
                    continue;
                SCOPED_TRACE(item->text().toStdString());
                const std::optional<QChar> letter = platform::mnemonicOf(item->text());
                ASSERT_TRUE(letter.has_value());
                EXPECT_FALSE(letters.contains(*letter));
                letters.insert(*letter);
                if (item->menu())
                    menus << item->menu();
            }
        }
    }
    // The letter comes back in lower case although the title has a capital F, so the sets above
    // also catch two entries that differ only in case.
    EXPECT_EQ(platform::mnemonicOf(mainMenu.menu("File")->title()), QChar(u'f'));

    // The show/hide entry keeps its letter as its text changes.
    for (const bool visible : {true, false}) {
        // Opening the menu turns the text from "Hide" to "Show"; both words contain an h, so the
        // letter can stay.
        coordinator->anyMainWindowVisible = visible;
        open("Lumivast Streaming");
        EXPECT_EQ(platform::mnemonicOf(delegate->mainMenuActions().showHideMenuItem->text()), QChar(u'h'));
    }
}

TEST_F(MainMenuTest, theStatusItemToggleTwiceRestoresThePreferenceAndTheCheckMark)
{
    QAction* toggle = entry("Lumivast Streaming", "Show Status Item");
    ASSERT_NE(toggle, nullptr);
    // The stored value is the reverse of the check mark: false means that the status item is shown
    // and the entry ticked.
    const BoolPreference hidden(container->require<PreferencesService>(), preference::statusItemHidden);
    ASSERT_FALSE(hidden.value());
    ASSERT_TRUE(toggle->isChecked());

    // The check mark flips at once, while the stored value is still on its way, so the two are
    // checked differently.
    toggle->trigger();
    EXPECT_FALSE(toggle->isChecked());
    // Preferences are written through the dispatcher, later on the main queue.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return hidden.value(); }));

    // The first write has been waited for, so this toggle starts from a stored true and has to
    // bring back false.
    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !hidden.value(); }));
}

TEST_F(MainMenuTest, withoutATrayTheStatusItemEntryIsGreyedUntickedAndSaysWhyUntilATrayComes)
{
    QAction* toggle = entry("Lumivast Streaming", "Show Status Item");
    ASSERT_NE(toggle, nullptr);
    const BoolPreference hidden(container->require<PreferencesService>(), preference::statusItemHidden);
    ASSERT_FALSE(hidden.value());

    trayAvailable = false;
    // The delegate asks for the tray again when the menu opens; changing the flag alone does not
    // yet refresh the entry.
    open("Lumivast Streaming");
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    // Only two phrases are looked for, the reason and its consequence, so the rest of the wording
    // can change.
    EXPECT_TRUE(toggle->toolTip().contains("no tray")) << toggle->toolTip().toStdString();
    EXPECT_TRUE(toggle->toolTip().contains("closing the last window quits")) << toggle->toolTip().toStdString();
    // QMenu does not show the tooltips of its actions unless told to, so without this the
    // explanation would not reach the user.
    EXPECT_TRUE(mainMenu.menu("Lumivast Streaming")->toolTipsVisible());
    // A greyed entry does nothing: the stored choice is left alone.
    toggle->trigger();
    // Preferences are written later on the queue, so it is run here; otherwise a write still
    // pending would go unnoticed by the next check.
    test::runMainQueue();
    EXPECT_FALSE(hidden.value());

    trayAvailable = true;
    open("Lumivast Streaming");
    EXPECT_TRUE(toggle->isEnabled());
    // Ticked again because the stored choice was not touched while the tray was missing.
    EXPECT_TRUE(toggle->isChecked());
    // An action without a tooltip of its own answers its text.
    EXPECT_FALSE(toggle->toolTip().contains("no tray"));
}

TEST_F(MainMenuTest, withoutAMainWindowHelpItemsStillRecordButOpenNothing)
{
    defineAppProperties();
    // Created before the entries are triggered, so that it is already on the dispatcher when they
    // send something; didInvite below is waited for on the main queue.
    HistoryStore::create(container->require<AppTraceService>(), dispatcher);

    struct Row {
        const char* title;
        const char* opinion;
    };
    const Row feedback[] = {
        {"Report an Issue…", "hasSomeProblem"},
        {"Request a Feature…", "hasSomeFeatureRequest"},
        {"Ask a Question…", "hasSomeProblem"},
    };
    for (const Row& row : feedback) {
        SCOPED_TRACE(row.title);
        // Emptied for each row so that a value left by an earlier one cannot pass for this one's;
        // the first and last rows expect the same text.
        defaults->set("historyState", QVariantMap{});
        entry("Help", row.title)->trigger();
        // Read straight after the trigger without running the queue, so the opinion has to be
        // written immediately.
        EXPECT_EQ(trace("opinionOnCurrentVersion").toString(), QString::fromUtf8(row.opinion));
    }

    entry("Help", "Lumivast Streaming Support")->trigger();
    entry("Lumivast Streaming", "Rate Lumivast Streaming…")->trigger();
    entry("Help", "Contact the Developer…")->trigger();
    // Three entries were triggered but two events are expected: contacting the developer records
    // none.
    EXPECT_EQ(analytics->events, QStringList({"ux/SUPPORT_Page", "ux/RATING_UserReview_true"}));
    EXPECT_TRUE(test::runMainQueueUntil([&] { return trace("didInvite").toBool(); }));
    // The history and analytics are written, yet nothing was asked of the coordinator.
    EXPECT_TRUE(coordinator->calls.isEmpty());
}

TEST_F(MainMenuTest, supportAndRatingTrackNothingWithoutTheirPage)
{
    // No app properties: neither page exists.
    entry("Help", "Lumivast Streaming Support")->trigger();
    entry("Lumivast Streaming", "Rate Lumivast Streaming…")->trigger();
    entry("Help", "Report an Issue…")->trigger();
    // There is no condition to wait for when nothing should happen, so the queue is run for a
    // fixed time to let late writes arrive.
    test::runMainQueueFor(50);
    EXPECT_TRUE(analytics->events.isEmpty());
    // An invalid value means that the key was never written, which a check for false would not
    // show.
    EXPECT_FALSE(trace("didInvite").isValid());
    // The opinion does not wait for the mail.
    EXPECT_EQ(trace("opinionOnCurrentVersion").toString(), "hasSomeProblem");
}

TEST_F(MainMenuTest, validationFollowsTheCoordinatorByTag)
{
    QAction* back = entry("History", "Back");
    QAction* forward = entry("History", "Forward");
    QAction* showHide = delegate->mainMenuActions().showHideMenuItem;
    ASSERT_TRUE(back && forward && showHide);

    struct Row {
        const char* name;
        bool canNavigate;
        bool anyWindowVisible;
        // Decides the title. In the second row a window is visible but this is false, and the
        // title stays "Show".
        bool anyMainWindowVisible;
        const char* showHideTitle;
    };
    const Row rows[] = {
        {"nothing visible", false, false, false, "Show Lumivast Streaming"},
        // Picture-in-picture windows alone do not count.
        {"only picture-in-picture", false, true, false, "Show Lumivast Streaming"},
        {"a main window", true, true, true, "Hide Lumivast Streaming"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        coordinator->canNavigate = row.canNavigate;
        coordinator->anyWindowVisible = row.anyWindowVisible;
        coordinator->anyMainWindowVisible = row.anyMainWindowVisible;
        // Each menu is opened to have its entries validated: back and forward are in the first,
        // show/hide in the second.
        open("History");
        open("Lumivast Streaming");
        EXPECT_EQ(back->isEnabled(), row.canNavigate);
        EXPECT_EQ(forward->isEnabled(), row.canNavigate);
        EXPECT_EQ(platform::withoutMnemonic(showHide->text()), QString::fromUtf8(row.showHideTitle));
        // Only the title follows the windows; the entry itself stays enabled in each of these
        // cases.
        EXPECT_TRUE(showHide->isEnabled());
    }

    // No current window: no video, and nothing hides the location.
    open("View");
    open("File");
    // These entries need a video in the current page, and the recorder has reported none in this
    // test.
    for (const char* title : {"Jump Forward 30 Seconds", "Jump Back 10 Seconds", "Faster", "Slower", "Normal Speed"}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(entry("View", title)->isEnabled());
    }
    EXPECT_TRUE(delegate->mainMenuActions().openLocationMenuItem->isVisible());
    EXPECT_TRUE(delegate->mainMenuActions().openLocationMenuItem->isEnabled());
    EXPECT_TRUE(entry("View", "Reload Page")->isEnabled());

    // The default of the validation: an action without a tag counts as valid, so entries that no
    // rule covers stay usable.
    QAction untagged(QStringLiteral("Anything"));
    EXPECT_TRUE(delegate->mainMenuActions().validateUserInterfaceItem(untagged));
}

TEST_F(MainMenuTest, aShortcutIsValidatedBeforeItFires)
{
    // The menus are put into the menu bar of a real window, because a shortcut needs an active
    // window to fire in. Being local, the window is gone before the fixture's menus are.
    AppWindow window;
    window.showMainMenu(mainMenu);
    ASSERT_NE(window.menuBar(), nullptr);
    EXPECT_EQ(window.menuBar()->actions().size(), mainMenu.menus().size());
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    // Keys sent before the window is active would trigger no shortcut, and the first check below
    // would then pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QString back = QStringLiteral("handleNavigation(%1)").arg(int(WebNavigationAction::back));
    // Enabled when built: the key finds it disabled now.
    coordinator->canNavigate = false;
    // No menu is opened first, so the key press itself has to bring about the validation.
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_FALSE(coordinator->calls.contains(back));
    EXPECT_FALSE(entry("History", "Back")->isEnabled());

    coordinator->canNavigate = true;
    // The entry was left disabled by the previous press, and Qt does not fire the shortcut of a
    // disabled action, so it has to be enabled again before the key takes effect.
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    // Exactly once: validating on the key press must not run the command a second time.
    EXPECT_EQ(coordinator->calls.count(back), 1);

    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(coordinator->calls.contains("openNewWindow(tab)"));
}

TEST_F(MainMenuTest, theShareEntryGetsTheAppStoreSubmenuOnlyWithAPage)
{
    // Kept to show that a rebuild without a page leaves the very same submenu in place.
    QMenu* before = delegate->mainMenuActions().shareMenuItem->menu();
    delegate->mainMenuActions().rebuildShareMenu();
    EXPECT_EQ(delegate->mainMenuActions().shareMenuItem->menu(), before);

    defineAppProperties();
    delegate->mainMenuActions().rebuildShareMenu();
    // Fetched again after the rebuild, because the rebuild may put another submenu in place of the
    // earlier one.
    QMenu* share = delegate->mainMenuActions().shareMenuItem->menu();
    ASSERT_NE(share, nullptr);
    ASSERT_FALSE(share->actions().isEmpty());
    // Compared without stripping a mnemonic: entries made from data get their letter when the menu
    // is opened, which has not happened here.
    EXPECT_EQ(share->actions().first()->text(), "Copy App Store Link");
}

TEST_F(MainMenuTest, whatsNewIsPresentedAsASheetAndReusedWhileUp)
{
    // The container's own coordinator comes only with did-finish.
    auto whatsNew = std::make_shared<BaseWhatsNewService>(coordinator);
    // Defined before the first trigger, so that the entry finds this service, which presents its
    // sheets on the recording coordinator.
    container->containerScope()->define<WhatsNewService>([whatsNew](di::Resolver&) { return whatsNew; });

    // The package's What's New screen is presented.
    entry("Help", "What's New")->trigger();
    ASSERT_EQ(coordinator->presentedSheets.size(), 1);
    EXPECT_TRUE(dynamic_cast<WhatsNewWindow*>(coordinator->presentedSheets.front()));
    // Plays the closing of the sheet. The service must let go of its controller then, or the next
    // trigger would present the finished one again.
    coordinator->sheetCompletion(0);
    EXPECT_EQ(whatsNew->windowController, nullptr);
    coordinator->presentedSheets.clear();

    int made = 0;
    // Does not own the widget and turns null if the widget is deleted, so the comparison below
    // cannot be made with a stale address.
    QPointer<QWidget> sheet;
    // Replaces the real screen with an empty widget and counts how often a controller is made.
    whatsNew->makeWindowController = [&] {
        ++made;
        sheet = new QWidget;
        return std::make_shared<platform::WindowController>(sheet.data());
    };
    // Triggered twice without closing in between: one controller is made, and the same widget is
    // presented both times.
    entry("Help", "What's New")->trigger();
    entry("Help", "What's New")->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(coordinator->presentedSheets, QList<QWidget*>({sheet.data(), sheet.data()}));

    // After closing, the controller is dropped for a replaced screen just as for the package's
    // own.
    coordinator->sheetCompletion(0);
    EXPECT_EQ(whatsNew->windowController, nullptr);
}

// Pins the identifiers as literal texts, so that renaming a constant or tidying a prefix cannot
// change them unnoticed. Five share the prefix below.
TEST(TouchBarItemIdentifier, keepsItsFixedTexts)
{
    const QString prefix = QStringLiteral("com.vantrel.ZemvoAppKit.TouchBarItem.");
    EXPECT_EQ(TouchBarItemIdentifier::label, prefix + "label");
    EXPECT_EQ(TouchBarItemIdentifier::pipItem, prefix + "pipItem");
    EXPECT_EQ(TouchBarItemIdentifier::backItem, prefix + "backItem");
    EXPECT_EQ(TouchBarItemIdentifier::forwardItem, prefix + "forwardItem");
    EXPECT_EQ(TouchBarItemIdentifier::playItem, prefix + "playItem");
    // The one with a prefix of its own.
    EXPECT_EQ(TouchBarItemIdentifier::stopItem, "com.vantrel.MorvelAppKit.TouchBarItem.stopItem");
}
