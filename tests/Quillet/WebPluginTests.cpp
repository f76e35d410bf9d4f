/*
 * Checks how plug-ins dispatch their calls, with no page involved: handle gets a method name and
 * optional arguments, and the tests compare the kind and text of the result, the selectors that
 * ran and the lines on the console. RecordingPlugin declares getters, actions and an async method
 * and notes what ran. The async method also keeps its completion, so a test decides when the
 * answer comes.
 */
#include "Quillet/JavascriptEngine.h"
#include "Quillet/TestPlugin.h"
#include "Quillet/WebPlugin.h"

#include "ConsoleCapture.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace quillet;
using quillet::test::ConsoleCapture;

namespace {

// Records which selector ran with what.
class RecordingPlugin : public WebPlugin {
public:
    RecordingPlugin()
    {
        // Missing arguments and an empty array both give an empty value. Otherwise the first
        // element is expected to be a string: ["site"] gives "site.css".
        declareGetter("getCSS:", [this](const Arguments& arguments) {
            calls << "getCSS:";
            const PlainArray* array = arguments ? arrayValue(arguments->value()) : nullptr;
            return array && !array->empty() ? std::any(*stringValue(array->front()) + ".css") : std::any();
        });
        declareGetter("getNothing", [this](const Arguments&) {
            calls << "getNothing";
            return std::any();
        });
        declareGetter("getOpaque", [](const Arguments&) {
            struct Opaque {};
            return std::any(Opaque{});
        });
        // The value is already wrapped for encoding; it has to come out as 3 and not as a wrapper
        // within a wrapper.
        declareGetter("getWrapped", [](const Arguments&) { return std::any(AnyEncodable(3)); });
        declareAsync("asyncGetCurrentPosition:", [this](const Arguments& arguments, const Completion& completion) {
            // Arguments do not change which selector is found here, so the entry notes whether any
            // arrived.
            calls << (arguments ? "asyncGetCurrentPosition: with arguments" : "asyncGetCurrentPosition:");
            pending = completion;
        });
        declareAction("showSiteSelector", [this](const Arguments&) { calls << "showSiteSelector"; });
        declareAction("setValue:", [this](const Arguments&) { calls << "setValue:"; });
    }

    QStringList calls;
    Completion pending;
};

// willLoad takes its engine by reference, so one is needed even where no script is evaluated.
class NoEngine : public JavascriptEngine {
public:
    void evaluateJavascript(const QString&) override {}
};

} // namespace

TEST(WebPlugin, dispatchesByTheSelectorThatTheArgumentsAndPrefixGive)
{
    struct Row {
        const char* method;
        bool withArguments;
        const char* ran; // "" when nothing runs
        WebPluginCallResult::Kind result;
    };
    // Arguments add a colon to the name that is looked up: getCSS with arguments finds "getCSS:",
    // without them it looks for "getCSS" and fails. Names beginning with async get the colon
    // either way. A getter's result is a value, even when it is empty, while actions and async
    // methods give none. init succeeds without running anything that this plug-in declares.
    const Row rows[] = {
        {"getCSS", true, "getCSS:", WebPluginCallResult::Kind::value},
        {"getCSS", false, "", WebPluginCallResult::Kind::error}, // looks for "getCSS"
        {"getNothing", false, "getNothing", WebPluginCallResult::Kind::value},
        {"getNothing", true, "", WebPluginCallResult::Kind::error},
        {"showSiteSelector", false, "showSiteSelector", WebPluginCallResult::Kind::none},
        {"showSiteSelector", true, "", WebPluginCallResult::Kind::error},
        {"setValue", true, "setValue:", WebPluginCallResult::Kind::none},
        {"asyncGetCurrentPosition", false, "asyncGetCurrentPosition:", WebPluginCallResult::Kind::none},
        {"getcss", true, "", WebPluginCallResult::Kind::error}, // case counts
        {"getCSS_", true, "", WebPluginCallResult::Kind::error}, // "_" is not turned back into ":"
        {"init", false, "", WebPluginCallResult::Kind::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + (row.withArguments ? " with arguments" : ""));
        // A new plug-in for each row, so that calls holds nothing but what this row ran.
        RecordingPlugin plugin;
        const WebPlugin::Arguments arguments = row.withArguments ? WebPlugin::Arguments(AnyCodable::array({"x"})) : std::nullopt;
        const WebPluginCallResult result = plugin.handle(row.method, arguments);
        EXPECT_EQ(result.kind(), row.result);
        EXPECT_EQ(plugin.calls, QString(row.ran).isEmpty() ? QStringList() : QStringList{row.ran});
    }
}

TEST(WebPlugin, anAsyncMethodAnswersThroughTheCallbackLater)
{
    RecordingPlugin plugin;
    std::optional<QString> answer;
    const WebPluginCallResult result = plugin.handle("asyncGetCurrentPosition", std::nullopt,
                                                     [&](const WebPluginCallResult& later) { answer = later.json(); });
    EXPECT_EQ(result.kind(), WebPluginCallResult::Kind::none);
    EXPECT_EQ(result.json(), "null");
    // Nothing has been answered yet: the callback waits for the completion that the plug-in kept.
    EXPECT_FALSE(answer);

    ASSERT_TRUE(plugin.pending);
    plugin.pending(AnyCodable::dictionary({{"timestamp", 5}}).value());
    EXPECT_EQ(answer, QString("{\n  \"value\": {\n    \"timestamp\": 5\n  }\n}"));
}

// The completion must stay callable when no callback was given, because the plug-in cannot tell
// the difference.
TEST(WebPlugin, anAsyncMethodWithoutCallbackRunsWithACompletionThatAnswersNobody)
{
    RecordingPlugin plugin;
    EXPECT_EQ(plugin.handle("asyncGetCurrentPosition", AnyCodable::array({})).kind(), WebPluginCallResult::Kind::none);
    EXPECT_EQ(plugin.calls, QStringList{"asyncGetCurrentPosition: with arguments"});
    ASSERT_TRUE(plugin.pending);
    plugin.pending(std::any(1)); // must not crash
}

TEST(WebPlugin, resultTextsAreTheDocumentedExpressions)
{
    RecordingPlugin plugin;
    EXPECT_EQ(plugin.handle("getCSS", AnyCodable::array({"site"})).json(), "{\n  \"value\": \"site.css\"\n}");
    // A getter without a value still answers with an object, unlike the action below, whose whole
    // text is null.
    EXPECT_EQ(plugin.handle("getNothing", std::nullopt).json(), "{\n  \"value\": null\n}");
    EXPECT_EQ(plugin.handle("getWrapped", std::nullopt).json(), "{\n  \"value\": 3\n}");
    // The error texts have an unquoted key and single quotes. They are JavaScript expressions and
    // not JSON, so a JSON parser would reject them.
    EXPECT_EQ(plugin.handle("getOpaque", std::nullopt).json(), "{error: 'Could not serialize result'}");
    EXPECT_EQ(plugin.handle("missing", std::nullopt).json(), "{error: 'Could not run method'}");
    EXPECT_EQ(plugin.handle("showSiteSelector", std::nullopt).json(), "null");
}

TEST(WebPlugin, aGetterCalledWithoutArgumentsWritesItsValue)
{
    ConsoleCapture console;
    RecordingPlugin plugin;
    plugin.handle("getWrapped", std::nullopt);
    plugin.handle("getCSS", AnyCodable::array({"site"}));
    // Only the call without arguments leaves a line; the value of getCSS is missing from the list.
    EXPECT_EQ(console.lines, QStringList{"Returned value: 3"});
}

TEST(WebPlugin, namesComeFromTheClassAndSelectorsFromTheDeclarations)
{
    TestPlugin testPlugin;
    RecordingPlugin recording;
    EXPECT_EQ(testPlugin.name(), "TestPlugin");
    EXPECT_EQ(recording.name(), "RecordingPlugin");
    EXPECT_EQ(testPlugin.scriptName(), std::nullopt);
    EXPECT_EQ(testPlugin.methodNames(), (QStringList{"init", "getHello:"}));
    // An empty array still counts as arguments, so the lookup is for "getHello:" and succeeds.
    EXPECT_EQ(testPlugin.handle("getHello", AnyCodable::array({})).json(), "{\n  \"value\": \"World\"\n}");

    struct Row {
        const char* selector;
        const char* pageName;
    };
    // One trailing colon is dropped and the others become underscores: "setA:b:" gives setA_b, and
    // "odd::" loses its last colon and keeps the first as odd_.
    const Row rows[] = {
        {"getCSS:", "getCSS"},
        {"showSiteSelector", "showSiteSelector"},
        {"setA:b:", "setA_b"},
        {"odd::", "odd_"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        EXPECT_EQ(pageMethodName(row.selector), row.pageName);
    }
}

TEST(WebPlugin, theDefaultWillLoadWritesTheRequest)
{
    ConsoleCapture console;
    TestPlugin plugin;
    NoEngine engine;
    plugin.willLoad(QUrl("https://example.test/a"), engine, nullptr);
    // The line begins with the plug-in's name, and the address stands in it twice.
    EXPECT_EQ(console.lines, QStringList{"TestPlugin: webview willLoad https://example.test/a https://example.test/a"});
}
