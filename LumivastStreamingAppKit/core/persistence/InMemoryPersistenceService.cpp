/*
 * Keeps channels and saved items in two lists and sends the changed list straight after each edit.
 * Observers run during a send and may call back into the service, so code that goes on after a
 * send checks positions against the list's current size. Channels are looked up by id, and an
 * index is rewritten from the position after a removal or a move. No lock guards the lists.
 */
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"

#include <algorithm>

namespace lumivast {

InMemoryPersistenceService::InMemoryPersistenceService(SiteImageProvider siteImages) : m_siteImages(std::move(siteImages))
{
}

void InMemoryPersistenceService::channelsChanged()
{
    sendChannelChange(m_channels);
}

// Sends even when the index was right already, so renumbering three channels gives three notices.
// The position must not be negative.
void InMemoryPersistenceService::setIndex(qsizetype position, int index)
{
    // An observer of an earlier send may have shortened the list.
    if (position >= m_channels.size())
        return;
    m_channels[position].index = index;
    channelsChanged();
}

// Compares ids alone, so a caller's copy with an outdated name or index still finds its entry. The
// answer is -1 when the id is not in the list.
qsizetype InMemoryPersistenceService::positionOf(const Channel& channel) const
{
    const auto found = std::find_if(m_channels.cbegin(), m_channels.cend(),
                                    [&channel](const Channel& stored) { return stored.id == channel.id; });
    return found == m_channels.cend() ? -1 : found - m_channels.cbegin();
}

void InMemoryPersistenceService::getChannels(const std::function<void(const QList<Channel>&)>& callback) const
{
    callback(m_channels);
}

QList<Channel> InMemoryPersistenceService::getChannels() const
{
    return m_channels;
}

void InMemoryPersistenceService::save(const Channel& channel)
{
    Channel appended = channel;
    // The caller's index is ignored: a channel saved to a list of three gets index 3.
    appended.index = int(m_channels.size());
    m_channels.append(std::move(appended));
    channelsChanged();
}

void InMemoryPersistenceService::deleteChannel(const Channel& channel)
{
    const qsizetype removed = positionOf(channel);
    if (removed < 0)
        return;
    m_channels.removeAt(removed);
    channelsChanged();
    // Channels before the gap keep their index. Deleting B from A0 B1 C2 D3 first sends A0 C2 D3,
    // then C becomes 1 and D becomes 2, with a notice each. The size is read again in each round
    // because an observer may change the list.
    for (qsizetype position = removed; position < m_channels.size(); ++position)
        setIndex(position, int(position));
}

void InMemoryPersistenceService::move(const Channel& channel, int to)
{
    // Checked against the list before the removal, so the last allowed target is the current last
    // position.
    if (to < 0 || to >= m_channels.size())
        return;
    const qsizetype from = positionOf(channel);
    if (from < 0)
        return;
    m_channels.removeAt(from);
    channelsChanged();
    // The limit matters when an observer of the removal has shortened the list; inserting past the
    // end is not allowed. What goes in is the caller's copy, not the entry taken out.
    m_channels.insert(std::min<qsizetype>(to, m_channels.size()), channel);
    channelsChanged();
    // Only the positions between source and target have shifted. Moving D to 1 in A0 B1 C2 D3
    // gives A D B C, and positions 1 to 3 are renumbered: five notices with the removal and the
    // insertion.
    for (qsizetype position = std::min<qsizetype>(from, to); position <= std::max<qsizetype>(from, to); ++position)
        setIndex(position, int(position));
}

void InMemoryPersistenceService::update(const Channel& channel, const CustomChannelData& data)
{
    const qsizetype position = positionOf(channel);
    if (position < 0)
        return;
    // Id and index come from the passed channel. The address becomes a custom one even where the
    // channel had a default URL before.
    Channel updated = channel;
    updated.name = data.name;
    updated.channelURL = ChannelURL::custom(data.url);
    updated.iconImage = iconImageData(data.iconImage);
    m_channels[position] = std::move(updated);
    channelsChanged();
}

void InMemoryPersistenceService::add(const CustomChannelData& customChannelData)
{
    m_channels.append(Channel{int(m_channels.size()), iconImageData(customChannelData.iconImage), QUuid::createUuid(),
                              customChannelData.name, ChannelURL::custom(customChannelData.url)});
    channelsChanged();
}

std::optional<Channel> InMemoryPersistenceService::channel(const platform::Url& url) const
{
    return channelMatchingSite(url, m_channels);
}

void InMemoryPersistenceService::addChannels(const QList<SiteIdentifier>& sites)
{
    m_channels.clear();
    channelsChanged();
    // A site without a default address is skipped and leaves no gap, since add() numbers by the
    // current size: of three sites with the middle one skipped, the others get 0 and 1.
    for (const SiteIdentifier& site : sites) {
        if (std::optional<CustomChannelData> data = defaultChannelData(site, m_siteImages))
            add(*data);
    }
}

PersistenceService::ChannelMaker InMemoryPersistenceService::defaultChannelMaker() const
{
    // Captures a copy of the image provider and not the service, so the maker can be used after
    // the service is gone. Its channels carry index 0 until addMadeChannels() numbers them.
    return [siteImages = m_siteImages](const SiteIdentifier& site, const platform::Url& address) {
        return defaultChannel(site, address, siteImages);
    };
}

void InMemoryPersistenceService::addMadeChannels(const QList<Channel>& channels)
{
    m_channels.clear();
    channelsChanged();
    for (Channel channel : channels) {
        // Whatever index the channel came with is replaced. The size is read anew for each one, as
        // an observer of the previous send may have changed the list.
        channel.index = int(m_channels.size());
        m_channels.append(std::move(channel));
        channelsChanged();
    }
}

void InMemoryPersistenceService::deleteSavedMediaItem(const SavedMediaItem& savedMediaItem)
{
    // Takes out every entry with this id; when there was none, no notice is sent.
    const auto removed = m_savedMediaItems.removeIf(
        [&savedMediaItem](const SavedMediaItem& stored) { return stored.id == savedMediaItem.id; });
    if (removed > 0)
        sendSavedMediaItemChange(m_savedMediaItems);
}

void InMemoryPersistenceService::toggleSaved(const SavedMediaItem& savedMediaItem)
{
    // Decided by id alone, so an item whose title has changed since still counts as saved and is
    // removed. A new item goes to the front, which keeps the order newest first without comparing
    // dates.
    if (isMediaItemSaved(savedMediaItem.id))
        deleteSavedMediaItem(savedMediaItem);
    else
        m_savedMediaItems.prepend(savedMediaItem);
    sendSavedMediaItemChange(m_savedMediaItems);
}

void InMemoryPersistenceService::getSavedMediaItems(const std::function<void(const QList<SavedMediaItem>&)>& callback) const
{
    callback(m_savedMediaItems);
}

bool InMemoryPersistenceService::isMediaItemSaved(const QString& id) const
{
    return std::any_of(m_savedMediaItems.cbegin(), m_savedMediaItems.cend(),
                       [&id](const SavedMediaItem& stored) { return stored.id == id; });
}

QList<SavedMediaItem> InMemoryPersistenceService::getSavedMediaItems() const
{
    return m_savedMediaItems;
}

} // namespace lumivast
