#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"

#include "LumivastStreamingAppKit/platform/Log.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Url;

namespace {

Url url(const QString& text)
{
    const std::optional<Url> made = Url::fromString(text);
    EXPECT_TRUE(made) << text.toStdString();
    return made.value_or(*Url::fromString(QStringLiteral("about:blank")));
}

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
    const Case cases[] = {
        {{}, "no navigation"},
        {{"https://www.netflix.com/title/1"}, "https://www.netflix.com/title/1 + show all"},
        {{"https://a.example/1", "https://b.example/2"}, "https://a.example/1 + show all"},
        // The second URL is not a fallback for a first that does nothing.
        {{"lumivast-streaming:nohost", "https://b.example/2"}, "no navigation"},
        {{"lumivast-streaming://netflix.com/browse"}, "lumivast-streaming://netflix.com/browse + show all"},
        {{"lumivast-streaming:///path-only"}, "no navigation"},
        {{"mailto:someone@example.com"}, "no navigation"},

        {{"lumivast-streaming://weblink?url=https://www.hulu.com/watch/1"}, "https://www.hulu.com/watch/1 + show all"},
        {{"lumivast-streaming://weblink?url=http%3A%2F%2F127.0.0.1%3A8080%2Fa%3Fb%3Dc%26d%3De"},
         "http://127.0.0.1:8080/a?b=c&d=e + show all"},
        {{"lumivast-streaming://weblink?url=HTTPS://example.com/"}, "HTTPS://example.com/ + show all"},
        {{"lumivast-streaming://weblink/some/path?x=1&url=https://a.example/"}, "https://a.example/ + show all"},
        // Of a repeated item the first counts, and the repetition stops nothing.
        {{"lumivast-streaming://weblink?url=https://first.example/&url=https://second.example/"},
         "https://first.example/ + show all"},
        {{"lumivast-streaming://weblink?url="}, "no navigation"},
        {{"lumivast-streaming://weblink?url"}, "no navigation"},
        {{"lumivast-streaming://weblink?other=https://a.example/"}, "no navigation"},
        {{"lumivast-streaming://weblink"}, "no navigation"},
        {{"lumivast-streaming://weblink?url=not%20a%20url"}, "no navigation"},
        // A link on any page can open these: only web addresses are followed.
        {{"lumivast-streaming://weblink?url=javascript:alert(1)"}, "no navigation"},
        {{"lumivast-streaming://weblink?url=file:///etc/passwd"}, "no navigation"},
        {{"lumivast-streaming://weblink?url=about:blank"}, "no navigation"},
        {{"lumivast-streaming://weblink?url=lumivast-streaming://weblink%3Furl%3Dhttps://a.example/"}, "no navigation"},
        {{"lumivast-streaming://weblink?url=netflix.com"}, "no navigation"},
        // The host is compared as written: another spelling is an ordinary host.
        {{"lumivast-streaming://WebLink?url=https://a.example/"}, "lumivast-streaming://WebLink?url=https://a.example/ + show all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.urls.join(QLatin1Char(' ')).toStdString());
        QList<Url> urls;
        for (const QString& text : c.urls)
            urls.append(url(text));
        EXPECT_EQ(describe(OpenedUrlHandling::actionForOpenedUrls(urls)), c.expected);
    }
}

TEST(OpenedUrlHandling, aFileUrlIsNavigatedToWithItsLineOnStandardOutput)
{
    QStringList lines;
    const platform::ScopedLogSink output(platform::ScopedLogSink::Channel::standardOutput,
                                         [&lines](const QString& line) { lines << line; });

    const Url movie = Url::fileUrl(QStringLiteral("/videos/My Movie.MKV"));
    const OpenedUrlAction action = OpenedUrlHandling::actionForOpenedUrls({movie, url("https://a.example/")});

    EXPECT_EQ(action, (OpenedUrlAction{movie, true, false}));
    EXPECT_EQ(lines, QStringList{"File file:///videos/My%20Movie.MKV"});

    lines.clear();
    OpenedUrlHandling::actionForOpenedUrls({url("https://a.example/"), movie});
    EXPECT_TRUE(lines.isEmpty());
}

TEST(OpenedUrlHandling, droppedTextThatIsAUrlIsNavigatedToWithoutShowingWindows)
{
    struct Case {
        std::optional<QString> text;
        QString expected;
    };
    const Case cases[] = {
        {"https://www.netflix.com/title/1", "https://www.netflix.com/title/1"},
        {"lumivast-streaming://weblink?url=https://a.example/", "lumivast-streaming://weblink?url=https://a.example/"},
        // A bare host is a URL too, as the platform parses it.
        {"netflix.com", "netflix.com"},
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
