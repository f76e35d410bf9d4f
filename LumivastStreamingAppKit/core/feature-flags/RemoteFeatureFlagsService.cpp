/*
 * Keeps a table of flags loaded over the network. A query may start a fetch but answers at once
 * from the table in memory. The loader decodes the answer on its own thread and queues the new
 * table for the main queue, where it replaces the old one and the differences are announced. If
 * the primary address fails, the fallback address is tried once. m_isFetching spans each load and
 * keeps a second from starting beside it, and m_lastFetchDate moves only when a table is applied.
 */
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastAPIKit/JsonNesting.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"
#include "LumivastStreamingAppKit/platform/desktop/WebAddress.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace lumivast {

const QString RemoteFeatureFlagsService::defaultStaticPagesHost = QStringLiteral("static.lumivast.com");
const QString RemoteFeatureFlagsService::defaultWebHost = QStringLiteral("www.lumivast.com");

namespace {

constexpr double kFallbackDelaySeconds = 0.01;

// An identifier or version with characters that would change the URL's shape stays one
// path segment.
QString pathText(const QString& text)
{
    // Percent-encoded text is plain ASCII, so Latin-1 is enough. A version "1.0/2" becomes
    // "1.0%2F2".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The document's flags, or nothing when it is not an object of Booleans.
std::optional<QMap<QString, bool>> decodeFlagValues(const QByteArray& bytes)
{
    // Checked ahead of the parser, so a document nested too deeply is turned down before a tree is
    // built from it.
    if (!api::jsonNestingWithin(bytes))
        return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    QMap<QString, bool> values;
    for (const auto& [key, value] : document.items()) {
        // A single value of another type rejects the whole document. The load then counts as
        // failed and the table in use stays as it was.
        if (!value.is_boolean())
            return std::nullopt;
        values.insert(QString::fromStdString(key), value.get<bool>());
    }
    return values;
}

} // namespace

RemoteFeatureFlagsService::Settings RemoteFeatureFlagsService::Settings::standard()
{
    const platform::Bundle& bundle = platform::Bundle::main();
    return Settings{
        api::environmentSetting("LUMIVAST_STATIC_PAGES_HOST", defaultStaticPagesHost),
        api::environmentSetting("LUMIVAST_WEB_HOST", defaultWebHost),
        bundle.bundleIdentifier(),
        bundle.shortVersion(),
        [] { return QDateTime::currentDateTimeUtc(); },
        api::UrlSession::shared(),
    };
}

RemoteFeatureFlagsService::RemoteFeatureFlagsService(Settings settings)
    : m_settings(std::move(settings))
    , m_self(std::make_shared<RemoteFeatureFlagsService*>(this))
{
    // Settings may come without a clock or a session. Both are filled in before the fetch below,
    // because building the primary URL calls the clock and loading dereferences the session.
    if (!m_settings.now)
        m_settings.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_settings.session)
        m_settings.session = api::UrlSession::shared();
    fetchFeatureFlags();
}

RemoteFeatureFlagsService::~RemoteFeatureFlagsService() = default;

// The refresh only starts a load, so this call still answers from the present table. A flag the
// table lacks is off.
bool RemoteFeatureFlagsService::isEnabled(const QString& identifier)
{
    refreshIfNeeded();
    const auto flag = m_featureFlags.constFind(identifier);
    return flag != m_featureFlags.cend() && flag->enabled;
}

bool RemoteFeatureFlagsService::specifiesFeatureFlagValue(const QString& identifier)
{
    refreshIfNeeded();
    return m_featureFlags.contains(identifier);
}

void RemoteFeatureFlagsService::force(const QString&, bool) {}

void RemoteFeatureFlagsService::refreshIfNeeded()
{
    // Until a first table has been applied there is no age to go by, so each query tries again
    // unless a load is running.
    if (!m_lastFetchDate) {
        fetchFeatureFlags();
        return;
    }
    // The age is in seconds: 3,599,000 ms gives 3599 and keeps the table, 3,600,000 ms gives 3600
    // and fetches. A failed load leaves the date alone, so the next query after it tries again. A
    // clock set back gives a negative age and no fetch.
    const double age = double(m_lastFetchDate->msecsTo(m_settings.now())) / 1000.0;
    if (!m_isFetching && age >= maxAge)
        fetchFeatureFlags();
}

QUrl RemoteFeatureFlagsService::primaryUrl() const
{
    // With the identifier "com.example.app" and version "1.2" the file is
    // "environment-com.example.app-1.2.json"; with an empty identifier it is
    // "environment-1.2.json". The time in the query makes the address change from one fetch to the
    // next.
    const QString suffix = m_settings.bundleIdentifier.isEmpty() ? QString() : u'-' + pathText(m_settings.bundleIdentifier);
    return QUrl(platform::webOrigin(m_settings.staticPagesHost) + QStringLiteral("/appmessages/environment") + suffix + u'-'
                + pathText(m_settings.shortVersion) + QStringLiteral(".json?t=")
                + platform::secondsSinceReferenceDateText(m_settings.now()));
}

QUrl RemoteFeatureFlagsService::fallbackUrl() const
{
    // The file name is built as in primaryUrl, but without a time in the query.
    const QString suffix = m_settings.bundleIdentifier.isEmpty() ? QString() : u'-' + pathText(m_settings.bundleIdentifier);
    return QUrl(platform::webOrigin(m_settings.webHost) + QStringLiteral("/streaming/config/environment") + suffix + u'-'
                + pathText(m_settings.shortVersion) + QStringLiteral(".json"));
}

void RemoteFeatureFlagsService::fetchFeatureFlags()
{
    if (m_isFetching)
        return;
    m_isFetching = true;
    const WeakSelf weakSelf = m_self;
    loadFeatureFlags(primaryUrl(), [weakSelf](bool failed) {
        if (!failed)
            return;
        // loadFeatureFlags calls this completion before it queues the reset of m_isFetching. The
        // delay gives that reset time to run first; startFallback gives up while the flag is still
        // set.
        platform::MainQueue::asyncAfter(kFallbackDelaySeconds, [weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->startFallback();
        });
    });
}

void RemoteFeatureFlagsService::startFallback()
{
    // A fetch that started meanwhile has the last word.
    if (m_isFetching)
        return;
    m_isFetching = true;
    const QUrl url = fallbackUrl();
    // The host is copied into the completion, which runs on the loader's thread and so needs
    // nothing from the service. It starts no further load, so the chain ends here.
    const QString host = url.host();
    loadFeatureFlags(url, [host](bool failed) {
        if (failed)
            platform::standardOutput(QStringLiteral("[FeatureFlagsService] error loading json from ") + host);
    });
}

void RemoteFeatureFlagsService::loadFeatureFlags(const QUrl& url, LoadCompletion completion)
{
    platform::standardOutput(QStringLiteral("[FeatureFlagsService] fetching ") + url.toString(QUrl::FullyEncoded));
    const WeakSelf weakSelf = m_self;
    // Runs on the loader's thread: it touches no field and only queues work for the main queue,
    // the apply ahead of the reset so a new fetch finds the table in place.
    auto finish = [weakSelf, completion = std::move(completion)](const api::UrlResult& result) {
        // Stays true both for a transport error and for a body that decodeFlagValues rejects, so
        // either one leads to the fallback.
        bool failed = true;
        if (const auto* error = std::get_if<api::UrlError>(&result)) {
            platform::standardOutput(QStringLiteral("[FeatureFlagsService] Error: ") + error->description);
        } else if (const std::optional<QMap<QString, bool>> values =
                       decodeFlagValues(std::get<api::UrlResponse>(result).body)) {
            failed = false;
            platform::MainQueue::async([weakSelf, values = *values] {
                if (const auto self = weakSelf.lock())
                    (*self)->applyFeatureFlags(values);
            });
        }
        completion(failed);
        platform::MainQueue::async([weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->m_isFetching = false;
        });
    };
    api::UrlRequest request;
    request.url = url;
    request.maximumBodySize = maximumDocumentSize;
    m_settings.session->dataTask(std::move(request), std::move(finish));
}

void RemoteFeatureFlagsService::applyFeatureFlags(const QMap<QString, bool>& values)
{
    platform::standardOutput(QStringLiteral("[FeatureFlagsService] json: ") + describeFlagValues(values));
    // Set only here, so the hour counts from the last table applied, not from the last attempt.
    m_lastFetchDate = m_settings.now();
    QMap<QString, FeatureFlag> table;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        table.insert(it.key(), FeatureFlag{it.key(), it.value()});
    // The new table is in place before the announcement below, so an observer that queries a flag
    // sees its new value.
    const QMap<QString, FeatureFlag> previous = std::exchange(m_featureFlags, std::move(table));

    QSet<QString> changes;
    for (const FeatureFlag& flag : m_featureFlags) {
        // A flag absent from the other table is compared with its own opposite, so it always
        // counts as changed. From {a: true, b: false} to {a: true, c: true}, this loop finds c,
        // the next finds b, and a is left out.
        if (previous.value(flag.identifier, FeatureFlag{flag.identifier, !flag.enabled}) != flag)
            changes.insert(flag.identifier);
    }
    // Needed for flags that were dropped from the table. A flag whose value changed is found by
    // both loops, and the set keeps it once.
    for (const FeatureFlag& flag : previous) {
        if (m_featureFlags.value(flag.identifier, FeatureFlag{flag.identifier, !flag.enabled}) != flag)
            changes.insert(flag.identifier);
    }
    platform::standardOutput(QStringLiteral("Changes:  ") + describeIdentifiers(changes));
    QStringList changedIdentifiers(changes.cbegin(), changes.cend());
    changedIdentifiers.sort();
    // Sent after every applied table, even with an empty list when nothing changed.
    m_onChangeObservationCenter.notify(changedIdentifiers, this);
}

} // namespace lumivast
