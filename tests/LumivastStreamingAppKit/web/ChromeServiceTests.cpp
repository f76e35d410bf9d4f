/*
 * Checks how the chrome service tells its observers that the site selector was shown or hidden.
 * Each listener notes the sender and the flag as it stood during the callback, and the tests
 * compare those notes with the calls made.
 */
#include "LumivastStreamingAppKit/web/ChromeService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lumivast;

namespace {

// The flag is copied inside the callback; reading it afterwards could not show that it was set
// before the notice went out.
struct Heard {
    ChromeService* sender;
    bool visibleThen;
};

struct Listener {
    std::vector<Heard> heard;
};

// The returned token stands for the registration, so callers keep it for as long as they want to
// listen.
ObservationToken listen(BaseChromeService& service, const std::shared_ptr<Listener>& listener)
{
    return service.onChange(listener, [](Listener& self, ChromeService* const& sender, const ChromeStateChange& change) {
        EXPECT_TRUE(change.contains(ChromeStateChange::siteSelectorVisibility()));
        EXPECT_EQ(change.rawValue, 1);
        self.heard.push_back({sender, sender->state().siteSelectorVisible});
    });
}

TEST(ChromeService, everyShowAndHideNotifiesOnceAfterSettingTheFlag)
{
    BaseChromeService service;
    EXPECT_FALSE(service.state().siteSelectorVisible);
    auto listener = std::make_shared<Listener>();
    const ObservationToken token = listen(service, listener);

    service.showSiteSelector();
    service.showSiteSelector(); // already shown: told again
    service.hideSiteSelector();

    // Fatal, because the lines below index three entries.
    ASSERT_EQ(listener->heard.size(), 3u);
    EXPECT_EQ(listener->heard[0].sender, &service);
    EXPECT_TRUE(listener->heard[0].visibleThen);
    EXPECT_TRUE(listener->heard[1].visibleThen);
    EXPECT_FALSE(listener->heard[2].visibleThen);
    EXPECT_FALSE(service.state().siteSelectorVisible);
}

TEST(ChromeService, changesReachOnlyTheInstancesOwnLiveObservers)
{
    BaseChromeService window;
    BaseChromeService containers;
    auto windowListener = std::make_shared<Listener>();
    auto cancelled = std::make_shared<Listener>();
    auto released = std::make_shared<Listener>();
    const ObservationToken a = listen(window, windowListener);
    ObservationToken b = listen(window, cancelled);
    const ObservationToken c = listen(window, released);
    std::weak_ptr<Listener> releasedWatch = released;

    b.cancel();
    // Drops the test's only strong reference while the token is still held.
    released.reset();
    containers.hideSiteSelector();
    EXPECT_TRUE(windowListener->heard.empty()) << "another instance's change";

    window.showSiteSelector();
    EXPECT_EQ(windowListener->heard.size(), 1u);
    EXPECT_TRUE(cancelled->heard.empty());
    // The registration did not keep the listener alive.
    EXPECT_TRUE(releasedWatch.expired());
    // Of three registrations, one was cancelled and one lost its listener, which leaves one.
    EXPECT_EQ(window.onChangeObservationCenter().registrationCount(), 1u);
}

} // namespace
