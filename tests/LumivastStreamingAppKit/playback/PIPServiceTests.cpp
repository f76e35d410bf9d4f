/*
 * Checks the service that holds the picture-in-picture state: setting the state is silent, while a
 * toggle changes it and posts one notification. Notifications are told apart by the address of the
 * sending service, and observers are handed the state as it is at delivery. The last tests cover
 * the window manager, which the service looks up in its container when it is read. Delivery is
 * synchronous here, so results are checked straight after each call.
 */
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lumivast;
using platform::NotificationCenter;

namespace {

// Every "PIPServiceChange", whoever posts it.
struct PostedChanges {
    // Sender addresses in posting order, kept for comparison and not dereferenced.
    std::vector<const void*> objects;
    // The null sender accepts posts from any object. The handler writes to objects through this,
    // so the token is declared after the vector and is destroyed before it.
    platform::NotificationToken token = NotificationCenter::defaultCenter().addObserver(
        NotificationName::pipServiceChange(), nullptr,
        [this](const platform::Notification& n) { objects.push_back(n.object); },
        NotificationCenter::Delivery::synchronous);
};

TEST(PIPService, startsOffAndStill)
{
    BasePIPService service;
    EXPECT_EQ(service.pipState(), PIPState::off());
    EXPECT_FALSE(service.pipWindowIsMoving());
    service.setPIPWindowIsMoving(true);
    EXPECT_TRUE(service.pipWindowIsMoving());
}

TEST(PIPService, aToggleTurnsOnOrOffNeverSwitchesModesAndPostsOnce)
{
    struct Case {
        const char* name;
        PIPState before;
        PIPMode mode;
        PIPState after;
    };
    // The requested mode matters only when starting from off. From on(browser), a toggle for
    // theater gives off, not on(theater).
    const Case cases[] = {
        {"off, theater", PIPState::off(), PIPMode::theater, PIPState::on(PIPMode::theater)},
        {"off, browser", PIPState::off(), PIPMode::browser, PIPState::on(PIPMode::browser)},
        {"browser, theater", PIPState::on(PIPMode::browser), PIPMode::theater, PIPState::off()},
        {"theater, theater", PIPState::on(PIPMode::theater), PIPMode::theater, PIPState::off()},
        {"theater, browser", PIPState::on(PIPMode::theater), PIPMode::browser, PIPState::off()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BasePIPService service;
        PostedChanges posted;
        // The recorder is already listening here, so an empty list shows that the setter posted
        // nothing.
        service.setPIPState(c.before);
        EXPECT_TRUE(posted.objects.empty()) << "setting the state posts nothing";
        service.togglePIP(c.mode);
        EXPECT_EQ(service.pipState(), c.after);
        // The cast matters because addresses are compared as void pointers, and a base subobject
        // need not share the address of the whole object. The one-element vector also rules out a
        // second post.
        EXPECT_EQ(posted.objects, std::vector<const void*>{static_cast<PIPService*>(&service)});
    }
}

TEST(PIPService, observersHearTheirOwnServiceWhileTheTokenAndTheServiceLive)
{
    BasePIPService window;
    BasePIPService other;
    std::vector<PIPState> heard;
    platform::NotificationToken token = window.observe([&](const PIPState& state) { heard.push_back(state); });
    EXPECT_TRUE(heard.empty()) << "not called at registration";

    other.togglePIP(PIPMode::browser);
    EXPECT_TRUE(heard.empty());

    window.togglePIP(PIPMode::theater);
    // A silent mode switch is heard only with the next notification, as the current state.
    window.setPIPState(PIPState::on(PIPMode::browser));
    EXPECT_EQ(heard, std::vector<PIPState>{PIPState::on(PIPMode::theater)});
    // A post made by hand carries no state, so the handler can only get browser mode by the
    // service reading its state at this moment.
    NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(), static_cast<PIPService*>(&window));
    EXPECT_EQ(heard.back(), PIPState::on(PIPMode::browser));

    // The toggle below still changes the state and posts, but the count stays at the two calls
    // heard before the reset.
    token.reset();
    window.togglePIP(PIPMode::browser);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(PIPService, aReleasedServiceCallsNoHandler)
{
    auto service = std::make_unique<BasePIPService>();
    // Taken while the service is alive, since the post below needs the address after the object is
    // gone.
    const void* address = static_cast<PIPService*>(service.get());
    int calls = 0;
    // The token deliberately outlives the service, so that only the end of the service can be what
    // silences the handler.
    const platform::NotificationToken token = service->observe([&](const PIPState&) { ++calls; });
    service.reset();
    // Another object at the same address, or a stale post, must not reach the dead service.
    NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(), address);
    EXPECT_EQ(calls, 0);
}

TEST(PIPService, everyReadOfTheWindowManagerGivesTheContainersOneManager)
{
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    int made = 0;
    // The factory counts its runs. Both services share the container, so three reads through two
    // services must leave the count at one.
    container->containerScope()->define<PIPWindowManagerService>([&made](di::Resolver&) {
        ++made;
        return std::make_shared<BasePIPWindowManagerService>();
    });
    BasePIPService window(container);
    BasePIPService other(container);
    EXPECT_EQ(made, 0) << "resolved when read, not when made";
    const std::shared_ptr<PIPWindowManagerService> first = window.pipWindowManagerService();
    ASSERT_TRUE(first);
    EXPECT_EQ(window.pipWindowManagerService(), first);
    EXPECT_EQ(other.pipWindowManagerService(), first);
    EXPECT_EQ(made, 1);
}

TEST(PIPServiceDeath, readingTheWindowManagerOfAContainerWithoutOneStopsTheProcess)
{
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of continuing from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            BasePIPService service(std::make_shared<di::Container>([](const std::string&) {}));
            (void)service.pipWindowManagerService();
        },
        "");
}

} // namespace
