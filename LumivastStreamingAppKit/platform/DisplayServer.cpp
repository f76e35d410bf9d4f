/*
 * Picks the Qt platform from the session's environment and tells what the platform in use allows.
 * chooseQtPlatform() has to come first because Qt reads the variable while the application object
 * is built, whereas isNativeWayland() asks for the platform that was then loaded.
 */
#include "LumivastStreamingAppKit/platform/DisplayServer.h"

#include <QGuiApplication>

namespace lumivast::platform {

std::optional<QByteArray> chosenQtPlatform(const QProcessEnvironment& environment)
{
    // A variable that is set but empty counts as not set.
    const auto isSet = [&](const QString& name) { return !environment.value(name).isEmpty(); };
    if (isSet(QStringLiteral("QT_QPA_PLATFORM")))
        return std::nullopt;
    if (environment.value(QStringLiteral("LUMIVAST_WAYLAND")) == QLatin1String("1"))
        return QByteArrayLiteral("wayland;xcb");
    const bool waylandSession = isSet(QStringLiteral("WAYLAND_DISPLAY"))
                                || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (waylandSession && isSet(QStringLiteral("DISPLAY")))
        return QByteArrayLiteral("xcb");
    return std::nullopt;
}

void chooseQtPlatform()
{
    if (const std::optional<QByteArray> platform = chosenQtPlatform(QProcessEnvironment::systemEnvironment()))
        qputenv("QT_QPA_PLATFORM", *platform);
}

bool isNativeWayland()
{
    // Compared by prefix, so that variants such as "wayland-egl" count too.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool canSetWindowOpacity()
{
    return !isNativeWayland();
}

} // namespace lumivast::platform
