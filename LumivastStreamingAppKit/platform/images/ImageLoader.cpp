/*
 * Loads an image by URL from memory, then disk, then the network, and reports where it was found.
 * Invalid URLs and memory hits are answered inside load(); a disk miss starts a download, whose
 * body is decoded on the background queue, stored in the cache and answered on the main queue.
 * Cancellation is checked at each step between threads, and a cancelled task gets no completion.
 */
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

namespace lumivast::platform {

// Held by shared_ptr and passed as self into the callbacks, so a load under way keeps the session
// and cache it needs even if the ImageLoader is gone.
struct ImageLoader::Impl {
    std::shared_ptr<api::UrlSession> session;
    std::shared_ptr<ImageCache> cache;
    Limits limits;

    using Task = std::shared_ptr<ImageLoadTask>;

    // The check runs on the main queue right before the completion, so a cancel made there earlier
    // still holds it back, even after the decode has ended.
    static void finish(const Task& task, const Completion& completion, std::optional<QImage> image,
                       std::optional<Source> source)
    {
        MainQueue::async([task, completion, image = std::move(image), source] {
            if (!task->isCancelled())
                completion(image, source);
        });
    }

    static void download(const std::shared_ptr<Impl>& self, const QUrl& url, const QString& key,
                         std::optional<QSize> thumbnailPixelSize, const Task& task, const Completion& completion)
    {
        api::UrlRequest request;
        request.url = url;
        request.timeout = self->limits.timeout;
        request.maximumBodySize = self->limits.bodyBytes;
        self->session->dataTask(std::move(request), [self, key, thumbnailPixelSize, task, completion](const api::UrlResult& result) {
            if (task->isCancelled())
                return;
            const auto* response = std::get_if<api::UrlResponse>(&result);
            // Only a 2xx status counts: 404 ends here with no image. A 204 passes, but its empty
            // body gives nothing in decodeImage().
            const bool usable = response && response->statusCode && *response->statusCode >= 200 &&
                                *response->statusCode < 300 && response->body.size() <= self->limits.bodyBytes;
            if (!usable) {
                finish(task, completion, std::nullopt, std::nullopt);
                return;
            }
            // Completions share the loader's one thread: decode elsewhere.
            BackgroundQueue::async([self, key, thumbnailPixelSize, task, completion, body = response->body] {
                if (task->isCancelled())
                    return;
                std::optional<QImage> image = decodeImage(body, ImageOrigin::network, thumbnailPixelSize);
                // Memory gets the decoded, perhaps scaled image, the disk the body as downloaded.
                // A cancel during the decode does not stop this, so the next load can use the
                // result.
                if (image)
                    self->cache->store(*image, key, body);
                // A moved-from optional still counts as holding a value, so the source comes out
                // right whichever argument is evaluated first.
                finish(task, completion, std::move(image), image ? std::optional(Source::network) : std::nullopt);
            });
        });
    }
};

ImageLoader& ImageLoader::shared()
{
    // Never destroyed: loads may still be under way when statics go.
    static ImageLoader* const loader = new ImageLoader(api::UrlSession::shared(), ImageCache::shared());
    return *loader;
}

ImageLoader::ImageLoader(std::shared_ptr<api::UrlSession> session, std::shared_ptr<ImageCache> cache)
    : ImageLoader(std::move(session), std::move(cache), Limits())
{
}

ImageLoader::ImageLoader(std::shared_ptr<api::UrlSession> session, std::shared_ptr<ImageCache> cache, Limits limits)
    : m_impl(std::make_shared<Impl>(Impl{std::move(session), std::move(cache), limits}))
{
}

const std::shared_ptr<ImageCache>& ImageLoader::cache() const
{
    return m_impl->cache;
}

// The size is part of the key, so a 200 x 300 thumbnail ends in "-thumbnail(200x300)" and never
// answers for the full picture.
QString ImageLoader::cacheKey(const QUrl& url, const Options& options)
{
    QString key = url.toString(QUrl::FullyEncoded);
    if (options.thumbnailPixelSize)
        key += QStringLiteral("-thumbnail(%1x%2)").arg(options.thumbnailPixelSize->width()).arg(options.thumbnailPixelSize->height());
    return key;
}

std::shared_ptr<ImageLoadTask> ImageLoader::load(const QUrl& url, const Options& options, Completion completion) const
{
    auto task = std::make_shared<ImageLoadTask>();
    if (!completion)
        completion = [](const std::optional<QImage>&, std::optional<Source>) {};
    if (url.isEmpty() || !url.isValid() || url.isRelative()) {
        completion(std::nullopt, std::nullopt);
        return task;
    }
    const QString key = cacheKey(url, options);
    if (std::optional<QImage> image = m_impl->cache->imageFromMemory(key)) {
        // The caller has no task yet, so there is no cancellation to check.
        completion(image, Source::memory);
        return task;
    }
    // The size is passed along because the file holds the full download, which has to be scaled
    // down again when read.
    m_impl->cache->query(
        key,
        [self = m_impl, url, key, thumbnailPixelSize = options.thumbnailPixelSize, task, completion](const std::optional<QImage>& image) {
            if (task->isCancelled())
                return;
            // An image that reached memory after the check in load() also arrives here, and is
            // reported as coming from disk.
            if (image)
                completion(image, Source::disk);
            else
                Impl::download(self, url, key, thumbnailPixelSize, task, completion);
        },
        options.thumbnailPixelSize);
    return task;
}

} // namespace lumivast::platform
