#pragma once

#include "LumivastStreamingAppKit/lifecycle/InstanceMessage.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace lumivast {

// The receiving end of the instance socket, in the running instance. It takes connections only
// from processes of the user it serves (the peer's uid, from SO_PEERCRED); the socket file is
// made 0600 in a folder that is the user's alone (platform::privateRuntimeDirectory). Every
// well-formed request is acknowledged as soon as it is read and handed to the handler on a later
// turn of the event loop, in the order received, one request a turn: a burst never keeps the
// acknowledgements, other connections or the pages already opened waiting. A connection hands
// over at most maximumRequestsPerConnection requests; the rest are acknowledged but dropped,
// with one line in the system log. A connection that sends an oversized or malformed frame is
// closed once the acknowledgements before it are out, one that stays silent for too long is cut
// off, each with a line in the system log; nothing it sends after that is read.
class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const InstanceRequest&)>;

    struct Options {
        // The user whose processes may connect; the effective user when none.
        std::optional<uid_t> allowedUser;
        // How long a connection may stay silent before it is closed.
        int idleTimeoutMs = 10000;
        // A start hands over one request for its URLs and files, one to reopen, one for a text:
        // more than this from one connection is no start's doing.
        int maximumRequestsPerConnection = 50;
    };

    // Listens at the path, replacing whatever file is there (a socket left by an instance that
    // ended without cleaning up). Null when listening fails; the system log says why. The
    // caller makes sure no live instance listens there (SingleInstance::claim does).
    static std::unique_ptr<SingleInstanceServer> listen(const QString& socketPath, Handler handler);
    static std::unique_ptr<SingleInstanceServer> listen(const QString& socketPath, Handler handler, Options options);
    // Stops listening and removes the socket file.
    ~SingleInstanceServer() override;

private:
    SingleInstanceServer(Handler handler, Options options);
    void accept();
    void serve(QLocalSocket* connection);
    void handleNextRequestLater();

    QLocalServer* m_server = nullptr;
    Handler m_handler;
    Options m_options;
    // Taken and acknowledged, not yet handled; one is handled a turn of the event loop.
    QList<InstanceRequest> m_pending;
    bool m_isHandlingScheduled = false;
};

// The sending end. Blocking: it runs before the event loop of a second start (or off the main
// thread); it never needs an event loop.
namespace SingleInstanceClient {

enum class Result {
    delivered,  // every request was acknowledged
    noInstance, // nothing listens at the path: no socket file, or a stale one
    failed,     // something answered but did not take the requests in time, or is another user's
};

Result handOff(const QString& socketPath, const QList<InstanceRequest>& requests, int timeoutMs = 10000);

} // namespace SingleInstanceClient

// One running instance per user and folder. claim() is the whole decision of a start: under a
// lock file in the folder (so that two starts at once cannot both become the instance), it hands
// the requests to the instance listening there, or else listens itself.
namespace SingleInstance {

inline const QString socketFileName = QStringLiteral("instance.socket");
inline const QString lockFileName = QStringLiteral("instance.lock");

struct Claim {
    enum class Role {
        primary,   // this process is the instance now: `server` listens
        secondary, // another instance took the requests; this start has nothing more to do
        failed,    // another instance is there but did not take the requests
        alone,     // no instance listens and none could be set up; the program runs by itself
    };
    Role role = Role::alone;
    std::unique_ptr<SingleInstanceServer> server;
};

// `requests` go to a running instance only; a primary start handles its own after launch.
Claim claim(const QString& directory, const QList<InstanceRequest>& requests, SingleInstanceServer::Handler handler,
            int handOffTimeoutMs = 10000);

} // namespace SingleInstance

} // namespace lumivast
