/*
 * Checks PublicSuffix against two tables of hosts. The first compares parse, registrableDomain and
 * publicSuffix with one expected ParsedHost per host, or nullopt for text that is no host. The
 * second parses pairs of hosts and asks isSameSite about them. The rows run under SCOPED_TRACE, so
 * a failure names its host or pair.
 */
#include "LumivastStreamingAppKit/core/PublicSuffix.h"

#include <gtest/gtest.h>

using lumivast::ParsedHost;
using lumivast::PublicSuffix;

namespace {

TEST(PublicSuffix, findsTheRegistrableDomainAndSuffixOfAHost)
{
    struct Case {
        QString host;
        std::optional<ParsedHost> parsed;
    };
    // The parsed host comes back in lower case and without a final dot: "example.com." reads as
    // "example.com". An empty label elsewhere, as in "a..com" or ".example.com", fails the whole
    // parse.
    const Case cases[] = {
        {"www.netflix.com", ParsedHost{"www.netflix.com", "com", "netflix.com"}},
        {"www.example.co.uk", ParsedHost{"www.example.co.uk", "co.uk", "example.co.uk"}},
        {"a.b.blogspot.com", ParsedHost{"a.b.blogspot.com", "blogspot.com", "b.blogspot.com"}},
        {"WWW.Example.COM", ParsedHost{"www.example.com", "com", "example.com"}},
        {"BÜCHER.de", ParsedHost{"bücher.de", "de", "bücher.de"}},
        {"example.com.", ParsedHost{"example.com", "com", "example.com"}},
        {"123.com", ParsedHost{"123.com", "com", "123.com"}},
        // A public suffix, or a single label, has no registrable domain.
        {"co.uk", ParsedHost{"co.uk", "co.uk", std::nullopt}},
        {"localhost", ParsedHost{"localhost", "localhost", std::nullopt}},
        // Addresses are no domains at all.
        {"192.168.0.1", ParsedHost{"192.168.0.1", std::nullopt, std::nullopt}},
        {"::1", ParsedHost{"::1", std::nullopt, std::nullopt}},
        {"[2001:DB8::1]", ParsedHost{"[2001:db8::1]", std::nullopt, std::nullopt}},
        {"", std::nullopt},
        {".", std::nullopt},
        {"a..com", std::nullopt},
        {".example.com", std::nullopt},
        {"a b.com", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        EXPECT_EQ(PublicSuffix::parse(c.host), c.parsed);
        // The shortcut gives nullopt in two cases: the text is no host, as "a..com", or it is one
        // without a registrable domain, as "co.uk", whose publicSuffix is still "co.uk".
        EXPECT_EQ(PublicSuffix::registrableDomain(c.host), c.parsed ? c.parsed->registrableDomain : std::nullopt);
        EXPECT_EQ(PublicSuffix::publicSuffix(c.host), c.parsed ? c.parsed->publicSuffix : std::nullopt);
    }
}

} // namespace

namespace {

TEST(PublicSuffix, hostsAreOneSiteByTheirRegistrableDomainOrElseByTheirVeryHost)
{
    const struct {
        const char* a;
        const char* b;
        bool sameSite;
    } cases[] = {
        {"www.example.com", "EXAMPLE.com", true},
        {"a.example.co.uk", "b.example.co.uk", true},
        {"example.com", "example.org", false},
        {"192.168.1.10", "192.168.1.10", true},
        // Neither has a registrable domain, which does not make them one site.
        {"192.168.1.10", "192.168.1.20", false},
        {"localhost", "localhost", true},
        {"localhost", "192.168.1.10", false},
        {"co.uk", "example.co.uk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const std::optional<ParsedHost> a = PublicSuffix::parse(c.a);
        const std::optional<ParsedHost> b = PublicSuffix::parse(c.b);
        // Both are dereferenced below, so a row that does not parse has to end the test here.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->isSameSite(*b), c.sameSite);
        // Asked the other way round too, since the relation must be symmetric.
        EXPECT_EQ(b->isSameSite(*a), c.sameSite);
    }
}

} // namespace
