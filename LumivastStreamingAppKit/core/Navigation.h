#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

class AppProperties;

// The lower-case extensions that make an existing local file a local-file navigation.
const QStringList& playableMediaExtensions();

// Where the content area of a main window is to go.
class Navigation {
public:
    struct Site {
        platform::Url url;
        bool shouldTranslateItunesURL = true;
        // Where the window's page was opened (a channel's address, when a channel was picked):
        // of the channels that share the page's site, the one the user came through. Stored
        // with the selection ("channelURL"); none for a visit of the history.
        std::optional<platform::Url> channelURL;
        // Opens in the page the window shows, after what it shows there, so that Back returns
        // to it (an address the user typed, a title picked on the home page). Otherwise the
        // address gets a page of its own (a channel). Not kept in the dictionary form.
        bool keepsHistory = false;
    };
    struct LocalFile {
        std::shared_ptr<LocalFileAccessor> accessor;
    };
    struct Local {
        platform::Url url;
    };

    static Navigation site(platform::Url url, bool shouldTranslateItunesURL = true,
                           std::optional<platform::Url> channelURL = std::nullopt)
    {
        return Navigation(Site{std::move(url), shouldTranslateItunesURL, std::move(channelURL)});
    }
    static Navigation siteKeepingHistory(platform::Url url, bool shouldTranslateItunesURL = true)
    {
        return Navigation(Site{std::move(url), shouldTranslateItunesURL, std::nullopt, true});
    }
    static Navigation localFile(std::shared_ptr<LocalFileAccessor> accessor) { return Navigation(LocalFile{std::move(accessor)}); }
    static Navigation local(platform::Url url) { return Navigation(Local{std::move(url)}); }

    // Reads the dictionary form back; only "site" and "localFile" read.
    static std::optional<Navigation> fromDictionary(const QVariantMap& dictionary);
    static std::optional<Navigation> fromDictionary(const QVariantMap& dictionary, di::Resolver& resolver);

    // The home navigation: the production or the default site, as "inProductionMode" says.
    static Navigation defaultSite(const AppProperties& appProperties);
    static Navigation defaultSite(const AppProperties& appProperties, di::Resolver& resolver);

    const Site* asSite() const { return std::get_if<Site>(&m_value); }
    const LocalFile* asLocalFile() const { return std::get_if<LocalFile>(&m_value); }
    const Local* asLocal() const { return std::get_if<Local>(&m_value); }

    // The site's URL or the file's URL; nothing for a `local` navigation.
    std::optional<platform::Url> url() const;
    QString displayName() const;
    QVariantMap dictionary() const;

private:
    explicit Navigation(std::variant<Site, LocalFile, Local> value) : m_value(std::move(value)) {}
    std::variant<Site, LocalFile, Local> m_value;
};

} // namespace lumivast
