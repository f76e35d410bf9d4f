/*
 * Turns each change of the usage counters into a queue of engagement flows and plays them one
 * after another. historyStoreDidChange() tests the trace, the changed counter and the debug flags,
 * queues what is due and starts the queue. From there control passes by completions: a flow calls
 * the one it was given, FlowAction::run() lets it through once, and ActionQueue frees its running
 * slot and takes the next flow. A flow that queues another must do so before it completes.
 * Callbacks reach their owner through a weak handle, which relies on the owner being destroyed on
 * the thread that runs them.
 */
#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"

#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/engagement/PopUpMessageModel.h"
#include "LumivastStreamingAppKit/engagement/RatingPromptDialog.h"
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/engagement/WireframePopUpMessage.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"

namespace lumivast {

namespace {

const QString kWhatsNew = QStringLiteral("whatsnew");
const QString kTransfer = QStringLiteral("transfer");
const QString kAskForOpinion = QStringLiteral("askForOpinion");
const QString kRate = QStringLiteral("rate");

constexpr double kRatingPromptDelaySeconds = 0.25;

} // namespace

// ---- FlowAction and ActionQueue

void FlowAction::run(std::function<void()> completion) const
{
    platform::standardOutput(QStringLiteral("* Start ") + identifier);
    // A second call would end whichever action runs by then.
    auto ended = std::make_shared<bool>(false);
    // Copies of this callback share one flag through the pointer, so ending any copy ends them
    // all. The identifier is captured by value because the FlowAction may be gone before a delayed
    // completion arrives.
    action([identifier = identifier, ended, completion = std::move(completion)] {
        if (*ended)
            return;
        *ended = true;
        platform::standardOutput(QStringLiteral("* End ") + identifier);
        if (completion)
            completion();
    });
}

// The queue keeps the only lasting strong reference to the cell holding its address. Callbacks
// keep weak ones, which expire with it; a strong copy in a callback would let it reach a destroyed
// queue.
ActionQueue::ActionQueue() : m_self(std::make_shared<ActionQueue*>(this)) {}

ActionQueue::~ActionQueue() = default;

void ActionQueue::enqueue(const QString& identifier, std::function<void(std::function<void()>)> action)
{
    const FlowAction candidate{identifier, std::move(action)};
    // Equality looks at the identifier alone, and an empty m_runningAction equals nothing. While
    // "transfer" runs, another "transfer" is dropped and its action never called, but "rate" is
    // accepted.
    if (m_queuedActions.contains(candidate) || m_runningAction == candidate)
        return;
    platform::standardOutput(QStringLiteral("Queue >> ") + identifier);
    m_queuedActions.append(candidate);
}

void ActionQueue::runNext()
{
    // Reached when a counter changes while a flow is in progress. Nothing is lost by returning,
    // since that flow's completion calls runNext() again.
    if (m_runningAction) {
        platform::standardOutput(QStringLiteral("Alreading running action ") + m_runningAction->identifier +
                                 QStringLiteral(". Skipping"));
        return;
    }
    if (m_queuedActions.isEmpty())
        return;
    const FlowAction next = m_queuedActions.takeFirst();
    // Set before the action starts, because an action may complete inside run(): the callback
    // below then empties the slot and calls runNext() recursively. Set afterwards, it would leave
    // a finished flow marked as running and block the queue. The local copy keeps the callable
    // alive if the slot is emptied meanwhile.
    m_runningAction = next;
    platform::standardOutput(QStringLiteral("Dequeue << ") + next.identifier);
    const std::weak_ptr<ActionQueue*> weakSelf = m_self;
    next.run([weakSelf] {
        if (const std::shared_ptr<ActionQueue*> self = weakSelf.lock()) {
            (*self)->m_runningAction.reset();
            (*self)->runNext();
        }
    });
}

// ---- BaseFlowHandlerService

BaseFlowHandlerService::BaseFlowHandlerService(std::shared_ptr<AppTraceService> appTraceService,
                                               std::shared_ptr<AppTransferService> appTransferService,
                                               std::shared_ptr<WhatsNewService> whatsNewService,
                                               std::shared_ptr<UserFeedbackService> userFeedbackService,
                                               FlowDebugFlags debugModes, Dispatcher& dispatcher, Environment environment)
    : m_appTraceService(std::move(appTraceService)),
      m_appTransferService(std::move(appTransferService)),
      m_whatsNewService(std::move(whatsNewService)),
      m_userFeedbackService(std::move(userFeedbackService)),
      m_debugModes(debugModes),
      m_historyStore(HistoryStore::create(m_appTraceService, dispatcher)),
      m_environment(std::move(environment)),
      m_self(std::make_shared<BaseFlowHandlerService*>(this))
{
    // Fills just the members the caller left empty, so the flows can use them without a check. The
    // default functions read the user defaults, the build and the clock at each call, not here.
    if (!m_environment.showPopupMessage) {
        m_environment.showPopupMessage = [](const PopUpMessageModel& model, AppTransferInstructionPresentationMode mode,
                                            const QString& context, std::function<void()> completion) {
            showPopupMessage(model, mode, context, std::move(completion));
        };
    }
    if (!m_environment.cachedInstruction)
        m_environment.cachedInstruction = [] { return BaseAppTransferService::cachedInstruction(platform::UserDefaults::standard()); };
    if (!m_environment.ratingPrompt)
        m_environment.ratingPrompt = std::make_shared<RatingPromptDialog>();
    if (!m_environment.trackWhatsNewScreen)
        m_environment.trackWhatsNewScreen = &Wireframe::trackWhatsNewScreen;
    if (!m_environment.clearMediaKeys)
        m_environment.clearMediaKeys = [](const SiteIdentifier& site) { lumivast::clearMediaKeys(site); };
    if (!m_environment.buildVersion)
        m_environment.buildVersion = [] { return platform::Bundle::main().buildVersion(); };
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
}

BaseFlowHandlerService::~BaseFlowHandlerService() = default;

// Nothing starts before the last line, so the order of the checks is the order of the screens:
// with all three due and the queue idle, What's New comes first, then the transfer message, then
// the opinion prompt.
void BaseFlowHandlerService::historyStoreDidChange()
{
    const std::optional<QString>& changedCounter = m_historyStore->changedCounter();
    platform::standardOutput(QStringLiteral("*** HISTORYSTORE STATE = ") +
                             (changedCounter ? QStringLiteral("Optional(") + platform::quotedForLog(*changedCounter) + u')'
                                             : QStringLiteral("nil")));
    const WeakSelf weakSelf = m_self;

    // The trace is marked when the flow starts, not when it is queued. Until then a further change
    // passes this test again, and enqueue() drops the duplicate.
    if ((m_appTraceService->update() && !m_appTraceService->releaseNotesShown()) ||
        m_debugModes.contains(FlowDebugFlags::whatsNew)) {
        m_actionQueue.enqueue(kWhatsNew, [weakSelf](std::function<void()> completion) {
            if (const auto self = weakSelf.lock())
                (*self)->showWhatsNew(std::move(completion));
        });
    } else {
        platform::standardOutput(QStringLiteral("[FLOW] Won't show what's new"));
    }

    if (changedCounter) {
        m_actionQueue.enqueue(kTransfer, [weakSelf](std::function<void()> completion) {
            if (const auto self = weakSelf.lock())
                (*self)->showTransferMessage(std::move(completion));
        });
    }

    checkOpinion();
    m_actionQueue.runNext();
}

void BaseFlowHandlerService::checkOpinion()
{
    const std::optional<QDateTime> notBefore = m_appTraceService->dontAskForOpinionBeforeDate();
    // The comparison is strict: a date equal to now is not yet due. Without a stored date, the
    // debug flag alone can queue the prompt.
    if ((notBefore && m_environment.now() > *notBefore) || m_debugModes.contains(FlowDebugFlags::askForOpinion)) {
        const WeakSelf weakSelf = m_self;
        m_actionQueue.enqueue(kAskForOpinion, [weakSelf](std::function<void()> completion) {
            if (const auto self = weakSelf.lock())
                (*self)->askForOpinion(std::move(completion));
        });
    } else {
        platform::standardOutput(QStringLiteral("[FLOW] Won't ask for opinion"));
    }
}

void BaseFlowHandlerService::showWhatsNew(std::function<void()> completion)
{
    // Marked first: a sheet that cannot show ends at once, and must not be queued again.
    m_appTraceService->setTraceValue(true, QStringLiteral("releaseNotesShown"));
    const WeakSelf weakSelf = m_self;
    // checkOpinion() has to come before completion(). "whatsnew" still holds the running slot
    // then, so a prompt queued here is started in its turn once completion() frees the slot;
    // queued afterwards, it could sit idle until the next counter change.
    m_whatsNewService->showWhatsNew([weakSelf, completion = std::move(completion)] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        (*self)->m_environment.trackWhatsNewScreen();
        (*self)->m_environment.clearMediaKeys(SiteIdentifier::netflix);
        (*self)->checkOpinion();
        completion();
    });
}

void BaseFlowHandlerService::showTransferMessage(std::function<void()> completion)
{
    if (const std::optional<AppTransferInstruction> cached = m_environment.cachedInstruction()) {
        presentTransferInstruction(*cached, std::move(completion));
        return;
    }
    const WeakSelf weakSelf = m_self;
    m_appTransferService->fetchInstruction(
        [weakSelf, completion = std::move(completion)](const std::optional<AppTransferInstruction>& instruction) {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            // A fetch that brings no message must still end the flow, or the queue would stay
            // blocked behind it.
            if (!instruction) {
                completion();
                return;
            }
            (*self)->presentTransferInstruction(*instruction, completion);
        });
}

void BaseFlowHandlerService::presentTransferInstruction(const AppTransferInstruction& instruction,
                                                         std::function<void()> completion)
{
    if (!instruction.active && !m_debugModes.contains(FlowDebugFlags::transfer)) {
        completion();
        return;
    }
    const PopUpMessageModel model{instruction.title, instruction.body, instruction.callToAction, instruction.appStoreURL,
                                  instruction.iconURL};
    m_environment.showPopupMessage(model, instruction.presentationMode, kTransfer, std::move(completion));
}

void BaseFlowHandlerService::askForOpinion(std::function<void()> completion)
{
    const WeakSelf weakSelf = m_self;
    // "rate" is queued whatever the answer, since inviteToRate() reads the opinion from the trace.
    // With nothing else waiting, completion() frees the slot and "rate" starts at once; with
    // "transfer" waiting, that runs first.
    m_userFeedbackService->askForOpinion([weakSelf, completion = std::move(completion)] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        (*self)->m_actionQueue.enqueue(kRate, [weakSelf](std::function<void()> rateCompletion) {
            if (const auto self = weakSelf.lock())
                (*self)->inviteToRate(std::move(rateCompletion));
        });
        completion();
    });
}

void BaseFlowHandlerService::inviteToRate(std::function<void()> completion)
{
    const std::optional<UserOpinion> opinion = m_appTraceService->opinionOnCurrentVersion();
    // An empty opinion equals neither value, so no answer counts as not liked. With isHappy and no
    // invitation yet the prompt follows; with isHappy and an earlier invitation, the debug flag is
    // needed.
    const bool liked = opinion == UserOpinion::isHappy || opinion == UserOpinion::hasSomeIdea;
    if (!((liked && !m_appTraceService->didInvite()) || m_debugModes.contains(FlowDebugFlags::rate))) {
        platform::standardOutput(QStringLiteral("[FLOW] Won't invite to rate"));
        completion();
        return;
    }
    const WeakSelf weakSelf = m_self;
    // The flow keeps the running slot during the delay, so a counter change in these 0.25 seconds
    // can queue flows but not start them.
    platform::MainQueue::asyncAfter(kRatingPromptDelaySeconds, [weakSelf, completion = std::move(completion)] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        BaseFlowHandlerService& handler = **self;
        handler.m_environment.ratingPrompt->requestReview();
        // Both values are written once requestReview() returns, whatever the user does, and before
        // completion() lets the next flow start.
        handler.m_appTraceService->setTraceValue(handler.m_environment.now(), QStringLiteral("ratingDate"));
        handler.m_appTraceService->setTraceValue(handler.m_environment.buildVersion(), QStringLiteral("ratedVersion"));
        completion();
    });
}

} // namespace lumivast
