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

// Only the first URL counts. A file URL is navigated to (its line "File <url>" goes to standard
// output); files opened with the application arrive as file URLs and take the same road. A URL
// without a host does nothing. Host "weblink" (exactly so) navigates to its first "url" query
// item, and only when that is an http or https URL: a page must not be able to send the window to
// a "javascript:", "file:" or other URL through a link. Any other host navigates to the URL
// itself. Every URL navigated to also shows all windows.
OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls);

// Text that is a URL is navigated to, without showing any window; any other text, or none,
// shows the alert.
OpenedUrlAction actionForDroppedText(const std::optional<QString>& text);

} // namespace OpenedUrlHandling

} // namespace lumivast
