#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

// What the application does with URLs opened with it and with text handed to its "droppedText"
// service. The caller requests the navigation on the current main window's navigation service,
// with requestNavigation(url, true), which makes an existing playable file a local-file
// navigation; shows all windows (opening a first main window when there is none); or shows the
// alert.
struct OpenedUrlAction {
    std::optional<platform::Url> navigationUrl;
    bool showsAllWindows = false;
    bool showsUnableToOpenAlert = false;

    bool operator==(const OpenedUrlAction&) const = default;
};

namespace OpenedUrlHandling {

inline const QString weblinkHost = QStringLiteral("weblink");
inline const QString unableToOpenAlertTitle = QStringLiteral("Error");
inline const QString unableToOpenAlertText = QStringLiteral("Unable to open the selected URL");

// URLs and text come from outside: any program, or a link on any page, may hand them over. So
// only two kinds reach a window: a web address (http or https, with a host) and an existing
// local file (a file URL, or for text also an absolute path), which takes the local-file road.
// A "weblink" URL (its host compared without letter case) stands for its first "url" query
// item, which must itself be a web address. Anything else ("javascript:", "data:", a missing
// file, another scheme) brings the "Unable to open the selected URL" alert.

// Only the first URL counts; none does nothing. A file URL also writes its line "File <url>" to
// standard output; files opened with the application arrive as file URLs. Every URL navigated
// to also shows all windows.
OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls);

// Text navigates without showing any window.
OpenedUrlAction actionForDroppedText(const std::optional<QString>& text);

} // namespace OpenedUrlHandling

} // namespace lumivast
