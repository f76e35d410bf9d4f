#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace lumivast {

// The user's channels (in the user's order) and saved media items. Every call belongs to the
// thread that created the service and acts on the lists at once: reads, changes, callbacks and
// subject sends all happen before it returns. Storing a change may take longer (see
// whenStored()). A channel carries the index its record holds: 0, 1, 2, ... in list order, but
// records a store cannot make a channel of count among them, and a file of an earlier version
// may hold gaps.
class PersistenceService {
public:
    virtual ~PersistenceService() = default;

    // The whole ordered channel list after every channel change; nothing at subscription.
    virtual platform::PassthroughSubject<QList<Channel>> persistenceServiceChannelChange() const = 0;
    // The whole saved list, newest first, after saved-item changes.
    virtual platform::PassthroughSubject<QList<SavedMediaItem>> persistenceServiceSavedMediaItemChange() const = 0;

    virtual void getChannels(const std::function<void(const QList<Channel>&)>& callback) const = 0;
    virtual QList<Channel> getChannels() const = 0;
    // Appends the channel, whatever index it carries, with the count of every stored record as
    // its index; its id must be new.
    virtual void save(const Channel& channel) = 0;
    // Removes the stored channel with the same id and renumbers the rest.
    virtual void deleteChannel(const Channel& channel) = 0;
    // The channel takes position `to`; those in between shift by one.
    virtual void move(const Channel& channel, int to) = 0;
    // The stored channel with the same id gets the data's name, custom URL and icon.
    virtual void update(const Channel& channel, const CustomChannelData& data) = 0;
    // Appends a new channel with a new id.
    virtual void add(const CustomChannelData& customChannelData) = 0;
    // The stored channel whose site the URL belongs to.
    virtual std::optional<Channel> channel(const platform::Url& url) const = 0;
    // One channel per site, in order, when no channel is stored yet.
    virtual void addChannels(const QList<SiteIdentifier>& sites) = 0;
    // Makes the channel addChannels makes of a site at its default address. Any thread may call
    // it, also once the service is gone: a long list's channels (their icons drawn and encoded)
    // are made off the main thread and then given to addMadeChannels.
    using ChannelMaker = std::function<Channel(const SiteIdentifier& site, const platform::Url& defaultAddress)>;
    virtual ChannelMaker defaultChannelMaker() const = 0;
    // What addChannels does with the channels of its sites, with channels made beforehand.
    virtual void addMadeChannels(const QList<Channel>& channels) = 0;

    virtual void deleteSavedMediaItem(const SavedMediaItem& savedMediaItem) = 0;
    // Saved afterwards when it was not, removed when it was.
    virtual void toggleSaved(const SavedMediaItem& savedMediaItem) = 0;
    virtual void getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const = 0;
    virtual bool isMediaItemSaved(const QString& id) const = 0;
    virtual QList<SavedMediaItem> getSavedMediaItems() const = 0;

    // Called back on this thread once every change made so far is stored (with none), or when
    // an attempt to store them failed (with what the user is told); the service keeps the
    // changes then and stores them later. A service that stores nothing answers at once.
    using StoreCompletion = std::function<void(const std::optional<QString>& failure)>;
    virtual void whenStored(StoreCompletion completion) { completion(std::nullopt); }

    // Called back once, on this thread, when the lists hold what earlier runs stored: at once
    // when they do already, else when the store has read it (a store another program holds
    // locked is read once it is free; until then the lists hold only this run's changes). A
    // service that keeps nothing from earlier runs answers at once.
    virtual void whenListsRead(std::function<void()> then) { then(); }
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PersistenceService)

} // namespace lumivast
