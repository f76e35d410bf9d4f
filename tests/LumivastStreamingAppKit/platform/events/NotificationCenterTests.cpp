/*
 * Exercises a notification center by registering observers that write to local counters or string
 * lists, posting by name and sender, and comparing what arrived. Registering hands back a token
 * that owns the registration, so the tests keep tokens in named variables and end observers by
 * resetting, replacing or scoping them. Synchronous observers run inside the post on the posting
 * thread. Main-queue observers run at once when the post comes from the main thread and are queued
 * otherwise, so tests that post from another thread must run the event loop before looking at the
 * result.
 */
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace lumivast::platform;
using Delivery = NotificationCenter::Delivery;

namespace {

// Spins the main event loop until `done` or the timeout.
template <class Predicate>
bool waitUntil(Predicate done, int milliseconds = 5000)
{
    // Bounds the wait, so a delivery that never arrives fails the test instead of hanging it.
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more rather than returning the loop's outcome: a predicate that came true in the
    // last slice counts even if the deadline expired meanwhile.
    return done();
}

// The closures it hands out hold a pointer to it, so a recorder must stay where it is and outlive
// the registrations using it. Declaring it before the tokens gives that order of destruction.
struct Recorder {
    QStringList received;
    NotificationCenter::Observer observer(const QString& label)
    {
        // The label is copied into the closure, so one recorder can tell several observers apart,
        // with entries such as "first:Change".
        return [this, label](const Notification& n) { received << label + ":" + n.name; };
    }
};

TEST(NotificationCenter, deliversByNameAndSender)
{
    NotificationCenter center;
    Recorder recorder;
    // Senders are matched by address. The two equal values show that the contents play no part.
    const int first = 0;
    const int second = 0;
    const auto fromFirst = center.addObserver("Change", &first, recorder.observer("first"), Delivery::synchronous);
    const auto fromAny = center.addObserver("Change", nullptr, recorder.observer("any"), Delivery::synchronous);
    // An empty name together with a null sender matches all the posts below, including "Other".
    const auto everything = center.addObserver("", nullptr, recorder.observer("all"), Delivery::synchronous);

    center.post("Change", &first);
    center.post("Change", &second);
    // A post without a sender reaches observers that accept any sender, but not the one tied to
    // the address of first.
    center.post("Change");
    center.post("Other", &first);

    // One row per post, with observers in the order they were registered.
    EXPECT_EQ(recorder.received, QStringList({"first:Change", "any:Change", "all:Change", //
                                              "any:Change", "all:Change",                 //
                                              "any:Change", "all:Change",                 //
                                              "all:Other"}));
}

TEST(NotificationCenter, passesNotificationUnchanged)
{
    NotificationCenter center;
    const int sender = 0;
    std::optional<Notification> seen;
    // No delivery is given, so this takes the default, the main queue. The test posts from the
    // main thread and therefore needs no event loop before checking.
    const auto token = center.addObserver("Change", &sender, [&](const Notification& n) { seen = n; });
    center.post("Change", &sender, {{"navigation", QVariant::fromValue(42)}, {"flag", true}});

    // Has to be an ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(seen) << "a main-queue observer is called at once on the main thread";
    EXPECT_EQ(seen->name, "Change");
    EXPECT_EQ(seen->object, &sender);
    EXPECT_EQ(seen->userInfo.value("navigation"), QVariant(42));
    EXPECT_EQ(seen->userInfo.value("flag"), QVariant(true));
}

TEST(NotificationCenter, tokensRemoveTheirObservers)
{
    NotificationCenter center;
    int calls = 0;
    auto count = [&](const Notification&) { ++calls; };

    NotificationToken reset = center.addObserver("N", nullptr, count, Delivery::synchronous);
    EXPECT_TRUE(reset);
    reset.reset();
    EXPECT_FALSE(reset);
    { const auto scoped = center.addObserver("N", nullptr, count, Delivery::synchronous); }

    NotificationToken moved = center.addObserver("N", nullptr, count, Delivery::synchronous);
    // Moving hands over the registration without ending it, so the next post is counted once
    // through kept.
    NotificationToken kept = std::move(moved);
    EXPECT_FALSE(moved);
    moved.reset(); // the moved-from token owns nothing
    center.post("N");
    EXPECT_EQ(calls, 1);

    // The new observer is registered before the assignment drops the old one. Calls going from 1
    // to 2, not 3, shows that just one of them remains.
    kept = center.addObserver("N", nullptr, count, Delivery::synchronous); // drops the previous one
    center.post("N");
    EXPECT_EQ(calls, 2);
    kept.reset();
    center.post("N");
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, tokenMayOutliveItsCenter)
{
    NotificationToken token;
    {
        NotificationCenter center;
        token = center.addObserver("N", nullptr, [](const Notification&) {}, Delivery::synchronous);
    }
    // The center is already destroyed here, so the reset must cope with having nothing left to
    // unregister from.
    token.reset();
    EXPECT_FALSE(token);
}

// Removing an observer that has not had its turn keeps it out of the running post, while one added
// during a post waits for the next. The first post therefore gives "first", "self" and the second
// "first", "added".
TEST(NotificationCenter, changesDuringAPostApplyFromTheNextPost)
{
    NotificationCenter center;
    QStringList calls;
    // Declared ahead of the callbacks that capture them by reference, and after the center, so the
    // tokens are destroyed before it.
    NotificationToken second;
    NotificationToken added;
    const auto first = center.addObserver(
        "N", nullptr,
        [&](const Notification&) {
            calls << "first";
            second.reset();
            // Without this check the second post would replace the registration before its turn
            // came: the old one removed, the new one waiting for a later post, and "added" would
            // not appear.
            if (!added)
                added = center.addObserver("N", nullptr, [&](const Notification&) { calls << "added"; },
                                           Delivery::synchronous);
        },
        Delivery::synchronous);
    second = center.addObserver("N", nullptr, [&](const Notification&) { calls << "second"; }, Delivery::synchronous);
    NotificationToken self;
    self = center.addObserver(
        "N", nullptr,
        [&](const Notification&) {
            calls << "self";
            self.reset(); // removing itself while running
        },
        Delivery::synchronous);

    center.post("N");
    EXPECT_EQ(calls, QStringList({"first", "self"}));
    calls.clear();
    center.post("N");
    EXPECT_EQ(calls, QStringList({"first", "added"}));
}

TEST(NotificationCenter, mainQueueObserversRunOnTheMainThreadWhenPostedElsewhere)
{
    NotificationCenter center;
    QThread* const mainThread = QThread::currentThread();
    std::atomic<QThread*> mainQueueThread{nullptr};
    std::atomic<QThread*> synchronousThread{nullptr};
    // Needs no atomic: it is written by the poster and read after join, which orders the two
    // accesses. The pointer is compared, not dereferenced.
    QThread* postingThread = nullptr;
    const int sender = 0;
    const auto onMain = center.addObserver("N", &sender, [&](const Notification& n) {
        EXPECT_EQ(n.object, &sender);
        mainQueueThread = QThread::currentThread();
    });
    const auto onPoster = center.addObserver(
        "N", nullptr, [&](const Notification&) { synchronousThread = QThread::currentThread(); },
        Delivery::synchronous);

    std::thread poster([&] {
        postingThread = QThread::currentThread();
        center.post("N", &sender);
    });
    poster.join();

    EXPECT_EQ(synchronousThread.load(), postingThread);
    // Nothing has run the event loop since the post, so the main-queue observer cannot have been
    // called yet.
    EXPECT_EQ(mainQueueThread.load(), nullptr) << "queued, not yet run";
    ASSERT_TRUE(waitUntil([&] { return mainQueueThread.load() != nullptr; }));
    EXPECT_EQ(mainQueueThread.load(), mainThread);
}

TEST(NotificationCenter, queuedDeliveryIsDroppedWhenTheObserverIsRemovedFirst)
{
    NotificationCenter center;
    int calls = 0;
    // Shows that the queue was worked through. Waiting for calls to stay 0 would prove nothing, as
    // it holds from the start.
    int witness = 0;
    NotificationToken token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    const auto later = center.addObserver("N", nullptr, [&](const Notification&) { ++witness; });

    std::thread([&] { center.post("N"); }).join();
    // The post has finished and its delivery is queued, but the loop has not run, so this removal
    // falls between queuing and delivery.
    token.reset();
    ASSERT_TRUE(waitUntil([&] { return witness == 1; }));
    EXPECT_EQ(calls, 0);
}

TEST(NotificationCenter, survivesConcurrentPostsAndRegistrations)
{
    NotificationCenter center;
    std::atomic<int> calls{0};
    // Registered before the workers start and called synchronously, so it has counted a post by
    // the time that post returns.
    const auto counter = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; },
                                            Delivery::synchronous);
    constexpr int threads = 4;
    constexpr int rounds = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                // Lives for one round, so the observer list grows and shrinks while other threads
                // are posting.
                NotificationToken token = center.addObserver("N", nullptr, [](const Notification&) {},
                                                             Delivery::synchronous);
                center.post("N");
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // 4 threads of 500 rounds make 2000 calls. A smaller number would mean that a post missed the
    // counter while the list was changing.
    EXPECT_EQ(calls.load(), threads * rounds);
}

TEST(NotificationCenter, defaultCenterIsProcessWide)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

} // namespace
