/*
 * Derives a row's icon and texts from its suggestion. The link and query accessors give null for a
 * kind they do not hold, so the methods test them in turn and end in an empty text.
 */
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

namespace lumivast {

std::optional<QImage> WebAutoCompleteCollectionViewItemViewModel::icon() const
{
    return suggestionIcon(m_suggestion);
}

QString WebAutoCompleteCollectionViewItemViewModel::label() const
{
    if (const Suggestion::Link* link = m_suggestion.asLink())
        return link->url;
    if (const Suggestion::Query* query = m_suggestion.asQuery())
        return query->term;
    return QString();
}

QString WebAutoCompleteCollectionViewItemViewModel::title() const
{
    if (const Suggestion::Query* query = m_suggestion.asQuery())
        return query->term;
    const Suggestion::Link* link = m_suggestion.asLink();
    if (!link)
        return QString();
    const std::optional<platform::Url> url = platform::Url::fromString(link->url);
    // An address that does not parse ends here like one without a host.
    const QString host = url ? url->host().value_or(QString()) : QString();
    if (host.isEmpty())
        return QString();
    return host + url->path();
}

} // namespace lumivast
