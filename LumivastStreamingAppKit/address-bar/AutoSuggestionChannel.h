#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <optional>
#include <variant>

namespace lumivast {

// A channel the address bar can stand for: one the user saved, or one of the application's
// channel suggestions, not (yet) saved. A plain value, copied freely.
class AutoSuggestionChannel {
public:
    static AutoSuggestionChannel persistedChannel(Channel channel) { return AutoSuggestionChannel(std::move(channel)); }
    static AutoSuggestionChannel suggestion(ChannelSuggestion suggestion)
    {
        return AutoSuggestionChannel(std::move(suggestion));
    }

    const Channel* asPersistedChannel() const { return std::get_if<Channel>(&m_value); }
    const ChannelSuggestion* asSuggestion() const { return std::get_if<ChannelSuggestion>(&m_value); }

    // A suggestion's address; a saved channel's custom URL, or its default key's address for
    // the user's region (looked up anew on every call). Nothing only for a key whose regional
    // text forms no URL.
    std::optional<platform::Url> url(const SiteURLLocalization& localization = SiteURLLocalization::current()) const
    {
        if (const ChannelSuggestion* suggestion = asSuggestion())
            return suggestion->url;
        return std::get<Channel>(m_value).channelURL.url(localization);
    }

    // The same case with equal payloads: every field of a channel (two channels of one name
    // but different ids differ), every field of a suggestion. A saved channel never equals a
    // suggestion.
    bool operator==(const AutoSuggestionChannel&) const = default;

private:
    explicit AutoSuggestionChannel(std::variant<Channel, ChannelSuggestion> value) : m_value(std::move(value)) {}

    std::variant<Channel, ChannelSuggestion> m_value;
};

} // namespace lumivast
