#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace lumivast::platform {

// A folder that only the current user may enter, for the program's socket and lock files:
// "<XDG_RUNTIME_DIR>/<name>" when XDG_RUNTIME_DIR is an absolute path to a folder of this user
// that is closed to everybody else, as the XDG rules require; else "<TMPDIR or /tmp>/<name>-<uid>".
// The folder is made with mode 0700. One that exists already is taken only when it is a real
// folder (no symbolic link) owned by this user; its mode is set to 0700. None when neither can be
// had; the system log says why.
std::optional<QString> privateRuntimeDirectory(const QString& name,
                                               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace lumivast::platform
