/*
 * Composes a Safari browser text from three parts: system, WebKit and Safari version. The version
 * comes from the environment or the constructor; the major version is looked at first, then the
 * minor, then the patch where a table exists for it. Only minor version 14 looks at the page's
 * host.
 */
#include "LumivastStreamingAppKit/web/UserAgentService.h"

#include <QStringList>

namespace lumivast {

namespace {

// "%2" stands twice in the template, so the one WebKit number fills both the AppleWebKit and the
// Safari field.
QString text(const char* os, const char* webkit, const char* version)
{
    return QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X %1) AppleWebKit/%2 (KHTML, like Gecko) Version/%3 Safari/%2")
        .arg(QLatin1String(os), QLatin1String(webkit), QLatin1String(version));
}

QString defaultText()
{
    return text("10_15_5", "605.1.15", "13.1.1");
}

// The registrable web domains of the two sites that get a text of their own on 10.14.
const QLatin1String netflixWebDomain("netflix.com");
const QLatin1String xfinityWebDomain("xfinity.com");

QString majorEleven(int minor)
{
    switch (minor) {
    case 1: return text("10_15_7", "605.1.15", "14.0.2");
    case 2: return text("10_15_7", "605.1.15", "14.0.3");
    case 3: return text("10_15_7", "605.1.15", "14.1");
    case 4: return text("10_15_7", "605.1.15", "14.1.1");
    case 5: return text("10_15_7", "605.1.15", "14.1.2");
    default: return text("10_15_7", "605.1.15", "14.0");
    }
}

// Patch 4 gives Safari 9.1 on 10_11_4; patch 0, or one without a case, takes the text of the first
// release.
QString minorEleven(int patch)
{
    switch (patch) {
    case 1: return text("10_11_1", "601.2.7", "9.0.1");
    case 2: return text("10_11_2", "601.3.9", "9.0.2");
    case 3: return text("10_11_3", "601.4.4", "9.0.3");
    case 4: return text("10_11_4", "601.5.17", "9.1");
    case 5: return text("10_11_5", "601.6.17", "9.1.1");
    case 6: return text("10_11_6", "601.7.7", "9.1.2");
    default: return text("10_11", "601.1.56", "9.0");
    }
}

QString minorThirteen(int patch)
{
    switch (patch) {
    case 1: return text("10_13_1", "604.3.5", "11.0.1");
    case 2: return text("10_13_2", "604.4.7", "11.0.2");
    case 3: return text("10_13_3", "604.5.6", "11.0.3");
    case 4: return text("10_13_4", "605.1.15", "11.1");
    case 5: return text("10_13_5", "605.1.15", "11.1.1");
    case 6: return text("10_13_6", "605.1.15", "11.1.2");
    default: return text("10_13", "604.1.38", "11.0");
    }
}

QString minorFifteen(int patch)
{
    switch (patch) {
    case 4: return text("10_15_4", "605.1.15", "13.1");
    case 5: return text("10_15_5", "605.1.15", "13.1.1");
    case 6: return text("10_15_6", "605.1.15", "13.1.2");
    default: return text("10_15", "605.1.15", "13.0.1");
    }
}

} // namespace

std::optional<SystemVersion> SystemVersion::parse(const QString& text)
{
    // "10.14" splits into two parts and gives 10, 14, 0, since parts left out stay zero. More than
    // three parts are refused here, which also keeps the loop within the array.
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // An empty part, as in "10..5", fails the conversion; a negative one converts but is
        // refused too.
        if (!ok || numbers[i] < 0)
            return std::nullopt;
    }
    return SystemVersion{numbers[0], numbers[1], numbers[2]};
}

BaseUserAgentService::BaseUserAgentService() : m_systemVersion(defaultSystemVersion()) {}

SystemVersion BaseUserAgentService::defaultSystemVersion()
{
    // An unset variable reads as empty text, whose single part is no number, so it ends at the
    // same fallback as a malformed one.
    const QString setting = qEnvironmentVariable("LUMIVAST_USER_AGENT_SYSTEM_VERSION");
    return SystemVersion::parse(setting).value_or(SystemVersion{12, 0, 0});
}

QString BaseUserAgentService::userAgent(const std::optional<platform::Url>& url)
{
    const SystemVersion& version = m_systemVersion;
    // Tested before the minor version, so 12.3 gets this text as well as 12.0.
    if (version.major == 12)
        return text("10_15_7", "605.1.15", "15.0");
    if (version.major == 11)
        return majorEleven(version.minor);
    // Every other major version is told apart by its minor version alone.
    switch (version.minor) {
    case 11: return minorEleven(version.patch);
    case 12: return text("10_13", "604.1.38", "11.0");
    case 13: return minorThirteen(version.patch);
    // The one branch that uses the URL: 10.14.6 and 10.14.0 get the same text for the same host.
    case 14: return hostUserAgent(url);
    case 15: return minorFifteen(version.patch);
    default: return defaultText();
    }
}

QString BaseUserAgentService::hostUserAgent(const std::optional<platform::Url>& url)
{
    // A missing URL and a URL without a host both become an empty host, which ends at the general
    // 10.14 text.
    const QString host = url ? url->host().value_or(QString()) : QString();
    if (!host.isEmpty() && host.contains(netflixWebDomain, Qt::CaseInsensitive))
        return text("10_12_6", "603.3.8", "11.1.2");
    if (!host.isEmpty() && host.contains(xfinityWebDomain, Qt::CaseInsensitive))
        return text("10_14_6", "605.1.15", "13.1.2");
    return text("10_14", "605.1.15", "12.0");
}

} // namespace lumivast
