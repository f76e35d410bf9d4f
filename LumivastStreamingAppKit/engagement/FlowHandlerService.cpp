#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"

#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"

namespace lumivast {

BaseFlowHandlerService::BaseFlowHandlerService(std::shared_ptr<AppTraceService> appTraceService,
                                               std::shared_ptr<AppTransferService> appTransferService,
                                               std::shared_ptr<WhatsNewService> whatsNewService,
                                               std::shared_ptr<UserFeedbackService> userFeedbackService,
                                               FlowDebugFlags debugModes, Dispatcher& dispatcher)
    : m_appTraceService(std::move(appTraceService)),
      m_appTransferService(std::move(appTransferService)),
      m_whatsNewService(std::move(whatsNewService)),
      m_userFeedbackService(std::move(userFeedbackService)),
      m_debugModes(debugModes),
      m_historyStore(HistoryStore::create(m_appTraceService, dispatcher))
{
}

} // namespace lumivast
