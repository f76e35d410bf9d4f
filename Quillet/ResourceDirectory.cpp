/*
 * Turns resource names into locations in two ways, and reads the bytes behind a location. The
 * folder lookup finds an existing file first and builds its URL from that path. The server lookup
 * works the other way round, its path being the text of its URL, and it touches neither disk nor
 * network, so a missing file shows only when readResourceData returns nothing. The reader checks
 * scheme and host again, because it takes a plain URL and cannot tell which directory gave it.
 */
#include "Quillet/ResourceDirectory.h"

#include "Quillet/Console.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace quillet {

namespace {

// Seconds from 1970 to the 2001 reference date of the "?ts=" value.
constexpr qint64 referenceDateSecsSinceEpoch = 978307200;
// Milliseconds without any data moving before Qt aborts the transfer. The reply then finishes with
// an error, which ends the wait in readLoopbackHttp.
constexpr int httpReadTimeoutMs = 5000;

bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // QHostAddress parses literal addresses only and does no name lookup, so a host name other
    // than localhost gives a null address and is refused.
    return !address.isNull() && address.isLoopback();
}

bool isLoopbackHttp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && isLoopbackHost(url.host());
}

// An empty file gives empty bytes, which differ from the absent result of a file that cannot be
// opened.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// QNetworkAccessManager needs an event loop of its own thread: the read runs in a short-lived
// thread while the caller waits for it.
std::optional<QByteArray> readLoopbackHttp(const QUrl& url)
{
    std::optional<QByteArray> result;
    QThread thread;
    // Without a context object the lambda runs directly in the thread that emits started, the new
    // one, so the manager, reply and loop all live there. Capturing by reference holds because the
    // caller stays in wait() until the thread has ended, and that wait also makes result readable
    // afterwards.
    QObject::connect(&thread, &QThread::started, [&] {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        // Redirects are not followed, or a loopback server could send the read to a remote host. A
        // 302 reply therefore falls outside the 200 to 299 range below and gives no data.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(httpReadTimeoutMs);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            result = reply->readAll();
        delete reply;
        thread.quit();
    });
    thread.start();
    thread.wait();
    return result;
}

} // namespace

BundleResourceDirectory::BundleResourceDirectory(QString rootFolder) : m_root(QDir::cleanPath(rootFolder)) {}

std::optional<QString> BundleResourceDirectory::path(const QString& name, const std::optional<QString>& extension,
                                                     const std::optional<QString>& subdirectory) const
{
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char(':')))
        return std::nullopt;
    QString relative = name;
    if (extension && !extension->isEmpty())
        relative += QLatin1Char('.') + *extension;
    if (subdirectory && !subdirectory->isEmpty()) {
        if (QDir::isAbsolutePath(*subdirectory))
            return std::nullopt;
        relative = *subdirectory + QLatin1Char('/') + relative;
    }
    // Checked before cleanPath, which would fold the ".." parts away: "a/../b.js" is refused even
    // though it would stay inside the root.
    if (relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    const QString full = QDir::cleanPath(m_root + QLatin1Char('/') + relative);
    // The added slash makes this a whole-folder match: with the root ":/bundle", ":/bundle2/a.js"
    // does not pass. A name of "." cleans to the root itself and fails here too.
    if (!full.startsWith(m_root + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo info(full);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return full;
}

std::optional<QUrl> BundleResourceDirectory::url(const QString& name, const std::optional<QString>& extension,
                                                 const std::optional<QString>& subdirectory) const
{
    const std::optional<QString> found = path(name, extension, subdirectory);
    if (!found)
        return std::nullopt;
    // Only the leading colon goes: ":/bundle/a.js" becomes "qrc:/bundle/a.js", and
    // readResourceData puts the colon back.
    if (isResourcePath(*found)) {
        QUrl url;
        url.setScheme(QStringLiteral("qrc"));
        url.setPath(found->mid(1));
        return url;
    }
    return QUrl::fromLocalFile(*found);
}

// m_allowed is computed from the member m_root, since the parameter has been moved from by then.
// This relies on m_root being declared before m_allowed.
HTTPResourceDirectory::HTTPResourceDirectory(QUrl rootFolder, std::shared_ptr<ResourceDirectory> fallbackResourceDirectory)
    : m_root(std::move(rootFolder)), m_allowed(isAllowedRoot(m_root)), m_fallback(std::move(fallbackResourceDirectory))
{
    if (!m_allowed)
        consoleLine(QStringLiteral("[QUILLET] resource root refused, only file or loopback roots are used: ")
                    + m_root.toString(QUrl::FullyEncoded));
}

bool HTTPResourceDirectory::isAllowedRoot(const QUrl& rootFolder)
{
    if (!rootFolder.isValid() || rootFolder.isRelative())
        return false;
    return rootFolder.isLocalFile() || isLoopbackHttp(rootFolder);
}

std::optional<QUrl> HTTPResourceDirectory::url(const QString& name, const std::optional<QString>& extension,
                                               const std::optional<QString>& subdirectory) const
{
    if (!m_allowed)
        return std::nullopt;
    QString relative;
    if (subdirectory)
        relative += *subdirectory + QLatin1Char('/');
    relative += name;
    if (extension)
        relative += QLatin1Char('.') + *extension;
    // The subtraction is done in whole milliseconds: a clock at 978307201500 gives 1500, and so
    // "?ts=1.500".
    const double seconds = double(QDateTime::currentMSecsSinceEpoch() - referenceDateSecsSinceEpoch * 1000) / 1000.0;
    relative += QStringLiteral("?ts=") + QString::number(seconds, 'f', 3);

    const QUrl reference(relative, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = m_root.resolved(reference);
    // A reference with a scheme or host of its own ("//elsewhere/x") would leave the root.
    if (!resolved.isValid() || resolved.scheme() != m_root.scheme() || resolved.host() != m_root.host()
        || resolved.port() != m_root.port())
        return std::nullopt;
    return resolved;
}

std::optional<QString> HTTPResourceDirectory::path(const QString& name, const std::optional<QString>& extension,
                                                   const std::optional<QString>& subdirectory) const
{
    const std::optional<QUrl> found = url(name, extension, subdirectory);
    if (!found)
        return std::nullopt;
    return found->toString(QUrl::FullyEncoded);
}

std::optional<QByteArray> readResourceData(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("qrc"))
        return readFile(QLatin1Char(':') + url.path());
    // toLocalFile leaves out the query, so the "?ts=" part does not end up in the file name.
    if (url.isLocalFile())
        return readFile(url.toLocalFile());
    if (isLoopbackHttp(url))
        return readLoopbackHttp(url);
    return std::nullopt;
}

} // namespace quillet
