#pragma once

namespace lumivast {

// What the channel selector's root shows under the address bar. One observable property of it
// (platform::Property<ChannelSelectorViewContext>) exists per selector.
enum class ChannelSelectorViewContext {
    // The detail of a media item opened from a movie suggestion.
    detailSearch,
    // The tab strip and the pages.
    channelSelector,
    // The suggestion list over the pages.
    autoSuggestion,
};

} // namespace lumivast
