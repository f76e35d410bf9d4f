#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// The browser text the page presents to web sites.
class UserAgentService {
public:
    virtual ~UserAgentService() = default;
    // For the page's start URL or a main-frame request; none when the page builds its view.
    virtual QString userAgent(const std::optional<platform::Url>& url) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, UserAgentService)

// A system version as major.minor.patch.
struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // "12", "10.14" or "10.15.7"; none for anything else.
    static std::optional<SystemVersion> parse(const QString& text);
    bool operator==(const SystemVersion&) const = default;
};

// Chooses one of a fixed set of texts by system version, and for 10.14 by the page's host.
// This system has no such version of its own: it comes from $LUMIVAST_USER_AGENT_SYSTEM_VERSION,
// "12.0" when unset or unreadable, so the text stays the same from run to run.
class BaseUserAgentService : public UserAgentService {
public:
    BaseUserAgentService();
    explicit BaseUserAgentService(SystemVersion systemVersion) : m_systemVersion(systemVersion) {}

    static SystemVersion defaultSystemVersion();

    QString userAgent(const std::optional<platform::Url>& url) override;
    // The 10.14 texts: one for hosts on the Netflix web domain, one for the Xfinity one.
    static QString hostUserAgent(const std::optional<platform::Url>& url);

    const SystemVersion& systemVersion() const { return m_systemVersion; }

private:
    SystemVersion m_systemVersion;
};

} // namespace lumivast
