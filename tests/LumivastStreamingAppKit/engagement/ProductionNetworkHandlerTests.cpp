/*
 * Pins down what ProductionNetworkHandler builds and what it reports after posting. Two
 * table-driven tests compare payloads and user agents with exact expected text and never send
 * anything. The other two post a payload, one to a local server and one to a port where nothing
 * answers, and wait on a future that the completion callback fulfils. SCOPED_TRACE names the
 * failing row in each table.
 */
#include "LumivastStreamingAppKit/engagement/ProductionNetworkHandler.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "LumivastAPIKit/UrlSession.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <future>

using namespace lumivast;

namespace {

// The expected payloads spell the account out but append kClient, so a new account value means
// editing each expected string too.
const QString kAccount = "UA-1234567-01";
const QString kClient = "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// Values are percent-encoded one at a time, before they are joined with & and =. The label
// "x&ev=99" becomes x%26ev%3D99 and stays inside el, so the real ev=1 is the only ev field. A
// blank becomes %20, é becomes its two UTF-8 bytes %C3%A9, the colon in 12:30 stays as it is, and
// an absent value is written as (null).
TEST(ProductionNetworkHandlerTest, payloadsEncodeEachValueOnItsOwnAndAreLogged)
{
    const struct {
        const char* name;
        std::optional<QString> screen; // a page view when set, else the event
        AnalyticsEvent event;
        QString expected;
    } cases[] = {
        {"page view", "Home", {}, "v=1&tid=UA-1234567-01&cid=" + kClient + "&t=pageview&dp=Home"},
        {"blank in a screen name", "My Screen", {}, "v=1&tid=UA-1234567-01&cid=" + kClient + "&t=pageview&dp=My%20Screen"},
        {"field separators in a screen name", "a&b=c+d#e%f", {},
         "v=1&tid=UA-1234567-01&cid=" + kClient + "&t=pageview&dp=a%26b%3Dc%2Bd%23e%25f"},
        {"event", std::nullopt, {"ux", "WHATSNEW_Screen", "WHATSNEW_Screen", 1},
         "v=1&tid=UA-1234567-01&cid=" + kClient
             + "&an=Lumivast%20Streaming&t=event&ec=ux&ea=WHATSNEW_Screen&el=WHATSNEW_Screen&ev=1"},
        {"send-failure event without label", std::nullopt, {"Error", "Analytics Send Failure", std::nullopt, 2},
         "v=1&tid=UA-1234567-01&cid=" + kClient
             + "&an=Lumivast%20Streaming&t=event&ec=Error&ea=Analytics%20Send%20Failure&el=(null)&ev=2"},
        {"label that would add a field", std::nullopt, {"UI", "close", "x&ev=99", 1},
         "v=1&tid=UA-1234567-01&cid=" + kClient + "&an=Lumivast%20Streaming&t=event&ec=UI&ea=close&el=x%26ev%3D99&ev=1"},
        {"non-ASCII label", std::nullopt, {"Application", "Close", "Café 12:30", 42},
         "v=1&tid=UA-1234567-01&cid=" + kClient
             + "&an=Lumivast%20Streaming&t=event&ec=Application&ea=Close&el=Caf%C3%A9%2012:30&ev=42"},
        {"stored event missing every field", std::nullopt, {},
         "v=1&tid=UA-1234567-01&cid=" + kClient + "&an=Lumivast%20Streaming&t=event&ec=(null)&ea=(null)&el=(null)&ev=(null)"},
    };

    // No server is started for this address, because the test calls only the payload builders and
    // never sendPayload.
    ProductionNetworkHandler handler("http://127.0.0.1:9/collect");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the sink, whose callback refers to it, so it outlives the sink. A fresh
        // list per row keeps earlier lines out of the comparison.
        QStringList lines;
        const platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::systemLog,
                                           [&](const QString& line) { lines << line; });
        // The version 4.6 goes into both calls yet appears in neither expected text; the
        // application name shows up only in events, as an.
        const QByteArray payload =
            c.screen ? handler.createScreenViewPayload(*c.screen, kClient, kAccount, "Lumivast Streaming", "4.6")
                     : handler.createEventPayload(c.event, kClient, kAccount, "Lumivast Streaming", "4.6");
        EXPECT_EQ(QString::fromUtf8(payload), c.expected);
        // Comparing whole lists demands exactly one log line, holding the payload in its encoded
        // form.
        EXPECT_EQ(lines, QStringList{(c.screen ? "Page : " : "Event : ") + c.expected});
    }
}

TEST(ProductionNetworkHandlerTest, userAgentDescribesTheRunningSystemAndLocale)
{
    // PRETTY_NAME comes first and itself contains "NAME=", so a search for that text anywhere in a
    // line would pick the wrong value. Expecting "Debian GNU/Linux 12" shows that NAME and
    // VERSION_ID are read by their full keys.
    const QString debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                           "VERSION_ID=\"12\"\nID=debian\n";
    // Dots in the version turn into underscores (22.04.3 gives 22_04_3) and the locale's
    // underscore into a hyphen (fr_FR gives fr-FR). The C locale names no language or territory,
    // hence (null)-(null).
    const struct {
        const char* name;
        QString osRelease;
        QString cpu;
        QLocale locale;
        QString expected;
    } cases[] = {
        {"debian", debian, "x86_64", QLocale("en_US"), "GoogleAnalytics/2.0 (X11; Linux x86_64 Debian GNU/Linux 12; en-US)"},
        {"dotted version, unquoted and single-quoted values", "NAME='Ubuntu'\nVERSION_ID=22.04.3\n", "arm64",
         QLocale("fr_FR"), "GoogleAnalytics/2.0 (X11; Linux arm64 Ubuntu 22_04_3; fr-FR)"},
        {"escaped quote", "NAME=\"My \\\"Linux\\\"\"\nVERSION_ID=\"1.0\"\n", "x86_64", QLocale("de_DE"),
         "GoogleAnalytics/2.0 (X11; Linux x86_64 My \"Linux\" 1_0; de-DE)"},
        {"nothing readable", "", "", QLocale::c(), "GoogleAnalytics/2.0 (X11; Linux (null) (null) (null); (null)-(null))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This overload takes the system's details as arguments, so the result does not depend on
        // the machine running the test.
        EXPECT_EQ(ProductionNetworkHandler::platformHeaderString(c.osRelease, c.cpu, c.locale), c.expected);
    }
}

// Only a transport failure counts as not sent; any HTTP answer, even an error, is a delivery.
TEST(ProductionNetworkHandlerTest, postsTheHitAndReportsWhetherItWasDelivered)
{
    // The dropped connection also carries status 200, so its false can only come from the
    // transport.
    const struct {
        const char* name;
        test::CannedResponse response;
        bool sent;
    } cases[] = {
        {"ok", {200, {}, {}}, true},
        {"server error", {500, {}, "oops"}, true},
        {"not found", {404, {}, {}}, true},
        {"connection dropped", {200, {}, {}, 0, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row makes the first recorded request belong to that row.
        test::TestHttpServer server;
        server.setDefaultResponse(c.response);
        ProductionNetworkHandler handler(server.url("/collect"), api::UrlSession::ephemeral());

        std::promise<bool> delivered;
        // The callback has to come once only: a second set_value would throw.
        handler.sendPayload("v=1&t=pageview&dp=Home", [&](bool sent) { delivered.set_value(sent); });
        auto result = delivered.get_future();
        // This wait runs no event loop, so a callback queued to this thread would time out. The
        // assertion also keeps get() from blocking forever.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), c.sent);

        // At least one, not exactly one, so a repeated request is accepted; first() needs a
        // non-empty list.
        ASSERT_GE(server.requestCount(), 1);
        const test::RecordedRequest request = server.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/collect");
        EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("user-agent"), handler.platformHeaderString().toUtf8());
        // The body arrives unchanged: a payload that is already encoded is not encoded again.
        EXPECT_EQ(request.body, "v=1&t=pageview&dp=Home");
    }
}

// A refused connection must still invoke the callback, with false, instead of leaving the caller
// waiting.
TEST(ProductionNetworkHandlerTest, unreachableEndpointIsNotSent)
{
    // Port 1 is outside the range free ports come from: no test server running in parallel is there.
    const QString endpoint = QStringLiteral("http://127.0.0.1:1/collect");
    ProductionNetworkHandler handler(endpoint, api::UrlSession::ephemeral());
    std::promise<bool> delivered;
    handler.sendPayload("v=1", [&](bool sent) { delivered.set_value(sent); });
    auto result = delivered.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

} // namespace
