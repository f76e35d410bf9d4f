/*
 * Turns one title's fetched detail into the observable texts, flags and lists a detail page shows,
 * and sends the page's actions to a delegate or to the persistence service. A load gathers the
 * user's channels and the title's detail. The accepted result goes through applyLoadResult into
 * updateMediaDetails, which publishes the fields, matches channels to streaming offers by
 * registrable domain and picks what the main button opens. Until an item has been accepted,
 * saving, the IMDb page and the bookmark state do nothing. Asynchronous callbacks hold the model
 * weakly, and a load number discards answers to superseded loads.
 */
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace lumivast {

namespace {

using ViewModel = MediasDetialViewControllerViewModel;

const QString kSeparator = QStringLiteral(" • ");
const QString kWatchOn = QStringLiteral("Watch on");

// Yields nothing for a missing URL or one with a missing or empty host, so callers can treat every
// unusable address alike and skip it.
std::optional<QString> registrableDomainOf(const std::optional<platform::Url>& url)
{
    if (!url)
        return std::nullopt;
    const std::optional<QString> host = url->host();
    if (!host || host->isEmpty())
        return std::nullopt;
    return PublicSuffix::registrableDomain(*host);
}

std::optional<double> imdbScoreOf(const tavrin::MediaItem& item)
{
    const std::optional<QList<tavrin::Scoring>> scores = item.scores();
    if (!scores)
        return std::nullopt;
    // The first score whose provider name is exactly "IMDB" wins; the comparison is
    // case-sensitive.
    for (const tavrin::Scoring& score : *scores) {
        if (score.providerName == QLatin1String("IMDB"))
            return score.value;
    }
    return std::nullopt;
}

} // namespace

// The separator is added after the year and after the rating, each only when present, and genres
// come last: 2010, "PG" and two genres give "2010 • PG • Drama, Comedy".
QString mediaDescriptionText(const tavrin::MediaItem& item)
{
    QString text;
    if (const std::optional<qint64> year = item.releaseYear())
        text += QString::number(*year) + kSeparator;
    if (const std::optional<QString> rating = item.rating())
        text += *rating + kSeparator;
    text += item.genres().join(QStringLiteral(", "));
    return text;
}

QString imdbScoreDescription(double score)
{
    QString text = QString::number(score, 'g', QLocale::FloatingPointShortest);
    // The shortest form drops a zero fraction, so 7.0 arrives as "7" and is shown as "7.0", while
    // 7.4 contains a point and stays as it is. Text in exponent form is also left alone, because
    // of its "e".
    const bool wholeNumber = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() || c == u'-'; });
    if (wholeNumber)
        text += QStringLiteral(".0");
    return text;
}

// The result follows the order of the channels, not of the offers, which matters because
// watchNowChoice looks at the first entry alone. Channels and offers without a registrable domain
// never match.
QList<MediaStreamingProvider> matchStreamingProviders(const QList<Channel>& channels,
                                                      const QList<tavrin::OfferProvider>& streamingOffers,
                                                      const SiteURLLocalization& localization)
{
    // Each offer's domain once, not once per channel: a title may have thousands of offers.
    QHash<QString, qsizetype> firstOfferByDomain;
    for (qsizetype index = 0; index < streamingOffers.size(); ++index) {
        const std::optional<QString> domain = registrableDomainOf(streamingOffers[index].url);
        // Keeps the earliest offer of a domain: offers on domains A, B, A store A at 0 and B at 1,
        // and the offer at 2 is ignored.
        if (domain && !firstOfferByDomain.contains(*domain))
            firstOfferByDomain.insert(*domain, index);
    }
    QList<MediaStreamingProvider> providers;
    for (const Channel& channel : channels) {
        const std::optional<QString> channelDomain = registrableDomainOf(channel.channelURL.url(localization));
        if (!channelDomain)
            continue;
        const auto found = firstOfferByDomain.constFind(*channelDomain);
        if (found == firstOfferByDomain.cend())
            continue;
        // A channel equal to one already matched is skipped, so the user's list may hold
        // duplicates without repeating a provider. Two different channels on one domain both stay
        // and share the same offer.
        const bool channelListed = std::any_of(providers.cbegin(), providers.cend(),
                                               [&](const MediaStreamingProvider& provider) { return provider.channel == channel; });
        if (!channelListed) {
            const tavrin::OfferProvider& offer = streamingOffers[*found];
            providers.append(MediaStreamingProvider{offer.providerName, channel, offer.url});
        }
    }
    return providers;
}

// Decides from the first match alone. A choice without a provider carries the bare "Watch on"
// title, and watchNow then shows the list of offers instead of opening an address.
WatchNowChoice watchNowChoice(const QList<MediaStreamingProvider>& providers)
{
    if (providers.isEmpty())
        return {kWatchOn, std::nullopt};
    const MediaStreamingProvider& first = providers.first();
    const std::optional<QString> domain = registrableDomainOf(first.mediaURL);
    if (!domain)
        return {kWatchOn, std::nullopt};
    const QString name = first.providerName.toLower();
    // On a domain containing "amazon", the offer must be the site's own service, not a channel
    // sold through it: a provider named "Amazon Video" passes, while "Example Amazon Channel"
    // gives no provider. The name is lowercased first, so case doesn't matter.
    const bool sitesOwnService = name.contains(QLatin1String("amazon")) && !name.contains(QLatin1String("amazon channel"));
    if (!domain->contains(QLatin1String("amazon")) || sitesOwnService)
        return {kWatchOn + u' ' + first.channel.name, first};
    return {kWatchOn, std::nullopt};
}

MediasDetialViewControllerViewModel::MediasDetialViewControllerViewModel(MediaDetailItem mediaDetailItem,
                                                                         std::shared_ptr<tavrin::TavrinClient> client,
                                                                         std::shared_ptr<PersistenceService> persistenceService,
                                                                         SiteURLLocalization localization)
    : m_mediaDetailItem(std::move(mediaDetailItem)),
      m_client(std::move(client)),
      m_persistenceService(std::move(persistenceService)),
      m_localization(std::move(localization))
{
    // A missing score produces no new text, so the previous text stays in place; the binding below
    // hides the IMDb view in that case.
    m_disposeBag.add(m_imdbScore.compactMap([](const std::optional<double>& score) {
                                    return score ? std::optional<QString>(imdbScoreDescription(*score)) : std::nullopt;
                                })
                         .bind(m_imdbScoreText));
    m_disposeBag.add(m_imdbScore.map([](const std::optional<double>& score) { return !score.has_value(); })
                         .bind(m_isImdbStackViewHidden));
    if (m_persistenceService) {
        m_disposeBag.add(m_persistenceService->persistenceServiceSavedMediaItemChange().observe(
            [self = weakReference()](const QList<SavedMediaItem>&) {
                // The service may report a change after the model is gone, so the weak reference
                // is checked before use.
                if (ViewModel* model = self.get())
                    model->updateBookmarkState();
            }));
    }
    updateBookmarkState();
}

void MediasDetialViewControllerViewModel::loadMediaDetail()
{
    // Each call takes a new number, captured by the callback. If a retry raises it from 1 to 2, a
    // late answer to load 1 no longer matches and is dropped.
    const quint64 load = ++m_latestLoad;
    m_loadFailed.setValue(false);
    m_isFteching.setValue(true);
    if (m_persistenceService) {
        m_persistenceService->getChannels([self = weakReference()](const QList<Channel>& channels) {
            if (ViewModel* model = self.get())
                model->m_savedChannels = channels;
        });
    }
    auto callback = [self = weakReference(), load](tavrin::MediaDetailResult result) {
        ViewModel* model = self.get();
        if (!model)
            return;
        if (result)
            model->applyLoadResult(load, result.value(), std::nullopt);
        else
            model->applyLoadResult(load, nullptr, result.error().description);
    };
    if (const SavedMediaItem* saved = m_mediaDetailItem.asSavedMedia()) {
        const std::optional<JustWatchReference> reference = saved->justWatchReference();
        // Without a reference there is nothing to request, so the load fails at once, through the
        // same path as a failed fetch.
        if (!reference) {
            failLoad();
            return;
        }
        m_client->fetchMediaDetail(reference->identifier, reference->mediaType, std::move(callback));
    } else if (const std::shared_ptr<const tavrin::MediaItem>* item = m_mediaDetailItem.asMediaItem()) {
        m_client->fetchMediaDetail(**item, std::move(callback));
    }
}

void MediasDetialViewControllerViewModel::applyLoadResult(quint64 load, const std::shared_ptr<const tavrin::MediaItem>& item,
                                                         const std::optional<QString>& failure)
{
    // Must come before any state changes: a stale failure would otherwise end the newer load's
    // fetching state, and a stale success would replace its item.
    if (load != m_latestLoad)
        return;
    if (!item) {
        platform::standardOutput(QStringLiteral("Error fetching media detail: ") + failure.value_or(QString()));
        failLoad();
        return;
    }
    m_mediaItem = item;
    // Details are published while fetching is still true, so the page's content is already in
    // place when the loading state ends.
    updateMediaDetails();
    m_isFteching.setValue(false);
}

void MediasDetialViewControllerViewModel::failLoad()
{
    m_isFteching.setValue(false);
    m_loadFailed.setValue(true);
}

void MediasDetialViewControllerViewModel::updateMediaDetails()
{
    if (!m_mediaItem)
        return;
    const tavrin::MediaItem& item = *m_mediaItem;
    const std::optional<QString> showTitle = item.showTitle();
    // With a show title, the show becomes the heading and the item's own title moves to the second
    // line: show "Harbor" and title "Season 2" give "Harbor" and "• Season 2". Without one, the
    // item's title is the heading and the second line is empty.
    m_mediaTitle.setValue(showTitle.value_or(item.title()));
    m_mediaShowSeason.setValue(showTitle ? std::optional<QString>(QStringLiteral("• ") + item.title()) : std::nullopt);
    m_mediaSypnosis.setValue(item.description().value_or(QString()));
    m_mediaDescription.setValue(mediaDescriptionText(item));
    m_posterUrl.setValue(item.posterURL());
    // Stored before updateStreamingProviders sets the button title, because watchNowButtonText
    // also reads this list.
    m_offerProviders = item.offerProviders();
    m_imdbScore.setValue(imdbScoreOf(item));
    updateStreamingProviders();
    m_mediaClips = item.mediaClips();
    // Sent once the clips and providers are replaced, so a listener reads those of the new item.
    m_didChange.send();
    updateBookmarkState();
    // The button needs both addresses; lacking either one hides it.
    m_isWatchMoreButtonHidden.setValue(!item.imdbURL() || !item.detailPageURL());
}

void MediasDetialViewControllerViewModel::updateStreamingProviders()
{
    if (!m_mediaItem)
        return;
    m_mediaStreamingProviders.clear();
    m_watchNowProvider.reset();
    m_mediaStreamingProviders = matchStreamingProviders(m_savedChannels, m_mediaItem->streamingProviders(), m_localization);
    WatchNowChoice choice = watchNowChoice(m_mediaStreamingProviders);
    // The provider is set before the title, so an observer of the title that asks for
    // watchNowButtonText gets an answer from the same choice.
    m_watchNowProvider = std::move(choice.provider);
    m_watchNowButtonTitle.setValue(choice.title);
}

void MediasDetialViewControllerViewModel::updateBookmarkState()
{
    if (!m_mediaItem || !m_persistenceService)
        return;
    m_bookmarkPersistenceState.setValue(m_persistenceService->isMediaItemSaved(m_mediaItem->uniqueIdentifier())
                                            ? BookmarkPersistenceState::persisted
                                            : BookmarkPersistenceState::unPersisted);
}

// Prefers the matched channel's title, then a general label when there are offers to list. Nothing
// is returned when there is neither, which tells the caller the button has nowhere to lead.
std::optional<QString> MediasDetialViewControllerViewModel::watchNowButtonText() const
{
    if (m_watchNowProvider)
        return m_watchNowButtonTitle.value();
    // A bare "Watch on" reads as a title cut short.
    if (!m_offerProviders.isEmpty())
        return QStringLiteral("Where to Watch");
    return std::nullopt;
}

void MediasDetialViewControllerViewModel::watchNow(QWidget* view)
{
    MediasDetialViewControllerViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    if (m_watchNowProvider)
        delegate->openMediaURL(m_watchNowProvider->mediaURL);
    else
        delegate->showOfferProviders(view);
}

void MediasDetialViewControllerViewModel::openIMDbPage()
{
    MediasDetialViewControllerViewModelDelegate* delegate = m_delegate.get();
    if (!delegate || !m_mediaItem)
        return;
    if (const std::optional<platform::Url> url = m_mediaItem->imdbURL())
        delegate->openMediaURL(*url);
}

void MediasDetialViewControllerViewModel::close()
{
    if (MediasDetialViewControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->closeMediaDetail();
}

void MediasDetialViewControllerViewModel::toggleSaved()
{
    if (!m_mediaItem || !m_persistenceService)
        return;
    // The bookmark state isn't set here; it follows from the service's saved-items change,
    // observed in the constructor.
    m_persistenceService->toggleSaved(savedMediaItem(*m_mediaItem));
}

} // namespace lumivast
