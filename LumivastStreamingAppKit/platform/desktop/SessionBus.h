#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

namespace lumivast::platform {

// The desktop session's message bus, which Qt's accessibility and tray look for at the first
// window. Where no bus is named (DBUS_SESSION_BUS_ADDRESS) and none waits at the user's runtime
// folder, the D-Bus library starts one of its own: it forks the program and runs dbus-launch from
// the forked copy, while Qt's main thread waits for the answer. A fork of a program that runs
// threads holds copies of locks those threads held at that moment; the copy can wait on one of
// them for ever before it gets to run dbus-launch, and the start never ends. A bus started that way
// would serve no one but the program (no screen reader or tray listens on it), so the program
// names no bus instead.

// The bus address to set in an environment, none to leave it as it is.
std::optional<QByteArray> chosenSessionBusAddress(const QProcessEnvironment& environment, bool runtimeBusExists);
// Applies chosenSessionBusAddress() to this process; before the QApplication exists and before
// any thread could ask for the bus.
void chooseSessionBus();

} // namespace lumivast::platform
