/*
 * Takes the flow handler through simulated launches and user actions and checks, line by line,
 * what it prints, queues and runs. A test builds the handler with makeHandler and dispatches a
 * history action; the store's observer then calls historyStoreDidChange, which decides on what's
 * new, transfer and opinion and feeds the action queue. The fakes can keep the completion they are
 * handed, so an action stays running until the test calls it, which makes the order of queue,
 * start and end visible. Clock, cached instruction and pop-ups are fixture members reached through
 * lambdas, so a test can change them after the handler exists.
 */
#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"

#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageModel.h"
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/RecordingRatingPrompt.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

using Completion = std::function<void()>;

// Holds each completion until the test ends the screen; or ends it at once.
struct FakeWhatsNewService : WhatsNewService {
    void showWhatsNew(Completion completion) override
    {
        ++shown;
        // With completesAtOnce the completion runs inside this call, so the action ends before
        // showWhatsNew returns; otherwise the stored completion keeps the action running.
        if (completesAtOnce)
            completion();
        else
            pending = std::move(completion);
    }
    int shown = 0;
    bool completesAtOnce = false;
    Completion pending;
};

struct FakeUserFeedbackService : UserFeedbackService {
    void askForOpinion(Completion completion) override
    {
        ++asked;
        pending = std::move(completion);
    }
    int asked = 0;
    // Empty until the opinion is asked for. The tests take it out with std::exchange, so a later
    // check for a pending completion can't be met by an old one.
    Completion pending;
};

struct FakeAppTransferService : AppTransferService {
    void fetchInstruction(Completion completion) override
    {
        ++fetches;
        pending = std::move(completion);
    }
    // Delivers what the download found.
    void deliver(const std::optional<AppTransferInstruction>& instruction)
    {
        // Taken out before the call, so a fetch made from within the completion can store its own,
        // and a second deliver without a new fetch fails the assertion below.
        const Completion completion = std::exchange(pending, nullptr);
        // A failure here returns from deliver alone; the calling test goes on.
        ASSERT_TRUE(completion);
        completion(instruction);
    }
    int fetches = 0;
    Completion pending;
};

// The arguments of one showPopupMessage call. The transfer action counts as running until the
// completion kept here is called.
struct ShownPopUp {
    PopUpMessageModel model;
    AppTransferInstructionPresentationMode mode;
    QString context;
    std::function<void()> completion;
};

// The running build. makeHandler passes 7, the same as buildVersion, so a stored prevVersion of 6
// counts as an update and one of 7 does not.
struct FixedVersions : AppVersionsProvider {
    QString build;
    explicit FixedVersions(QString build) : build(std::move(build)) {}
    QString version() const override { return build; }
    QString shortVersion() const override { return "1.0"; }
};

AppTransferInstruction instruction(bool active, AppTransferInstructionPresentationMode mode = AppTransferInstructionPresentationMode::modal)
{
    // The link is dereferenced at once, which relies on the literal address parsing; the icon is
    // passed on just as fromString returns it.
    return {"Moving on", "Come along", "Get it", *platform::Url::fromString("https://apps.example.com/next"),
            platform::Url::fromString("https://apps.example.com/icon.png"), active, mode, 0};
}

// The flow handler on a real usage trace in a temporary user-defaults file, its own dispatcher,
// fakes for the screens and a clock the test sets. Standard output is read line by line.
class FlowHandlerTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a defaults
    // file without a folder.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // `previousBuild` other than the build makes this launch an update.
    void makeHandler(qint64 debugModes = 0, const QString& previousBuild = QStringLiteral("7"))
    {
        // An empty previousBuild stores nothing, so the trace finds no earlier build at all. The
        // state is written before the trace is built on the same defaults.
        if (!previousBuild.isEmpty())
            defaults.set("historyState", QVariantMap{{"prevVersion", previousBuild}});
        // The lambda reads the member when it is called, so assigning to now moves the clock of a
        // handler already built. The lambda for cached works the same way.
        trace = std::make_shared<BaseAppTraceService>(defaults, std::make_shared<FixedVersions>("7"), [this] { return now; });
        FlowHandlerEnvironment environment;
        environment.showPopupMessage = [this](const PopUpMessageModel& model, AppTransferInstructionPresentationMode mode,
                                              const QString& context, std::function<void()> completion) {
            // Nothing appears on screen: the message waits here with its completion, and the test
            // decides when the user closes it.
            popUps.push_back({model, mode, context, std::move(completion)});
        };
        environment.cachedInstruction = [this] { return cached; };
        environment.ratingPrompt = ratingPrompt;
        // This entry and the one for media keys go into the same list as standard output, so a
        // test can check where they fall among the queue's messages.
        environment.trackWhatsNewScreen = [this] { lines << "(track What's New)"; };
        environment.clearMediaKeys = [this](const SiteIdentifier& site) { lines << "(clear media keys of " + site.rawValue() + ")"; };
        environment.buildVersion = [] { return QStringLiteral("7"); };
        environment.now = [this] { return now; };
        // A second call of makeHandler makes a new trace and handler but passes the same fakes, so
        // their counters and pending completions carry over.
        handler = std::make_shared<BaseFlowHandlerService>(trace, transfer, whatsNew, feedback, FlowDebugFlags{debugModes},
                                                           dispatcher, environment);
        // The observer calls through the handler member, so the subscription has to be released
        // before that member is reset.
        subscription = handler->historyStore()->addObserver([this] { handler->historyStoreDidChange(); });
        // Drops what the construction printed, so the first takeLines holds only what the test
        // caused.
        lines.clear();
    }

    void dispatch(const char* action)
    {
        // The tests read the printed lines as soon as this returns, so the store's change has to
        // reach the handler within the call.
        dispatcher.dispatch({QString::fromLatin1(action), {}});
    }

    // Leaves the list empty, so successive calls see separate stretches of output.
    QStringList takeLines() { return std::exchange(lines, {}); }

    // Declared before defaults, whose initializer needs its path. Members are destroyed in reverse
    // order, so the folder outlasts the defaults.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    Dispatcher dispatcher;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    std::shared_ptr<BaseAppTraceService> trace;
    std::shared_ptr<FakeWhatsNewService> whatsNew = std::make_shared<FakeWhatsNewService>();
    std::shared_ptr<FakeUserFeedbackService> feedback = std::make_shared<FakeUserFeedbackService>();
    std::shared_ptr<FakeAppTransferService> transfer = std::make_shared<FakeAppTransferService>();
    std::shared_ptr<test::RecordingRatingPrompt> ratingPrompt = std::make_shared<test::RecordingRatingPrompt>();
    std::optional<AppTransferInstruction> cached;
    std::vector<ShownPopUp> popUps;
    std::shared_ptr<BaseFlowHandlerService> handler;
    // Declared after handler and so destroyed before it, since its observer calls through handler.
    platform::NotificationToken subscription;
    QStringList lines;
    // Its callback appends to lines, so it has to stay declared after that list and be destroyed
    // first.
    platform::ScopedLogSink output{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) { lines << line; }};
    platform::ScopedLogSink quietTrace{platform::ScopedLogSink::Channel::systemLog, [](const QString&) {}};
};

} // namespace

TEST_F(FlowHandlerTest, aLaunchWithNothingDueOffersOnlyTheTransferMessageWhichEndsOnceKnownInactive)
{
    makeHandler(0, QString());
    dispatch("incrementLaunchCount");
    // All three checks come first, in the order what's new, transfer, opinion; the queue is
    // started after them, which is why "Dequeue" follows the opinion's line.
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = Optional(\"launchCount\")", "[FLOW] Won't show what's new",
                                        "Queue >> transfer", "[FLOW] Won't ask for opinion", "Dequeue << transfer",
                                        "* Start transfer"}));
    // With cached empty, the transfer action has to fetch the instruction and runs until deliver
    // answers it.
    EXPECT_EQ(transfer->fetches, 1);
    transfer->deliver(instruction(false));
    EXPECT_EQ(takeLines(), QStringList{"* End transfer"});
    EXPECT_TRUE(popUps.empty());
    EXPECT_FALSE(handler->actionQueue().runningAction());
}

TEST_F(FlowHandlerTest, aChangeWhileTheTransferRunsRefusesTheDuplicateAndSkips)
{
    makeHandler(0, QString());
    dispatch("incrementLaunchCount");
    takeLines();
    dispatch("incrementPip");
    // There is no "Queue >> transfer" here: the queue drops a name that is already running without
    // printing anything. The attempt to run the next action then reports the running one.
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = Optional(\"pipCount\")", "[FLOW] Won't show what's new",
                                        "[FLOW] Won't ask for opinion", "Alreading running action transfer. Skipping"}));
    EXPECT_TRUE(handler->actionQueue().queuedActions().isEmpty());
    EXPECT_EQ(transfer->fetches, 1);
}

TEST_F(FlowHandlerTest, anInvitationToRateChangesNoCounterAndOffersNoTransfer)
{
    makeHandler(0, QString());
    dispatch("didInviteUserToRateApp");
    // The state is nil because no counter changed, and the transfer is then not even tried. What's
    // new and the opinion are still checked.
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = nil", "[FLOW] Won't show what's new",
                                        "[FLOW] Won't ask for opinion"}));
    EXPECT_EQ(transfer->fetches, 0);
    EXPECT_TRUE(trace->didInvite());
}

TEST_F(FlowHandlerTest, afterAnUpdateWhatsNewComesFirstIsMarkedShownAtOnceAndItsEndGoesOn)
{
    makeHandler(0, QStringLiteral("6"));
    // Stored build 6 against running build 7.
    ASSERT_TRUE(trace->update());
    dispatch("incrementLaunchCount");
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = Optional(\"launchCount\")", "Queue >> whatsnew",
                                        "Queue >> transfer", "[FLOW] Won't ask for opinion", "Dequeue << whatsnew",
                                        "* Start whatsnew"}));
    EXPECT_EQ(whatsNew->shown, 1);
    // Already true while the sheet is up, so the next change is turned down by the what's new
    // check itself and not by the queue's refusal of duplicates.
    EXPECT_TRUE(trace->releaseNotesShown());

    // While the sheet is up, the next change does not queue it again.
    dispatch("incrementPip");
    // The transfer still waits behind the sheet, so it is not queued a second time either.
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = Optional(\"pipCount\")", "[FLOW] Won't show what's new",
                                        "[FLOW] Won't ask for opinion", "Alreading running action whatsnew. Skipping"}));

    // Its end records the screen, forgets the media keys, checks the opinion, then the transfer runs.
    std::exchange(whatsNew->pending, nullptr)();
    // The opinion is checked before "* End whatsnew", so one that had come due meanwhile would be
    // queued before the next action is taken.
    EXPECT_EQ(takeLines(), (QStringList{"(track What's New)", "(clear media keys of netflix)", "[FLOW] Won't ask for opinion",
                                        "* End whatsnew", "Dequeue << transfer", "* Start transfer"}));
}

TEST_F(FlowHandlerTest, aWhatsNewThatCannotShowEndsAtOnceAndIsNotQueuedTwice)
{
    whatsNew->completesAtOnce = true;
    makeHandler(0, QStringLiteral("6"));
    dispatch("incrementLaunchCount");
    // The sheet ended within the first dispatch, so the queue's duplicate rule no longer holds it
    // back; being marked as shown has to.
    dispatch("incrementLaunchCount");
    EXPECT_EQ(whatsNew->shown, 1);
}

TEST_F(FlowHandlerTest, theOpinionIsAskedOnlyOnceItsDateHasPassed)
{
    makeHandler(0, QString());
    // Copied because the loop moves now.
    const QDateTime date = now;
    // The comparison is strict: 0 seconds after the date nothing is asked, 1 second after it the
    // question is queued.
    const struct {
        const char* name;
        qint64 secondsAfterDate;
        bool asks;
    } rows[] = {
        {"before", -1, false},
        {"exactly then", 0, false},
        {"a second later", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        trace->setTraceValue(date, "dontAskForOpinionBeforeDate");
        now = date.addSecs(row.secondsAfterDate);
        // Called directly, so a row needs no change of the history store.
        handler->historyStoreDidChange();
        EXPECT_EQ(takeLines().contains("Queue >> askForOpinion"), row.asks);
    }
    // No date at all: never.
    trace->setTraceValue(QVariant(), "dontAskForOpinionBeforeDate");
    dispatch("didInviteUserToRateApp");
    // The check prints this line itself, whereas the queue refuses a duplicate in silence. So the
    // line shows that the missing date, and not an earlier askForOpinion, held the question back.
    EXPECT_TRUE(takeLines().contains("[FLOW] Won't ask for opinion"));
}

TEST_F(FlowHandlerTest, theAnswerToTheOpinionQueuesTheRatingWhichInvitesOnlyTheHappyNotYetInvited)
{
    // isHappy and hasSomeIdea lead to an invitation unless one was made before. The rate flag
    // overrides both conditions: the last row has a problem and was already invited, yet is asked.
    const struct {
        const char* name;
        QVariant opinion;
        bool didInvite;
        qint64 debugModes;
        bool invites;
    } rows[] = {
        {"happy", "isHappy", false, 0, true},
        {"has an idea", "hasSomeIdea", false, 0, true},
        {"wants a feature", "hasSomeFeatureRequest", false, 0, false},
        {"has a problem", "hasSomeProblem", false, 0, false},
        {"no opinion", QVariant(), false, 0, false},
        {"happy, invited before", "isHappy", true, 0, false},
        {"forced", "hasSomeProblem", true, FlowDebugFlags::rate, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The defaults are shared by all rows; without this the new trace would find the state of
        // the row before.
        defaults.remove("historyState");
        // The prompt outlives makeHandler, so a count of 1 left by an earlier row would satisfy
        // the wait below at once.
        ratingPrompt->requests = 0;
        // The askForOpinion flag brings up the question without any date being set.
        makeHandler(row.debugModes | FlowDebugFlags::askForOpinion, QString());
        trace->setTraceValue(row.didInvite, "didInvite");
        trace->setTraceValue(QVariant(), "ratingDate");
        handler->historyStoreDidChange();
        ASSERT_TRUE(feedback->pending);
        // The answer is stored while the question is still open, since the completion below goes
        // straight on to the rating, which depends on it.
        trace->setTraceValue(row.opinion, "opinionOnCurrentVersion");
        QElapsedTimer sinceAnswer;
        // Started before the completion runs, so the measured time can't be shorter than the delay
        // itself.
        sinceAnswer.start();
        takeLines();
        std::exchange(feedback->pending, nullptr)();
        // The rating is queued before askForOpinion ends, so the queue finds it when it moves on.
        QStringList expected{"Queue >> rate", "* End askForOpinion", "Dequeue << rate", "* Start rate"};
        if (!row.invites) {
            expected << "[FLOW] Won't invite to rate" << "* End rate";
            EXPECT_EQ(takeLines(), expected);
            // A refusal ends within the same call and leaves no rating date behind.
            EXPECT_FALSE(trace->traceDescription().value("historyState").toMap().contains("ratingDate"));
            continue;
        }
        EXPECT_EQ(takeLines(), expected);
        // The request has not been made when the completion returns; it comes later through the
        // main queue, and "* End rate" comes with it.
        EXPECT_EQ(ratingPrompt->requests, 0);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return ratingPrompt->requests == 1; }));
        // A lower bound in milliseconds only, so a slow machine does not fail the test.
        EXPECT_GE(sinceAnswer.elapsed(), 240);
        EXPECT_EQ(takeLines(), QStringList{"* End rate"});
        const QVariantMap state = trace->traceDescription().value("historyState").toMap();
        EXPECT_EQ(state.value("ratingDate").toDateTime(), now);
        EXPECT_EQ(state.value("ratedVersion"), QVariant("7"));
        // Inviting is the rate action's to record, not the flow's.
        EXPECT_EQ(trace->didInvite(), row.didInvite);
    }
}

TEST_F(FlowHandlerTest, anActiveTransferMessageBecomesAPopUpInItsModeAndTheFlowEndsWithIt)
{
    makeHandler(0, QString());
    cached = instruction(true, AppTransferInstructionPresentationMode::nonModal);
    dispatch("incrementLaunchCount");
    // A cached instruction is used as it stands, without a fetch.
    EXPECT_EQ(transfer->fetches, 0);
    ASSERT_EQ(popUps.size(), 1u);
    // A reference into popUps, valid until the next pop-up is pushed; the second half of the test
    // reads popUps.back() instead.
    const ShownPopUp& shown = popUps.front();
    EXPECT_EQ(shown.model.title, "Moving on");
    EXPECT_EQ(shown.model.message, "Come along");
    EXPECT_EQ(shown.model.cta, "Get it");
    EXPECT_EQ(shown.model.linkUrl.absoluteString(), "https://apps.example.com/next");
    EXPECT_EQ(shown.model.imageUrl->absoluteString(), "https://apps.example.com/icon.png");
    EXPECT_EQ(shown.mode, AppTransferInstructionPresentationMode::nonModal);
    EXPECT_EQ(shown.context, "transfer");
    EXPECT_TRUE(handler->actionQueue().runningAction());
    takeLines();
    shown.completion();
    EXPECT_EQ(takeLines(), QStringList{"* End transfer"});
    EXPECT_FALSE(handler->actionQueue().runningAction());

    // A downloaded one shows the same way; none downloaded ends the flow.
    cached.reset();
    dispatch("incrementLaunchCount");
    transfer->deliver(instruction(true));
    ASSERT_EQ(popUps.size(), 2u);
    EXPECT_EQ(popUps.back().mode, AppTransferInstructionPresentationMode::modal);
    popUps.back().completion();
    dispatch("incrementLaunchCount");
    transfer->deliver(std::nullopt);
    EXPECT_EQ(popUps.size(), 2u);
    EXPECT_FALSE(handler->actionQueue().runningAction());
}

TEST_F(FlowHandlerTest, everyDebugFlagForcesItsFlow)
{
    // 15 is 1 + 2 + 4 + 8, so four flags are set at once. The set-up would refuse the flows
    // without them: there is no previous build, the user was already invited and the instruction
    // is inactive.
    makeHandler(15, QString());
    trace->setTraceValue(true, "didInvite");
    cached = instruction(false);
    dispatch("incrementLaunchCount");
    // The rating is not among the queued actions yet; it joins once the opinion has been answered.
    EXPECT_EQ(takeLines(), (QStringList{"*** HISTORYSTORE STATE = Optional(\"launchCount\")", "Queue >> whatsnew",
                                        "Queue >> transfer", "Queue >> askForOpinion", "Dequeue << whatsnew",
                                        "* Start whatsnew"}));
    std::exchange(whatsNew->pending, nullptr)();
    // The inactive message shows all the same.
    ASSERT_EQ(popUps.size(), 1u);
    popUps.front().completion();
    std::exchange(feedback->pending, nullptr)();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return ratingPrompt->requests == 1; }));
}

TEST_F(FlowHandlerTest, workLeftOverOnceTheHandlerIsGoneDoesNothing)
{
    makeHandler(0, QString());
    dispatch("incrementLaunchCount");
    subscription = {};
    // The fake service still holds the transfer's completion, which now outlives the handler.
    handler.reset();
    takeLines();
    // An active instruction, because an inactive one shows no pop-up even with a live handler and
    // would prove nothing.
    transfer->deliver(instruction(true));
    EXPECT_TRUE(popUps.empty());
    EXPECT_TRUE(takeLines().isEmpty());
}

TEST(ActionQueue, runsOneActionAtATimeInOrderAndIgnoresASecondCompletion)
{
    QStringList lines;
    const platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines << line; });
    ActionQueue queue;
    std::function<void()> first;
    // Keeps its completion, so "a" stays running until the test calls first.
    queue.enqueue("a", [&](std::function<void()> completion) { first = std::move(completion); });
    // Completes inside its own start, so "b" has ended by the time the call that started it
    // returns.
    queue.enqueue("b", [](std::function<void()> completion) { completion(); });
    queue.enqueue("a", [](std::function<void()>) { ADD_FAILURE() << "a duplicate never runs"; });
    EXPECT_EQ(lines, (QStringList{"Queue >> a", "Queue >> b"}));
    lines.clear();
    // Queuing starts nothing by itself; the first action runs on this call, and later ones follow
    // when the one before ends.
    queue.runNext();
    queue.enqueue("a", [](std::function<void()>) { ADD_FAILURE() << "nor while it runs"; });
    EXPECT_EQ(lines, (QStringList{"Dequeue << a", "* Start a"}));
    lines.clear();
    first();
    // The call before has already ended "a" and run "b" to its end. This one must neither print "*
    // End a" again nor move the queue.
    first();
    EXPECT_EQ(lines, (QStringList{"* End a", "Dequeue << b", "* Start b", "* End b"}));
    EXPECT_FALSE(queue.runningAction());
}
