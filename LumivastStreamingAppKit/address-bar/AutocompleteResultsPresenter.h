#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

class QWidget;

namespace lumivast {

// Shows the search results under a search field and closes them, as the view model follows
// the term typed: the results' window controller (AutocompleteWindowController), held weakly
// by the view model (AutocompleteViewModel), which would otherwise know the window it opens.
class AutocompleteResultsPresenter : public platform::WeaklyReferenced<AutocompleteResultsPresenter> {
public:
    virtual ~AutocompleteResultsPresenter() = default;
    virtual void begin(QWidget* field) = 0;
    virtual void cancelSuggestions() = 0;
};

} // namespace lumivast
