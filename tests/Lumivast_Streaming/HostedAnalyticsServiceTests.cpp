#include "Lumivast_Streaming/HostedAnalyticsSDKStandIn.h"
#include "Lumivast_Streaming/HostedAnalyticsService.h"
#include "Lumivast_Streaming/fakes/RecordingAnalyticsSDK.h"

#include <gtest/gtest.h>

#include <memory>

using lumivast::AnalyticsProperties;
using lumivast::HostedAnalyticsSDK;
using lumivast::HostedAnalyticsSDKStandIn;
using lumivast::HostedAnalyticsService;
using lumivast::test::RecordingAnalyticsSDK;

namespace {

// The cases pin down a case-sensitive search for "watch" anywhere in the name: "stopwatch"
// contains it and is reported, "Watch" and "WATCH" do not and are dropped.
TEST(HostedAnalyticsService, reportsOnlyWatchScreensAsAWatchEventWithoutTheirMetadata)
{
    const struct {
        QString screen;
        bool reported;
    } cases[] = {
        {"watch", true},
        {"watchNow", true},
        {"Now watching", true},
        {"stopwatch", true},
        {"Watch", false},
        {"WATCH", false},
        {"Home", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.toStdString());
        // A new SDK and service for each case, so that the event count starts at 0.
        auto sdk = std::make_shared<RecordingAnalyticsSDK>();
        HostedAnalyticsService service(sdk);
        // The breadcrumb is there to be lost: the exact comparison below fails if it reaches the
        // event.
        service.trackScreen(c.screen, AnalyticsProperties{{"breadcrumb", "menu"}});
        if (!c.reported) {
            EXPECT_TRUE(sdk->events.empty());
            continue;
        }
        ASSERT_EQ(sdk->events.size(), 1u);
        EXPECT_EQ(sdk->events[0].first, "Watch");
        EXPECT_EQ(sdk->events[0].second, (AnalyticsProperties{{"name", c.screen}}));
    }
}

// No properties and empty properties are different inputs and must still differ on arrival.
TEST(HostedAnalyticsService, passesEventsOnAsTheyAre)
{
    auto sdk = std::make_shared<RecordingAnalyticsSDK>();
    HostedAnalyticsService service(sdk);
    service.trackEvent("Plain", std::nullopt);
    service.trackEvent("Empty", AnalyticsProperties{});
    service.trackEvent("Full", AnalyticsProperties{{"a", "1"}, {"b", ""}});
    ASSERT_EQ(sdk->events.size(), 3u);
    EXPECT_EQ(sdk->events[0].first, "Plain");
    EXPECT_FALSE(sdk->events[0].second.has_value());
    // Asserted, because the next line dereferences the optional.
    ASSERT_TRUE(sdk->events[1].second.has_value());
    EXPECT_TRUE(sdk->events[1].second->isEmpty());
    EXPECT_EQ(sdk->events[2].second, (AnalyticsProperties{{"a", "1"}, {"b", ""}}));
}

TEST(HostedAnalyticsSDKStandIn, keepsEventsUntilItsStartAndThenHandsThemOnInOrder)
{
    using Event = HostedAnalyticsSDKStandIn::Event;
    std::vector<Event> handedOn;
    HostedAnalyticsSDKStandIn standIn([&](const Event& event) { handedOn.push_back(event); });

    standIn.trackEvent("First", std::nullopt);
    standIn.trackEvent("Second", AnalyticsProperties{{"k", "v"}});
    // Both events are held at this point; start() below hands them on in the order they were
    // tracked.
    EXPECT_TRUE(handedOn.empty());
    EXPECT_FALSE(standIn.isStarted());

    standIn.start("secret", {HostedAnalyticsSDK::Service::analytics, HostedAnalyticsSDK::Service::crashReports});
    EXPECT_TRUE(standIn.isStarted());
    EXPECT_EQ(handedOn, (std::vector<Event>{{"First", std::nullopt}, {"Second", AnalyticsProperties{{"k", "v"}}}}));

    standIn.trackEvent("Third", std::nullopt);
    // Starting again must not replay the earlier events: "First", "Second" and "Third" make 3,
    // while a replay would give more.
    standIn.start("secret", {});
    EXPECT_EQ(handedOn.size(), 3u);
    EXPECT_EQ(handedOn.back().name, "Third");
}

} // namespace
