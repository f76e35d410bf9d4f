/*
 * Fills in missing dependencies, then carries the program through its two launch steps. The main
 * menu is installed at will-finish; did-finish puts the service definitions into the container,
 * runs the framework's steps and then starts the analytics SDK. The SDK in the dependencies is the
 * one the AnalyticsService definition holds, so early events and the later start meet in one
 * object.
 */
#include "Lumivast_Streaming/AppDelegate.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "Lumivast_Streaming/HostedAnalyticsSDKStandIn.h"
#include "Lumivast_Streaming/HostedAnalyticsService.h"
#include "Lumivast_Streaming/VLCBasedMediaService.h"

namespace lumivast {

const QString AppDelegate::analyticsAccountPlaceholder = QStringLiteral("UA-0000000-00");
const QString AppDelegate::appSecretPlaceholder = QStringLiteral("00000000-0000-0000-0000-000000000000");
const QString AppDelegate::analyticsAppName = QStringLiteral("Lumivast Streaming");

namespace {

// Copies just the two fields the framework shares. It runs before the constructor fills any gaps,
// so an empty container or a null store reaches the base as it is.
BaseAppDelegate::Dependencies baseDependencies(const AppDelegate::Dependencies& dependencies)
{
    BaseAppDelegate::Dependencies base;
    base.container = dependencies.container;
    base.userDefaults = dependencies.userDefaults;
    return base;
}

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Dependencies{}) {}

// Bases are initialised before members, so the base copies what it needs before the parameter is
// moved into m_dependencies.
AppDelegate::AppDelegate(Dependencies dependencies)
    // The framework gets the store as given: none keeps the standard store's shared history.
    : BaseAppDelegate(baseDependencies(dependencies)),
      m_dependencies(std::move(dependencies))
{
    // The did-finish step dereferences all three dependencies without checking them, so each gap
    // has to be filled here.
    if (!m_dependencies.container)
        m_dependencies.container = sharedMainContainer();
    if (!m_dependencies.userDefaults)
        m_dependencies.userDefaults = &platform::UserDefaults::standard();
    if (!m_dependencies.analyticsSDK)
        m_dependencies.analyticsSDK = std::make_shared<HostedAnalyticsSDKStandIn>();
}

AppDelegate::~AppDelegate() = default;

std::optional<BaseAppDelegateConfig> AppDelegate::baseAppDelegateConfig() const
{
    return BaseAppDelegateConfig{api::environmentSetting("LUMIVAST_ANALYTICS_ACCOUNT", analyticsAccountPlaceholder),
                                 api::environmentSetting("LUMIVAST_ANALYTICS_APP_NAME", analyticsAppName),
                                 QStringLiteral("1.0")};
}

void AppDelegate::applicationWillFinishLaunching(const platform::Notification& notification)
{
    BaseAppDelegate::applicationWillFinishLaunching(notification);
    // Before did-finish, which sets the menu's entries.
    platform::startTrace::mark("will-finish: main menu");
    MainMenuBuilder::install(*this);
}

void AppDelegate::applicationDidFinishLaunching(const platform::Notification& notification)
{
    di::Container& container = *m_dependencies.container;
    // Defined before the framework's launch so that a lookup during it finds the service. The
    // lambda holds its own share of the SDK and does not need this delegate to stay alive.
    container.containerScope()->define<AnalyticsService>(
        [sdk = m_dependencies.analyticsSDK](di::Resolver&) { return std::make_shared<HostedAnalyticsService>(sdk); });
    container.containerScope()->define<MediaService>(
        [](di::Resolver&) { return std::make_shared<VLCBasedMediaService>(); });

    runBaseDidFinishLaunching(notification);

    platform::startTrace::mark("did-finish: analytics and crash-report start");
    m_dependencies.userDefaults->registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), true}});

    m_dependencies.analyticsSDK->start(
        api::environmentSetting("LUMIVAST_HOSTED_ANALYTICS_SECRET", appSecretPlaceholder),
        {HostedAnalyticsSDK::Service::analytics, HostedAnalyticsSDK::Service::crashReports});
}

// A separate virtual step, so a subclass can replace the framework's launch and still keep the
// definitions before it and the SDK start after it.
void AppDelegate::runBaseDidFinishLaunching(const platform::Notification& notification)
{
    BaseAppDelegate::applicationDidFinishLaunching(notification);
}

} // namespace lumivast
