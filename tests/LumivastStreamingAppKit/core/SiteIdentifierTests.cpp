/*
 * Checks how a SiteIdentifier is made from a raw value, a host or a URL, and what names and
 * addresses it gives back. Tables pin down the built-in sites; text outside them becomes a custom
 * site that carries its own URL, if it forms one. The tests of addresses go from the shipped
 * SiteURL tables, which are chosen by region, to a fixture with a small bundle of its own, where
 * the home page depends on services defined in a container.
 */
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "SiteURLBundle.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Url;
using test::SiteURLBundle;

namespace {

Url url(const QString& text)
{
    // value() throws when the text forms no URL, so a mistyped address fails its test at once.
    return Url::fromString(text).value();
}

QString text(const std::optional<Url>& value)
{
    // Gives a missing URL a text of its own, so that it can be compared like an address and shows
    // up readably in a failure.
    return value ? value->absoluteString() : QStringLiteral("<none>");
}

TEST(SiteIdentifier, everySiteHasItsNamesAndReadsBackFromItsRawValue)
{
    struct Case {
        SiteIdentifier::Site site;
        QString rawValue;
        QString displayName;
        std::optional<QString> imageName;
        std::optional<QString> key;
    };
    // Images and keys cannot be worked out from the raw value: amazonPrime uses "amazon" and
    // AMAZON_URL, hbomax uses the image "HBOmax". Raw values need not equal the enumerator either,
    // as "paramount+" shows. The home page has neither image nor key.
    const Case cases[] = {
        {SiteIdentifier::homePage, "homePage", "Home Page", std::nullopt, std::nullopt},
        {SiteIdentifier::netflix, "netflix", "Netflix", "netflix", "NETFLIX_URL"},
        {SiteIdentifier::youtube, "youtube", "YouTube", "youtube", "YOUTUBE_URL"},
        {SiteIdentifier::hbo, "hbo", "HBO", "hbo", "HBO_URL"},
        {SiteIdentifier::hbomax, "hbomax", "HBO Max", "HBOmax", "HBOMAX_URL"},
        {SiteIdentifier::hulu, "hulu", "Hulu", "hulu", "HULU_URL"},
        {SiteIdentifier::twitchtv, "twitchtv", "Twitch", "twitch", "TWITCHTV_URL"},
        {SiteIdentifier::showtimeAnytime, "showtimeAnytime", "Anytime", "anytime", "SHOWTIMEANYTIME_URL"},
        {SiteIdentifier::showtime, "showtime", "Showtime", "showtime", "SHOWTIME_URL"},
        {SiteIdentifier::amazonPrime, "amazonPrime", "Amazon", "amazon", "AMAZON_URL"},
        {SiteIdentifier::disneyPlus, "disneyPlus", "Disney+", "disneyPlus", "DISNEYPLUS_URL"},
        {SiteIdentifier::starz, "starz", "Starz", "starz", "STARZ_URL"},
        {SiteIdentifier::boomerang, "boomerang", "Boomerang", "boomerang", "BOOMERANG_URL"},
        {SiteIdentifier::peacock, "peacock", "Peacock", "peacock", "PEACOCK_URL"},
        {SiteIdentifier::tubiTv, "tubiTv", "Tubi Tv", "tubi", "TUBI_URL"},
        {SiteIdentifier::imdbTv, "imdbTv", "IMDb Tv", "imdbTv", "IMDBTV_URL"},
        {SiteIdentifier::rokuChannel, "rokuChannel", "Roku Channel", "rokuChannel", "ROKUCHANNEL_URL"},
        {SiteIdentifier::hoopla, "hoopla", "Hoopla", "hoopla", "HOOPLA_URL"},
        {SiteIdentifier::kanopy, "kanopy", "Kanopy", "kanopy", "KANOPY_URL"},
        {SiteIdentifier::plutoTv, "plutoTv", "Pluto Tv", "plutoTv", "PLUTOTV_URL"},
        {SiteIdentifier::fuboTv, "fuboTv", "Fubo Tv", "fuboTv", "FUBOTV_URL"},
        {SiteIdentifier::espn, "espn", "ESPN", "espn", "ESPN_URL"},
        {SiteIdentifier::paramountPlus, "paramount+", "Paramount+", "paramountPlus", "PARAMOUNTPLUS_PLUS"},
        {SiteIdentifier::attTvNow, "attTvNow", "At&t Tv Now", "attTvNow", "ATTTVNOW_URL"},
        {SiteIdentifier::acornTv, "acornTv", "Acorn Tv", "acornTv", "ACORNTV_URL"},
        {SiteIdentifier::discoveryPlus, "discovery+", "Discovery+", "discoveryPlus", "DISCOVERYPLUS_URL"},
        {SiteIdentifier::crackle, "crackle", "Crackle", "crackle", "CRACKLE_URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawValue.toStdString());
        const SiteIdentifier site(c.site);
        EXPECT_EQ(site.rawValue(), c.rawValue);
        // For a built-in site the description is the raw value; a custom site describes itself as
        // "custom" instead of giving its URL.
        EXPECT_EQ(site.description(), c.rawValue);
        EXPECT_EQ(site.displayName(), c.displayName);
        EXPECT_EQ(site.imageName(), c.imageName);
        EXPECT_EQ(site.siteURLKey(), c.key);
        // Every site reads back, so a stored favourite or visit keeps its site.
        const std::optional<SiteIdentifier> readBack = SiteIdentifier::fromRawValue(c.rawValue);
        // fromRawValue also accepts other text as a custom site, so the comparison of the site
        // below is what proves that the name was recognised.
        ASSERT_TRUE(readBack);
        EXPECT_EQ(readBack->site(), c.site);
    }
}

TEST(SiteIdentifier, otherRawValuesAreCustomSitesWhenTheyFormAUrl)
{
    const std::optional<SiteIdentifier> custom = SiteIdentifier::fromRawValue("https://www.example.com/x");
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustom());
    EXPECT_EQ(custom->rawValue(), "https://www.example.com/x");
    EXPECT_EQ(custom->description(), "custom");
    EXPECT_EQ(custom->imageName(), "lumivastStreaming");
    EXPECT_EQ(custom->siteURLKey(), std::nullopt);

    // Raw values are case-sensitive: this is a relative URL.
    const std::optional<SiteIdentifier> capitalised = SiteIdentifier::fromRawValue("Netflix");
    ASSERT_TRUE(capitalised);
    EXPECT_EQ(capitalised->customURL(), url("Netflix"));

    // Text with a blank in it and the empty text form no URL, so there is no site at all.
    EXPECT_FALSE(SiteIdentifier::fromRawValue("two words"));
    EXPECT_FALSE(SiteIdentifier::fromRawValue(""));
}

TEST(SiteIdentifier, equalityComparesRawValues)
{
    EXPECT_EQ(SiteIdentifier::custom(url("https://a.example/")), SiteIdentifier::custom(url("https://a.example/")));
    // The two hosts differ only in case and would reach the same server, yet the sites are
    // unequal, because their raw values are compared as they are written.
    EXPECT_NE(SiteIdentifier::custom(url("https://a.example/")), SiteIdentifier::custom(url("https://A.example/")));
    EXPECT_NE(SiteIdentifier(SiteIdentifier::hbo), SiteIdentifier(SiteIdentifier::hbomax));
}

TEST(SiteIdentifier, recognisesSitesFromHosts)
{
    struct Case {
        QString host;
        QString rawValue; // a custom site's URL text
    };
    const Case cases[] = {
        {"netflix.com", "netflix"},
        {"www.netflix.com", "netflix"},
        {"help.netflix.com", "https://help.netflix.com"},
        {"netflix.de", "https://netflix.de"},
        {"www.disneyplus.com", "disneyPlus"},
        {"www.youtube.com", "youtube"},
        {"youtube.de", "youtube"},
        {"a.b.youtube.com", "youtube"},
        {"youtube.co.uk", "https://youtube.co.uk"},
        {"www.showtimeanytime.com", "showtimeAnytime"},
        {"www.showtime.com", "showtime"},
        {"play.hbomax.com", "hbomax"},
        {"www.hbo.com", "hbo"},
        {"www.hulu.com", "hulu"},
        {"www.twitch.tv", "twitchtv"},
        {"www.amazon.de", "amazonPrime"},
        {"www.starz.com", "starz"},
        {"www.boomerang.com", "boomerang"},
        {"www.peacocktv.com", "peacock"},
        {"tubi.tv", "tubiTv"},
        {"www.imdb.com", "imdbTv"},
        {"therokuchannel.roku.com", "rokuChannel"},
        {"www.hoopla.com", "hoopla"},
        {"www.kanopy.com", "kanopy"},
        {"plutotv.com", "plutoTv"},
        {"fubotv.com", "fuboTv"},
        {"www.espn.com", "espn"},
        {"espn.co", "espn"},
        {"www.atttvnow.com", "attTvNow"},
        {"acorn.tv", "acornTv"},
        {"www.discoveryplus.com", "discovery+"},
        {"www.paramountplus.com", "paramount+"},
        // No host pattern.
        {"www.crackle.com", "https://www.crackle.com"},
        {"localhost", "https://localhost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const std::optional<SiteIdentifier> site = SiteIdentifier::fromHost(c.host);
        ASSERT_TRUE(site);
        EXPECT_EQ(site->rawValue(), c.rawValue);
        EXPECT_EQ(site->isCustom(), c.rawValue.startsWith("https://"));
    }
    // "https://" and this host form no URL.
    EXPECT_FALSE(SiteIdentifier::fromHost("two words"));
}

TEST(SiteIdentifier, fromUrlFallsBackToTheUrlItself)
{
    EXPECT_EQ(SiteIdentifier::fromUrl(url("https://www.netflix.com/title/1")).site(), SiteIdentifier::netflix);
    const SiteIdentifier blank = SiteIdentifier::fromUrl(url("about:blank"));
    // "about:blank" has no host to look up, so the URL is kept whole.
    EXPECT_EQ(blank.customURL(), url("about:blank"));
    const SiteIdentifier other = SiteIdentifier::fromUrl(url("https://www.example.com/a?b"));
    // With a host, a custom site is built from the host alone: the path "/a" and the query "b" are
    // dropped, so the pages of one host share one site.
    EXPECT_EQ(other.customURL(), url("https://www.example.com"));
}

TEST(SiteIdentifier, customSitesAreNamedAfterTheirFileOrHost)
{
    EXPECT_EQ(SiteIdentifier::custom(url("https://www.shop.www.example.com/")).displayName(), "shop.example.com");
    // A file is named by the last part of its path. URLs with neither file nor host, such as the
    // next two, fall back to "Other".
    EXPECT_EQ(SiteIdentifier::custom(url("file:///home/me/Movies/trip.mp4")).displayName(), "trip.mp4");
    EXPECT_EQ(SiteIdentifier::custom(url("mailto:someone@example.com")).displayName(), "Other");
    EXPECT_EQ(SiteIdentifier::custom(url("relative")).displayName(), "Other");
}

TEST(SiteIdentifier, displayNameForAUrl)
{
    struct Case {
        QString url;
        QString displayName;
    };
    // Without a host or file the answer here is "---", where a custom site's own displayName says
    // "Other". "hbomax" is read as a relative URL and not as the raw value of a site, so it gets
    // "---" too.
    const Case cases[] = {
        {"file:///home/me/Movies/trip.mp4", "trip.mp4"},
        {"https://www.hulu.com/watch/1", "Hulu"},
        {"https://www.imdb.com/title/1", "IMDb Tv"},
        {"https://www.example.com/", "example.com"},
        {"about:blank", "---"},
        {"hbomax", "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(SiteIdentifier::displayNameFor(url(c.url)), c.displayName);
    }
}

TEST(SiteURLLocalization, theShippedTablesHoldAnAbsoluteUrlForEverySite)
{
    const QStringList folders = platform::Bundle::main().localizations();
    // Each of these regions needs a folder of its own. The loop further down goes over the folders
    // actually found, so without this check a missing one would go unnoticed.
    for (const char* region : {"US", "BA", "BG", "CZ", "DE", "GB", "HR", "HU", "IT", "JP", "ME", "MK", "PL", "RS",
                                  "RO", "SI", "SK", "FR"})
        EXPECT_TRUE(folders.contains(localeIdentifierForRegion(QString::fromLatin1(region)))) << region;

    for (const QString& folder : folders) {
        // Walks the enumeration by number, so it relies on the values from netflix to crackle
        // being consecutive. A site added outside that range would not be checked. The range must
        // leave out homePage, which has no key for the next line to dereference.
        for (int site = SiteIdentifier::netflix; site <= SiteIdentifier::crackle; ++site) {
            const QString key = *SiteIdentifier(SiteIdentifier::Site(site)).siteURLKey();
            SCOPED_TRACE((folder + " " + key).toStdString());
            const std::optional<QMap<QString, QString>> table =
                platform::Bundle::main().stringsTable("SiteURL", folder);
            ASSERT_TRUE(table);
            // QMap::value gives an empty text for an absent key, which cannot pass the checks
            // below, so a table that lacks a site fails here.
            const std::optional<Url> address = Url::fromString(table->value(key));
            ASSERT_TRUE(address);
            // A relative URL would parse as well, so the scheme and the host are checked
            // separately.
            EXPECT_EQ(address->scheme(), "https");
            EXPECT_TRUE(address->host().has_value());
        }
    }
}

TEST(SiteURLLocalization, theShippedTablesFollowTheRegion)
{
    // An empty container is enough: a built-in site takes its address from the table and needs no
    // service.
    di::Container container([](const std::string&) {});
    const auto amazon = [&container](const QString& region) {
        const SiteURLLocalization localization{region, platform::Bundle::main()};
        return text(SiteIdentifier(SiteIdentifier::amazonPrime).defaultURL(localization, container));
    };
    EXPECT_EQ(amazon("US"), "https://www.amazon.com/gp/video/storefront");
    EXPECT_EQ(amazon("DE"), "https://www.amazon.de/gp/video/storefront");
    EXPECT_EQ(amazon("GB"), "https://www.amazon.co.uk/gp/video/storefront");
    // The table replaces the whole address and not just the country ending: France gets another
    // host and path.
    EXPECT_EQ(amazon("FR"), "https://www.primevideo.com/");
}

class SiteIdentifierDefaultURL : public testing::Test {
protected:
    void defineServices(bool inProductionMode)
    {
        // A fresh container for each call, so a second call in the same test cannot be answered
        // with a service the first one defined or already created.
        container = std::make_shared<di::Container>([](const std::string&) {});
        container->containerScope()->define<FeatureFlagsService>([inProductionMode](di::Resolver&) {
            return std::make_shared<BaseFeatureFlagsService>(
                QMap<QString, FeatureFlag>{{"inProductionMode", {"inProductionMode", inProductionMode}}});
        });
        // Both addresses are always defined, which leaves the choice between them to the flag
        // alone.
        container->containerScope()->define<AppProperties>([](di::Resolver&) {
            return std::make_shared<BaseAppProperties>(QVariantMap{{"defaultSite", "https://test.example/home"},
                                                                   {"defaultSiteProd", "https://example.com/home"}});
        });
    }

    // Asks for the region "DE" in the test's own bundle, so the results do not change with the
    // shipped tables or the machine's region.
    QString defaultURL(const SiteIdentifier& site) const { return text(site.defaultURL(bundle.in("DE"), *container)); }

    // Starts without services, which is the state the first check of the home page test needs.
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    SiteURLBundle bundle;
};

TEST_F(SiteIdentifierDefaultURL, builtInSitesUseTheirRegionsAddress)
{
    EXPECT_EQ(defaultURL(SiteIdentifier::netflix), "https://de.example/netflix");
    EXPECT_EQ(defaultURL(SiteIdentifier::hulu), "HULU_URL");
}

TEST_F(SiteIdentifierDefaultURL, aCustomSiteIsItsOwnUrl)
{
    // The URL contains the name of a key that the bundle translates for netflix; it must still
    // come back unchanged, as a custom site is never looked up in the table.
    EXPECT_EQ(defaultURL(SiteIdentifier::custom(url("lumivastStreaming://NETFLIX_URL"))),
              "lumivastStreaming://NETFLIX_URL");
}

TEST_F(SiteIdentifierDefaultURL, theHomePageFollowsTheProductionFlag)
{
    // Neither the flags nor the properties are defined yet, and the result is no address instead
    // of a failure.
    EXPECT_EQ(defaultURL(SiteIdentifier::homePage), "<none>");
    defineServices(true);
    EXPECT_EQ(defaultURL(SiteIdentifier::homePage), "https://example.com/home");
    defineServices(false);
    EXPECT_EQ(defaultURL(SiteIdentifier::homePage), "https://test.example/home");
}

} // namespace
