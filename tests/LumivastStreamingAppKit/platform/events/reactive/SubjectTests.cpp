/*
 * Checks what subjects and properties hand to their observers, and how combining and binding
 * connect them. The tests subscribe a recorder, send or set values in a chosen order, and compare
 * the recorded text, so the order of subscribing and sending is part of what is tested. A
 * passthrough subject keeps nothing for later observers, a replay subject keeps its last few
 * values, and a property keeps its current one. Deliveries here are synchronous, so no test needs
 * the event loop.
 */
#include "ReactiveTestSupport.h"

#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/events/reactive/ReplaySubject.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <tuple>

using namespace lumivast::platform;
using namespace reactive_test;

namespace {

// An empty list sends nothing, which lets a case start with a subject that has no history.
void sendAll(ReplaySubject<int>& subject, const char* values)
{
    for (const QString& value : QString::fromUtf8(values).split(' ', Qt::SkipEmptyParts))
        subject.send(value.toInt());
}

struct ReplayCase {
    std::size_t replayCount;
    const char* sentBefore;
    const char* sentAfter;
    const char* expected;
};

TEST(ReplaySubject, handsNewObserversTheLastValuesThenLiveOnes)
{
    // With a count of 2, "1 2 3" leaves 2 3 for the new observer, and 4 5 then arrive live. A
    // count above the number of values sent replays just those there are, and 0 replays none.
    const ReplayCase cases[] = {
        {0, "1 2 3", "4", "4"},
        {1, "1 2 3", "4", "3 4"},
        {2, "1 2 3", "4 5", "2 3 4 5"},
        {5, "1 2", "3", "1 2 3"},
        {2, "", "1", "1"},
    };
    for (const ReplayCase& replayCase : cases) {
        // Names the failing row, as the cases share one assertion.
        SCOPED_TRACE(testing::Message() << replayCase.replayCount << " after " << replayCase.sentBefore);
        ReplaySubject<int> subject(replayCase.replayCount);
        sendAll(subject, replayCase.sentBefore);
        Recorder recorder;
        Disposable subscription = recorder.record(subject);
        sendAll(subject, replayCase.sentAfter);
        EXPECT_EQ(recorder.text(), QString::fromUtf8(replayCase.expected));
    }
}

TEST(PassthroughSubject, reachesOnlyTheObserversPresentWhenSent)
{
    PassthroughSubject<QString> subject;
    // Sent before anyone subscribes, so it must not appear in either recorder.
    subject.send(QStringLiteral("lost"));
    Recorder early;
    Disposable earlySubscription = early.record(Signal<QString>(subject));
    subject.send(QStringLiteral("a"));
    Recorder late;
    Disposable lateSubscription = late.record(Signal<QString>(subject));
    PassthroughSubject<QString> copy = subject; // copies share one subject
    copy.send(QStringLiteral("b"));
    EXPECT_EQ(early.text(), "a b");
    EXPECT_EQ(late.text(), "b");
}

TEST(PassthroughSubject, ofVoidSignalsWithoutAValue)
{
    PassthroughSubject<Void> subject;
    int count = 0;
    Disposable subscription = subject.observe([&](Void) { ++count; });
    subject.send();
    subject.send();
    EXPECT_EQ(count, 2);
}

TEST(Property, deliversItsCurrentValueOnSubscribeThenEverySet)
{
    Property<int> property(1);
    // Set before the subscriptions, so they start from 2 and the initial 1 is never seen.
    property.setValue(2);
    Recorder all;
    Recorder changes;
    Recorder distinct;
    Disposable a = all.record(Signal<int>(property));
    Disposable b = changes.record(property.dropFirst());
    Disposable c = distinct.record(property.removeDuplicates());
    // Setting an equal value is still delivered: all records 2 twice. dropFirst removes the value
    // given on subscribing, and removeDuplicates removes this repeat, so both end up with "2 3"
    // for different reasons.
    property.setValue(2);
    property.setValue(3);
    EXPECT_EQ(property.value(), 3);
    EXPECT_EQ(all.text(), "2 2 3");
    EXPECT_EQ(changes.text(), "2 3");
    EXPECT_EQ(distinct.text(), "2 3");
}

TEST(Property, copiesShareOneValue)
{
    Property<QString> property(QStringLiteral("a"));
    Property<QString> copy = property;
    Recorder recorder;
    Disposable subscription = recorder.record(Signal<QString>(property));
    // Set through the copy but observed and read through the original.
    copy.setValue(QStringLiteral("b"));
    EXPECT_EQ(property.value(), "b");
    EXPECT_EQ(recorder.text(), "a b");
}

TEST(Property, setFromInsideAnObserverNeitherBlocksNorLosesTheValue)
{
    Property<int> property(0);
    Disposable clamp = property.observe([&](int v) {
        if (v > 10)
            property.setValue(10);
    });
    Recorder recorder;
    Disposable subscription = recorder.record(Signal<int>(property));
    // The clamp sets 10 while 15 is still being delivered. The recorder, subscribed later, gets 10
    // from the inner send and then 15 from the outer one, so its last event is not the value the
    // property holds.
    property.setValue(15);
    EXPECT_EQ(property.value(), 10);
    // The clamp runs first, so its value arrives nested inside the send of 15.
    EXPECT_EQ(recorder.text(), "0 10 15");
}

TEST(CombineLatest, emitsOnlyOnceEverySourceHasAValue)
{
    PassthroughSubject<int> numbers;
    PassthroughSubject<QString> names;
    Recorder recorder;
    Disposable subscription = recorder.record(combineLatest(Signal<int>(numbers), Signal<QString>(names)));
    // Held back until names has a value. By then 2 has replaced 1, so the first pair is "2,a" and
    // 1 is never seen.
    numbers.send(1);
    numbers.send(2);
    EXPECT_EQ(recorder.text(), "");
    names.send(QStringLiteral("a"));
    numbers.send(3);
    names.send(QStringLiteral("b"));
    EXPECT_EQ(recorder.text(), "2,a 3,a 3,b");
}

TEST(CombineLatest, ofPropertiesEmitsAtOnce)
{
    Property<QString> name(QStringLiteral(""));
    Property<QString> url(QStringLiteral("x"));
    Property<int> count(0);
    Recorder recorder;
    // Properties deliver their current value on subscribing, so the first triple is complete
    // before anything is set.
    Disposable subscription = recorder.record(combineLatest(name, url, count));
    name.setValue(QStringLiteral("n"));
    EXPECT_EQ(recorder.text(), ",x,0 n,x,0");
}

TEST(CombineLatest, failsWithTheFirstFailureAndCompletesWhenAllHave)
{
    ManualSource<int> a;
    ManualSource<int> b;
    Recorder failing;
    Disposable failingSubscription = failing.record(combineLatest(a.signal(), b.signal()).map([](const auto& pair) {
        return std::get<0>(pair) + std::get<1>(pair);
    }));
    a.next(1);
    b.next(2);
    // One failure ends the combination and disposes of the other source, so the 5 sent afterwards
    // adds nothing to the 3 from 1 + 2.
    a.fail(SignalError{QStringLiteral("A"), 1});
    b.next(5);
    EXPECT_EQ(failing.text(), "3 F:A/1");
    EXPECT_TRUE(b.state->disposed);

    ManualSource<int> c;
    ManualSource<int> d;
    Recorder completing;
    Disposable completingSubscription = completing.record(
        combineLatest(c.signal(), d.signal()).map([](const auto& pair) { return std::get<0>(pair); }));
    c.next(1);
    // A completed source keeps its last value in play: the 1 still pairs with the 2 sent next, and
    // completion waits for d.
    c.complete();
    d.next(2);
    EXPECT_EQ(completing.text(), "1");
    d.complete();
    EXPECT_EQ(completing.text(), "1 C");
}

TEST(Bind, sendsEveryValueToAPropertyOrASubject)
{
    PassthroughSubject<int> source;
    Property<int> property(0);
    PassthroughSubject<int> target;
    Recorder recorder;
    // The handles must be kept, as dropping one would end its binding.
    Disposable toProperty = source.map([](int v) { return v * 2; }).bind(property);
    Disposable toSubject = source.bind(target);
    // Watches the target, so the 4 recorded here has passed through the binding and not come
    // straight from source.
    Disposable watching = recorder.record(Signal<int>(target));
    source.send(4);
    EXPECT_EQ(property.value(), 8);
    EXPECT_EQ(recorder.text(), "4");
}

TEST(Bind, twoPropertiesBoundToEachOtherSettleInOnePass)
{
    // Tenths on one side, whole numbers on the other: without the rule each side would keep
    // answering the other for ever.
    Property<int> tenths(0);
    Property<int> whole(0);
    // Adding 5 before the integer division rounds to the nearest whole: 73 gives 78 / 10 = 7,
    // which the other binding turns back into 70.
    Disposable down = tenths.map([](int v) { return (v + 5) / 10; }).bind(whole);
    Disposable up = whole.map([](int v) { return v * 10; }).bind(tenths);
    Recorder tenthsSeen;
    Recorder wholeSeen;
    Disposable watchingTenths = tenthsSeen.record(tenths.dropFirst());
    Disposable watchingWhole = wholeSeen.record(whole.dropFirst());

    // 73 sets whole to 7, which sets tenths to 70 inside the first send. The first binding is
    // still delivering and ignores that 70, which stops the loop. The watcher subscribed after the
    // bindings, so it sees the inner 70 before the outer 73.
    tenths.setValue(73);
    EXPECT_EQ(tenths.value(), 70);
    EXPECT_EQ(whole.value(), 7);
    EXPECT_EQ(wholeSeen.text(), "7");
    // The rounded value came back once; it went no further round.
    EXPECT_EQ(tenthsSeen.text(), "70 73");

    // Once a delivery is over the binding passes values again.
    whole.setValue(2);
    EXPECT_EQ(tenths.value(), 20);
    EXPECT_EQ(whole.value(), 2);
}

TEST(SignalError, describesItselfLikeTheCallersPrintIt)
{
    // Without a text of its own the error builds a sentence from domain and code. Given a third
    // field, as below, it returns that unchanged.
    EXPECT_EQ(SignalError({QStringLiteral("Fetch Request Timeout"), 0}).localizedDescription(),
              QStringLiteral(u"The operation couldn\u2019t be completed. (Fetch Request Timeout error 0.)"));
    EXPECT_EQ(SignalError({QStringLiteral("Net"), 2, QStringLiteral("Host not found")}).localizedDescription(),
              "Host not found");
}

} // namespace
