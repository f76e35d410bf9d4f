#pragma once

#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"

#include <QDateTime>

#include <functional>
#include <future>
#include <optional>

namespace lumivast {

// The channels and saved media items in the SQLite file "default.realm". Each change is one
// transaction: the file holds the state before it or after it, never a part of it.
class RealmPersistenceService final : public PersistenceService {
public:
    using Clock = std::function<QDateTime()>;

    // "$XDG_DATA_HOME/Lumivast/Lumivast Streaming/default.realm", worked out once per process.
    static QString defaultDatabasePath();

    // Starts opening the database at `databasePath` on a background thread; the next service
    // made on that path takes it, waiting for the opening if it is still under way. At a start,
    // the database then opens while the web engine starts rather than on the main thread. The
    // future is ready once the opening is done. While an opening waits to be taken, another call
    // changes nothing and gives that opening's future.
    static std::shared_future<void> openDatabaseAhead(const QString& databasePath);

    RealmPersistenceService();
    explicit RealmPersistenceService(const QString& databasePath, SiteImageProvider siteImages = bundledSiteImage,
                                     Clock now = &QDateTime::currentDateTimeUtc);

    platform::PassthroughSubject<QList<Channel>> persistenceServiceChannelChange() const override
    {
        return m_persistenceServiceChannelChange;
    }
    platform::PassthroughSubject<QList<SavedMediaItem>> persistenceServiceSavedMediaItemChange() const override
    {
        return m_persistenceServiceSavedMediaItemChange;
    }

    void getChannels(const std::function<void(const QList<Channel>&)>& callback) const override;
    QList<Channel> getChannels() const override;
    void save(const Channel& channel) override;
    void deleteChannel(const Channel& channel) override;
    void move(const Channel& channel, int to) override;
    void update(const Channel& channel, const CustomChannelData& data) override;
    void add(const CustomChannelData& customChannelData) override;
    std::optional<Channel> channel(const platform::Url& url) const override;
    void addChannels(const QList<SiteIdentifier>& sites) override;

    void deleteSavedMediaItem(const SavedMediaItem& savedMediaItem) override;
    void toggleSaved(const SavedMediaItem& savedMediaItem) override;
    void getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const override;
    bool isMediaItemSaved(const QString& id) const override;
    QList<SavedMediaItem> getSavedMediaItems() const override;

private:
    struct NewChannel {
        QString id;
        QString name;
        QString urlString;
        std::optional<QByteArray> iconImageData;
    };
    using Work = std::function<std::optional<SqliteError>(const SqliteDatabase& database)>;

    std::optional<SqliteError> write(const Work& work);
    void canonicalizeChannelIds();
    void appendChannels(const QList<NewChannel>& channels);
    bool channelExists(const Channel& channel) const;
    QList<Channel> readChannels(bool inListOrder) const;
    void refreshChannels();
    void sendSavedMediaItems(const QList<SavedMediaItem>& items);

    std::optional<SqliteDatabase> m_realm;
    platform::PassthroughSubject<QList<Channel>> m_persistenceServiceChannelChange;
    platform::PassthroughSubject<QList<SavedMediaItem>> m_persistenceServiceSavedMediaItemChange;
    SiteImageProvider m_siteImages;
    Clock m_now;
};

} // namespace lumivast
