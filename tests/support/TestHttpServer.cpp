/*
 * Answers HTTP requests with canned responses from a worker object that lives on its own thread.
 * The test's thread sets answers and reads the record through State, which both threads share
 * under one mutex. Each socket collects bytes until a request is complete; the request is then
 * recorded, matched to an answer, and answered at once, after a delay or in pieces. The
 * constructor returns only after the listening attempt is over, and the destructor ends the thread
 * before the members go.
 */
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace lumivast::test {

// Shared by the test's thread and the worker's; hold the mutex for every access to the other
// fields.
struct TestHttpServer::State {
    mutable QMutex mutex;
    QList<RecordedRequest> requests;
    QMap<QByteArray, CannedResponse> byPath;
    CannedResponse fallback{404, {}, {}};
    Handler handler;
    int openConnections = 0;

    // Records the request before choosing its answer, so a client that has its answer is already
    // counted. The handler runs on the worker's thread with the mutex held: it must not call
    // requests(), setResponse() or the other locking methods of the server, because QMutex is not
    // recursive and the call would deadlock.
    CannedResponse answerFor(const RecordedRequest& request)
    {
        QMutexLocker lock(&mutex);
        requests.append(request);
        if (handler)
            return handler(request);
        // Without a handler, the path's own answer wins over the fallback; the query plays no part
        // in the match.
        return byPath.value(request.path, fallback);
    }
};

class TestHttpServer::Worker : public QObject {
public:
    Worker(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // Has to run on the worker's thread, so that the server and its sockets belong to that
    // thread's event loop. Port 0 lets the system pick a free one; a result of 0 means that
    // listening failed.
    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_state->mutex);
                    ++m_state->openConnections;
                }
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] {
                    QMutexLocker lock(&m_state->mutex);
                    --m_state->openConnections;
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server->serverPort();
    }

private:
    void onReadable(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so the bytes so far are kept on the socket
        // itself and parsed again from the start each time.
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;

        RecordedRequest request;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes below.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype question = target.indexOf('?');
        // "/list?page=2" gives the path "/list" and the raw query "page=2", still percent-encoded.
        request.path = question < 0 ? target : target.left(question);
        request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's "\r\n\r\n": with headerEnd at 50 and a length of 10, the
        // request is complete at 64 bytes.
        if (buffer.size() - (headerEnd + 4) < length)
            return; // the body is still arriving
        request.body = buffer.mid(headerEnd + 4, length);
        // Emptied so that later bytes on this socket don't record the same request again.
        socket->setProperty("buffer", QByteArray());

        const CannedResponse response = m_state->answerFor(request);
        // The client may hang up during the delay, and the socket then deletes itself; the guard
        // turns null.
        QPointer<QTcpSocket> guarded(socket);
        auto answer = [guarded, response] {
            if (!guarded)
                return;
            if (response.closeConnection) {
                guarded->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
            for (const auto& [name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            if (response.dripBytes <= 0) {
                guarded->write(out + response.body);
                // Closes only after the bytes already written have gone out, whereas abort() above
                // drops the connection at once.
                guarded->disconnectFromHost();
                return;
            }
            guarded->write(out);
            // A child of the socket: a client that hangs up ends the drip.
            auto* drip = new QTimer(guarded);
            auto sent = std::make_shared<qsizetype>(0);
            // With a body of 10 bytes and dripBytes 4, three ticks send 4, 4 and 2 bytes; the
            // count then stands at 12 and the connection closes.
            QObject::connect(drip, &QTimer::timeout, guarded, [socket = guarded.data(), drip, sent, response] {
                socket->write(response.body.mid(*sent, response.dripBytes));
                *sent += response.dripBytes;
                if (*sent >= response.body.size()) {
                    drip->stop();
                    socket->disconnectFromHost();
                }
            });
            drip->start(response.dripMs);
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, answer);
        else
            answer();
    }

    std::shared_ptr<State> m_state;
    QTcpServer* m_server = nullptr;
};

TestHttpServer::TestHttpServer() : m_state(std::make_shared<State>()), m_thread(std::make_unique<QThread>())
{
    m_worker = new Worker(m_state);
    m_worker->moveToThread(m_thread.get());
    // The worker has no parent, so the end of its thread is what deletes it, along with the server
    // and sockets it owns.
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // Blocks until the worker has listened, so port() and baseUrl() are valid as soon as the
    // constructor returns.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

TestHttpServer::~TestHttpServer()
{
    m_thread->quit();
    // A QThread must not be destroyed while it still runs.
    m_thread->wait();
}

quint16 TestHttpServer::port() const { return m_port; }

QString TestHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void TestHttpServer::setDefaultResponse(CannedResponse response)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->fallback = std::move(response);
}

void TestHttpServer::setResponse(const QByteArray& path, CannedResponse response)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->byPath.insert(path, std::move(response));
}

// Takes precedence over all canned answers; an empty handler brings them back.
void TestHttpServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->handler = std::move(handler);
}

QList<RecordedRequest> TestHttpServer::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}

int TestHttpServer::requestCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return int(m_state->requests.size());
}

int TestHttpServer::openConnections() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->openConnections;
}

// Counts all requests since the server started, not just new ones. Events are processed between
// checks because the client under test may live on this very thread and could not send otherwise.
bool TestHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (requestCount() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace lumivast::test
