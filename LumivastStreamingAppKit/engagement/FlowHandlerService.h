#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AppTraceService;
class AppTransferService;
class Dispatcher;
class HistoryStore;
class UserFeedbackService;
class WhatsNewService;

// Flows forced whatever their conditions, as bits; none for the application.
struct FlowDebugFlags {
    qint64 rawValue = 0;

    bool isEmpty() const { return rawValue == 0; }
    bool operator==(const FlowDebugFlags&) const = default;
};

// One engagement screen waiting its turn. The action calls its completion once, when its
// screen is done.
struct FlowAction {
    QString identifier;
    std::function<void(std::function<void()> completion)> action;

    bool operator==(const FlowAction& other) const { return identifier == other.identifier; }
};

// The engagement screens, one at a time, in the order they were queued.
class ActionQueue {
public:
    const QList<FlowAction>& queuedActions() const { return m_queuedActions; }
    const std::optional<FlowAction>& runningAction() const { return m_runningAction; }

private:
    QList<FlowAction> m_queuedActions;
    std::optional<FlowAction> m_runningAction;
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

class BaseFlowHandlerService : public FlowHandlerService {
public:
    // Makes the history store on the same trace, registered on `dispatcher`, and an empty queue.
    BaseFlowHandlerService(std::shared_ptr<AppTraceService> appTraceService,
                           std::shared_ptr<AppTransferService> appTransferService,
                           std::shared_ptr<WhatsNewService> whatsNewService,
                           std::shared_ptr<UserFeedbackService> userFeedbackService, FlowDebugFlags debugModes,
                           Dispatcher& dispatcher);

    // No screen is placed yet: the screens the counters would bring are not part of the
    // application.
    void historyStoreDidChange() override {}

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    const std::shared_ptr<AppTransferService>& appTransferService() const { return m_appTransferService; }
    const std::shared_ptr<WhatsNewService>& whatsNewService() const { return m_whatsNewService; }
    const std::shared_ptr<UserFeedbackService>& userFeedbackService() const { return m_userFeedbackService; }
    FlowDebugFlags debugModes() const { return m_debugModes; }
    const std::shared_ptr<HistoryStore>& historyStore() const override { return m_historyStore; }
    const ActionQueue& actionQueue() const { return m_actionQueue; }

private:
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<AppTransferService> m_appTransferService;
    std::shared_ptr<WhatsNewService> m_whatsNewService;
    std::shared_ptr<UserFeedbackService> m_userFeedbackService;
    FlowDebugFlags m_debugModes;
    std::shared_ptr<HistoryStore> m_historyStore;
    ActionQueue m_actionQueue;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseFlowHandlerService)

} // namespace lumivast
