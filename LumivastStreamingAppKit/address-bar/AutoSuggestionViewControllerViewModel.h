#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class AddressBarService;
class AppProperties;
class PersistenceService;
class TopDomainsService;

namespace tavrin {
class MediaItem;
class TavrinClient;
} // namespace tavrin

// A row of the suggestion list: its section, top to bottom, and its place in it.
struct SuggestionIndexPath {
    int section = 0;
    int item = 0;
    bool operator==(const SuggestionIndexPath&) const = default;
};

// What the suggestion list asks of its coordinator.
class AutoSuggestionViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<AutoSuggestionViewControllerViewModelDelegate> {
public:
    virtual ~AutoSuggestionViewControllerViewModelDelegate() = default;
    // A channel, link or search-term row was opened. A channel gets a page of its own; a link or
    // a search keeps the history of the page shown (`keepingHistory`), whose Back returns there,
    // as after a typed address.
    virtual void openURL(const platform::Url& url, bool keepingHistory) = 0;
    // A suggested channel's add button was clicked.
    virtual void showChannelEditor(const ChannelSuggestion& suggestion) = 0;
    // A film row was opened, or its watch control clicked.
    virtual void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) = 0;
};

// The model of the list under the address bar: for the text the user types (the address-bar
// service's editing strings) it offers the saved and suggested channels with a word or
// keyword starting with the text, well-known sites whose domain starts with it and, after a
// pause in typing, the web search engine's links and search terms and the catalogue's films
// and series. It keeps the row the keys highlight, shows it in the address bar, and opens a
// chosen row (Return on it, or a click) through its delegate. Main thread only.
//
// Sections, top to bottom, each left out when it has no rows: channels, then web rows (the
// well-known sites, then the web suggestions not already among them), then films.
//
// Every new text starts a new round: a web lookup is made only for the text still current
// half a second after it was typed, and an answer that comes back for an older text is
// dropped, so what the list shows always belongs to the text in the bar.
class AutoSuggestionViewControllerViewModel : public AutoSuggestionChannelCellViewModelDelegate,
                                              public MovieSuggestionCollectionViewItemViewModelDelegate {
public:
    using Section = QList<std::shared_ptr<AutoSuggestionCellViewModel>>;
    // Makes the catalogue client the list searches films with, once, when the list is made.
    using MediasClientMaker = std::function<std::shared_ptr<tavrin::TavrinClient>()>;
    // The catalogue at its configured address.
    static std::shared_ptr<tavrin::TavrinClient> standardMediasClient();

    // How long typing must pause before the web is asked.
    static constexpr double remoteLookupDelay = 0.5;
    static constexpr int topDomainsForOneCharacter = 10;
    static constexpr int topDomainsForLongerTexts = 3;
    static constexpr int webLinks = 3;
    static constexpr int webQueries = 5;
    static constexpr int movies = 5;

    AutoSuggestionViewControllerViewModel(std::shared_ptr<WebAutocompleteService> webAutocompleteService,
                                          std::shared_ptr<TopDomainsService> topDomainService,
                                          std::shared_ptr<PersistenceService> persistenceService,
                                          std::shared_ptr<AppProperties> appProperties,
                                          std::shared_ptr<AddressBarService> addressBarService,
                                          const MediasClientMaker& makeMediasClient = standardMediasClient);
    ~AutoSuggestionViewControllerViewModel() override;
    AutoSuggestionViewControllerViewModel(const AutoSuggestionViewControllerViewModel&) = delete;
    AutoSuggestionViewControllerViewModel& operator=(const AutoSuggestionViewControllerViewModel&) = delete;

    void setDelegate(platform::WeakReference<AutoSuggestionViewControllerViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    const QList<Section>& cellViewModels() const { return m_cellViewModels; }
    // The highlighted row, or none.
    std::optional<SuggestionIndexPath> currentHighlightedIndexPath() const { return m_currentHighlightedIndexPath; }
    // Sent when the rows or their highlight changed; the list redraws.
    platform::PassthroughSubject<platform::Void> didChange() const { return m_didChange; }
    // The links and search terms of the web section.
    const QList<Suggestion>& suggestions() const { return m_suggestions; }
    // Whether the next Down enters the list at its first row, and the next Up at its last.
    bool initialHighlight() const { return m_initialHighlight; }

    // No row is highlighted; the bar keeps what it shows.
    void clearHighlight();
    // The row is highlighted and shown in the address bar. The next Down after a new text still
    // starts at the first row.
    void highlightItem(SuggestionIndexPath indexPath);
    // Down: the first row at first, then row after row; after the last, back to the typed text.
    void moveHighlightDown();
    // Up: the last row at first, then row before row; before the first, back to the typed text.
    // True only when a row above the one highlighted before is highlighted now.
    bool moveHighlightUp();
    // Return on a row, or a click: a channel's address, a link, or the engine's results for a
    // search term goes to the delegate, a film to its detail. The rows and the highlight stay.
    void openItem(SuggestionIndexPath indexPath);

    void addChannelSuggestion(const ChannelSuggestion& suggestion) override;
    void openMedia(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override;

private:
    enum class Origin { typing, remoteAnswer };

    void handleText(const QString& text);
    void reloadChannels(const QList<Channel>& channels);
    void showLocalSuggestions(const QString& text);
    void lookUpRemoteSuggestions(const QString& text, std::uint64_t round);
    void takeWebAnswer(const WebAutocompleteResult& result);
    void takeMovies(const QList<std::shared_ptr<const tavrin::MediaItem>>& items);
    // Both say whether the rows changed; the caller tells the list, once for all its changes:
    // every change rebuilds the list's rows.
    bool merge(const QList<Suggestion>& found, Origin origin);
    bool place(Section section, Origin origin);
    void setCurrentHighlightedIndexPath(std::optional<SuggestionIndexPath> indexPath);
    std::shared_ptr<AutoSuggestionCellViewModel> row(SuggestionIndexPath indexPath) const;
    std::optional<SuggestionIndexPath> rowAfter(SuggestionIndexPath indexPath) const;
    std::optional<SuggestionIndexPath> rowBefore(SuggestionIndexPath indexPath) const;
    void leaveList();

    std::shared_ptr<WebAutocompleteService> m_webAutocompleteService;
    std::shared_ptr<TopDomainsService> m_topDomainService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<AppProperties> m_appProperties;
    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<tavrin::TavrinClient> m_mediasClient;
    QList<Channel> m_savedChannels;
    QList<ChannelSuggestion> m_channelSuggestions;
    // The saved channels' names split into lower-cased words, and the suggestions' lower-cased
    // search words, in the order of the two lists above.
    QList<QStringList> m_savedChannelWords;
    QList<QStringList> m_channelSuggestionTokens;
    // For each suggestion, the places in the saved list of the channels with its title as name.
    QList<QList<qsizetype>> m_savedChannelsNamedLikeSuggestion;
    QList<AutoSuggestionChannel> m_filteredChannels;
    bool m_initialHighlight = true;
    platform::PassthroughSubject<platform::Void> m_didChange;
    QList<Suggestion> m_suggestions;
    std::optional<SuggestionIndexPath> m_currentHighlightedIndexPath;
    QList<Section> m_cellViewModels;
    platform::WeakReference<AutoSuggestionViewControllerViewModelDelegate> m_delegate;
    // Bumped by every text: lookups and answers of an older round are dropped.
    std::uint64_t m_round = 0;
    // Subscriptions, timers and answers hold it weakly.
    std::shared_ptr<AutoSuggestionViewControllerViewModel*> m_self =
        std::make_shared<AutoSuggestionViewControllerViewModel*>(this);
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
