/*
 * Checks how a Qt platform is picked for a Linux session and how the compositor behind a Wayland
 * display is recognised. The choice, the compositor lookup and the socket path are tested as plain
 * functions on made-up environments and lists of globals. Reading the globals is tested over a
 * real Unix socket, where a small fake compositor on its own thread plays back messages built byte
 * by byte. The last test sets a real environment variable, since the functions it calls take no
 * environment.
 */
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"

#include "support/ScopedEnvironment.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>

using namespace lumivast::platform;

namespace {

// Starts from an empty set, so the display variables of the machine running the tests can't sway a
// result. A variable given as "" is inserted with an empty value, which differs from leaving it
// out.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment made;
    for (const auto& [name, value] : variables)
        made.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return made;
}

} // namespace

// The session counts as Wayland by WAYLAND_DISPLAY or by XDG_SESSION_TYPE alone, as the second row
// has no WAYLAND_DISPLAY. Then a non-empty DISPLAY leads to "xcb", unless QT_QPA_PLATFORM is set
// or LUMIVAST_WAYLAND is exactly "1".
TEST(DisplayServer, aWaylandSessionWithAnXServerRunsThroughItUnlessTheUserAsksOtherwise)
{
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        // No value means that nothing is to be overridden: Qt, or the user's own QT_QPA_PLATFORM,
        // decides. "wayland;xcb" is a list that Qt tries in order, so X11 remains the fallback.
        std::optional<QByteArray> platform;
    };
    const Case cases[] = {
        {"a Wayland session with XWayland", environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}), "xcb"},
        {"told by the session type", environment({{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}), "xcb"},
        {"the user's Qt platform holds",
         environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}), std::nullopt},
        {"Wayland itself, asked for", environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"LUMIVAST_WAYLAND", "1"}}),
         "wayland;xcb"},
        {"any other value asks nothing", environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"LUMIVAST_WAYLAND", "0"}}),
         "xcb"},
        // No X server to go through: Qt's own choice, Wayland.
        {"Wayland without XWayland", environment({{"WAYLAND_DISPLAY", "wayland-0"}}), std::nullopt},
        {"an empty DISPLAY is none", environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}), std::nullopt},
        {"an X11 session", environment({{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}), std::nullopt},
        {"no window system at all", environment({}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosenQtPlatform(c.environment), c.platform);
    }
}

TEST(DisplayServer, westonsXWaylandIsPassedOverForWaylandItself)
{
    // The same session as the first row of the test above, so the change from "xcb" to
    // "wayland;xcb" comes from the compositor argument alone.
    const QProcessEnvironment session = environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}});
    EXPECT_EQ(chosenQtPlatform(session, Compositor::weston), "wayland;xcb");
    // An unrecognised compositor is treated like mutter and kwin: the session still goes through
    // XWayland.
    for (const Compositor other : {Compositor::unknown, Compositor::mutter, Compositor::kwin})
        EXPECT_EQ(chosenQtPlatform(session, other), "xcb");
    // The user's choice still holds, and without XWayland there is nothing to pass over.
    EXPECT_EQ(chosenQtPlatform(environment({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}),
                               Compositor::weston),
              std::nullopt);
    EXPECT_EQ(chosenQtPlatform(environment({{"WAYLAND_DISPLAY", "wayland-0"}}), Compositor::weston), std::nullopt);
}

TEST(DisplayServer, theCompositorIsToldByTheGlobalsOfItsOwn)
{
    // Put in front of each case's own globals, so these shared interfaces must not decide the
    // answer. The empty case, which leaves just these, gives unknown.
    const QStringList common = {"wl_compositor", "wl_shm", "xdg_wm_base", "wp_viewporter"};
    struct Case {
        QStringList own;
        Compositor compositor;
    };
    const Case cases[] = {
        {{"weston_desktop_shell", "weston_screenshooter"}, Compositor::weston},
        {{"gtk_shell1", "gtk_primary_selection_device_manager"}, Compositor::mutter},
        {{"org_kde_kwin_idle", "org_kde_plasma_shell"}, Compositor::kwin},
        {{"zwlr_layer_shell_v1"}, Compositor::unknown},
        {{}, Compositor::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own.join(u' ').toStdString());
        EXPECT_EQ(compositorOffering(common + c.own), c.compositor);
    }
}

// A bare name is joined to XDG_RUNTIME_DIR, an absolute path is taken as it is and needs no
// runtime folder, and with no name the default is wayland-0. A bare name without a runtime folder
// gives no path.
TEST(DisplayServer, theSocketIsNamedOrAPathOrTheDefaultInTheRuntimeFolder)
{
    EXPECT_EQ(waylandSocketPath(environment({{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/5"}})),
              QStringLiteral("/run/user/5/wayland-1"));
    EXPECT_EQ(waylandSocketPath(environment({{"WAYLAND_DISPLAY", "/tmp/w/socket"}})), QStringLiteral("/tmp/w/socket"));
    EXPECT_EQ(waylandSocketPath(environment({{"XDG_RUNTIME_DIR", "/run/user/5"}})), QStringLiteral("/run/user/5/wayland-0"));
    EXPECT_EQ(waylandSocketPath(environment({{"WAYLAND_DISPLAY", "wayland-1"}})), std::nullopt);
}

namespace {

// Copies the word in the machine's own byte order, which is what the Wayland wire uses between a
// client and a compositor on one host.
void appendWord(QByteArray& bytes, uint32_t word)
{
    bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
}

// Builds one announcement of a global: its number, the interface's name as a string, and version
// 1. For "wl_compositor" the string is 13 characters and a null, 14 bytes, padded to 16. The
// arguments then take 4 + 4 + 16 + 4 = 28 bytes and the whole message 36.
QByteArray globalEvent(uint32_t name, const char* interface)
{
    QByteArray arguments;
    appendWord(arguments, name);
    // The length on the wire counts the terminating null but not the padding that follows.
    const auto length = uint32_t(std::strlen(interface) + 1);
    appendWord(arguments, length);
    arguments.append(interface, length);
    while (arguments.size() % 4)
        arguments.append('\0');
    appendWord(arguments, 1);
    QByteArray event;
    appendWord(event, 2); // the registry the client asked for
    // The upper 16 bits hold the size of the whole message, its 8-byte header included. The lower
    // 16 hold the event's number, here 0.
    appendWord(event, uint32_t(8 + arguments.size()) << 16);
    return event + arguments;
}

QByteArray doneEvent()
{
    QByteArray event;
    appendWord(event, 3); // the sync's callback
    // 8 bytes of header and one 4-byte argument, again with event number 0.
    appendWord(event, 12 << 16);
    appendWord(event, 0);
    return event;
}

// A compositor on a socket of its own that reads the client's two requests and answers with
// `answer`, in pieces of `piece` bytes, as a busy compositor's writes may arrive.
class FakeCompositor {
public:
    FakeCompositor(QByteArray answer, int piece) : m_path(m_folder.filePath(QStringLiteral("wayland-test")))
    {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = m_path.toLocal8Bit();
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listener, 1), 0);
        // Started after listen, so a client may connect before the thread reaches accept: the
        // connection waits in the queue. The answer and the piece size are captured by value
        // because the thread outlives the constructor's arguments.
        m_thread = std::thread([this, answer, piece] {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            // Two requests of 12 bytes, each an 8-byte header and one new object id: one for the
            // registry, one for the sync. The contents are not checked.
            char requests[24];
            size_t got = 0;
            while (got < sizeof requests) {
                const ssize_t count = ::recv(client, requests + got, sizeof requests - got, 0);
                if (count <= 0)
                    break;
                got += size_t(count);
            }
            // The last piece is cut to what is left. MSG_NOSIGNAL matters because the client may
            // hang up once it has the sync's answer, while later bytes are still being sent;
            // without it the signal would end the test program.
            for (qsizetype at = 0; at < answer.size(); at += piece) {
                ::send(client, answer.constData() + at, size_t(std::min<qsizetype>(piece, answer.size() - at)), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Held open: a compositor does not hang up after answering.
            char rest;
            (void)::recv(client, &rest, 1, 0);
            ::close(client);
        });
    }
    ~FakeCompositor()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        // The shutdown before this wakes a thread still waiting in accept. A thread that has a
        // client ends when that client hangs up, so the join also waits for that. The listener is
        // closed after the join, when the thread no longer uses it.
        m_thread.join();
        ::close(m_listener);
    }
    QString path() const { return m_path; }

private:
    // Declared before m_path, whose initialiser asks it for the socket's path.
    QTemporaryDir m_folder;
    QString m_path;
    int m_listener = -1;
    std::thread m_thread;
};

} // namespace

TEST(DisplayServer, theGlobalsAreReadOffTheDisplaysWireUpToTheSyncsAnswer)
{
    // The last global comes after the sync's answer and must be left out, even when one send
    // delivers the whole answer at once.
    const QByteArray answer = globalEvent(1, "wl_compositor") + globalEvent(2, "weston_desktop_shell")
                              + globalEvent(3, "xdg_wm_base") + doneEvent() + globalEvent(4, "after_the_sync");
    // 4096 sends the 160 bytes in one go; 5 is less than an 8-byte header, so headers and names
    // are split between sends and the reader has to put them together.
    for (const int piece : {4096, 5}) {
        SCOPED_TRACE(piece);
        std::optional<QStringList> globals;
        {
            FakeCompositor compositor(answer, piece);
            globals = waylandGlobals(compositor.path(), std::chrono::seconds(5));
            // The client hangs up, which ends the compositor's wait.
        }
        ASSERT_TRUE(globals.has_value());
        EXPECT_EQ(*globals, QStringList({"wl_compositor", "weston_desktop_shell", "xdg_wm_base"}));
    }
}

// Three ways to get no value rather than an empty or partial list: no socket at the path, a global
// with no sync answer after it, and a message of impossible size.
TEST(DisplayServer, aDisplayThatIsAbsentOrNeverAnswersOrAnswersWronglyGivesNoGlobals)
{
    QTemporaryDir folder;
    EXPECT_EQ(waylandGlobals(folder.filePath(QStringLiteral("nothing-here")), std::chrono::seconds(1)), std::nullopt);
    {
        FakeCompositor silent(globalEvent(1, "wl_compositor"), 4096);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(waylandGlobals(silent.path(), std::chrono::milliseconds(300)), std::nullopt);
        // A loose bound on a 300 ms limit: it leaves room for a slow machine yet catches a read
        // that ignores its time limit.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    }
    QByteArray malformed;
    appendWord(malformed, 2);
    appendWord(malformed, 3 << 16); // shorter than its own header
    // A valid sync answer follows the malformed message, so a reader that merely skipped the bad
    // one could wrongly report success.
    FakeCompositor wrong(malformed + doneEvent(), 4096);
    EXPECT_EQ(waylandGlobals(wrong.path(), std::chrono::seconds(5)), std::nullopt);
}

TEST(DisplayServer, aForbiddenSettingPointsToXWaylandOnlyWhenTheUserAskedForWaylandItself)
{
    // Without the variable Wayland itself was the program's choice (weston): XWayland is no way out.
    for (const QByteArray value : {QByteArray("1"), QByteArray("0")}) {
        SCOPED_TRACE(value.toStdString());
        const lumivast::test::ScopedEnvironment asked("LUMIVAST_WAYLAND", value);
        const QString reason = waylandForbidsReason(QStringLiteral("keep its windows above other programs' windows"));
        EXPECT_TRUE(reason.startsWith("Wayland does not let a program keep its windows above other programs' windows."));
        // The hint to start without the variable appears for "1" and not for "0", in step with
        // waylandAskedFor.
        EXPECT_EQ(reason.contains("Started without LUMIVAST_WAYLAND=1"), value == "1") << reason.toStdString();
        EXPECT_EQ(waylandAskedFor(), value == "1");
    }
}
