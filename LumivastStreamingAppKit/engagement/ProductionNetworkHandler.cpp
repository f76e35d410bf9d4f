/*
 * Turns analytics events and screen views into form-encoded hits and posts them. The two create
 * functions only build and log a body; nothing goes out until a caller passes those bytes to
 * sendPayload, which adds the headers and hands the request to the session. Each caller-supplied
 * value in a body passes through field(), so an absent one still fills its place. The User-Agent
 * is composed once, in the constructor, and reused for each hit, so a later change of locale does
 * not show in it.
 */
#include "LumivastStreamingAppKit/engagement/ProductionNetworkHandler.h"

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/OsRelease.h"

#include "LumivastAPIKit/UrlSession.h"

#include <QSysInfo>

#include <variant>

namespace lumivast {

namespace {

const QString kNull = QStringLiteral("(null)");

// Each value on its own, so "&", "=", "+", "#" or "%" in a name or label stays inside its field.
QString field(const std::optional<QString>& value)
{
    // Absent and empty differ: no value gives "(null)", while an empty string stays empty and
    // leaves "el=" with nothing after it.
    if (!value)
        return kNull;
    return platform::percentEncoded(*value, platform::AllowedCharacters::urlQueryValueAllowed);
}

// A header value must stay on one line.
QString oneLine(QString text)
{
    // Replaces one character by one, so the length stays the same: a line break or tab becomes a
    // space and cannot end the header early.
    for (QChar& character : text) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    return text;
}

} // namespace

const QString ProductionNetworkHandler::defaultEndpoint = QStringLiteral("http://www.google-analytics.com/collect");

ProductionNetworkHandler::ProductionNetworkHandler(QString endpoint, std::shared_ptr<api::UrlSession> session)
    : m_endpoint(std::move(endpoint)),
      m_session(session ? std::move(session) : api::UrlSession::shared()),
      m_platformHeader(platformHeaderString(platform::OsRelease::read(), QSysInfo::currentCpuArchitecture(), QLocale()))
{
}

void ProductionNetworkHandler::sendPayload(const QByteArray& payload, SendCompletion completion)
{
    api::UrlRequest request;
    request.url = QUrl(m_endpoint);
    request.method = "POST";
    request.setHeader("content-type", "application/x-www-form-urlencoded");
    request.setHeader("User-Agent", m_platformHeader.toUtf8());
    request.body = payload;
    // Success means only that the session produced a response: the status code is not looked at
    // here, and any other result reports false. The completion may be empty, hence the test.
    m_session->dataTask(std::move(request), [completion = std::move(completion)](const api::UrlResult& result) {
        if (completion)
            completion(std::holds_alternative<api::UrlResponse>(result));
    });
}

QByteArray ProductionNetworkHandler::createEventPayload(const AnalyticsEvent& event, const QString& machineIdentifier,
                                                        const QString& accountIdentifier, const QString& appName,
                                                        const QString&)
{
    // The number becomes text first so that a missing value can take the same "(null)" path as a
    // missing label.
    const std::optional<QString> value = event.value ? std::optional(QString::number(*event.value)) : std::nullopt;
    // All values go into one arg() call on purpose. Encoded text contains sequences such as "%20",
    // which a chain of single arg() calls could take for a place marker and overwrite.
    const QString text = QStringLiteral("v=1&tid=%1&cid=%2&an=%3&t=event&ec=%4&ea=%5&el=%6&ev=%7")
                             .arg(field(accountIdentifier), field(machineIdentifier), field(appName),
                                  field(event.category), field(event.action), field(event.label), field(value));
    platform::systemLog(QStringLiteral("Event : ") + text);
    return text.toUtf8();
}

QByteArray ProductionNetworkHandler::createScreenViewPayload(const QString& screenName, const QString& machineIdentifier,
                                                             const QString& accountIdentifier, const QString&,
                                                             const QString&)
{
    // Screen views carry neither the application's name nor its version; both parameters are
    // unnamed because they are not used.
    const QString text = QStringLiteral("v=1&tid=%1&cid=%2&t=pageview&dp=%3")
                             .arg(field(accountIdentifier), field(machineIdentifier), field(screenName));
    platform::systemLog(QStringLiteral("Page : ") + text);
    return text.toUtf8();
}

QString ProductionNetworkHandler::platformHeaderString(const QString& osRelease, const QString& cpuArchitecture,
                                                       const QLocale& locale)
{
    const auto orNull = [](const std::optional<QString>& value) { return value ? oneLine(*value) : kNull; };

    std::optional<QString> version = platform::OsRelease::value(osRelease, QStringLiteral("VERSION_ID"));
    // A version of 22.04 is sent as 22_04; a missing one stays empty here and is written as
    // "(null)" below.
    if (version)
        version->replace(QLatin1Char('.'), QLatin1Char('_'));

    std::optional<QString> language;
    // The C locale stands for no real language, so it counts as unreadable and not as a code of
    // its own.
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
        language = QLocale::languageToCode(locale.language());
    std::optional<QString> region;
    if (locale.territory() != QLocale::AnyTerritory)
        region = QLocale::territoryToCode(locale.territory());

    // With cpu x86_64, NAME Foo, VERSION_ID 22.04 and the locale en_US this gives
    // "GoogleAnalytics/2.0 (X11; Linux x86_64 Foo 22_04; en-US)".
    return QStringLiteral("GoogleAnalytics/2.0 (X11; Linux %1 %2 %3; %4-%5)")
        .arg(cpuArchitecture.isEmpty() ? kNull : oneLine(cpuArchitecture),
             orNull(platform::OsRelease::value(osRelease, QStringLiteral("NAME"))), orNull(version), orNull(language),
             orNull(region));
}

} // namespace lumivast
