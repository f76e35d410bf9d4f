#pragma once

#include "LumivastStreamingAppKit/core/persistence/ChangeNoticingPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"

#include <QDateTime>

#include <functional>

namespace lumivast {

// Channels and saved media items in memory only, gone with the instance. Every single change
// of the channel list (append, remove, insert, replace, one index set, the whole list
// replaced) sends the whole list at once, so observers also see the intermediate lists. The
// channel list keeps the order of the operations; it is never sorted by index.
class InMemoryPersistenceService final : public ChangeNoticingPersistenceService {
public:
    explicit InMemoryPersistenceService(SiteImageProvider siteImages = bundledSiteImage);

    void getChannels(const std::function<void(const QList<Channel>&)>& callback) const override;
    QList<Channel> getChannels() const override;
    void save(const Channel& channel) override;
    void deleteChannel(const Channel& channel) override;
    void move(const Channel& channel, int to) override;
    void update(const Channel& channel, const CustomChannelData& data) override;
    void add(const CustomChannelData& customChannelData) override;
    std::optional<Channel> channel(const platform::Url& url) const override;
    // Replaces whatever is stored by one channel per site.
    void addChannels(const QList<SiteIdentifier>& sites) override;
    ChannelMaker defaultChannelMaker() const override;
    void addMadeChannels(const QList<Channel>& channels) override;

    // Saved items, newest first; removing one sends the list once more than adding one, as the
    // database implementation does.
    void deleteSavedMediaItem(const SavedMediaItem& savedMediaItem) override;
    void toggleSaved(const SavedMediaItem& savedMediaItem) override;
    void getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const override;
    bool isMediaItemSaved(const QString& id) const override;
    QList<SavedMediaItem> getSavedMediaItems() const override;

private:
    qsizetype positionOf(const Channel& channel) const;
    void channelsChanged();
    void setIndex(qsizetype position, int index);

    QList<Channel> m_channels;
    QList<SavedMediaItem> m_savedMediaItems; // newest first
    SiteImageProvider m_siteImages;
};

} // namespace lumivast
