/*
 * Reduces a configured address to scheme, host and port, then builds request addresses on that
 * root. Settings pass through fromString(), which drops any path; text() writes the root back and
 * url() appends a path to it.
 */
#include "LumivastStreamingAppKit/discovery/content-client/ServiceRoot.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

namespace lumivast::tavrin {

std::optional<ServiceRoot> ServiceRoot::fromString(const QString& setting)
{
    // Without a scheme in front, "localhost:8080" would be read as an address whose scheme is
    // "localhost".
    const QString text = setting.contains(QStringLiteral("://")) ? setting : QStringLiteral("https://") + setting;
    const std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url || !url->isWebAddress())
        return std::nullopt;
    ServiceRoot root(url->scheme().toLower(), *url->host(), url->port());
    if (root.text().isEmpty())
        return std::nullopt;
    return root;
}

std::optional<ServiceRoot> ServiceRoot::fromSetting(const char* variable, const QString& fallback)
{
    return fromString(api::environmentSetting(variable, fallback));
}

QString ServiceRoot::text() const
{
    platform::UrlComponents components;
    components.scheme = m_scheme;
    components.host = m_host;
    components.port = m_port;
    return components.string();
}

std::optional<platform::Url> ServiceRoot::url(const QString& encodedPath) const
{
    // text() ends in the host or port, so a path without its slash would run into it: port 8080
    // and "1" would read as 80801.
    if (!encodedPath.isEmpty() && !encodedPath.startsWith(u'/'))
        return std::nullopt;
    return platform::Url::fromString(text() + encodedPath);
}

std::optional<QString> percentEncodedPathSegment(const QString& text)
{
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        return std::nullopt;
    // "%" is encoded first, so the "%2F" put in afterwards is the only escape of a slash.
    return platform::percentEncoded(text, platform::AllowedCharacters::urlPathAllowed).replace(u'/', QStringLiteral("%2F"));
}

} // namespace lumivast::tavrin
