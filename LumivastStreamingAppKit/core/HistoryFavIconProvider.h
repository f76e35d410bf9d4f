#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QImage>

#include <functional>
#include <memory>

namespace lumivast {

class FavIconDownloadService;
class PersistenceService;
namespace platform {
class ImageCache;
}

// The small site icon beside history entries, recent sites and the media controls.
class HistoryFavIconProvider {
public:
    virtual ~HistoryFavIconProvider() = default;

    // Hands the icon of the page to `completion` on the main thread: once for a cached or
    // bundled icon, once when a download delivers or fails (the application icon then); never
    // for a download that ends without an image, nor once the provider is gone.
    virtual void favIcon(const platform::Url& url, std::function<void(const QImage& image)> completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, HistoryFavIconProvider)

// Icons are cached under the page URL's text (each URL its own entry, not the host's), taken
// from the application's images ("<first subdomain>_favicon") or downloaded at 20 x 20;
// "lumivastStreaming" stands in when a download fails, and is not cached, so the next request
// tries again.
class BaseHistoryFaviconProvider final : public HistoryFavIconProvider {
public:
    static inline const QString applicationIconName = QStringLiteral("lumivastStreaming");

    // Creating the provider clears the cache, memory and disk: icons and images cached by an
    // earlier run are gone (once per process, as the container makes it once).
    BaseHistoryFaviconProvider(std::shared_ptr<PersistenceService> persistenceService,
                               std::shared_ptr<FavIconDownloadService> favIconDownloadService,
                               std::shared_ptr<platform::ImageCache> cache = nullptr,
                               platform::Bundle bundle = platform::Bundle::main());
    ~BaseHistoryFaviconProvider() override;
    BaseHistoryFaviconProvider(const BaseHistoryFaviconProvider&) = delete;
    BaseHistoryFaviconProvider& operator=(const BaseHistoryFaviconProvider&) = delete;

    // Main thread only. A memory hit and a bundled icon answer before the call returns.
    void favIcon(const platform::Url& url, std::function<void(const QImage& image)> completion) override;

private:
    void favIconAfterCacheMiss(const platform::Url& url, std::function<void(const QImage& image)> completion);

    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<FavIconDownloadService> m_favIconDownloadService;
    std::shared_ptr<platform::ImageCache> m_cache;
    platform::Bundle m_bundle;
    platform::DisposeBag m_disposeBag;
    // Callbacks hold it weakly, to tell whether the provider still exists.
    std::shared_ptr<BaseHistoryFaviconProvider*> m_self = std::make_shared<BaseHistoryFaviconProvider*>(this);
};

} // namespace lumivast
