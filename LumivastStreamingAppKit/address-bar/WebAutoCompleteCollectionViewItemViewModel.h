#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QImage>

#include <optional>

namespace lumivast {

// A row of the suggestion list for a web suggestion or a well-known site: a link or a search
// term.
class WebAutoCompleteCollectionViewItemViewModel : public AutoSuggestionCellViewModel {
public:
    explicit WebAutoCompleteCollectionViewItemViewModel(Suggestion suggestion) : m_suggestion(std::move(suggestion)) {}

    const Suggestion& suggestion() const { return m_suggestion; }

    // Whether the pointer or the keyboard highlights the row; false at first.
    platform::Property<bool> mouseInside{false};

    // "link_icon" for a link, "autocomplete_search_icon" for a search term, none otherwise.
    std::optional<QImage> icon() const;
    // What the row shows: a link's address or the search term as the endpoint gave it (never
    // its description); empty for any other kind.
    QString label() const;

    AutoSuggestionCellType cellType() const override { return AutoSuggestionCellType::web; }
    bool isHighlighted() const override { return mouseInside.value(); }
    void setHighlighted(bool highlighted) override { mouseInside.setValue(highlighted); }
    // A link's host followed by its path, without scheme or query ("" when the address has no
    // host); a search term as it is; "" for any other kind.
    QString title() const override;

private:
    Suggestion m_suggestion;
};

} // namespace lumivast
