#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace lumivast {

// What the channel editor opens with.
class ChannelEditorContext {
public:
    struct Empty {};

    static ChannelEditorContext channelSuggestion(ChannelSuggestion suggestion) { return {std::move(suggestion)}; }
    static ChannelEditorContext channel(Channel channel) { return {std::move(channel)}; }
    static ChannelEditorContext url(platform::Url url) { return {std::move(url)}; }
    static ChannelEditorContext empty() { return {Empty{}}; }

    const ChannelSuggestion* asChannelSuggestion() const { return std::get_if<ChannelSuggestion>(&m_value); }
    const Channel* asChannel() const { return std::get_if<Channel>(&m_value); }
    const platform::Url* asUrl() const { return std::get_if<platform::Url>(&m_value); }
    bool isEmpty() const { return std::holds_alternative<Empty>(m_value); }

    // Equal by case only: any two `channel` contexts are equal, whatever their channels.
    bool operator==(const ChannelEditorContext& other) const { return m_value.index() == other.m_value.index(); }

private:
    ChannelEditorContext(std::variant<ChannelSuggestion, Channel, platform::Url, Empty> value) : m_value(std::move(value)) {}
    std::variant<ChannelSuggestion, Channel, platform::Url, Empty> m_value;
};

// The page the channel selector opens on and what it is asked to show there.
class ChannelSelectorContext {
public:
    struct ChannelSelector {
        std::optional<ChannelEditorContext> editorContext;
    };
    struct SavedMedia {
        SavedMediaItem item;
    };
    enum class Page { userItems, recentsHistory, tavrin };

    // The channel grid, or with an editor context the editor; what a main window opens
    // without a particular target.
    static ChannelSelectorContext channelSelector(std::optional<ChannelEditorContext> editorContext = std::nullopt)
    {
        return {ChannelSelector{std::move(editorContext)}};
    }
    // The user items page showing the item's details.
    static ChannelSelectorContext savedMedia(SavedMediaItem item) { return {SavedMedia{std::move(item)}}; }
    static ChannelSelectorContext userItems() { return {Page::userItems}; }
    // The user items page showing the whole recents history.
    static ChannelSelectorContext recentsHistory() { return {Page::recentsHistory}; }
    // The discovery page.
    static ChannelSelectorContext tavrin() { return {Page::tavrin}; }

    const ChannelSelector* asChannelSelector() const { return std::get_if<ChannelSelector>(&m_value); }
    const SavedMedia* asSavedMedia() const { return std::get_if<SavedMedia>(&m_value); }
    bool isUserItems() const { return isPage(Page::userItems); }
    bool isRecentsHistory() const { return isPage(Page::recentsHistory); }
    bool isTavrin() const { return isPage(Page::tavrin); }

private:
    ChannelSelectorContext(std::variant<ChannelSelector, SavedMedia, Page> value) : m_value(std::move(value)) {}
    bool isPage(Page page) const
    {
        const Page* held = std::get_if<Page>(&m_value);
        return held && *held == page;
    }
    std::variant<ChannelSelector, SavedMedia, Page> m_value;
};

} // namespace lumivast
