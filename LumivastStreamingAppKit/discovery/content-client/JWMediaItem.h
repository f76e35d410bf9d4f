#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRecords.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/ServiceRoot.h"

#include <optional>

namespace lumivast::tavrin {

// The sites a title's addresses lead to. A title keeps the roots of the client that read it.
struct TitleAddressRoots {
    std::optional<ServiceRoot> image; // posters
    std::optional<ServiceRoot> web;   // the title pages of the discovery service's web site
    std::optional<ServiceRoot> imdb;  // the ratings site

    // $LUMIVAST_CATALOGUE_IMAGE_URL, $LUMIVAST_CATALOGUE_WEB_URL and $LUMIVAST_IMDB_URL, else
    // example.com placeholders.
    static TitleAddressRoots standard();
};

// A catalogue title seen as a MediaItem. Each property is computed when read, from the record,
// the fixed genre and rating-source tables (JustWatchTables.h) and the provider catalogue of that
// moment (justWatchProviderCatalogue()). Until the catalogue has arrived a title has no offers;
// read again afterwards, it has them. Only the offers' addresses, which depend on the record
// alone, are worked out once, when the title is made (where the client reads the answer, off
// the main thread): a title may have thousands of offers.
//
// - identifier: id in decimal. mediaType: object_type. description: short_description.
//   rating: age_certification. releaseYear: original_release_year.
// - posterURL: poster with every "{profile}" replaced by "s332", as the path on the image root.
//   detailPageURL: full_path as the path on the web root. imdbURL: "/title/<id>/" on the ratings
//   root, for the first external id of provider "imdb" (the id is one path segment). An
//   answer's path is only ever a path: a leading "/" is added when missing, and its text cannot
//   reach the scheme, host or port.
// - uniqueIdentifier: "justwatch:///?jw_entity_id=<entity>&identifier=<id>&mediatype=<type>",
//   each value percent-encoded as a query value, so ordinary ids (letters, digits, "-", "_")
//   stay as they are and no id can add a query item of its own. No entity id leaves it empty.
// - playMediaURLs: the addresses of subscription offers ("flatrate") presented "hd" or "sd",
//   without repeats.
// - streamingProviders: every subscription offer whose provider is in the catalogue, named by
//   its clearName, repeats kept.
// - offerProviders: subscriptions, then the pay-per-title offers of the stores "Amazon",
//   "iTunes", "Google Play" and "Youtube" (names containing one, case counts). Free, ads and
//   other offers are left out; so is an offer whose address a subscription already has, and one
//   whose provider's name is contained (ignoring case) in one already listed in its kind. An
//   offer on a marketplace address (containing "amazon") keeps its name when the name contains
//   "amazon" in any case, becomes "<name> Amazon Channel" when the address contains "watch",
//   and is left out otherwise.
// - genres: the names of the genre table, in table order, whose ids the title lists.
// - scores: the title's scores of known rating sources, in order; none without scoring.
// - mediaClips: the clips as they are.
// Offer and play addresses are http and https only: an answer never hands the window another
// scheme. Each list takes time in proportion to the title's offers and their names, whatever the
// size of the catalogue: a title may have thousands of offers.
class JWMediaItem : public MediaItem {
public:
    JWMediaItem(JWItem record, TitleAddressRoots roots);

    const JWItem& record() const { return m_record; }
    const TitleAddressRoots& roots() const { return m_roots; }

    QString title() const override;
    std::optional<QString> showTitle() const override;
    QString identifier() const override;
    std::optional<QString> description() const override;
    std::optional<platform::Url> posterURL() const override;
    std::optional<platform::Url> detailPageURL() const override;
    QList<platform::Url> playMediaURLs() const override;
    QString mediaType() const override;
    std::optional<qint64> releaseYear() const override;
    std::optional<QString> rating() const override;
    QStringList genres() const override;
    std::optional<QList<Scoring>> scores() const override;
    QList<MediaClip> mediaClips() const override;
    QString uniqueIdentifier() const override;
    std::optional<platform::Url> imdbURL() const override;
    QList<OfferProvider> offerProviders() const override;
    QList<OfferProvider> streamingProviders() const override;

private:
    JWItem m_record;
    TitleAddressRoots m_roots;
    // The web address of each offer, in offer order; none where its text is no web address.
    QList<std::optional<platform::Url>> m_offerAddresses;
    QList<platform::Url> m_playMediaURLs;
};

} // namespace lumivast::tavrin
