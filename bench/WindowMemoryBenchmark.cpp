// What three main windows cost and what closing them gives back: the proportional set size (PSS)
// of the process tree (the application and the web engine's processes it started) with the
// first main window, with four, and once three are closed again. The application is the
// framework's own launch (BaseAppDelegate) on a fresh profile, its pages served by a local
// server on 127.0.0.1.
//
//   build/bench/WindowMemoryBenchmark
#include "LumivastStreamingAppKit/core/AnalyticsService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <unistd.h>

using namespace lumivast;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

class SilentAnalytics : public AnalyticsService {
public:
    void trackEvent(const QString&, const std::optional<AnalyticsProperties>&) override {}
    void trackScreen(const QString&, const std::optional<AnalyticsProperties>&) override {}
};

// The process and every descendant, by /proc.
QList<int> processTree(int root)
{
    QMultiHash<int, int> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        if (fields.size() > 1 && fields[0] != "Z")
            children.insert(fields[1].toInt(), pid);
    }
    QList<int> tree{root};
    for (qsizetype next = 0; next < tree.size(); ++next)
        tree += children.values(tree[next]);
    return tree;
}

double pssMiB()
{
    qint64 kib = 0;
    for (const int pid : processTree(int(::getpid()))) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kib += line.simplified().split(' ')[1].toLongLong();
        }
    }
    return double(kib) / 1024.0;
}

QList<std::shared_ptr<AppWindowControllerCoordinator>> mainWindows(AppCoordinator& app)
{
    QList<std::shared_ptr<AppWindowControllerCoordinator>> windows;
    for (const auto& child : app.childCoordinators()) {
        if (auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child))
            windows << main;
    }
    return windows;
}

bool allLoaded(AppCoordinator& app, qsizetype count)
{
    const auto windows = mainWindows(app);
    return windows.size() == count && std::all_of(windows.begin(), windows.end(), [](const auto& window) {
               const auto content = window->contentCoordinator();
               TransparentWKWebView* view = content ? content->currentWebView() : nullptr;
               return view && view->title() == QLatin1String("Home");
           });
}

// Lets the engine's processes and caches settle before a measurement.
void settle()
{
    runMainQueueFor(4000);
}

void openAndCloseThreeMainWindows(benchmark::State& state)
{
    QTemporaryDir profile;
    test::TestHttpServer site;
    site.setDefaultResponse({200, {{"Content-Type", "text/html"}},
                             "<html><head><title>Home</title></head><body><h1>Home</h1><p>A page.</p></body></html>"});
    qputenv("LUMIVAST_DEFAULT_SITE", site.url("/home").toUtf8());
    // Every outside host refuses at once: the window's first page waits for the remote flags.
    for (const char* variable : {"LUMIVAST_STATIC_PAGES_HOST", "LUMIVAST_WEB_HOST", "LUMIVAST_ANALYTICS_ENDPOINT",
                                 "LUMIVAST_API_BASE_URL", "LUMIVAST_GEOLOCATION_ENDPOINT", "LUMIVAST_SEARCH_SUGGESTION_HOST"})
        qputenv(variable, "http://127.0.0.1:9");
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, profile.filePath(variable).toUtf8());

    platform::UserDefaults defaults(profile.filePath("defaults.plist"));
    mainContainer().containerScope()->define<AnalyticsService>([](di::Resolver&) { return std::make_shared<SilentAnalytics>(); });
    BaseAppDelegate::Dependencies dependencies;
    dependencies.userDefaults = &defaults;
    dependencies.databasePath = profile.filePath("default.realm");
    dependencies.urlCacheDirectory = profile.filePath("URLCache");
    BaseAppDelegate delegate(std::move(dependencies));
    delegate.applicationWillFinishLaunching({QStringLiteral("ApplicationWillFinishLaunching"), nullptr, {}});
    delegate.applicationDidFinishLaunching({QStringLiteral("ApplicationDidFinishLaunching"), nullptr, {}});
    AppCoordinator& app = *delegate.appCoordinator();
    // A fresh profile: the onboarding first, then the main window.
    if (const auto onBoarding = firstCoordinatorOfType<OnBoardingWindowCoordinator>(app.childCoordinators())) {
        onBoarding->windowController->window()->findChild<QAbstractButton*>(QStringLiteral("getStartedButton"))->click();
    }
    if (!runMainQueueUntil([&] { return allLoaded(app, 1); }, 60'000)) {
        state.SkipWithError("the first main window did not load its page");
        delegate.releaseWindows();
        platform::deleteDueWidgets();
        return;
    }
    settle();
    const double before = pssMiB();

    double withFour = 0;
    double after = 0;
    for (auto _ : state) {
        for (int window = 0; window < 3; ++window)
            app.openNewWindow(WindowMode::newWindow);
        if (!runMainQueueUntil([&] { return allLoaded(app, 4); }, 60'000)) {
            state.SkipWithError("the new main windows did not load their pages");
            return;
        }
        const qsizetype processes = processTree(int(::getpid())).size();
        settle();
        withFour = pssMiB();

        for (const auto& window : mainWindows(app).mid(1))
            window->windowController->window()->close();
        runMainQueueUntil([&] { return processTree(int(::getpid())).size() < processes; }, 30'000);
        // Past the application's last release of freed memory after a window closes.
        runMainQueueFor(10'000);
        after = pssMiB();
    }
    state.counters["before_MiB"] = before;
    state.counters["with4_MiB"] = withFour;
    state.counters["after_MiB"] = after;
    state.counters["after_minus_before_MiB"] = after - before;

    delegate.applicationWillTerminate({QStringLiteral("ApplicationWillTerminate"), nullptr, {}});
    delegate.releaseWindows();
    platform::deleteDueWidgets();
}

// One round: the figures are of a whole program, not of a repeated call.
BENCHMARK(openAndCloseThreeMainWindows)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The web engine's sandbox refuses to run as root.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
