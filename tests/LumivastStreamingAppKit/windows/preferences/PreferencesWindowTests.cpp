#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralGlobalPreferencesViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesControllerFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesTabViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerFactory.h"

#include "support/Accessibility.h"
#include "support/EventLoop.h"
#include "support/RecordingWindowSystem.h"
#include "support/TestArtifacts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>

using namespace lumivast;
using test::deletedLater;
using test::runMainQueue;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// Flags a test switches.
class SwitchableFeatureFlags : public FeatureFlagsService {
public:
    using FeatureFlagsService::isEnabled;
    // Tells a flag set to false from one not set at all, which isEnabled reports alike.
    bool specifiesFeatureFlagValue(const QString& identifier) override { return flags.contains(identifier); }
    bool isEnabled(const QString& identifier) override { return flags.value(identifier, false); }
    // Changes the map and announces nothing through m_center, so code that has already read the
    // flag sees the new value when it asks again.
    void force(const QString& identifier, bool value) override { flags[identifier] = value; }
    QMap<QString, bool> flags;

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    FeatureFlagsObservationCenter m_center;
};

// What the app coordinator does with the preferences window: find or make its coordinator,
// start it, and drop it when the window closes.
class AppCoordinatorStandIn : public GlobalPreferencesCoordinatorDelegate {
public:
    void showGlobalPreferences(GlobalPreferenceTab tab)
    {
        // The tab matters just when a coordinator has to be made. While one is still listed, a
        // further call starts that one again, which is how a second opening keeps to a single
        // window.
        auto coordinator = firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(childCoordinators);
        if (!coordinator) {
            coordinator = std::make_shared<GlobalPreferencesWindowControllerCoordinator>(
                std::make_shared<LVGlobalPreferencesWindowControllerFactory>(tab));
            // Delegate and list entry are in place before start(), so a close reported at any time
            // after that finds the child to drop.
            coordinator->setDelegate(weakReference());
            childCoordinators.append(coordinator);
        }
        coordinator->start();
    }

    void globalPreferencesCoordinatorDidClose() override
    {
        // Children of other types stay. Where the list holds the last reference, the coordinator
        // is destroyed in this call; the release test counts on that when it finds its weak
        // pointer expired right after close().
        childCoordinators.removeIf([](const std::shared_ptr<WindowCoordinator>& child) {
            return std::dynamic_pointer_cast<GlobalPreferencesWindowControllerCoordinator>(child) != nullptr;
        });
    }

    std::shared_ptr<GlobalPreferencesWindowControllerCoordinator> preferences() const
    {
        return firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(childCoordinators);
    }
    QWidget* window() const
    {
        const auto coordinator = preferences();
        // Null both before the first opening and after a close, so a test asserts on it before
        // use.
        return coordinator && coordinator->windowController ? coordinator->windowController->window() : nullptr;
    }
    GlobalPreferencesTabViewController* tabs() const
    {
        // Goes from the window's coordinator to its root child and on to that child's view
        // controller. A missing step gives null, as does a view controller of another class.
        const auto root = preferences() ? preferences()->childCoordinator<GlobalPreferencesRootViewControllerCoordinator>() : nullptr;
        return root ? qobject_cast<GlobalPreferencesTabViewController*>(root->viewController()) : nullptr;
    }
    GeneralGlobalPreferencesViewController* pane() const
    {
        // The general tab is item 0. The cast gives null if something else sits there.
        return tabs() ? qobject_cast<GeneralGlobalPreferencesViewController*>(tabs()->tabViewItemViewController(0)) : nullptr;
    }

    QList<std::shared_ptr<WindowCoordinator>> childCoordinators;
};

// The services the pane resolves, over a user-defaults file in a temporary folder; a shown main
// window stands for the program's own.
class PreferencesWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambdas capture this fixture, which is destroyed after TearDown while the container
        // lives on. So a service registered here needs its replacement there, or a later resolve
        // would read a dead object.
        mainContainer().transientScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        mainContainer().transientScope()->define<FeatureFlagsService>([this](di::Resolver&) { return featureFlags; });
        mainContainer().transientScope()->define<ApplicationDockService>([this](di::Resolver&) { return dock; });
        mainWindow.resize(300, 200);
        mainWindow.show();
        // If this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow.isVisible(); }));
    }

    void TearDown() override
    {
        // Releases the window's coordinators first, while the services they may still use are
        // registered.
        app.childCoordinators.clear();
        // Writes still queued go to this test's store.
        runMainQueue();
        // Widgets passed to deleteLater() go when this event is delivered. No event loop runs
        // between tests, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This setting belongs to the whole application, so a test's change would carry over to
        // the next one. True is Qt's default.
        QApplication::setQuitOnLastWindowClosed(true);
        // Nothing later reaches this test's services.
        mainContainer().transientScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; });
        mainContainer().transientScope()->define<FeatureFlagsService>([](di::Resolver&) { return nullptr; });
        mainContainer().transientScope()->define<ApplicationDockService>([](di::Resolver&) { return nullptr; });
    }

    // Asks the store and not the file, so a click shows here once the queue has run, possibly
    // before it is saved.
    bool stored(const BoolPreferenceKey& key) { return BoolPreference(preferences, key).value(); }
    // Runs the queue before it returns, so stored() gives the new value straight afterwards.
    void store(const BoolPreferenceKey& key, bool value)
    {
        BoolPreference(preferences, key).setValue(value);
        runMainQueue();
    }
    // Read as bytes: a second store on the file would move aside what it cannot read, and the
    // test's own reads must leave the file to the store under test.
    QVariantMap storedInFile()
    {
        QFile stored(file);
        // A file that is not there yet and one that does not parse both give an empty map. A
        // lookup then yields an invalid value, equal to neither true nor false, so a test can poll
        // until the save arrives.
        if (!stored.open(QIODevice::ReadOnly))
            return {};
        const std::optional<QVariant> values = platform::PropertyList::parse(stored.readAll());
        return values ? values->toMap().value("preferences").toMap() : QVariantMap();
    }

    // The order of these members matters: file, defaults and preferences are each built from the
    // ones above. Destruction runs the other way, so the store is let go before its folder is
    // removed.
    QTemporaryDir folder;
    QString file = folder.filePath("defaults.plist");
    platform::UserDefaults defaults{file};
    Dispatcher dispatcher;
    std::shared_ptr<PreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<SwitchableFeatureFlags> featureFlags = std::make_shared<SwitchableFeatureFlags>();
    std::shared_ptr<test::RecordingWindowSystem> windowSystem = std::make_shared<test::RecordingWindowSystem>();
    // The dock service acts through the recorder, so a test reads its taskbar changes from
    // windowSystem.
    std::shared_ptr<BaseApplicationDockService> dock = std::make_shared<BaseApplicationDockService>(
        std::make_shared<platform::ApplicationActivation>(windowSystem));
    QWidget mainWindow;
    // Last, so it is destroyed before the services and the main window above it.
    AppCoordinatorStandIn app;
};

} // namespace

TEST(GlobalPreferenceTab, isMadeFromItsIndexOnly)
{
    EXPECT_EQ(globalPreferenceTabFromRawValue(0), GlobalPreferenceTab::general);
    EXPECT_EQ(rawValue(GlobalPreferenceTab::general), 0);
    // Tries both neighbours of the one valid index, so neither clamping nor wrapping round to the
    // general tab would pass.
    for (int other : {1, -1, 2}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(globalPreferenceTabFromRawValue(other));
    }
}

TEST_F(PreferencesWindowTest, aFreshStoreShowsTheDefaultsAndStoredValuesWin)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    GeneralGlobalPreferencesViewController* pane = app.pane();
    ASSERT_NE(pane, nullptr);
    // Keyed by pointer: if two getters returned the same box, or two returned null, they would
    // fold into one entry. The size check below thus shows ten different boxes.
    const std::map<QCheckBox*, bool> defaults = {
        {pane->hideDockIconCheckbox(), false},         {pane->windowLevelCheckbox(), false},
        {pane->windowSpaceSwitchingLocation(), true},  {pane->savePipResizing(), false},
        {pane->minimizedVideoPlayback(), false},       {pane->adBlockerYouTubeCheckbox(), true},
        {pane->adBlockerHuluCheckbox(), true},         {pane->showMiniBrowserCheckbox(), true},
        {pane->showMiniVideoPlayerCheckbox(), true},   {pane->hiddenVideoPlayback(), false},
    };
    ASSERT_EQ(defaults.size(), 10u);
    for (const auto& [checkbox, on] : defaults) {
        SCOPED_TRACE(checkbox->text().toStdString());
        EXPECT_EQ(checkbox->isChecked(), on);
    }

    // Values changed elsewhere show at the next appearance.
    store(preference::showMiniBrowser, false);
    store(preference::playVideoWhenHidden, true);
    // store() has already run the queue, so the store holds false while the box is still ticked:
    // an open pane does not follow this value.
    EXPECT_TRUE(pane->showMiniBrowserCheckbox()->isChecked()) << "read at load and show only";
    // Hiding and showing makes the pane read the store again; no queue has to run before the boxes
    // are checked.
    pane->hide();
    pane->show();
    EXPECT_FALSE(pane->showMiniBrowserCheckbox()->isChecked());
    EXPECT_TRUE(pane->hiddenVideoPlayback()->isChecked());
}

TEST_F(PreferencesWindowTest, aClickIsStoredEvenWhenTheWindowClosesBeforeTheQueueRuns)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    GeneralGlobalPreferencesViewController* pane = app.pane();
    ASSERT_NE(pane, nullptr);
    // One box starts unticked and the other ticked, so the two clicks cover a write of true and a
    // write of false.
    pane->windowLevelCheckbox()->click();
    pane->showMiniVideoPlayerCheckbox()->click();
    EXPECT_FALSE(stored(preference::keepWindowOnTop)) << "the write waits for the main queue";

    // Closes with both writes still queued. They have to reach the store although the coordinator
    // that showed the pane is gone.
    app.window()->close();
    EXPECT_EQ(app.preferences(), nullptr);
    runMainQueue();
    EXPECT_TRUE(stored(preference::keepWindowOnTop));
    EXPECT_FALSE(stored(preference::showMiniVideoPlayer));
    // The file may lag behind the store, so the first key is polled for. The second is then read
    // without a wait, which asks that both were saved by that time.
    EXPECT_TRUE(runMainQueueUntil([&] { return storedInFile().value("keepWindowOnTop") == QVariant(true); }));
    EXPECT_EQ(storedInFile().value("showMiniVideoPlayer"), QVariant(false));
}

TEST_F(PreferencesWindowTest, theExperimentalFeaturesFollowTheProductionFlagAtEveryShow)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    GeneralGlobalPreferencesViewController* pane = app.pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->experimentalFeaturesStackView()->isVisible());
    EXPECT_FALSE(pane->experimentalFeaturesSeparator()->isVisible());
    // The height without the experimental group. With it the pane is 426 high, and the difference,
    // 426 - 328 = 98, is what the window has to grow by.
    EXPECT_EQ(pane->heightConstraint(), 328);
    EXPECT_EQ(pane->height(), 328);
    // The window also holds the tab bar, so its height is at least the pane's. The wait lets the
    // layout settle before the height is taken as a baseline.
    ASSERT_TRUE(runMainQueueUntil([&] { return app.window()->height() >= 328; }));
    // Measured and not written as a number, as the bar's height depends on style and font. If it
    // were 380, the window would have to reach 478.
    const int shortWindow = app.window()->height();
    app.window()->grab().save(QDir(test::testArtifactsFolder("lifecycle")).filePath("PreferencesWindow-withoutExperimentalFeatures.png"));

    // Set directly, with no notice to the pane; the hide and show that follow are what make it ask
    // again.
    featureFlags->flags["inProductionMode"] = true;
    pane->hide();
    pane->show();
    EXPECT_TRUE(pane->experimentalFeaturesStackView()->isVisible());
    EXPECT_TRUE(pane->experimentalFeaturesSeparator()->isVisible());
    EXPECT_EQ(pane->heightConstraint(), 426);
    EXPECT_TRUE(runMainQueueUntil([&] { return app.window()->height() == shortWindow + 98; })) << "the window follows";
    EXPECT_EQ(pane->height(), 426);
    app.window()->grab().save(QDir(test::testArtifactsFolder("lifecycle")).filePath("PreferencesWindow.png"));
}

TEST_F(PreferencesWindowTest, twoDockClicksWithinTheWaitGiveOneUpdateWithTheSecondValue)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    GeneralGlobalPreferencesViewController* pane = app.pane();
    ASSERT_NE(pane, nullptr);
    // Drops what opening the window may have recorded, so the counts below start from nothing.
    windowSystem->calls.clear();

    QElapsedTimer elapsed;
    // Started before the first click, so the time measured cannot come out shorter than the real
    // wait.
    elapsed.start();
    pane->hideDockIconCheckbox()->click();
    pane->hideDockIconCheckbox()->click();
    ASSERT_TRUE(runMainQueueUntil([&] { return !windowSystem->skipTaskbarCalls(&mainWindow).isEmpty(); }));
    // An update sent straight from the first click would arrive sooner than this.
    EXPECT_GE(elapsed.elapsed(), 150);
    // Leaves time for a second update to turn up, if the first click had one of its own on the
    // way.
    runMainQueueFor(400);
    // The box goes from off to on and back to off, so the single update carries false: do not skip
    // the taskbar.
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&mainWindow), QList<bool>{false}) << "one update, the icon shown";
    EXPECT_FALSE(dock->isDockHidden());
    EXPECT_FALSE(stored(preference::hideDockIcon));

    // From off a single click gives true, recorded as the second entry beside the earlier false.
    pane->hideDockIconCheckbox()->click();
    ASSERT_TRUE(runMainQueueUntil([&] { return windowSystem->skipTaskbarCalls(&mainWindow).size() == 2; }));
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&mainWindow).last(), true);
    EXPECT_TRUE(stored(preference::hideDockIcon));
}

TEST_F(PreferencesWindowTest, openingTwiceShowsOneDarkWindowInFrontCentredAgain)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    QWidget* window = app.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->windowTitle(), "Preferences");
    // In front when asked for, not above every window opened after it.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window system grants activation in its own time, so this is polled.
    EXPECT_TRUE(runMainQueueUntil([&] { return window->isActiveWindow(); }));
    // Dark, as the rest of the program.
    EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 80);
    // Lightness runs from 0 to 255. Above 180 for text and below 80 for the background keeps at
    // least 102 between them.
    EXPECT_GT(window->palette().color(QPalette::WindowText).lightness(), 180);
    const QRect centred = window->frameGeometry();
    // The available area leaves out panels and docks, so centred means within the space that
    // windows can use.
    const QRect available = platform::mainScreen()->availableGeometry();
    // QRect::center() works in whole pixels and odd sizes round, hence the small tolerance.
    EXPECT_LE(std::abs(centred.center().x() - available.center().x()), 2);
    EXPECT_LE(std::abs(centred.center().y() - available.center().y()), 2);

    QToolBar* bar = app.tabs()->tabToolBar();
    EXPECT_TRUE(bar->isVisible());
    // Asserted, as the next lines index the first action.
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "General");
    EXPECT_FALSE(bar->actions()[0]->icon().isNull());

    // Moved away first, or a second opening that did not centre would pass unnoticed.
    window->move(10, 10);
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    // The second opening starts the same coordinators again, so the counts here and below would be
    // 2 if start() added its children each time.
    EXPECT_EQ(app.childCoordinators.size(), 1);
    EXPECT_EQ(app.window(), window);
    EXPECT_EQ(app.preferences()->childCoordinators.size(), 1) << "one root coordinator";
    EXPECT_EQ(app.tabs()->tabViewItemCount(), 1) << "one general tab";
    EXPECT_EQ(window->frameGeometry().topLeft(), centred.topLeft()) << "centred again";
    EXPECT_TRUE(window->isVisible());

    // Factory and coordinators share one tab property.
    const auto coordinator = app.preferences();
    const auto root = coordinator->childCoordinator<GlobalPreferencesRootViewControllerCoordinator>();
    // Held by value, yet a value set on it has to reach the root's observers: copies of a Property
    // share what they hold.
    platform::Property<GlobalPreferenceTab> shared = coordinator->factory()->selectedTabObserver();
    int rootUpdates = 0;
    // The observer writes to rootUpdates, so the counter is declared first and outlives the
    // subscription.
    const platform::Disposable watch = root->selectedTabObserver().observe([&](const GlobalPreferenceTab&) { ++rootUpdates; });
    shared.setValue(GlobalPreferenceTab::general);
    // One call comes on subscribing, with the current value, and one from setValue, although the
    // value set is the same as before.
    EXPECT_EQ(rootUpdates, 2);
    EXPECT_EQ(app.tabs()->selectedTabViewItemIndex(), 0);
}

TEST_F(PreferencesWindowTest, closingReleasesEverythingAndReopeningBuildsItAnew)
{
    QStringList lines;
    // Installed before the window opens and after the list it appends to, so the list is still
    // there for as long as the sink can be called.
    platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput,
                                   [&](const QString& line) { lines.append(line); });

    app.showGlobalPreferences(GlobalPreferenceTab::general);
    // These pointers watch without owning, so holding them does not keep alive what the test
    // expects to go.
    QPointer<QWidget> firstWindow = app.window();
    QPointer<GlobalPreferencesTabViewController> firstTabs = app.tabs();
    QPointer<GeneralGlobalPreferencesViewController> firstPane = app.pane();
    std::weak_ptr<GlobalPreferencesWindowControllerCoordinator> firstCoordinator = app.preferences();
    ASSERT_TRUE(firstWindow && firstTabs && firstPane);

    firstWindow->close();
    // No queue has run yet: close() itself tells the delegate, which empties the list.
    EXPECT_TRUE(app.childCoordinators.isEmpty());
    EXPECT_TRUE(firstCoordinator.expired());
    // The whole list is compared, so the order counts too: the inner coordinators go before the
    // one for the window.
    EXPECT_EQ(lines, (QStringList{"--- Deinit preferences root coordinator", "--- Deinit General prefs coordinator",
                                  "--- Deinit Global preference window controller coordinator"}));
    // Unlike the coordinators, the window is not expected to be gone at once; its deletion is
    // waited for here.
    EXPECT_TRUE(deletedLater(firstWindow));
    // Tabs and pane go with the window, so they need no wait of their own.
    EXPECT_TRUE(firstTabs.isNull());
    EXPECT_TRUE(firstPane.isNull());

    // The list is empty again, so this takes the path that makes a new coordinator.
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    ASSERT_NE(app.window(), nullptr);
    EXPECT_TRUE(app.window()->isVisible());
    EXPECT_EQ(app.tabs()->tabViewItemCount(), 1);
    EXPECT_NE(app.pane(), nullptr);
}

TEST_F(PreferencesWindowTest, aRootThatIsNoTabControllerGetsNoTabButThePaneIsMade)
{
    // A plain widget in the place of the tab controller. Declared before the coordinator, it
    // outlives it.
    QWidget root;
    GeneralPreferencesViewControllerCoordinator coordinator(std::make_shared<LVGeneralPreferencesControllerFactory>(&root));
    coordinator.start();
    QWidget* pane = coordinator.viewController();
    ASSERT_NE(qobject_cast<GeneralGlobalPreferencesViewController*>(pane), nullptr);
    // A second start must keep the pane already made and not replace it.
    coordinator.start();
    EXPECT_EQ(coordinator.viewController(), pane);
    // The pane is not simply put inside a root that has no tabs to offer.
    EXPECT_NE(pane->parentWidget(), &root);
}

TEST_F(PreferencesWindowTest, opensKeptOnTopBesideMainWindowsKeptOnTopAndFollowsThePreferenceAtOnce)
{
    // The preference as a restart finds it: set before the window opens.
    store(preference::keepWindowOnTop, true);
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    QWidget* window = app.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    EXPECT_TRUE(platform::isKeptOnTop(window));
    // Changing flags through setWindowFlags() hides a Qt window and can give it a new native
    // handle. The same id at the end shows that the window changed in place.
    const WId shownAs = window->winId();

    // The pane's box turns it off: the window follows while it stays open, in its place.
    QCheckBox* keepOnTop = nullptr;
    // Looked up by its visible text and not by its accessor, so the wording a user sees is tested
    // as well.
    for (QCheckBox* box : app.pane()->findChildren<QCheckBox*>()) {
        if (box->text() == "Keep the window on top")
            keepOnTop = box;
    }
    ASSERT_NE(keepOnTop, nullptr);
    ASSERT_TRUE(keepOnTop->isChecked());
    keepOnTop->click();
    // The click goes through the queued preference write before the window can follow, hence the
    // polling.
    EXPECT_TRUE(runMainQueueUntil([&] { return !platform::isKeptOnTop(window); }));
    EXPECT_FALSE(stored(preference::keepWindowOnTop));
    keepOnTop->click();
    EXPECT_TRUE(runMainQueueUntil([&] { return platform::isKeptOnTop(window); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->winId(), shownAs);
    window->grab().save(QDir(test::testArtifactsFolder("preferences")).filePath("kept-on-top.png"));
}

TEST_F(PreferencesWindowTest, escapeAndCtrlWCloseTheWindowWhicheverBoxHasTheKeyboard)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } rows[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The round before closed its window, so each key is tried on a newly opened one.
        app.showGlobalPreferences(GlobalPreferenceTab::general);
        const QPointer<QWidget> window = app.window();
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The second box, or null if there are fewer than two.
        QCheckBox* box = app.pane()->findChildren<QCheckBox*>().value(1);
        ASSERT_NE(box, nullptr);
        // With the keyboard on a box, the key reaches that box first. It has to close the window
        // from there and leave the tick alone.
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(runMainQueueUntil([&] { return box->hasFocus(); }));
        // The box may go with the window it was in: its toggles are counted while it lasts.
        int toggles = 0;
        // The box is also the context object, so the connection ends with it.
        QObject::connect(box, &QCheckBox::toggled, box, [&toggles] { ++toggles; });

        // Where the desktop sends keys: to the widget with the keyboard.
        QTest::keyClick(static_cast<QWidget*>(nullptr), row.key, row.modifiers);
        // The window may be deleted already or just hidden; either counts as closed, and a deleted
        // one is not touched.
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_TRUE(app.childCoordinators.isEmpty());
        EXPECT_EQ(toggles, 0);
    }
}

TEST_F(PreferencesWindowTest, itsTitleBarOffersNoMaximise)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    QWidget* window = app.window();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    // Without CustomizeWindowHint the window manager draws its default buttons, maximise among
    // them; with it, only those asked for.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    // Equal limits fix the size, so dragging an edge cannot enlarge the window either.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

TEST_F(PreferencesWindowTest, onWaylandItselfKeepOnTopIsDisabledUntickedAndSaysWhyWhileTheStoredChoiceStays)
{
    store(preference::keepWindowOnTop, true);
    // Set before the window opens, since the pane settles the state of this box when it is shown.
    platform::overrideNativeWayland(true);
    // The override outlasts the test body, and a failed ASSERT leaves the function early; the
    // guard lifts it on either way out.
    const auto restore = qScopeGuard([] { platform::overrideNativeWayland(std::nullopt); });
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    GeneralGlobalPreferencesViewController* pane = app.pane();
    ASSERT_NE(pane, nullptr);
    QCheckBox* keepOnTop = pane->windowLevelCheckbox();
    ASSERT_TRUE(runMainQueueUntil([&] { return keepOnTop->isVisible(); }));
    EXPECT_FALSE(keepOnTop->isEnabled());
    EXPECT_FALSE(keepOnTop->isChecked());
    EXPECT_TRUE(keepOnTop->toolTip().contains("Wayland does not let a program keep its windows above"))
        << keepOnTop->toolTip().toStdString();
    // A click on the disabled box must not write its unticked look over the stored true.
    QTest::mouseClick(keepOnTop, Qt::LeftButton);
    runMainQueue();
    EXPECT_TRUE(stored(preference::keepWindowOnTop));
    // Its neighbours are untouched.
    EXPECT_TRUE(pane->showMiniVideoPlayerCheckbox()->isEnabled());
    EXPECT_TRUE(pane->showMiniVideoPlayerCheckbox()->toolTip().isEmpty());

    // Where windows can be kept above, the same pane offers it again at its next show.
    platform::overrideNativeWayland(false);
    pane->hide();
    pane->show();
    EXPECT_TRUE(keepOnTop->isEnabled());
    // Ticked again with no write in between: the box shows the choice that stayed in the store all
    // along.
    EXPECT_TRUE(keepOnTop->isChecked());
    EXPECT_TRUE(keepOnTop->toolTip().isEmpty());
}

// A screen reader's user hears the window's name, its "General" as a tab that is selected, and
// each box by its text.
TEST_F(PreferencesWindowTest, aScreenReaderHearsTheWindowItsTabAndItsBoxes)
{
    app.showGlobalPreferences(GlobalPreferenceTab::general);
    QWidget* window = app.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));

    // A general check over the whole window; the report is printed on failure to say which element
    // is at fault.
    const test::AccessibilityFaults faults = test::accessibilityFaults(window);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
    const QList<test::AccessibleNode> nodes = test::accessibleNodes(window);
    ASSERT_FALSE(nodes.isEmpty());
    // The first node stands for the window itself, so its name is what is heard on entering.
    EXPECT_EQ(nodes[0].name, "Preferences");

    const auto general = test::findAccessible(window, "General", QAccessible::PageTab);
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->state.selected);
    // Being announced is not enough: the tab must also offer a press, so that it can be worked
    // without a mouse.
    EXPECT_TRUE(general->actions.contains(QAccessibleActionInterface::pressAction()));
    // The same name under the check box role must find nothing, or the tab could be heard as one
    // more option to tick.
    EXPECT_FALSE(test::findAccessible(window, "General", QAccessible::CheckBox));
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        // Hidden boxes are passed over. The experimental ones are among them here, as the
        // production flag is off unless a test sets it.
        if (box->isVisible())
            EXPECT_TRUE(test::findAccessible(window, box->text(), QAccessible::CheckBox)) << box->text().toStdString();
    }
}
