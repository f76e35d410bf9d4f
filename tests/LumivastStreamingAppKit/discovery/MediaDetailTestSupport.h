/*
 * Lets a test drive a title's detail view model by hand: title requests queue in a fake catalogue
 * client until the test answers or fails them, while channels and saved titles go through a real
 * persistence file in a temporary folder. The usual path is makeModel, then a load, which appends
 * to the client's requests, then answerLast or fail, which runs the stored callback inside that
 * call. Calls made of the coordinator become strings in one list, so a test can compare their
 * order and arguments together.
 */
#pragma once

#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"

#include "support/StubMediaItem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <memory>

namespace lumivast::test {

inline platform::Url webURL(const QString& text)
{
    // value() throws when the text does not parse, so a mistyped address stops the test here and
    // not in a later comparison.
    return platform::Url::fromString(text).value();
}

inline tavrin::OfferProvider offer(qint64 id, const QString& name, const QString& url,
                                   tavrin::OfferType type = tavrin::OfferType::flatrate)
{
    return {id, name, webURL(url), type};
}

inline Channel channelAt(const QString& name, const QString& address)
{
    // The identifier is new on each call, so two channels with the same name and address still
    // differ.
    return {0, std::nullopt, QUuid::createUuid(), name, ChannelURL::custom(webURL(address))};
}

// A catalogue client whose title requests wait until the test answers them.
class FakeTavrinClient : public tavrin::TavrinClient {
public:
    struct Request {
        QString identifier;
        QString mediaType;
        MediaDetailCallback callback;
    };

    // In order of arrival. Answered requests stay in the list, so an index keeps meaning the same
    // request after later loads.
    QList<Request> requests;

    QList<tavrin::MediaGenre> mediaGenres() const override { return {}; }
    QList<tavrin::MediaScoringFilter> mediaScoringFilters() const override { return {}; }
    void searchMedias(const QString&, const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        // Collection requests fail at once; only title requests are held back for the test.
        callback(tavrin::MediaCollection::failedCollection());
    }
    void fetchPopularMedias(const tavrin::TavrinFilter&, std::optional<qint64>, CollectionCallback callback) override
    {
        callback(tavrin::MediaCollection::failedCollection());
    }
    void fetchNewMedias(const tavrin::TavrinFilter&, std::optional<qint64>, TimedCollectionCallback callback) override
    {
        callback(tavrin::TimedMediaCollection::failedCollection());
    }
    void fetchMediaDetail(const tavrin::MediaItem& item, MediaDetailCallback callback) override
    {
        requests.append({item.identifier(), item.mediaType(), std::move(callback)});
    }
    void fetchMediaDetail(const QString& id, const QString& mediaType, MediaDetailCallback callback) override
    {
        // Recorded in the same form as a request made with an item, so a test need not know which
        // overload was called.
        requests.append({id, mediaType, std::move(callback)});
    }

    void answer(int request, std::shared_ptr<const tavrin::MediaItem> item)
    {
        requests[request].callback(tavrin::MediaDetailResult(std::move(item)));
    }
    // A load must have begun first: with no request the index would be -1. After several loads
    // this answers the newest.
    void answerLast(std::shared_ptr<const tavrin::MediaItem> item) { answer(int(requests.size()) - 1, std::move(item)); }
    void fail(int request, const QString& description)
    {
        requests[request].callback(
            tavrin::MediaDetailResult(tavrin::TavrinError{tavrin::TavrinError::Kind::unreadableAnswer, description}));
    }
};

// Every call the view model or the page makes of the coordinator, as text: "open <url>",
// "offers <view>", "links <view>", "close", "clip <id>".
class RecordingDetailDelegate : public MediasDetialViewControllerViewModelDelegate {
public:
    QStringList calls;

    // The view is recorded by its object name, which shows which button was passed along; a null
    // view reads "offers none".
    void showOfferProviders(QWidget* view) override { calls << "offers " + (view ? view->objectName() : "none"); }
    void showAdditionalLinks(QWidget* view) override { calls << "links " + (view ? view->objectName() : "none"); }
    void openMediaURL(const platform::Url& url) override { calls << "open " + url.absoluteString(); }
    void closeMediaDetail() override { calls << "close"; }
    void showMediaClip(const tavrin::MediaClip& clip) override { calls << "clip " + clip.externalId; }
};

// A detail view model over a fake client and a real SQLite persistence file of its own, in the
// "US" region of the package's site table.
struct DetailModelFixture {
    QTemporaryDir folder;
    // Declared after the folder because its path comes from it. Members are destroyed in reverse
    // order, so the fixture lets go of the file before the folder is removed.
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(QDir(folder.path()).filePath("default.realm"));
    std::shared_ptr<FakeTavrinClient> client = std::make_shared<FakeTavrinClient>();

    std::unique_ptr<MediasDetialViewControllerViewModel> makeModel(MediaDetailItem item)
    {
        // Client and persistence are shared with the fixture, so the test can answer the model's
        // requests and read what it saved, and models from one fixture work on the same file.
        return std::make_unique<MediasDetialViewControllerViewModel>(std::move(item), client, persistence,
                                                                     SiteURLLocalization{"US", platform::Bundle::main()});
    }

    // A model for the partial title, loaded with the complete one.
    std::unique_ptr<MediasDetialViewControllerViewModel> loadedModel(const MediaItemValues& values)
    {
        auto model = makeModel(MediaDetailItem::mediaItem(StubMediaItem::make(partial(values))));
        // The load has to come before the answer, since it is what puts a request in the client's
        // list.
        model->loadMediaDetail();
        client->answerLast(StubMediaItem::make(values));
        return model;
    }

    void addChannel(const QString& name, const QString& address) { persistence->save(channelAt(name, address)); }

    // What a discovery grid hands over: the title's identity only.
    static MediaItemValues partial(const MediaItemValues& values)
    {
        // Other fields keep their defaults, so a score, clip or offer seen later can only have
        // come from the answer.
        MediaItemValues partial;
        partial.title = values.title;
        partial.identifier = values.identifier;
        partial.mediaType = values.mediaType;
        partial.uniqueIdentifier = values.uniqueIdentifier;
        return partial;
    }
};

} // namespace lumivast::test
