#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class QWidget;

namespace lumivast {

namespace tavrin {
class MediaItem;
class TavrinClient;
} // namespace tavrin

class PersistenceService;

// What the detail page is opened with: a title found in discovery (or among the address bar's
// film suggestions), usually not yet complete, or a title the user saved, of which only the id
// is used.
class MediaDetailItem {
public:
    static MediaDetailItem mediaItem(std::shared_ptr<const tavrin::MediaItem> item) { return MediaDetailItem(std::move(item)); }
    static MediaDetailItem savedMedia(SavedMediaItem item) { return MediaDetailItem(std::move(item)); }

    // None for the other kind; the title pointer is never null.
    const std::shared_ptr<const tavrin::MediaItem>* asMediaItem() const { return std::get_if<0>(&m_value); }
    const SavedMediaItem* asSavedMedia() const { return std::get_if<1>(&m_value); }

private:
    explicit MediaDetailItem(std::variant<std::shared_ptr<const tavrin::MediaItem>, SavedMediaItem> value)
        : m_value(std::move(value))
    {
    }
    std::variant<std::shared_ptr<const tavrin::MediaItem>, SavedMediaItem> m_value;
};

// A subscription offer that one of the user's own channels serves.
struct MediaStreamingProvider {
    QString providerName; // the offer's provider, as the catalogue names it
    Channel channel;      // the user's channel on the offer's site
    platform::Url mediaURL;

    bool operator==(const MediaStreamingProvider&) const = default;
};

// Whether the shown title is among the saved media items.
enum class BookmarkPersistenceState { persisted, unPersisted };

// The detail coordinator, as the detail's view model and page reach it. Views are the
// controls a menu is anchored at.
class MediasDetialViewControllerViewModelDelegate
    : public platform::WeaklyReferenced<MediasDetialViewControllerViewModelDelegate> {
public:
    virtual ~MediasDetialViewControllerViewModelDelegate() = default;

    // The menu of the title's subscription and rent/buy offers, anchored at the view.
    virtual void showOfferProviders(QWidget* view) = 0;
    // The full menu: further channels, offers and the title's pages.
    virtual void showAdditionalLinks(QWidget* view) = 0;
    // Open the address in the main window and close the detail.
    virtual void openMediaURL(const platform::Url& url) = 0;
    virtual void closeMediaDetail() = 0;
    // Play the clip.
    virtual void showMediaClip(const tavrin::MediaClip& clip) = 0;
};

// The year, rating and genres line: the year followed by " • " when there is one, the rating
// followed by " • " when there is one, then always the genres joined by ", " (so a title without
// genres ends with the separator, and a title with none of the three gives "").
QString mediaDescriptionText(const tavrin::MediaItem& item);

// The score as the shortest text that reads back as the same number and still shows a
// fraction: 8 gives "8.0", 7.4 "7.4", 7.25 "7.25".
QString imdbScoreDescription(double score);

// The title's subscription offers that the user's channels serve: channels in their given order,
// and for each the first offer (in offer order) whose address has the same registrable domain as
// the channel's address (a built-in channel's address as the region gives it). So at most one
// provider per channel, and one offer twice when two channels share its site. Offers or channels
// without a host or a registrable domain are passed over.
QList<MediaStreamingProvider> matchStreamingProviders(const QList<Channel>& channels,
                                                      const QList<tavrin::OfferProvider>& streamingOffers,
                                                      const SiteURLLocalization& localization);

// What the main button does with the first matched provider.
struct WatchNowChoice {
    QString title;                                   // "Watch on", or "Watch on <channel name>"
    std::optional<MediaStreamingProvider> provider;  // opened directly; none: the offer menu
};

// "Watch on <channel name>" and the first provider, unless there is none, its address has no
// registrable domain, or the address is on an "amazon" site while the provider is not the site's
// own video service (its lower-cased name contains "amazon" but not "amazon channel"): such an
// offer is sold through a partner channel the user's own channel cannot be trusted to open, so
// the button reads "Watch on" and shows the menu.
WatchNowChoice watchNowChoice(const QList<MediaStreamingProvider>& providers);

// The model behind the media detail page. It loads the complete title through the content
// client, derives every text the page shows, matches the title's subscription offers with the
// user's channels for the main button, follows whether the title is saved, and hands the user's
// link choices to its delegate (the detail coordinator).
//
// Loads are numbered: only the answer of the latest loadMediaDetail() applies, so a slow answer
// for an earlier title never replaces the one just asked for. A failed load ends the fetching
// state and sets loadFailed (the page offers to retry); so does a saved item whose id holds no
// catalogue reference, without a request. Until a load succeeds every output keeps its value:
// the constructed one ("Watch", the IMDb row hidden, `unPersisted`), or the previous title's.
//
// The bookmark state is sent again (changed or not) whenever the persistence service publishes
// its saved list, so a save made anywhere reaches an open page. Main thread only: the client
// calls back there; answers for a model that is gone are dropped.
class MediasDetialViewControllerViewModel : public platform::WeaklyReferenced<MediasDetialViewControllerViewModel> {
public:
    MediasDetialViewControllerViewModel(MediaDetailItem mediaDetailItem, std::shared_ptr<tavrin::TavrinClient> client,
                                        std::shared_ptr<PersistenceService> persistenceService,
                                        SiteURLLocalization localization = SiteURLLocalization::current());
    MediasDetialViewControllerViewModel(const MediasDetialViewControllerViewModel&) = delete;
    MediasDetialViewControllerViewModel& operator=(const MediasDetialViewControllerViewModel&) = delete;

    // Replaced to show another title in the same page; takes effect at the next load.
    const MediaDetailItem& mediaDetailItem() const { return m_mediaDetailItem; }
    void setMediaDetailItem(MediaDetailItem item) { m_mediaDetailItem = std::move(item); }

    // The last title loaded; none until a load succeeds.
    const std::shared_ptr<const tavrin::MediaItem>& mediaItem() const { return m_mediaItem; }
    const std::shared_ptr<tavrin::TavrinClient>& client() const { return m_client; }
    const std::shared_ptr<PersistenceService>& persistenceService() const { return m_persistenceService; }

    platform::WeakReference<MediasDetialViewControllerViewModelDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<MediasDetialViewControllerViewModelDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // The show's name for a season, else the title.
    const platform::Property<QString>& mediaTitle() const { return m_mediaTitle; }
    // "• " and the season's title, for a season of a show only.
    const platform::Property<std::optional<QString>>& mediaShowSeason() const { return m_mediaShowSeason; }
    // mediaDescriptionText() of the title.
    const platform::Property<QString>& mediaDescription() const { return m_mediaDescription; }
    const platform::Property<QString>& mediaSypnosis() const { return m_mediaSypnosis; }
    // True from a load's start until it succeeds or fails.
    const platform::Property<bool>& isFteching() const { return m_isFteching; }
    // True once the latest load failed (or could not be made); false again when a load starts.
    const platform::Property<bool>& loadFailed() const { return m_loadFailed; }
    const platform::Property<std::optional<platform::Url>>& posterUrl() const { return m_posterUrl; }
    // The title's exact "IMDB" score; none without one.
    const platform::Property<std::optional<double>>& imdbScore() const { return m_imdbScore; }
    // imdbScoreDescription() of the last score; kept when the score becomes none.
    const platform::Property<QString>& imdbScoreText() const { return m_imdbScoreText; }
    const platform::Property<bool>& isImdbStackViewHidden() const { return m_isImdbStackViewHidden; }
    const platform::Property<QString>& watchNowButtonTitle() const { return m_watchNowButtonTitle; }
    // Hidden unless the title has both an IMDb page and a page on the catalogue's site.
    const platform::Property<bool>& isWatchMoreButtonHidden() const { return m_isWatchMoreButtonHidden; }
    const platform::Property<BookmarkPersistenceState>& bookmarkPersistenceState() const
    {
        return m_bookmarkPersistenceState;
    }
    // Once per applied title, right after mediaClips() was replaced.
    const platform::PassthroughSubject<platform::Void>& didChange() const { return m_didChange; }

    // The user's channels as the latest load read them.
    const QList<Channel>& savedChannels() const { return m_savedChannels; }
    const QList<MediaStreamingProvider>& mediaStreamingProviders() const { return m_mediaStreamingProviders; }
    const QList<tavrin::MediaClip>& mediaClips() const { return m_mediaClips; }
    // Every offer of the title, for the coordinator's menus.
    const QList<tavrin::OfferProvider>& offerProviders() const { return m_offerProviders; }
    // The provider the main button opens; none: it shows the offer menu.
    const std::optional<MediaStreamingProvider>& watchNowProvider() const { return m_watchNowProvider; }
    // What the main button says, which tells where it goes: watchNowButtonTitle() when it names
    // the channel it opens; "Where to Watch" when it opens the offer menu and the title has an
    // offer to list there; none - no button - when that menu would list nothing.
    std::optional<QString> watchNowButtonText() const;

    // Reads the channels anew and requests the complete title.
    void loadMediaDetail();
    // The main button: the watch-now provider's address, else the offer menu at the view.
    void watchNow(QWidget* view);
    // The title's IMDb page, when the loaded title has one.
    void openIMDbPage();
    // Asks the delegate to close the detail.
    void close();
    // Saves the loaded title, or removes it when it is saved; nothing before a title has loaded.
    void toggleSaved();

    // The number a load is given; the answer of an older one is dropped.
    quint64 latestLoad() const { return m_latestLoad; }

private:
    void applyLoadResult(quint64 load, const std::shared_ptr<const tavrin::MediaItem>& item,
                         const std::optional<QString>& failure);
    void updateMediaDetails();
    void updateStreamingProviders();
    void updateBookmarkState();
    void failLoad();

    MediaDetailItem m_mediaDetailItem;
    std::shared_ptr<const tavrin::MediaItem> m_mediaItem;
    std::shared_ptr<tavrin::TavrinClient> m_client;
    std::shared_ptr<PersistenceService> m_persistenceService;
    SiteURLLocalization m_localization;
    platform::WeakReference<MediasDetialViewControllerViewModelDelegate> m_delegate;

    platform::Property<QString> m_mediaTitle{QString()};
    platform::Property<std::optional<QString>> m_mediaShowSeason{std::nullopt};
    platform::Property<QString> m_mediaDescription{QString()};
    platform::Property<QString> m_mediaSypnosis{QString()};
    platform::Property<bool> m_isFteching{false};
    platform::Property<bool> m_loadFailed{false};
    platform::Property<std::optional<platform::Url>> m_posterUrl{std::nullopt};
    platform::Property<std::optional<double>> m_imdbScore{std::nullopt};
    platform::Property<QString> m_imdbScoreText{QString()};
    platform::Property<bool> m_isImdbStackViewHidden{true};
    platform::Property<QString> m_watchNowButtonTitle{QStringLiteral("Watch")};
    platform::Property<bool> m_isWatchMoreButtonHidden{true};
    platform::Property<BookmarkPersistenceState> m_bookmarkPersistenceState{BookmarkPersistenceState::unPersisted};
    platform::PassthroughSubject<platform::Void> m_didChange;

    QList<Channel> m_savedChannels;
    QList<MediaStreamingProvider> m_mediaStreamingProviders;
    QList<tavrin::MediaClip> m_mediaClips;
    QList<tavrin::OfferProvider> m_offerProviders;
    std::optional<MediaStreamingProvider> m_watchNowProvider;
    quint64 m_latestLoad = 0;

    platform::DisposeBag m_disposeBag; // last: its subscriptions end before the properties go
};

} // namespace lumivast
