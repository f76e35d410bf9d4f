#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumivast::api {
class UrlSession;
}

namespace lumivast::platform {

class ImageCache;

// One running load; cancelling it means its completion never runs.
class ImageLoadTask {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled = false;
};

// Loads images by URL through the cache: memory, then disk, then the network. A downloaded
// image is decoded off the main thread, stored in the cache and handed over on the main queue.
class ImageLoader {
public:
    enum class Source { memory, disk, network };

    struct Options {
        // Decoded no larger than this, the aspect ratio kept (a thumbnail); such images are
        // cached apart from the full-size image of the same URL.
        std::optional<QSize> thumbnailPixelSize;
    };

    struct Limits {
        // A larger answer body fails the load.
        qint64 bodyBytes = 16 * 1024 * 1024;
        std::chrono::milliseconds timeout{30000};
    };

    // The image, or nothing when there is no URL, the download failed (no answer, a status
    // other than 2xx, a body over the limit) or the bytes are no image decodeImage() accepts
    // from the network (ImageOrigin::network: no SVG that draws a file, nothing over its caps).
    using Completion = std::function<void(const std::optional<QImage>& image, std::optional<Source> source)>;

    // Over the shared URL session and the shared image cache.
    static ImageLoader& shared();

    ImageLoader(std::shared_ptr<api::UrlSession> session, std::shared_ptr<ImageCache> cache);
    ImageLoader(std::shared_ptr<api::UrlSession> session, std::shared_ptr<ImageCache> cache, Limits limits);

    // Called on the main thread. A memory hit and an empty or relative URL complete before the
    // call returns; everything else completes later on the main queue, unless the task is
    // cancelled first. Only http and https URLs reach the network.
    std::shared_ptr<ImageLoadTask> load(const QUrl& url, const Options& options, Completion completion) const;

    // The URL's text; with a thumbnail size, the text and that size.
    static QString cacheKey(const QUrl& url, const Options& options);

    const std::shared_ptr<ImageCache>& cache() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace lumivast::platform
