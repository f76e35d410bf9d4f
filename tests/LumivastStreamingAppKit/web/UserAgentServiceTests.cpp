/*
 * Checks which user agent text is chosen for a system version and, on version 10.14, for the host
 * of the address. Each expected text is built whole from its three varying parts, so a mismatch in
 * one of them fails the row. The version comes from the constructor or, if none is given, from an
 * environment variable with a default behind it.
 */
#include "LumivastStreamingAppKit/web/UserAgentService.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// %2 occurs twice, so the WebKit version lands after both AppleWebKit/ and Safari/.
QString agent(const char* os, const char* webkit, const char* version)
{
    return QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X %1) AppleWebKit/%2 (KHTML, like Gecko) Version/%3 Safari/%2")
        .arg(os, webkit, version);
}

std::optional<platform::Url> url(const char* text)
{
    return platform::Url::fromString(text);
}

} // namespace

TEST(UserAgentService, choosesTheTextBySystemVersion)
{
    struct Row {
        const char* version;
        QString expected;
    };
    // An exact patch version can have a text of its own, as 10.13.2 does, while one without falls
    // back: 10.13.0 gets the same text as 10.12.6, and 11.7 the same as 11.0.
    const Row rows[] = {
        {"12.3", agent("10_15_7", "605.1.15", "15.0")},
        {"11.0", agent("10_15_7", "605.1.15", "14.0")},
        {"11.3", agent("10_15_7", "605.1.15", "14.1")},
        {"11.7", agent("10_15_7", "605.1.15", "14.0")},
        {"10.11.4", agent("10_11_4", "601.5.17", "9.1")},
        {"10.11.9", agent("10_11", "601.1.56", "9.0")},
        {"10.12.6", agent("10_13", "604.1.38", "11.0")},
        {"10.13.2", agent("10_13_2", "604.4.7", "11.0.2")},
        {"10.13.0", agent("10_13", "604.1.38", "11.0")},
        {"10.15.6", agent("10_15_6", "605.1.15", "13.1.2")},
        {"10.15.7", agent("10_15", "605.1.15", "13.0.1")},
        {"10.10.5", agent("10_15_5", "605.1.15", "13.1.1")},
        // Other majors are told apart by their minor version alone.
        {"13.0", agent("10_15_5", "605.1.15", "13.1.1")},
        {"14.0", agent("10_15_5", "605.1.15", "13.1.1")},
        {"13.13.3", agent("10_13_3", "604.5.6", "11.0.3")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // The optional is dereferenced unchecked, so each row must hold a version that parses.
        BaseUserAgentService service(*SystemVersion::parse(row.version));
        EXPECT_EQ(service.userAgent(url("https://site.test/")), row.expected);
    }
}

TEST(UserAgentService, onTheFourteenthMinorTheHostDecides)
{
    BaseUserAgentService service(SystemVersion{10, 14, 2});
    EXPECT_EQ(service.userAgent(std::nullopt), agent("10_14", "605.1.15", "12.0"));
    EXPECT_EQ(service.userAgent(url("https://www.netflix.com/browse")), agent("10_12_6", "603.3.8", "11.1.2"));
    EXPECT_EQ(service.userAgent(url("https://tv.xfinity.com/")), agent("10_14_6", "605.1.15", "13.1.2"));
    // Host names are compared without regard to case.
    EXPECT_EQ(service.userAgent(url("https://WWW.NETFLIX.COM/browse")), agent("10_12_6", "603.3.8", "11.1.2"));
    EXPECT_EQ(service.userAgent(url("https://TV.Xfinity.com/")), agent("10_14_6", "605.1.15", "13.1.2"));
    EXPECT_EQ(service.userAgent(url("https://site.test/")), agent("10_14", "605.1.15", "12.0"));
    EXPECT_EQ(service.userAgent(url("netflix.com")), agent("10_14", "605.1.15", "12.0")); // a path, no host
}

TEST(UserAgentService, theSystemVersionIsASettingWithAStableDefault)
{
    // Cleared first, so that a value from the environment the tests run in does not decide the
    // result.
    qunsetenv("LUMIVAST_USER_AGENT_SYSTEM_VERSION");
    EXPECT_EQ(BaseUserAgentService().userAgent(std::nullopt), agent("10_15_7", "605.1.15", "15.0"));
    qputenv("LUMIVAST_USER_AGENT_SYSTEM_VERSION", "10.14");
    EXPECT_EQ(BaseUserAgentService().systemVersion(), (SystemVersion{10, 14, 0}));
    // Text that is no version counts as if the variable were unset, which gives 12.0.0.
    qputenv("LUMIVAST_USER_AGENT_SYSTEM_VERSION", "ten");
    EXPECT_EQ(BaseUserAgentService().systemVersion(), (SystemVersion{12, 0, 0}));
    // The environment belongs to the whole process, so the value must not stay behind for later
    // tests.
    qunsetenv("LUMIVAST_USER_AGENT_SYSTEM_VERSION");
}
