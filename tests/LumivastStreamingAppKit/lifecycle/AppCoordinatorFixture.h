/*
 * Sets up a test environment in which a real application coordinator can open windows. SetUp()
 * registers the services in the test's container and a few in the process-wide one, but makes no
 * coordinator; a test calls makeApp() when its settings are ready and opens windows after that.
 * The flags, database and preferences are shared objects, so a change made by the test is seen by
 * whatever resolved them. TearDown() takes things apart from the windows downwards and leaves the
 * process-wide state fit for the next test.
 */
#pragma once

#include "../windows/WindowContentFixture.h"

#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppFactory.h"
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"
#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include "support/RecordingContentViewer.h"
#include "support/RecordingUrlOpener.h"
#include "support/RecordingWindowSystem.h"

#include <QApplication>

namespace lumivast::test {

// Flags whose changes the test announces.
class AnnouncingFlags : public SwitchedFlags {
public:
    // Notifies the observers with this service as the sender. It changes no flag itself, so switch
    // the flags first if observers are to read the new values.
    void announce(const FeatureFlagsChange& identifiers) { onChangeObservationCenter().notify(identifiers, this); }
};

using RecordingViewer = test::RecordingContentViewer;

// The application coordinator on a real app factory, with the application's services in the
// test's container: a channel database file, preferences and usage trace in a user-defaults file
// of a temporary folder, flags the test switches, the status item and the favourite sites.
// Pages come from the test server; URLs that windows hand to the desktop are recorded.
class AppCoordinatorFixture : public WindowContentFixture {
protected:
    // The coordinator's environment gets a plain pointer to this menu, so it must live longer than
    // the coordinator.
    MainMenu mainMenu;
    // Made in SetUp() and not here, because its path lies in the temporary folder that the base
    // fixture prepares.
    std::shared_ptr<RealmPersistenceService> database;
    // One object serves both containers, so the windows and the preferences window see the same
    // flags.
    std::shared_ptr<AnnouncingFlags> announcingFlags = std::make_shared<AnnouncingFlags>();
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    // Works on a recording window system, so dock changes are noted without touching the desktop's
    // real dock.
    std::shared_ptr<BaseApplicationDockService> dock = std::make_shared<BaseApplicationDockService>(
        std::make_shared<platform::ApplicationActivation>(std::make_shared<RecordingWindowSystem>()));
    // Stays null until the container is asked for the status item service, whose definition fills
    // it in.
    std::shared_ptr<BaseStatusItemService> statusItem;
    std::shared_ptr<HistoryStore> historyStore;
    std::shared_ptr<LumivastStreamingAppFactory> factory;
    std::shared_ptr<LumivastStreamingAppCoordinator> app;

    void SetUp() override
    {
        // Comes first, as the folder, container, server and site used below belong to the base
        // fixture.
        WindowContentFixture::SetUp();
        // Closing a test's last window would otherwise quit the application that runs the other
        // tests.
        QApplication::setQuitOnLastWindowClosed(false);
        database = std::make_shared<RealmPersistenceService>(folder.filePath("data/default.realm"));
        const auto scope = container->containerScope();
        scope->define<PersistenceService>([this](di::Resolver&) { return database; });
        scope->define<FeatureFlagsService>([this](di::Resolver&) { return announcingFlags; });
        // Both default sites point to the test server, so a new window loads its first page
        // without leaving the machine.
        scope->define<AppProperties>([this](di::Resolver&) {
            return std::make_shared<BaseAppProperties>(QVariantMap{
                {"defaultSite", server.url("/home")},
                {"defaultSiteProd", server.url("/home")},
                {"feedback", QVariantMap{{"email", "feedback@lumivast.test"}, {"subject", "Feedback"}}}});
        });
        scope->define<FavoritesSiteService>([this](di::Resolver&) {
            return std::make_shared<BaseFavoritesSiteService>(site, database, defaults.get());
        });
        // The body runs when the service is asked for, not here. It reads app at that moment,
        // because in SetUp() the coordinator does not exist yet.
        scope->define<StatusItemService>([this](di::Resolver&) {
            StatusItemServiceEnvironment environment;
            environment.resolver = container;
            environment.loadHistoryEntries = [] { return QList<HistoryEntry>(); };
            // Does nothing, so choosing to quit from the status item cannot end the test process.
            environment.terminate = [] {};
            environment.openURL = [](AppWindowControllerCoordinator& window, const platform::Url& url) {
                window.workspaceService()->open(url);
            };
            statusItem = std::make_shared<BaseStatusItemService>(app, environment);
            return statusItem;
        });
        // The preferences window finds its services in the process-wide container.
        mainContainer().transientScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        mainContainer().transientScope()->define<FeatureFlagsService>([this](di::Resolver&) { return announcingFlags; });
        mainContainer().transientScope()->define<ApplicationDockService>([this](di::Resolver&) { return dock; });
        mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("Channels")));
    }

    // The order matters: picture-in-picture windows stop while the coordinator still knows them,
    // then the child windows go, then the coordinator and the objects it used. A test that never
    // called makeApp() skips the first part.
    void TearDown() override
    {
        if (app) {
            for (const auto& pip : app->windows().pipWindowCoordinators())
                pip->stop();
            app->childCoordinators().clear();
        }
        app.reset();
        factory.reset();
        statusItem.reset();
        // Lets work that is already queued finish while the container and services are still there
        // for it.
        runMainQueue();
        // The pages go before the profiles they were made in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The process-wide container outlives this fixture, and its definitions hold a pointer to
        // it. They are replaced by ones that give null, so nothing later reaches into a destroyed
        // fixture.
        mainContainer().transientScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; });
        mainContainer().transientScope()->define<FeatureFlagsService>([](di::Resolver&) { return nullptr; });
        mainContainer().transientScope()->define<ApplicationDockService>([](di::Resolver&) { return nullptr; });
        QApplication::setQuitOnLastWindowClosed(true);
        WindowContentFixture::TearDown();
    }

    // The coordinator as the application delegate makes it, on the fixture's usage trace.
    void makeApp()
    {
        // The store works on the same trace and dispatcher as the application, so what windows
        // record there can be read back by a test.
        historyStore = HistoryStore::create(appTrace, dispatcher);
        factory = std::make_shared<LumivastStreamingAppFactory>(
            nullptr, preferences, appTrace, database,
            LumivastStreamingAppFactoryEnvironment{container, defaults.get(), opener, {}});
        // Made last, as it takes the factory; both get the same container and so resolve the same
        // services.
        app = std::make_shared<LumivastStreamingAppCoordinator>(
            factory, LumivastStreamingAppCoordinatorEnvironment{container, &mainMenu, &dispatcher});
    }

    // The children may also include other kinds of windows, such as picture-in-picture, and the
    // cast leaves those out. The order is that of the children. Needs makeApp() first.
    QList<std::shared_ptr<AppWindowControllerCoordinator>> mainWindows() const
    {
        QList<std::shared_ptr<AppWindowControllerCoordinator>> windows;
        for (const auto& child : app->childCoordinators()) {
            if (auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child))
                windows << main;
        }
        return windows;
    }

    static QWidget* windowOf(const WindowCoordinator& coordinator)
    {
        // Null when the coordinator has no window controller, so a caller can ask about a closed
        // window.
        return coordinator.windowController ? coordinator.windowController->window() : nullptr;
    }

    // A new main window of the coordinator, its first page (the default site) loaded.
    std::shared_ptr<AppWindowControllerCoordinator> openLoadedWindow(WindowMode mode = WindowMode::newWindow,
                                                                     const QString& firstPage = QStringLiteral("/home"))
    {
        app->openNewWindow(mode);
        // Takes the last main window as the one just opened. The list must not be empty, since
        // back() has no answer for that.
        const auto window = mainWindows().back();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // the window is returned even when its page did not load.
        EXPECT_TRUE(showsPage(*window->contentCoordinator(), firstPage));
        return window;
    }

    // Makes the window the active one, as a click on it would.
    static bool activate(QWidget* window)
    {
        window->activateWindow();
        // Activation is only a request to the window system, so the result is awaited; false means
        // that the window did not become active in time.
        return runMainQueueUntil([&] { return QApplication::activeWindow() == window; });
    }
};

} // namespace lumivast::test
