/*
 * Carries edits of a text field into one term property with two observers: one opens or closes the
 * results window as the term changes, the other waits for a pause and sends a catalogue search.
 * The answer returns through a callback that fills the results and clears the loading term. These
 * callbacks hold the view model weakly, so one that runs after its destruction does nothing.
 */
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"

#include "LumivastStreamingAppKit/address-bar/MovieSearchFilter.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

std::shared_ptr<tavrin::TavrinClient> AutocompleteViewModel::standardClient()
{
    return std::make_shared<tavrin::JustWatchDiscoveryClient>();
}

AutocompleteViewModel::AutocompleteViewModel(QLineEdit* textField, std::shared_ptr<tavrin::TavrinClient> cli)
    : m_textField(textField), m_cli(std::move(cli))
{
    const platform::WeakReference<AutocompleteViewModel> weakSelf = weakReference();
    if (textField) {
        // The field is also the connection's context, so the connection ends with the field; the
        // destructor covers a field that outlives the view model.
        m_textEdited = QObject::connect(textField, &QLineEdit::textEdited, textField, [weakSelf](const QString& text) {
            if (AutocompleteViewModel* self = weakSelf.get())
                self->m_searchTerm.setValue(text);
        });
    }
    m_disposeBag.add(m_searchTerm.observe([weakSelf](const QString& term) {
        if (AutocompleteViewModel* self = weakSelf.get())
            self->followTerm(term);
    }));
    m_disposeBag.add(m_searchTerm.debounce(searchDelaySeconds).observe([weakSelf](const QString& term) {
        if (AutocompleteViewModel* self = weakSelf.get())
            self->search(term);
    }));
}

AutocompleteViewModel::~AutocompleteViewModel()
{
    QObject::disconnect(m_textEdited);
}

void AutocompleteViewModel::followTerm(const QString& term)
{
    AutocompleteResultsPresenter* presenter = m_resultsPresenter.get();
    if (!presenter || !m_textField)
        return;
    if (term.isEmpty())
        presenter->cancelSuggestions();
    else
        presenter->begin(m_textField);
}

void AutocompleteViewModel::search(const QString& term)
{
    platform::standardOutput(QStringLiteral("SearchTerm ") + term);
    if (term.isEmpty())
        return;
    m_loading.setValue(term);
    const std::uint64_t generation = ++m_searchGeneration;
    if (!m_cli)
        return;
    const platform::WeakReference<AutocompleteViewModel> weakSelf = weakReference();
    m_cli->searchMedias(term, movieSearchFilter(), resultLimit, [weakSelf, term, generation](tavrin::MediaCollection collection) {
        AutocompleteViewModel* self = weakSelf.get();
        // If "al" went out as search 1 and "alien" as search 2, the answer to 1 finds the counter
        // at 2 and is dropped.
        if (!self || generation != self->m_searchGeneration)
            return;
        // Results go in before the loading term is cleared, so whoever observes the clearing
        // already finds the new results.
        self->m_searchResults.setValue(AutocompleteSearchResults{term, std::move(collection)});
        self->m_loading.setValue(std::nullopt);
    });
}

std::shared_ptr<SearchCollectionViewItemViewModel> AutocompleteViewModel::itemViewModel(const platform::IndexPath& indexPath) const
{
    const std::optional<AutocompleteSearchResults> results = m_searchResults.value();
    // With 9 titles, items 0 to 8 pass and 9 gives null, which openItem() takes as nothing to
    // open.
    if (!results || indexPath.item < 0 || indexPath.item >= results->collection.items.size())
        return nullptr;
    return std::make_shared<SearchCollectionViewItemViewModel>(results->collection.items.at(indexPath.item));
}

void AutocompleteViewModel::openItem(int index)
{
    // Held locally, the chosen title's view model lasts through the delegate call even if this
    // object does not.
    const std::shared_ptr<SearchCollectionViewItemViewModel> chosen = itemViewModel(platform::IndexPath{0, index});
    if (!chosen || !chosen->item())
        return;
    if (AutocompleteResultsPresenter* presenter = m_resultsPresenter.get())
        presenter->cancelSuggestions();
    // The delegate may take the page away, and this view model with it: nothing after this.
    if (AutocompleteViewModelDelegate* delegate = m_delegate.get())
        delegate->autocompleteDidOpenMedia(chosen->item());
}

} // namespace lumivast
