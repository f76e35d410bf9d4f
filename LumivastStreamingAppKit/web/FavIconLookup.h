#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/SignalError.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast::api {
class UrlSession;
}

namespace lumivast {

// One icon a page offers.
struct FavIconCandidate {
    QUrl url;
    // The larger side the page declares for it; none when it declares none (or "any").
    std::optional<int> declaredSide;
    bool isTouchIcon = false; // "apple-touch-icon…": large pictures for home screens

    bool operator==(const FavIconCandidate&) const = default;
};

// The icons a page offers: its <link rel="icon"> entries (also "shortcut icon" and the touch
// icons; not "mask-icon"), in document order and resolved against the page's <base href> or
// the page URL, then "/favicon.ico" of the page's origin. Only http(s) addresses, each once,
// at most `limit`. Comments, scripts and style sheets are skipped; bytes that are no HTML
// give just the "/favicon.ico" entry.
QList<FavIconCandidate> favIconCandidates(const QByteArray& html, const QUrl& pageUrl, int limit = 16);

// The candidates in the order a lookup for an icon of `side` pixels tries them: the closest
// in size first, a smaller one counting worse than a larger one (an icon without a declared
// size counts as 32, a touch icon as 180); without a side, the largest first. Ties keep the
// page's order.
QList<FavIconCandidate> preferredOrder(QList<FavIconCandidate> candidates, std::optional<int> side);

// Finds and downloads the icons of a web page over the URL loader: the page is read for its
// icon links (see favIconCandidates), then the icons themselves, decoded as pictures of the
// network (decodeImage(), ImageOrigin::network: an icon that is, say, an SVG drawing a file of
// this machine counts as unreadable). Completions run on a background thread, never the main
// thread; each request completes exactly once.
class FavIconLookup {
public:
    // The domain of the lookup's own errors.
    static inline const QString errorDomain = QStringLiteral("FavIconLookup");
    enum ErrorCode { badUrl = 1, noIcon = 2, downloadFailed = 3, unreadableImage = 4 };

    struct Limits {
        qint64 pageBytes = 2 * 1024 * 1024;
        qint64 iconBytes = 1024 * 1024;
        int candidates = 16;
        // Icons are decoded no larger than this on a side.
        int largestIconSide = 1024;
        std::chrono::milliseconds timeout{30000};
    };

    using IconResult = std::variant<QImage, platform::SignalError>;

    // Over the shared URL session unless given one.
    explicit FavIconLookup(std::shared_ptr<api::UrlSession> session = nullptr);
    FavIconLookup(std::shared_ptr<api::UrlSession> session, Limits limits);

    // The one icon that suits the size best (the larger of width and height; none: the
    // largest), trying the next candidate when one cannot be downloaded or read. Fails at once
    // (returns the error, no completion) for a URL that is not http(s) with a host; otherwise
    // completes with the image, or with a "noIcon" error when no candidate gave one.
    [[nodiscard]] std::optional<platform::SignalError> downloadPreferred(
        const QUrl& pageUrl, std::optional<int> width, std::optional<int> height,
        std::function<void(const IconResult& result)> completion) const;

    // Every candidate, in the page's order, each an image or why it is none. A URL that is not
    // http(s) with a host completes with that one error.
    void downloadAll(const QUrl& pageUrl, std::function<void(const QList<IconResult>& results)> completion) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace lumivast
