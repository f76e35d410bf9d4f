#pragma once

#include "LumivastStreamingAppKit/address-bar/AutocompleteResultsPresenter.h"
#include "LumivastStreamingAppKit/address-bar/SearchCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace lumivast {

namespace tavrin {
class TavrinClient;
}

// Where a title chosen among the results goes: the screen that hosts the search field.
class AutocompleteViewModelDelegate : public platform::WeaklyReferenced<AutocompleteViewModelDelegate> {
public:
    virtual ~AutocompleteViewModelDelegate() = default;
    virtual void autocompleteDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item) = 0;
};

// The titles found for a term.
struct AutocompleteSearchResults {
    QString term;
    tavrin::MediaCollection collection;
};

// Turns what the user types into the search field into a film search, and opens and closes
// the results window.
//
// `searchTerm` follows the text the user edits (not text set by the program). Every value, the
// current one at once: a non-empty term (a single blank counts) shows the results window under
// the field, an empty one closes it. A term that stays 0.25 s is searched: search() prints
// "SearchTerm " and the term; the empty term ends there; any other sets `loading` to the term
// and asks the catalogue for at most 9 titles (movieSearchFilter()). Only the answer of the
// latest search is taken: it becomes `searchResults` with its term, and then `loading` is
// cleared. An older search answering later is dropped, so the results never belong to a term
// the field no longer holds; a failed search answers with no titles.
//
// The window controller and the view controller hold the view model; the window controller
// registers itself (weakly) as the presenter of the results. Main thread only.
class AutocompleteViewModel : public platform::WeaklyReferenced<AutocompleteViewModel> {
public:
    static constexpr double searchDelaySeconds = 0.25;
    static constexpr qint64 resultLimit = 9;

    // A catalogue client of its own at the standard endpoints.
    static std::shared_ptr<tavrin::TavrinClient> standardClient();

    explicit AutocompleteViewModel(QLineEdit* textField, std::shared_ptr<tavrin::TavrinClient> cli = standardClient());
    ~AutocompleteViewModel();
    AutocompleteViewModel(const AutocompleteViewModel&) = delete;
    AutocompleteViewModel& operator=(const AutocompleteViewModel&) = delete;

    AutocompleteResultsPresenter* resultsPresenter() const { return m_resultsPresenter.get(); }
    void setResultsPresenter(platform::WeakReference<AutocompleteResultsPresenter> presenter)
    {
        m_resultsPresenter = std::move(presenter);
    }
    QLineEdit* textField() const { return m_textField; }
    AutocompleteViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<AutocompleteViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    platform::Property<QString> searchTerm() const { return m_searchTerm; }
    platform::Property<std::optional<QString>> loading() const { return m_loading; }
    platform::Property<std::optional<AutocompleteSearchResults>> searchResults() const { return m_searchResults; }

    void search(const QString& term);

    // The title at the index path's item (the section is not looked at); none without results
    // or past their end.
    std::shared_ptr<SearchCollectionViewItemViewModel> itemViewModel(const platform::IndexPath& indexPath) const;
    // The user chose the title at the index (a click, or Return on the one the keyboard is on):
    // the results close and the delegate opens it. Nothing past the results.
    void openItem(int index);

private:
    void followTerm(const QString& term);

    platform::WeakReference<AutocompleteResultsPresenter> m_resultsPresenter;
    platform::WeakReference<AutocompleteViewModelDelegate> m_delegate;
    QPointer<QLineEdit> m_textField;
    std::shared_ptr<tavrin::TavrinClient> m_cli;
    platform::DisposeBag m_disposeBag;
    platform::Property<QString> m_searchTerm{QString()};
    platform::Property<std::optional<QString>> m_loading{std::nullopt};
    platform::Property<std::optional<AutocompleteSearchResults>> m_searchResults{std::nullopt};
    QMetaObject::Connection m_textEdited;
    // Counts the searches sent; an answer is taken only while its own is the latest.
    std::uint64_t m_searchGeneration = 0;
};

} // namespace lumivast
