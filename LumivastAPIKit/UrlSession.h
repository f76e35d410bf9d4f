#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast::api {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct UrlRequest {
    QUrl url;
    QByteArray method = "GET";
    // "Accept-Encoding" is the loader's own: it asks for gzip and deflate and decodes the body.
    HttpHeaders headers;
    QByteArray body;
    static constexpr std::chrono::milliseconds defaultTimeout{60000};

    // The longest the whole request may take, counted from dataTask() to its completion however
    // steadily the answer arrives: a server that drips a byte now and then is cut off at it like
    // a silent one. Past it the request fails with UrlError::Code::timedOut. Zero or less has run
    // out before the request starts: it fails so at once and nothing is sent.
    std::chrono::milliseconds timeout = defaultTimeout;
    // The largest body taken, decoded; a larger answer (announced or arriving) is cut off and
    // fails with UrlError::Code::tooLarge.
    qint64 maximumBodySize = 16 * 1024 * 1024;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct UrlResponse {
    std::optional<int> statusCode; // none when the answer was not HTTP
    HttpHeaders headers;
    QByteArray body;

    // The first value under that name, matched without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

struct UrlError {
    enum class Code { badUrl, unsupportedUrl, timedOut, cannotConnect, connectionLost, tooLarge, other };

    Code code = Code::other;
    QString description;
};

using UrlResult = std::variant<UrlResponse, UrlError>;
using UrlCompletion = std::function<void(const UrlResult& result)>;

// Loads URLs over HTTP(S) with Qt Network. Requests run on one loader thread of the process,
// which needs no event loop on the main thread. Every request completes exactly once, when its
// timeout runs out at the latest (a loader thread held by a completion answers when it is
// free), on that loader thread (never the main thread), one completion at a time: keep
// completions short and hop to the main queue for anything that touches the user interface.
class UrlSession {
public:
    struct Configuration {
        // No disk cache, and cookies kept only in this session's memory.
        bool ephemeral = false;
        // Where responses are cached by the protocol's rules; empty keeps no disk cache.
        QString cacheDirectory;
    };

    // The process-wide session; it keeps no disk cache until given a directory.
    static std::shared_ptr<UrlSession> shared();
    // A new session of its own, with nothing written to disk and no cookies of other sessions.
    static std::shared_ptr<UrlSession> ephemeral();

    UrlSession();
    explicit UrlSession(Configuration configuration);
    ~UrlSession();
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

    // Ignored by an ephemeral session; applies to the requests started afterwards.
    void setCacheDirectory(const QString& directory);
    // Empty while the session keeps no disk cache.
    QString cacheDirectory() const;

    // Starts the request and returns at once; there is no cancellation.
    void dataTask(UrlRequest request, UrlCompletion completion);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace lumivast::api
