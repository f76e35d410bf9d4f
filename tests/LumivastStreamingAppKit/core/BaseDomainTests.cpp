/*
 * Checks how a host name is cut into labels and how two such splits are compared. A host or
 * pattern first goes through fromHost, which settles letter case and a leading "www", so the
 * comparisons work on labels alone. Patterns are split the same way as hosts, with "*" as an
 * ordinary label until it is matched. The URL functions build on this and find no match where an
 * address has no host. Comparison has a default mode and a lastTwo mode, which differ in whether
 * labels further left count.
 */
#include "LumivastStreamingAppKit/core/BaseDomain.h"

#include <gtest/gtest.h>

using lumivast::BaseDomain;
using lumivast::BaseDomainLabels;
using lumivast::platform::Url;

namespace {

// Text that does not parse fails the test but does not end it: about:blank is returned so that the
// remaining cases still run.
Url url(const QString& text)
{
    const std::optional<Url> made = Url::fromString(text);
    EXPECT_TRUE(made) << text.toStdString();
    return made.value_or(*Url::fromString(QStringLiteral("about:blank")));
}

BaseDomain domain(const QString& host)
{
    // value() throws when there is no split. An empty host is fine here, since it still splits
    // into one empty label.
    return BaseDomain::fromHost(host).value();
}

TEST(BaseDomain, splitsAHostAtItsDots)
{
    struct Case {
        QString host;
        QString topLevelDomain;
        std::optional<QString> firstSubdomain;
        // Runs from right to left, starting next to the top-level label: "a.b.example.com" gives
        // example, b, a.
        QStringList subdomains;
    };
    const Case cases[] = {
        {"", "", std::nullopt, {}},
        {"localhost", "localhost", std::nullopt, {}},
        {"netflix.com", "com", "netflix", {"netflix"}},
        {"www.netflix.com", "com", "netflix", {"netflix"}},
        {"www2.netflix.com", "com", "netflix", {"netflix"}},
        // A two-label host keeps its first label even when it begins with "www".
        {"www.com", "com", "www", {"www"}},
        {"a.b.example.com", "com", "example", {"example", "b", "a"}},
        {"www.a.example.com", "com", "example", {"example", "a"}},
        {"a..com", "com", "", {"", "a"}},
        {"youtube.*", "*", "youtube", {"youtube"}},
        // Labels are read in lower case, and so is a leading "www".
        {"WWW.A.Example.COM", "com", "example", {"example", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const std::optional<BaseDomain> split = BaseDomain::fromHost(c.host);
        // Fatal, because the checks below dereference the result.
        ASSERT_TRUE(split);
        EXPECT_EQ(split->topLevelDomain, c.topLevelDomain);
        EXPECT_EQ(split->firstSubdomain, c.firstSubdomain);
        EXPECT_EQ(split->subdomains, c.subdomains);
    }
    // No host at all gives no split, unlike the empty host in the table.
    EXPECT_FALSE(BaseDomain::fromHost(std::nullopt));
}

// Equality takes in all the labels left after the "www" is dropped, so "help" makes a different
// domain.
TEST(BaseDomain, aLeadingWwwLabelDoesNotMakeAnotherDomain)
{
    EXPECT_EQ(domain("www.hulu.com"), domain("hulu.com"));
    EXPECT_NE(domain("help.hulu.com"), domain("hulu.com"));
    EXPECT_NE(domain("hulu.de"), domain("hulu.com"));
}

// With a wildcard on either side, only the top-level label and the one before it are compared, so
// "m.music.youtube.com" matches "youtube.*". Without a wildcard the whole label lists must agree,
// so "help.netflix.com" does not match "netflix.com".
TEST(BaseDomain, matchesPatternsWithAndWithoutWildcards)
{
    struct Case {
        QString host;
        QString pattern;
        bool matches;
    };
    // "youtube.co.uk" fails against "youtube.*" because its last two labels are "co" and "uk". A
    // lone "*" stands for the top-level label and has no name label, so "example.com", which has
    // one, does not match it.
    const Case cases[] = {
        {"www.youtube.com", "youtube.*", true},
        {"youtube.de", "youtube.*", true},
        {"m.music.youtube.com", "youtube.*", true},
        {"youtube.co.uk", "youtube.*", false}, // its second-level label is "co"
        {"vimeo.com", "youtube.*", false},
        // Hosts are matched whatever their case.
        {"WWW.YOUTUBE.COM", "youtube.*", true},
        {"Www.Netflix.COM", "netflix.com", true},
        {"netflix.com", "NETFLIX.com", true},
        {"HELP.NETFLIX.COM", "netflix.com", false},
        {"example.com", "*.com", true},
        {"a.b.example.com", "*.com", true},
        {"example.org", "*.com", false},
        {"netflix.com", "netflix.com", true},
        {"www.netflix.com", "netflix.com", true},
        {"help.netflix.com", "netflix.com", false},
        {"netflix.de", "netflix.com", false},
        // The wildcard may stand on either side.
        {"youtube.*", "www.youtube.com", true},
        // A pattern without a dot is one label: it matches one-label hosts only.
        {"example.com", "*", false},
        {"localhost", "*", true},
        {"localhost", "localhost", true},
        {"localhost", "local.*", false},
        {"example.com", "example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + " ~ " + c.pattern).toStdString());
        EXPECT_EQ(domain(c.host).matches(domain(c.pattern)), c.matches);
    }
}

TEST(BaseDomain, aListMatchesAUrlWhenOnePatternDoes)
{
    const QList<BaseDomain> patterns{domain("hulu.*"), domain("youtube.*")};
    EXPECT_TRUE(lumivast::matches(patterns, url("https://www.youtube.com/watch?v=1")));
    EXPECT_TRUE(lumivast::matches(patterns, url("https://hulu.jp")));
    EXPECT_FALSE(lumivast::matches(patterns, url("https://vimeo.com")));
    // An address without a host has nothing to compare, so no pattern can match it.
    EXPECT_FALSE(lumivast::matches(patterns, url("about:blank")));
    // An empty list matches nothing; it does not mean "no restriction".
    EXPECT_FALSE(lumivast::matches({}, url("https://www.youtube.com")));
}

// Normally the two hosts must be equal label for label once "www" is gone. When the top-level
// label is ignored, only the label before it counts, so "help.netflix.de" and "netflix.com" share
// a domain although "help.netflix.com" and "netflix.com" do not.
TEST(BaseDomain, sharesBaseDomainComparesBothHosts)
{
    struct Case {
        QString url;
        QString other;
        bool ignoringTLD;
        bool shares;
    };
    // Two file addresses do not share a domain either: having no host on both sides is not a
    // match.
    const Case cases[] = {
        {"https://www.netflix.com/browse", "https://netflix.com/", false, true},
        {"https://help.netflix.com", "https://netflix.com", false, false},
        {"https://netflix.de", "https://www.netflix.com", false, false},
        {"https://netflix.de", "https://www.netflix.com", true, true},
        {"https://help.netflix.de", "https://netflix.com", true, true},
        {"https://hulu.com", "https://netflix.com", true, false},
        {"about:blank", "https://netflix.com", false, false},
        {"https://netflix.com", "about:blank", true, false},
        {"file:///tmp/a.mp4", "file:///tmp/b.mp4", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.url + " / " + c.other).toStdString());
        EXPECT_EQ(lumivast::sharesBaseDomain(url(c.url), url(c.other), c.ignoringTLD), c.shares);
    }
}

TEST(BaseDomainLastTwoLabels, keepsTheLastTwoLabelsInLowerCase)
{
    struct Case {
        QString host;
        QString topLevelDomain;
        std::optional<QString> firstSubdomain;
    };
    // Labels are counted, not looked up in a list of public suffixes: "shop.co.example" yields
    // "co" as its name.
    const Case cases[] = {
        {"intranet", "intranet", std::nullopt},
        {"", "", std::nullopt},
        {"site.example", "example", "site"},
        {"m.site.example", "example", "site"},
        {"a.b.site.example", "example", "site"},
        {"www.site.example", "example", "site"},
        {"shop.co.example", "example", "co"},
        {"a..example", "example", ""},
        {"Site.EXAMPLE", "example", "site"},
        {"site.*", "*", "site"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        // Splitting takes no mode. lastTwo is chosen later, when two splits are compared, and
        // relies on the two fields checked here.
        const BaseDomain split = domain(c.host);
        EXPECT_EQ(split.topLevelDomain, c.topLevelDomain);
        EXPECT_EQ(split.firstSubdomain, c.firstSubdomain);
    }
    EXPECT_EQ(BaseDomain::fromHost(std::nullopt), std::nullopt);
}

// In this mode labels left of the last two are ignored even without a wildcard, so
// "m.site.example" matches "site.example", where the default mode would refuse.
TEST(BaseDomainLastTwoLabels, matchesWithWildcardsInEitherOrder)
{
    struct Case {
        QString host;
        QString pattern;
        bool matches;
    };
    // A "*" in the name position also accepts an absent name, so "example" matches "*.example". A
    // literal name does not: "intranet" has no name label to set against the one in "intranet.*".
    const Case cases[] = {
        {"intranet", "intranet", true},
        {"intranet", "*", true}, // one label each: both name labels absent
        {"intranet", "intranet.*", false},
        {"m.site.example", "site.*", true},
        {"site.test", "site.*", true},
        {"site.co.example", "site.*", false},
        {"mysite.example", "site.*", false},
        {"m.site.example", "site.example", true},
        {"site.test", "site.example", false},
        {"a.b.example", "*.example", true},
        {"example", "*.example", true}, // its only label is the top-level one
        {"example.test", "*.example", false},
        {"SITE.example", "site.*", true},
        {"M.Site.Example", "site.example", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + " ~ " + c.pattern).toStdString());
        EXPECT_EQ(domain(c.host).matches(domain(c.pattern), BaseDomainLabels::lastTwo), c.matches);
        // Swapping host and pattern must not change the answer, since the wildcard may come from
        // either side.
        EXPECT_EQ(domain(c.pattern).matches(domain(c.host), BaseDomainLabels::lastTwo), c.matches);
    }
}

TEST(BaseDomainLastTwoLabels, addressesShareABaseDomainOnlyWithHosts)
{
    struct Case {
        const char* url;
        const char* other;
        bool ignoringTLD;
        bool shares;
    };
    // When the top-level label is ignored, an equal name is enough: "site.example" and "site.test"
    // share. A file address on either side gives false whatever the flag says.
    const Case cases[] = {
        {"https://m.site.example/a", "https://site.test/b", true, true},
        {"https://m.site.example/a", "https://site.test/b", false, false},
        {"https://m.site.example/a", "http://www.site.example", false, true},
        {"https://other.example/a", "https://site.example", true, false},
        {"file:///tmp/a.mp4", "file:///tmp/b.mp4", true, false},
        {"file:///tmp/a.mp4", "file:///tmp/b.mp4", false, false},
        {"https://site.example", "file:///tmp/b.mp4", true, false},
        {"file:///tmp/a.mp4", "https://site.example", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " ~ " + c.other);
        // Each address in the table must parse, because the results are dereferenced directly.
        EXPECT_EQ(lumivast::sharesBaseDomain(*Url::fromString(c.url), *Url::fromString(c.other), c.ignoringTLD,
                                             BaseDomainLabels::lastTwo),
                  c.shares);
    }
}

} // namespace
