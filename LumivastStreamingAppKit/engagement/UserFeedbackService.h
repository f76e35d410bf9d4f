#pragma once

#include "LumivastDIKit/TypeName.h"

#include <memory>

namespace lumivast {

class AppCoordinator;
class AppProperties;
class AppTraceService;

// Asks the user's opinion of the running version and keeps the answer in the usage trace.
class UserFeedbackService {
public:
    virtual ~UserFeedbackService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, UserFeedbackService)

class BaseUserFeedbackService : public UserFeedbackService {
public:
    // The trace keeps the answer, the properties make the feedback mail, the coordinator finds
    // the main window.
    BaseUserFeedbackService(std::shared_ptr<AppTraceService> appTraceService, std::shared_ptr<AppProperties> appProperties,
                            std::shared_ptr<AppCoordinator> appCoordinator)
        : m_appTraceService(std::move(appTraceService)),
          m_appProperties(std::move(appProperties)),
          m_appCoordinator(std::move(appCoordinator))
    {
    }

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    const std::shared_ptr<AppProperties>& appProperties() const { return m_appProperties; }
    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

private:
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<AppProperties> m_appProperties;
    std::shared_ptr<AppCoordinator> m_appCoordinator;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseUserFeedbackService)

} // namespace lumivast
