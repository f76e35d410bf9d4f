/*
 * Runs the in-memory channel service and records the lists it sends to observers. Changing a
 * channel list takes several steps, and the service sends the whole list after each one, so the
 * tests compare intermediate lists as well as the final one. Saved titles are checked in the same
 * way through their own signal.
 */
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"

#include "PersistenceTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace persistence_test;

namespace {

class InMemoryPersistenceServiceTest : public testing::Test {
protected:
    // Answers with the same picture for any site, which lets a test recognise an icon that came
    // from here.
    InMemoryPersistenceService service{[](const SiteIdentifier&) { return std::optional<QImage>(halfTransparentImage()); }};

    // The index 9 is deliberately wrong: saving replaces it with the number of channels already
    // there. The returned list is a copy with the indexes and ids as stored.
    QList<Channel> saveChannels(int count)
    {
        for (int i = 0; i < count; ++i)
            service.save(customChannel(QString("c%1").arg(i), 9, QString("https://site%1.example/").arg(i)));
        return service.getChannels();
    }

    // Each sent list as "name:index" texts.
    static QList<QStringList> describe(const QList<QList<Channel>>& lists)
    {
        QList<QStringList> described;
        for (const QList<Channel>& list : lists) {
            QStringList entries;
            for (const Channel& channel : list)
                entries << QString("%1:%2").arg(channel.name).arg(channel.index);
            described << entries;
        }
        return described;
    }
};

TEST_F(InMemoryPersistenceServiceTest, savingAppendsWithTheCountAsIndexAndSendsEachTime)
{
    Recorder<QList<Channel>> sent(service.persistenceServiceChannelChange());
    saveChannels(2);

    EXPECT_EQ(describe(sent.values), QList<QStringList>({{"c0:0"}, {"c0:0", "c1:1"}}));
    QList<Channel> handed;
    // The callback has run by the time the call returns, so its result can be compared on the next
    // line.
    service.getChannels([&handed](const QList<Channel>& channels) { handed = channels; });
    EXPECT_EQ(handed, service.getChannels());
    EXPECT_EQ(indexesOf(handed), QList<int>({0, 1}));
}

TEST_F(InMemoryPersistenceServiceTest, deletingSendsAfterTheRemovalAndAfterEachIndex)
{
    const QList<Channel> channels = saveChannels(3);
    Recorder<QList<Channel>> sent(service.persistenceServiceChannelChange());

    // The first list has lost c0 but keeps the old indexes 1 and 2. Then c1 becomes 0 and c2
    // becomes 1, with a send after each, which makes three.
    service.deleteChannel(channels[0]);
    EXPECT_EQ(describe(sent.values),
              QList<QStringList>({{"c1:1", "c2:2"}, {"c1:0", "c2:2"}, {"c1:0", "c2:1"}}));

    sent.values.clear();
    // Removing the last channel leaves the other index right, so the removal is the only send.
    service.deleteChannel(service.getChannels().last());
    EXPECT_EQ(describe(sent.values), QList<QStringList>({{"c1:0"}}));

    sent.values.clear();
    service.deleteChannel(customChannel("stranger"));
    EXPECT_TRUE(sent.values.isEmpty());
}

TEST_F(InMemoryPersistenceServiceTest, movingSendsEveryIntermediateList)
{
    const QList<Channel> channels = saveChannels(3);
    Recorder<QList<Channel>> sent(service.persistenceServiceChannelChange());

    // The channel is taken out, put in at the front with its old index 2, and then the indexes are
    // corrected from the front: c2 to 0, c0 to 1, c1 to 2. That makes five sends, and in between
    // two channels may share an index.
    service.move(channels[2], 0);
    EXPECT_EQ(describe(sent.values), QList<QStringList>({
                                         {"c0:0", "c1:1"},
                                         {"c2:2", "c0:0", "c1:1"},
                                         {"c2:0", "c0:0", "c1:1"},
                                         {"c2:0", "c0:1", "c1:1"},
                                         {"c2:0", "c0:1", "c1:2"},
                                     }));

    sent.values.clear();
    // With three channels the valid targets are 0 to 2. Anything outside is ignored without a
    // send, as is a channel the service does not hold.
    for (const int target : {3, -1})
        service.move(channels[0], target);
    service.move(customChannel("stranger"), 0);
    EXPECT_TRUE(sent.values.isEmpty());
    EXPECT_EQ(namesOf(service.getChannels()), QStringList({"c2", "c0", "c1"}));
}

TEST_F(InMemoryPersistenceServiceTest, anObserverShorteningTheListDuringAMoveCausesNoHarm)
{
    const QList<Channel> channels = saveChannels(4);
    bool acted = false;
    // The first send of the move (after the removal) makes the observer delete two channels.
    const platform::Disposable subscription =
        platform::Signal<QList<Channel>>(service.persistenceServiceChannelChange()).observe([&](const QList<Channel>&) {
            // The flag is set before the deletions because each of them sends too and calls this
            // observer again.
            if (std::exchange(acted, true))
                return;
            service.deleteChannel(channels[1]);
            service.deleteChannel(channels[2]);
        });

    // After the removal the list is c1, c2, c3, and the observer cuts it down to c3. Target 3 was
    // valid at the start but now lies past the end, so c0 goes in last, at index 1.
    service.move(channels[0], 3);

    EXPECT_EQ(namesOf(service.getChannels()), QStringList({"c3", "c0"}));
    EXPECT_EQ(indexesOf(service.getChannels()), QList<int>({0, 1}));
}

TEST_F(InMemoryPersistenceServiceTest, updatingReplacesNameAddressAndIcon)
{
    service.add({"With icon", url("https://icon.example/"), halfTransparentImage()});
    const Channel stored = service.getChannels()[0];
    // Without an icon to begin with, the check that the update clears it would prove nothing.
    ASSERT_TRUE(stored.iconImage);
    Recorder<QList<Channel>> sent(service.persistenceServiceChannelChange());

    service.update(stored, {"Renamed", url("https://renamed.example/"), std::nullopt});

    const Channel updated = service.getChannels()[0];
    EXPECT_EQ(updated.id, stored.id);
    EXPECT_EQ(updated.name, "Renamed");
    EXPECT_EQ(updated.channelURL, ChannelURL::custom(url("https://renamed.example/")));
    EXPECT_EQ(updated.iconImage, std::nullopt) << "data without an icon clears it";
    // Name, address and icon change together in a single send, unlike the step by step sends of a
    // move.
    EXPECT_EQ(sent.values.size(), 1);
}

TEST_F(InMemoryPersistenceServiceTest, defaultChannelsReplaceWhateverIsStored)
{
    saveChannels(5);
    Recorder<QList<Channel>> sent(service.persistenceServiceChannelChange());

    service.addChannels({SiteIdentifier::netflix, SiteIdentifier::hulu});

    const QList<Channel> channels = service.getChannels();
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(namesOf(channels), QStringList({"Netflix", "Hulu"}));
    EXPECT_EQ(indexesOf(channels), QList<int>({0, 1}));
    EXPECT_TRUE(isWhiteHalfTransparentIcon(channels[1].iconImage));
    // One send for the emptied list and one for each of the two new channels. Observers therefore
    // see an empty list for a moment.
    ASSERT_EQ(sent.values.size(), 3);
    EXPECT_TRUE(sent.values[0].isEmpty());
    EXPECT_EQ(service.channel(url("https://www.hulu.com"))->id, channels[1].id);
}

TEST_F(InMemoryPersistenceServiceTest, savedItemsAreKeptNewestFirst)
{
    Recorder<QList<SavedMediaItem>> sent(service.persistenceServiceSavedMediaItemChange());
    const SavedMediaItem first{"justwatch:///?identifier=1", "One", std::nullopt};
    const SavedMediaItem second{"justwatch:///?identifier=2", "Two", std::nullopt};

    service.toggleSaved(first);
    // The newer item goes to the front, so the order becomes Two, One.
    service.toggleSaved(second);
    EXPECT_EQ(idsOf(service.getSavedMediaItems()), QStringList({second.id, first.id}));
    EXPECT_TRUE(service.isMediaItemSaved(first.id));
    EXPECT_EQ(sent.values.size(), 2);

    sent.values.clear();
    // Toggling an item that is already saved removes it. This sends twice, where adding sent once,
    // and the second list is the one without the item.
    service.toggleSaved(first);
    ASSERT_EQ(sent.values.size(), 2);
    EXPECT_EQ(idsOf(sent.values[1]), QStringList({second.id}));
    EXPECT_FALSE(service.isMediaItemSaved(first.id));
}

} // namespace
