#pragma once

// A session with the web engine's debugging port, for benchmarks that must tell memory the
// engine's processes still hold from garbage they have not yet collected. The port is opened by
// the engine when QTWEBENGINE_REMOTE_DEBUGGING is set before the first page; the session speaks
// its protocol (JSON commands over a WebSocket) to one page. The engine answers on its main
// thread, which is ours: every wait runs the main queue.
#include "support/EventLoop.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>

#include <optional>

namespace lumivast::bench {

// A loopback port nothing listens on now, for the engine's debugging port.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class DevToolsSession {
public:
    // Connects to the page whose URL starts with `urlPrefix`.
    bool open(quint16 port, const QString& urlPrefix, int timeoutMs = 10000)
    {
        const std::optional<QByteArray> list = httpGet(port, "/json/list", timeoutMs);
        if (!list)
            return false;
        QString socketPath;
        for (const QJsonValue& target : QJsonDocument::fromJson(*list).array()) {
            const QJsonObject object = target.toObject();
            if (object.value("type").toString() == "page" && object.value("url").toString().startsWith(urlPrefix))
                socketPath = QUrl(object.value("webSocketDebuggerUrl").toString()).path();
        }
        if (socketPath.isEmpty())
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!test::runMainQueueUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return false;
        const QByteArray key = QByteArray::number(QRandomGenerator::global()->generate64()).toBase64();
        m_socket.write("GET " + socketPath.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                       + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key
                       + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QByteArray reply;
        const bool upgraded = test::runMainQueueUntil(
            [&] {
                reply += m_socket.readAll();
                return reply.contains("\r\n\r\n");
            },
            timeoutMs);
        if (!upgraded || !reply.startsWith("HTTP/1.1 101"))
            return false;
        m_buffer = reply.mid(reply.indexOf("\r\n\r\n") + 4);
        return true;
    }

    // Sends a command and waits for its answer (the "result" object); none on an error.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params = {}, int timeoutMs = 30000)
    {
        const int id = ++m_lastId;
        QJsonObject command{{"id", id}, {"method", method}};
        if (!params.isEmpty())
            command.insert("params", params);
        sendText(QJsonDocument(command).toJson(QJsonDocument::Compact));
        std::optional<QJsonObject> answer;
        const bool answered = test::runMainQueueUntil(
            [&] {
                m_buffer += m_socket.readAll();
                while (const std::optional<QByteArray> message = takeMessage()) {
                    const QJsonObject object = QJsonDocument::fromJson(*message).object();
                    if (object.value("id").toInt() != id)
                        continue;
                    if (!object.contains("error"))
                        answer = object.value("result").toObject();
                    return true;
                }
                return false;
            },
            timeoutMs);
        return answered ? answer : std::nullopt;
    }

private:
    static std::optional<QByteArray> httpGet(quint16 port, const QByteArray& path, int timeoutMs)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!test::runMainQueueUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return std::nullopt;
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        test::runMainQueueUntil(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        reply += socket.readAll();
        const qsizetype bodyStart = reply.indexOf("\r\n\r\n");
        if (bodyStart < 0)
            return std::nullopt;
        return reply.mid(bodyStart + 4);
    }

    // A client's frames are masked; one text frame holds the whole command.
    void sendText(const QByteArray& payload)
    {
        QByteArray frame;
        frame.append(char(0x81));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else if (payload.size() < 65536) {
            frame.append(char(0x80 | 126));
            const quint16 length = qToBigEndian(quint16(payload.size()));
            frame.append(reinterpret_cast<const char*>(&length), 2);
        } else {
            frame.append(char(0x80 | 127));
            const quint64 length = qToBigEndian(quint64(payload.size()));
            frame.append(reinterpret_cast<const char*>(&length), 8);
        }
        const quint32 mask = QRandomGenerator::global()->generate();
        const auto* maskBytes = reinterpret_cast<const char*>(&mask);
        frame.append(maskBytes, 4);
        for (qsizetype i = 0; i < payload.size(); ++i)
            frame.append(char(payload[i] ^ maskBytes[i % 4]));
        m_socket.write(frame);
    }

    // The next whole message the engine sent (its frames unmasked, possibly in pieces).
    std::optional<QByteArray> takeMessage()
    {
        while (true) {
            if (m_buffer.size() < 2)
                return std::nullopt;
            const auto first = quint8(m_buffer[0]);
            quint64 length = quint8(m_buffer[1]) & 0x7f;
            qsizetype header = 2;
            if (length == 126) {
                if (m_buffer.size() < 4)
                    return std::nullopt;
                length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
                header = 4;
            } else if (length == 127) {
                if (m_buffer.size() < 10)
                    return std::nullopt;
                length = qFromBigEndian<quint64>(m_buffer.constData() + 2);
                header = 10;
            }
            if (quint64(m_buffer.size()) < header + length)
                return std::nullopt;
            m_partial += m_buffer.mid(header, qsizetype(length));
            m_buffer.remove(0, header + qsizetype(length));
            if (!(first & 0x80))
                continue;
            const quint8 opcode = first & 0x0f;
            QByteArray message = std::exchange(m_partial, {});
            if (opcode == 0x1 || opcode == 0x0)
                return message;
        }
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_partial;
    int m_lastId = 0;
};

} // namespace lumivast::bench
