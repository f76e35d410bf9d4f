/*
 * Decides which Qt platform plugin the process starts with, and later tells the rest of the
 * program what that platform allows. The choice comes from environment variables; when it falls on
 * XWayland, a small hand-written client connects to the Wayland socket, lists the globals there
 * and recognises the compositor by their names. The result goes into QT_QPA_PLATFORM, which Qt
 * reads while the application object is constructed, so the choice has to come before that. The
 * later questions rest on Qt's platform name or on an override kept in one variable shared by the
 * process, which has no lock.
 */
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"

#include <QGuiApplication>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace lumivast::platform {

namespace {

// The wire protocol's objects and messages this asks with: the display is object 1; its
// get_registry (opcode 1) and sync (opcode 0) requests make the registry and a callback, whose
// "done" comes once every global was announced.
constexpr uint32_t displayObject = 1;
constexpr uint32_t registryObject = 2;
constexpr uint32_t callbackObject = 3;
constexpr uint16_t syncRequest = 0;
constexpr uint16_t getRegistryRequest = 1;
// Opcodes are counted per object, and events apart from requests, so three events share the number
// 0. The reader below must therefore check the object id along with the opcode.
constexpr uint16_t globalEvent = 0;
constexpr uint16_t doneEvent = 0;
constexpr uint16_t errorEvent = 0;

// Appends the word in the machine's own byte order, which is what the Wayland wire format uses.
void appendWord(std::vector<char>& message, uint32_t word)
{
    const auto* bytes = reinterpret_cast<const char*>(&word);
    message.insert(message.end(), bytes, bytes + sizeof word);
}

// Builds a request whose single argument is the id of the object to create. The second header word
// holds the size in bytes in its upper half and the opcode in its lower half: three words make 12
// bytes, so get_registry gives 0x000C0001.
void appendRequest(std::vector<char>& message, uint32_t object, uint16_t opcode, uint32_t newId)
{
    appendWord(message, object);
    appendWord(message, (uint32_t(12) << 16) | opcode);
    appendWord(message, newId);
}

// Copies the bytes out rather than casting the pointer, as a char buffer promises no alignment for
// a uint32_t. The caller makes sure that four bytes exist at the offset.
uint32_t wordAt(const std::vector<char>& bytes, size_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

// Closes the descriptor on each return path of waylandGlobals(). It may hold the -1 of a failed
// socket() call, and it can't be copied, since two owners would close the same descriptor twice.
class Socket {
public:
    explicit Socket(int descriptor) : m_descriptor(descriptor) {}
    ~Socket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// The interface name of a global event's arguments (name, interface, version); none when the
// event is malformed.
std::optional<QString> globalInterface(const std::vector<char>& bytes, size_t arguments, size_t end)
{
    if (arguments + 8 > end)
        return std::nullopt;
    const uint32_t length = wordAt(bytes, arguments + 4); // with its closing NUL
    // The string starts 8 bytes into the arguments, after the global's name and the length word.
    // "gtk_shell1" has length 11 with its NUL, so with arguments at 8 the event must reach at
    // least byte 27. A zero length is refused because length - 1 below would wrap around.
    if (length == 0 || arguments + 8 + length > end)
        return std::nullopt;
    return QString::fromLatin1(bytes.data() + arguments + 8, qsizetype(length - 1));
}

} // namespace

// The first global that matches decides, in the order they were announced. An empty list, as after
// a failed query, gives unknown.
Compositor compositorOffering(const QStringList& globals)
{
    for (const QString& global : globals) {
        if (global.startsWith(QLatin1String("weston_")))
            return Compositor::weston;
        if (global == QLatin1String("gtk_shell1"))
            return Compositor::mutter;
        if (global.startsWith(QLatin1String("org_kde_kwin_")) || global.startsWith(QLatin1String("org_kde_plasma_")))
            return Compositor::kwin;
    }
    return Compositor::unknown;
}

std::optional<QString> waylandSocketPath(const QProcessEnvironment& environment)
{
    QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (name.startsWith(u'/'))
        return name;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return std::nullopt;
    return runtime + u'/' + name;
}

std::optional<QStringList> waylandGlobals(const QString& socketPath, std::chrono::milliseconds timeout)
{
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too: the zeroed address needs one byte left over as
    // the closing NUL.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0 || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;

    // Both requests go out together. The compositor handles them in order, so the callback's done
    // event arrives after the announcements of the registry's globals and marks the list as
    // complete.
    std::vector<char> asked;
    appendRequest(asked, displayObject, getRegistryRequest, registryObject);
    appendRequest(asked, displayObject, syncRequest, callbackObject);
    // MSG_NOSIGNAL turns a connection closed by the other side into an error return instead of a
    // SIGPIPE that would end the process. A partial send counts as failure.
    if (::send(socket.get(), asked.data(), asked.size(), MSG_NOSIGNAL) != ssize_t(asked.size()))
        return std::nullopt;

    // A fixed point in time, so that an answer trickling in piece by piece can't stretch the wait
    // for replies beyond the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<char> received;
    QStringList globals;
    size_t read = 0; // bytes of `received` already taken apart
    for (;;) {
        while (received.size() - read >= 8) {
            const uint32_t object = wordAt(received, read);
            const uint32_t sizeAndOpcode = wordAt(received, read + 4);
            const size_t size = sizeAndOpcode >> 16;
            const auto opcode = uint16_t(sizeAndOpcode & 0xffff);
            // The size includes the 8-byte header. A size of 0 would leave the read position where
            // it is and loop forever.
            if (size < 8 || size % 4 != 0)
                return std::nullopt;
            // The rest of this message is still on its way: keep the read position and receive
            // more before looking at it again.
            if (received.size() - read < size)
                break;
            if (object == registryObject && opcode == globalEvent) {
                const std::optional<QString> interface = globalInterface(received, read + 8, read + size);
                if (!interface)
                    return std::nullopt;
                globals << *interface;
            } else if (object == callbackObject && opcode == doneEvent) {
                return globals;
            } else if (object == displayObject && opcode == errorEvent) {
                return std::nullopt;
            }
            // Messages that match none of the cases above are stepped over by their size.
            read += size;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd waiting{socket.get(), POLLIN, 0};
        if (::poll(&waiting, 1, int(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (count <= 0)
            return std::nullopt;
        received.insert(received.end(), buffer, buffer + count);
    }
}

// The checks run from the strongest wish to the weakest. With WAYLAND_DISPLAY=wayland-0 and
// DISPLAY=:0 set and nothing else, the answer is "xcb" for an unknown compositor and "wayland;xcb"
// for weston; without DISPLAY it is none. Variables set to an empty string count as unset.
std::optional<QByteArray> chosenQtPlatform(const QProcessEnvironment& environment, Compositor compositor)
{
    const auto isSet = [&](const QString& name) { return !environment.value(name).isEmpty(); };
    if (isSet(QStringLiteral("QT_QPA_PLATFORM")))
        return std::nullopt;
    if (environment.value(QStringLiteral("LUMIVAST_WAYLAND")) == QLatin1String("1"))
        return QByteArrayLiteral("wayland;xcb");
    const bool waylandSession = isSet(QStringLiteral("WAYLAND_DISPLAY"))
                                || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (waylandSession && isSet(QStringLiteral("DISPLAY")))
        return compositor == Compositor::weston ? QByteArrayLiteral("wayland;xcb") : QByteArrayLiteral("xcb");
    return std::nullopt;
}

void chooseQtPlatform()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Computed first for an unknown compositor, so that the socket is contacted only when the
    // answer could change the outcome.
    std::optional<QByteArray> platform = chosenQtPlatform(environment);
    // Only a choice of XWayland hangs on who the compositor is.
    if (platform == QByteArrayLiteral("xcb")) {
        using namespace std::chrono_literals;
        const std::optional<QString> socket = waylandSocketPath(environment);
        const std::optional<QStringList> globals = socket ? waylandGlobals(*socket, 500ms) : std::nullopt;
        // A query that failed or timed out becomes an empty list, thus an unknown compositor, and
        // the choice stays "xcb".
        platform = chosenQtPlatform(environment, compositorOffering(globals.value_or(QStringList())));
    }
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
}

namespace {

std::optional<bool> nativeWaylandOverride;

} // namespace

bool isNativeWayland()
{
    if (nativeWaylandOverride)
        return *nativeWaylandOverride;
    // A prefix test, since Qt's Wayland plugins have names such as "wayland" and "wayland-egl".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void overrideNativeWayland(std::optional<bool> native)
{
    nativeWaylandOverride = native;
}

bool canSetWindowOpacity()
{
    return !isNativeWayland();
}

bool canKeepWindowAbove()
{
    return !isNativeWayland();
}

// Just the exact value "1" counts, as in chosenQtPlatform(); the two must agree, or the tooltip
// would name the wrong cause.
bool waylandAskedFor()
{
    return qEnvironmentVariable("LUMIVAST_WAYLAND") == QLatin1String("1");
}

QString waylandForbidsReason(const QString& forbidden)
{
    QString reason = QStringLiteral("Wayland does not let a program ") + forbidden + u'.';
    // Without the variable Wayland itself was the program's own choice: the compositor's XWayland
    // could not serve it, and pointing there would promise what it does not give.
    if (waylandAskedFor())
        reason += QStringLiteral(" Started without LUMIVAST_WAYLAND=1, Lumivast Streaming runs through XWayland "
                                 "where the desktop offers it, and can.");
    return reason;
}

} // namespace lumivast::platform
