/*
 * Finds the icon for a page by trying the image cache, then the application's own images, then a
 * download. The page URL's text is the cache key at each stage, and both bundled and downloaded
 * icons are stored under it for the next request. Callbacks that arrive later reach the provider
 * through a weak pointer to its self handle, which expires with it.
 */
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"

namespace lumivast {

namespace {

constexpr int kFavIconSide = 20;

} // namespace

BaseHistoryFaviconProvider::BaseHistoryFaviconProvider(std::shared_ptr<PersistenceService> persistenceService,
                                                       std::shared_ptr<FavIconDownloadService> favIconDownloadService,
                                                       std::shared_ptr<platform::ImageCache> cache, platform::Bundle bundle)
    : m_persistenceService(std::move(persistenceService)),
      m_favIconDownloadService(std::move(favIconDownloadService)),
      m_cache(cache ? std::move(cache) : platform::ImageCache::shared()),
      m_bundle(std::move(bundle))
{
    // When no cache was passed this is the shared one, so its other users lose their entries too.
    m_cache->clearMemory();
    m_cache->clearDisk();
}

BaseHistoryFaviconProvider::~BaseHistoryFaviconProvider() = default;

void BaseHistoryFaviconProvider::favIcon(const platform::Url& url, std::function<void(const QImage& image)> completion)
{
    if (!completion)
        completion = [](const QImage&) {};
    const QString key = url.absoluteString();
    // A hit needs nothing from the provider, so it is answered without locking the weak handle.
    m_cache->query(key, [weakSelf = std::weak_ptr(m_self), url, completion](const std::optional<QImage>& cached) {
        if (cached) {
            completion(*cached);
            return;
        }
        // The cache answers a disk look-up later: the provider may be gone by then.
        if (const auto self = weakSelf.lock())
            (*self)->favIconAfterCacheMiss(url, completion);
    });
}

void BaseHistoryFaviconProvider::favIconAfterCacheMiss(const platform::Url& url,
                                                       std::function<void(const QImage& image)> completion)
{
    const QString key = url.absoluteString();
    // A host that yields no domain, or a domain without a first subdomain, goes straight to the
    // download.
    if (const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host()); domain && domain->firstSubdomain) {
        if (std::optional<QImage> bundled = m_bundle.image(*domain->firstSubdomain + QStringLiteral("_favicon"))) {
            m_cache->store(*bundled, key);
            completion(*bundled);
            return;
        }
    }

    // Fetched before the download starts, so the failure handler needs no access to the provider.
    // It is a null image if the bundle has no application icon.
    const QImage fallback = m_bundle.image(applicationIconName).value_or(QImage());
    // The bag ties the subscription to the provider's life. observeOnMain comes before observe so
    // that storing and completing happen on the main thread.
    m_disposeBag.add(m_favIconDownloadService->downloadPreferred(url, kFavIconSide, kFavIconSide)
                         .observeOnMain()
                         .observe(
                             [weakSelf = std::weak_ptr(m_self), key, completion](const QImage& image) {
                                 if (const auto self = weakSelf.lock())
                                     (*self)->m_cache->store(image, key);
                                 completion(image);
                             },
                             [completion, fallback](const platform::SignalError&) { completion(fallback); }));
}

} // namespace lumivast
