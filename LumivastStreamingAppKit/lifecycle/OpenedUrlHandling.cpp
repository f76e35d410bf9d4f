/*
 * Decides what a URL opened from outside or a dropped text leads to: a navigation, with or without
 * showing the windows, or an alert. Both actionFor functions judge URLs through navigableUrl(),
 * with the file check passed in. OpenedUrlDecisions runs them at once or, when the disk is
 * involved, on a serial queue, and performs the result on the main thread. While its counter
 * m_waiting is above zero, later requests take the queue too, which keeps the results in order.
 */
#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QDir>
#include <QFileInfo>

namespace lumivast {

namespace OpenedUrlHandling {

namespace {

const OpenedUrlAction unableToOpen{std::nullopt, false, true};

// The address a URL from outside may open, if any.
std::optional<platform::Url> navigableUrl(const platform::Url& url, const FileCheck& isFile)
{
    if (url.isFileUrl())
        return isFile(url.localPath()) ? std::optional(url) : std::nullopt;
    // A URL without a host compares as an empty string and does not match. Unwrapping goes one
    // level deep: the inner URL must be a web address itself and is not unwrapped again.
    if (url.host().value_or(QString()).compare(weblinkHost, Qt::CaseInsensitive) == 0) {
        const std::optional<QString> inner = url.queryItemValue(QStringLiteral("url"));
        std::optional<platform::Url> target = inner ? platform::Url::fromString(*inner) : std::nullopt;
        if (target && target->isWebAddress())
            return target;
        return std::nullopt;
    }
    if (url.isWebAddress())
        return url;
    return std::nullopt;
}

} // namespace

// A file or a link to one: a folder would show its listing, and a FIFO or device would hang the
// page that reads it.
bool isExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls, const FileCheck& isFile)
{
    // The default action has no URL and both flags false, so an empty list raises no alert.
    if (urls.isEmpty())
        return {};
    const platform::Url& url = urls.front();
    if (url.isFileUrl())
        platform::standardOutput(QStringLiteral("File ") + url.absoluteString());
    if (std::optional<platform::Url> target = navigableUrl(url, isFile))
        return {std::move(*target), true, false};
    return unableToOpen;
}

OpenedUrlAction actionForDroppedText(const std::optional<QString>& text, const FileCheck& isFile)
{
    if (!text)
        return unableToOpen;
    // A path is text too, though no URL: "/home/me/clip.mkv".
    if (text->startsWith(QLatin1Char('/')) && isFile(*text))
        return {platform::Url::fileUrl(QDir::cleanPath(*text)), false, false};
    // Text that starts with a slash but names no existing file also gets here and is judged as a
    // URL.
    const std::optional<platform::Url> url = platform::Url::fromString(*text);
    if (std::optional<platform::Url> target = url ? navigableUrl(*url, isFile) : std::nullopt)
        return {std::move(*target), false, false};
    return unableToOpen;
}

bool asksTheDisk(const QList<platform::Url>& urls)
{
    return !urls.isEmpty() && urls.front().isFileUrl();
}

// Must stay in step with actionForDroppedText(): where that may call isFile, this has to answer
// true, or the check would run on the main thread.
bool asksTheDisk(const std::optional<QString>& text)
{
    if (!text)
        return false;
    if (text->startsWith(QLatin1Char('/')))
        return true;
    const std::optional<platform::Url> url = platform::Url::fromString(*text);
    return url && url->isFileUrl();
}

} // namespace OpenedUrlHandling

// An empty function is replaced by the real check, so m_isFile can be called without a test.
OpenedUrlDecisions::OpenedUrlDecisions(OpenedUrlHandling::FileCheck isFile)
    : m_isFile(isFile ? std::move(isFile) : OpenedUrlHandling::FileCheck(&OpenedUrlHandling::isExistingFile))
{
}

OpenedUrlDecisions::~OpenedUrlDecisions() = default;

void OpenedUrlDecisions::openedUrls(const QList<platform::Url>& urls, Perform perform)
{
    decide(OpenedUrlHandling::asksTheDisk(urls),
           [urls](const OpenedUrlHandling::FileCheck& isFile) { return OpenedUrlHandling::actionForOpenedUrls(urls, isFile); },
           std::move(perform));
}

void OpenedUrlDecisions::droppedText(const std::optional<QString>& text, Perform perform)
{
    decide(OpenedUrlHandling::asksTheDisk(text),
           [text](const OpenedUrlHandling::FileCheck& isFile) { return OpenedUrlHandling::actionForDroppedText(text, isFile); },
           std::move(perform));
}

// A file URL raises the count to 1; a web address right after it needs no disk but is queued as
// well, making 2. Once both are performed the count is 0 and the next web address is decided at
// once.
void OpenedUrlDecisions::decide(bool asksTheDisk, Decision decision, Perform perform)
{
    if (!asksTheDisk && *m_waiting == 0) {
        if (perform)
            perform(decision(m_isFile));
        return;
    }
    ++*m_waiting;
    // The job captures copies and a weak count but not `this`, so it can finish after the object
    // is gone; its result is then dropped.
    m_queue.async([waiting = std::weak_ptr<int>(m_waiting), isFile = m_isFile, decision = std::move(decision),
                   perform = std::move(perform)] {
        const OpenedUrlAction action = decision(isFile);
        platform::MainQueue::async([waiting, perform, action] {
            const std::shared_ptr<int> count = waiting.lock();
            if (!count)
                return;
            // Lowered before `perform` runs, so a request made from inside it no longer counts
            // this one as waiting.
            --*count;
            if (perform)
                perform(action);
        });
    });
}

} // namespace lumivast
