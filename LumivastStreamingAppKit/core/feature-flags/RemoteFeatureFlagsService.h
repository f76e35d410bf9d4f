#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <QDateTime>
#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::api {
class UrlSession;
}

namespace lumivast {

// The flag table published on the maker's servers for this application's identifier and
// version. Fetched at creation and again by the first query once the table is an hour old;
// queries never wait and answer from the last table applied (empty until then). A failed
// fetch of the primary file is followed by one try of the fallback file.
class RemoteFeatureFlagsService : public FeatureFlagsService {
public:
    struct Settings {
        // A host name (reached over HTTPS) or an origin such as "http://127.0.0.1:8080".
        QString staticPagesHost;
        QString webHost;
        QString bundleIdentifier;
        QString shortVersion;
        std::function<QDateTime()> now;
        std::shared_ptr<api::UrlSession> session;

        // The hosts from LUMIVAST_STATIC_PAGES_HOST and LUMIVAST_WEB_HOST, else the maker's;
        // the main bundle's identifier and short version; the system clock; the shared session.
        static Settings standard();
    };

    static constexpr double maxAge = 3600;
    // A larger answer fails as a transport error does.
    static constexpr qint64 maximumDocumentSize = 256 * 1024;
    static const QString defaultStaticPagesHost;
    static const QString defaultWebHost;

    explicit RemoteFeatureFlagsService(Settings settings = Settings::standard());
    ~RemoteFeatureFlagsService() override;

    using FeatureFlagsService::isEnabled;
    bool isEnabled(const QString& identifier) override;
    bool specifiesFeatureFlagValue(const QString& identifier) override;
    // The published table decides.
    void force(const QString& identifier, bool value) override;
    QString description() const override { return QStringLiteral("FeatureFlags.RemoteFeatureFlagsService"); }

    bool isFetching() const { return m_isFetching; }
    std::optional<QDateTime> lastFetchDate() const { return m_lastFetchDate; }
    const QMap<QString, FeatureFlag>& featureFlags() const { return m_featureFlags; }

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    using WeakSelf = std::weak_ptr<RemoteFeatureFlagsService*>;
    // Called with true when the load failed, on the loader's thread.
    using LoadCompletion = std::function<void(bool failed)>;

    void refreshIfNeeded();
    void fetchFeatureFlags();
    void startFallback();
    void loadFeatureFlags(const QUrl& url, LoadCompletion completion);
    void applyFeatureFlags(const QMap<QString, bool>& values);

    QUrl primaryUrl() const;
    QUrl fallbackUrl() const;

    FeatureFlagsObservationCenter m_onChangeObservationCenter;
    bool m_isFetching = false;
    std::optional<QDateTime> m_lastFetchDate;
    QMap<QString, FeatureFlag> m_featureFlags;
    Settings m_settings;
    // Work queued for later holds only a weak reference to this, and skips itself once the
    // service is gone.
    std::shared_ptr<RemoteFeatureFlagsService*> m_self;
};

} // namespace lumivast
