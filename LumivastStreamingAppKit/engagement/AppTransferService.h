#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AnalyticsService;
namespace api {
class UrlSession;
}
namespace platform {
class UserDefaults;
}

// The maker's message asking users to move to another application, published on its static
// pages.
class AppTransferService {
public:
    using Completion = std::function<void(const std::optional<AppTransferInstruction>& instruction)>;

    virtual ~AppTransferService() = default;

    // Downloads the published message; the completion runs later on the main queue with it, or
    // with none when it could not be had.
    virtual void fetchInstruction(Completion completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppTransferService)

// What the service reaches outside itself; tests supply their own.
struct AppTransferServiceEnvironment {
    // A host name (reached over HTTPS) or an origin such as "http://127.0.0.1:8080".
    QString staticPagesHost;
    std::shared_ptr<api::UrlSession> session;
    // Where the last message is kept.
    platform::UserDefaults* userDefaults = nullptr;
    std::function<QDateTime()> now;

    // The static-pages host of LUMIVAST_STATIC_PAGES_HOST, else the maker's; the shared
    // session; the standard user defaults; the system clock.
    static AppTransferServiceEnvironment standard();
};

// Fetches "<static pages>/appmessages/transfer<file suffix>.json?t=<seconds since 2001>" with a
// plain GET (the status is not looked at; a body over 64 KiB fails), reads it as one JSON object
// (AppTransferInstruction) and keeps every instruction it reads under "appTransferInstruction"
// of the user defaults, active or not. A failure ("Error <description>" on standard output for
// a transport error) keeps what was kept before.
class BaseAppTransferService : public AppTransferService {
public:
    using Environment = AppTransferServiceEnvironment;

    static constexpr qint64 maximumDocumentSize = 64 * 1024;
    // A kept instruction serves for this long after its timestamp, whatever maxAge says.
    static constexpr double cachedInstructionMaxAge = 3600;
    static const QString cacheKey;

    // `fileSuffix` is appended to the message document's name; `isUsingCacheBuster` adds a time
    // query to its request; `maxAge` is kept for the record.
    BaseAppTransferService(std::shared_ptr<AnalyticsService> analyticsService, std::optional<QString> fileSuffix,
                           bool isUsingCacheBuster, double maxAge, Environment environment = Environment::standard());
    ~BaseAppTransferService() override;

    // "-" and the bundle identifier; none without an identifier, never a lone "-".
    static std::optional<QString> bundleFileSuffix(const QString& bundleIdentifier);

    const std::shared_ptr<AnalyticsService>& analyticsService() const { return m_analyticsService; }
    const std::optional<QString>& fileSuffix() const { return m_fileSuffix; }
    bool isUsingCacheBuster() const { return m_isUsingCacheBuster; }
    double maxAge() const { return m_maxAge; }

    // The request for the message; the suffix stays one piece of the file name whatever it holds.
    QUrl transferURL() const;
    void fetchInstruction(Completion completion) override;

    // The kept instruction while it is at most an hour old, printing "current instruction
    // younger than 1h " and the kept dictionary; none for an older one, one stamped in the
    // future (a wrong clock or document would keep it for good), one whose timestamp is no
    // finite number, one that no longer reads, or one whose texts are larger than a served
    // document may be (the settings file can be edited; served texts come capped). A stale entry stays until a fetch replaces it.
    static std::optional<AppTransferInstruction> cachedInstruction(platform::UserDefaults& userDefaults,
                                                                   const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Keeps the instruction's dictionary, or removes the entry for none, and has the store write
    // its file at once, off the main thread.
    static void cacheInstruction(platform::UserDefaults& userDefaults, const std::optional<AppTransferInstruction>& instruction);

private:
    std::shared_ptr<AnalyticsService> m_analyticsService;
    std::optional<QString> m_fileSuffix;
    bool m_isUsingCacheBuster;
    double m_maxAge;
    Environment m_environment;
    // Answers queued for the main queue look here to learn whether the service is still there.
    std::shared_ptr<BaseAppTransferService*> m_self;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAppTransferService)

} // namespace lumivast
