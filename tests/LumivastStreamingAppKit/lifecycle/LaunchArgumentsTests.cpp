/*
 * Checks how command-line arguments become URLs and an optional text, and how those become
 * requests. LaunchArguments::parse gets the whole argument list, program name first, and the
 * folder against which relative paths are resolved. The parsed result then answers two questions:
 * what to send to an instance already running, and what to do in this one.
 */
#include "LumivastStreamingAppKit/lifecycle/LaunchArguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

// Compares URLs as text, so that a difference in escaping shows.
QStringList urlTexts(const LaunchArguments& arguments)
{
    QStringList texts;
    for (const platform::Url& url : arguments.urls)
        texts << url.absoluteString();
    return texts;
}

} // namespace

TEST(LaunchArguments, pathsBecomeFileUrlsAndUrlsStayAsWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder has to exist: as a directory it gets a trailing slash in its URL, while a missing
    // path such as missing.mp4 gets none.
    ASSERT_TRUE(QDir(folder.path()).mkpath("Shows"));
    QFile movie(folder.filePath("My Movie.mkv"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    // A file whose name reads like a URL: the URL wins.
    QFile colon(folder.filePath("http:clip.mp4"));
    ASSERT_TRUE(colon.open(QIODevice::WriteOnly));
    // The temporary path is escaped like the results, with its slashes kept.
    const QString base = "file://" + QString(QUrl::toPercentEncoding(folder.path(), "/"));

    struct Case {
        QStringList arguments;
        QStringList urls;
        std::optional<QString> text;
    };
    // A repeated --text keeps the last value, and the option takes whatever follows, even "--".
    // After a bare "--", option-like words are paths. A leading "./" turns http:clip.mp4 from a
    // URL into a file. The address with a space ends up as a path, where the double slash shrinks
    // to one and the space becomes %20.
    const Case cases[] = {
        {{}, {}, std::nullopt},
        {{"My Movie.mkv"}, {base + "/My%20Movie.mkv"}, std::nullopt},
        {{folder.filePath("My Movie.mkv")}, {base + "/My%20Movie.mkv"}, std::nullopt},
        {{"./Shows/../My Movie.mkv"}, {base + "/My%20Movie.mkv"}, std::nullopt},
        {{"Shows"}, {base + "/Shows/"}, std::nullopt},
        {{"http:clip.mp4"}, {"http:clip.mp4"}, std::nullopt},
        {{"./http:clip.mp4"}, {base + "/http:clip.mp4"}, std::nullopt},
        {{"missing.mp4"}, {base + "/missing.mp4"}, std::nullopt},
        {{"https://a.example/caf\u00e9?q=\u00fc"}, {"https://a.example/caf%C3%A9?q=%C3%BC"}, std::nullopt},
        {{"https://b\u00fccher.example/"}, {"https://xn--bcher-kva.example/"}, std::nullopt},
        {{"caf\u00e9.mp4"}, {base + "/caf%C3%A9.mp4"}, std::nullopt},
        {{"lumivast-streaming://weblink?url=https://a.example/", "https://b.example/x y"},
         {"lumivast-streaming://weblink?url=https://a.example/", base + "/https:/b.example/x%20y"}, std::nullopt},
        {{"file:///videos/a%20b.mp4"}, {"file:///videos/a%20b.mp4"}, std::nullopt},
        {{"--text", "https://a.example/"}, {}, "https://a.example/"},
        {{"--text=two words", "--text", "last"}, {}, "last"},
        {{"--text", "--", "https://a.example/"}, {"https://a.example/"}, "--"},
        {{"--text"}, {}, std::nullopt},
        // Options of Qt and the web engine are not ours.
        {{"--no-sandbox", "-reverse", "https://a.example/"}, {"https://a.example/"}, std::nullopt},
        {{"--", "--text", "-reverse"}, {base + "/--text", base + "/-reverse"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The program name goes in front because parse passes over the first entry.
        const LaunchArguments parsed = LaunchArguments::parse(QStringList{"lumivast-streaming"} + c.arguments, folder.path());
        EXPECT_EQ(urlTexts(parsed), c.urls);
        EXPECT_EQ(parsed.droppedText, c.text);
    }
}

TEST(LaunchArguments, aStartWithNothingToOpenAsksTheRunningInstanceToReopen)
{
    const auto parse = [](const QStringList& arguments) {
        return LaunchArguments::parse(QStringList{"lumivast-streaming"} + arguments, QDir::rootPath());
    };
    // Without arguments the running instance is asked to reopen, but a first instance has no
    // request of its own to carry out.
    const LaunchArguments nothing = parse({});
    EXPECT_EQ(nothing.requestsForRunningInstance(), QList{InstanceRequest::reopen()});
    EXPECT_TRUE(nothing.ownRequests().isEmpty());

    const LaunchArguments both = parse({"--text", "hello", "https://a.example/", "https://b.example/"});
    const QList<InstanceRequest> expected{
        InstanceRequest::openUrls({*platform::Url::fromString("https://a.example/"), *platform::Url::fromString("https://b.example/")}),
        InstanceRequest::droppedText("hello"),
    };
    // URLs come before the text, although --text was given first.
    EXPECT_EQ(both.requestsForRunningInstance(), expected);
    EXPECT_EQ(both.ownRequests(), expected);

    // An empty text still counts as something to open, so no reopen is sent.
    EXPECT_EQ(parse({"--text", ""}).requestsForRunningInstance(), QList{InstanceRequest::droppedText("")});
}
