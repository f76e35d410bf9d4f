/*
 * Sorts the command line into URLs and a text, and turns these into requests. parse() walks the
 * arguments once; urlForArgument() tries each URL or file as an absolute URL before taking it as a
 * path. Both request lists are built by ownRequests(), so they differ only in the reopen added for
 * a running instance.
 */
#include "LumivastStreamingAppKit/lifecycle/LaunchArguments.h"

#include <QDir>
#include <QFileInfo>

namespace lumivast {

namespace {

const QString textOption = QStringLiteral("--text");

std::optional<platform::Url> absoluteUrl(const QString& argument)
{
    const std::optional<platform::Url> url = platform::Url::fromString(argument);
    if (url && !url->scheme().isEmpty())
        return url;
    // An IRI: letters beyond ASCII written as they read ("https://a.example/café"), encoded here.
    const QUrl iri(argument, QUrl::StrictMode);
    if (iri.isValid() && !iri.scheme().isEmpty())
        return platform::Url::fromQUrl(iri);
    return std::nullopt;
}

platform::Url urlForArgument(const QString& argument, const QString& currentDirectory)
{
    if (const std::optional<platform::Url> url = absoluteUrl(argument))
        return *url;
    // From /home/a, "../b/film.mkv" becomes /home/a/../b/film.mkv and, cleaned, /home/b/film.mkv;
    // an absolute path ignores the current folder. isDir() looks at the disk, so a path that does
    // not exist counts as a file.
    const QString path = QDir(currentDirectory).absoluteFilePath(argument);
    return platform::Url::fileUrl(QDir::cleanPath(path), QFileInfo(path).isDir());
}

} // namespace

LaunchArguments LaunchArguments::parse(const QStringList& arguments, const QString& currentDirectory)
{
    LaunchArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == textOption) {
            if (i + 1 < arguments.size())
                parsed.droppedText = arguments[++i];
        } else if (!optionsEnded && argument.startsWith(textOption + QLatin1Char('='))) {
            // "--text=a=b" gives "a=b": the option's six characters and the first "=" are cut off.
            // "--text=" gives an empty text, which still counts as one and makes a request.
            parsed.droppedText = argument.mid(textOption.size() + 1);
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
            continue;
        } else if (!argument.isEmpty()) {
            parsed.urls.append(urlForArgument(argument, currentDirectory));
        }
    }
    return parsed;
}

QList<InstanceRequest> LaunchArguments::ownRequests() const
{
    QList<InstanceRequest> requests;
    if (!urls.isEmpty())
        requests.append(InstanceRequest::openUrls(urls));
    if (droppedText)
        requests.append(InstanceRequest::droppedText(*droppedText));
    return requests;
}

QList<InstanceRequest> LaunchArguments::requestsForRunningInstance() const
{
    QList<InstanceRequest> requests = ownRequests();
    if (requests.isEmpty())
        requests.append(InstanceRequest::reopen());
    return requests;
}

} // namespace lumivast
