#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AppTraceService;
class AppTransferService;
class SiteIdentifier;
class Dispatcher;
class HistoryStore;
class UserFeedbackService;
class WhatsNewService;
struct PopUpMessageModel;
namespace platform {
class RatingPrompt;
}

// Flows forced whatever their conditions, as bits; none for the application.
struct FlowDebugFlags {
    // Shows the transfer message even when it is not active.
    static constexpr qint64 transfer = 1;
    // Queues What's New.
    static constexpr qint64 whatsNew = 2;
    // Shows the rating prompt in the rating flow.
    static constexpr qint64 rate = 4;
    // Queues the opinion prompt.
    static constexpr qint64 askForOpinion = 8;

    qint64 rawValue = 0;

    bool isEmpty() const { return rawValue == 0; }
    bool contains(qint64 member) const { return (rawValue & member) == member; }
    bool operator==(const FlowDebugFlags&) const = default;
};

// One engagement screen waiting its turn. The action calls its completion once, when its
// screen is done; a second call is ignored.
struct FlowAction {
    QString identifier;
    std::function<void(std::function<void()> completion)> action;

    // Prints "* Start <identifier>", runs the action and, at its completion, prints
    // "* End <identifier>" before calling `completion`.
    void run(std::function<void()> completion) const;

    bool operator==(const FlowAction& other) const { return identifier == other.identifier; }
};

// The engagement screens, one at a time, in the order they were queued. Main thread only.
class ActionQueue {
public:
    ActionQueue();
    ~ActionQueue();
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    const QList<FlowAction>& queuedActions() const { return m_queuedActions; }
    const std::optional<FlowAction>& runningAction() const { return m_runningAction; }

    // Appends the action, printing "Queue >> <identifier>"; refuses, silently, an identifier
    // that is queued or running already. Starts nothing.
    void enqueue(const QString& identifier, std::function<void(std::function<void()>)> action);
    // Starts the first queued action ("Dequeue << <identifier>") unless one is running
    // ("Alreading running action <identifier>. Skipping"); its completion starts the next one.
    void runNext();

private:
    QList<FlowAction> m_queuedActions;
    std::optional<FlowAction> m_runningAction;
    std::shared_ptr<ActionQueue*> m_self;
};

// Decides, at each change of the usage counters, which engagement screens are due.
class FlowHandlerService {
public:
    virtual ~FlowHandlerService() = default;

    // Heard for each change of the history store.
    virtual void historyStoreDidChange() = 0;
    // The usage counters it decides on; the launch has it hear their changes.
    virtual const std::shared_ptr<HistoryStore>& historyStore() const = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, FlowHandlerService)

// What the flows reach besides the four services; tests supply their own.
struct FlowHandlerEnvironment {
    using ShowPopupMessage = std::function<void(const PopUpMessageModel& model, AppTransferInstructionPresentationMode mode,
                                                const QString& context, std::function<void()> completion)>;

    // The pop-up of the transfer message; showPopupMessage (WireframePopUpMessage.h) when none.
    ShowPopupMessage showPopupMessage;
    // The kept transfer message while it is fresh; BaseAppTransferService::cachedInstruction()
    // on the standard user defaults when none.
    std::function<std::optional<AppTransferInstruction>()> cachedInstruction;
    // The invitation to rate; the program's own RatingPromptDialog when none.
    std::shared_ptr<platform::RatingPrompt> ratingPrompt;
    // Records the What's New screen; Wireframe::trackWhatsNewScreen when none.
    std::function<void()> trackWhatsNewScreen;
    // Forgets a site's keys of protected playback; clearMediaKeys() with the standard folders
    // when none.
    std::function<void(const SiteIdentifier& site)> clearMediaKeys;
    // The application's build ("CFBundleVersion"); the main bundle's when none.
    std::function<QString()> buildVersion;
    std::function<QDateTime()> now;
};

// After each change of the usage counters, queues the engagement screens that are due and
// shows them one at a time (see historyStoreDidChange()). Lines go to standard output.
//
// Flows:
//   "whatsnew"      marks the notes shown, then shows What's New; when it ends: records the
//                   screen, forgets the stored media keys of the default channel's site,
//                   checks the opinion again.
//   "transfer"      the kept message while fresh, else a downloaded one; an active one (or any
//                   with the `transfer` flag) becomes a pop-up in its mode, context
//                   "transfer", and the flow ends when the pop-up does.
//   "askForOpinion" asks the user's opinion, then queues "rate".
//   "rate"          with the opinion "isHappy" or "hasSomeIdea" and no invitation yet (or the
//                   `rate` flag): 0.25 s later the rating prompt, "ratingDate" = now and
//                   "ratedVersion" = the build; else "[FLOW] Won't invite to rate". It never sets
//                   "didInvite".
// Every flow ends, whatever it shows or fails to show, so the queue moves on. Work left over
// once the handler is gone does nothing. Main thread only.
class BaseFlowHandlerService : public FlowHandlerService {
public:
    using Environment = FlowHandlerEnvironment;

    // Makes the history store on the same trace, registered on `dispatcher`, and an empty queue.
    BaseFlowHandlerService(std::shared_ptr<AppTraceService> appTraceService,
                           std::shared_ptr<AppTransferService> appTransferService,
                           std::shared_ptr<WhatsNewService> whatsNewService,
                           std::shared_ptr<UserFeedbackService> userFeedbackService, FlowDebugFlags debugModes,
                           Dispatcher& dispatcher, Environment environment = {});
    ~BaseFlowHandlerService() override;

    // In order: "*** HISTORYSTORE STATE = " and the changed counter (Optional("launchCount"), or
    // nil); What's New when an update's notes were not shown yet ("[FLOW] Won't show what's
    // new" otherwise); the transfer message when a counter changed; the opinion prompt when the
    // stored date before which not to ask lies in the past ("[FLOW] Won't ask for opinion"
    // otherwise, no date included); then the next queued flow starts.
    void historyStoreDidChange() override;

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    const std::shared_ptr<AppTransferService>& appTransferService() const { return m_appTransferService; }
    const std::shared_ptr<WhatsNewService>& whatsNewService() const { return m_whatsNewService; }
    const std::shared_ptr<UserFeedbackService>& userFeedbackService() const { return m_userFeedbackService; }
    FlowDebugFlags debugModes() const { return m_debugModes; }
    const std::shared_ptr<HistoryStore>& historyStore() const override { return m_historyStore; }
    const ActionQueue& actionQueue() const { return m_actionQueue; }

private:
    using WeakSelf = std::weak_ptr<BaseFlowHandlerService*>;

    void checkOpinion();
    void showWhatsNew(std::function<void()> completion);
    void showTransferMessage(std::function<void()> completion);
    void presentTransferInstruction(const AppTransferInstruction& instruction, std::function<void()> completion);
    void askForOpinion(std::function<void()> completion);
    void inviteToRate(std::function<void()> completion);

    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<AppTransferService> m_appTransferService;
    std::shared_ptr<WhatsNewService> m_whatsNewService;
    std::shared_ptr<UserFeedbackService> m_userFeedbackService;
    FlowDebugFlags m_debugModes;
    std::shared_ptr<HistoryStore> m_historyStore;
    ActionQueue m_actionQueue;
    Environment m_environment;
    std::shared_ptr<BaseFlowHandlerService*> m_self;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseFlowHandlerService)

} // namespace lumivast
