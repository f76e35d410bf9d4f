/*
 * Runs the icon service's signals against a local test server, with the real lookup behind them. A
 * test sets the server's answers, asks the service for a signal and hands it to observe(), which
 * runs the main queue until the signal fails or completes and returns what arrived. Values,
 * failure and completion are kept apart, so a test can tell an empty success from an error. Since
 * gtest builds a new fixture for each test, neither answers nor recorded requests carry over.
 */
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::test;
using platform::SignalError;

namespace {

// What one observation of a signal delivered, moved to the main queue.
template <class T>
struct Outcome {
    QList<T> values;
    std::optional<SignalError> failure;
    bool completed = false;

    bool ended() const { return failure || completed; }
};

template <class T>
Outcome<T> observe(const platform::Signal<T>& signal)
{
    Outcome<T> outcome;
    // The callbacks write into the local outcome by reference, so this function has to stay here
    // until the signal has ended.
    platform::Disposable subscription = signal.observeOnMain().observe(
        [&](const T& value) { outcome.values.append(value); },
        [&](const SignalError& error) { outcome.failure = error; }, [&] { outcome.completed = true; });
    // A timeout does not stop the test: the caller then gets an outcome with neither failure nor
    // completion, and its own assertions fail as well.
    EXPECT_TRUE(runMainQueueUntil([&] { return outcome.ended(); }, 10000));
    return outcome;
}

struct FavIconDownloadServiceFixture : ::testing::Test {
    // Declared before the service so that it is destroyed after it.
    TestHttpServer server;
    BaseFavIconDownloadService service{std::make_shared<FavIconLookup>(api::UrlSession::ephemeral())};

    platform::Url page() const { return *platform::Url::fromString(server.url("/page")); }
};

} // namespace

TEST_F(FavIconDownloadServiceFixture, allIconsSkipsTheUnreadableOnes)
{
    server.setResponse("/page", {200, {}, R"(<link rel="icon" href="/a.png"><link rel="icon" href="/broken.png">)"});
    server.setResponse("/a.png", {200, {}, pngBytes({24, 24})});
    server.setResponse("/broken.png", {200, {}, "GIF89a but not really"});

    const Outcome<QList<QImage>> outcome = observe(service.downloadAll(page()));
    // The outer list counts what the signal sent, the inner one the images in it: all icons come
    // as one value. The broken icon leaves no gap and no failure.
    ASSERT_EQ(outcome.values.size(), 1);
    ASSERT_EQ(outcome.values.front().size(), 1);
    EXPECT_EQ(outcome.values.front().front().size(), QSize(24, 24));
    EXPECT_TRUE(outcome.completed);
}

TEST_F(FavIconDownloadServiceFixture, aPageWithoutIconsFails)
{
    server.setResponse("/page", {200, {}, "<html><head></head><body>nothing</body></html>"});

    const Outcome<QList<QImage>> all = observe(service.downloadAll(page()));
    EXPECT_TRUE(all.values.isEmpty());
    EXPECT_EQ(all.failure, SignalError("FavIcon Error", 1));

    // The preferred icon fails with the lookup's own error.
    const Outcome<QImage> preferred = observe(service.downloadPreferred(page(), 20, 20));
    EXPECT_TRUE(preferred.values.isEmpty());
    ASSERT_TRUE(preferred.failure);
    EXPECT_EQ(preferred.failure->domain, FavIconLookup::errorDomain);
}

TEST_F(FavIconDownloadServiceFixture, thePreferredIconIsSentOnceThenCompletes)
{
    server.setResponse("/page", {200, {}, R"(<link rel="icon" href="/a.png">)"});
    server.setResponse("/a.png", {200, {}, pngBytes({20, 20})});

    const Outcome<QImage> outcome = observe(service.downloadPreferred(page(), 20, 20));
    ASSERT_EQ(outcome.values.size(), 1);
    EXPECT_EQ(outcome.values.front().size(), QSize(20, 20));
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.failure);

    // The call still returns a signal for an address that cannot be looked up; the error reaches
    // the observer.
    const Outcome<QImage> badAddress = observe(service.downloadPreferred(*platform::Url::fromString("file:///x"), 20, 20));
    ASSERT_TRUE(badAddress.failure);
    EXPECT_EQ(badAddress.failure->code, FavIconLookup::badUrl);
}

TEST_F(FavIconDownloadServiceFixture, everyObservationStartsALookupOfItsOwn)
{
    server.setResponse("/page", {200, {}, R"(<link rel="icon" href="/a.png">)"});
    server.setResponse("/a.png", {200, {}, pngBytes({20, 20})});
    const platform::Signal<QImage> signal = service.downloadPreferred(page(), 20, 20);
    EXPECT_EQ(server.requestCount(), 0); // a signal is a recipe: nothing runs before it is observed

    observe(signal);
    observe(signal);
    // Icon requests are recorded too, so only those for the page are counted: two observations,
    // two fetches.
    int pageRequests = 0;
    for (const RecordedRequest& request : server.requests())
        pageRequests += request.path == "/page";
    EXPECT_EQ(pageRequests, 2);
}
