#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/SerialQueue.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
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

// Whether the path is an existing file or a link to one; it asks the disk.
using FileCheck = std::function<bool(const QString& path)>;
bool isExistingFile(const QString& path);

// Only the first URL counts; none does nothing. A file URL also writes its line "File <url>" to
// standard output; files opened with the application arrive as file URLs. Every URL navigated
// to also shows all windows.
OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls, const FileCheck& isFile = isExistingFile);

// Text navigates without showing any window.
OpenedUrlAction actionForDroppedText(const std::optional<QString>& text, const FileCheck& isFile = isExistingFile);

// Whether deciding asks the disk: the first URL is a file URL; the text is a path or a file URL.
bool asksTheDisk(const QList<platform::Url>& urls);
bool asksTheDisk(const std::optional<QString>& text);

} // namespace OpenedUrlHandling

// The actions for URLs and text, handed to the main thread in the order they came: at once when
// the disk is not to be asked and no earlier one is still waiting for it, else once the file was
// looked at on a background thread, so that a path on a slow or hung mount never freezes the
// windows. Main thread only.
class OpenedUrlDecisions {
public:
    using Perform = std::function<void(const OpenedUrlAction&)>;

    // `isFile` stands for the disk (tests put a slow one there).
    explicit OpenedUrlDecisions(OpenedUrlHandling::FileCheck isFile = OpenedUrlHandling::isExistingFile);
    ~OpenedUrlDecisions();
    OpenedUrlDecisions(const OpenedUrlDecisions&) = delete;
    OpenedUrlDecisions& operator=(const OpenedUrlDecisions&) = delete;

    void openedUrls(const QList<platform::Url>& urls, Perform perform);
    void droppedText(const std::optional<QString>& text, Perform perform);

private:
    using Decision = std::function<OpenedUrlAction(const OpenedUrlHandling::FileCheck&)>;
    void decide(bool asksTheDisk, Decision decision, Perform perform);

    OpenedUrlHandling::FileCheck m_isFile;
    platform::SerialQueue m_queue;
    // Decisions given to the queue and not yet performed; none once this is gone.
    std::shared_ptr<int> m_waiting = std::make_shared<int>(0);
};

} // namespace lumivast
