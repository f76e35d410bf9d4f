#pragma once

#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QList>
#include <QString>

namespace lumivast {

class ChannelSuggestionViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<ChannelSuggestionViewControllerViewModelDelegate> {
public:
    virtual ~ChannelSuggestionViewControllerViewModelDelegate() = default;

    virtual void channelSuggestionViewModel(const ChannelSuggestion& didSelect) = 0;
    virtual void channelSuggestionViewModelDidUpdate(bool withEmptyResults) = 0;
};

// The suggestions under the channel editor's name field: those with a search word that contains
// the typed name, in list order. While a stored channel is edited, its own name (the first
// text) filters nothing: the grid stays empty until the user changes the name. Main thread only.
class ChannelSuggestionViewControllerViewModel {
public:
    ChannelSuggestionViewControllerViewModel(QList<ChannelSuggestion> channelSuggestions,
                                             platform::Property<QString> channelNameFilterString,
                                             platform::Property<ChannelEditorState> channelEditorState);

    // Held weakly; none at first.
    void setDelegate(platform::WeakReference<ChannelSuggestionViewControllerViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    const QList<ChannelSuggestion>& channelSuggestions() const { return m_channelSuggestions; }
    const QList<ChannelSuggestion>& filteredSuggestions() const { return m_filteredSuggestions; }
    bool canDisplayResults() const { return m_canDisplayResults; }
    platform::Property<ChannelEditorState> channelEditorState() const { return m_channelEditorState; }
    platform::Property<QString> channelNameFilterString() const { return m_channelNameFilterString; }
    // Fires after every change of the filtered list.
    platform::PassthroughSubject<platform::Void> didChange() const { return m_didChange; }

    // Every suggestion with a search word containing the text (any case), once each, in list
    // order.
    static QList<ChannelSuggestion> filterSuggestions(const QList<ChannelSuggestion>& suggestions, const QString& text);

    // The whole list for an empty text, else the filter; then publishResults().
    void applyFilter(const QString& text);
    // What the grid shows once it is loaded: nothing yet for a stored channel whose name has not
    // changed, otherwise the current filter.
    void loadInitialResults();
    void publishResults();
    // Hands the shown suggestion at that place to the delegate; out of range: nothing.
    void selectSuggestion(int item);

private:
    QList<ChannelSuggestion> m_channelSuggestions;
    platform::Property<QString> m_channelNameFilterString;
    platform::PassthroughSubject<platform::Void> m_didChange;
    platform::Property<ChannelEditorState> m_channelEditorState;
    bool m_canDisplayResults = false;
    platform::WeakReference<ChannelSuggestionViewControllerViewModelDelegate> m_delegate;
    QList<ChannelSuggestion> m_filteredSuggestions;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
