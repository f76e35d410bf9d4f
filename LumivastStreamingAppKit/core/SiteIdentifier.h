#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/SiteURL.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// A streaming site the application knows, or any other site by its URL.
class SiteIdentifier {
public:
    enum Site {
        homePage,
        netflix,
        youtube,
        hbo,
        hbomax,
        hulu,
        twitchtv,
        showtimeAnytime,
        showtime,
        amazonPrime,
        disneyPlus,
        starz,
        boomerang,
        peacock,
        tubiTv,
        imdbTv,
        rokuChannel,
        hoopla,
        kanopy,
        plutoTv,
        fuboTv,
        espn,
        paramountPlus,
        attTvNow,
        acornTv,
        discoveryPlus,
        crackle,
    };

    SiteIdentifier(Site site) : m_site(site) {}
    static SiteIdentifier custom(platform::Url url);

    // A known raw value gives its site; any other text that forms a URL a custom site.
    static std::optional<SiteIdentifier> fromRawValue(const QString& rawValue);
    // The first site whose host pattern matches; otherwise a custom site of "https://<host>";
    // nothing when that forms no URL.
    static std::optional<SiteIdentifier> fromHost(const QString& host);
    // A URL without host, or whose host gives nothing, is a custom site of the URL itself.
    static SiteIdentifier fromUrl(const platform::Url& url);

    // A file URL's file name, else the name of the site its host makes; "---" without a host.
    static QString displayNameFor(const platform::Url& url);

    bool isCustom() const { return m_url.has_value(); }
    std::optional<Site> site() const;
    const std::optional<platform::Url>& customURL() const { return m_url; }

    // Stored in favourites, history and channel defaults; a custom site's URL text.
    QString rawValue() const;
    // The raw value; "custom" for every custom site.
    QString description() const;
    QString displayName() const;
    // The image asset; none for the home page.
    std::optional<QString> imageName() const;
    // The key of the "SiteURL" table; none for the home page and custom sites.
    std::optional<QString> siteURLKey() const;

    // A custom site's URL; the home page from the app properties (production or test address
    // by the flag "inProductionMode"); every other site its regional address. Nothing when a
    // needed service is not registered or the table's text forms no URL.
    std::optional<platform::Url> defaultURL() const;
    std::optional<platform::Url> defaultURL(const SiteURLLocalization& localization, di::Resolver& resolver) const;
    // The same with the home page's address given, for a thread other than the main one: the
    // services are the main thread's to ask.
    std::optional<platform::Url> defaultURL(const SiteURLLocalization& localization,
                                            const std::optional<platform::Url>& homePageURL) const;

    // Equal raw values.
    bool operator==(const SiteIdentifier& other) const { return rawValue() == other.rawValue(); }

private:
    explicit SiteIdentifier(platform::Url url) : m_url(std::move(url)) {}

    Site m_site = homePage;
    std::optional<platform::Url> m_url;
};

// The host pattern SiteIdentifier::fromHost() recognises the site by ("netflix.com", "hulu.*"),
// for other tables of sites to agree with it; none for the sites no host gives (the home page).
std::optional<QString> siteHostPattern(SiteIdentifier::Site site);

} // namespace lumivast
