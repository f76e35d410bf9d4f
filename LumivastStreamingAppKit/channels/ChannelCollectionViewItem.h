#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"

#include <optional>
#include <variant>

namespace lumivast {

// A tile that acts instead of opening a channel: `add` starts adding a channel (the last tile
// of every channel grid); `other` starts a custom channel (offered by the default-channel
// chooser).
enum class ChannelActionType { add, other };

// One tile of a channel grid: a stored channel, or an action. Equal when of the same kind and,
// for channels, equal in every field of the channel.
class ChannelCollectionViewItem {
public:
    static ChannelCollectionViewItem channel(Channel channel) { return {std::move(channel)}; }
    static ChannelCollectionViewItem action(ChannelActionType type) { return {type}; }

    // Null for an action tile.
    const Channel* asChannel() const { return std::get_if<Channel>(&m_value); }
    // Nothing for a channel tile.
    std::optional<ChannelActionType> asAction() const
    {
        const ChannelActionType* type = std::get_if<ChannelActionType>(&m_value);
        return type ? std::optional(*type) : std::nullopt;
    }

    bool operator==(const ChannelCollectionViewItem&) const = default;

private:
    ChannelCollectionViewItem(std::variant<Channel, ChannelActionType> value) : m_value(std::move(value)) {}
    std::variant<Channel, ChannelActionType> m_value;
};

} // namespace lumivast
