#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "LocalProgramEnvironment.h"

#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>


using namespace lumivast;

namespace {

// The built program for a user who has used it before: a usage trace of this version, a channel
// of their own on a local site, selected when they last quit. Every outside host
// is the local server, which answers every page with one titled by its path.
class ReturningUserLaunchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        server.setHandler(&test::localPage);
        environment = test::localProgramEnvironment(root.path(), server);

        {
            const platform::Bundle& bundle = platform::Bundle::main();
            platform::UserDefaults defaults(settingsPath());
            const QDateTime installed = QDateTime::currentDateTimeUtc().addDays(-30);
            defaults.set("historyState", QVariantMap{{"prevVersion", bundle.buildVersion()},
                                                     {"prevShortVersion", bundle.shortVersion()},
                                                     {"firstInstallDate", EstimatedDate::on(installed).dictionary()},
                                                     {"installDate", installed},
                                                     {"launchCount", 12}});
            defaults.set("selectedNavigation", Navigation::site(firstPage).dictionary());
            // Where earlier versions kept the history.
            defaults.set("historyEntries", QVariantList{HistoryEntry{Navigation::site(earlierVisit), installed, {}, "Earlier"}.dictionary()});
            ASSERT_TRUE(defaults.synchronize());
        }
        {
            RealmPersistenceService database(root.filePath("data/Lumivast/Lumivast Streaming/default.realm"));
            // A deeper page of a channel's site would open the channel's own page instead.
            database.add(CustomChannelData{"Local", firstPage, std::nullopt});
            ASSERT_EQ(database.getChannels().size(), 1);
        }
    }

    void TearDown() override
    {
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    QString settingsPath() const
    {
        return root.filePath("config/Lumivast/") + platform::Bundle::main().bundleIdentifier() + ".plist";
    }

    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(root.path());
        process.start(LUMIVAST_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    bool requested(const QByteArray& path) const
    {
        return test::runMainQueueUntil(
            [&] {
                const QList<test::RecordedRequest> requests = server.requests();
                return std::any_of(requests.begin(), requests.end(), [&](const test::RecordedRequest& request) {
                    return request.method == "GET" && request.path == path;
                });
            },
            90000);
    }

    QString historyPath() const
    {
        return root.filePath("config/Lumivast/") + platform::Bundle::main().bundleIdentifier() + ".history.sqlite";
    }

    // The addresses of the stored visit history, in its order, read beside the running program.
    QStringList storedHistory() const
    {
        QStringList addresses;
        if (!QFile::exists(historyPath()))
            return addresses;
        if (std::optional<SqliteDatabase> database = SqliteDatabase::open(historyPath())) {
            (void)database->query("SELECT address FROM visits ORDER BY position DESC", {},
                                  [&](const SqliteRow& row) { addresses << (row.isNull(0) ? QStringLiteral("?") : row.text(0)); });
        }
        return addresses;
    }

    // What the program said, and what the server was asked.
    QString errors(QProcess& process) const
    {
        QString text = QString::fromUtf8(process.readAllStandardError()) + QStringLiteral("\nRequests:");
        for (const test::RecordedRequest& request : server.requests())
            text += QStringLiteral(" ") + QString::fromLatin1(request.method + " " + request.path);
        return text;
    }

    QTemporaryDir root;
    test::TestHttpServer server;
    QProcessEnvironment environment;
    const platform::Url firstPage = *platform::Url::fromString(server.url("/first"));
    const platform::Url secondPage = *platform::Url::fromString(server.url("/second"));
    const platform::Url earlierVisit = *platform::Url::fromString("https://earlier.example/watch");
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(ReturningUserLaunchTest, opensTheSelectionTakesALinkFromALaterStartAndKeepsBothVisitsAfterTheEarlierHistory)
{
    start(first, {});
    ASSERT_TRUE(requested("/first")) << errors(first).toStdString();
    // A page replaced before it has loaded was never visited: the link waits for the visit.
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return storedHistory() == QStringList{firstPage.absoluteString(), earlierVisit.absoluteString()}; }, 60000))
        << storedHistory().join(", ").toStdString();

    start(second, {"lumivast-streaming://weblink?url=" + QString::fromLatin1(QUrl::toPercentEncoding(secondPage.absoluteString()))});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << errors(second).toStdString();
    ASSERT_TRUE(requested("/second")) << errors(first).toStdString();

    // Both visits are in the history, newest first, once the program has written them.
    const QStringList expected{secondPage.absoluteString(), firstPage.absoluteString(), earlierVisit.absoluteString()};
    EXPECT_TRUE(test::runMainQueueUntil([&] { return storedHistory() == expected; }, 60000))
        << storedHistory().join(", ").toStdString();

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << errors(first).toStdString();
    EXPECT_EQ(storedHistory(), expected);
    // The window's selection was saved at quit: the link's page.
    EXPECT_EQ(platform::UserDefaults(settingsPath()).dictionary("selectedNavigation"),
              Navigation::site(secondPage).dictionary());
    // The history moved out of the settings, which keep the rest.
    EXPECT_FALSE(platform::UserDefaults(settingsPath()).contains("historyEntries"));
    EXPECT_GE(platform::UserDefaults(settingsPath()).dictionary("historyState").value_or(QVariantMap()).value("launchCount").toInt(), 13);
}

// Image format plug-ins are a dozen libraries the first screen has no use for: the window, its
// menu bar and its icons are drawn without reading an image file.
TEST_F(ReturningUserLaunchTest, theFirstScreenLoadsNoImageFormatPlugin)
{
    start(first, {});
    ASSERT_TRUE(requested("/first")) << errors(first).toStdString();
    // Up to the start's visit, written after the first screen's work has run.
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return storedHistory().value(0) == firstPage.absoluteString(); }, 60000))
        << storedHistory().join(", ").toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QStringList plugins = QString::fromUtf8(maps.readAll()).split(u'\n').filter(QStringLiteral("/imageformats/"));
    EXPECT_TRUE(plugins.isEmpty()) << plugins.join(u'\n').toStdString();
}
