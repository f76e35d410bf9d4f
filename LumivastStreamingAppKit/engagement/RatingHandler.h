#pragma once

#include "LumivastDIKit/TypeName.h"

#include <memory>

namespace lumivast {

class AppProperties;
class AppTraceService;

// Whether and where to invite the user to rate the application. Nothing asks it yet; the
// launch defines it for the engagement screens to come.
class RatingHandler {
public:
    virtual ~RatingHandler() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, RatingHandler)

class BaseRatingHandler : public RatingHandler {
public:
    BaseRatingHandler(std::shared_ptr<AppTraceService> appTraceService, std::shared_ptr<AppProperties> appProperties)
        : m_appTraceService(std::move(appTraceService)), m_appProperties(std::move(appProperties))
    {
    }

    const std::shared_ptr<AppTraceService>& appTraceService() const { return m_appTraceService; }
    const std::shared_ptr<AppProperties>& appProperties() const { return m_appProperties; }

private:
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<AppProperties> m_appProperties;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseRatingHandler)

} // namespace lumivast
