/*
 * Holds one media item as a plain struct and answers the catalogue's item interface from it. A
 * test fills in the fields it cares about, hands the struct to make() and gets a shared, constant
 * item whose getters return copies. Nothing ties the fields together: identifier and
 * uniqueIdentifier, for example, have to be set separately.
 */
#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include <memory>

namespace lumivast::test {

// What a StubMediaItem answers, property by property.
struct MediaItemValues {
    // Fields the test leaves alone stay empty, and the optional ones stay nullopt, so a missing
    // value can be told from an empty one.
    QString title;
    std::optional<QString> showTitle;
    QString identifier;
    std::optional<QString> description;
    std::optional<platform::Url> posterURL;
    std::optional<platform::Url> detailPageURL;
    QList<platform::Url> playMediaURLs;
    // Unlike the other fields this one starts with a value, so an item made without a type answers
    // "movie".
    QString mediaType = QStringLiteral("movie");
    std::optional<qint64> releaseYear;
    std::optional<QString> rating;
    QStringList genres;
    std::optional<QList<tavrin::Scoring>> scores;
    QList<tavrin::MediaClip> mediaClips;
    QString uniqueIdentifier;
    std::optional<platform::Url> imdbURL;
    QList<tavrin::OfferProvider> offerProviders;
    QList<tavrin::OfferProvider> streamingProviders;
};

// A title whose every property is what the test gave it.
class StubMediaItem : public tavrin::MediaItem {
public:
    // Taken by value and then moved: a temporary is not copied, and a caller's named struct stays
    // usable for the next item.
    explicit StubMediaItem(MediaItemValues values) : m_values(std::move(values)) {}

    // Gives the item as the interface type, ready for code that shares ownership of catalogue
    // items.
    static std::shared_ptr<const tavrin::MediaItem> make(MediaItemValues values)
    {
        return std::make_shared<const StubMediaItem>(std::move(values));
    }

    QString title() const override { return m_values.title; }
    std::optional<QString> showTitle() const override { return m_values.showTitle; }
    QString identifier() const override { return m_values.identifier; }
    std::optional<QString> description() const override { return m_values.description; }
    std::optional<platform::Url> posterURL() const override { return m_values.posterURL; }
    std::optional<platform::Url> detailPageURL() const override { return m_values.detailPageURL; }
    QList<platform::Url> playMediaURLs() const override { return m_values.playMediaURLs; }
    QString mediaType() const override { return m_values.mediaType; }
    std::optional<qint64> releaseYear() const override { return m_values.releaseYear; }
    std::optional<QString> rating() const override { return m_values.rating; }
    QStringList genres() const override { return m_values.genres; }
    std::optional<QList<tavrin::Scoring>> scores() const override { return m_values.scores; }
    QList<tavrin::MediaClip> mediaClips() const override { return m_values.mediaClips; }
    QString uniqueIdentifier() const override { return m_values.uniqueIdentifier; }
    std::optional<platform::Url> imdbURL() const override { return m_values.imdbURL; }
    QList<tavrin::OfferProvider> offerProviders() const override { return m_values.offerProviders; }
    QList<tavrin::OfferProvider> streamingProviders() const override { return m_values.streamingProviders; }

private:
    MediaItemValues m_values;
};

} // namespace lumivast::test
