/*
 * Makes one start of the program the server on a local socket and lets later starts hand it their
 * requests. claim() takes a file lock, tries the hand-off and listens itself if no instance
 * answers; the lock spans both steps, so starts that hold it in turn do not both find the place
 * empty. The server checks the peer's user, acknowledges each parsed request with one byte and
 * queues requests for a handler that runs from the event loop. The client uses blocking waits
 * under a common time limit, so it needs no event loop.
 */
#include "LumivastStreamingAppKit/lifecycle/SingleInstance.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast {

namespace {

// The kernel supplies these credentials, not the peer's own data. Both callers treat a missing
// answer like a foreign user.
std::optional<uid_t> peerUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

// Nothing more is read; the acknowledgements already queued still go out.
void hangUp(QLocalSocket* connection)
{
    QObject::disconnect(connection, &QLocalSocket::readyRead, nullptr, nullptr);
    connection->disconnectFromServer();
}

// Lets several waits share one limit: of 1000 ms with 400 gone, 600 remain. After 1200 the result
// is 0, not -200, since Qt takes a negative timeout as no limit.
int remaining(const QElapsedTimer& timer, int timeoutMs)
{
    return int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
}

// The lock a claim is made under, an advisory lock on the file in the instance folder. Taking
// it writes nothing, so a start never waits for the disk here, and the kernel drops it with
// the process: a start that died holds nothing. The file stays for the next start.
class InstanceLock {
public:
    // O_CLOEXEC keeps the descriptor out of programs this process starts; an inherited copy would
    // hold the lock after this one is closed. A failed open leaves -1, which tryLock() answers
    // with false.
    explicit InstanceLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~InstanceLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    // A copy would close the same descriptor a second time.
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Waits up to `timeoutMs` for a start that holds it to finish its claim.
    bool tryLock(int timeoutMs)
    {
        if (m_fd < 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        // flock() has no timeout of its own, so it is polled without blocking. A lock held
        // elsewhere or an interrupting signal leads to another try, any other error ends the wait
        // at once. The first try is made even with a timeout of 0.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.hasExpired(timeoutMs))
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

// ---- SingleInstanceServer ----

SingleInstanceServer::SingleInstanceServer(Handler handler, Options options)
    : m_server(new QLocalServer(this)), m_handler(std::move(handler)), m_options(options)
{
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
}

std::unique_ptr<SingleInstanceServer> SingleInstanceServer::listen(const QString& socketPath, Handler handler)
{
    return listen(socketPath, std::move(handler), Options{});
}

std::unique_ptr<SingleInstanceServer> SingleInstanceServer::listen(const QString& socketPath, Handler handler, Options options)
{
    std::unique_ptr<SingleInstanceServer> server(new SingleInstanceServer(std::move(handler), options));
    // Removes the socket file a dead process left behind, which would make listen() fail. It would
    // also cut off a live server, so the caller must first know that none answers, as claim()
    // does.
    QLocalServer::removeServer(socketPath);
    if (!server->m_server->listen(socketPath)) {
        platform::systemLog(QStringLiteral("Cannot listen at %1: %2")
                                .arg(platform::quotedForLog(socketPath), server->m_server->errorString()));
        return nullptr;
    }
    // The folder already keeps others out; the socket does too, should it ever be moved.
    ::chmod(QFile::encodeName(socketPath).constData(), 0600);
    return server;
}

SingleInstanceServer::~SingleInstanceServer()
{
    m_server->close();
}

void SingleInstanceServer::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* connection = m_server->nextPendingConnection())
        serve(connection);
}

void SingleInstanceServer::serve(QLocalSocket* connection)
{
    const std::optional<uid_t> user = peerUser(*connection);
    if (!user || *user != m_options.allowedUser.value_or(::geteuid())) {
        platform::systemLog(QStringLiteral("Refused a connection to the instance socket from another user"));
        // The link from disconnected to deleteLater is made further down, so a refused connection
        // is deleted explicitly.
        connection->abort();
        connection->deleteLater();
        return;
    }
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);

    // Started anew with each arrival of data, so it measures silence, not the length of the
    // connection. As a child of the connection it goes away with it; its abort() leads to
    // disconnected and so to deletion.
    auto* idle = new QTimer(connection);
    idle->setSingleShot(true);
    idle->setInterval(m_options.idleTimeoutMs);
    connect(idle, &QTimer::timeout, connection, [connection] {
        platform::systemLog(QStringLiteral("Closed a silent connection to the instance socket"));
        connection->abort();
    });
    idle->start();

    // Shared by the successive calls of the lambda: the reader keeps a partly received frame until
    // the rest comes, and `taken` counts the requests of this one connection.
    auto reader = std::make_shared<InstanceMessage::Reader>();
    auto taken = std::make_shared<int>(0);
    connect(connection, &QLocalSocket::readyRead, this, [this, connection, idle, reader, taken] {
        idle->start();
        reader->append(connection->readAll());
        const auto readFrames = [&] {
            // One read may bring several frames or a piece of one, so parsing goes on until the
            // reader needs more bytes or rejects the data.
            for (;;) {
                InstanceRequest request;
                switch (reader->next(request)) {
                case InstanceMessage::Reader::Status::needMore:
                    return;
                case InstanceMessage::Reader::Status::request:
                    // Sent on parsing, before the handler runs, and also for requests over the
                    // limit: the client waits for one byte per request. An acknowledgement thus
                    // means received, not handled.
                    connection->write(&InstanceMessage::acknowledgement, 1);
                    // With a limit of 3, requests 1 to 3 are queued, the fourth is dropped with a
                    // log line, and the fifth is dropped silently.
                    if (++*taken <= m_options.maximumRequestsPerConnection) {
                        m_pending.append(std::move(request));
                        handleNextRequestLater();
                    } else if (*taken == m_options.maximumRequestsPerConnection + 1) {
                        platform::systemLog(QStringLiteral("Dropping the requests on the instance socket after the first %1 of "
                                                           "one connection")
                                                .arg(m_options.maximumRequestsPerConnection));
                    }
                    break;
                case InstanceMessage::Reader::Status::malformed:
                    platform::systemLog(QStringLiteral("Dropped a malformed request on the instance socket"));
                    hangUp(connection);
                    return;
                case InstanceMessage::Reader::Status::oversized:
                    platform::systemLog(QStringLiteral("Dropped an oversized request on the instance socket"));
                    hangUp(connection);
                    return;
                }
            }
        };
        readFrames();
        // Out now, not after whatever the event loop runs next (the handlers, each opening a page).
        connection->flush();
    });
}

void SingleInstanceServer::handleNextRequestLater()
{
    // The flag keeps at most one timer outstanding, however many requests arrive before it fires.
    if (m_isHandlingScheduled || m_pending.isEmpty())
        return;
    m_isHandlingScheduled = true;
    // Later, so that a handler that opens a window or a modal alert does not run inside the
    // socket's own signal; one at a time, so that the sockets and the pages are served between.
    QTimer::singleShot(0, this, [this] {
        m_isHandlingScheduled = false;
        if (m_pending.isEmpty())
            return;
        const InstanceRequest request = m_pending.takeFirst();
        // The next run is scheduled before the handler is called. A handler that spins its own
        // event loop, as a modal alert does, therefore does not hold up the requests behind it.
        handleNextRequestLater();
        if (m_handler)
            m_handler(request);
    });
}

// ---- SingleInstanceClient ----

SingleInstanceClient::Result SingleInstanceClient::handOff(const QString& socketPath, const QList<InstanceRequest>& requests, int timeoutMs)
{
    // All requests are encoded before connecting, so one that is too large fails the hand-off
    // before anything is sent.
    QByteArray frames;
    for (const InstanceRequest& request : requests) {
        const QByteArray frame = InstanceMessage::encode(request);
        if (frame.isEmpty()) {
            platform::systemLog(QStringLiteral("A request for the running instance is too large to send"));
            return Result::failed;
        }
        frames += frame;
    }

    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        // No socket file, or one that nobody listens on, means there is no instance. Anything
        // else, such as a timeout, counts as failed, because a busy instance may still be there
        // and must not be replaced.
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
            ? Result::noInstance
            : Result::failed;
    }
    const std::optional<uid_t> user = peerUser(socket);
    // Checked before the first write, so the requests do not reach another user's process.
    if (!user || *user != ::geteuid()) {
        platform::systemLog(QStringLiteral("The instance socket belongs to another user"));
        return Result::failed;
    }

    socket.write(frames);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(timer, timeoutMs)))
            return Result::failed;
    }
    qsizetype acknowledged = 0;
    // Acknowledgements are counted, not matched to requests. Bytes that came in during the writes
    // are taken before waiting for more. With no requests the loop is skipped, and having
    // connected is enough for `delivered`.
    while (acknowledged < requests.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining(timer, timeoutMs)))
            return Result::failed;
        for (const char byte : socket.readAll()) {
            if (byte != InstanceMessage::acknowledgement)
                return Result::failed;
            ++acknowledged;
        }
    }
    socket.disconnectFromServer();
    return Result::delivered;
}

// ---- SingleInstance ----

SingleInstance::Claim SingleInstance::claim(const QString& directory, const QList<InstanceRequest>& requests,
                                            SingleInstanceServer::Handler handler, int handOffTimeoutMs)
{
    const QDir folder(directory);
    const QString lockPath = folder.filePath(lockFileName);
    InstanceLock lock(lockPath);
    // Failing to get the lock within ten seconds does not stop the start; the claim is then made
    // without protection against a parallel one.
    if (!lock.tryLock(10000))
        platform::systemLog(QStringLiteral("Going on without the instance lock %1").arg(platform::quotedForLog(lockPath)));

    const QString socketPath = folder.filePath(socketFileName);
    Claim claim;
    // The lock is released when this function returns, after listen() has run, so the next start
    // to take it finds the socket in place.
    switch (SingleInstanceClient::handOff(socketPath, requests, handOffTimeoutMs)) {
    case SingleInstanceClient::Result::delivered:
        claim.role = Claim::Role::secondary;
        break;
    case SingleInstanceClient::Result::failed:
        // No server is started here: something may still own the socket, and listening would
        // remove its file.
        claim.role = Claim::Role::failed;
        break;
    case SingleInstanceClient::Result::noInstance:
        claim.server = SingleInstanceServer::listen(socketPath, std::move(handler));
        // If listening fails, the process still runs, as `alone`: it has no server, so later
        // starts cannot hand it anything.
        claim.role = claim.server ? Claim::Role::primary : Claim::Role::alone;
        break;
    }
    return claim;
}

} // namespace lumivast
