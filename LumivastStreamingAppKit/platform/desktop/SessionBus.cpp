#include "LumivastStreamingAppKit/platform/desktop/SessionBus.h"

#include <QFile>

#include <sys/stat.h>

namespace lumivast::platform {

namespace {

// A transport the D-Bus library does not know: asking for the bus fails at once, without a fork.
constexpr char noBus[] = "disabled:";

// Where the D-Bus library finds a session bus by itself when none is named.
bool runtimeBusExistsFor(const QProcessEnvironment& environment)
{
    const QString runtimeFolder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtimeFolder.isEmpty())
        return false;
    struct stat status {};
    const QByteArray path = QFile::encodeName(runtimeFolder + QStringLiteral("/bus"));
    return ::lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

std::optional<QByteArray> chosenSessionBusAddress(const QProcessEnvironment& environment, bool runtimeBusExists)
{
    if (!environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty() || runtimeBusExists)
        return std::nullopt;
    return QByteArray(noBus);
}

void chooseSessionBus()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const std::optional<QByteArray> address = chosenSessionBusAddress(environment, runtimeBusExistsFor(environment)))
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
}

} // namespace lumivast::platform
