#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace lumivast::platform;

namespace {

std::optional<QString> none()
{
    return std::nullopt;
}

Url url(const char* text)
{
    const std::optional<Url> parsed = Url::fromString(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(*Url::fromString(QStringLiteral("about:blank")));
}

} // namespace

TEST(Url, keepsAcceptedTextsByteForByte)
{
    const char* const texts[] = {
        "lumivastStreaming://NETFLIX_URL",
        "HTTPS://WWW.Netflix.COM/Browse?x=1#Top",
        "https://www.google.com/search?q=a%20b&x=%2B+c",
        "http://[::1]:8080/x",
        "http://[fe80::1%25eth0]/",
        "http://[v1.fe]/",
        "file:///tmp/a%20b/%C3%A9t%C3%A9.mp4",
        "file:///tmp/folder/",
        "netflix.com",
        "/path",
        "?q=1",
        "#fragment",
        "//cdn.example.com/a.js",
        "mailto:a@b.com?subject=Hi%20there",
        "justwatch:///?jw_entity_id=tm1&identifier=12&mediatype=movie",
        "https://site.com/search?filter[type]=movie",
        "127.0.0.1:8080",
        "http://user:pw@host:80/p",
        "http://a.com:/x",
        "about:blank",
    };
    for (const char* text : texts) {
        const std::optional<Url> parsed = Url::fromString(QString::fromUtf8(text));
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(parsed->absoluteString().toUtf8(), QByteArray(text));
    }
}

TEST(Url, rejectsTextsThatAreNoUrl)
{
    const char* const texts[] = {
        "",
        "a b",
        "http://a b.com",
        "http://a.com/x y",
        "tab\there",
        "<",
        "http://a.com/\"x\"",
        "http://a.com/{x}",
        "http://a.com/a|b",
        "http://a.com/^",
        "http://a.com/`",
        "http://a.com/\\x",
        "http://a.com/\xC3\xA9",
        "http://a.com/%zz",
        "http://a.com/%4",
        "100%",
        "http://a.com:80a/",
        "http://a.com:99999/",
        "http://a.com:-1/",
        "http://a:b:c/",
        "http://a#b#c",
        "http://[::1/x",
        "http://[zz]/",
        "http://[::1]x/",
        "http://a@b@c/",
        "http://a]b/",
    };
    for (const char* text : texts)
        EXPECT_FALSE(Url::fromString(QString::fromUtf8(text)).has_value()) << text;
}

TEST(Url, extractsComponents)
{
    struct Case {
        const char* text;
        QString scheme;
        std::optional<QString> user;
        std::optional<QString> password;
        std::optional<QString> host;
        std::optional<int> port;
        QString path;
        QString encodedPath;
        std::optional<QString> query;
        std::optional<QString> fragment;
    };
    const Case cases[] = {
        {"lumivastStreaming://NETFLIX_URL", "lumivastStreaming", none(), none(), "NETFLIX_URL", {}, "", "", none(), none()},
        {"https://user:p%40ss@WWW.Netflix.com:8443/a%20b/c/?q=1&x#top", "https", "user", "p%40ss", "WWW.Netflix.com",
         8443, "/a b/c/", "/a%20b/c/", "q=1&x", "top"},
        {"http://[::1]:8080/x", "http", none(), none(), "::1", 8080, "/x", "/x", none(), none()},
        {"http://h%C3%A9st.com/", "http", none(), none(), QString::fromUtf8("h\xC3\xA9st.com"), {}, "/", "/", none(), none()},
        {"netflix.com", "", none(), none(), none(), {}, "netflix.com", "netflix.com", none(), none()},
        {"?q=1", "", none(), none(), none(), {}, "", "", "q=1", none()},
        {"http://a.com?", "http", none(), none(), "a.com", {}, "", "", "", none()},
        {"http://a.com:/#", "http", none(), none(), "a.com", {}, "/", "/", none(), ""},
        {"file:///tmp/a%20b.mp4", "file", none(), none(), none(), {}, "/tmp/a b.mp4", "/tmp/a%20b.mp4", none(), none()},
        {"mailto:a@b.com?subject=x", "mailto", none(), none(), none(), {}, "a@b.com", "a@b.com", "subject=x", none()},
        {"127.0.0.1:8080", "", none(), none(), none(), {}, "127.0.0.1:8080", "127.0.0.1:8080", none(), none()},
        {"localhost:8080", "localhost", none(), none(), none(), {}, "8080", "8080", none(), none()},
        {"http://a.com/%FF", "http", none(), none(), "a.com", {}, "/%FF", "/%FF", none(), none()},
        {"http://a.com/x?y=/z?#f?g/", "http", none(), none(), "a.com", {}, "/x", "/x", "y=/z?", "f?g/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Url u = url(c.text);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.user(), c.user);
        EXPECT_EQ(u.password(), c.password);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.port(), c.port);
        EXPECT_EQ(u.path(), c.path);
        EXPECT_EQ(u.percentEncodedPath(), c.encodedPath);
        EXPECT_EQ(u.query(), c.query);
        EXPECT_EQ(u.fragment(), c.fragment);
    }
}

TEST(Url, decodesQueryItems)
{
    const QList<QueryItem> items =
        url("http://a/?q=a+b&s=%20x&flag&empty=&eq=a=b&&e%3Dn=v&bad=%FF&%FE=w&x=1&").queryItems();
    const QList<QueryItem> expected = {
        {"q", "a+b"}, {"s", " x"}, {"flag", none()}, {"empty", ""}, {"eq", "a=b"}, {"", none()},
        {"e=n", "v"}, {"bad", none()}, {"", "w"}, {"x", "1"}, {"", none()},
    };
    EXPECT_EQ(items, expected);

    EXPECT_TRUE(url("http://a/").queryItems().isEmpty());
    EXPECT_TRUE(url("http://a/?").queryItems().isEmpty());
    EXPECT_TRUE(url("http://a/?x=1#y=2").queryItems() == (QList<QueryItem>{{"x", "1"}}));
}

TEST(Url, findsTheFirstQueryItemValueByExactName)
{
    const Url u = url("lumivastStreaming://weblink?url=https%3A%2F%2Fa.com%2Fb%3Fc%3D1&url=second&flag&Name=v");
    EXPECT_EQ(u.queryItemValue("url"), "https://a.com/b?c=1");
    EXPECT_EQ(u.queryItemValue("flag"), none());
    EXPECT_EQ(u.queryItemValue("missing"), none());
    EXPECT_EQ(u.queryItemValue("name"), none());
    EXPECT_EQ(u.queryItemValue("Name"), "v");
}

TEST(Url, namesThePathsLastComponentAndExtension)
{
    struct Case {
        const char* text;
        QString last;
        QString extension;
    };
    const Case cases[] = {
        {"http://a.com", "", ""},
        {"http://a.com/", "/", ""},
        {"http://a.com/b/c.MP4", "c.MP4", "MP4"},
        {"http://a.com/b/", "b", ""},
        {"http://a.com/a%20b.tar.gz?x=1.y", "a b.tar.gz", "gz"},
        {"file:///x/.hidden", ".hidden", ""},
        {"file:///x/name.", "name.", ""},
        {"netflix.com", "netflix.com", "com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(url(c.text).lastPathComponent(), c.last);
        EXPECT_EQ(url(c.text).pathExtension(), c.extension);
    }
}

TEST(Url, aWebAddressIsHttpOrHttpsWithAHost)
{
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"https://www.hulu.com/watch", true},
        {"HTTP://A.EXAMPLE", true},
        {"http://[::1]:8080/", true},
        {"http://%41.example/", true},
        {"http://user@a.example/", true},
        {"https://", false},
        {"https:///path", false},
        {"http://[]/", false},
        {"https:", false},
        {"ftp://a.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.hulu.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Url> url = Url::fromString(QString::fromUtf8(c.text));
        EXPECT_EQ(url && url->isWebAddress(), c.web);
    }
}

TEST(Url, percentEncodesByAllowedSet)
{
    const QString sample = QString::fromUtf8("a b/?#[]@!$&'()*+,;=:%~\xC3\xA9");
    struct Case {
        AllowedCharacters set;
        const char* expected;
    };
    const Case cases[] = {
        {AllowedCharacters::urlQueryAllowed, "a%20b/?%23%5B%5D@!$&'()*+,;=:%25~%C3%A9"},
        {AllowedCharacters::urlFragmentAllowed, "a%20b/?%23%5B%5D@!$&'()*+,;=:%25~%C3%A9"},
        {AllowedCharacters::urlPathAllowed, "a%20b/%3F%23%5B%5D@!$&'()*+,%3B=:%25~%C3%A9"},
        {AllowedCharacters::urlHostAllowed, "a%20b%2F%3F%23[]%40!$&'()*+,;=:%25~%C3%A9"},
        {AllowedCharacters::urlUserAllowed, "a%20b%2F%3F%23%5B%5D%40!$&'()*+,;=%3A%25~%C3%A9"},
        {AllowedCharacters::urlPasswordAllowed, "a%20b%2F%3F%23%5B%5D%40!$&'()*+,;=%3A%25~%C3%A9"},
        {AllowedCharacters::alphanumerics,
         "a%20b%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%25%7E%C3%A9"},
        {AllowedCharacters::urlQueryValueAllowed, "a%20b/?%23%5B%5D@!$%26'()*%2B,;%3D:%25~%C3%A9"},
    };
    for (const Case& c : cases) {
        const QString encoded = percentEncoded(sample, c.set);
        EXPECT_EQ(encoded.toUtf8(), QByteArray(c.expected)) << int(c.set);
        EXPECT_EQ(percentDecoded(encoded), sample) << int(c.set);
    }
    EXPECT_EQ(percentEncoded(QString::fromUtf8("\xF0\x9F\x98\x80"), AllowedCharacters::urlQueryAllowed),
              "%F0%9F%98%80");
    EXPECT_EQ(percentEncoded("", AllowedCharacters::urlQueryAllowed), "");
}

TEST(Url, percentDecodesOnlyWellFormedUtf8Escapes)
{
    struct Case {
        const char* text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"a%20b", "a b"},
        {"%C3%A9", QString::fromUtf8("\xC3\xA9")},
        {"%e2%82%ac", QString::fromUtf8("\xE2\x82\xAC")},
        {"a+b", "a+b"},
        {"plain", "plain"},
        {"%2520", "%20"},
        {"%zz", none()},
        {"%4", none()},
        {"100%", none()},
        {"%FF", none()},
        {"%C3", none()},
        // A byte-order mark is a character like any other, first or not.
        {"%EF%BB%BFx", QString(QChar(0xFEFF)) + "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentDecoded(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(Url, makesFileUrlsThatLeadBackToThePath)
{
    struct Case {
        QString path;
        bool isDirectory;
        const char* expected;
        QString localPath;
    };
    const Case cases[] = {
        {"/tmp/a b.mp4", false, "file:///tmp/a%20b.mp4", "/tmp/a b.mp4"},
        {QString::fromUtf8("/tmp/Vid\xC3\xA9os/x#1;?%.mkv"), false, "file:///tmp/Vid%C3%A9os/x%231%3B%3F%25.mkv",
         QString::fromUtf8("/tmp/Vid\xC3\xA9os/x#1;?%.mkv")},
        {"/tmp/dir", true, "file:///tmp/dir/", "/tmp/dir"},
        {"/tmp/dir/", true, "file:///tmp/dir/", "/tmp/dir"},
        {"/", true, "file:///", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Url file = Url::fileUrl(c.path, c.isDirectory);
        EXPECT_EQ(file.absoluteString().toUtf8(), QByteArray(c.expected));
        EXPECT_TRUE(Url::fromString(file.absoluteString()).has_value());
        EXPECT_TRUE(file.isFileUrl());
        EXPECT_EQ(file.host(), none());
        EXPECT_EQ(file.localPath(), c.localPath);
    }

    const Url relative = Url::fileUrl("x.mp4");
    EXPECT_EQ(relative.localPath(), QDir::current().absoluteFilePath("x.mp4"));
    EXPECT_TRUE(url("FILE:///x").isFileUrl());
    EXPECT_FALSE(url("http://a/x").isFileUrl());
}

TEST(Url, fileUrlOfARealFileFindsItAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QString::fromUtf8("Film 1 \xC3\xA9t\xC3\xA9 #2.MKV"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const std::optional<Url> reread = Url::fromString(Url::fileUrl(path).absoluteString());
    ASSERT_TRUE(reread.has_value());
    EXPECT_TRUE(QFileInfo::exists(reread->localPath()));
    EXPECT_EQ(reread->lastPathComponent(), QString::fromUtf8("Film 1 \xC3\xA9t\xC3\xA9 #2.MKV"));
    EXPECT_EQ(reread->pathExtension(), "MKV");

    const Url folderUrl = Url::fileUrl(folder.path(), true);
    EXPECT_TRUE(folderUrl.absoluteString().endsWith('/'));
    EXPECT_TRUE(QFileInfo(folderUrl.localPath()).isDir());
}

TEST(Url, convertsFromAndToQUrl)
{
    EXPECT_EQ(Url::fromQUrl(QUrl("https://Example.com/a b?q=c d"))->absoluteString(),
              "https://example.com/a%20b?q=c%20d");
    EXPECT_FALSE(Url::fromQUrl(QUrl()).has_value());
    const QUrl converted = url("https://www.netflix.com/title/1?x=%2B").toQUrl();
    EXPECT_TRUE(converted.isValid());
    EXPECT_EQ(converted.host(), "www.netflix.com");
    EXPECT_EQ(converted.query(QUrl::FullyEncoded), "x=%2B");
}

TEST(InternationalUrl, readsLettersBeyondAsciiAsABrowserDoes)
{
    const struct {
        const char* text;
        std::optional<QString> url;
    } rows[] = {
        {"https://www.süddeutsche.de/", "https://www.xn--sddeutsche-9db.de/"},
        {"https://müller.de", "https://xn--mller-kva.de"},
        // The host is the network's, in its one case; the rest keeps the case it was typed in.
        {"https://Müller.DE/Straße?Ort=Köln#Über", "https://xn--mller-kva.de/Stra%C3%9Fe?Ort=K%C3%B6ln#%C3%9Cber"},
        {"https://example.com/ünïcödé-seite", "https://example.com/%C3%BCn%C3%AFc%C3%B6d%C3%A9-seite"},
        {"http://東京.jp:8080/駅", "http://xn--1lqs71d.jp:8080/%E9%A7%85"},
        {"https://example.com/a%20b/ü", "https://example.com/a%20b/%C3%BC"},
        // A letter outside the basic plane is one character, not two halves.
        {"https://example.com/🎬", "https://example.com/%F0%9F%8E%AC"},
        {"file:///home/ana/Vidéos/été.mp4", "file:///home/ana/Vid%C3%A9os/%C3%A9t%C3%A9.mp4"},
        // Nothing to read otherwise: the text as Url::fromString() takes it.
        {"HTTPS://WWW.Netflix.COM/Browse", "HTTPS://WWW.Netflix.COM/Browse"},
        {"müller.de", "m%C3%BCller.de"},
        // Blanks of any script, and what Url::fromString() refuses, stay refused.
        {"https://müller.de/a b", std::nullopt},
        {"https://müller.de/a\u00A0b", std::nullopt},
        {"https://m\u3000ller.de/", std::nullopt},
        {"https://müller.de/{x}", std::nullopt},
        {"https://müller.de:99999/", std::nullopt},
        // A host with no ASCII form is no address.
        {"https://\u0301a.de/", std::nullopt},
        // What cannot be seen in a host is none of its name, as the network reads it.
        {"https://\uFEFFexample.com/", "https://example.com/"},
        // A label mixing scripts as a look-alike does is no address; a language's own mix is.
        {"https://\u0430pple.com/", std::nullopt},
        // Letters beyond the first 65,536 count by their script too (Latin with Gothic).
        {"https://pa\U00010330.com/", std::nullopt},
        {"https://\u0430\u0440\u0440\u04CF\u0435.com/", "https://xn--80ak6aa92e.com/"},
        {"https://日本語ドメイン.jp/", "https://xn--eckwd4c7c5976acvb2w6i.jp/"},
        {"https://ελληνικά.gr/", "https://xn--hxargifdar.gr/"},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<Url> parsed = internationalUrl(QString::fromUtf8(row.text));
        EXPECT_EQ(parsed ? std::optional(parsed->absoluteString()) : std::nullopt, row.url);
    }
}

TEST(UrlComponents, buildsAndEncodesEachPart)
{
    struct Case {
        const char* what;
        UrlComponents components;
        const char* expected;
    };
    UrlComponents full;
    full.scheme = "ftp";
    full.user = "a b";
    full.password = "p:w@";
    full.host = "Host.COM";
    full.port = 21;
    full.path = QString::fromUtf8("/dir name;/\xC3\xA9");
    full.fragment = "frag ment#";
    UrlComponents ipv6;
    ipv6.scheme = "http";
    ipv6.host = "::1";
    ipv6.port = 8080;
    ipv6.path = "/x";
    UrlComponents items;
    items.scheme = "https";
    items.host = "a.com";
    items.queryItems = QList<QueryItem>{{"q", "a+b c"}, {"flag", none()}, {"k&=", "v&=#"}, {"", ""}};
    UrlComponents emptyItems;
    emptyItems.scheme = "http";
    emptyItems.host = "a.com";
    emptyItems.queryItems = QList<QueryItem>{};
    UrlComponents relative;
    relative.path = "a b/c";
    UrlComponents fileLike;
    fileLike.scheme = "file";
    fileLike.host = "";
    fileLike.path = "/tmp/x";

    const Case cases[] = {
        {"every part", full, "ftp://a%20b:p%3Aw%40@Host.COM:21/dir%20name%3B/%C3%A9#frag%20ment%23"},
        {"IPv6 host", ipv6, "http://[::1]:8080/x"},
        {"query items", items, "https://a.com?q=a%2Bb%20c&flag&k%26%3D=v%26%3D%23&="},
        {"empty item list", emptyItems, "http://a.com?"},
        {"relative path", relative, "a%20b/c"},
        {"empty host", fileLike, "file:///tmp/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.components.string().toUtf8(), QByteArray(c.expected));
        const std::optional<Url> built = c.components.url();
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->absoluteString(), c.components.string());
    }
}

TEST(UrlComponents, aQueryValueComesBackUnchanged)
{
    const QString body = QString::fromUtf8(
        R"({"query":"a+b & c=d #1 100%","page_size":20,"title":"Am\xC3\xA9lie?"})");
    std::optional<Url> base = Url::fromString("https://apis.example.com/content/titles/en_US/popular");
    ASSERT_TRUE(base.has_value());
    std::optional<UrlComponents> components = UrlComponents::fromUrl(*base);
    ASSERT_TRUE(components.has_value());
    components->queryItems = QList<QueryItem>{{"body", body}};
    const std::optional<Url> built = components->url();
    ASSERT_TRUE(built.has_value());

    EXPECT_EQ(built->queryItemValue("body"), body);
    // Read as form data too: no "+" is left to turn into a blank.
    EXPECT_FALSE(built->query()->contains('+'));
    EXPECT_EQ(built->queryItems().size(), 1);
}

TEST(UrlComponents, aRebuiltUrlKeepsItsQueryAsWritten)
{
    const char* const written[] = {
        "https://a.example/search?q=%E9t%E9&lang=fr", // Latin-1 bytes: no UTF-8 text
        "https://a.example/?%FF",
        "https://a.example/?q=a+b&empty=&flag",
        "https://a.example/?q=%7e%41",                // escapes of characters left plain otherwise
        "https://a.example/?",
    };
    for (const char* text : written) {
        SCOPED_TRACE(text);
        const std::optional<UrlComponents> components = UrlComponents::fromUrl(*Url::fromString(text));
        ASSERT_TRUE(components.has_value());
        EXPECT_EQ(components->string(), QString::fromLatin1(text));
    }

    // Changed items are encoded; dropping them drops the query.
    UrlComponents changed = *UrlComponents::fromUrl(*Url::fromString("https://a.example/?q=%E9&x=1"));
    changed.queryItems->append(QueryItem{"page", "2"});
    EXPECT_EQ(changed.string(), "https://a.example/?q&x=1&page=2");
    changed.queryItems.reset();
    EXPECT_EQ(changed.string(), "https://a.example/");
}

TEST(UrlComponents, refusesPartsThatMakeNoUrl)
{
    auto make = [](auto change) {
        UrlComponents components;
        components.scheme = "http";
        components.host = "a.com";
        components.path = "/x";
        change(components);
        return components;
    };
    const UrlComponents cases[] = {
        make([](UrlComponents& c) { c.scheme = "1http"; }),
        make([](UrlComponents& c) { c.scheme = "ht tp"; }),
        make([](UrlComponents& c) { c.path = "relative"; }),
        make([](UrlComponents& c) { c.host.reset(); c.path = "//x"; }),
        make([](UrlComponents& c) { c.scheme.clear(); c.host.reset(); c.path = "a:b/c"; }),
        make([](UrlComponents& c) { c.port = 70000; }),
        make([](UrlComponents& c) { c.port = -1; }),
        make([](UrlComponents& c) { c.host = "::zz"; }),
        UrlComponents{},
    };
    for (const UrlComponents& c : cases) {
        EXPECT_EQ(c.string(), "");
        EXPECT_FALSE(c.url().has_value());
    }
}

TEST(UrlComponents, splitsAUrlIntoDecodedParts)
{
    const std::optional<UrlComponents> parts =
        UrlComponents::fromUrl(url("HTTPS://us%20er:pw@[::1]:8443/a%20b?x=%2B+y&f#fr%20ag"));
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->scheme, "HTTPS");
    EXPECT_EQ(parts->user, "us er");
    EXPECT_EQ(parts->password, "pw");
    EXPECT_EQ(parts->host, "::1");
    EXPECT_EQ(parts->port, 8443);
    EXPECT_EQ(parts->path, "/a b");
    EXPECT_EQ(parts->queryItems, (QList<QueryItem>{{"x", "++y"}, {"f", none()}}));
    EXPECT_EQ(parts->fragment, "fr ag");

    const char* const unchanged[] = {
        "lumivastStreaming://NETFLIX_URL",
        "file:///tmp/a%20b.mp4",
        "netflix.com",
        "https://a.com/b?q=%26%3D&flag#top",
        "mailto:a@b.com",
    };
    for (const char* text : unchanged) {
        const std::optional<UrlComponents> split = UrlComponents::fromUrl(url(text));
        ASSERT_TRUE(split.has_value()) << text;
        EXPECT_EQ(split->string().toUtf8(), QByteArray(text));
    }

    EXPECT_FALSE(UrlComponents::fromUrl(url("http://a.com/%FF")).has_value());
    const std::optional<UrlComponents> noQuery = UrlComponents::fromUrl(url("http://a.com/"));
    ASSERT_TRUE(noQuery.has_value());
    EXPECT_FALSE(noQuery->queryItems.has_value());
}

TEST(IsValidURL, acceptsOnlyTextThatIsOneWholeLink)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"netflix.com", true},
        {"NETFLIX.COM", true},
        {"www.netflix.com/browse", true},
        {"https://www.netflix.com/title/123?x=1", true},
        {"http://localhost:8080/x", true},
        {"http://[::1]:8080/x", true},
        {"lumivastStreaming://NETFLIX_URL", true},
        {"netflix.com:8080/x?y=1#z", true},
        {"netflix.com/", true},
        {"192.168.0.1", true},
        {"192.168.0.1:8080/admin", true},
        {"sub.domain.co.uk", true},
        {"en.wikipedia.org/wiki/Foo_(bar)", true},
        {"https://ru.wikipedia.org/wiki/\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", true},
        {"mailto:a@b.com", true},
        {"a@b.com", true},
        {"first.last+tag@mail.example.org", true},
        {"tel:+15551234", true},
        {"", false},
        {"foo", false},
        {"netflix", false},
        {"a b.com", false},
        {"text with a blank netflix.com", false},
        {" netflix.com", false},
        {"netflix.com\n", false},
        {"netflix.com.", false},
        {"netflix.com,", false},
        {"(netflix.com)", false},
        {"movie.mp4", false},
        {"netflix.notatld", false},
        {"-a.com", false},
        {"a..com", false},
        {"1.2.3", false},
        {"256.1.1.1", false},
        {"localhost:8080", false},
        {"https://", false},
        {"https:///path", false},
        {"javascript:alert(1)", false},
        {"a@b", false},
        {"mailto:", false},
        {"netflix.com:port", false},
        {"<netflix.com>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidURL(QString::fromUtf8(c.text)), c.expected) << c.text;
}
