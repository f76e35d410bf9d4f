#include "LumivastStreamingAppKit/core/WebSearchEngine.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastStreamingAppKit/core/PublicSuffix.h"

namespace lumivast {

namespace {

// Form data: "+" is a blank, then the escapes are read, so "c%2B%2B+x" is "c++ x".
std::optional<QString> formDecoded(QString text)
{
    return platform::percentDecoded(text.replace(u'+', u' '));
}

// The decoded value of the first item of that name in a form-encoded query. Nothing when there
// is no such item, or it has no "=", or its value does not decode: the items after it do not
// count.
std::optional<QString> firstFormValue(const QString& query, const QString& name)
{
    for (const QString& item : query.split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (formDecoded(equals < 0 ? item : item.left(equals)) != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return formDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

QString webSearchEngineAddress()
{
    return api::environmentSetting("LUMIVAST_WEB_SEARCH_URL", QStringLiteral("https://www.google.com"));
}

QString webSearchPrefix(const QString& searchEngineAddress)
{
    return searchEngineAddress + QStringLiteral("/search?q=");
}

QString webSearchQueryValue(const QString& text)
{
    // A blank is the only character that the encoding writes as "%20"; a typed "%" becomes "%25".
    return platform::percentEncoded(text, platform::AllowedCharacters::webSearchQueryValueAllowed)
        .replace(QStringLiteral("%20"), QStringLiteral("+"));
}

std::optional<platform::Url> webSearchURL(const QString& text, const QString& searchEngineAddress)
{
    return platform::Url::fromString(webSearchPrefix(searchEngineAddress) + webSearchQueryValue(text));
}

QString percentEncodedQueryValue(const QString& text)
{
    // Some servers still read ";" as a field separator.
    return platform::percentEncoded(text, platform::AllowedCharacters::urlQueryValueAllowed).replace(u';', QStringLiteral("%3B"));
}

std::optional<QString> webSearchTerm(const platform::Url& url, const QString& searchEngineAddress)
{
    const std::optional<QString> host = url.host();
    const std::optional<ParsedHost> parsed = host ? PublicSuffix::parse(*host) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    const std::optional<platform::Url> engine = platform::Url::fromString(searchEngineAddress);
    const std::optional<QString> engineHost = engine ? engine->host() : std::nullopt;
    const std::optional<ParsedHost> engineParsed = engineHost ? PublicSuffix::parse(*engineHost) : std::nullopt;
    if (!engineParsed || !parsed->isSameSite(*engineParsed))
        return std::nullopt;
    if (!url.path().contains(QLatin1String("search")))
        return std::nullopt;
    std::optional<QString> term = firstFormValue(url.query().value_or(QString()), QStringLiteral("q"));
    if (!term || term->isEmpty())
        return std::nullopt;
    return term;
}

} // namespace lumivast
