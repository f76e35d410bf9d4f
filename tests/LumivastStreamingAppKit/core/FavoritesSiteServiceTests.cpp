#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/PropertyList.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using platform::UserDefaults;

namespace {

QStringList namesOf(const QList<Channel>& channels)
{
    QStringList names;
    for (const Channel& channel : channels)
        names << channel.name;
    return names;
}

QStringList rawValuesOf(const QList<SiteIdentifier>& sites)
{
    QStringList rawValues;
    for (const SiteIdentifier& site : sites)
        rawValues << site.rawValue();
    return rawValues;
}

struct FavoritesFixture : ::testing::Test {
    QTemporaryDir folder;
    QString defaultsFile = folder.filePath("defaults.plist");
    UserDefaults defaults{defaultsFile};
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    std::shared_ptr<SiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);

    std::shared_ptr<BaseFavoritesSiteService> makeService()
    {
        return std::make_shared<BaseFavoritesSiteService>(siteService, persistence, &defaults);
    }
};

} // namespace

TEST_F(FavoritesFixture, storedFavouritesBecomeTheFirstChannelsOnlyOnce)
{
    defaults.set("favoriteSites", QStringList({"hulu", "netflix", "youtube"}));
    makeService();
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Hulu", "Netflix", "YouTube"}));

    defaults.set("favoriteSites", QStringList({"starz"}));
    makeService(); // channels exist now
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Hulu", "Netflix", "YouTube"}));
    EXPECT_EQ(defaults.list("favoriteSites"), QVariantList({"starz"})); // the favourites stay stored
}

TEST_F(FavoritesFixture, readsOnlyAListOfTexts)
{
    const struct {
        const char* name;
        QVariant stored;
        QStringList expected;
    } cases[] = {
        {"missing", QVariant(), {}},
        {"a text, not a list", "netflix", {}},
        {"a list holding a number", QVariantList({"netflix", qint64(3)}), {}},
        {"a list holding a dictionary", QVariantList({"netflix", QVariantMap{{"a", "b"}}}), {}},
        // "not a url" holds blanks: no site and no URL, so it is skipped.
        {"unknown texts are skipped", QVariantList({"netflix", "not a url", "", "hulu"}), {"netflix", "hulu"}},
        {"a custom site by its URL", QVariantList({"https://example.com/tv?x=1"}), {"https://example.com/tv?x=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.set("favoriteSites", c.stored);
        EXPECT_EQ(rawValuesOf(BaseFavoritesSiteService::favoriteSites(defaults)), c.expected);
    }
}

TEST_F(FavoritesFixture, savingStoresRawValuesAtOnceAndFillsAnEmptyChannelList)
{
    auto service = makeService();
    ASSERT_TRUE(persistence->getChannels().isEmpty());

    const SiteIdentifier custom = SiteIdentifier::custom(*platform::Url::fromString("https://example.com/Live"));
    service->saveFavoriteSites({SiteIdentifier::peacock, custom});

    // Written to the file at once (by the store's writer, off the main thread), not with the
    // next gathered write a second later.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(test::storedValueOnceWritten(defaultsFile, defaults, "favoriteSites"),
              QVariantList({"peacock", "https://example.com/Live"}));
    EXPECT_LT(clock.elapsed(), 900);

    const QList<SiteIdentifier> readBack = BaseFavoritesSiteService::favoriteSites(defaults);
    ASSERT_EQ(readBack.size(), 2);
    EXPECT_TRUE(readBack[1].isCustom());
    EXPECT_EQ(readBack[1].customURL()->absoluteString(), "https://example.com/Live");
    EXPECT_EQ(namesOf(persistence->getChannels()), QStringList({"Peacock", "example.com"}));

    // Once channels exist, saving changes the favourites only.
    service->saveFavoriteSites({SiteIdentifier::espn});
    EXPECT_EQ(defaults.list("favoriteSites"), QVariantList({"espn"}));
    EXPECT_EQ(persistence->getChannels().size(), 2);
}

TEST_F(FavoritesFixture, theLaunchImportTakesEachWebAddressOnceAndAtMostAHundred)
{
    QStringList thousands;
    for (int i = 0; i < 10000; ++i)
        thousands << "netflix" << QString("https://site%1.example/").arg(i % 250);
    QStringList first100;
    first100 << "netflix";
    for (int i = 0; i < 99; ++i)
        first100 << QString("https://site%1.example/").arg(i);

    const struct {
        const char* name;
        QStringList stored;
        QStringList channelUrls;
    } rows[] = {
        {"scripts, files and other schemes make no channel",
         {"javascript:alert(document.cookie)", "file:///etc/passwd", "data:text/html,<script></script>", "ftp://a.example/",
          "about:blank", "lumivast-streaming://weblink?url=https://a.example/", "http:///no-host", "https://a.example/tv"},
         {"https://a.example/tv"}},
        {"each address once, as first listed",
         {"hulu", "https://a.example/", "hulu", "HTTPS://A.EXAMPLE", "https://a.example/./", "http://a.example/", "hulu"},
         {"https://www.hulu.com/", "https://a.example/", "http://a.example/"}},
        {"twenty thousand entries", thousands, first100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir databaseFolder;
        persistence = std::make_shared<RealmPersistenceService>(databaseFolder.filePath("default.realm"));
        defaults.set("favoriteSites", row.stored);
        makeService(); // the import at launch
        QStringList urls;
        for (const Channel& channel : persistence->getChannels())
            urls << channel.channelURL.url().value_or(*platform::Url::fromString("none:")).absoluteString();
        if (QString(row.name) == "twenty thousand entries") {
            ASSERT_EQ(urls.size(), BaseFavoritesSiteService::maximumImportedSites);
            EXPECT_EQ(urls.first(), "https://www.netflix.com/");
            EXPECT_EQ(urls.mid(1), first100.mid(1));
            // The stored list is the user's: it stays as it was.
            EXPECT_EQ(defaults.list("favoriteSites")->size(), row.stored.size());
        } else {
            EXPECT_EQ(urls, row.channelUrls);
        }
    }
}
