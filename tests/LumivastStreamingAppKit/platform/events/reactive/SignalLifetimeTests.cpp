/*
 * Checks when subscriptions end and when the closures in a signal chain are freed. Most tests
 * build a chain on a subject or a hand-driven source, end it by disposal, by a terminal event or
 * by destroying an owner, and then send more to show that nothing arrives. A shared token moved
 * into a closure reveals through a weak pointer whether the chain still exists. Timer and
 * main-queue tests run the event loop, since without it their deliveries stay pending. The
 * subscription object must be kept, because dropping it ends the subscription.
 */
#include "ReactiveTestSupport.h"

#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace lumivast::platform;
using namespace reactive_test;

namespace {

// Something a chain's closures hold, so the test can see when the chain lets go of them.
struct Tracked {
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // Moves the strong pointer out and leaves null behind. Once a closure has taken it, that
    // closure is the sole owner, and released() turns true when the closure is destroyed.
    std::shared_ptr<int> release() { return std::exchange(token, nullptr); }
    bool released() const { return watch.expired(); }
};

TEST(DisposeBag, endsItsSubscriptionsAndReleasesTheirChainsWhenDestroyed)
{
    PassthroughSubject<int> subject;
    Tracked tracked;
    QStringList received;
    {
        DisposeBag bag;
        // The token holds 0, so v + *token leaves the values as they are. It is there to tie its
        // lifetime to the map closure.
        bag.add(subject.map([token = tracked.release()](int v) { return v + *token; })
                    .debounce(0.02)
                    .observe([&](int v) { received << QString::number(v); }));
        subject.send(1);
        // Waits for 1 to pass the debounce, so the bag is destroyed with a chain that has already
        // delivered and has a second value pending.
        ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
        EXPECT_FALSE(tracked.released());
        subject.send(2); // pending in the debounce when the bag goes
    }
    EXPECT_TRUE(tracked.released());
    subject.send(3);
    // Runs well past the 20 ms debounce, giving both the pending 2 and the late 3 time to show up
    // if anything were still subscribed.
    spin(100);
    EXPECT_EQ(received, QStringList{"1"});
}

TEST(DisposeBag, disposeEndsEverythingNowAndTheBagStaysUsable)
{
    PassthroughSubject<int> subject;
    int first = 0;
    int second = 0;
    DisposeBag bag;
    bag.add(subject.observe([&](int) { ++first; }));
    bag.dispose();
    EXPECT_TRUE(bag.isEmpty());
    // Added after the dispose, so the value sent next must reach this observer and not the first.
    bag.add(subject.observe([&](int) { ++second; }));
    subject.send(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(Disposable, endsTheSubscriptionWhenDroppedOrReplaced)
{
    PassthroughSubject<int> subject;
    int dropped = 0;
    int replaced = 0;
    int kept = 0;
    { Disposable unused = subject.observe([&](int) { ++dropped; }); }
    Disposable slot = subject.observe([&](int) { ++replaced; });
    // Assigning over a live subscription ends it, which is why replaced stays 0.
    slot = subject.observe([&](int) { ++kept; });
    Disposable moved = std::move(slot);
    // A moved-from handle counts as disposed, while the subscription itself runs on in moved.
    EXPECT_TRUE(slot.isDisposed());
    subject.send(1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(kept, 1);
}

TEST(SignalLifetime, chainOutlivesItsSignalObjectsWhileSubscribed)
{
    PassthroughSubject<int> subject;
    Tracked tracked;
    QStringList received;
    std::optional<Disposable> subscription;
    {
        // Every intermediate signal is a temporary of this scope.
        const Signal<int> chain = subject.map([token = tracked.release()](int v) { return v * 2; })
                                      .filter([](int v) { return v > 2; });
        subscription.emplace(chain.observe([&](int v) { received << QString::number(v); }));
    }
    // 1 doubles to 2, which the filter rejects since it wants more than 2. 2 doubles to 4 and
    // passes.
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(received, QStringList{"4"});
    EXPECT_FALSE(tracked.released());
    subscription->dispose();
    EXPECT_TRUE(tracked.released());
}

TEST(SignalLifetime, terminalEventReleasesTheChainAndEndsTheSource)
{
    ManualSource<int> source;
    Tracked tracked;
    Recorder recorder;
    Disposable subscription = recorder.record(source.signal().map([token = tracked.release()](int v) { return v; }));
    source.next(1);
    source.complete();
    // The flag is set by the handle the source returned on subscribing, so it shows that
    // completion travelled back up the chain.
    EXPECT_TRUE(source.state->disposed);
    EXPECT_TRUE(tracked.released()); // although the subscription itself is still held
    EXPECT_EQ(recorder.text(), "1 C");
}

TEST(SignalLifetime, sourceFailingWhileSubscribingIsEndedAtOnce)
{
    bool sourceEnded = false;
    const Signal<int> failing([&](const Observer<int>& observer) {
        // The failure comes before the source has returned its handle. The chain must remember
        // that it has ended and dispose of the handle as soon as it gets it.
        observer.failed(SignalError{QStringLiteral("Now"), 1});
        return Disposable([&] { sourceEnded = true; });
    });
    Recorder recorder;
    Disposable subscription = recorder.record(failing.map([](int v) { return v; }));
    EXPECT_TRUE(sourceEnded);
    EXPECT_EQ(recorder.text(), "F:Now/1");
}

TEST(SignalLifetime, subscriptionEndedFromItsOwnCallbackGetsNothingMore)
{
    PassthroughSubject<int> subject;
    QStringList received;
    int other = 0;
    std::optional<Disposable> subscription;
    subscription.emplace(subject.map([](int v) { return v; }).observe([&](int v) {
        received << QString::number(v);
        // Destroys the subscription while its own callback is running. The second observer still
        // gets both values, so the removal does not disturb the send in progress.
        subscription.reset();
    }));
    Disposable keeps = subject.observe([&](int) { ++other; });
    subject.send(1);
    subject.send(2);
    EXPECT_EQ(received, QStringList{"1"});
    EXPECT_EQ(other, 2);
}

TEST(SignalLifetime, subjectGoneBeforeItsSubscriptionsIsHarmless)
{
    int received = 0;
    Disposable subscription;
    {
        Property<int> property(1);
        subscription = property.removeDuplicates().observe([&](int) { ++received; });
    }
    // The one value is the property's current 1, delivered on subscribing. The subscription then
    // outlives the property, and disposing of it must still work.
    EXPECT_EQ(received, 1);
    subscription.dispose();
    EXPECT_TRUE(subscription.isDisposed());
}

TEST(SignalLifetime, pendingTimersDeliverNothingAfterDisposal)
{
    PassthroughSubject<int> subject;
    Recorder recorder;
    Disposable debounced = recorder.record(subject.debounce(0.02));
    Disposable timed = recorder.record(subject.timeout(0.02, SignalError{QStringLiteral("Timeout"), 0}));
    subject.send(1); // timeout's value goes through at once
    debounced.dispose();
    timed.dispose();
    // Longer than both 20 ms timers. A debounce still alive would add a second "1", a timeout
    // still alive "F:Timeout/0".
    spin(150);
    EXPECT_EQ(recorder.text(), "1");
}

TEST(SignalLifetime, timeoutEndsItsSource)
{
    ManualSource<int> source;
    Recorder recorder;
    Disposable subscription = recorder.record(source.signal().timeout(0.02, SignalError{QStringLiteral("T"), 0}));
    // No value is ever sent, so the 20 ms run out, and the timeout must dispose of its source as
    // well as report the failure.
    EXPECT_TRUE(spinUntil([&] { return source.state->disposed; }));
    EXPECT_EQ(recorder.text(), "F:T/0");
}

TEST(SignalLifetime, combineLatestEndsEverySource)
{
    ManualSource<int> first;
    ManualSource<int> second;
    Disposable subscription = combineLatest(first.signal(), second.signal()).observe([](const auto&) {});
    EXPECT_EQ(first.state->subscriptions, 1);
    EXPECT_EQ(second.state->subscriptions, 1);
    subscription.dispose();
    EXPECT_TRUE(first.state->disposed);
    EXPECT_TRUE(second.state->disposed);
}

TEST(ObserveOnMain, bringsValuesFromAnotherThreadToTheMainThreadInOrder)
{
    PassthroughSubject<int> subject;
    QStringList received;
    bool allOnMain = true;
    Disposable subscription = subject.observeOnMain().observe([&](int v) {
        allOnMain = allOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        received << QString::number(v);
    });
    // Captures a copy of the subject, which shares its observers with the original. The lambda is
    // mutable so that send can be called on the captured copy.
    std::thread sender([subject]() mutable {
        for (int v = 1; v <= 50; ++v)
            subject.send(v);
    });
    sender.join();
    ASSERT_TRUE(spinUntil([&] { return received.size() == 50; }));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(received.first(), "1");
    EXPECT_EQ(received.last(), "50");
    // Compares as numbers, since as text "10" would sort before "2".
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end(),
                               [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); }));
}

TEST(ObserveOnMain, deliversNothingQueuedBeforeDisposal)
{
    PassthroughSubject<int> subject;
    int received = 0;
    Disposable subscription = subject.observeOnMain().observe([&](int) { ++received; });
    subject.send(1);
    // The value is already queued for the main thread, but the loop has not run. Disposal must
    // cancel it there, not just stop later sends.
    subscription.dispose();
    spin(50);
    EXPECT_EQ(received, 0);
}

TEST(Debounce, valuesSentFromAnotherThreadAreDeliveredOnTheMainThread)
{
    PassthroughSubject<int> subject;
    std::atomic<bool> onMain = false;
    // A plain int is enough, as the callback is expected on the main thread, the same one that
    // polls it.
    int received = 0;
    Disposable subscription = subject.debounce(0.02).observe([&](int v) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        received = v;
    });
    std::thread([subject]() mutable {
        subject.send(1);
        subject.send(2);
    }).join();
    ASSERT_TRUE(spinUntil([&] { return received != 0; }));
    // The second value replaces the first inside the interval, so a single delivery of 2 is
    // expected.
    EXPECT_EQ(received, 2);
    EXPECT_TRUE(onMain);
}

} // namespace
