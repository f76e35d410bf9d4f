#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/Bundle.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumivast;

namespace {

// The built program for a user who has used it before: a usage trace of this version, a channel
// of their own on a local site and a page of it selected when they last quit. Every outside host
// is the local server, which answers every page with one titled by its path.
class ReturningUserLaunchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* folder : {"run", "config", "data", "cache", "home"})
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        ::chmod(QFile::encodeName(root.filePath("run")).constData(), 0700);

        server.setHandler([](const test::RecordedRequest& request) {
            if (request.path.startsWith("/appmessages") || request.path.endsWith(".json"))
                return test::CannedResponse::json(200, "{}");
            const QByteArray path = request.path;
            return test::CannedResponse{200,
                                        {{"Content-Type", "text/html"}},
                                        "<html><head><title>" + path + "</title></head><body><h1>" + path + "</h1></body></html>"};
        });

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
        environment.insert("HOME", root.filePath("home"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (::geteuid() == 0)
            environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const QString local = server.baseUrl();
        const QString localHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
        for (const auto& [variable, value] : std::initializer_list<std::pair<const char*, QString>>{
                 {"LUMIVAST_STATIC_PAGES_HOST", local},
                 {"LUMIVAST_WEB_HOST", local},
                 {"LUMIVAST_SEARCH_SUGGESTION_HOST", local},
                 {"LUMIVAST_ANALYTICS_ENDPOINT", local + "/collect"},
                 {"LUMIVAST_API_BASE_URL", local + "/"},
                 {"LUMIVAST_GEOLOCATION_ENDPOINT", local + "/geolocation"},
                 {"LUMIVAST_WEB_SEARCH_URL", local},
                 {"LUMIVAST_STORE_HOST", localHost},
                 {"LUMIVAST_HULU_AUTH_HOST", localHost},
                 {"LUMIVAST_HULU_HOME_HOST", localHost},
             })
            environment.insert(variable, value);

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
            ASSERT_TRUE(defaults.synchronize());
        }
        {
            RealmPersistenceService database(root.filePath("data/Lumivast/Lumivast Streaming/default.realm"));
            database.add(CustomChannelData{"Local", *platform::Url::fromString(server.url("/")), std::nullopt});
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

    // The addresses of the stored visit history, in its order.
    QStringList storedHistory() const
    {
        QStringList addresses;
        const QVariant entries = platform::UserDefaults(settingsPath()).object("historyEntries");
        for (const QVariant& entry : entries.toList()) {
            const std::optional<Navigation> navigation = Navigation::fromDictionary(entry.toMap().value("navigation").toMap());
            addresses << (navigation && navigation->url() ? navigation->url()->absoluteString() : QStringLiteral("?"));
        }
        return addresses;
    }

    QString errors(QProcess& process) const { return QString::fromUtf8(process.readAllStandardError()); }

    QTemporaryDir root;
    test::TestHttpServer server;
    QProcessEnvironment environment;
    const platform::Url firstPage = *platform::Url::fromString(server.url("/first"));
    const platform::Url secondPage = *platform::Url::fromString(server.url("/second"));
    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(ReturningUserLaunchTest, opensTheSelectionTakesALinkFromALaterStartAndKeepsBothVisits)
{
    start(first, {});
    ASSERT_TRUE(requested("/first")) << errors(first).toStdString();

    start(second, {"lumivast-streaming://weblink?url=" + QString::fromLatin1(QUrl::toPercentEncoding(secondPage.absoluteString()))});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << errors(second).toStdString();
    ASSERT_TRUE(requested("/second")) << errors(first).toStdString();

    // Both visits are in the history, newest first, once the program has written them.
    const QStringList expected{secondPage.absoluteString(), firstPage.absoluteString()};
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
}
