#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

// The running operating system as the feedback subject names it ("Debian GNU/Linux 12").
struct RunningSystem {
    QString name;
    QString version;

    static RunningSystem current();
};

// The application's fixed configuration.
class AppProperties {
public:
    virtual ~AppProperties() = default;

    virtual QString itcID() const = 0;
    virtual QString feedbackEmail() const = 0;
    virtual QString feedbackSubject(const std::optional<QString>& context) const = 0;
    virtual std::optional<platform::Url> supportURL() const = 0;
    // A missing or invalid home page is a broken package: both log and stop the process.
    virtual platform::Url defaultSite() const = 0;
    virtual platform::Url defaultSiteProd() const = 0;
    virtual QList<ChannelSuggestion> channelSuggestions() const = 0;

    // Empty (and logged) only when the configured address makes no URL.
    std::optional<platform::Url> issueReportMailURL(const std::optional<QString>& context) const;
    std::optional<platform::Url> featureRequestMailURL(const std::optional<QString>& context) const;
    std::optional<platform::Url> questionMailURL(const std::optional<QString>& context) const;
    std::optional<platform::Url> contactMailURL() const;

    // Empty (and logged) only when the configured identifier makes no URL.
    std::optional<platform::Url> appStoreURL() const;
    std::optional<platform::Url> appStoreReviewURL() const;

private:
    std::optional<platform::Url> mailURL(const QString& subject) const;
    std::optional<platform::Url> storeURL(const QString& query) const;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppProperties)

// What the values depend on besides the list; tests supply their own.
struct AppPropertiesEnvironment {
    platform::Bundle bundle = platform::Bundle::main();
    std::function<RunningSystem()> system = &RunningSystem::current;
    std::function<QString()> regionCode = &platform::currentRegionCode;
};

class BaseAppProperties : public AppProperties {
public:
    using Environment = AppPropertiesEnvironment;

    explicit BaseAppProperties(QVariantMap dictionary, Environment environment = {});

    const QVariantMap& dictionary() const { return m_dictionary; }

    QString itcID() const override;
    QString feedbackEmail() const override;
    QString feedbackSubject(const std::optional<QString>& context) const override;
    std::optional<platform::Url> supportURL() const override;
    platform::Url defaultSite() const override;
    platform::Url defaultSiteProd() const override;
    QList<ChannelSuggestion> channelSuggestions() const override;

private:
    platform::Url requiredUrl(const QString& key) const;

    QVariantMap m_dictionary;
    Environment m_environment;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAppProperties)

class PListBasedAppProperties : public BaseAppProperties {
public:
    // Empty, with "[ERROR] No such file: <name> found" in the system log, when the bundle has
    // no "<name>.plist" or it holds no dictionary. The setting $LUMIVAST_DEFAULT_SITE, when
    // given, is both home pages (the list's "defaultSite" and "defaultSiteProd").
    static std::shared_ptr<PListBasedAppProperties> make(const QString& name, Environment environment = {});

    PListBasedAppProperties(QVariantMap dictionary, Environment environment)
        : BaseAppProperties(std::move(dictionary), std::move(environment))
    {
    }
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PListBasedAppProperties)

} // namespace lumivast
