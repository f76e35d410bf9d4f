#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>

class QThread;
#include <memory>

namespace lumivast::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QByteArray rawQuery;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct CannedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;               // answer only after this delay
    bool closeConnection = false;  // close without answering
    // With a size: the head at once, then the body in pieces of that size, one every dripMs.
    int dripBytes = 0;
    int dripMs = 0;

    // The whole body announced, then sent a few bytes at a time, so the line is never silent
    // for long.
    static CannedResponse dripping(QByteArray body, int bytes, int everyMs)
    {
        CannedResponse response{200, {}, std::move(body)};
        response.dripBytes = bytes;
        response.dripMs = everyMs;
        return response;
    }

    static CannedResponse json(int status, QByteArray body)
    {
        return {status, {{"Content-Type", "application/json"}}, std::move(body)};
    }
};

// An HTTP/1.1 server on 127.0.0.1 with a free port, in a thread of its own so that a test
// may block while the code under test talks to it. It records every request.
class TestHttpServer {
public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    quint16 port() const;
    QString baseUrl() const; // http://127.0.0.1:<port>
    QString url(const QString& pathAndQuery) const { return baseUrl() + pathAndQuery; }

    // The answer for every path not given its own; 404 with no body until set.
    void setDefaultResponse(CannedResponse response);
    void setResponse(const QByteArray& path, CannedResponse response);
    void setHandler(Handler handler);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    // Connections the clients have not closed yet.
    int openConnections() const;
    // Runs the calling thread's event loop until that many requests arrived.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

private:
    class Worker;
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace lumivast::test
