/*
 * Runs a discovery page coordinator through one title: its detail is opened over the page, a link
 * is picked on it, and the detail finishes. The coordinator passes the link to a navigation
 * service that records it, and asks its delegate to close the selector.
 */
#include "LumivastStreamingAppKit/channels/SelectorStandInPages.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarFixture.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/StubMediaItem.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lumivast;

namespace {

// Counts the requests to close, so a second one would be noticed.
struct RecordingSelector : TavrinControllerCoordinatorDelegate {
    void dismissChannelSelector() override { ++dismissals; }
    int dismissals = 0;
};

struct DiscoveryPageTest : test::AddressBarFixture {};

TEST_F(DiscoveryPageTest, aTitleOpenedFromTheSuggestionListShowsItsDetailOverThePage)
{
    // The detail asks the catalogue for the title: here, the test's own server.
    test::TestHttpServer catalogue;
    // Each catalogue request gets a 404, so the detail has to appear without any data from there.
    // Both addresses are set before the coordinator is made.
    catalogue.setDefaultResponse(test::CannedResponse{404, {}, {}});
    const test::ScopedEnvironment listing("LUMIVAST_CATALOGUE_URL", catalogue.baseUrl().toUtf8());
    const test::ScopedEnvironment titles("LUMIVAST_CATALOGUE_DETAIL_URL", catalogue.baseUrl().toUtf8());
    auto navigation = std::make_shared<test::RecordingNavigationService>();
    TavrinViewControllerCoordinator discovery(nullptr, navigation, persistence);
    RecordingSelector selector;
    discovery.setDelegate(selector.weakReference());
    discovery.start();
    EXPECT_EQ(discovery.mediaDetailCoordinator(), nullptr);

    test::MediaItemValues values;
    values.title = "The Lantern Keeper";
    values.identifier = "1001";
    values.uniqueIdentifier = "justwatch:///?jw_entity_id=tm1001&identifier=1001&mediatype=movie";
    discovery.showMediaDetail(test::StubMediaItem::make(values));
    ASSERT_NE(discovery.mediaDetailCoordinator(), nullptr);
    EXPECT_NE(discovery.mediaDetailCoordinator()->detailViewController(), nullptr);
    EXPECT_TRUE(discovery.mediaDetailCoordinator()->isDetailPresented());

    // A link picked on the detail: the window goes there and the selector closes.
    discovery.mediaDetailDidRequestNavigation(test::url("https://watch.example/title/1001"));
    EXPECT_EQ(*navigation->requested, std::vector<QString>({"https://watch.example/title/1001 (translated)"}));
    EXPECT_EQ(selector.dismissals, 1);

    // A finished detail goes once its own calls have returned.
    const std::weak_ptr<MediaDetailControllerCoordinator> shown = discovery.mediaDetailCoordinator();
    discovery.mediaDetailDidFinish();
    EXPECT_EQ(discovery.mediaDetailCoordinator(), nullptr);
    EXPECT_TRUE(test::runMainQueueUntil([&] { return shown.expired(); }));
}

} // namespace
