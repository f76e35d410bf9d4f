#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class AnalyticsService;

// The maker's message asking users to move to another application, published on its static
// pages.
class AppTransferService {
public:
    virtual ~AppTransferService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppTransferService)

class BaseAppTransferService : public AppTransferService {
public:
    // `fileSuffix` is appended to the message document's name; `isUsingCacheBuster` adds a time
    // query to its request; a kept message older than `maxAge` seconds is fetched again.
    BaseAppTransferService(std::shared_ptr<AnalyticsService> analyticsService, std::optional<QString> fileSuffix,
                           bool isUsingCacheBuster, double maxAge)
        : m_analyticsService(std::move(analyticsService)),
          m_fileSuffix(std::move(fileSuffix)),
          m_isUsingCacheBuster(isUsingCacheBuster),
          m_maxAge(maxAge)
    {
    }

    // "-" and the bundle identifier; none without an identifier, never a lone "-".
    static std::optional<QString> bundleFileSuffix(const QString& bundleIdentifier)
    {
        if (bundleIdentifier.isEmpty())
            return std::nullopt;
        return u'-' + bundleIdentifier;
    }

    const std::shared_ptr<AnalyticsService>& analyticsService() const { return m_analyticsService; }
    const std::optional<QString>& fileSuffix() const { return m_fileSuffix; }
    bool isUsingCacheBuster() const { return m_isUsingCacheBuster; }
    double maxAge() const { return m_maxAge; }

private:
    std::shared_ptr<AnalyticsService> m_analyticsService;
    std::optional<QString> m_fileSuffix;
    bool m_isUsingCacheBuster;
    double m_maxAge;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAppTransferService)

} // namespace lumivast
