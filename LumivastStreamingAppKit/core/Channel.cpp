/*
 * Answers from the custom URL whenever there is one; only without it do the key and the
 * localization count.
 */
#include "LumivastStreamingAppKit/core/Channel.h"

namespace lumivast {

std::optional<QString> ChannelURL::key() const
{
    if (m_url)
        return std::nullopt;
    return m_key;
}

std::optional<platform::Url> ChannelURL::url(const SiteURLLocalization& localization) const
{
    if (m_url)
        return m_url;
    return localizedSiteURL(m_key, localization);
}

} // namespace lumivast
