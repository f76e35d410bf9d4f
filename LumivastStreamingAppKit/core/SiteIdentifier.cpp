/*
 * Maps streaming sites to their names, images, URL keys and hosts, and addresses to sites. A
 * SiteIdentifier is either one of the built-in sites or a custom address: when m_url is set it is
 * custom, and the methods test that before they look at m_site. Built-in sites get their data from
 * kSites, indexed by the enumeration, while fromHost() recognises them through kHostPatterns.
 * fromUrl() and displayNameFor() build on fromHost(), and defaultURL() turns an identifier back
 * into an address to open.
 */
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <array>
#include <vector>

namespace lumivast {

namespace {

// One row of fixed data for a built-in site. The home page is the one row without an image or key;
// defaultURL() depends on the other rows having a key.
struct SiteEntry {
    SiteIdentifier::Site site;
    // The text that rawValue() gives out and fromRawValue() looks for. Changing it makes values
    // stored earlier unreadable as this site.
    const char* rawValue;
    const char* displayName;
    const char* imageName; // null: none
    const char* key;       // null: none
};

// In the order of the enumeration.
constexpr std::array<SiteEntry, 27> kSites{{
    {SiteIdentifier::homePage, "homePage", "Home Page", nullptr, nullptr},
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
}};

const SiteEntry& entry(SiteIdentifier::Site site)
{
    // There is no search and no bounds check: the enumeration value is the row number, so netflix
    // must have the value 1 to reach the second row. A new site needs its row at the matching
    // position and a larger array size.
    return kSites[size_t(site)];
}

// Ties a host pattern to a site. Pattern and visited host both go through BaseDomain::fromHost(),
// so a pattern must be something that function can split.
struct HostPattern {
    const char* pattern;
    SiteIdentifier::Site site;
};

// Tried in order; the first match wins. The home page and crackle are never recognised by host.
constexpr std::array<HostPattern, 25> kHostPatterns{{
    {"netflix.com", SiteIdentifier::netflix},
    {"disneyplus.com", SiteIdentifier::disneyPlus},
    {"youtube.*", SiteIdentifier::youtube},
    {"hbo.*", SiteIdentifier::hbo},
    {"hbomax.*", SiteIdentifier::hbomax},
    {"hulu.*", SiteIdentifier::hulu},
    {"twitch.*", SiteIdentifier::twitchtv},
    {"showtimeanytime.*", SiteIdentifier::showtimeAnytime},
    {"showtime.*", SiteIdentifier::showtime},
    {"amazon.*", SiteIdentifier::amazonPrime},
    {"starz.*", SiteIdentifier::starz},
    {"boomerang.*", SiteIdentifier::boomerang},
    {"peacocktv.*", SiteIdentifier::peacock},
    {"tubi.*", SiteIdentifier::tubiTv},
    {"imdb.*", SiteIdentifier::imdbTv},
    {"roku.*", SiteIdentifier::rokuChannel},
    {"hoopla.*", SiteIdentifier::hoopla},
    {"kanopy.*", SiteIdentifier::kanopy},
    {"plutotv.*", SiteIdentifier::plutoTv},
    {"fubotv.*", SiteIdentifier::fuboTv},
    {"espn.*", SiteIdentifier::espn},
    {"atttvnow.*", SiteIdentifier::attTvNow},
    {"acorn.*", SiteIdentifier::acornTv},
    {"discoveryplus.*", SiteIdentifier::discoveryPlus},
    {"paramountplus.*", SiteIdentifier::paramountPlus},
}};

std::optional<QString> nonEmptyHost(const platform::Url& url)
{
    std::optional<QString> host = url.host();
    // An empty host counts as none, which keeps fromHost() from being called with an empty text.
    if (host && host->isEmpty())
        return std::nullopt;
    return host;
}

} // namespace

SiteIdentifier SiteIdentifier::custom(platform::Url url)
{
    return SiteIdentifier(std::move(url));
}

std::optional<SiteIdentifier> SiteIdentifier::fromRawValue(const QString& rawValue)
{
    // Every site reads back, so a stored favourite or visit keeps its site.
    for (const SiteEntry& site : kSites) {
        // The built-in names are tried before the text is read as a URL, so that a name cannot end
        // up as a custom address. The comparison is exact, including case: "paramount+" is found,
        // "paramountPlus" is not.
        if (rawValue == QLatin1String(site.rawValue))
            return SiteIdentifier(site.site);
    }
    if (std::optional<platform::Url> url = platform::Url::fromString(rawValue))
        return custom(std::move(*url));
    return std::nullopt;
}

std::optional<SiteIdentifier> SiteIdentifier::fromHost(const QString& host)
{
    // A host that cannot be split into a base domain gives nothing at all, not even a custom site.
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(host);
    if (!domain)
        return std::nullopt;
    // The patterns are split once: hosts are matched for every stored visit.
    static const std::vector<std::pair<BaseDomain, Site>> patternDomains = [] {
        std::vector<std::pair<BaseDomain, Site>> domains;
        for (const HostPattern& pattern : kHostPatterns) {
            // A pattern that does not split is left out. The others keep the table's order, on
            // which the first match below depends.
            if (std::optional<BaseDomain> patternDomain = BaseDomain::fromHost(QString::fromLatin1(pattern.pattern)))
                domains.emplace_back(std::move(*patternDomain), pattern.site);
        }
        return domains;
    }();
    for (const auto& [patternDomain, site] : patternDomains) {
        if (domain->matches(patternDomain))
            return SiteIdentifier(site);
    }
    if (std::optional<platform::Url> url = platform::Url::fromString(QStringLiteral("https://") + host))
        return custom(std::move(*url));
    return std::nullopt;
}

SiteIdentifier SiteIdentifier::fromUrl(const platform::Url& url)
{
    if (const std::optional<QString> host = nonEmptyHost(url)) {
        if (std::optional<SiteIdentifier> site = fromHost(*host))
            return std::move(*site);
    }
    return custom(url);
}

QString SiteIdentifier::displayNameFor(const platform::Url& url)
{
    // Files are named by their last path component, before any host is looked at.
    if (url.scheme() == QLatin1String("file"))
        return url.lastPathComponent();
    if (const std::optional<QString> host = nonEmptyHost(url)) {
        if (const std::optional<SiteIdentifier> site = fromHost(*host))
            return site->displayName();
    }
    return QStringLiteral("---");
}

std::optional<SiteIdentifier::Site> SiteIdentifier::site() const
{
    // A custom identifier has no site, so m_site must not be handed out for it.
    if (m_url)
        return std::nullopt;
    return m_site;
}

QString SiteIdentifier::rawValue() const
{
    // fromRawValue() is the reverse: it finds a built-in name in the table and parses other text
    // as a URL.
    return m_url ? m_url->absoluteString() : QString::fromLatin1(entry(m_site).rawValue);
}

QString SiteIdentifier::description() const
{
    // Custom sites share one word here, so this text cannot be read back; rawValue() is the form
    // to store.
    return m_url ? QStringLiteral("custom") : rawValue();
}

QString SiteIdentifier::displayName() const
{
    if (!m_url)
        return QString::fromUtf8(entry(m_site).displayName);
    if (m_url->isFileUrl())
        return m_url->lastPathComponent();
    if (const std::optional<QString> host = nonEmptyHost(*m_url))
        return QString(*host).remove(QStringLiteral("www."));
    return QStringLiteral("Other");
}

std::optional<QString> SiteIdentifier::imageName() const
{
    if (m_url)
        return QStringLiteral("lumivastStreaming");
    // The name is null for the home page, which therefore has no image, while custom sites share
    // one.
    if (const char* name = entry(m_site).imageName)
        return QString::fromLatin1(name);
    return std::nullopt;
}

std::optional<QString> SiteIdentifier::siteURLKey() const
{
    if (m_url)
        return std::nullopt;
    if (const char* key = entry(m_site).key)
        return QString::fromLatin1(key);
    return std::nullopt;
}

std::optional<platform::Url> SiteIdentifier::defaultURL() const
{
    // Takes the localization and the container in use at the time of the call, so the result can
    // differ between calls.
    return defaultURL(SiteURLLocalization::current(), mainContainer());
}

std::optional<platform::Url> SiteIdentifier::defaultURL(const SiteURLLocalization& localization,
                                                        di::Resolver& resolver) const
{
    // A custom site is its own default, so neither the localization nor the resolver is consulted.
    if (m_url)
        return m_url;
    // The home page has no URL key. It must be handled before the key is dereferenced below, and
    // its address comes from the application properties, chosen by a feature flag that is asked on
    // each call.
    if (m_site == homePage) {
        const std::shared_ptr<FeatureFlagsService> flags = resolver.require<FeatureFlagsService>();
        const std::shared_ptr<AppProperties> properties = resolver.require<AppProperties>();
        // If either service is absent, there is no home address to give.
        if (!flags || !properties)
            return std::nullopt;
        return flags->isEnabled(QStringLiteral("inProductionMode")) ? properties->defaultSiteProd()
                                                                     : properties->defaultSite();
    }
    // The dereference relies on the two cases above: what remains is a built-in site other than
    // the home page, and those rows have a key. A new row with a null key would break this.
    return localizedSiteURL(*siteURLKey(), localization);
}

std::optional<platform::Url> SiteIdentifier::defaultURL(const SiteURLLocalization& localization,
                                                        const std::optional<platform::Url>& homePageURL) const
{
    if (m_url)
        return m_url;
    // Here the caller supplies the home address, which may be none, so no container is needed. The
    // remaining sites resolve as in the other overload.
    if (m_site == homePage)
        return homePageURL;
    return localizedSiteURL(*siteURLKey(), localization);
}

std::optional<QString> siteHostPattern(SiteIdentifier::Site site)
{
    // Each site has at most one pattern in the table, so the first hit is the whole answer. The
    // home page and crackle have none.
    for (const HostPattern& pattern : kHostPatterns) {
        if (pattern.site == site)
            return QString::fromLatin1(pattern.pattern);
    }
    return std::nullopt;
}

} // namespace lumivast
