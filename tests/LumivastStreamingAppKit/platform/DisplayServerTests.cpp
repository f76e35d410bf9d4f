/*
 * Feeds made-up environments to the function that picks a Qt platform and compares its answers. In
 * the table the answer is "xcb" when a Wayland session also has a non-empty DISPLAY, unless
 * QT_QPA_PLATFORM is set or LUMIVAST_WAYLAND is "1". The rows that expect no value leave the
 * choice to Qt.
 */
#include "LumivastStreamingAppKit/platform/DisplayServer.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <utility>

using namespace lumivast::platform;

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    // Starts empty instead of inheriting from the process, so a row holds just the variables it
    // names.
    QProcessEnvironment made;
    for (const auto& [name, value] : variables)
        made.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return made;
}

} // namespace

TEST(DisplayServer, aWaylandSessionWithAnXServerRunsThroughItUnlessTheUserAsksOtherwise)
{
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        // No value means that no choice is made. In "wayland;xcb" the order matters, as Qt tries
        // the platforms of such a list from left to right.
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
