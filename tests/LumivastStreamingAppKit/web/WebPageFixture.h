#pragma once

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/UserAgentService.h"
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastDIKit/Container.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <functional>

#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <map>
#include <memory>
#include <optional>

namespace lumivast::test {

constexpr int webTimeoutMs = 60000;

// Decides like the real service for web content, and as told for the addresses it is given:
// an answer now, or (with `deferred`) only when the test settles it.
class ScriptedWorkspace : public WorkspaceService {
public:
    bool open(const platform::Url&) override { return false; }
    void openAppURL(const std::optional<platform::Url>& url, bool, Completion completion) override
    {
        const QString text = url ? url->absoluteString() : QString();
        asked << text;
        for (const auto& [fragment, answer] : answers) {
            if (!text.contains(fragment))
                continue;
            if (!answer) {
                pending.push_back({text, std::move(completion)});
                return;
            }
            completion(*answer);
            return;
        }
        completion(OpenAppResult::fail);
    }
    // Settles the oldest deferred decision.
    void settle(OpenAppResult result)
    {
        ASSERT_FALSE(pending.empty());
        auto [url, completion] = std::move(pending.front());
        pending.erase(pending.begin());
        completion(result);
    }

    // Address fragment -> answer; none defers.
    std::map<QString, std::optional<OpenAppResult>> answers;
    QStringList asked;
    std::vector<std::pair<QString, Completion>> pending;
};

class RecordingPageDelegate : public WebPageDelegate {
public:
    void webPageStateDidChange(WebPage&) override { ++stateChanges; }
    void webViewDraggingEntered() override { ++draggings; }
    int stateChanges = 0;
    int draggings = 0;
};

// A window holding one page, with the window's services and a test server.
class WebPageFixture : public ::testing::Test {
protected:
    TestHttpServer server;
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>(container);
    std::shared_ptr<BaseSiteService> site = std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    std::shared_ptr<BaseContentSettingService> contentSettings = std::make_shared<BaseContentSettingService>();
    std::shared_ptr<ScriptedWorkspace> workspace = std::make_shared<ScriptedWorkspace>();
    std::shared_ptr<BaseChromeService> chrome = std::make_shared<BaseChromeService>();
    QStringList output;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) { output << line; }};
    QWebEngineProfile profile; // off the record, one per test
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<WKWebPageViewController> page;
    RecordingPageDelegate pageDelegate;

    void SetUp() override
    {
        container->containerScope()->define<UserAgentService>(
            [](di::Resolver&) { return std::make_shared<BaseUserAgentService>(SystemVersion{12, 0, 0}); });
        site->setActiveTab(SiteServiceTab::browser);
        window->resize(800, 500);
    }

    void TearDown() override
    {
        window.reset();
        deletedLater(page);
    }

    WKWebPageViewController::Services services()
    {
        return {contentViewer, pip, navigation, site, contentSettings, workspace, chrome};
    }

    // A page in the test's profile, inside the window; not shown yet.
    WKWebPageViewController* makePage(const std::optional<QString>& path,
                                      WebPagePresentationMode mode = WebPagePresentationMode::tab(), bool withDelegate = true)
    {
        std::optional<StartURL> start;
        if (path)
            start = StartURL::site(*platform::Url::fromString(server.url(*path)));
        page = new WKWebPageViewController(start, mode, services(), WebViewConfiguration{&profile}, container, window.get());
        if (withDelegate)
            page->setDelegate(pageDelegate.weakReference());
        auto* layout = window->layout() ? window->layout() : new QGridLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        return page;
    }

    // Shows the window and waits until the page finished loading what it loads first.
    void showAndLoad()
    {
        bool finished = false;
        page->loadViewIfNeeded();
        const auto connection =
            QObject::connect(page->webView(), &QWebEngineView::loadFinished, [&](bool) { finished = true; });
        window->show();
        ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
        QObject::disconnect(connection);
    }

    // Loads a path of the test server in the page and waits for the engine's answer.
    void load(const QString& path)
    {
        bool finished = false;
        const auto connection =
            QObject::connect(page->webView(), &QWebEngineView::loadFinished, [&](bool) { finished = true; });
        page->webView()->load(QUrl(server.url(path)));
        ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
        QObject::disconnect(connection);
    }

    QVariant run(const QString& script, quint32 world = QWebEngineScript::MainWorld)
    {
        // The engine may answer after this call gave up: a script sent while the page has no
        // render process is answered (empty) only when the page goes.
        const auto answer = std::make_shared<std::optional<QVariant>>();
        page->webEnginePage()->runJavaScript(script, world, [answer](const QVariant& value) { *answer = value; });
        EXPECT_TRUE(runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs)) << qPrintable(script);
        return answer->value_or(QVariant());
    }

    // The text the page shows, once it holds `fragment`.
    bool waitForText(const QString& fragment)
    {
        return runMainQueueUntil([&] { return run("document.body ? document.body.innerText : ''").toString().contains(fragment); },
                                 webTimeoutMs);
    }

    int countOf(const QString& line) const { return int(output.count(line)); }

    // `drawn` tells when the picture shows what it is taken for: the compositor draws the page's
    // frames in its own time, later still on a loaded machine. Without it the picture is taken
    // after a second.
    QImage saveGrab(const QString& name, const std::function<bool(const QImage&)>& drawn = {})
    {
        QImage picture;
        if (drawn) {
            QElapsedTimer sinceLastGrab;
            runMainQueueUntil(
                [&] {
                    if (sinceLastGrab.isValid() && sinceLastGrab.elapsed() < 50)
                        return false;
                    sinceLastGrab.start();
                    picture = window->grab().toImage();
                    return drawn(picture);
                },
                webTimeoutMs);
        } else {
            runMainQueueFor(1000);
            picture = window->grab().toImage();
        }
        picture.save(QDir(testArtifactsFolder("web-page")).filePath(name));
        return picture;
    }
};

} // namespace lumivast::test
