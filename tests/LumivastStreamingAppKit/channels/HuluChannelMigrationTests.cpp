/*
 * Checks that a channel pointing at the old Hulu login, by the HULU_URL key or by the exact login
 * address, is moved to the home page address while the rest of the channel stays as it was. Each
 * fixture test saves channels through a persistence service over a file in a temporary folder,
 * runs the migration and compares the lists before and after. The migration gets that service from
 * a container, which lets the last fixture test swap in a service whose file is still locked. The
 * closing test covers how the two addresses are formed from host names.
 */
#include "LumivastStreamingAppKit/channels/HuluChannelMigration.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include "../core/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

const HuluChannelAddresses addresses{"auth.streaming.test", "www.streaming.test"};
const QString oldLogin = "https://auth.streaming.test/web/login?next=https%3A%2F%2Fwww.streaming.test%2F";
const QString home = "https://www.streaming.test/";

// Encodes a small green picture as PNG. QBuffer writes straight into `bytes`, so the array is
// complete when save() returns, and the tests can compare icons byte for byte.
QByteArray pngIcon()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Channels in a real database file, served to the migration by a container of its own.
class HuluChannelMigrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The closure reads the member when it is called, not when it is defined, so a test may
        // replace `persistence` as long as it does so before it migrates.
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
    }

    void save(const QString& name, ChannelURL url, std::optional<QByteArray> icon = std::nullopt)
    {
        // The current count becomes the index: the first saved channel gets 0, the next 1.
        // Position in the list and index therefore agree for channels saved in a row.
        persistence->save(Channel{int(persistence->getChannels().size()), std::move(icon), QUuid::createUuid(), name, std::move(url)});
    }

    // The migration object is a temporary that is gone when this call returns. A second call
    // starts without state from the first, and work put off until the store is read has to outlive
    // the object.
    void migrate(const HuluChannelAddresses& with = addresses) { HuluChannelMigration(container, with).migrate(); }

    // Declared before the service because the service's path is built from it. Members are
    // destroyed in reverse order, so the fixture lets go of the service before the folder is
    // deleted.
    QTemporaryDir folder;
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
};

TEST_F(HuluChannelMigrationTest, theBuiltInChannelBecomesACustomChannelOnTheHomePage)
{
    save("Netflix", ChannelURL::custom(*Url::fromString("https://www.netflix.com/")));
    save("My Hulu", ChannelURL::defaultURL("HULU_URL"), pngIcon());
    const QList<Channel> before = persistence->getChannels();

    migrate();

    const QList<Channel> after = persistence->getChannels();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1].channelURL, ChannelURL::custom(*Url::fromString(home)));
    EXPECT_EQ(after[1].name, "My Hulu");
    EXPECT_EQ(after[1].index, 1);
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_EQ(after[1].iconImage, before[1].iconImage);

    // Migrated channels no longer match.
    migrate();
    EXPECT_EQ(persistence->getChannels(), after);
}

TEST_F(HuluChannelMigrationTest, onlyTheExactOldLoginAddressMatches)
{
    // The match is by literal text. A capital host or a decoded `next` leads to the same page and
    // still doesn't match, nor does a trailing `&`, a doubled slash or a missing query.
    const struct {
        QString address;
        bool migrated;
    } cases[] = {
        {oldLogin, true},
        {oldLogin + "&", false},
        {"https://AUTH.streaming.test/web/login?next=https%3A%2F%2Fwww.streaming.test%2F", false},
        {"https://auth.streaming.test//web/login?next=https%3A%2F%2Fwww.streaming.test%2F", false},
        {"https://auth.streaming.test/web/login?next=https://www.streaming.test/", false},
        {"https://auth.streaming.test/web/login", false},
    };
    for (const auto& c : cases)
        save(c.address, ChannelURL::custom(*Url::fromString(c.address)));

    migrate();

    const QList<Channel> after = persistence->getChannels();
    // Fatal on a mismatch, because the loop below uses one position for both the channels and the
    // cases.
    ASSERT_EQ(after.size(), std::size(cases));
    for (qsizetype position = 0; position < after.size(); ++position) {
        SCOPED_TRACE(cases[position].address.toStdString());
        const QString expected = cases[position].migrated ? home : cases[position].address;
        EXPECT_EQ(after[position].channelURL.customURL()->absoluteString(), expected);
        EXPECT_EQ(after[position].name, cases[position].address);
    }
}

TEST_F(HuluChannelMigrationTest, everyMatchingChannelIsUpdatedAndAnEmptyStoreStaysEmpty)
{
    migrate();
    EXPECT_TRUE(persistence->getChannels().isEmpty());

    save("First", ChannelURL::defaultURL("HULU_URL"));
    save("YouTube", ChannelURL::defaultURL("YOUTUBE_URL"));
    save("Second", ChannelURL::custom(*Url::fromString(oldLogin)));
    migrate();

    // Custom channels are listed by address and built-in ones by key, so a single comparison shows
    // the two Hulu forms moved and YouTube still on its key.
    QStringList addresses;
    for (const Channel& channel : persistence->getChannels())
        addresses << (channel.channelURL.isCustom() ? channel.channelURL.customURL()->absoluteString() : *channel.channelURL.key());
    EXPECT_EQ(addresses, QStringList({home, "YOUTUBE_URL", home}));
}

TEST_F(HuluChannelMigrationTest, withoutAHomeHostNothingChanges)
{
    save("Hulu", ChannelURL::defaultURL("HULU_URL"));
    const QList<Channel> before = persistence->getChannels();
    // The channel would match by its key, but without a home host there is no address to move it
    // to, so it keeps HULU_URL.
    migrate({"auth.streaming.test", ""});
    EXPECT_EQ(persistence->getChannels(), before);
}

// Another program holds the file while the program starts: the migration waits for the stored
// channels, changes them once they are read, and keeps what the user did meanwhile.
TEST_F(HuluChannelMigrationTest, aStoreLockedAtTheStartIsMigratedOnceItsChannelsAreRead)
{
    save("Netflix", ChannelURL::custom(*Url::fromString("https://www.netflix.com/")));
    save("My Hulu", ChannelURL::defaultURL("HULU_URL"), pngIcon());
    const QList<Channel> stored = persistence->getChannels();
    // Both channels must be in the file before the service is dropped, since the rest of the test
    // relies on reading them back.
    ASSERT_TRUE(persistence->waitUntilStored(std::chrono::seconds(10)));
    persistence.reset();

    const QString path = folder.filePath("default.realm");
    SqliteDatabase holder = SqliteDatabase::open(path).value();
    // The open exclusive transaction keeps the new service from reading until the COMMIT below. A
    // false result from execute() means that the statement worked.
    ASSERT_FALSE(holder.execute("BEGIN EXCLUSIVE"));
    PersistenceStoreTiming timing;
    // With no wait for the first read, the constructor returns while the file is still locked,
    // which the hasReadTheFile() check confirms.
    timing.firstReadWait = std::chrono::milliseconds(0);
    persistence = std::make_shared<RealmPersistenceService>(path, bundledSiteImage, &QDateTime::currentDateTimeUtc, timing);
    ASSERT_FALSE(persistence->hasReadTheFile());
    persistence_test::Recorder<QList<Channel>> sent(persistence->persistenceServiceChannelChange());

    migrate();
    persistence->add({"Meanwhile", *Url::fromString("https://meanwhile.example/"), std::nullopt});
    // The single list sent so far comes from add(). The migration has announced nothing, because
    // it has not yet seen the stored channels.
    ASSERT_EQ(sent.values.size(), 1);

    ASSERT_FALSE(holder.execute("COMMIT"));
    ASSERT_TRUE(persistence_test::runUntil([&] { return persistence->hasReadTheFile(); }, *persistence));
    const QList<Channel> after = persistence->getChannels();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], stored[0]);
    EXPECT_EQ(after[1].id, stored[1].id);
    EXPECT_EQ(after[1].name, "My Hulu");
    EXPECT_EQ(after[1].index, 1);
    EXPECT_EQ(after[1].iconImage, stored[1].iconImage);
    EXPECT_EQ(after[1].channelURL, ChannelURL::custom(*Url::fromString(home)));
    EXPECT_EQ(after[2].name, "Meanwhile");
    // The lists as read, then once more with the migrated channel: the migration ran once.
    EXPECT_EQ(sent.values.size(), 3);
    EXPECT_EQ(sent.values.last(), after);

    ASSERT_TRUE(persistence->waitUntilStored(std::chrono::seconds(10)));
    // The new service gets time to finish its first read, so getChannels() shows what the file
    // holds and not a list that is still empty.
    timing.firstReadWait = std::chrono::seconds(10);
    EXPECT_EQ(RealmPersistenceService(path, bundledSiteImage, &QDateTime::currentDateTimeUtc, timing).getChannels(), after)
        << "and so it is in the file";
}

TEST(HuluChannelAddresses, formsBothAddressesFromTheHosts)
{
    EXPECT_EQ(addresses.oldLoginAddress(), oldLogin);
    EXPECT_EQ(addresses.homeAddress(), home);

    // The home page defaults to the host of the built-in channel's own address.
    const std::optional<Url> packaged =
        localizedSiteURL("HULU_URL", SiteURLLocalization{"US", platform::Bundle::main()});
    // Stops before the dereference below if the table has no address for the key or the address
    // has no host.
    ASSERT_TRUE(packaged && packaged->host());
    EXPECT_EQ(HuluChannelAddresses::fromSettings().homeHost, *packaged->host());
}

} // namespace
