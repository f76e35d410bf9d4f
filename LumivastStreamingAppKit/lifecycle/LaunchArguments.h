#pragma once

#include "LumivastStreamingAppKit/lifecycle/InstanceMessage.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivast {

// What the command line asks the program to open:
//   lumivast-streaming [--text <text>] [URL or file ...]
// An argument that is an absolute URL, with a scheme, is that URL ("https://…", "file:///…",
// "lumivast-streaming://weblink?url=…"), also when written with letters beyond ASCII
// ("https://a.example/café", encoded then); anything else is a path, relative to the current
// folder, and becomes its file URL (a folder's ends in "/"). "--text <text>" or "--text=<text>" is text for the "droppedText" service (the last
// one counts). Other arguments starting with "-" belong to Qt or the web engine and are passed
// over; after "--" every argument is a URL or file.
struct LaunchArguments {
    QList<platform::Url> urls;
    std::optional<QString> droppedText;

    // `arguments` as QCoreApplication::arguments() gives them: the program first.
    static LaunchArguments parse(const QStringList& arguments, const QString& currentDirectory);

    // What this start asks of an instance already running: its URLs, then its text; a reopen
    // when it has neither.
    QList<InstanceRequest> requestsForRunningInstance() const;
    // What it handles itself once launched: the same, but nothing when it has neither.
    QList<InstanceRequest> ownRequests() const;

    bool operator==(const LaunchArguments&) const = default;
};

} // namespace lumivast
