/*
 * Turns the typed text and the saved channels into the sections of the suggestion list and moves a
 * highlight through them. Each new text starts a round: local matches are shown at once, and after
 * a pause the web service and the film catalogue are asked, their answers counting only while the
 * round is current. Sections enter through place(), which keeps the order channels, web, films and
 * admits no empty section; the key handling relies on that. A highlighted row writes its title and
 * context into the address bar service, and leaving the list restores the typed text.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/MovieSearchFilter.h"
#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace lumivast {

namespace {

// Characters as the user sees them: "é" typed as "e" and a combining accent is one, and so is
// an emoji made of two UTF-16 units.
int visibleCharacterCount(const QString& text)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Runs from position 0 until -1 is returned past the end, so an empty text counts 0.
    while (boundaries.toNextBoundary() > 0)
        ++count;
    return count;
}

// Only an address the bar can open: http or https, with a host.
bool isWebLink(const QString& text)
{
    const std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url)
        return false;
    const QString scheme = url->scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url->host().value_or(QString()).isEmpty();
}

bool hasWordStartingWith(const QStringList& loweredWords, const QString& lowered)
{
    return std::any_of(loweredWords.cbegin(), loweredWords.cend(),
                       [&](const QString& word) { return word.startsWith(lowered); });
}

// A doubled space in a name leaves an empty word, which matches nothing because the text compared
// is never empty.
QStringList loweredWords(const QString& name)
{
    return name.toLower().split(u' ');
}

QStringList loweredTokens(const QStringList& tokens)
{
    QStringList lowered;
    lowered.reserve(tokens.size());
    for (const QString& token : tokens)
        lowered.append(token.toLower());
    return lowered;
}

} // namespace

std::shared_ptr<tavrin::TavrinClient> AutoSuggestionViewControllerViewModel::standardMediasClient()
{
    return std::make_shared<tavrin::JustWatchDiscoveryClient>();
}

AutoSuggestionViewControllerViewModel::AutoSuggestionViewControllerViewModel(
    std::shared_ptr<WebAutocompleteService> webAutocompleteService, std::shared_ptr<TopDomainsService> topDomainService,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<AppProperties> appProperties,
    std::shared_ptr<AddressBarService> addressBarService, const MediasClientMaker& makeMediasClient)
    : m_webAutocompleteService(std::move(webAutocompleteService))
    , m_topDomainService(std::move(topDomainService))
    , m_persistenceService(std::move(persistenceService))
    , m_appProperties(std::move(appProperties))
    , m_addressBarService(std::move(addressBarService))
    , m_mediasClient(makeMediasClient ? makeMediasClient() : nullptr)
{
    // The callbacks hold a weak pointer to m_self, not `this`: once the view model and its m_self
    // are gone, lock() fails and a late call does nothing. The delayed lookup and the service
    // answers are guarded the same way.
    const std::weak_ptr<AutoSuggestionViewControllerViewModel*> weakSelf = m_self;
    m_disposeBag.add(m_persistenceService->persistenceServiceChannelChange().observe([weakSelf](const QList<Channel>& channels) {
        if (const auto self = weakSelf.lock())
            (*self)->reloadChannels(channels);
    }));
    m_disposeBag.add(m_addressBarService->editingString().observe([weakSelf](const QString& text) {
        if (const auto self = weakSelf.lock())
            (*self)->handleText(text);
    }));
    reloadChannels(m_persistenceService->getChannels());
}

AutoSuggestionViewControllerViewModel::~AutoSuggestionViewControllerViewModel() = default;

// Everything derived from the channels is rebuilt together, since the lists are read by shared
// index: the words follow m_savedChannels, the tokens and namesakes follow m_channelSuggestions.
// Rows on show stay as they are; changed channels appear with the next text.
void AutoSuggestionViewControllerViewModel::reloadChannels(const QList<Channel>& channels)
{
    m_savedChannels = channels;
    m_channelSuggestions = m_appProperties->channelSuggestions();
    // Lower-cased once per list, not for every channel at every key.
    m_savedChannelWords.clear();
    m_savedChannelWords.reserve(m_savedChannels.size());
    for (const Channel& channel : std::as_const(m_savedChannels))
        m_savedChannelWords.append(loweredWords(channel.name));
    m_channelSuggestionTokens.clear();
    m_channelSuggestionTokens.reserve(m_channelSuggestions.size());
    m_savedChannelsNamedLikeSuggestion.clear();
    m_savedChannelsNamedLikeSuggestion.reserve(m_channelSuggestions.size());
    // Positions of the saved channels by exact name. Two channels called "News" at 0 and 3 give
    // [0, 3] for a suggestion titled "News"; one titled "news" gets an empty list, which is still
    // appended to keep the indexes in step.
    QHash<QString, QList<qsizetype>> savedByName;
    for (qsizetype i = 0; i < m_savedChannels.size(); ++i)
        savedByName[m_savedChannels.at(i).name].append(i);
    for (const ChannelSuggestion& suggestion : std::as_const(m_channelSuggestions)) {
        m_channelSuggestionTokens.append(loweredTokens(suggestion.tokens));
        m_savedChannelsNamedLikeSuggestion.append(savedByName.value(suggestion.title));
    }
    prepareChannelPictures(m_savedChannels);
}

// Raising m_round first invalidates what earlier texts still have under way: if "ne" was round 2
// and "net" starts round 3 before the pause is over, the timer of round 2 finds m_round at 3 and
// asks nobody. An empty text raises it too, so a cleared field gets no late answers.
void AutoSuggestionViewControllerViewModel::handleText(const QString& text)
{
    const std::uint64_t round = ++m_round;

    // The web is asked only for the text still current after the pause.
    m_suggestions.clear();
    if (visibleCharacterCount(text) > 1) {
        const std::weak_ptr<AutoSuggestionViewControllerViewModel*> weakSelf = m_self;
        platform::MainQueue::asyncAfter(remoteLookupDelay, [weakSelf, text, round] {
            if (const auto self = weakSelf.lock(); self && (*self)->m_round == round)
                (*self)->lookUpRemoteSuggestions(text, round);
        });
    }

    // An empty text leaves the rows: the selector shows its channel pages then, not the list.
    if (!text.isEmpty())
        showLocalSuggestions(text);

    // The next Down starts at the first row, the next Up at the last. Only the path is reset here:
    // after an empty text a kept row may still be marked, which clearHighlight() handles by going
    // through all rows.
    m_initialHighlight = true;
    if (m_currentHighlightedIndexPath)
        setCurrentHighlightedIndexPath(std::nullopt);
}

// Expects a text that is not empty, with m_suggestions cleared by handleText(), so merge() takes
// the links as they are. Because m_cellViewModels is cleared first, place() simply appends them
// and never looks at m_filteredChannels, which still holds the previous text's matches at that
// point. The channels then go in front.
void AutoSuggestionViewControllerViewModel::showLocalSuggestions(const QString& text)
{
    m_cellViewModels.clear();

    const int limit = visibleCharacterCount(text) == 1 ? topDomainsForOneCharacter : topDomainsForLongerTexts;
    QList<Suggestion> links;
    // Without the well-known sites (their list could not be read) the list offers none.
    if (m_topDomainService) {
        for (const platform::Url& url : m_topDomainService->topDomainsStartingWith(text, limit))
            links.append(Suggestion::link(url.absoluteString(), QString()));
    }
    merge(links, Origin::typing);

    const QString lowered = text.toLower();
    m_filteredChannels.clear();
    std::vector<bool> savedMatches(std::size_t(m_savedChannels.size()), false);
    for (qsizetype i = 0; i < m_savedChannels.size(); ++i) {
        if (!hasWordStartingWith(m_savedChannelWords.at(i), lowered))
            continue;
        m_filteredChannels.append(AutoSuggestionChannel::persistedChannel(m_savedChannels.at(i)));
        savedMatches[std::size_t(i)] = true;
    }
    // A suggestion named like a saved channel that is listed already is left out.
    for (qsizetype i = 0; i < m_channelSuggestions.size(); ++i) {
        if (!hasWordStartingWith(m_channelSuggestionTokens.at(i), lowered))
            continue;
        // Typing "ar" with a saved channel "Arte" lists it and drops the suggestion titled "Arte".
        // If the text matches only another token of the suggestion, say "culture", the saved
        // channel is not listed and the suggestion stays.
        const QList<qsizetype>& namesakes = m_savedChannelsNamedLikeSuggestion.at(i);
        if (std::none_of(namesakes.cbegin(), namesakes.cend(), [&](qsizetype saved) { return savedMatches[std::size_t(saved)]; }))
            m_filteredChannels.append(AutoSuggestionChannel::suggestion(m_channelSuggestions.at(i)));
    }
    Section channels;
    channels.reserve(m_filteredChannels.size());
    for (const AutoSuggestionChannel& channel : std::as_const(m_filteredChannels))
        channels.append(std::make_shared<AutoSuggestionChannelCellViewModel>(
            channel, AutoSuggestionChannelCellViewModelDelegate::weakReference()));
    place(channels, Origin::typing);
    // Once for the key, also when nothing matches: the earlier text's rows go.
    m_didChange.send();
}

// The round is checked again in each answer, because the user may have typed on between request
// and reply. The two answers may come in either order; place() puts them into position.
void AutoSuggestionViewControllerViewModel::lookUpRemoteSuggestions(const QString& text, std::uint64_t round)
{
    const std::weak_ptr<AutoSuggestionViewControllerViewModel*> weakSelf = m_self;
    m_webAutocompleteService->autocomplete(text, [weakSelf, round](const WebAutocompleteResult& result) {
        if (const auto self = weakSelf.lock(); self && (*self)->m_round == round)
            (*self)->takeWebAnswer(result);
    });
    // Without a catalogue client the list offers no films.
    if (!m_mediasClient)
        return;
    m_mediasClient->searchMedias(text, movieSearchFilter(), movies, [weakSelf, round](const tavrin::MediaCollection& collection) {
        if (const auto self = weakSelf.lock(); self && (*self)->m_round == round)
            (*self)->takeMovies(collection.items);
    });
}

// An empty answer leaves the list, and any highlight in it, untouched and sends no signal.
void AutoSuggestionViewControllerViewModel::takeMovies(const QList<std::shared_ptr<const tavrin::MediaItem>>& items)
{
    Section movieRows;
    for (const auto& item : items) {
        auto row = std::make_shared<MovieSuggestionCollectionViewItemViewModel>(item, m_persistenceService);
        row->setDelegate(MovieSuggestionCollectionViewItemViewModelDelegate::weakReference());
        movieRows.append(std::move(row));
    }
    if (place(movieRows, Origin::remoteAnswer))
        m_didChange.send();
}

void AutoSuggestionViewControllerViewModel::takeWebAnswer(const WebAutocompleteResult& result)
{
    if (const auto* error = std::get_if<WebAutocompleteError>(&result)) {
        platform::standardOutput(QStringLiteral("Auto complete error: ") + error->description);
        // An error adds nothing, but the web rows are rebuilt from the links found while typing,
        // and the change is sent if there are any.
        if (merge({}, Origin::remoteAnswer))
            m_didChange.send();
        return;
    }
    QList<Suggestion> links;
    QList<Suggestion> queries;
    // Links and queries are capped separately and joined links first, so an answer of query, link,
    // query becomes link, query, query. A link turned away does not count towards the cap.
    for (const Suggestion& item : std::get<Suggestions>(result).items) {
        if (const Suggestion::Link* link = item.asLink()) {
            // The row opens the text as an address: nothing else than a web page may come in.
            if (links.size() < webLinks && isWebLink(link->url))
                links.append(item);
        } else if (item.asQuery()) {
            if (queries.size() < webQueries)
                queries.append(item);
        } else {
            platform::standardOutput(QStringLiteral("*** other suggestion"));
        }
    }
    if (merge(links + queries, Origin::remoteAnswer))
        m_didChange.send();
}

// Adds what is not there yet and keeps the order: [a, b] with [b, c] gives [a, b, c]. The web
// section is then made anew from all suggestions, so place() can replace the old one instead of
// adding a second. False when there is nothing to show.
bool AutoSuggestionViewControllerViewModel::merge(const QList<Suggestion>& found, Origin origin)
{
    if (m_suggestions.isEmpty()) {
        m_suggestions = found;
    } else {
        for (const Suggestion& suggestion : found) {
            if (!m_suggestions.contains(suggestion))
                m_suggestions.append(suggestion);
        }
    }
    Section web;
    for (const Suggestion& suggestion : std::as_const(m_suggestions))
        web.append(std::make_shared<WebAutoCompleteCollectionViewItemViewModel>(suggestion));
    return place(web, origin);
}

// Tells whether the list changed; sending m_didChange for the new rows is left to the caller.
// Empty sections are turned away, so front() is valid and each section in the list has a first and
// a last row. A highlight is left before the insertion because clearHighlight() finds its row by
// path, which could point at another row afterwards.
bool AutoSuggestionViewControllerViewModel::place(Section section, Origin origin)
{
    if (section.isEmpty())
        return false;
    // A highlight is a place in the list: rows arriving above it would move it onto a row the
    // user never chose, so the user starts again from the typed text.
    if (origin == Origin::remoteAnswer && m_currentHighlightedIndexPath)
        leaveList();

    switch (section.front()->cellType()) {
    case AutoSuggestionCellType::channel:
        m_cellViewModels.insert(0, std::move(section));
        break;
    case AutoSuggestionCellType::web: {
        const auto isWeb = [](const Section& rows) {
            return std::all_of(rows.cbegin(), rows.cend(),
                               [](const auto& row) { return row->cellType() == AutoSuggestionCellType::web; });
        };
        // Without a web section to replace, the position depends on the channels, which sit at
        // index 0 when any matched: [channels, films] becomes [channels, web, films], and [films]
        // becomes [web, films].
        const auto existing = std::find_if(m_cellViewModels.begin(), m_cellViewModels.end(), isWeb);
        if (m_cellViewModels.isEmpty())
            m_cellViewModels.append(std::move(section));
        else if (existing != m_cellViewModels.end())
            *existing = std::move(section);
        else
            m_cellViewModels.insert(m_filteredChannels.isEmpty() ? 0 : 1, std::move(section));
        break;
    }
    case AutoSuggestionCellType::movie:
        m_cellViewModels.append(std::move(section));
        break;
    }
    return true;
}

// Null for a path outside the list; callers use this to test whether a path has a row.
std::shared_ptr<AutoSuggestionCellViewModel> AutoSuggestionViewControllerViewModel::row(SuggestionIndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= m_cellViewModels.size())
        return nullptr;
    const Section& section = m_cellViewModels[indexPath.section];
    if (indexPath.item < 0 || indexPath.item >= section.size())
        return nullptr;
    return section[indexPath.item];
}

// None, or a path without a row, changes only the stored path; putting the typed text back is up
// to leaveList(). For a row, the title and a context for its kind go to the address bar service.
// The casts rely on cellType() telling the row's class.
void AutoSuggestionViewControllerViewModel::setCurrentHighlightedIndexPath(std::optional<SuggestionIndexPath> indexPath)
{
    m_currentHighlightedIndexPath = indexPath;
    const std::shared_ptr<AutoSuggestionCellViewModel> shown = indexPath ? row(*indexPath) : nullptr;
    if (!shown)
        return;
    m_addressBarService->highlightedText().setValue(shown->title());
    switch (shown->cellType()) {
    case AutoSuggestionCellType::web:
        m_addressBarService->context().setValue(AddressBarContext::suggestion(
            std::static_pointer_cast<WebAutoCompleteCollectionViewItemViewModel>(shown)->suggestion()));
        break;
    case AutoSuggestionCellType::movie:
        m_addressBarService->context().setValue(AddressBarContext::movie());
        break;
    case AutoSuggestionCellType::channel:
        m_addressBarService->context().setValue(AddressBarContext::channel(
            std::static_pointer_cast<AutoSuggestionChannelCellViewModel>(shown)->channelSuggestion()));
        break;
    }
}

void AutoSuggestionViewControllerViewModel::clearHighlight()
{
    // With no path recorded a row can still carry the mark, as after an emptied field, so all rows
    // are unmarked, without a signal.
    if (!m_currentHighlightedIndexPath) {
        for (const Section& section : std::as_const(m_cellViewModels)) {
            for (const auto& shown : section)
                shown->setHighlighted(false);
        }
    } else if (const auto shown = row(*m_currentHighlightedIndexPath)) {
        shown->setHighlighted(false);
        m_didChange.send();
    }
    setCurrentHighlightedIndexPath(std::nullopt);
}

// Clearing first keeps a single row highlighted. The new path is recorded last, because
// clearHighlight() ends by setting it to none.
void AutoSuggestionViewControllerViewModel::highlightItem(SuggestionIndexPath indexPath)
{
    clearHighlight();
    if (const auto shown = row(indexPath)) {
        shown->setHighlighted(true);
        m_didChange.send();
    }
    setCurrentHighlightedIndexPath(indexPath);
}

// With sections of 2 and 3 rows, {0, 1} is followed by {1, 0}, and {1, 2} by none. The first row
// of the next section needs no check, as place() admits no empty section.
std::optional<SuggestionIndexPath> AutoSuggestionViewControllerViewModel::rowAfter(SuggestionIndexPath indexPath) const
{
    if (row({indexPath.section, indexPath.item + 1}))
        return SuggestionIndexPath{indexPath.section, indexPath.item + 1};
    if (indexPath.section + 1 < m_cellViewModels.size())
        return SuggestionIndexPath{indexPath.section + 1, 0};
    return std::nullopt;
}

// With the same sections, {1, 0} is preceded by {0, 1}, and {0, 0} by none.
std::optional<SuggestionIndexPath> AutoSuggestionViewControllerViewModel::rowBefore(SuggestionIndexPath indexPath) const
{
    if (indexPath.item > 0)
        return SuggestionIndexPath{indexPath.section, indexPath.item - 1};
    if (indexPath.section > 0)
        return SuggestionIndexPath{indexPath.section - 1, int(m_cellViewModels[indexPath.section - 1].size()) - 1};
    return std::nullopt;
}

// Back to the state before the first arrow key: the next Down or Up enters at the first or last
// row. The keys thus circle through the list, with the typed text as a stop between its two ends.
void AutoSuggestionViewControllerViewModel::leaveList()
{
    m_addressBarService->restoreOriginalText();
    clearHighlight();
    m_initialHighlight = true;
}

void AutoSuggestionViewControllerViewModel::moveHighlightDown()
{
    if (m_initialHighlight) {
        highlightItem({0, 0});
        m_initialHighlight = false;
        return;
    }
    // The path may have no row, for instance {0, 0} after Down in an empty list; that counts as
    // having no next row and leaves the list.
    const std::optional<SuggestionIndexPath> next =
        m_currentHighlightedIndexPath && row(*m_currentHighlightedIndexPath) ? rowAfter(*m_currentHighlightedIndexPath)
                                                                             : std::nullopt;
    if (next)
        highlightItem(*next);
    else
        leaveList();
}

// True only when the highlight moved to an earlier row. It is false for an empty list, for a first
// Up, which enters at the last row ({1, 2} for sections of 2 and 3), and when Up on the first row
// leaves the list.
bool AutoSuggestionViewControllerViewModel::moveHighlightUp()
{
    if (m_cellViewModels.isEmpty())
        return false;
    if (m_initialHighlight) {
        const int last = int(m_cellViewModels.size()) - 1;
        highlightItem({last, int(m_cellViewModels[last].size()) - 1});
        m_initialHighlight = false;
        return false;
    }
    const std::optional<SuggestionIndexPath> previous =
        m_currentHighlightedIndexPath && row(*m_currentHighlightedIndexPath) ? rowBefore(*m_currentHighlightedIndexPath)
                                                                             : std::nullopt;
    if (previous) {
        highlightItem(*previous);
        return true;
    }
    leaveList();
    return false;
}

// Takes any path, highlighted or not. A film goes to its detail view and returns early; web and
// channel rows yield an address, and nothing opens if there is none or the delegate is gone. Only
// web rows ask for the history to be kept.
void AutoSuggestionViewControllerViewModel::openItem(SuggestionIndexPath indexPath)
{
    const std::shared_ptr<AutoSuggestionCellViewModel> chosen = row(indexPath);
    AutoSuggestionViewControllerViewModelDelegate* delegate = m_delegate.get();
    if (!chosen || !delegate)
        return;
    std::optional<platform::Url> url;
    bool keepingHistory = false;
    switch (chosen->cellType()) {
    case AutoSuggestionCellType::web: {
        // The reference stays valid because `chosen` keeps the row alive.
        const Suggestion& suggestion = std::static_pointer_cast<WebAutoCompleteCollectionViewItemViewModel>(chosen)->suggestion();
        if (const Suggestion::Link* link = suggestion.asLink())
            url = platform::Url::fromString(link->url);
        else if (const Suggestion::Query* query = suggestion.asQuery())
            url = platform::Url::fromString(webSearchPrefix() + percentEncodedQueryValue(query->term));
        keepingHistory = true;
        break;
    }
    case AutoSuggestionCellType::channel:
        url = std::static_pointer_cast<AutoSuggestionChannelCellViewModel>(chosen)->channelSuggestion().url();
        break;
    case AutoSuggestionCellType::movie:
        delegate->showMediaDetail(std::static_pointer_cast<MovieSuggestionCollectionViewItemViewModel>(chosen)->mediaItem());
        return;
    }
    if (url)
        delegate->openURL(*url, keepingHistory);
}

void AutoSuggestionViewControllerViewModel::addChannelSuggestion(const ChannelSuggestion& suggestion)
{
    if (AutoSuggestionViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(suggestion);
}

// Ends in the same delegate call as a film row chosen through openItem().
void AutoSuggestionViewControllerViewModel::openMedia(const std::shared_ptr<const tavrin::MediaItem>& mediaItem)
{
    if (AutoSuggestionViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->showMediaDetail(mediaItem);
}

} // namespace lumivast
