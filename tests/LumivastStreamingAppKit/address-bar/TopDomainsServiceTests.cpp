/*
 * Checks a service that reads a CSV of domains into secure addresses and finds entries by the
 * start of their registrable domain. Built from bytes, it has its list at once; make() takes a
 * file of a package instead and returns before the list is read, so those tests run the main queue
 * until isLoaded() is true. The search is checked with a table of prefixes and then against a
 * plain walk through a generated list. Results keep the order of the list, so the comparisons
 * cover order and duplicates too.
 */
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

using namespace lumivast;

namespace {

// Turns addresses back into text, with order, duplicates and letter case kept, so they can be
// compared with plain strings.
QStringList texts(const QList<platform::Url>& urls)
{
    QStringList result;
    for (const platform::Url& url : urls)
        result << url.absoluteString();
    return result;
}

// A package folder holding one file.
struct Package {
    explicit Package(const QString& name, const QByteArray& contents)
    {
        QFile file(folder.filePath(name));
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Must stay above bundle: members are initialised in the order of their declaration, and the
    // bundle takes its path from this folder. The folder and its file are removed when the Package
    // goes, so it has to live until the list is loaded.
    QTemporaryDir folder;
    platform::Bundle bundle{folder.path()};
};

// Gives null when the result holds an error, so callers assert on the pointer before they use it.
std::shared_ptr<BaseTopDomainsService> made(const BaseTopDomainsService::Made& result)
{
    const auto* service = std::get_if<std::shared_ptr<BaseTopDomainsService>>(&result);
    return service ? *service : nullptr;
}

TEST(BaseTopDomainsService, everyFieldAfterTheHeaderBecomesASecureAddress)
{
    const struct {
        const char* name;
        QByteArray csv;
        // Expected in reading order, row by row.
        // "a,b\nexample.com,example.net\r\nexample.org,example.com" loses its first line and
        // yields four addresses, the repeated one included; LF, CRLF and a last line without an
        // ending are all accepted.
        QStringList domains;
    } rows[] = {
        {"header only", "domain\n", {}},
        {"one per line", "domain\nexample.com\nvideo.example.org\n", {"https://example.com", "https://video.example.org"}},
        {"several fields, left to right", "a,b\nexample.com,example.net\r\nexample.org,example.com",
         {"https://example.com", "https://example.net", "https://example.org", "https://example.com"}},
        {"a field with a blank is no address", "domain\nexa mple.com,example.com\n", {"https://example.com"}},
        {"duplicates stay, letter case kept", "domain\nExample.com\nexample.com\nExample.com\n",
         {"https://Example.com", "https://example.com", "https://Example.com"}},
        {"empty lines are skipped", "domain\n\nexample.com\n\n", {"https://example.com"}},
        {"empty", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texts(BaseTopDomainsService(row.csv).topDomains()), row.domains);
    }
}

TEST(BaseTopDomainsService, isMadeFromThePackagesFileAndNotWithoutIt)
{
    Package package("TopDomains.csv", "domain\nexample.com\n");

    const auto service = made(BaseTopDomainsService::make("TopDomains.csv", package.bundle));
    ASSERT_TRUE(service);
    // make() returned before the list was there, so topDomains() can be compared only after this
    // wait.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return service->isLoaded(); }));
    EXPECT_EQ(texts(service->topDomains()), QStringList{"https://example.com"});

    // A missing file is reported in the return value itself; there is no service to wait for.
    const BaseTopDomainsService::Made missing = BaseTopDomainsService::make("Missing.csv", package.bundle);
    const auto* error = std::get_if<DependencyError>(&missing);
    ASSERT_TRUE(error);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*error, (DependencyError{"Dependency", 1, {{"Reason", "No such file: Missing.csv found"}}}));
}

TEST(BaseTopDomainsService, theListLoadsOffTheMainThreadAndArrivesWhole)
{
    QByteArray csv = "domain\n";
    for (int i = 0; i < 20000; ++i)
        csv += i % 2 ? "www.site" + QByteArray::number(i) + ".com\n" : "site" + QByteArray::number(i) + ".co.uk\n";
    Package package("TopDomains.csv", csv);

    const auto service = made(BaseTopDomainsService::make("TopDomains.csv", package.bundle));
    ASSERT_TRUE(service);
    // Returned before the list is read: nothing yet.
    EXPECT_FALSE(service->isLoaded());
    EXPECT_TRUE(service->topDomains().isEmpty());
    EXPECT_TRUE(service->topDomainsStartingWith("site1", 3).isEmpty());

    int turnsWhileLoading = 0;
    QTimer turns;
    // A tick can be counted only when the main thread is free to run its event loop, so a load
    // that blocked this thread would leave the count at 0. The timer is declared after the
    // variables its handler refers to and is therefore destroyed before them.
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!service->isLoaded())
            ++turnsWhileLoading;
    });
    turns.start(1);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return service->isLoaded(); }, 30000));
    EXPECT_GT(turnsWhileLoading, 0);

    // Built from the same bytes without a package, this is the reference that the loaded list must
    // equal in full.
    const BaseTopDomainsService loadedAtOnce(csv);
    EXPECT_EQ(service->topDomains(), loadedAtOnce.topDomains());
    EXPECT_EQ(texts(service->topDomainsStartingWith("site1", 3)),
              (QStringList{"https://www.site1.com", "https://site10.co.uk", "https://www.site11.com"}));
}

TEST(BaseTopDomainsService, aServiceDroppedWhileItsListLoadsTakesNothingDown)
{
    Package package("TopDomains.csv", "domain\nexample.com\n");
    // The only shared pointer is a temporary that ends with this statement. An expired weak
    // pointer right afterwards shows that the running load does not keep the service alive.
    std::weak_ptr<BaseTopDomainsService> dropped = made(BaseTopDomainsService::make("TopDomains.csv", package.bundle));
    EXPECT_TRUE(dropped.expired());
    // Its list is let go when it arrives; another service of the same file gets its own.
    const auto service = made(BaseTopDomainsService::make("TopDomains.csv", package.bundle));
    // Running the main queue here also gives the dropped service's list a chance to arrive with
    // nobody left to take it.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return service->isLoaded(); }));
    EXPECT_EQ(texts(service->topDomains()), QStringList{"https://example.com"});
}

TEST(BaseTopDomainsService, findsTheFirstEntriesWhoseRegistrableDomainStartsWithTheText)
{
    // The order of the lines matters, because matches are expected in the order of the list and a
    // limit cuts from its front.
    const BaseTopDomainsService service("domain\n"
                                        "www.Example.com\n"   // example.com
                                        "news.bbc.co.uk\n"    // bbc.co.uk
                                        "192.168.0.1\n"       // an address: no domain
                                        "co.uk\n"             // a bare suffix: no domain
                                        "example.org\n"
                                        "EXAMPLE.net\n"
                                        "www.bbc.com\n"
                                        "example.com\n"
                                        "localhost\n"         // no domain
                                        "www.example.com\n");
    const struct {
        const char* name;
        // "bbc.co" is the start of both bbc.co.uk and bbc.com, while "bbc.co." leaves only the
        // first. The text is matched as characters and need not end at a dot.
        QString prefix;
        // Zero and negative limits give an empty result and do not mean "no limit".
        int limit;
        QStringList urls;
    } rows[] = {
        {"list order, letter case of the list kept", "exa", 10,
         {"https://www.Example.com", "https://example.org", "https://EXAMPLE.net", "https://example.com",
          "https://www.example.com"}},
        {"the text is lower-cased", "ExA", 10,
         {"https://www.Example.com", "https://example.org", "https://EXAMPLE.net", "https://example.com",
          "https://www.example.com"}},
        {"the limit takes from the front", "exa", 2, {"https://www.Example.com", "https://example.org"}},
        {"a whole domain", "example.com", 10,
         {"https://www.Example.com", "https://example.com", "https://www.example.com"}},
        {"longer than any domain", "example.comx", 10, {}},
        {"under a multi-label suffix", "bbc", 10, {"https://news.bbc.co.uk", "https://www.bbc.com"}},
        {"a plain prefix", "bbc.co", 10, {"https://news.bbc.co.uk", "https://www.bbc.com"}},
        {"into the suffix", "bbc.co.", 10, {"https://news.bbc.co.uk"}},
        // The domain is compared, not the host.
        {"www", "www", 10, {}},
        {"news", "news", 10, {}},
        {"a bare suffix never matches", "co", 10, {}},
        {"an address never matches", "192", 10, {}},
        {"a name without a suffix never matches", "local", 10, {}},
        {"an empty text matches every domain", "", 3,
         {"https://www.Example.com", "https://news.bbc.co.uk", "https://example.org"}},
        {"no limit", "exa", 0, {}},
        {"a negative limit", "exa", -1, {}},
        {"nothing", "z", 10, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(texts(service.topDomainsStartingWith(row.prefix, row.limit)), row.urls);
    }
}

// What the suggestion list would find by testing every entry in turn.
struct Walk {
    explicit Walk(const QList<platform::Url>& list)
    {
        // The entries come from the service's own list, so this walk checks only the search and
        // says nothing about how the CSV was read.
        for (const platform::Url& url : list) {
            const std::optional<QString> host = url.host();
            // An entry without a registrable domain stays in the list with no value and is never
            // found, not even by an empty prefix.
            entries.push_back({url.absoluteString(), host ? PublicSuffix::registrableDomain(*host) : std::nullopt});
        }
    }

    QStringList find(const QString& prefix, int limit) const
    {
        QStringList found;
        for (const auto& [url, domain] : entries) {
            // Checked before an entry is looked at, so a limit of 0 finds nothing.
            if (found.size() >= limit)
                break;
            // Only the prefix is lower-cased here, so an entry with an upper-case host can match
            // letters only if registrableDomain() gives its domain in lower case.
            if (domain && domain->startsWith(prefix.toLower()))
                found << url;
        }
        return found;
    }

    std::vector<std::pair<QString, std::optional<QString>>> entries;
};

TEST(BaseTopDomainsService, findsWhatAWalkOfTheListFinds)
{
    // Few letters, so that many entries share prefixes, spread through the list in any order.
    std::mt19937 random(20261214);
    const QStringList suffixes{"com", "co.uk", "org", "com.au", "tv", "uk"};
    // Draws from a, b and c only; a count of 3 may give "cab".
    auto letters = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'a' + int(random() % 3));
        return text;
    };
    QByteArray csv = "domain\n";
    for (int i = 0; i < 3000; ++i) {
        QString host = letters(1 + int(random() % 5)) + '.' + suffixes[int(random() % suffixes.size())];
        // Four of the eight values change the host and the rest leave it as it is. Addresses and
        // bare suffixes have no registrable domain, so they test that such entries are passed over
        // among real ones.
        switch (random() % 8) {
        case 0: host = "www." + host; break;
        case 1: host = host.toUpper(); break;
        case 2: host = QString("10.0.%1.%2").arg(random() % 3).arg(random() % 3); break;
        case 3: host = suffixes[int(random() % suffixes.size())]; break;
        default: break;
        }
        csv += host.toUtf8() + '\n';
    }
    const BaseTopDomainsService service(csv);
    const Walk walk(service.topDomains());

    // Covers the empty text, upper case, texts that begin none of the domains here ("www", "co",
    // "10") and texts that reach into the suffix, such as "b.co.u".
    QStringList prefixes{"", "A", "Ab", "www", "co", "10", "abc.c", "b.co.u"};
    // Adds twenty random texts for each length from 1 to 4, which makes 80 besides the eight fixed
    // ones.
    for (int length = 1; length <= 4; ++length) {
        for (int i = 0; i < 20; ++i)
            prefixes << letters(length);
    }
    for (const QString& prefix : prefixes) {
        // 5000 is more than the 3000 entries, so that round returns every match, while the small
        // limits test where the search stops.
        for (const int limit : {1, 3, 10, 5000}) {
            SCOPED_TRACE(QString("%1, %2").arg(prefix).arg(limit).toStdString());
            EXPECT_EQ(texts(service.topDomainsStartingWith(prefix, limit)), walk.find(prefix, limit));
        }
    }
}

} // namespace
