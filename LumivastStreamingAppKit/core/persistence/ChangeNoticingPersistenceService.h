#pragma once

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"

namespace lumivast {

// Holds the two change notices of a store (the channel list, the saved list) and sends them, so
// that every store tells its observers the same way. When to send stays with the store.
class ChangeNoticingPersistenceService : public PersistenceService {
public:
    platform::PassthroughSubject<QList<Channel>> persistenceServiceChannelChange() const final
    {
        return m_persistenceServiceChannelChange;
    }
    platform::PassthroughSubject<QList<SavedMediaItem>> persistenceServiceSavedMediaItemChange() const final
    {
        return m_persistenceServiceSavedMediaItemChange;
    }

protected:
    void sendChannelChange(const QList<Channel>& channels) { m_persistenceServiceChannelChange.send(channels); }
    void sendSavedMediaItemChange(const QList<SavedMediaItem>& savedMediaItems)
    {
        m_persistenceServiceSavedMediaItemChange.send(savedMediaItems);
    }

private:
    platform::PassthroughSubject<QList<Channel>> m_persistenceServiceChannelChange;
    platform::PassthroughSubject<QList<SavedMediaItem>> m_persistenceServiceSavedMediaItemChange;
};

} // namespace lumivast
