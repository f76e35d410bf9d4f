#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"

namespace lumivast::test {

// A catalogue client without a network: it offers the genres and rating sources the test gives
// it (the catalogue's own tables unless told otherwise) and answers every request at once, on the
// caller's thread, with an empty page (a title request with a transport error).
class StubTavrinClient : public tavrin::TavrinClient {
public:
    QList<tavrin::MediaGenre> genres = tavrin::justWatchGenres();
    QList<tavrin::MediaScoringFilter> scoringFilters = tavrin::justWatchScoringFilters();

    QList<tavrin::MediaGenre> mediaGenres() const override { return genres; }
    QList<tavrin::MediaScoringFilter> mediaScoringFilters() const override { return scoringFilters; }

    void searchMedias(const QString&, const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        callback(tavrin::MediaCollection::emptyCollection());
    }
    void fetchPopularMedias(const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        callback(tavrin::MediaCollection::emptyCollection());
    }
    void fetchNewMedias(const tavrin::TavrinFilter&, std::optional<qint64>, TimedCollectionCallback callback) override
    {
        callback(tavrin::TimedMediaCollection::emptyCollection());
    }
    void fetchMediaDetail(const tavrin::MediaItem&, MediaDetailCallback callback) override
    {
        callback(tavrin::TavrinError{tavrin::TavrinError::Kind::transport, QString()});
    }
    void fetchMediaDetail(const QString&, const QString&, MediaDetailCallback callback) override
    {
        callback(tavrin::TavrinError{tavrin::TavrinError::Kind::transport, QString()});
    }
};

} // namespace lumivast::test
