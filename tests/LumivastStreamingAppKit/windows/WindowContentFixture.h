/*
 * Sets up what window-content tests need: application services registered in the test's container,
 * and a local server that answers a path with a page titled by that path. SetUp builds the
 * services on top of the base fixture, and a test then makes a window controller, a content
 * factory over it and a coordinator whose page it checks. Because path and title are the same
 * text, a test can ask by path alone both what is on screen and what was requested. TearDown
 * drains the main queue after the base fixture has gone down.
 */
#pragma once

#include "../web/WebPageFixture.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include <QMainWindow>
#include <QMenu>

namespace lumivast::test {

// The production-mode flag, off unless the test switches it on.
class SwitchedFlags : public BaseFeatureFlagsService {
public:
    SwitchedFlags() : BaseFeatureFlagsService(QMap<QString, FeatureFlag>{}) {}
    // The field is read at each call, so a test may flip it after the flags have been handed out.
    // Any other identifier stays off even while the switch is on.
    bool isEnabled(const QString& identifier) override { return identifier == QLatin1String("inProductionMode") && inProductionMode; }
    bool inProductionMode = false;
};

// A menu of `count` plain entries, whatever is asked for; the identifiers asked are kept.
class CountingMenuItemService : public MenuItemService {
public:
    platform::PassthroughSubject<platform::Url> openURLSubject() const override { return m_openURLSubject; }
    platform::PassthroughSubject<LumivastMenuItemAction> menuItemActionSubject() const override { return m_actions; }
    std::unique_ptr<QMenu> menu(const QList<LumivastMenuItemIdentifier>& identifiers) override
    {
        // Replaced and not appended to: after two calls the second list is what a test finds here.
        asked = identifiers;
        auto menu = std::make_unique<QMenu>(QStringLiteral("Menu"));
        // One entry per identifier, in the order given, with the enum's integer as its text. An
        // empty list gives an empty menu.
        for (const LumivastMenuItemIdentifier identifier : identifiers)
            menu->addAction(QString::number(int(identifier)));
        return menu;
    }
    platform::MenuItems menuItems(LumivastMenuItemIdentifier) override { return {}; }

    QList<LumivastMenuItemIdentifier> asked;
    platform::PassthroughSubject<platform::Url> m_openURLSubject;
    platform::PassthroughSubject<LumivastMenuItemAction> m_actions;
};

// The application-wide services of a main window's content, in the test's container, and the
// window's own services (those of WebPageFixture). Every path of the test server answers with
// a page titled by its path.
class WindowContentFixture : public WebPageFixture {
protected:
    // Declared ahead of the preferences service built with it, so at destruction the fixture lets
    // go of that service first.
    Dispatcher dispatcher;
    // Null until SetUp, because it is built from the base fixture's defaults; appProperties,
    // appTrace and pipWindows are likewise filled there.
    std::shared_ptr<StoreBasedPreferencesService> preferences;
    std::shared_ptr<SwitchedFlags> flags = std::make_shared<SwitchedFlags>();
    std::shared_ptr<InMemoryPersistenceService> persistence = std::make_shared<InMemoryPersistenceService>();
    std::shared_ptr<BaseAppProperties> appProperties;
    std::shared_ptr<BaseAppTraceService> appTrace;
    std::shared_ptr<BasePIPWindowManagerService> pipWindows;
    std::shared_ptr<CountingMenuItemService> menuItems = std::make_shared<CountingMenuItemService>();

    void SetUp() override
    {
        // Goes first: the lines below use the base's site, server, defaults and container.
        WebPageFixture::SetUp();
        site->setActiveTab(SiteServiceTab::homePage);
        server.setHandler([](const RecordedRequest& request) {
            const QByteArray path = request.path;
            return CannedResponse{200,
                                  {{"Content-Type", "text/html"}},
                                  "<html><head><title>" + path + "</title><style>body{background:#1d5e8c;color:white;"
                                  "font:28px sans-serif}</style></head><body><h1>" + path + "</h1></body></html>"};
        });
        preferences = std::make_shared<StoreBasedPreferencesService>(*defaults, dispatcher);
        // Both keys hold the same address, so whichever is read, the home page comes from the test
        // server.
        appProperties = std::make_shared<BaseAppProperties>(
            QVariantMap{{"defaultSite", server.url("/home")}, {"defaultSiteProd", server.url("/home")}});
        appTrace = std::make_shared<BaseAppTraceService>(*defaults);
        // Takes the pointer as it is now, so preferences must already be made; swapped with the
        // line that makes it, this would pass null.
        pipWindows = std::make_shared<BasePIPWindowManagerService>(preferences);
        auto scope = container->containerScope();
        // The lambdas capture the fixture and read its member when they are called, so a service
        // swapped in before the resolve is the one handed out. They must not be called once the
        // fixture is gone.
        scope->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        scope->define<FeatureFlagsService>([this](di::Resolver&) { return flags; });
        scope->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        scope->define<AppProperties>([this](di::Resolver&) { return appProperties; });
        scope->define<AppTraceService>([this](di::Resolver&) { return appTrace; });
        scope->define<PIPWindowManagerService>([this](di::Resolver&) { return pipWindows; });
        // The home page's add-channel sheet looks up the favicons of typed sites.
        scope->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
            return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
        });
        // Each call of this lambda makes a new cleaner, and the fixture keeps no handle on it.
        container->transientScope()->define<WebCacheCleaner>(
            [](di::Resolver&) { return std::make_shared<BaseWebCacheCleaner>(); });
    }

    void TearDown() override
    {
        WebPageFixture::TearDown();
        // Preference writes queued for the test's dispatcher land before it goes, not in the
        // next test.
        test::runMainQueue();
        QCoreApplication::sendPostedEvents();
    }

    AppWindowContentServices contentServices()
    {
        // Filled by position, so the order must match the fields of AppWindowContentServices.
        // Apart from menuItems, these members come from the base fixture.
        return {navigation, site, pip, contentViewer, contentSettings, menuItems, workspace, chrome};
    }

    // A new main window (not shown) in a controller of its own.
    static std::shared_ptr<platform::WindowController> makeMainWindow()
    {
        auto* window = new QMainWindow;
        window->resize(900, 600);
        return std::make_shared<platform::WindowController>(window);
    }

    std::shared_ptr<LVAppWindowContentFactory> makeContentFactory(std::shared_ptr<platform::WindowController> windowController)
    {
        // Passes the container that SetUp filled, so call this from a test body and not before
        // SetUp.
        return std::make_shared<LVAppWindowContentFactory>(nullptr, std::move(windowController), contentServices(),
                                                           std::nullopt, container);
    }

    // The page in front of a started content coordinator has loaded `path`.
    static bool showsPage(AppWindowContentViewControllerCoordinator& coordinator, const QString& path)
    {
        // Loading finishes while the main queue runs, so this polls. The view is fetched afresh at
        // each try, and having none yet counts as not loaded. A timeout gives false and fails
        // nothing by itself: the caller has to check the result.
        return runMainQueueUntil(
            [&] {
                TransparentWKWebView* view = coordinator.currentWebView();
                return view && view->title() == path;
            },
            webTimeoutMs);
    }

    // The number of requests the server had for the path.
    int requestsFor(const QByteArray& path) const
    {
        // The whole path must match: with requests for /home, /home/a and /home, asking for /home
        // gives 2. A path not requested gives 0.
        int count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.path == path;
        return count;
    }
};

} // namespace lumivast::test
