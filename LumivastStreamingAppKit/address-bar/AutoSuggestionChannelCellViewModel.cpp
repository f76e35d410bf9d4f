/*
 * Answers for a channel row from the one value it holds, a saved channel or a suggestion, and
 * passes only a suggestion on to the delegate.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"

namespace lumivast {

std::optional<QImage> AutoSuggestionChannelCellViewModel::iconImage() const
{
    return channelIcon(m_channelSuggestion);
}

QString AutoSuggestionChannelCellViewModel::name() const
{
    if (const ChannelSuggestion* suggestion = m_channelSuggestion.asSuggestion())
        return suggestion->title;
    // The variant has two cases, so this pointer is not null once asSuggestion() has returned
    // null.
    return m_channelSuggestion.asPersistedChannel()->name;
}

void AutoSuggestionChannelCellViewModel::addChannel()
{
    const ChannelSuggestion* suggestion = m_channelSuggestion.asSuggestion();
    if (!suggestion)
        return;
    if (AutoSuggestionChannelCellViewModelDelegate* delegate = m_delegate.get())
        delegate->addChannelSuggestion(*suggestion);
}

} // namespace lumivast
