/*
 * Answers queries about one title from its catalogue record. The constructor parses each offer's
 * address once, into a list parallel to the record's offers, and gathers the playable addresses on
 * the way. offerProviders() and streamingProviders() later walk both lists by the same index and
 * take provider names from the shared provider catalogue. Poster, detail and rating page addresses
 * are built on the given roots, and a root that is absent gives no address.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JWMediaItem.h"

#include "LumivastStreamingAppKit/discovery/content-client/JustWatchProvider.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"
#include "LumivastStreamingAppKit/discovery/content-client/SubstringIndex.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace lumivast::tavrin {

namespace {

const QString kSubscription = QStringLiteral("flatrate");
const QString kRent = QStringLiteral("rent");
const QString kBuy = QStringLiteral("buy");
const QString kMarketplaceWord = QStringLiteral("amazon");
const QString kChannelWord = QStringLiteral("watch");
const QString kChannelSuffix = QStringLiteral(" Amazon Channel");
const std::array<QLatin1String, 4> kPayPerTitleStores{
    QLatin1String("Amazon"), QLatin1String("iTunes"), QLatin1String("Google Play"), QLatin1String("Youtube")};

// An answer's path as a path on the root: the answer may hold escapes of its own, which are
// decoded first so that they are not escaped twice; whatever it holds stays inside the path.
std::optional<platform::Url> addressOnRoot(const std::optional<ServiceRoot>& root, const QString& answerPath)
{
    if (!root)
        return std::nullopt;
    QString path = platform::percentDecoded(answerPath).value_or(answerPath);
    // Both forms of path lead to the same address: "poster/12" is treated as "/poster/12".
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return root->url(platform::percentEncoded(path, platform::AllowedCharacters::urlPathAllowed));
}

// An offer's page, when it is a web page the window may open.
std::optional<platform::Url> webAddress(const QString& text)
{
    std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url || !url->isWebAddress())
        return std::nullopt;
    return url;
}

// The lower-cased names listed in one kind of offer. A name is held when one listed contains it
// (one way only: "Amazon Video" listed keeps out "Amazon", "Amazon" listed lets "Amazon Video"
// in). Most offers repeat a name already listed, which the exact names answer at once.
class ListedNames {
public:
    bool holds(const QString& loweredName) const
    {
        return m_names.contains(loweredName) || m_substrings.isSubstringOfAny(loweredName);
    }
    void add(const QString& loweredName)
    {
        if (m_names.contains(loweredName))
            return;
        m_names.insert(loweredName);
        m_substrings.insert(loweredName);
    }

private:
    // Both containers must gain a name together: the set answers exact repeats, the index answers
    // names contained in a longer one.
    QSet<QString> m_names;
    SubstringIndex m_substrings;
};

bool isPayPerTitleStore(const QString& name)
{
    // The comparison is case-sensitive and looks anywhere in the name, so "Amazon Video" counts as
    // a store.
    return std::any_of(kPayPerTitleStores.cbegin(), kPayPerTitleStores.cend(),
                       [&name](QLatin1String store) { return name.contains(store); });
}

// Whether a pay-per-title name, lower-cased, holds the lower-cased name of a store shown. A
// name that does not is never shown, nor can it keep out one that is (it would hold that one's
// store name too): it need not be listed at all, which spares the name test the many stores
// that are not shown.
bool mayHoldAShownStore(const QString& loweredName)
{
    // Built once, on the first call. This test is looser than isPayPerTitleStore(): a name that
    // differs from a store only in case passes here but fails there, so the final filter in
    // offerProviders() is still needed.
    static const std::array<QString, kPayPerTitleStores.size()> loweredStores = [] {
        std::array<QString, kPayPerTitleStores.size()> stores;
        for (size_t i = 0; i < stores.size(); ++i)
            stores[i] = QString(kPayPerTitleStores[i]).toLower();
        return stores;
    }();
    return std::any_of(loweredStores.cbegin(), loweredStores.cend(),
                       [&loweredName](const QString& store) { return loweredName.contains(store); });
}

QString queryValue(const QString& text)
{
    return platform::percentEncoded(text, platform::AllowedCharacters::urlQueryValueAllowed);
}

} // namespace

TitleAddressRoots TitleAddressRoots::standard()
{
    return TitleAddressRoots{
        ServiceRoot::fromSetting("LUMIVAST_CATALOGUE_IMAGE_URL", QStringLiteral("https://images.catalogue.example.com")),
        ServiceRoot::fromSetting("LUMIVAST_CATALOGUE_WEB_URL", QStringLiteral("https://www.catalogue.example.com")),
        ServiceRoot::fromSetting("LUMIVAST_IMDB_URL", QStringLiteral("https://ratings.example.com")),
    };
}

JWMediaItem::JWMediaItem(JWItem record, TitleAddressRoots roots) : m_record(std::move(record)), m_roots(std::move(roots))
{
    // The parameter has been moved from by now, so the body must read m_record.
    if (!m_record.offers)
        return;
    m_offerAddresses.reserve(m_record.offers->size());
    QSet<QString> playable;
    for (const Offer& offer : *m_record.offers) {
        // One entry is appended for each offer, an empty one when the address is not a web
        // address, and before any skip. Leaving one out would shift the indexes that the provider
        // methods rely on.
        m_offerAddresses.append(webAddress(offer.urls.standardWeb));
        const std::optional<platform::Url>& address = m_offerAddresses.back();
        if (!address || offer.monetizationType != kSubscription
            || (offer.presentationType != QLatin1String("hd") && offer.presentationType != QLatin1String("sd")))
            continue;
        // Growth of the set shows that the address is new. An "hd" and an "sd" offer with the same
        // address thus give one entry, at the place of the first.
        const qsizetype before = playable.size();
        playable.insert(address->absoluteString());
        if (playable.size() > before)
            m_playMediaURLs.append(*address);
    }
}

QString JWMediaItem::title() const
{
    return m_record.title;
}

std::optional<QString> JWMediaItem::showTitle() const
{
    return m_record.show_title;
}

QString JWMediaItem::identifier() const
{
    return QString::number(m_record.id);
}

std::optional<QString> JWMediaItem::description() const
{
    return m_record.short_description;
}

std::optional<platform::Url> JWMediaItem::posterURL() const
{
    if (!m_record.poster)
        return std::nullopt;
    // The replacement works on a copy, so the record keeps its placeholder: "/poster/12/{profile}"
    // becomes "/poster/12/s332".
    return addressOnRoot(m_roots.image, QString(*m_record.poster).replace(QStringLiteral("{profile}"), QStringLiteral("s332")));
}

std::optional<platform::Url> JWMediaItem::detailPageURL() const
{
    return addressOnRoot(m_roots.web, m_record.full_path);
}

QList<platform::Url> JWMediaItem::playMediaURLs() const
{
    return m_playMediaURLs;
}

QString JWMediaItem::mediaType() const
{
    return m_record.object_type;
}

std::optional<qint64> JWMediaItem::releaseYear() const
{
    return m_record.original_release_year;
}

std::optional<QString> JWMediaItem::rating() const
{
    return m_record.age_certification;
}

QStringList JWMediaItem::genres() const
{
    QStringList names;
    if (!m_record.genre_ids)
        return names;
    // Walking the table rather than the record's ids puts the names in table order. Ids the table
    // does not have are passed over, and a repeated id adds no second name.
    for (const MediaGenre& genre : justWatchGenres()) {
        if (m_record.genre_ids->contains(genre.id))
            names.append(genre.name);
    }
    return names;
}

std::optional<QList<Scoring>> JWMediaItem::scores() const
{
    // A record without scoring gives none, while scoring whose providers all lack a name gives an
    // empty list.
    if (!m_record.scoring)
        return std::nullopt;
    QList<Scoring> scores;
    for (const JustWatchScoring& score : *m_record.scoring) {
        if (std::optional<QString> name = scoringProviderName(score.provider_type))
            scores.append(Scoring{std::move(*name), score.value});
    }
    return scores;
}

QList<MediaClip> JWMediaItem::mediaClips() const
{
    QList<MediaClip> clips;
    for (const JustWatchMediaClip& clip : m_record.clips.value_or(QList<JustWatchMediaClip>()))
        clips.append(MediaClip{clip.type, clip.provider, clip.externalId});
    return clips;
}

QString JWMediaItem::uniqueIdentifier() const
{
    // All three parameters are written even when the entity id is absent; its value is then left
    // empty, so the shape of the identifier stays the same.
    return QStringLiteral("justwatch:///?jw_entity_id=") + queryValue(m_record.jw_entity_id.value_or(QString()))
        + QStringLiteral("&identifier=") + QString::number(m_record.id) + QStringLiteral("&mediatype=")
        + queryValue(m_record.object_type);
}

std::optional<platform::Url> JWMediaItem::imdbURL() const
{
    if (!m_record.external_ids || !m_roots.imdb)
        return std::nullopt;
    for (const JustWatchExternalId& externalId : *m_record.external_ids) {
        // The first "imdb" entry decides: if its identifier cannot be made a path segment there is
        // no address, and later entries are not tried. An identifier "tt123" leads to
        // "/title/tt123/" on the root.
        if (externalId.provider != QLatin1String("imdb"))
            continue;
        const std::optional<QString> segment = percentEncodedPathSegment(externalId.externalId);
        if (!segment)
            return std::nullopt;
        return m_roots.imdb->url(QStringLiteral("/title/") + *segment + u'/');
    }
    return std::nullopt;
}

QList<OfferProvider> JWMediaItem::offerProviders() const
{
    if (!m_record.offers)
        return {};
    // Holding the shared pointer for the whole call keeps the catalogue alive while entry points
    // into it.
    const std::shared_ptr<const JustWatchProviderCatalogue> catalogue = justWatchProviderCatalogue();
    QList<OfferProvider> subscriptions;
    QList<OfferProvider> payPerTitle;
    // Filled only by subscriptions that were listed. A later offer at the same address is skipped,
    // whether subscription, rental or purchase, but a rental that came earlier stays.
    QSet<QString> subscribedAddresses;
    ListedNames subscriptionNames;
    ListedNames payPerTitleNames;
    for (qsizetype index = 0; index < m_record.offers->size(); ++index) {
        const Offer& offer = m_record.offers->at(index);
        const bool isSubscription = offer.monetizationType == kSubscription;
        if (!isSubscription && offer.monetizationType != kRent && offer.monetizationType != kBuy)
            continue;
        const QString& addressText = offer.urls.standardWeb;
        if (subscribedAddresses.contains(addressText))
            continue;
        const std::optional<platform::Url>& address = m_offerAddresses[index];
        if (!address)
            continue;
        const JustWatchProvider* entry = catalogue->provider(offer.providerId);
        if (!entry)
            continue;
        QString name = entry->clearName;
        // An address containing "amazon" with a provider name that lacks the word is taken as a
        // channel only if the address also contains "watch". "Example Plus" then becomes "Example
        // Plus Amazon Channel"; without "watch" the offer is dropped.
        if (addressText.contains(kMarketplaceWord)) {
            if (!name.toLower().contains(kMarketplaceWord)) {
                if (!addressText.contains(kChannelWord))
                    continue;
                name += kChannelSuffix;
            }
        }
        // Each kind has its own list and names, so a subscription does not keep out a rental of
        // the same name.
        QList<OfferProvider>& list = isSubscription ? subscriptions : payPerTitle;
        ListedNames& listedNames = isSubscription ? subscriptionNames : payPerTitleNames;
        // Lowered only after the suffix is added, so both tests see the name as it will be shown.
        // A rented channel therefore passes the store test through the "Amazon" in its suffix.
        const QString loweredName = name.toLower();
        if ((!isSubscription && !mayHoldAShownStore(loweredName)) || listedNames.holds(loweredName))
            continue;
        listedNames.add(loweredName);
        if (isSubscription)
            subscribedAddresses.insert(addressText);
        list.append(OfferProvider{offer.providerId, std::move(name), *address,
                                  isSubscription ? OfferType::flatrate : OfferType::rentBuy});
    }
    // Applied to the names with their case kept, after the loop, so a name removed here has
    // already taken part in the name test.
    payPerTitle.removeIf([](const OfferProvider& entry) { return !isPayPerTitleStore(entry.providerName); });
    // Subscriptions come first, and within each group the record's order is kept.
    return subscriptions + payPerTitle;
}

QList<OfferProvider> JWMediaItem::streamingProviders() const
{
    if (!m_record.offers)
        return {};
    const std::shared_ptr<const JustWatchProviderCatalogue> catalogue = justWatchProviderCatalogue();
    QList<OfferProvider> providers;
    // Unlike offerProviders(), this neither merges repeats nor alters names: "hd" and "sd" offers
    // from one provider give two entries, even at the same address.
    for (qsizetype index = 0; index < m_record.offers->size(); ++index) {
        const Offer& offer = m_record.offers->at(index);
        const std::optional<platform::Url>& address = m_offerAddresses[index];
        if (offer.monetizationType != kSubscription || !address)
            continue;
        if (const JustWatchProvider* entry = catalogue->provider(offer.providerId))
            providers.append(OfferProvider{offer.providerId, entry->clearName, *address, OfferType::flatrate});
    }
    return providers;
}

} // namespace lumivast::tavrin
