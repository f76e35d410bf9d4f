#include "LumivastStreamingAppKit/platform/desktop/SessionBus.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <optional>

#include <dlfcn.h>
#include <pthread.h>

using namespace lumivast::platform;

TEST(SessionBus, aBusIsNamedOnlyWhereTheLibraryWouldOtherwiseForkToStartOne)
{
    QProcessEnvironment named;
    named.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/run/user/1000/bus"));
    QProcessEnvironment emptyName;
    emptyName.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
    const QProcessEnvironment nothing;

    struct Case {
        const char* name;
        QProcessEnvironment environment;
        bool runtimeBusExists;
        std::optional<QByteArray> address;
    };
    const Case cases[] = {
        {"the session names its bus", named, false, std::nullopt},
        {"a bus at the runtime folder", nothing, true, std::nullopt},
        {"both", named, true, std::nullopt},
        {"no bus anywhere", nothing, false, QByteArray("disabled:")},
        {"an empty name is none", emptyName, false, QByteArray("disabled:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chosenSessionBusAddress(c.environment, c.runtimeBusExists), c.address);
    }
}

namespace {

int forksSeen = 0;

// Asks for the session bus the way Qt's accessibility does at the first window, on a desktop that
// names no bus (an X display, no address, nothing at the runtime folder), and ends with the
// number of forks the D-Bus library made meanwhile.
[[noreturn]] void askForTheBusOnADesktopWithoutOne(bool chooseFirst)
{
    const QTemporaryDir runtimeFolder;
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    qputenv("DISPLAY", ":97");
    if (chooseFirst)
        chooseSessionBus();
    pthread_atfork([] { ++forksSeen; }, nullptr, nullptr);

    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        std::_Exit(100);
    using ErrorFunction = void (*)(void*);
    using BusGet = void* (*)(int, void*);
    const auto errorInit = reinterpret_cast<ErrorFunction>(dlsym(library, "dbus_error_init"));
    const auto busGet = reinterpret_cast<BusGet>(dlsym(library, "dbus_bus_get"));
    if (!errorInit || !busGet)
        std::_Exit(101);
    alignas(std::max_align_t) unsigned char error[64] {};
    errorInit(error);
    constexpr int sessionBus = 0;
    const bool connected = busGet(sessionBus, error) != nullptr;
    std::_Exit(connected ? 102 : forksSeen);
}

} // namespace

// The fork is what hung starts: the forked copy can wait for ever on a lock that another of the
// program's threads held at the fork, and the main thread waits for the copy's answer.
TEST(SessionBusDeathTest, aDesktopWithoutABusMakesTheDBusLibraryForkNoMore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(askForTheBusOnADesktopWithoutOne(false), ::testing::ExitedWithCode(1), "")
        << "without a chosen address the library forks to launch a bus: the fault this guards against";
    EXPECT_EXIT(askForTheBusOnADesktopWithoutOne(true), ::testing::ExitedWithCode(0), "");
}
