/*
 * Checks how several starts of the program settle on one instance, over real local sockets in a
 * temporary folder. Usually the main thread owns the server and turns its event loop while a
 * second start claims, hands off or sends raw bytes from another thread; without those turns the
 * server would answer nobody. The fixture gathers the handled requests and the system log lines,
 * which the tests compare with what was sent. A client can have its acknowledgement before the
 * handler has run, so tests turn the loop again before they look at the requests.
 */
#include "LumivastStreamingAppKit/lifecycle/SingleInstance.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lumivast;
using platform::Url;
using Role = SingleInstance::Claim::Role;

namespace {

mode_t modeOf(const QString& path)
{
    // lstat looks at the path itself and does not follow a symbolic link, so the mode is that of
    // the entry in the folder.
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Drops the file type bits and keeps the permission, set-id and sticky bits, so a socket and a
    // folder can both be compared with a plain octal mode.
    return status.st_mode & 07777;
}

// Runs what a second start does on a thread of its own, while the main thread's event loop
// serves the instance.
template <class Work>
auto onAnotherThread(Work work)
{
    auto future = std::async(std::launch::async, std::move(work));
    // A wait of zero seconds merely asks whether the work is done, which leaves the main thread
    // free to turn its loop between questions. Blocking on the future here would stop the very
    // server that the work is waiting for.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    return future.get();
}

// A socket whose server has gone: bound, never listened on, closed.
void leaveStaleSocket(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The path has to be shorter than sun_path; the zeroed structure then supplies the terminating
    // zero.
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Binding creates the socket's file, and closing the descriptor does not remove it. What stays
    // is a path that exists but refuses connections.
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(descriptor);
}

struct RawExchange {
    qsizetype acknowledgements = 0;
    bool closedByInstance = false;
};

// What a client that does not follow the format gets back: the acknowledgements it read before the
// instance closed the connection, if it did.
RawExchange sendRaw(const QString& socketPath, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    RawExchange exchange;
    if (!socket.waitForConnected(5000))
        return exchange;
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    exchange.closedByInstance = socket.waitForDisconnected(10000);
    // Read after the connection has ended: bytes that arrived before the close stay in the
    // socket's buffer and can still be counted.
    exchange.acknowledgements = socket.readAll().count(InstanceMessage::acknowledgement);
    return exchange;
}

QByteArray lengthField(quint32 length)
{
    QByteArray field(4, '\0');
    // The length goes ahead of the body with its highest byte first, so 1 becomes 00 00 00 01.
    qToBigEndian<quint32>(length, field.data());
    return field;
}

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString socketPath() const { return folder.filePath(SingleInstance::socketFileName); }

    SingleInstanceServer::Handler recorder()
    {
        return [this](const InstanceRequest& request) { received.append(request); };
    }

    // These claims are expected to end as secondary or failed, so they bring no handler. The
    // requests are captured by value, since the work runs on another thread.
    SingleInstance::Claim claimOnAnotherThread(const QList<InstanceRequest>& requests, int timeoutMs = 10000)
    {
        return onAnotherThread(
            [this, requests, timeoutMs] { return SingleInstance::claim(folder.path(), requests, nullptr, timeoutMs); });
    }

    std::vector<std::string> systemLogLines()
    {
        QMutexLocker lock(&logMutex);
        std::vector<std::string> lines;
        for (const QString& line : log)
            lines.push_back(line.toStdString());
        return lines;
    }

    QTemporaryDir folder;
    // Filled by the handler on the thread that serves the instance, which is the main thread in
    // the tests that use recorder(), so it needs no lock; the log has one because a start on
    // another thread may write to it too.
    QList<InstanceRequest> received;
    QMutex logMutex;
    QStringList log;
    // Declared after the mutex and the list it writes to, so it is destroyed before them and no
    // late line can reach a list that is gone.
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog, [this](const QString& line) {
                                     QMutexLocker lock(&logMutex);
                                     log << line;
                                 }};
};

} // namespace

TEST_F(SingleInstanceTest, theFirstStartListensAndLaterStartsHandTheirRequestsToIt)
{
    // Claimed on the main thread, so the server it returns is served by the event loop that the
    // helpers turn.
    SingleInstance::Claim first = SingleInstance::claim(folder.path(), {InstanceRequest::reopen()}, recorder());
    ASSERT_EQ(first.role, Role::primary);
    ASSERT_TRUE(first.server);
    // A first start keeps its own requests for after its launch.
    test::runMainQueueFor(50);
    EXPECT_TRUE(received.isEmpty());
    // The folder and the socket are open to their owner alone: read and write on the socket, and
    // no access to the folder for group or others.
    EXPECT_EQ(modeOf(socketPath()), 0600u);
    EXPECT_EQ(modeOf(folder.path()), 0700u);

    const QList<InstanceRequest> urlsAndText{
        InstanceRequest::openUrls({*Url::fromString("lumivast-streaming://weblink?url=https://a.example/"),
                                   Url::fileUrl("/videos/a b.mkv")}),
        InstanceRequest::droppedText("https://b.example/"),
    };
    EXPECT_EQ(claimOnAnotherThread(urlsAndText).role, Role::secondary);
    // The secondary role tells that the requests were taken, not that the handler has run, hence
    // the wait before comparing. The comparison covers the order as well.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, urlsAndText);

    EXPECT_EQ(claimOnAnotherThread({InstanceRequest::reopen()}).role, Role::secondary);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received.last(), InstanceRequest::reopen());
    EXPECT_TRUE(systemLogLines().empty());

    // The instance's end takes its socket along; the next start is the instance.
    first.server.reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    EXPECT_EQ(SingleInstance::claim(folder.path(), {}, recorder()).role, Role::primary);
}

TEST_F(SingleInstanceTest, aSocketLeftByAnEndedInstanceIsReplaced)
{
    // The claim ends with the loop's body and takes its socket along, which frees the path for the
    // next round's leftover.
    for (const char* leftover : {"stale socket", "plain file"}) {
        SCOPED_TRACE(leftover);
        if (QByteArrayView(leftover) == "stale socket") {
            leaveStaleSocket(socketPath());
        } else {
            QFile file(socketPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFileInfo::exists(socketPath()));

        SingleInstance::Claim claim = SingleInstance::claim(folder.path(), {InstanceRequest::reopen()}, recorder());
        ASSERT_EQ(claim.role, Role::primary);
        EXPECT_EQ(claimOnAnotherThread({InstanceRequest::droppedText("x")}).role, Role::secondary);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !received.isEmpty(); }));
        // Taking the request out empties the list; otherwise the next round's wait would end at
        // once on this one.
        EXPECT_EQ(received.takeFirst(), InstanceRequest::droppedText("x"));
    }
}

TEST_F(SingleInstanceTest, anInstanceThatDoesNotAnswerKeepsItsSocket)
{
    // Accepts, but never reads or acknowledges.
    QLocalServer deaf;
    ASSERT_TRUE(deaf.listen(socketPath()));
    // The 300 milliseconds bound the wait for an acknowledgement that will not come, so the
    // hand-off ends as failed instead of hanging.
    const auto result = onAnotherThread(
        [this] { return SingleInstanceClient::handOff(socketPath(), {InstanceRequest::reopen()}, 300); });
    EXPECT_EQ(result, SingleInstanceClient::Result::failed);

    // A start that finds it does not take its place.
    const SingleInstance::Claim claim = claimOnAnotherThread({InstanceRequest::reopen()}, 300);
    // Failed, and not primary: a socket that somebody still listens on must be told from a stale
    // one, or two instances could run side by side.
    EXPECT_EQ(claim.role, Role::failed);
    EXPECT_FALSE(claim.server);
    EXPECT_TRUE(deaf.isListening());
}

TEST_F(SingleInstanceTest, oversizedAndMalformedFramesCloseTheConnection)
{
    std::unique_ptr<SingleInstanceServer> server = SingleInstanceServer::listen(socketPath(), recorder());
    ASSERT_TRUE(server);
    const QByteArray good = InstanceMessage::encode(InstanceRequest::droppedText("kept"));
    const struct {
        const char* what;
        QByteArray bytes;
        // Also the number of requests the handler must get. In the third case the frame ahead of
        // the malformed one is acknowledged and handled, while the good one behind it is lost with
        // the connection, which makes 1 and not 2.
        qsizetype acknowledgements;
        const char* line;
    } cases[] = {
        // Told by the length alone: the instance does not wait for a megabyte that may never come.
        {"oversized", lengthField(quint32(InstanceMessage::maximumBodySize + 1)), 0,
         "Dropped an oversized request on the instance socket"},
        {"malformed", lengthField(1) + QByteArray(1, '\x7f'), 0, "Dropped a malformed request on the instance socket"},
        {"good, then malformed, then good", good + lengthField(2) + QByteArray("\x01x") + good, 1,
         "Dropped a malformed request on the instance socket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        {
            QMutexLocker lock(&logMutex);
            log.clear();
        }
        const RawExchange exchange = onAnotherThread([this, bytes = c.bytes] { return sendRaw(socketPath(), bytes); });
        EXPECT_TRUE(exchange.closedByInstance);
        EXPECT_EQ(exchange.acknowledgements, c.acknowledgements);
        // Gives the handler time to run for a request already acknowledged, and an unwanted one
        // time to show itself.
        test::runMainQueueFor(50);
        EXPECT_EQ(received.size(), c.acknowledgements);
        EXPECT_EQ(systemLogLines(), std::vector<std::string>{c.line});
    }

    // The instance goes on serving.
    EXPECT_EQ(onAnotherThread([this] { return SingleInstanceClient::handOff(socketPath(), {InstanceRequest::reopen()}); }),
              SingleInstanceClient::Result::delivered);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return received.contains(InstanceRequest::reopen()); }));
}

TEST_F(SingleInstanceTest, aSilentConnectionIsClosed)
{
    SingleInstanceServer::Options options;
    options.idleTimeoutMs = 200;
    std::unique_ptr<SingleInstanceServer> server = SingleInstanceServer::listen(socketPath(), recorder(), options);
    ASSERT_TRUE(server);
    // Eight bytes are the four of the length and the first four of the body. The frame is well
    // formed as far as it goes, so the instance can only wait for the rest.
    const QByteArray half = InstanceMessage::encode(InstanceRequest::droppedText("never finished")).first(8);
    // The client waits up to 10 seconds for the close and the instance gives up after 200
    // milliseconds, so a close seen here is the instance's doing.
    const RawExchange exchange = onAnotherThread([this, half] { return sendRaw(socketPath(), half); });
    EXPECT_TRUE(exchange.closedByInstance);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(systemLogLines(), std::vector<std::string>{"Closed a silent connection to the instance socket"});
}

TEST_F(SingleInstanceTest, onlyProcessesOfTheServedUserAreHeard)
{
    SingleInstanceServer::Options options;
    // A user id that this process does not have, so its own connection counts as a stranger's and
    // no second account is needed.
    options.allowedUser = ::geteuid() + 1;
    std::unique_ptr<SingleInstanceServer> server = SingleInstanceServer::listen(socketPath(), recorder(), options);
    ASSERT_TRUE(server);
    EXPECT_EQ(onAnotherThread([this] { return SingleInstanceClient::handOff(socketPath(), {InstanceRequest::reopen()}, 5000); }),
              SingleInstanceClient::Result::failed);
    test::runMainQueueFor(50);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(systemLogLines(), std::vector<std::string>{"Refused a connection to the instance socket from another user"});
}

// Starts at the same moment, each on a thread with an event loop of its own as each process
// has: one becomes the instance and serves until the others are done, every other one hands
// its request to it. A start that died holding the lock (its file is left) stops none of them.
TEST_F(SingleInstanceTest, startsAtTheSameTimeMakeOneInstanceThatTheOthersHandTheirRequestsTo)
{
    {
        QFile left(folder.filePath(SingleInstance::lockFileName));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("12345\nlumivast-streaming\nanother-host\n");
    }
    constexpr int startCount = 6;
    std::atomic<int> ready{0};
    std::atomic<int> claimed{0};
    std::atomic<int> handedOver{0};
    QMutex rolesMutex;
    QList<Role> roles;
    QList<QString> texts;
    std::vector<std::unique_ptr<QThread>> starts;
    for (int number = 0; number < startCount; ++number) {
        // The number is captured by value because it changes with the loop. The rest is captured
        // by reference and has to outlive the threads, which the waits below see to.
        starts.emplace_back(QThread::create([&, number] {
            const QString text = QStringLiteral("start %1").arg(number);
            // All claim in the same instant.
            ++ready;
            // Nobody passes before the count reaches six, so the claims overlap instead of running
            // one after the other as the threads happen to start.
            while (ready.load() < startCount)
                std::this_thread::yield();
            SingleInstance::Claim claim = SingleInstance::claim(
                folder.path(), {InstanceRequest::droppedText(text)},
                [&](const InstanceRequest& request) {
                    // The handler runs on the primary's thread while others may be adding their
                    // roles; one mutex guards both lists.
                    const QMutexLocker lock(&rolesMutex);
                    texts.append(request.text);
                    ++handedOver;
                },
                10000);
            {
                const QMutexLocker lock(&rolesMutex);
                roles.append(claim.role);
            }
            // Raised after the role is stored, so a full count means that all the roles are in the
            // list.
            ++claimed;
            if (claim.role != Role::primary)
                return;
            QElapsedTimer serving;
            serving.start();
            // The primary has to go on serving until all six have claimed and five requests have
            // arrived, or a slow start would find nobody. The limit of 20 seconds turns a lost
            // request into wrong counts below instead of a hang, and stays under the 30 seconds
            // the main thread waits.
            while ((claimed.load() < startCount || handedOver.load() < startCount - 1) && !serving.hasExpired(20000))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            claim.server.reset(); // on the thread it serves on
        }));
    }
    for (const std::unique_ptr<QThread>& start : starts)
        start->start();
    for (const std::unique_ptr<QThread>& start : starts)
        ASSERT_TRUE(start->wait(30000));

    EXPECT_EQ(roles.count(Role::primary), 1);
    EXPECT_EQ(roles.count(Role::secondary), startCount - 1);
    EXPECT_EQ(texts.size(), startCount - 1);
    // The size alone would miss a swap: if one request came twice and another was lost, the list
    // would still hold 5 texts, but the set just 4.
    EXPECT_EQ(QSet<QString>(texts.cbegin(), texts.cend()).size(), startCount - 1) << "each request once";
}

// 300 open-URL requests in one write, to an instance whose handler takes a while for each (as
// opening a page does): each is acknowledged at once, the handler runs for the first 50 only,
// one at a time, and a later start is answered while the burst is still being handled.
TEST_F(SingleInstanceTest, aBurstOfRequestsIsAcknowledgedAtOnceCappedAndLeavesLaterStartsAnswered)
{
    constexpr int burst = 300;
    constexpr int handlerMs = 40;
    SingleInstanceServer::Options options;
    // The numbers below rest on this default, so a changed limit stops the test here and not in a
    // puzzling count later.
    ASSERT_EQ(options.maximumRequestsPerConnection, 50);
    std::unique_ptr<SingleInstanceServer> server = SingleInstanceServer::listen(
        socketPath(),
        [this](const InstanceRequest& request) {
            received.append(request);
            // Blocks the main thread, which also serves the socket. Handling all 300 would take 12
            // seconds, so the order of acknowledging and handling shows in the times measured
            // below.
            QThread::msleep(handlerMs);
        },
        options);
    ASSERT_TRUE(server);
    QByteArray frames;
    for (int number = 0; number < burst; ++number) {
        frames += InstanceMessage::encode(
            InstanceRequest::openUrls({*Url::fromString(QStringLiteral("https://a.example/%1").arg(number))}));
    }

    struct Exchange {
        qsizetype acknowledgements = 0;
        qint64 milliseconds = 0;
    };
    auto burstSent = std::async(std::launch::async, [this, frames] {
        QElapsedTimer clock;
        clock.start();
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        Exchange exchange;
        if (!socket.waitForConnected(5000))
            return exchange;
        socket.write(frames);
        socket.waitForBytesWritten(5000);
        // Acknowledgements may come in several pieces, so they are added up until all 300 are in
        // or 20 seconds pass without a byte.
        while (exchange.acknowledgements < burst && socket.waitForReadyRead(20000))
            exchange.acknowledgements += socket.readAll().count(InstanceMessage::acknowledgement);
        exchange.milliseconds = clock.elapsed();
        return exchange;
    });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return burstSent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                        30000));
    const Exchange exchange = burstSent.get();
    // All 300, though 250 of them never reach the handler: an acknowledgement says that a request
    // was taken, not that it was handled.
    EXPECT_EQ(exchange.acknowledgements, burst);
    // Handling just the first 50 takes at least 50 times 40, or 2000 milliseconds, so a time below
    // that shows that the acknowledgements did not wait for the handler.
    EXPECT_LT(exchange.milliseconds, 2000) << "every request acknowledged as it was taken";
    EXPECT_LT(received.size(), 50) << "the requests are handled one a turn, not all before the acknowledgements";

    // A later start, while the burst is being handled: answered in its usual time.
    QElapsedTimer later;
    later.start();
    EXPECT_EQ(onAnotherThread([this] { return SingleInstanceClient::handOff(socketPath(), {InstanceRequest::reopen()}, 2000); }),
              SingleInstanceClient::Result::delivered);
    EXPECT_LT(later.elapsed(), 1000);

    ASSERT_TRUE(test::runMainQueueUntil([&] { return received.contains(InstanceRequest::reopen()); }, 20000));
    // Longer than two runs of the handler, so a request beyond the limit would have time to show
    // up in the count.
    test::runMainQueueFor(100);
    EXPECT_EQ(received.size(), 50 + 1) << "the first 50 of the burst, then the later start's";
    EXPECT_EQ(received.first().urls.first().absoluteString(), "https://a.example/0");
    // With places 0 to 49 held by the burst in the order sent, the later start's request can only
    // be the 51st.
    EXPECT_EQ(received[49].urls.first().absoluteString(), "https://a.example/49");
    EXPECT_EQ(systemLogLines(),
              std::vector<std::string>{"Dropping the requests on the instance socket after the first 50 of one connection"});
}
