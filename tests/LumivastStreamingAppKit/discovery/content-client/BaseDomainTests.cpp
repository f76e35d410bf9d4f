/*
 * Checks how a host is reduced to its top-level label plus at most one label before it, and how
 * two such reductions compare. Hosts and patterns go through the same fromHost call, so a * is
 * kept as an ordinary label until matches gives it a meaning. The last test starts from whole
 * addresses instead and covers those that have no host.
 */
#include "LumivastStreamingAppKit/discovery/content-client/BaseDomain.h"

#include <gtest/gtest.h>

using lumivast::platform::Url;
using lumivast::tavrin::BaseDomain;

namespace {

// value() throws on an empty optional, so this helper is for hosts that are present.
BaseDomain domain(const QString& host)
{
    return BaseDomain::fromHost(host).value();
}

TEST(TavrinBaseDomain, keepsTheLastTwoLabelsInLowerCase)
{
    struct Case {
        QString host;
        QString topLevelDomain;
        std::optional<QString> firstSubdomain;
    };
    // An absent label and an empty one differ: "intranet" has no subdomain, while "a..example" has
    // an empty one. A two-part suffix gets no special treatment, so shop.co.example reduces to co
    // and example.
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
        EXPECT_EQ(domain(c.host), (BaseDomain{c.topLevelDomain, c.firstSubdomain}));
    }
    EXPECT_EQ(BaseDomain::fromHost(std::nullopt), std::nullopt);
}

TEST(TavrinBaseDomain, matchesWithWildcardsInEitherOrder)
{
    struct Case {
        QString host;
        QString pattern;
        bool matches;
    };
    // Both sides are reduced before they are compared: site.co.example becomes co.example, whose
    // co fails against the site of "site.*".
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
        // Matching is symmetric, so a caller need not know which side holds the wildcard.
        EXPECT_EQ(domain(c.host).matches(domain(c.pattern)), c.matches);
        EXPECT_EQ(domain(c.pattern).matches(domain(c.host)), c.matches);
    }
}

TEST(TavrinBaseDomain, addressesShareABaseDomainOnlyWithHosts)
{
    struct Case {
        const char* url;
        const char* other;
        bool ignoringTLD;
        bool shares;
    };
    // Two file addresses both lack a host, and that shared absence must not count as a shared
    // domain.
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
        EXPECT_EQ(lumivast::tavrin::sharesBaseDomain(*Url::fromString(c.url), *Url::fromString(c.other), c.ignoringTLD),
                  c.shares);
    }
}

} // namespace
