#include "LumivastAPIKit/UrlSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include <sys/stat.h>

namespace lumivast::api {

namespace {

// The one thread every session's requests and completions run on. It starts with the first
// request and stops when the application object goes, so no request needs the main thread's
// event loop.
class NetworkThread {
public:
    static NetworkThread& instance()
    {
        // Never destroyed: a running thread must not be torn down by static destruction.
        static NetworkThread* const thread = new NetworkThread;
        return *thread;
    }

    // False when there is no application object: Qt then runs no event loop on any thread.
    bool post(std::function<void()> work)
    {
        QMutexLocker lock(&m_mutex);
        if (!QCoreApplication::instance())
            return false;
        if (!m_thread)
            startLocked();
        QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
        return true;
    }

    void stop()
    {
        QThread* thread = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            thread = std::exchange(m_thread, nullptr);
            m_context = nullptr;
        }
        if (!thread)
            return;
        thread->quit();
        // A completion stuck on something else keeps its thread; leaving it beats hanging the exit.
        if (thread->wait(QDeadlineTimer(5000)))
            delete thread;
    }

private:
    void startLocked()
    {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("UrlSession"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        if (!m_stopRegistered) {
            qAddPostRoutine([] { instance().stop(); });
            m_stopRegistered = true;
        }
    }

    QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
    bool m_stopRegistered = false;
};

// Qt's disk cache opens an entry's file with a blocking open and reads it whole: a FIFO in an
// entry's place would hold the loader thread, and every later request with it, for good; a
// huge file would fill memory. So an entry is read only when it is a regular file no larger
// than the whole cache may grow; anything else is a miss, and is removed from the cache.
class CheckedDiskCache final : public QNetworkDiskCache {
public:
    QNetworkCacheMetaData metaData(const QUrl& url) override
    {
        return isReadable(url) ? QNetworkDiskCache::metaData(url) : QNetworkCacheMetaData();
    }

    QIODevice* data(const QUrl& url) override { return isReadable(url) ? QNetworkDiskCache::data(url) : nullptr; }

    // Where Qt keeps the entry of a URL. Qt does not tell, so this follows its own naming: under
    // "data8", the first 8 bytes of the SHA-1 of the URL without password and fragment, read as
    // a little-endian number, in base 36, cut to 8 characters; the last character picks one of
    // 16 folders. A test pins it against the files Qt writes.
    static QString entryPath(const QString& cacheDirectory, const QUrl& url)
    {
        QUrl clean = url;
        clean.setPassword(QString());
        clean.setFragment(QString());
        const QByteArray hash = QCryptographicHash::hash(clean.toEncoded(), QCryptographicHash::Sha1);
        qint64 number = 0;
        std::memcpy(&number, hash.constData(), sizeof number);
        const QByteArray id = QByteArray::number(qFromLittleEndian(number), 36).left(8);
        const uint folder = uint(uchar(id.back())) % 16;
        return QDir(cacheDirectory).absolutePath() + QStringLiteral("/data8/") + QString::number(folder, 16)
            + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".d");
    }

private:
    bool isReadable(const QUrl& url)
    {
        if (!url.isValid())
            return true;
        struct stat status = {};
        if (::lstat(QFile::encodeName(entryPath(cacheDirectory(), url)).constData(), &status) != 0)
            return true; // no entry: Qt answers the miss itself
        if (S_ISREG(status.st_mode) && status.st_size <= maximumCacheSize())
            return true;
        remove(url);
        return false;
    }
};

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code > 0 && code < 200) || (code > 300 && code < 400) || error == QNetworkReply::ContentReSendError;
}

UrlError timedOut()
{
    return {UrlError::Code::timedOut, QStringLiteral("The request timed out.")};
}

UrlError errorOf(const QNetworkReply& reply)
{
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
        return timedOut();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return {UrlError::Code::cannotConnect, reply.errorString()};
    case QNetworkReply::RemoteHostClosedError:
        return {UrlError::Code::connectionLost, reply.errorString()};
    default:
        return {UrlError::Code::other, reply.errorString()};
    }
}

UrlResult resultOf(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(reply.error()) || (!status.isValid() && reply.error() != QNetworkReply::NoError))
        return errorOf(reply);
    UrlResponse response;
    if (status.isValid())
        response.statusCode = status.toInt();
    response.headers = reply.rawHeaderPairs();
    response.body = reply.readAll();
    return response;
}

} // namespace

void UrlRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    headers.removeIf([&](const auto& header) { return sameName(header.first, name); });
    headers.append({name, value});
}

std::optional<QByteArray> UrlResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

struct UrlSession::Impl {
    const bool ephemeral;
    mutable QMutex cacheMutex;
    QString cacheDirectory; // under cacheMutex: set from any thread, read on the loader thread
    // Made on the loader thread and touched only there.
    QNetworkAccessManager* manager = nullptr;

    explicit Impl(const Configuration& configuration)
        : ephemeral(configuration.ephemeral), cacheDirectory(configuration.cacheDirectory)
    {
    }

    ~Impl()
    {
        // The last owner may be a completion running inside one of the manager's replies.
        if (manager)
            manager->deleteLater();
    }

    void installCache()
    {
        const QString directory = [this] {
            QMutexLocker lock(&cacheMutex);
            return cacheDirectory;
        }();
        if (ephemeral || directory.isEmpty()) {
            manager->setCache(nullptr);
            return;
        }
        auto* cache = new CheckedDiskCache;
        cache->setCacheDirectory(directory);
        manager->setCache(cache);
    }

    QNetworkAccessManager& networkManager()
    {
        if (!manager) {
            manager = new QNetworkAccessManager;
            installCache();
        }
        return *manager;
    }

    static void start(const std::shared_ptr<Impl>& self, const UrlRequest& request, const QDeadlineTimer& deadline,
                      UrlCompletion completion)
    {
        const QUrl& url = request.url;
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.isRelative() && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            completion(UrlError{UrlError::Code::unsupportedUrl, QStringLiteral("unsupported URL")});
            return;
        }
        if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
            completion(UrlError{UrlError::Code::badUrl, QStringLiteral("bad URL")});
            return;
        }
        if (deadline.hasExpired()) {
            completion(timedOut());
            return;
        }

        QNetworkRequest networkRequest(url);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
        for (const auto& [name, value] : request.headers) {
            // Qt decodes the body only when the header is its own; a line break would start a
            // header of the text's choosing.
            const bool breaksLine = name.contains('\n') || name.contains('\r') || value.contains('\n') || value.contains('\r');
            if (!sameName(name, "Accept-Encoding") && !breaksLine)
                networkRequest.setRawHeader(name, value);
        }
        // No transfer time-out of Qt's: it counts silence only, which a trickle of bytes resets
        // for ever. The deadline below ends the request whatever arrives.

        QNetworkAccessManager& manager = self->networkManager();
        QNetworkReply* reply = nullptr;
        if (request.method == "GET" && request.body.isEmpty())
            reply = manager.get(networkRequest);
        else if (request.method == "POST")
            reply = manager.post(networkRequest, request.body);
        else
            reply = manager.sendCustomRequest(networkRequest, request.method, request.body);

        // Why the loader aborted the reply itself; an abort reads as a cancelled operation, which
        // says neither.
        auto ending = std::make_shared<std::optional<UrlError>>();
        auto endWith = [reply, ending](UrlError error) {
            if (*ending || reply->isFinished())
                return;
            *ending = std::move(error);
            reply->abort();
        };

        // An answer beyond the limit is cut off as soon as it is announced or arrives, before it
        // fills memory or holds the loader thread.
        const qint64 limit = std::max<qint64>(request.maximumBodySize, 0);
        auto cutOffBeyondLimit = [reply, limit, endWith] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (reply->bytesAvailable() <= limit && (!announced.isValid() || announced.toLongLong() <= limit))
                return;
            endWith(UrlError{UrlError::Code::tooLarge, QStringLiteral("The answer is larger than %1 bytes.").arg(limit)});
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, cutOffBeyondLimit);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, cutOffBeyondLimit);

        // A child of the reply, so it lives on this thread and goes with the reply.
        auto* deadlineTimer = new QTimer(reply);
        deadlineTimer->setSingleShot(true);
        deadlineTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(deadlineTimer, &QTimer::timeout, reply, [endWith] { endWith(timedOut()); });
        // A timeout too long for the clock reads as forever; it is held to the longest a timer runs.
        const qint64 remaining = deadline.isForever() ? std::numeric_limits<int>::max() : deadline.remainingTime();
        deadlineTimer->start(int(std::clamp<qint64>(remaining, 0, std::numeric_limits<int>::max())));

        // The session stays alive while one of its requests runs.
        // A reply finishes once, whether it ends by itself or is aborted (endWith() leaves a
        // finished one alone).
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self, reply, deadlineTimer, ending, completion = std::move(completion)] {
                             deadlineTimer->stop();
                             reply->deleteLater();
                             completion(*ending ? **ending : resultOf(*reply));
                         });
    }
};

std::shared_ptr<UrlSession> UrlSession::shared()
{
    // Never destroyed: its manager belongs to the loader thread, which may be gone at exit.
    static auto* const session = new std::shared_ptr<UrlSession>(std::make_shared<UrlSession>());
    return *session;
}

std::shared_ptr<UrlSession> UrlSession::ephemeral()
{
    return std::make_shared<UrlSession>(Configuration{true, {}});
}

UrlSession::UrlSession() : UrlSession(Configuration{}) {}

UrlSession::UrlSession(Configuration configuration) : m_impl(std::make_shared<Impl>(configuration)) {}

UrlSession::~UrlSession() = default;

void UrlSession::setCacheDirectory(const QString& directory)
{
    if (m_impl->ephemeral)
        return;
    {
        QMutexLocker lock(&m_impl->cacheMutex);
        m_impl->cacheDirectory = directory;
    }
    NetworkThread::instance().post([impl = m_impl] {
        if (impl->manager)
            impl->installCache();
    });
}

QString UrlSession::cacheDirectory() const
{
    if (m_impl->ephemeral)
        return {};
    QMutexLocker lock(&m_impl->cacheMutex);
    return m_impl->cacheDirectory;
}

void UrlSession::dataTask(UrlRequest request, UrlCompletion completion)
{
    if (!completion)
        completion = [](const UrlResult&) {};
    // The time the request waits for the loader thread counts towards its deadline.
    const QDeadlineTimer deadline(std::max(request.timeout, std::chrono::milliseconds::zero()), Qt::PreciseTimer);
    // The completion is shared: a task the loader thread cannot take still has to be answered.
    auto shared = std::make_shared<UrlCompletion>(std::move(completion));
    const bool posted = NetworkThread::instance().post([impl = m_impl, request = std::move(request), deadline, shared] {
        Impl::start(impl, request, deadline, std::move(*shared));
    });
    if (!posted) {
        std::thread([shared] {
            (*shared)(UrlError{UrlError::Code::other, QStringLiteral("no application object to load URLs")});
        }).detach();
    }
}

} // namespace lumivast::api
