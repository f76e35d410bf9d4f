#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

class WebsiteDataStore;

// What a clearing could not do, in words for the user; none when everything went.
using ClearingFailure = std::optional<QString>;

// Clears what the streaming sites stored in the embedded browser, for all sites or for one.
// Completions run on the main queue 1.0 s after the data store reports the removal (after a
// site's media keys are gone, which happens off the main thread), with what could not be
// cleared: a site without web address, cookie deletions the engine did not confirm, an open
// page (of the site, or any for all sites) that did not empty its storage.
class WebCacheCleaner {
public:
    using Completion = std::function<void(const ClearingFailure& failure)>;

    virtual ~WebCacheCleaner() = default;

    // Every record of the data store, all kinds of data; the media keys stay.
    virtual void clearAllWebsiteData(Completion completion) = 0;
    // The records whose display name is one of the site's mediaKeyDomains(), the storage of its
    // open pages, then the site's media keys.
    virtual void clearWebsiteData(const SiteIdentifier& site, Completion completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WebCacheCleaner)

// The registrable domains that a site's stored data belongs to. Eight sites have a fixed list
// (the "SiteDataDomains" property list of the package: the site, then the services its pages
// load). Any other site has the name its default URL's host keeps its data under
// (websiteDataDisplayName(): the registrable domain, or the host itself for an IP address or
// "localhost"), or nothing without a URL or host (a file).
QStringList mediaKeyDomains(const SiteIdentifier& site);

// Where the web engine's keys of protected playback are kept: the legacy folder
// "<library>/WebKit/MediaKeys", then "<library>/WebKit/WebsiteData/MediaKeys". The library is
// "$XDG_DATA_HOME/Lumivast".
struct MediaKeyFolders {
    QString library;

    static MediaKeyFolders standard();
    QString legacy() const;
    QString current() const;
};

// Whether a media-key entry's name names the domain: the domain stands in it between label
// boundaries ("bbc.co.uk" is in "www.bbc.co.uk_0" but not in "notbbc.co.uk" nor in
// "bbc.co.uk.evil.example").
bool mediaKeyEntryMatches(const QString& entryName, const QString& domain);

// Deletes the media-key entries of a site (the entries naming one of its mediaKeyDomains()),
// or every entry of both folders when no site is given. Folders that cannot be listed count as
// empty; failed removals are ignored. Synchronous; console lines "[SearchPath] ...".
void clearMediaKeys(const std::optional<SiteIdentifier>& site, const MediaKeyFolders& folders = MediaKeyFolders::standard());

class BaseWebCacheCleaner : public WebCacheCleaner {
public:
    // The application's data store (applicationWebsiteDataStore()) and the standard media-key
    // folders when none are given.
    explicit BaseWebCacheCleaner(std::shared_ptr<WebsiteDataStore> dataStore = nullptr,
                                 std::optional<MediaKeyFolders> mediaKeyFolders = std::nullopt);

    void clearAllWebsiteData(Completion completion) override;
    void clearWebsiteData(const SiteIdentifier& site, Completion completion) override;

private:
    std::shared_ptr<WebsiteDataStore> m_dataStore;
    MediaKeyFolders m_mediaKeyFolders;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseWebCacheCleaner)

} // namespace lumivast
