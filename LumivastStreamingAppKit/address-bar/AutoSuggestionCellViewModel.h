#pragma once

#include <QString>

namespace lumivast {

// The kinds of row in the suggestion list under the address bar: a link or search term (web
// suggestions and well-known sites), a film or show, a saved or suggested channel. The kind
// decides the row's widget and what opening the row does.
enum class AutoSuggestionCellType { web, movie, channel };

// What the suggestion list needs of each of its rows. Main thread only.
class AutoSuggestionCellViewModel {
public:
    virtual ~AutoSuggestionCellViewModel() = default;

    virtual AutoSuggestionCellType cellType() const = 0;
    // Whether the row is highlighted; the row's widget draws it.
    virtual bool isHighlighted() const = 0;
    virtual void setHighlighted(bool highlighted) = 0;
    // The text the address bar shows while the row is highlighted.
    virtual QString title() const = 0;
};

} // namespace lumivast
