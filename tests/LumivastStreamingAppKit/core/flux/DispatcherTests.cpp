/*
 * Drives the dispatcher, its stores and the action creators through a store that writes down the
 * name of each action it is handed. Calling dispatch on the dispatcher runs the handlers before it
 * returns, so those tests check results at once. An action sent through a creator waits for the
 * main queue, so those tests call runMainQueue first. The later tests destroy subscribers or the
 * dispatcher while a dispatch is running or an action is queued, and check that nothing is called
 * afterwards.
 */
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

using namespace lumivast;

namespace {

using test::runMainQueue;

class RecordingStore : public BaseStore {
public:
    static std::shared_ptr<RecordingStore> make(Dispatcher& dispatcher)
    {
        // The handler captures a plain pointer, not the shared one, so being registered does not
        // by itself keep the store alive. The handler may therefore run only while the store
        // exists.
        auto store = std::make_shared<RecordingStore>();
        RecordingStore* self = store.get();
        store->registerOnDispatcher(dispatcher, [self](const Action& action) {
            // The name is noted before the hook runs, so an action counts as received even when
            // the hook destroys the dispatcher.
            self->received << action.name;
            if (self->onAction)
                self->onAction(action);
        });
        return store;
    }
    QString description() const override { return QStringLiteral("LumivastStreamingAppKitTests.RecordingStore"); }

    QStringList received;
    // Empty unless a test sets it; this is how a test acts from inside a running dispatch.
    std::function<void(const Action&)> onAction;
};

struct CapturedOutput {
    QStringList lines;
    // Must stay below lines: the sink writes into that list, and members are destroyed in reverse
    // order, so the sink goes first. It also captures this, so an instance must stay where it was
    // made.
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& l) { lines << l; }};
};

TEST(Dispatcher, givesOutTokensInOrderAndRefusesASecondRegistration)
{
    CapturedOutput output;
    Dispatcher dispatcher;
    auto first = RecordingStore::make(dispatcher);
    auto second = RecordingStore::make(dispatcher);
    EXPECT_EQ(first->registrationToken(), QString("1"));
    EXPECT_EQ(second->registrationToken(), QString("2"));

    bool replacedHandlerRan = false;
    // The second registration yields a printed line and no new token, but its handler does take
    // over: the dispatch below runs it.
    first->registerOnDispatcher(dispatcher, [&](const Action&) { replacedHandlerRan = true; });
    EXPECT_EQ(output.lines, QStringList{"Trying to register LumivastStreamingAppKitTests.RecordingStore while it "
                                        "already has a registration token 1"});
    auto third = RecordingStore::make(dispatcher);
    EXPECT_EQ(third->registrationToken(), QString("3")); // the refusal used no number

    dispatcher.dispatch({"anything", {}});
    EXPECT_TRUE(replacedHandlerRan);
    EXPECT_EQ(second->received, QStringList{"anything"});
    EXPECT_FALSE(dispatcher.dispatchedAction());
}

TEST(Dispatcher, skipsAStoreWhoseTokenWasClearedAndStoresRegisteredDuringADispatch)
{
    CapturedOutput output;
    Dispatcher dispatcher;
    auto cleared = RecordingStore::make(dispatcher);
    auto registrar = RecordingStore::make(dispatcher);
    std::shared_ptr<RecordingStore> late;
    // The hook runs for both actions, so the check on late keeps it to one registration. A store
    // added while "first" is being handed out misses that action and hears "second".
    registrar->onAction = [&](const Action&) {
        if (!late)
            late = RecordingStore::make(dispatcher);
    };
    // Without a token the store is passed over silently, which is why no output is expected at the
    // end.
    cleared->setRegistrationToken(std::nullopt);

    dispatcher.dispatch({"first", {}});
    dispatcher.dispatch({"second", {}});
    EXPECT_TRUE(cleared->received.isEmpty());
    ASSERT_TRUE(late);
    EXPECT_EQ(late->received, QStringList{"second"});
    EXPECT_TRUE(output.lines.isEmpty());
}

TEST(Dispatcher, aStoreWhoseTokenWasMarkedByAnotherStoreIsSkippedWithALine)
{
    CapturedOutput output;
    Dispatcher dispatcher;
    auto first = RecordingStore::make(dispatcher);
    auto second = RecordingStore::make(dispatcher);
    // Both stores now carry "2". Handling the action in first marks "2" as done, so second looks
    // finished before its turn and is skipped with the printed line.
    first->setRegistrationToken(QStringLiteral("2")); // marks are made under the store's own token

    dispatcher.dispatch({"once", {}});
    EXPECT_EQ(first->received, QStringList{"once"});
    EXPECT_TRUE(second->received.isEmpty());
    EXPECT_EQ(output.lines, QStringList{"store 2 already handled this action"});
    EXPECT_FALSE(dispatcher.dispatchedAction());
}

TEST(ActionCreator, dispatchesLaterInTheOrderSent)
{
    Dispatcher dispatcher;
    auto store = RecordingStore::make(dispatcher);
    BaseActionCreator creator(dispatcher);
    creator.dispatch("one", {});
    creator.dispatch("two", {});
    // Still empty, because the creator has only queued both actions; they arrive once the main
    // queue runs.
    EXPECT_TRUE(store->received.isEmpty());
    runMainQueue();
    EXPECT_EQ(store->received, (QStringList{"one", "two"}));
}

TEST(BaseStore, observersHearOnlyTheirStore)
{
    Dispatcher dispatcher;
    auto watched = RecordingStore::make(dispatcher);
    auto other = RecordingStore::make(dispatcher);
    int changes = 0;
    // The observation lasts as long as this token: after the reset a further change leaves the
    // count at 1.
    auto token = watched->addObserver([&] { ++changes; });
    other->emmitChange();
    watched->emmitChange();
    EXPECT_EQ(changes, 1);
    token.reset();
    watched->emmitChange();
    EXPECT_EQ(changes, 1);
}

TEST(Dispatcher, aSubscriberDestroyedFromInsideADispatchIsNotCalled)
{
    Dispatcher dispatcher;
    auto first = RecordingStore::make(dispatcher);
    auto second = RecordingStore::make(dispatcher);
    first->onAction = [&](const Action&) { first->emmitChange(); };
    second->onAction = [&](const Action&) { second->emmitChange(); };

    // Each subscriber owns what its callback writes to, as a screen owns its controls.
    struct Subscriber {
        // On the heap, so that a callback run after the subscriber is gone would touch freed
        // memory and not pass unnoticed. It stands before the token, so on destruction the
        // observation ends before the number is freed.
        std::unique_ptr<int> heard = std::make_unique<int>(0);
        platform::NotificationToken token;
    };
    auto late = std::make_unique<Subscriber>();
    // Takes the plain pointer by value. Going through late would read the emptied unique_ptr and
    // hide a call that comes too late.
    late->token = second->addObserver([subscriber = late.get()] { ++*subscriber->heard; });
    int earlyHeard = 0;
    // The first store's change destroys the second store's subscriber before the second store has
    // its turn. That store still receives the action and announces its change, with nobody left to
    // hear it.
    auto early = first->addObserver([&] {
        ++earlyHeard;
        late.reset();
    });

    dispatcher.dispatch({"change", {}});
    EXPECT_EQ(earlyHeard, 1);
    EXPECT_EQ(second->received, QStringList{"change"});
    EXPECT_FALSE(dispatcher.dispatchedAction());
}

TEST(Dispatcher, aDispatcherDestroyedFromInsideADispatchCallsNoFurtherStore)
{
    // The subscriber closes the screen that owns the dispatcher; the stores outlive it here.
    auto dispatcher = std::make_unique<Dispatcher>();
    auto first = RecordingStore::make(*dispatcher);
    auto second = RecordingStore::make(*dispatcher);
    first->onAction = [&](const Action&) { first->emmitChange(); };
    auto closing = first->addObserver([&] { dispatcher.reset(); });

    // The unique_ptr is emptied while dispatch is still on the stack, so the call goes through a
    // plain pointer. That pointer dangles once dispatch returns and must not be used again.
    Dispatcher* const running = dispatcher.get();
    running->dispatch({"close", {}});
    EXPECT_FALSE(dispatcher);
    EXPECT_EQ(first->received, QStringList{"close"});
    EXPECT_TRUE(second->received.isEmpty());
}

TEST(ActionCreator, anActionQueuedForADispatcherThatIsGoneIsDropped)
{
    auto dispatcher = std::make_unique<Dispatcher>();
    auto store = RecordingStore::make(*dispatcher);
    BaseActionCreator creator(*dispatcher);
    // Here the action is queued first and the dispatcher destroyed afterwards; the second half of
    // the test turns that order round.
    creator.dispatch("late", {});
    dispatcher.reset();
    runMainQueue();
    EXPECT_TRUE(store->received.isEmpty());

    // A creator made for a dispatcher that is gone sends nothing anywhere.
    auto next = std::make_unique<Dispatcher>();
    auto nextStore = RecordingStore::make(*next);
    BaseActionCreator nextCreator(*next);
    next.reset();
    nextCreator.dispatch("after", {});
    runMainQueue();
    EXPECT_TRUE(nextStore->received.isEmpty());
}

} // namespace
