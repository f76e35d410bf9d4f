/*
 * Launches an AppDelegate in-process by calling its two launch callbacks, then checks which
 * services it registered, which settings it left and what reached analytics and the log. Most
 * tests build a Launch, which owns the container, the defaults, a local server and the environment
 * settings, and hands the delegate the container, the defaults and an SDK chosen by the test. The
 * delegate subclass tracks one event in the middle of the launch, so its order against the SDK's
 * start can be observed. Tests that need their own environment values or stored defaults put them
 * in place before run().
 */
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"
#include "Lumivast_Streaming/AppDelegate.h"
#include "Lumivast_Streaming/HostedAnalyticsSDKStandIn.h"
#include "Lumivast_Streaming/HostedAnalyticsService.h"
#include "Lumivast_Streaming/VLCBasedMediaService.h"
#include "Lumivast_Streaming/fakes/RecordingAnalyticsSDK.h"

#include "support/EventLoop.h"
#include "support/RecordingAnalyticsHelper.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using lumivast::AnalyticsProperties;
using lumivast::AnalyticsService;
using lumivast::AppDelegate;
using lumivast::BaseAppDelegateConfig;
using lumivast::HostedAnalyticsSDK;
using lumivast::HostedAnalyticsSDKStandIn;
using lumivast::HostedAnalyticsService;
using lumivast::MediaService;
using lumivast::VLCBasedMediaService;
using lumivast::platform::Notification;
using lumivast::platform::ScopedLogSink;
using lumivast::platform::UserDefaults;
using lumivast::test::RecordingAnalyticsSDK;
using lumivast::test::ScopedEnvironment;
namespace di = lumivast::di;

namespace {

// Stands in for the framework's launch steps: it tracks an event through the container.
class LaunchingAppDelegate : public AppDelegate {
public:
    // The base gets a copy of the dependencies, not a move, because m_container is read from the
    // same object afterwards.
    LaunchingAppDelegate(Dependencies dependencies, std::function<void()> onBaseDidFinish)
        : AppDelegate(dependencies), m_container(dependencies.container), m_onBaseDidFinish(std::move(onBaseDidFinish))
    {
    }

protected:
    void runBaseDidFinishLaunching(const Notification& notification) override
    {
        AppDelegate::runBaseDidFinishLaunching(notification);
        // Tracked after the framework's own step, and the result of require() is dereferenced
        // unchecked, so AnalyticsService must be resolvable from the container by this point in
        // the launch.
        m_container->require<AnalyticsService>()->trackEvent("Launch", AnalyticsProperties{{"step", "base"}});
        // Most tests pass no callback, and calling an empty std::function would throw.
        if (m_onBaseDidFinish)
            m_onBaseDidFinish();
    }

private:
    std::shared_ptr<di::Container> m_container;
    std::function<void()> m_onBaseDidFinish;
};

// One launch with all it depends on. Members are built in the order of declaration and destroyed
// in reverse, and the order matters: the server comes before the settings that hold its address,
// the folder before the defaults file inside it, and the delegate last, since it uses the
// container and points at defaults.
struct Launch {
    // The container's lines are kept in containerLines, or go to the system log as the main
    // container's do.
    explicit Launch(std::shared_ptr<HostedAnalyticsSDK> sdk, std::function<void()> onBaseDidFinish = {},
                    bool containerLogsToSystemLog = false)
        : defaults(folder.filePath("defaults.plist")),
          container(std::make_shared<di::Container>([this, containerLogsToSystemLog](const std::string& line) {
              // The lambda captures this, and the delegate keeps to the address of defaults, so a
              // Launch has to stay where it was built and not be copied or moved.
              if (containerLogsToSystemLog)
                  lumivast::platform::systemLog(QString::fromStdString(line));
              else
                  containerLines.push_back(line);
          })),
          delegate({container, &defaults, std::move(sdk)}, std::move(onBaseDidFinish))
    {
    }

    // Runs both callbacks in the platform's order. The menu entries that the second one sets are
    // built by the first.
    void run()
    {
        delegate.applicationWillFinishLaunching(Notification{"ApplicationWillFinishLaunching", nullptr, {}});
        delegate.applicationDidFinishLaunching(Notification{"ApplicationDidFinishLaunching", nullptr, {}});
    }

    // The framework's launch reports to it, and nothing is sent.
    lumivast::test::ScopedRecordingAnalyticsHelper analyticsClient;
    // The flag tables and the home page the launch asks for come from here.
    lumivast::test::TestHttpServer server;
    // These initialisers ask the server for its address, so they have to stay below it.
    ScopedEnvironment staticPagesHost{"LUMIVAST_STATIC_PAGES_HOST", server.baseUrl().toUtf8()};
    ScopedEnvironment webHost{"LUMIVAST_WEB_HOST", server.baseUrl().toUtf8()};
    ScopedEnvironment homePage{"LUMIVAST_DEFAULT_SITE", server.url("/home").toUtf8()};
    QTemporaryDir folder;
    UserDefaults defaults;
    // Declared above the container because the container's log function appends to it.
    std::vector<std::string> containerLines;
    std::shared_ptr<di::Container> container;
    LaunchingAppDelegate delegate;
};

// Passed in through the environment, so that tests can look for exactly these values in the SDK,
// in the configuration and in the log.
const QByteArray kSecret = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
const QByteArray kAccount = "UA-7654321-09";

// Covers the order of the whole launch: services first, then the framework, then the start of the
// hosted service.
TEST(AppDelegate, definesItsServicesRunsTheFrameworkAndStartsTheHostedServiceLast)
{
    const ScopedEnvironment secret("LUMIVAST_HOSTED_ANALYTICS_SECRET", kSecret);
    auto sdk = std::make_shared<RecordingAnalyticsSDK>();
    Launch launch(sdk);
    launch.run();

    // The framework's event reached the service before its start.
    EXPECT_EQ(sdk->calls, (QStringList{"track Launch", "start"}));
    EXPECT_EQ(sdk->events[0].second, (AnalyticsProperties{{"step", "base"}}));
    // The secret set in the environment above is the one handed to start().
    EXPECT_EQ(sdk->appSecret, QString::fromLatin1(kSecret));
    EXPECT_EQ(sdk->services, (QList<HostedAnalyticsSDK::Service>{HostedAnalyticsSDK::Service::analytics,
                                                                 HostedAnalyticsSDK::Service::crashReports}));

    // Requested by interface and then downcast, which shows the implementation behind it.
    // Comparing a second require() with the first shows that the container gives out one shared
    // instance.
    const std::shared_ptr<AnalyticsService> analytics = launch.container->require<AnalyticsService>();
    EXPECT_NE(std::dynamic_pointer_cast<HostedAnalyticsService>(analytics), nullptr);
    EXPECT_EQ(launch.container->require<AnalyticsService>(), analytics);
    const std::shared_ptr<MediaService> media = launch.container->require<MediaService>();
    EXPECT_NE(std::dynamic_pointer_cast<VLCBasedMediaService>(media), nullptr);
    EXPECT_EQ(launch.container->require<MediaService>(), media);

    // Registered, not stored.
    EXPECT_TRUE(launch.defaults.boolValue("NSApplicationCrashOnExceptions"));
    // boolValue() also sees registered defaults, while storedValues() does not list this key, so
    // the launch leaves nothing that would pass for a user's choice.
    EXPECT_FALSE(launch.defaults.storedValues().contains("NSApplicationCrashOnExceptions"));
}

TEST(AppDelegate, theLaunchStartsTheAnalyticsReportsOnceWithTheProgramsConfiguration)
{
    const ScopedEnvironment account("LUMIVAST_ANALYTICS_ACCOUNT", kAccount);
    Launch launch(std::make_shared<RecordingAnalyticsSDK>());
    launch.run();
    // The whole list is compared, so a second "begin" or any other call would fail too. The
    // expected text is the account, the application name and the version, joined by spaces.
    EXPECT_EQ(launch.analyticsClient->calls, QStringList{"begin " + QString::fromLatin1(kAccount) + " Lumivast Streaming 1.0"});
}

TEST(AppDelegate, theStandInHandsTheLaunchEventsOnOnlyOnceStarted)
{
    using Event = HostedAnalyticsSDKStandIn::Event;
    std::vector<Event> handedOn;
    // Optional, so that a callback that never ran (no value) differs from one that ran and saw no
    // events (0).
    std::optional<size_t> handedOnDuringBase;
    Launch launch(std::make_shared<HostedAnalyticsSDKStandIn>([&](const Event& event) { handedOn.push_back(event); }),
                  [&] { handedOnDuringBase = handedOn.size(); });
    launch.run();
    EXPECT_EQ(handedOnDuringBase, 0u);
    EXPECT_EQ(handedOn, (std::vector<Event>{{"Launch", AnalyticsProperties{{"step", "base"}}}}));
}

// A framework service resolves from the container given to the delegate, and a framework setting
// is readable from the same defaults object, so neither goes to a separate store.
TEST(AppDelegate, theFrameworkKeepsItsServicesAndSettingsWhereTheDelegateKeepsItsOwn)
{
    Launch launch(std::make_shared<RecordingAnalyticsSDK>());
    launch.run();
    EXPECT_NE(std::dynamic_pointer_cast<lumivast::BaseChromeService>(launch.container->require<lumivast::ChromeService>()),
              nullptr);
    EXPECT_EQ(launch.defaults.string("AppleShowScrollBars"), "WhenScrolling");
}

TEST(AppDelegate, theLaunchLoadsThePackagedTopDomainList)
{
    Launch launch(std::make_shared<RecordingAnalyticsSDK>());
    launch.run();
    const auto topDomains = std::dynamic_pointer_cast<lumivast::BaseTopDomainsService>(
        launch.container->require<lumivast::TopDomainsService>());
    ASSERT_TRUE(topDomains);
    // The list may still be loading when run() returns, so the main queue is run until it is
    // ready. The assertion ends the test on a timeout, before an incomplete list is measured.
    ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return topDomains->isLoaded(); }));
    const QList<lumivast::platform::Url> list = topDomains->topDomains();
    // A range instead of an exact count leaves room for the packaged list to gain or lose a few
    // entries.
    EXPECT_GE(list.size(), 150);
    EXPECT_LE(list.size(), 250);
    // The sites of the built-in channels are among them.
    for (const char* prefix : {"netflix", "youtube", "hulu", "twitch", "disneyplus", "primevideo", "roku", "pluto"}) {
        SCOPED_TRACE(prefix);
        // Up to 10 matches are allowed but exactly 1 is expected, so a missing site fails, and so
        // does a second domain with the same prefix.
        EXPECT_EQ(topDomains->topDomainsStartingWith(prefix, 10).size(), 1);
    }
}

// Calls only the first callback, since the second one needs these menu items to exist already.
TEST(AppDelegate, willFinishBuildsTheMainMenuWithTheEntriesDidFinishSets)
{
    Launch launch(std::make_shared<RecordingAnalyticsSDK>());
    launch.delegate.applicationWillFinishLaunching(Notification{"ApplicationWillFinishLaunching", nullptr, {}});
    QStringList titles;
    // Titles may carry a keyboard mnemonic, which is removed before the comparison.
    for (const QMenu* menu : lumivast::MainMenu::shared().menus())
        titles << lumivast::platform::withoutMnemonic(menu->title());
    EXPECT_EQ(titles, (QStringList{"Lumivast Streaming", "File", "View", "History", "Channels", "Window", "Help"}));
    const auto& menu = launch.delegate.mainMenuActions();
    // A QPointer turns null when its action is deleted, so this checks both that the item was set
    // and that it is still alive.
    for (const QPointer<QAction>& item : {menu.toggleFullScreenMenuItem, menu.toggleStatusItemMenuItem, menu.shareMenuItem,
                                          menu.showHideMenuItem, menu.backNavigationMenuItem, menu.forwardNavigationMenuitem,
                                          menu.openLocationMenuItem})
        EXPECT_FALSE(item.isNull());
    // The menu is shared by the whole process and outlives this Launch, so the menus are removed
    // for the tests that follow.
    lumivast::MainMenu::shared().removeAllMenus();
}

TEST(AppDelegate, aStoredCrashOnExceptionsValueWins)
{
    Launch launch(std::make_shared<RecordingAnalyticsSDK>());
    // Stored before the launch, which registers true for the same key. A stored value has
    // precedence over a registered one, so false must remain; a launch that stored its value would
    // overwrite it.
    launch.defaults.set("NSApplicationCrashOnExceptions", false);
    launch.run();
    EXPECT_FALSE(launch.defaults.boolValue("NSApplicationCrashOnExceptions"));
}

TEST(AppDelegate, givesTheSameConfigurationOnEveryReadWithTheAccountFromItsSetting)
{
    // Nothing is launched here, only the configuration is read, so the delegate can do without
    // defaults.
    AppDelegate delegate({std::make_shared<di::Container>([](const std::string&) {}), nullptr,
                          std::make_shared<RecordingAnalyticsSDK>()});
    {
        const ScopedEnvironment account("LUMIVAST_ANALYTICS_ACCOUNT", kAccount);
        const std::optional<BaseAppDelegateConfig> config = delegate.baseAppDelegateConfig();
        ASSERT_TRUE(config);
        EXPECT_EQ(*config, (BaseAppDelegateConfig{QString::fromLatin1(kAccount), "Lumivast Streaming", "1.0"}));
        // Two reads under the same settings compare equal.
        EXPECT_EQ(delegate.baseAppDelegateConfig(), config);
    }
    {
        // The account setting belongs to the block above; here only the name is replaced.
        const ScopedEnvironment name("LUMIVAST_ANALYTICS_APP_NAME", "Other Name");
        EXPECT_EQ(delegate.baseAppDelegateConfig()->appName, "Other Name");
    }
    // A setting that is present but blank counts as not given, and the placeholder is used.
    const ScopedEnvironment blank("LUMIVAST_ANALYTICS_ACCOUNT", "");
    EXPECT_EQ(delegate.baseAppDelegateConfig()->analyticsAccount, AppDelegate::analyticsAccountPlaceholder);

    // The placeholders have the documented forms.
    EXPECT_TRUE(QRegularExpression("^UA-\\d{7}-\\d{2}$").match(AppDelegate::analyticsAccountPlaceholder).hasMatch());
    // Lowercase hexadecimal groups of 8, 4, 4, 4 and 12 digits, anchored at both ends.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(AppDelegate::appSecretPlaceholder)
                    .hasMatch());
}

TEST(AppDelegate, logsNeitherTheSecretNorTheAccount)
{
    const ScopedEnvironment secret("LUMIVAST_HOSTED_ANALYTICS_SECRET", kSecret);
    const ScopedEnvironment account("LUMIVAST_ANALYTICS_ACCOUNT", kAccount);
    QStringList lines;
    // Both channels feed one list, and both sinks are in place before the Launch is built, so
    // lines written during its construction are caught as well.
    const ScopedLogSink systemLog(ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines.append(line); });
    const ScopedLogSink standardOutput(ScopedLogSink::Channel::standardOutput,
                                       [&](const QString& line) { lines.append(line); });

    // The last argument sends the container's lines to the system log, where the sink sees them,
    // instead of to containerLines.
    Launch launch(std::make_shared<HostedAnalyticsSDKStandIn>(), {}, true);
    launch.run();
    launch.delegate.baseAppDelegateConfig();
    // A missing service makes the container speak, so the capture is seen to work.
    launch.container->require<BaseAppDelegateConfig>();
    // Without a captured line the loop below would check nothing and still pass.
    EXPECT_FALSE(lines.isEmpty());

    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QString::fromLatin1(kSecret))) << line.toStdString();
        EXPECT_FALSE(line.contains(QString::fromLatin1(kAccount))) << line.toStdString();
    }
}

} // namespace
