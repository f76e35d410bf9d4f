/*
 * Narrows a fixed list of suggestions to those matching the typed channel name. Each text from the
 * name property runs through applyFilter(), which replaces the filtered list and publishes it,
 * first to didChange subscribers and then to the delegate. selectSuggestion() works on that same
 * filtered list, so its item numbers are valid only until the next filtering.
 */
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerViewModel.h"

namespace lumivast {

ChannelSuggestionViewControllerViewModel::ChannelSuggestionViewControllerViewModel(
    QList<ChannelSuggestion> channelSuggestions, platform::Property<QString> channelNameFilterString,
    platform::Property<ChannelEditorState> channelEditorState)
    : m_channelSuggestions(std::move(channelSuggestions)),
      m_channelNameFilterString(std::move(channelNameFilterString)),
      m_channelEditorState(std::move(channelEditorState))
{
    // The first text of a stored channel is its own name, which is no search.
    const std::size_t skipped = m_channelEditorState.value() == ChannelEditorState::editMode ? 1 : 0;
    // The callback captures this. m_disposeBag is the last member, so it is destroyed first,
    // before the lists that applyFilter() writes to.
    m_disposeBag.add(m_channelNameFilterString.dropFirst(skipped).observe([this](const QString& text) { applyFilter(text); }));
}

QList<ChannelSuggestion> ChannelSuggestionViewControllerViewModel::filterSuggestions(const QList<ChannelSuggestion>& suggestions,
                                                                                     const QString& text)
{
    QList<ChannelSuggestion> matching;
    for (const ChannelSuggestion& suggestion : suggestions) {
        for (const QString& token : suggestion.tokens) {
            // A match anywhere in the token counts: "ub" finds "Tube".
            if (token.contains(text, Qt::CaseInsensitive)) {
                matching.append(suggestion);
                // One matching token is enough; going on would append the suggestion once more for
                // each further match.
                break;
            }
        }
    }
    return matching;
}

void ChannelSuggestionViewControllerViewModel::applyFilter(const QString& text)
{
    // Set even for an empty text: once the name has changed, loadInitialResults() no longer holds
    // back in edit mode.
    m_canDisplayResults = true;
    m_filteredSuggestions = text.isEmpty() ? m_channelSuggestions : filterSuggestions(m_channelSuggestions, text);
    publishResults();
}

void ChannelSuggestionViewControllerViewModel::loadInitialResults()
{
    // Nothing is published here either, so the delegate does not hear of an empty list.
    if (!m_canDisplayResults && m_channelEditorState.value() == ChannelEditorState::editMode)
        return;
    const QString text = m_channelNameFilterString.value();
    m_filteredSuggestions = text.isEmpty() ? m_channelSuggestions : filterSuggestions(m_channelSuggestions, text);
    publishResults();
}

void ChannelSuggestionViewControllerViewModel::publishResults()
{
    m_didChange.send();
    if (ChannelSuggestionViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->channelSuggestionViewModelDidUpdate(m_filteredSuggestions.isEmpty());
}

void ChannelSuggestionViewControllerViewModel::selectSuggestion(int item)
{
    if (item < 0 || item >= m_filteredSuggestions.size())
        return;
    // A copy, so it stays valid even if the delegate's reaction changes the name and replaces the
    // filtered list.
    const ChannelSuggestion suggestion = m_filteredSuggestions[item];
    if (ChannelSuggestionViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->channelSuggestionViewModel(suggestion);
}

} // namespace lumivast
