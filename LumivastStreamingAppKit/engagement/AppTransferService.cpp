/*
 * Downloads the maker's transfer message, decodes it and keeps the last one that could be read in
 * the user defaults. The answer is decoded on the loader's thread, while storing and the
 * completion run on the main queue. Reading the kept message is a separate, static step that needs
 * no service object: it decodes the stored dictionary again and checks its size and age before
 * handing it out.
 */
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastAPIKit/JsonNesting.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/desktop/WebAddress.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <nlohmann/json.hpp>

namespace lumivast {

const QString BaseAppTransferService::cacheKey = QStringLiteral("appTransferInstruction");

namespace {

// The document's instruction; none when it is no JSON, or no object, or lacks what it needs.
std::optional<AppTransferInstruction> decodeInstruction(const QByteArray& bytes, double now)
{
    // The nesting depth is checked on the raw bytes, before the parser builds anything from them.
    if (!api::jsonNestingWithin(bytes))
        return std::nullopt;
    // With exceptions turned off, malformed input gives a discarded value instead of a throw on
    // the loader's thread.
    const nlohmann::json document = nlohmann::json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return AppTransferInstruction::fromJson(document, now);
}

// What the texts of an instruction take as UTF-8: a served document holding them would be at
// least as large.
qint64 keptTextSize(const AppTransferInstruction& instruction)
{
    return instruction.title.toUtf8().size() + instruction.body.toUtf8().size() + instruction.callToAction.toUtf8().size();
}

} // namespace

AppTransferServiceEnvironment AppTransferServiceEnvironment::standard()
{
    return AppTransferServiceEnvironment{
        api::environmentSetting("LUMIVAST_STATIC_PAGES_HOST", RemoteFeatureFlagsService::defaultStaticPagesHost),
        api::UrlSession::shared(),
        &platform::UserDefaults::standard(),
        [] { return QDateTime::currentDateTimeUtc(); },
    };
}

// A caller may fill in just part of the environment: each member left empty takes its standard
// value, so the other methods use them without checks. m_self holds nothing but the object's
// address; it dies with the service, and weak pointers to it tell whether the service still
// exists.
BaseAppTransferService::BaseAppTransferService(std::shared_ptr<AnalyticsService> analyticsService,
                                               std::optional<QString> fileSuffix, bool isUsingCacheBuster, double maxAge,
                                               Environment environment)
    : m_analyticsService(std::move(analyticsService)),
      m_fileSuffix(std::move(fileSuffix)),
      m_isUsingCacheBuster(isUsingCacheBuster),
      m_maxAge(maxAge),
      m_environment(std::move(environment)),
      m_self(std::make_shared<BaseAppTransferService*>(this))
{
    const Environment standard = Environment::standard();
    if (m_environment.staticPagesHost.isEmpty())
        m_environment.staticPagesHost = standard.staticPagesHost;
    if (!m_environment.session)
        m_environment.session = standard.session;
    if (!m_environment.userDefaults)
        m_environment.userDefaults = standard.userDefaults;
    if (!m_environment.now)
        m_environment.now = standard.now;
}

BaseAppTransferService::~BaseAppTransferService() = default;

std::optional<QString> BaseAppTransferService::bundleFileSuffix(const QString& bundleIdentifier)
{
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    return u'-' + bundleIdentifier;
}

QUrl BaseAppTransferService::transferURL() const
{
    QString text = platform::webOrigin(m_environment.staticPagesHost) + QStringLiteral("/appmessages/transfer");
    // Encoding the suffix turns a "/" into "%2F", so "-a/b" gives "transfer-a%2Fb.json" and cannot
    // add a path level.
    if (m_fileSuffix)
        text += QString::fromLatin1(QUrl::toPercentEncoding(*m_fileSuffix));
    text += QStringLiteral(".json");
    // The changing time makes each address new, so that a cache on the way has no stored answer
    // for it.
    if (m_isUsingCacheBuster)
        text += QStringLiteral("?t=") + platform::secondsSinceReferenceDateText(m_environment.now());
    // Strict mode makes a malformed host give an invalid URL instead of a silently corrected one.
    return QUrl(text, QUrl::StrictMode);
}

void BaseAppTransferService::fetchInstruction(Completion completion)
{
    // Everything the answer needs is copied here, since the service may be gone when it arrives;
    // the lambdas below must not use `this`. The user defaults are held by plain pointer and have
    // to outlive the request. `now` is the time of the request, and it stamps a document that has
    // no timestamp.
    const std::weak_ptr<BaseAppTransferService*> weakSelf = m_self;
    const double now = platform::secondsSinceReferenceDate(m_environment.now());
    platform::UserDefaults* const defaults = m_environment.userDefaults;
    api::UrlRequest request;
    request.url = transferURL();
    request.maximumBodySize = maximumDocumentSize;
    // Runs on the loader's thread: it reads the answer and hands the rest to the main queue.
    m_environment.session->dataTask(std::move(request), [weakSelf, now, defaults, completion](const api::UrlResult& result) {
        std::optional<AppTransferInstruction> instruction;
        if (const auto* error = std::get_if<api::UrlError>(&result))
            platform::standardOutput(QStringLiteral("Error ") + error->description);
        else
            instruction = decodeInstruction(std::get<api::UrlResponse>(result).body, now);
        platform::MainQueue::async([weakSelf, defaults, instruction, completion] {
            // Without an instruction nothing is stored, because cacheInstruction() would remove
            // the entry kept before. When the service has been destroyed the store stays
            // untouched, but the completion still runs.
            if (instruction && !weakSelf.expired())
                cacheInstruction(*defaults, instruction);
            if (completion)
                completion(instruction);
        });
    });
}

std::optional<AppTransferInstruction> BaseAppTransferService::cachedInstruction(platform::UserDefaults& userDefaults,
                                                                                const QDateTime& now)
{
    const std::optional<QVariantMap> stored = userDefaults.dictionary(cacheKey);
    if (!stored)
        return std::nullopt;
    // One reading of the clock serves both the decoding and the age check below.
    const double seconds = platform::secondsSinceReferenceDate(now);
    const std::optional<AppTransferInstruction> instruction = AppTransferInstruction::fromDictionary(*stored, seconds);
    if (!instruction || keptTextSize(*instruction) > maximumDocumentSize)
        return std::nullopt;
    // With a timestamp of 1000, a `now` of 4600 gives an age of 3600, which still passes; 4601 is
    // too old, and 999 gives -1, a stamp in the future.
    const double age = seconds - instruction->timestamp;
    // Asked the way round that fails for NaN too, which no comparison holds for.
    if (!(age >= 0 && age <= cachedInstructionMaxAge))
        return std::nullopt;
    platform::standardOutput(QStringLiteral("current instruction younger than 1h ") + platform::propertyListDescription(*stored));
    return instruction;
}

void BaseAppTransferService::cacheInstruction(platform::UserDefaults& userDefaults,
                                              const std::optional<AppTransferInstruction>& instruction)
{
    if (instruction)
        userDefaults.set(cacheKey, instruction->dictionary());
    else
        userDefaults.remove(cacheKey);
    userDefaults.synchronizeInBackground();
}

} // namespace lumivast
