#pragma once

#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"
#include "LumivastStreamingAppKit/engagement/AnalyticsEvent.h"
#include "LumivastStreamingAppKit/engagement/AnalyticsNetworkHandler.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace lumivast::api {
class UrlSession;
}

namespace lumivast::platform {
class UserDefaults;
}

namespace lumivast {

// The measurement-protocol client. Recorded screens and events go straight into the user
// defaults ("analyticsScreens", "analyticsEvents"), so nothing is lost if the program ends
// between two reports; once reporting has begun, a timer on the main thread sends everything
// stored, off the main thread, and counts the hits that could not be delivered
// ("analyticsSendErrors"), reporting that count as an event of its own with the next report.
//
// Used from the main thread; recordings made on other threads are moved to it.
class BaseAnalyticsHelper : public AnalyticsHelper {
public:
    struct Settings {
        // The collection URL; hits are POSTed to it.
        QString endpoint;
        // When set, replaces the account given to beginPeriodicReportingWithAccount().
        std::optional<QString> account;
        std::chrono::milliseconds reportInterval{std::chrono::seconds(5)};
        // The shared session when empty.
        std::shared_ptr<api::UrlSession> session;
        // A ProductionNetworkHandler on endpoint and session when empty.
        std::shared_ptr<AnalyticsNetworkHandler> networkHandler;

        // $LUMIVAST_ANALYTICS_ENDPOINT, else the measurement-protocol collection URL;
        // $LUMIVAST_ANALYTICS_ACCOUNT when set; every 5 seconds.
        static Settings standard();
    };

    static const QString defaultAppName;
    static const QString defaultAppVersion;

    // The standard user defaults and the standard settings.
    BaseAnalyticsHelper();
    // The store must outlive the client.
    explicit BaseAnalyticsHelper(platform::UserDefaults& defaults, Settings settings = Settings::standard());
    ~BaseAnalyticsHelper() override;
    BaseAnalyticsHelper(const BaseAnalyticsHelper&) = delete;
    BaseAnalyticsHelper& operator=(const BaseAnalyticsHelper&) = delete;

    // Makes this, on the standard user defaults and settings, the process's standard client
    // (AnalyticsHelper::sharedInstance()); the program does so before it tracks anything.
    static void installAsStandard();

    void recordScreenWithName(const QString& name) override;
    void recordCachedEventWithCategory(const QString& category, const QString& action, const QString& label,
                                       qint64 value) override;
    void beginPeriodicReportingWithAccount(const QString& account, const QString& name,
                                           const QString& version) override;
    // Stops reporting, records "Application" / "Close" (label: the launch time, value: whole
    // seconds since launch) and writes the user defaults to disk.
    void handleApplicationWillClose() override;

    void setReportInterval(unsigned seconds);
    // The timer's action: sends a report while reporting is allowed.
    void createAndSendReport();
    // Takes every stored screen and event out of the user defaults and sends them; returns at
    // once while an earlier report is still being sent.
    void sendReport();
    void resetTimer();

    std::optional<QStringList> recordedScreens() const;
    std::optional<QVariantList> recordedEventDictionaries() const;
    std::vector<AnalyticsEvent> recordedEvents() const;
    void clearRecordedScreens();
    void clearRecordedEvents();

    quint64 getErrorCount() const;
    void recordSendErrorWithCount(quint64 count);
    void recordSendError() { recordSendErrorWithCount(1); }
    void clearErrors();

    // "analyticsMachineIdentifier", made (an upper-case UUID) and stored when absent.
    QString getUniqueMachineIdentifier();

    std::shared_ptr<AnalyticsNetworkHandler> networkHandler() const { return m_networkHandler; }
    void setNetworkHandler(std::shared_ptr<AnalyticsNetworkHandler> handler);

    std::optional<QString> googleAccountIdentifier() const { return m_googleAccountIdentifier; }
    QString appName() const { return m_appName; }
    QString appVersion() const { return m_appVersion; }
    QDateTime launchDate() const { return m_launchDate; }
    std::chrono::milliseconds sendInterval() const { return m_sendInterval; }
    bool allowReporting() const { return m_allowReporting; }
    bool reportInProgress() const;

private:
    struct State;

    std::shared_ptr<State> m_state;
    std::shared_ptr<AnalyticsNetworkHandler> m_networkHandler;
    std::optional<QString> m_accountSetting;
    std::optional<QString> m_googleAccountIdentifier;
    QString m_appName;
    QString m_appVersion;
    QDateTime m_launchDate;
    std::chrono::milliseconds m_sendInterval;
    bool m_allowReporting = false;
    // The application object may delete the timer first, at its own end.
    QPointer<QTimer> m_timer;
};

} // namespace lumivast
