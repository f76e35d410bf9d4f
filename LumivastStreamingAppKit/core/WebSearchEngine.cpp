/*
 * Builds the address of a results page in three parts: the engine's address, the fixed path and
 * query start, and the text encoded as one query value.
 */
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

namespace lumivast {

QString webSearchEngineAddress()
{
    return api::environmentSetting("LUMIVAST_WEB_SEARCH_URL", QStringLiteral("https://www.google.com"));
}

QString webSearchPrefix(const QString& searchEngineAddress)
{
    return searchEngineAddress + QStringLiteral("/search?q=");
}

// Blanks are rewritten after the encoding, when a typed "+" is already "%2B": "c++ 50%" gives
// "c%2B%2B+50%25".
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

} // namespace lumivast
