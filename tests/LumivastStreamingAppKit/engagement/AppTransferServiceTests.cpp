/*
 * Checks how an app-transfer message is decoded, cleaned, fetched, kept and served again. The
 * first tests work on the value alone, JSON text in and a message or nullopt out. The fixture
 * tests run the service against a local HTTP server, with a user-defaults file in a temporary
 * folder. A fetched message goes from the canned response through the service into the store under
 * "appTransferInstruction" and comes back through cachedInstruction. Ages are measured against a
 * clock the fixture holds, and a restart is played by opening a second store on the same file once
 * the write is done.
 */
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/StoredSettings.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

#include <nlohmann/json.hpp>

using namespace lumivast;

namespace {

using Mode = AppTransferInstructionPresentationMode;

// The suffix follows "transfer" in the document's file name, so the dash belongs to the suffix:
// with it the name is transfer-com.lumivast.streaming.json, without it transfer.json. An empty
// identifier has to give nullopt, since a lone dash would ask for transfer-.json.
TEST(BaseAppTransferService, theFileSuffixIsTheBundleIdentifierAfterADashAndNoneWithoutOne)
{
    EXPECT_EQ(BaseAppTransferService::bundleFileSuffix("com.lumivast.streaming"), "-com.lumivast.streaming");
    // Never a lone "-".
    EXPECT_EQ(BaseAppTransferService::bundleFileSuffix(""), std::nullopt);
}

// Seconds since the reference date, the same instant as the fixture's clock. The half second has
// an exact binary form, so the tests can compare timestamps with plain equality, and a step that
// cuts the fraction shows up.
constexpr double kNow = 800'000'000.5;

std::optional<AppTransferInstruction> decoded(const char* json)
{
    // With exceptions off, text that is no JSON gives a discarded value instead of a throw. That
    // value goes to fromJson like any other, so the decoder itself has to refuse it.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    return AppTransferInstruction::fromJson(document, kNow);
}

// A document without a usable required value gives no message at all, while a wrong optional value
// falls back alone: icon to none, active to false, mode to non-modal, timestamp to the time passed
// in. Types are not converted: neither 1 nor "true" makes a message active, and a Boolean is no
// timestamp. An integer is a number, though, so 12 reads as 12.0.
TEST(AppTransferInstruction, decodesItsKeysStrictlyAndRejectsOnTheFirstMissingRequiredOne)
{
    // Members without the braces, so that a row can close the object at once or append more keys
    // after a comma.
    const char* const required = R"("title": "T", "body": "B", "CTA": "C", "url": "https://apps.example.com/x")";
    const struct {
        const char* name;
        std::string json;
        bool accepted;
        std::function<void(const AppTransferInstruction&)> check;
    } rows[] = {
        {"only the required keys: inactive, non-modal, stamped now", std::string("{") + required + "}", true,
         [](const AppTransferInstruction& i) {
             EXPECT_EQ(i.title, "T");
             EXPECT_EQ(i.body, "B");
             EXPECT_EQ(i.callToAction, "C");
             EXPECT_EQ(i.appStoreURL.absoluteString(), "https://apps.example.com/x");
             EXPECT_EQ(i.iconURL, std::nullopt);
             EXPECT_FALSE(i.active);
             EXPECT_EQ(i.presentationMode, Mode::nonModal);
             EXPECT_EQ(i.timestamp, kNow);
         }},
        {"everything", std::string("{") + required + R"(, "iconURL": "https://apps.example.com/i.png", "active": true,
                                                       "timestamp": 12.25, "mode": "modal", "other": [1, 2]})",
         true,
         [](const AppTransferInstruction& i) {
             EXPECT_EQ(i.iconURL->absoluteString(), "https://apps.example.com/i.png");
             EXPECT_TRUE(i.active);
             EXPECT_EQ(i.timestamp, 12.25);
             EXPECT_EQ(i.presentationMode, Mode::modal);
         }},
        {"an integer timestamp", std::string("{") + required + R"(, "timestamp": 12})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.timestamp, 12.0); }},
        {"mode spelled otherwise", std::string("{") + required + R"(, "mode": "Modal"})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.presentationMode, Mode::nonModal); }},
        {"mode not text", std::string("{") + required + R"(, "mode": 1})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.presentationMode, Mode::nonModal); }},
        {"icon as a number", std::string("{") + required + R"(, "iconURL": 5})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.iconURL, std::nullopt); }},
        {"icon no URL", std::string("{") + required + R"(, "iconURL": "an icon"})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.iconURL, std::nullopt); }},
        {"active as text", std::string("{") + required + R"(, "active": "true"})", true,
         [](const AppTransferInstruction& i) { EXPECT_FALSE(i.active); }},
        {"active as a number", std::string("{") + required + R"(, "active": 1})", true,
         [](const AppTransferInstruction& i) { EXPECT_FALSE(i.active); }},
        {"timestamp as text", std::string("{") + required + R"(, "timestamp": "12"})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.timestamp, kNow); }},
        {"timestamp as a Boolean", std::string("{") + required + R"(, "timestamp": true})", true,
         [](const AppTransferInstruction& i) { EXPECT_EQ(i.timestamp, kNow); }},
        {"no CTA", R"({"title": "T", "body": "B", "url": "https://apps.example.com/x"})", false, {}},
        {"title as a number", R"({"title": 1, "body": "B", "CTA": "C", "url": "https://apps.example.com/x"})", false, {}},
        {"empty url", R"({"title": "T", "body": "B", "CTA": "C", "url": ""})", false, {}},
        {"url with a blank", R"({"title": "T", "body": "B", "CTA": "C", "url": "https://apps.example.com/a b"})", false, {}},
        {"an array", "[1, 2]", false, {}},
        {"a fragment", "\"text\"", false, {}},
        {"no JSON", "{title", false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<AppTransferInstruction> instruction = decoded(row.json.c_str());
        ASSERT_EQ(instruction.has_value(), row.accepted);
        // Rejected rows carry an empty std::function, which would throw if it were called.
        if (instruction && row.check)
            row.check(*instruction);
    }
}

// Line breaks in the title and the CTA become a blank, in the body a \n, and CR LF counts as a
// single break. Tabs become blanks in all three, as do the body's vertical tab and form feed; the
// other control characters vanish without a gap. Only the control character itself goes: after an
// ESC is removed, the [31m behind it stays as text.
TEST(AppTransferInstruction, itsTextsLoseControlCharactersAndOnlyTheBodyKeepsLineBreaks)
{
    const struct {
        const char* name;
        const char* title;
        const char* body;
        const char* cta;
        QString expectedTitle;
        QString expectedBody;
        QString expectedCta;
    } rows[] = {
        {"ordinary texts stay as they are", "Déménagez ✨", "Deux lignes", "Allons-y", "Déménagez ✨", "Deux lignes", "Allons-y"},
        {"a NUL", "A\\u0000B", "C\\u0000D", "E\\u0000F", "AB", "CD", "EF"},
        {"escape, delete and C1 controls", "A\\u001b[31mB\\u007fC\\u0085D\\u009f", "x\\u0007y", "\\u0001Go", "A[31mBCD", "xy", "Go"},
        {"line breaks", "Move\\nnow", "one\\r\\ntwo\\rthree\\nfour", "Go\\r\\nthere", "Move now", "one\ntwo\nthree\nfour", "Go there"},
        {"tabs and other blanks", "a\\tb", "c\\td\\u000be\\ff", "g\\th", "a b", "c d e f", "g h"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string json = std::string(R"({"title": ")") + row.title + R"(", "body": ")" + row.body + R"(", "CTA": ")" +
            row.cta + R"(", "url": "https://apps.example.com/x"})";
        const std::optional<AppTransferInstruction> instruction = decoded(json.c_str());
        ASSERT_TRUE(instruction);
        EXPECT_EQ(instruction->title, row.expectedTitle);
        EXPECT_EQ(instruction->body, row.expectedBody);
        EXPECT_EQ(instruction->callToAction, row.expectedCta);
        // Cleaned once, the texts read back the same.
        EXPECT_EQ(AppTransferInstruction::fromDictionary(instruction->dictionary(), kNow), instruction);
    }
}

TEST(AppTransferInstruction, itsDictionaryReadsBackToTheSameValuesAlsoThroughTheDefaultsFile)
{
    QTemporaryDir folder;
    // Active flag, mode and timestamp all differ from what the decoder falls back to, so a key
    // lost on the way makes the comparison fail.
    const AppTransferInstruction withIcon{"T", "B", "C", *platform::Url::fromString("https://apps.example.com/x"),
                                          platform::Url::fromString("https://apps.example.com/i.png"), true, Mode::modal,
                                          12.25};
    AppTransferInstruction withoutIcon = withIcon;
    withoutIcon.iconURL.reset();
    withoutIcon.active = false;
    withoutIcon.presentationMode = Mode::nonModal;
    for (const AppTransferInstruction& instruction : {withIcon, withoutIcon}) {
        SCOPED_TRACE(instruction.iconURL ? "with icon" : "without icon");
        // An absent icon leaves the key out of the dictionary rather than storing an empty value.
        EXPECT_EQ(instruction.dictionary().contains("iconURL"), instruction.iconURL.has_value());
        EXPECT_EQ(AppTransferInstruction::fromDictionary(instruction.dictionary(), kNow), instruction);
        {
            // The store lives in a block of its own, so that it is gone before the file is opened
            // again. The second pass writes over the entry of the first, and an icon left from
            // there would make the comparison fail.
            platform::UserDefaults defaults(folder.filePath("defaults.plist"));
            BaseAppTransferService::cacheInstruction(defaults, instruction);
        }
        platform::UserDefaults reread(folder.filePath("defaults.plist"));
        EXPECT_EQ(AppTransferInstruction::fromDictionary(*reread.dictionary("appTransferInstruction"), kNow), instruction);
    }
}

// The service over the local server, a user-defaults file of its own and a clock the test sets.
class AppTransferServiceTest : public testing::Test {
protected:
    // The clock is a lambda over the member now, so a test can move time after the service exists.
    // An empty host stands for the local server. Services made in one test share the session and
    // the defaults, and they get only a pointer to the defaults, which have to outlive its use.
    std::shared_ptr<BaseAppTransferService> makeService(std::optional<QString> suffix = QStringLiteral("-com.lumivast.streaming"),
                                                        bool cacheBuster = true, QString host = {})
    {
        return std::make_shared<BaseAppTransferService>(
            nullptr, std::move(suffix), cacheBuster, 3600,
            AppTransferServiceEnvironment{host.isEmpty() ? server.baseUrl() : host, session, &defaults, [this] { return now; }});
    }

    // What a fetch delivered, once it has.
    std::optional<AppTransferInstruction> fetch(BaseAppTransferService& service)
    {
        bool done = false;
        std::optional<AppTransferInstruction> delivered;
        service.fetchInstruction([&](const std::optional<AppTransferInstruction>& instruction) {
            EXPECT_TRUE(platform::MainQueue::isCurrent());
            done = true;
            delivered = instruction;
        });
        // The completion is expected on the main queue, so the wait has to run that queue;
        // blocking the thread would keep the answer from arriving. A failed fetch gives nullopt.
        EXPECT_TRUE(test::runMainQueueUntil([&] { return done; }));
        return delivered;
    }

    // The closing brace is added last, so extra has to be empty or begin with a comma and hold
    // whole members. Text meant to follow the object is appended to the result instead, as the
    // oversized document does with its blanks.
    static QByteArray document(const char* extra = "")
    {
        return QByteArray(R"({"title": "T", "body": "B", "CTA": "C", "url": "https://apps.example.com/x")") + extra + "}";
    }

    // Members are built in this order and destroyed in reverse: the defaults need the folder's
    // path, and they are closed before the folder is removed.
    QTemporaryDir folder;
    test::TestHttpServer server;
    std::shared_ptr<api::UrlSession> session = api::UrlSession::ephemeral();
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    // 800,000,000,500 ms are the 800,000,000.5 s of kNow, so a message decoded with either clock
    // gets the same stamp.
    QDateTime now = platform::referenceDate().addMSecs(800'000'000'500);
    // Declared before the sink, whose callback appends to it until the sink is destroyed.
    QStringList output;
    platform::ScopedLogSink standardOutput{platform::ScopedLogSink::Channel::standardOutput,
                                           [this](const QString& line) { output << line; }};
};

} // namespace

// The path is built from the suffix and the query from the clock. In the odd identifier the
// characters /, ? and # arrive as %2F, %3F and %23: left raw, the ? would start a query and the #
// would cut off the rest as a fragment. Without the cache buster the query is empty.
TEST_F(AppTransferServiceTest, requestsTheDocumentOfTheBundleWithATimeQuery)
{
    const struct {
        const char* name;
        std::optional<QString> suffix;
        bool cacheBuster;
        QByteArray path;
        QByteArray query;
    } rows[] = {
        {"the registered service", QStringLiteral("-com.lumivast.streaming"), true, "/appmessages/transfer-com.lumivast.streaming.json",
         "t=800000000.5"},
        {"no bundle identifier", std::nullopt, true, "/appmessages/transfer.json", "t=800000000.5"},
        {"no cache buster", QStringLiteral("-com.lumivast.streaming"), false, "/appmessages/transfer-com.lumivast.streaming.json", ""},
        // An identifier cannot change the URL's shape.
        {"an odd identifier", QStringLiteral("-a/b?c#d"), true, "/appmessages/transfer-a%2Fb%3Fc%23d.json", "t=800000000.5"},
    };
    // The server answers any path with the document, so a wrong path shows up in the recorded
    // request and not as a failed fetch.
    server.setDefaultResponse(test::CannedResponse::json(200, document()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto service = makeService(row.suffix, row.cacheBuster);
        // The server keeps its record across the rows, so the test compares the growth. Exactly
        // one more also rules out a repeated request.
        const int before = server.requestCount();
        ASSERT_TRUE(fetch(*service));
        ASSERT_EQ(server.requestCount(), before + 1);
        const test::RecordedRequest request = server.requests().back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, row.path);
        EXPECT_EQ(request.rawQuery, row.query);
    }
    // Whole seconds still carry a fraction.
    now = platform::referenceDate().addSecs(1000);
    EXPECT_EQ(makeService()->transferURL().query(), "t=1000.0");
    // A host name is reached over HTTPS.
    EXPECT_EQ(makeService(std::nullopt, false, "static.example.com")->transferURL().toString(),
              "https://static.example.com/appmessages/transfer.json");
}

// What decides is whether the body decodes, not the HTTP status: a 500 with a complete document is
// delivered and stored. A fetch that gives no message must leave the stored entry exactly as it
// was.
TEST_F(AppTransferServiceTest, everyReadableDocumentIsKeptWhateverItsStatusAndEveryFailureKeepsWhatWasKept)
{
    const auto service = makeService();
    server.setResponse("/appmessages/transfer-com.lumivast.streaming.json",
                       test::CannedResponse::json(500, document(R"(, "active": false, "timestamp": 5)")));
    const std::optional<AppTransferInstruction> first = fetch(*service);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timestamp, 5);
    // Copied out before the failures, as the value that each of them has to leave in place.
    const QVariantMap kept = *defaults.dictionary("appTransferInstruction");
    EXPECT_EQ(kept, first->dictionary());

    // An answer that arrives but does not decode prints nothing, while an oversized or missing one
    // prints a single line starting with "Error ". The oversized row is a valid document plus 70 *
    // 1024 = 71,680 blanks, which JSON allows after a value, so its size alone makes it fail.
    const struct {
        const char* name;
        test::CannedResponse response;
        QString printed;
    } failures[] = {
        {"no CTA", test::CannedResponse::json(200, R"({"title": "T", "body": "B", "url": "https://apps.example.com/x"})"), {}},
        {"no JSON", test::CannedResponse::json(200, "<html></html>"), {}},
        {"a list", test::CannedResponse::json(200, "[]"), {}},
        {"empty", test::CannedResponse::json(200, ""), {}},
        {"over 64 KiB", test::CannedResponse::json(200, document().append(QByteArray(70 * 1024, ' '))), "Error "},
        {"no answer", test::CannedResponse{200, {}, {}, 0, true}, "Error "},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.name);
        // The sink collects lines over the whole test, so each row has to start from an empty
        // list.
        output.clear();
        server.setResponse("/appmessages/transfer-com.lumivast.streaming.json", row.response);
        EXPECT_EQ(fetch(*service), std::nullopt);
        EXPECT_EQ(defaults.dictionary("appTransferInstruction"), kept);
        if (row.printed.isEmpty()) {
            EXPECT_TRUE(output.isEmpty()) << output.join("\n").toStdString();
        } else {
            ASSERT_EQ(output.size(), 1);
            EXPECT_TRUE(output.front().startsWith(row.printed)) << output.front().toStdString();
        }
    }
}

// The completion belongs to the caller and still gets its message. Storing the message is the
// service's part and falls away with the service.
TEST_F(AppTransferServiceTest, aFetchEndingAfterTheServiceWentCompletesButKeepsNothing)
{
    server.setDefaultResponse(test::CannedResponse{200, {}, document(), 200});
    auto service = makeService();
    bool done = false;
    std::optional<AppTransferInstruction> delivered;
    service->fetchInstruction([&](const std::optional<AppTransferInstruction>& instruction) {
        done = true;
        delivered = instruction;
    });
    // Nothing has run the main queue since the fetch began, so the completion has not come yet
    // when the test drops its only reference.
    service.reset();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return done; }));
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(defaults.dictionary("appTransferInstruction"));
}

// The age is the clock minus the timestamp, and it has to lie between 0 and 3600 s, both ends
// included. With now at 800000000.5, a stamp of 799996400.5 is exactly 3600 s old and served, one
// of 799996399.5 is not, and one of 800000010.5 lies ahead and is refused.
TEST_F(AppTransferServiceTest, theKeptInstructionServesForAnHourAfterItsTimestampAndNeverFromTheFuture)
{
    const double seconds = platform::secondsSinceReferenceDate(now);
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double timestamp;
        bool served;
    } rows[] = {
        {"fresh", seconds, true},
        {"an hour old", seconds - 3600, true},
        {"a second older", seconds - 3601, false},
        {"from the future", seconds + 10, false},
        // No comparison holds for NaN: asked the wrong way round, it never grows stale.
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"infinitely far ahead", infinity, false},
        {"infinitely long ago", -infinity, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from a valid document and sets the stamp afterwards, since JSON has no spelling
        // for NaN or infinity.
        AppTransferInstruction instruction = *decoded(document().constData());
        instruction.timestamp = row.timestamp;
        BaseAppTransferService::cacheInstruction(defaults, instruction);
        // The store as this run left it, and as the next run reads it from the file (written at
        // once by the store's writer).
        test::storedValueOnceWritten(defaults.filePath(), defaults, "appTransferInstruction");
        // The refusal has to hold as well for what the file makes of a stamp that is not finite,
        // so the same checks run on a store that has read it back.
        platform::UserDefaults restarted(defaults.filePath());
        for (platform::UserDefaults* store : {&defaults, &restarted}) {
            SCOPED_TRACE(store == &defaults ? "this run" : "after a restart");
            // Serving prints one line and refusing prints none, so the lines from the store before
            // must go first.
            output.clear();
            const std::optional<AppTransferInstruction> cached = BaseAppTransferService::cachedInstruction(*store, now);
            EXPECT_EQ(cached.has_value(), row.served);
            if (row.served) {
                ASSERT_EQ(output.size(), 1);
                EXPECT_TRUE(output.front().startsWith("current instruction younger than 1h {")) << output.front().toStdString();
                EXPECT_TRUE(output.front().contains("CTA = C;")) << output.front().toStdString();
            } else {
                EXPECT_TRUE(output.isEmpty()) << output.join("\n").toStdString();
                // A stale entry stays until a fetch replaces it.
                EXPECT_TRUE(store->dictionary("appTransferInstruction"));
            }
        }
    }
    // Passing nullopt removes the entry, unlike a failed fetch, which leaves it in place.
    BaseAppTransferService::cacheInstruction(defaults, std::nullopt);
    EXPECT_FALSE(defaults.dictionary("appTransferInstruction"));
    EXPECT_EQ(BaseAppTransferService::cachedInstruction(defaults, now), std::nullopt);
    // An entry that lacks required values counts as no message, even though the key itself exists.
    defaults.set("appTransferInstruction", QVariantMap{{"title", "only a title"}});
    EXPECT_EQ(BaseAppTransferService::cachedInstruction(defaults, now), std::nullopt);
}

// The limit on a served document also bounds what the store may give back. A body of 60 KiB is
// 61,440 ASCII bytes and passes; 1 MB in a single field does not, even if it is all newlines,
// which a body is otherwise allowed to keep.
TEST_F(AppTransferServiceTest, aKeptInstructionWhoseTextsAServedDocumentCouldNotHoldIsNotServed)
{
    // Taken from the service, so that the row one byte over follows the limit if it changes. The
    // title of that row is empty, so the body alone goes past the limit.
    const qint64 cap = BaseAppTransferService::maximumDocumentSize;
    const struct {
        const char* name;
        QString title;
        QString body;
        bool served;
    } rows[] = {
        {"ordinary texts", "Title", "Body", true},
        {"a 60 KiB body, as a document may serve it", "Title", QString(60 * 1024, u'b'), true},
        {"a 1 MB title", QString(1024 * 1024, u't'), "Body", false},
        {"a body one byte over the cap", "", QString(cap + 1, u'b'), false},
        {"1 MB of newlines", "Title", QString(1024 * 1024, u'\n'), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AppTransferInstruction instruction = *decoded(document().constData());
        // Stamped at the current clock, so a refusal cannot be due to age.
        instruction.timestamp = platform::secondsSinceReferenceDate(now);
        instruction.title = row.title;
        instruction.body = row.body;
        BaseAppTransferService::cacheInstruction(defaults, instruction);
        test::storedValueOnceWritten(defaults.filePath(), defaults, "appTransferInstruction");
        platform::UserDefaults restarted(defaults.filePath());
        const std::optional<AppTransferInstruction> cached = BaseAppTransferService::cachedInstruction(restarted, now);
        EXPECT_EQ(cached.has_value(), row.served);
    }
}

// Follows one message from the server's JSON into the file and back. It has the older stamp,
// 799999900 against 800000000, and still replaces the first one: a fetch does not compare stamps.
// Both lie within the hour, 100.5 s and 0.5 s old, so either could be served after the restart,
// and the comparison tells which was kept.
TEST_F(AppTransferServiceTest, aMessageWithControlCharactersIsKeptCleanedAndReadsBackWholeAfterARestart)
{
    const auto service = makeService();
    server.setDefaultResponse(test::CannedResponse::json(200, document(R"(, "timestamp": 800000000)")));
    ASSERT_TRUE(fetch(*service));

    server.setDefaultResponse(test::CannedResponse::json(
        200, R"({"title": "Move\u0000 to\u001b the\ttrue\napp", "body": "Line one\r\nLine\u0007 two", "CTA": "Go\u0000",
                 "url": "https://apps.example.com/y", "active": true, "timestamp": 799999900})"));
    const std::optional<AppTransferInstruction> fetched = fetch(*service);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->title, "Move to the true app");
    EXPECT_EQ(fetched->body, "Line one\nLine two");
    EXPECT_EQ(fetched->callToAction, "Go");

    // The new message replaced the old one whole, and the next run reads it back as fetched.
    test::storedValueOnceWritten(defaults.filePath(), defaults, "appTransferInstruction");
    platform::UserDefaults restarted(defaults.filePath());
    const std::optional<AppTransferInstruction> kept = BaseAppTransferService::cachedInstruction(restarted, now);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, *fetched);
    // Looks at the stored entry without the decoder: the control characters have to be gone from
    // the file itself, not merely removed on reading.
    EXPECT_EQ(restarted.dictionary("appTransferInstruction")->value("title"), "Move to the true app");
}
