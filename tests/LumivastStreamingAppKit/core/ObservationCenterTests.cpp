/*
 * Checks a center that passes a sender and a change to registered handlers while holding their
 * observers only weakly. An observer that has gone is skipped, and its entry is removed by the
 * next notification, not at the moment it dies. The token returned on registration can end it, but
 * dropping the token does not. Several tests change the registrations, or destroy the center, from
 * inside a running handler.
 */
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using lumivast::ObservationCenter;
using lumivast::ObservationToken;

namespace {

struct Sender {};
struct Observer {
    std::vector<int> seen;
};
using Center = ObservationCenter<const Sender*, int>;

TEST(ObservationCenter, notifiesEveryLiveObserverWithSenderAndChange)
{
    Center center;
    Sender sender;
    center.notify(1, &sender); // nobody registered: nothing happens

    auto first = std::make_shared<Observer>();
    auto second = std::make_shared<Observer>();
    const Sender* seenSender = nullptr;
    center.addObserver(first, [&](Observer& o, const Sender* s, int change) { o.seen.push_back(change); seenSender = s; });
    // Two registrations of one observer are independent entries.
    center.addObserver(second, [](Observer& o, const Sender*, int change) { o.seen.push_back(change); });
    center.addObserver(second, [](Observer& o, const Sender*, int change) { o.seen.push_back(change * 10); });

    center.notify(2, &sender);
    EXPECT_EQ(first->seen, std::vector<int>{2});
    // Sorted so that the test does not depend on the order in which handlers run: the change 2
    // gives 2 from one entry and 20 from the other.
    std::sort(second->seen.begin(), second->seen.end());
    EXPECT_EQ(second->seen, (std::vector<int>{2, 20}));
    EXPECT_EQ(seenSender, &sender);
}

TEST(ObservationCenter, anObserverThatWentAwayIsCleanedUpAtTheNextNotification)
{
    Center center;
    int calls = 0;
    auto observer = std::make_shared<Observer>();
    center.addObserver(observer, [&](Observer&, const Sender*, int) { ++calls; });
    observer.reset();
    // The entry of the dead observer still counts here; only the notification below removes it.
    EXPECT_EQ(center.registrationCount(), 1u);
    center.notify(1, nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.registrationCount(), 0u);
}

TEST(ObservationCenter, droppingTheTokenKeepsTheRegistrationAndCancelEndsIt)
{
    Center center;
    auto observer = std::make_shared<Observer>();
    {
        ObservationToken dropped = center.addObserver(observer, [](Observer& o, const Sender*, int c) { o.seen.push_back(c); });
    }
    ObservationToken token = center.addObserver(observer, [](Observer& o, const Sender*, int c) { o.seen.push_back(-c); });
    center.notify(1, nullptr);
    token.cancel();
    token.cancel(); // a second cancel does nothing
    center.notify(2, nullptr);
    std::sort(observer->seen.begin(), observer->seen.end());
    // The change 1 reaches both entries as 1 and -1. After the cancel only the entry whose token
    // was dropped is left, so the change 2 arrives once.
    EXPECT_EQ(observer->seen, (std::vector<int>{-1, 1, 2}));
}

TEST(ObservationCenter, aHandlerCancellingAnotherDoesNotStopItDuringTheSameNotification)
{
    Center center;
    auto observer = std::make_shared<Observer>();
    ObservationToken tokens[2];
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop variable changes, while the tokens are
        // captured by reference because the second one is assigned only after the first handler is
        // made.
        tokens[i] = center.addObserver(observer, [&, i](Observer& o, const Sender*, int c) {
            o.seen.push_back(c);
            tokens[1 - i].cancel();
        });
    }
    center.notify(1, nullptr);
    // Whichever handler runs first cancels the other, yet both record the change 1; the next
    // notification then finds neither registered.
    EXPECT_EQ(observer->seen, (std::vector<int>{1, 1}));
    center.notify(2, nullptr);
    EXPECT_EQ(observer->seen, (std::vector<int>{1, 1}));
}

TEST(ObservationCenter, cancellingAfterTheCentreIsGoneDoesNothing)
{
    auto observer = std::make_shared<Observer>();
    // Declared outside the block so that the token outlives the center it came from.
    ObservationToken token;
    {
        Center center;
        token = center.addObserver(observer, [](Observer&, const Sender*, int) {});
    }
    token.cancel();
    SUCCEED();
}

TEST(ObservationCenter, aHandlerMayEndTheCentreWhileItNotifies)
{
    auto center = std::make_unique<Center>();
    auto observer = std::make_shared<Observer>();
    auto gone = std::make_shared<Observer>();
    // Whatever runs first, the notification reaches the other live handler and cleans up the
    // gone one after the centre itself has ended.
    center->addObserver(observer, [&](Observer& o, const Sender*, int c) {
        o.seen.push_back(c);
        // Destroys the center inside its own notify call, which must therefore finish from state
        // that does not belong to the center.
        center.reset();
    });
    center->addObserver(gone, [](Observer&, const Sender*, int) { FAIL() << "observer is gone"; });
    center->addObserver(observer, [](Observer& o, const Sender*, int c) { o.seen.push_back(-c); });
    gone.reset();

    center->notify(3, nullptr);
    EXPECT_FALSE(center);
    std::sort(observer->seen.begin(), observer->seen.end());
    // The change 3 is recorded as 3 and as -3, so both live entries were reached despite the
    // reset.
    EXPECT_EQ(observer->seen, (std::vector<int>{-3, 3}));
}

TEST(ObservationCenter, qObjectObserversAreHeldWeakly)
{
    Center center;
    int calls = 0;
    auto* object = new QObject;
    center.addObserver(object, [&](QObject&, const Sender*, int) { ++calls; });
    center.notify(1, nullptr);
    // Ends the observer without cancelling anything; the second notification skips it and removes
    // its entry, so the count of calls stays at 1.
    delete object;
    center.notify(2, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.registrationCount(), 0u);
}

} // namespace
