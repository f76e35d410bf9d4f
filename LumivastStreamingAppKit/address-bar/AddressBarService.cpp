/*
 * Decides which text an address bar shows and what that text stands for. Typed text, highlighted
 * titles, site changes and channel changes arrive through subscriptions made in the constructor.
 * Typed and highlighted text is classified by updateText, while the window's selection is
 * classified by updateContext. m_typedTextHoldsBar settles conflicts between the two: while it is
 * set, a site or channel change does not put the selection back in the bar. Saved channels are
 * held with their sites worked out, so matching an address is a scan in memory.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"
#include "LumivastStreamingAppKit/core/PublicSuffix.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"

namespace lumivast {

std::optional<QImage> AddressBarContext::leadingIcon() const
{
    switch (m_kind) {
    case Kind::channel:
        // The payload pointers are used unchecked: the constructor is private, and the static
        // makers pair this kind and `suggestion` with the matching payload.
        return channelIcon(*asChannel());
    case Kind::suggestion:
        return suggestionIcon(*asSuggestion());
    case Kind::empty:
    case Kind::editing:
        return bundledImage(searchIconName);
    case Kind::url:
        return bundledImage(linkIconName);
    case Kind::localFile:
    case Kind::movie:
        return std::nullopt;
    }
    return std::nullopt;
}

QString addressWithWebScheme(const QString& text)
{
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("https://") + text;
}

BaseAddressBarService::BaseAddressBarService(std::shared_ptr<PersistenceService> persistenceService,
                                             std::shared_ptr<SiteService> siteService)
    : m_persistenceService(std::move(persistenceService))
    , m_siteService(std::move(siteService))
{
    // The list is filled before any subscription exists, because updateText looks addresses up in
    // it.
    handleChannelsChange(m_persistenceService->getChannels());
    updateContext();

    // The callbacks hold a weak pointer to a small cell that stores `this`. The cell goes away
    // with the service, so a later call finds nothing to lock and does nothing, and no
    // subscription keeps the service alive.
    const std::weak_ptr<BaseAddressBarService*> weakSelf = m_self;
    m_disposeBag.add(m_editingString.observe([weakSelf](const QString& text) {
        if (const auto self = weakSelf.lock())
            (*self)->handleEditingString(text);
    }));
    // Without the filter an empty title would reach updateText, which would blank the bar and send
    // `empty`.
    m_disposeBag.add(m_highlightedText.filter([](const QString& text) { return !text.isEmpty(); })
                         .observe([weakSelf](const QString& text) {
                             if (const auto self = weakSelf.lock())
                                 (*self)->handleHighlightedText(text);
                         }));
    m_siteServiceObserver = m_siteService->observeSiteChanges([weakSelf](const std::optional<Navigation>&) {
        if (const auto self = weakSelf.lock())
            (*self)->followSelection();
    });
    // The list is replaced before the bar follows it, since followChannels may look the typed
    // address up in m_channels.
    m_disposeBag.add(m_persistenceService->persistenceServiceChannelChange().observe([weakSelf](const QList<Channel>& channels) {
        if (const auto self = weakSelf.lock()) {
            (*self)->handleChannelsChange(channels);
            (*self)->followChannels();
        }
    }));
}

BaseAddressBarService::~BaseAddressBarService() = default;

void BaseAddressBarService::updateContext()
{
    // Not an earlier run's selection: over a window that shows no page of its own (a new tab)
    // the bar stays empty.
    const std::optional<Navigation> navigation = m_siteService->storedSelectedNavigation();
    if (!navigation)
        return;
    if (const Navigation::LocalFile* file = navigation->asLocalFile()) {
        show(file->accessor->url().absoluteString(), AddressBarContext::localFile());
        return;
    }
    if (const Navigation::Local* local = navigation->asLocal()) {
        show(local->url.absoluteString(), AddressBarContext::localFile());
        return;
    }
    // asSite() is used unchecked, so both local forms must be ruled out above; a further kind of
    // navigation would need its own branch before this line.
    const platform::Url& url = navigation->asSite()->url;
    // Tried before the search term, so a saved channel whose page is also a results page shows as
    // the channel.
    if (std::optional<Channel> channel = m_persistenceService->channel(url)) {
        AutoSuggestionChannel saved = AutoSuggestionChannel::persistedChannel(std::move(*channel));
        // The channel was found by its resolved address, so it has one; the page's own address
        // stands in only if the region's table changed in between.
        const QString address = saved.url().value_or(url).absoluteString();
        // saved is moved from here, which is why its address was read before.
        show(address, AddressBarContext::channel(std::move(saved)));
        return;
    }
    if (const std::optional<QString> term = searchTerm(url)) {
        show(*term, AddressBarContext::editing());
        return;
    }
    show(url.absoluteString(), AddressBarContext::url());
}

void BaseAddressBarService::followSelection()
{
    // A page finishing its load while the user types would otherwise replace the typed text.
    if (!m_typedTextHoldsBar)
        updateContext();
}

void BaseAddressBarService::followChannels()
{
    if (!m_typedTextHoldsBar) {
        updateContext();
        return;
    }
    // The typed text stays; whether it names a saved channel may have changed.
    const AddressBarContext& context = m_context.value();
    const AutoSuggestionChannel* channel = context.asChannel();
    // Only these contexts depend on the saved list: `url` becomes `channel` once a matching
    // channel is saved, and goes back when it is removed. A suggested channel or a highlighted
    // suggestion is left alone.
    if (context.kind() == AddressBarContext::Kind::url || (channel && channel->asPersistedChannel()))
        updateText(m_text);
}

void BaseAddressBarService::restoreOriginalText()
{
    // The hold on the bar is not touched, so page changes still stay out while typed text is back.
    show(m_originalText, AddressBarContext::editing());
}

std::optional<Channel> BaseAddressBarService::currentSite() const
{
    QString text = m_text;
    if (!text.endsWith(u'/'))
        text += u'/';
    const std::optional<platform::Url> url = platform::Url::fromString(addressWithWebScheme(text));
    if (!url)
        return std::nullopt;
    const std::optional<QString> host = url->host();
    const std::optional<ParsedHost> parsed = host ? PublicSuffix::parse(*host) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    const QString path = url->path();
    for (const SavedChannel& saved : m_channels) {
        // Entries without a site stay in m_channels, so site must be tested before it is read.
        if (saved.site && saved.site->host.isSameSite(*parsed) && saved.site->path == path)
            return saved.channel;
    }
    return std::nullopt;
}

std::optional<QString> BaseAddressBarService::searchTerm(const platform::Url& url)
{
    return webSearchTerm(url);
}

void BaseAddressBarService::handleEditingString(const QString& text)
{
    m_originalText = text;
    // Clearing the bar releases the hold, so the next page or channel change can fill it again.
    // The flag is set before updateText, so observers of the new context already find it in place.
    m_typedTextHoldsBar = !text.isEmpty();
    updateText(text);
}

void BaseAddressBarService::handleHighlightedText(const QString& text)
{
    // m_originalText stays as typed, which lets restoreOriginalText undo the highlight.
    updateText(text);
}

void BaseAddressBarService::handleChannelsChange(const QList<Channel>& channels)
{
    // The region is read once per list, so the stored sites keep the addresses of that moment
    // until another list arrives.
    const SiteURLLocalization localization = SiteURLLocalization::current();
    m_channels.clear();
    m_channels.reserve(channels.size());
    for (const Channel& channel : channels) {
        const std::optional<platform::Url> url = channel.channelURL.url(localization);
        m_channels.append({channel, url ? channelSite(*url) : std::nullopt});
    }
}

void BaseAddressBarService::updateText(const QString& text)
{
    if (text.isEmpty()) {
        show(text, AddressBarContext::empty());
        return;
    }
    // currentSite() reads m_text, so the text must be stored before the lookup. The last branch
    // needs it too, as it does not go through show.
    m_text = text;
    if (platform::isValidURL(text)) {
        std::optional<Channel> channel = currentSite();
        show(text, channel ? AddressBarContext::channel(AutoSuggestionChannel::persistedChannel(std::move(*channel)))
                           : AddressBarContext::url());
        return;
    }
    if (m_context.value().kind() != AddressBarContext::Kind::editing)
        m_context.setValue(AddressBarContext::editing());
}

void BaseAddressBarService::show(const QString& text, const AddressBarContext& context)
{
    // The text goes first: in the other order an observer run by setValue would read the previous
    // text.
    m_text = text;
    m_context.setValue(context);
}

} // namespace lumivast
