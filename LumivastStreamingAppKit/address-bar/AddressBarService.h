#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannel.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

class PersistenceService;
class SiteService;

// What an address bar stands for. Equal when the kind is, and for `channel` and `suggestion`
// the payload too.
class AddressBarContext {
public:
    enum class Kind {
        channel,    // a saved or suggested channel
        suggestion, // a highlighted web suggestion
        empty,      // nothing typed or shown
        editing,    // the user types, or the bar shows a search term
        url,        // an address of no saved channel
        localFile,  // a local file
        movie,      // a highlighted film or show
    };

    static AddressBarContext channel(AutoSuggestionChannel channel) { return {Kind::channel, std::move(channel)}; }
    static AddressBarContext suggestion(Suggestion suggestion) { return {Kind::suggestion, std::move(suggestion)}; }
    static AddressBarContext empty() { return {Kind::empty, {}}; }
    static AddressBarContext editing() { return {Kind::editing, {}}; }
    static AddressBarContext url() { return {Kind::url, {}}; }
    static AddressBarContext localFile() { return {Kind::localFile, {}}; }
    static AddressBarContext movie() { return {Kind::movie, {}}; }

    Kind kind() const { return m_kind; }
    const AutoSuggestionChannel* asChannel() const { return std::get_if<AutoSuggestionChannel>(&m_payload); }
    const Suggestion* asSuggestion() const { return std::get_if<Suggestion>(&m_payload); }

    // The picture at the bar's left end, or none:
    // - a channel suggestion: the image asset of its icon name + "_color" (none when missing);
    // - a saved channel: its stored icon (none without one, or when the bytes are no image);
    // - a link suggestion and `url`: "link_icon"; a query suggestion, `empty` and `editing`:
    //   "autocomplete_search_icon"; any other suggestion, `localFile` and `movie`: none.
    // Assets are read from the package once and kept; main thread only.
    std::optional<QImage> leadingIcon() const;

    bool operator==(const AddressBarContext&) const = default;

private:
    using Payload = std::variant<std::monostate, AutoSuggestionChannel, Suggestion>;
    AddressBarContext(Kind kind, Payload payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    Payload m_payload;
};

// The address a text in the bar stands for: the text itself when it begins with "http://" or
// "https://" (in any letter case), else the text after "https://". A host or path that merely
// contains "http" ("myhttpsite.com") is completed too.
QString addressWithWebScheme(const QString& text);

// The shared state of one address bar: the text it shows, the text the user last typed, the
// title of the highlighted suggestion, and what the bar stands for. Main thread only.
//
// Whoever sends a new context has set text() first, so an observer of context() reads the text
// that belongs to the value it is given.
class AddressBarService {
public:
    virtual ~AddressBarService() = default;

    // The text the user last typed (not a highlighted title).
    virtual QString originalText() const = 0;
    // What the bar stands for; `empty` at first. The bar's view model and the suggestion list
    // send to it too.
    virtual platform::Property<AddressBarContext> context() const = 0;
    // Each text the user types, as the bar's view model sends it.
    virtual platform::PassthroughSubject<QString> editingString() const = 0;
    // The title of the suggestion the user highlights, as the suggestion list sets it; an empty
    // title changes nothing.
    virtual platform::Property<QString> highlightedText() const = 0;
    // The text the bar shows.
    virtual QString text() const = 0;

    // Shows what the navigation the window selected in this run stands for; nothing changes
    // without one.
    virtual void updateContext() = 0;
    // Back to the typed text, in the `editing` context (the highlight left the list).
    virtual void restoreOriginalText() = 0;
    // The user left the bar: the window's page and channel changes show in it again. Until
    // then, text the user typed holds the bar against them.
    virtual void endTyping() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AddressBarService)

// The address bar's state over the user's channels and the window's selection.
//
// A typed or highlighted text T becomes text() and then:
// - T empty: `empty`;
// - T a whole link (platform::isValidURL): `channel` with the saved channel T belongs to
//   (currentSite()), else `url`;
// - otherwise `editing`, sent only when the context is not `editing` already.
// The selected navigation (at construction, on every site change and every change of the
// channel list, except while typed text that is not empty holds the bar: see endTyping())
// becomes:
// - a local file, or a local URL: its address, `localFile`;
// - a page of a saved channel: the channel's own address (its custom URL, or its key's address
//   for the user's region), `channel`;
// - a results page of the web search engine: the search text, `editing` (webSearchTerm());
// - any other page: its address, `url`.
//
// The channel list is read once at construction and then taken from every list the persistence
// service sends, with each channel's site worked out as it arrives: typing reads no storage.
class BaseAddressBarService : public AddressBarService {
public:
    // Channels come from the persistence service; the selection it follows is the site
    // service's.
    BaseAddressBarService(std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<SiteService> siteService);
    ~BaseAddressBarService() override;
    BaseAddressBarService(const BaseAddressBarService&) = delete;
    BaseAddressBarService& operator=(const BaseAddressBarService&) = delete;

    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }

    QString originalText() const override { return m_originalText; }
    platform::Property<AddressBarContext> context() const override { return m_context; }
    platform::PassthroughSubject<QString> editingString() const override { return m_editingString; }
    platform::Property<QString> highlightedText() const override { return m_highlightedText; }
    QString text() const override { return m_text; }

    void updateContext() override;
    void restoreOriginalText() override;
    void endTyping() override { m_typedTextHoldsBar = false; }

    // The saved channel that text() belongs to, first in the user's order: text() with a final
    // "/" and, unless it has one, "https://" in front, has the channel's site (the same
    // registrable domain, compared lower-cased; the same host where neither has one) and
    // exactly the channel's path ("/" for an empty one). Nothing for a URL of no saved channel.
    std::optional<Channel> currentSite() const;

    // The search text of a results page of the web search engine (webSearchTerm()).
    static std::optional<QString> searchTerm(const platform::Url& url);

private:
    struct SavedChannel {
        Channel channel;
        std::optional<ChannelSite> site; // none for an address that leads to no host
    };

    void handleEditingString(const QString& text);
    void handleHighlightedText(const QString& text);
    void handleChannelsChange(const QList<Channel>& channels);
    void followSelection();
    void followChannels();
    void updateText(const QString& text);
    void show(const QString& text, const AddressBarContext& context);

    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<SiteService> m_siteService;
    platform::NotificationToken m_siteServiceObserver;
    QString m_originalText;
    bool m_typedTextHoldsBar = false;
    platform::Property<AddressBarContext> m_context{AddressBarContext::empty()};
    platform::PassthroughSubject<QString> m_editingString;
    platform::Property<QString> m_highlightedText{QString()};
    QString m_text;
    QList<SavedChannel> m_channels;
    // Subscriptions hold it weakly.
    std::shared_ptr<BaseAddressBarService*> m_self = std::make_shared<BaseAddressBarService*>(this);
    platform::DisposeBag m_disposeBag;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseAddressBarService)

} // namespace lumivast
