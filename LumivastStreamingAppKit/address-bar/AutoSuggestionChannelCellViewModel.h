#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QImage>

#include <optional>

namespace lumivast {

// Where a channel row's add button sends its suggestion: the suggestion list, which saves it.
class AutoSuggestionChannelCellViewModelDelegate
    : public platform::WeaklyReferenced<AutoSuggestionChannelCellViewModelDelegate> {
public:
    virtual ~AutoSuggestionChannelCellViewModelDelegate() = default;
    virtual void addChannelSuggestion(const ChannelSuggestion& suggestion) = 0;
};

// A row of the suggestion list for a channel: one the user saved, or one of the application's
// suggestions, which the row offers to add.
class AutoSuggestionChannelCellViewModel : public AutoSuggestionCellViewModel {
public:
    explicit AutoSuggestionChannelCellViewModel(
        AutoSuggestionChannel channelSuggestion,
        platform::WeakReference<AutoSuggestionChannelCellViewModelDelegate> delegate = {})
        : m_channelSuggestion(std::move(channelSuggestion)), m_delegate(std::move(delegate))
    {
    }

    const AutoSuggestionChannel& channelSuggestion() const { return m_channelSuggestion; }
    void setDelegate(platform::WeakReference<AutoSuggestionChannelCellViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Whether the pointer or the keyboard highlights the row; false at first.
    platform::Property<bool> mouseInside{false};

    // The suggestion's "_color" asset or the saved channel's icon; none when missing or no image.
    std::optional<QImage> iconImage() const;
    // The suggestion's title or the saved channel's name.
    QString name() const;
    // Whether the row offers to add its channel: only a suggestion, not a saved channel.
    bool canAddChannel() const { return m_channelSuggestion.asSuggestion() != nullptr; }
    // The add button: a suggestion goes to the delegate; nothing for a saved channel or once
    // the delegate is gone.
    void addChannel();

    AutoSuggestionCellType cellType() const override { return AutoSuggestionCellType::channel; }
    bool isHighlighted() const override { return mouseInside.value(); }
    void setHighlighted(bool highlighted) override { mouseInside.setValue(highlighted); }
    QString title() const override { return name(); }

private:
    AutoSuggestionChannel m_channelSuggestion;
    platform::WeakReference<AutoSuggestionChannelCellViewModelDelegate> m_delegate;
};

} // namespace lumivast
