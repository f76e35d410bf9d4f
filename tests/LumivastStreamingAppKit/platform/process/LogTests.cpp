/*
 * Compares how separate libraries write text into log lines, and checks where the API client's
 * output goes. The first test takes platform::quotedForLog as the reference and expects the same
 * quoting in the container's missing-factory line, in the flag description and in the trace line.
 * The second makes a real request to a local server and reads what reaches the standard-output
 * channel. Both catch lines through CapturedLines, which listens for as long as it lives.
 */
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "LumivastAPIKit/LumivastAPI.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"
#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <atomic>

using namespace lumivast;

namespace {

struct Tagged {};
LUMIVAST_DI_TYPE(LumivastStreamingAppKit, Tagged)

// Lines may arrive on the loader thread.
struct CapturedLines {
    explicit CapturedLines(platform::ScopedLogSink::Channel channel)
        : sink(channel, [this](const QString& line) {
              QMutexLocker lock(&mutex);
              lines << line;
          })
    {
    }
    // Empties the list under the lock, so a second call returns just what came in since the first.
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }

    QMutex mutex;
    QStringList lines;
    // Declared last, so it is built after the mutex and list its callback uses, and destroyed
    // before them.
    platform::ScopedLogSink sink;
};

TEST(Log, everyLibraryQuotesTextForItsLinesAlike)
{
    const QList<std::pair<const char*, QString>> cases{
        {"plain", "inProductionMode"},
        {"quotes and a backslash", R"(say "hi" it's C:\)"},
        {"line breaks that would start a forged line", "a\nNew Trace : {}\r\tb"},
        {"other controls", "bell\a esc\x1b del\x7f"},
        {"non-ASCII", "café → 日本"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const QString quoted = platform::quotedForLog(text);
        EXPECT_FALSE(quoted.contains(u'\n') || quoted.contains(u'\r'));

        std::string containerLine;
        di::Container container([&](const std::string& line) { containerLine = line; });
        // Tagged has no factory here, so the lookup fails and its line carries the text as the
        // tag.
        container.require<Tagged>(text.toStdString());
        EXPECT_EQ(QString::fromStdString(containerLine),
                  "No factory for key: FactoryKey(factoryType: LumivastStreamingAppKit.Tagged, tag: Optional(" + quoted + "))");

        EXPECT_EQ(describeFlagValues({{text, true}}), "[" + quoted + ": true]");

        if (text == "inProductionMode")
            continue; // the trace shows such a word bare, as the property-list notation does
        // A new defaults file for each case keeps earlier trace values out of the line compared
        // below.
        QTemporaryDir folder;
        platform::UserDefaults defaults(folder.filePath("defaults.plist"));
        BaseAppTraceService trace(defaults, nullptr, [] { return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); });
        CapturedLines log(platform::ScopedLogSink::Channel::systemLog);
        trace.setTraceValue(text, "note");
        const QStringList lines = log.taken();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("note = " + quoted + ";")) << lines[0].toStdString();
    }
}

TEST(Log, theApiClientWritesThroughTheSharedStandardOutput)
{
    test::TestHttpServer server;
    server.setDefaultResponse(test::CannedResponse::json(404, {}));
    CapturedLines output(platform::ScopedLogSink::Channel::standardOutput);

    std::atomic<int> completions = 0;
    api::LumivastAPI(server.url("/geo"), "key").clientData([&](std::optional<api::ClientData>) { ++completions; });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return completions == 1; }));
    // Taken right after the completion, so the client must have written its line before calling
    // it.
    EXPECT_EQ(output.taken(), QStringList({"wrong status code 404"}));
}

} // namespace
