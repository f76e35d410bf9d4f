/*
 * Checks how URLs and text handed to the program become an action: an address to navigate to,
 * whether all windows are shown, and whether an alert is. Three tests call OpenedUrlHandling
 * directly, with real files, folders and FIFOs where the answer depends on the disk. The last
 * gives OpenedUrlDecisions a file check that the test itself holds up, to see that the caller is
 * not blocked and that later requests do not overtake earlier ones.
 */
#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <sys/stat.h>

using namespace lumivast;
using platform::Url;

namespace {

// A text that does not parse is recorded as a failure, and a harmless blank page is returned in
// its place, so a table loop goes on to its other rows instead of reading an empty optional.
Url url(const QString& text)
{
    const std::optional<Url> made = Url::fromString(text);
    EXPECT_TRUE(made) << text.toStdString();
    return made.value_or(*Url::fromString(QStringLiteral("about:blank")));
}

// Writes an action as one line, so tables can state results as text and a mismatch can be read at
// once. The parts come in a fixed order: a refusal reads "no navigation + alert", and an action
// that does nothing reads "no navigation".
QString describe(const OpenedUrlAction& action)
{
    QString text = action.navigationUrl ? action.navigationUrl->absoluteString() : QStringLiteral("no navigation");
    if (action.showsAllWindows)
        text += QStringLiteral(" + show all");
    if (action.showsUnableToOpenAlert)
        text += QStringLiteral(" + alert");
    return text;
}

} // namespace

TEST(OpenedUrlHandling, navigatesToTheFirstUsableUrlAndShowsAllWindows)
{
    struct Case {
        QStringList urls;
        QString expected;
    };
    // An empty list is no error and raises no alert. An accepted address keeps its letter case, as
    // the upper-case schemes show. In a weblink the target is percent-decoded: %3F, %3D and %26
    // come back as "?", "=" and "&", so a target with a query of its own arrives whole.
    const Case cases[] = {
        {{}, "no navigation"},
        {{"https://www.netflix.com/title/1"}, "https://www.netflix.com/title/1 + show all"},
        {{"https://a.example/1", "https://b.example/2"}, "https://a.example/1 + show all"},
        // The second URL is not a fallback for a first that it may not open.
        {{"lumivast-streaming:nohost", "https://b.example/2"}, "no navigation + alert"},
        {{"lumivast-streaming://netflix.com/browse"}, "no navigation + alert"},
        {{"lumivast-streaming:///path-only"}, "no navigation + alert"},
        {{"mailto:someone@example.com"}, "no navigation + alert"},
        {{"HTTP://A.example/x"}, "HTTP://A.example/x + show all"},
        // What a page or program may hand over to have the window run or read it.
        {{"data:text/html,%3Cscript%3Ealert(1)%3C/script%3E"}, "no navigation + alert"},
        {{"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg=="}, "no navigation + alert"},
        {{"javascript:alert(document.cookie)"}, "no navigation + alert"},
        {{"javascript://example.com/%0Aalert(1)"}, "no navigation + alert"},
        {{"http:///no-host"}, "no navigation + alert"},
        {{"ftp://example.com/file"}, "no navigation + alert"},
        {{"view-source:https://example.com/"}, "no navigation + alert"},
        {{"file:///no/such/file.html"}, "no navigation + alert"},

        {{"lumivast-streaming://weblink?url=https://www.hulu.com/watch/1"}, "https://www.hulu.com/watch/1 + show all"},
        {{"lumivast-streaming://weblink?url=http%3A%2F%2F127.0.0.1%3A8080%2Fa%3Fb%3Dc%26d%3De"},
         "http://127.0.0.1:8080/a?b=c&d=e + show all"},
        {{"lumivast-streaming://weblink?url=HTTPS://example.com/"}, "HTTPS://example.com/ + show all"},
        {{"lumivast-streaming://weblink/some/path?x=1&url=https://a.example/"}, "https://a.example/ + show all"},
        // Of a repeated item the first counts, and the repetition stops nothing.
        {{"lumivast-streaming://weblink?url=https://first.example/&url=https://second.example/"},
         "https://first.example/ + show all"},
        {{"lumivast-streaming://weblink?url="}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?other=https://a.example/"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=not%20a%20url"}, "no navigation + alert"},
        // A link on any page can open these: only web addresses are followed.
        {{"lumivast-streaming://weblink?url=javascript:alert(1)"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=file:///etc/passwd"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=data:text/html,%3Cscript%3Ealert(1)%3C/script%3E"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=about:blank"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=lumivast-streaming://weblink%3Furl%3Dhttps://a.example/"}, "no navigation + alert"},
        {{"lumivast-streaming://weblink?url=netflix.com"}, "no navigation + alert"},
        // The host is compared without letter case, as hosts are.
        {{"lumivast-streaming://WebLink?url=https://a.example/"}, "https://a.example/ + show all"},
        {{"lumivast-streaming://WEBLINK?url=javascript:alert(1)"}, "no navigation + alert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urls.join(QLatin1Char(' ')).toStdString());
        QList<Url> urls;
        // Refused texts have to parse as well, since url() records a failure otherwise. What is
        // tested is thus the decision about a URL and not the parser.
        for (const QString& text : c.urls)
            urls.append(url(text));
        EXPECT_EQ(describe(OpenedUrlHandling::actionForOpenedUrls(urls)), c.expected);
    }
}

TEST(OpenedUrlHandling, anExistingFileIsNavigatedToAndEveryFileUrlHasItsLineOnStandardOutput)
{
    QStringList lines;
    // Declared after `lines`, which its callback writes to, so the sink is gone before the list
    // is.
    const platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput,
                                         [&lines](const QString& line) { lines << line; });
    QTemporaryDir folder;
    const QString path = folder.filePath("My Movie.MKV");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const Url movie = Url::fileUrl(path);
    const OpenedUrlAction action = OpenedUrlHandling::actionForOpenedUrls({movie, url("https://a.example/")});

    // In order: the address, all windows shown, no alert.
    EXPECT_EQ(action, (OpenedUrlAction{movie, true, false}));
    EXPECT_EQ(lines, QStringList{"File " + movie.absoluteString()});
    EXPECT_TRUE(movie.absoluteString().endsWith("My%20Movie.MKV"));

    // With the file in second place no line is written, because only the first URL is looked at.
    lines.clear();
    OpenedUrlHandling::actionForOpenedUrls({url("https://a.example/"), movie});
    EXPECT_TRUE(lines.isEmpty());

    // A folder would show its listing, a FIFO would hang the page reading it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600), 0);
    // The empty name yields the folder itself, and isEmpty() then marks the URL as that of a
    // directory.
    for (const QString& name : {QString(), QStringLiteral("fifo"), QStringLiteral("missing.mkv")}) {
        SCOPED_TRACE(name.toStdString());
        const Url other = Url::fileUrl(folder.filePath(name), name.isEmpty());
        lines.clear();
        // All three are refused with an alert, yet the line is written all the same: it does not
        // depend on whether the file can be opened.
        EXPECT_EQ(OpenedUrlHandling::actionForOpenedUrls({other}), (OpenedUrlAction{std::nullopt, false, true}));
        EXPECT_EQ(lines, QStringList{"File " + other.absoluteString()});
    }
}

// Dropped text goes through similar rules but may also be an absolute path, which becomes a file
// URL. No expected result has "show all", since a drop does not bring the other windows up.
TEST(OpenedUrlHandling, droppedTextIsNavigatedToWithoutShowingWindowsOnlyWhenAWebAddressOrAnExistingFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("notes.html");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A FIFO exists on disk just as a file does, so a check for existence alone would let it
    // through.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600), 0);
    // The plain path, its URL and the path with "/./" in it must all come out as this one URL.
    const QString fileUrl = Url::fileUrl(path).absoluteString();

    struct Case {
        std::optional<QString> text;
        QString expected;
    };
    // The bare name "notes.html" is refused although a file of that name lies in the folder,
    // because a relative name does not say where. A line break at the end is enough to refuse an
    // otherwise good address, and a drop without text is treated like an empty one.
    const Case cases[] = {
        {"https://www.netflix.com/title/1", "https://www.netflix.com/title/1"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a"},
        {"lumivast-streaming://weblink?url=https://a.example/", "https://a.example/"},
        {path, fileUrl},
        {fileUrl, fileUrl},
        {folder.path() + "/./notes.html", fileUrl},
        // Text a page or program may hand over to have the window run or read it.
        {"data:text/html,%3Cscript%3Ealert(1)%3C/script%3E", "no navigation + alert"},
        {"data:text/html,<script>alert(1)</script>", "no navigation + alert"},
        {"data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==", "no navigation + alert"},
        {"javascript:alert(1)", "no navigation + alert"},
        {"lumivast-streaming://weblink?url=javascript:alert(1)", "no navigation + alert"},
        {"file:///no/such/file", "no navigation + alert"},
        {"/no/such/file", "no navigation + alert"},
        {folder.path(), "no navigation + alert"},
        {folder.filePath("fifo"), "no navigation + alert"},
        {"about:blank", "no navigation + alert"},
        {"blob:https://a.example/0", "no navigation + alert"},
        // Without a scheme there is no web address: a host alone is not taken for one.
        {"netflix.com", "no navigation + alert"},
        {"notes.html", "no navigation + alert"},
        {"two words", "no navigation + alert"},
        {"https://a.example/\n", "no navigation + alert"},
        {"", "no navigation + alert"},
        {std::nullopt, "no navigation + alert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(none)").toStdString());
        EXPECT_EQ(describe(OpenedUrlHandling::actionForDroppedText(c.text)), c.expected);
    }
}

// A file handed to the program is looked at off the main thread, which goes on meanwhile, and
// what comes after it waits for it: the window follows the order in which things were opened.
TEST(OpenedUrlDecisions, aFileIsLookedAtOffTheMainThreadAndWhatComesLaterWaitsForIt)
{
    // Shared by the test and the thread that runs the file check; each access to its fields
    // happens under the mutex. The wait condition lets the test decide when the disk "answers".
    struct Disk {
        QMutex mutex;
        QWaitCondition answered;
        bool answers = false;
        QList<bool> askedOnMainThread;
    };
    // Shared ownership, because the file check may still be running on its thread if a failed
    // assertion ends the test early.
    auto disk = std::make_shared<Disk>();
    OpenedUrlDecisions decisions([disk](const QString&) {
        QMutexLocker lock(&disk->mutex);
        disk->askedOnMainThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
        // A main thread waiting here would never let the test answer.
        QDeadlineTimer deadline(2000);
        // In a loop, because a wait can end without the answer being there. While it sleeps,
        // wait() releases the mutex, which is how the test can take it to set `answers`.
        while (!disk->answers && !deadline.hasExpired())
            disk->answered.wait(&disk->mutex, deadline);
        return true;
    });
    QStringList performed;
    // Both kinds of request report here, so `performed` shows the order in which they were carried
    // out.
    const auto record = [&](const OpenedUrlAction& action) { performed << describe(action); };
    const Url movie = Url::fileUrl("/media/slow/Holiday.mkv");

    QElapsedTimer clock;
    clock.start();
    decisions.openedUrls({movie}, record);
    decisions.droppedText(QStringLiteral("https://b.example/"), record);
    // The file check holds its thread for up to 2000 ms, so a main thread that waited for it would
    // be well past 1000 ms here.
    EXPECT_LT(clock.elapsed(), 1000) << "the main thread waited for the disk";
    EXPECT_TRUE(performed.isEmpty()) << "the address waits for the file before it";
    {
        QMutexLocker lock(&disk->mutex);
        // Set under the mutex that the waiting thread uses for its test, so the change cannot slip
        // in between that test and its sleep.
        disk->answers = true;
        disk->answered.wakeAll();
    }
    ASSERT_TRUE(test::runMainQueueUntil([&] { return performed.size() == 2; }));
    // The web address came second although it needed no disk. It has no "show all" because it was
    // dropped and not opened.
    EXPECT_EQ(performed, (QStringList{movie.absoluteString() + " + show all", "https://b.example/"}));
    {
        QMutexLocker lock(&disk->mutex);
        // One entry, and it is false: the file was asked about once, away from the main thread,
        // and the web address caused no question at all.
        EXPECT_EQ(disk->askedOnMainThread, QList<bool>{false});
    }

    // With nothing waiting, an address needs no disk and goes at once.
    performed.clear();
    decisions.openedUrls({url("https://c.example/")}, record);
    // Read straight after the call, with no event loop run in between, so the action must have
    // been performed before openedUrls() returned.
    EXPECT_EQ(performed, QStringList{"https://c.example/ + show all"});
}
