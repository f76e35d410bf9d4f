// What picture-in-picture holds in memory: a main window plays a film in a real web page; its
// content goes into a picture-in-picture window and back, as the application does it (a new
// window coordinator each time, the content lent to the window and given back). Figures are the
// proportional set size (PSS) of this process and its children (the web engine's processes),
// against the cost of one empty picture-in-picture window of the same size, shown in the same
// run. The argument is the number of round trips.
//
// Counters, in kB of the whole tree's PSS:
//   before          the main window showing the page
//   emptyWindow     what one empty picture-in-picture window adds
//   inPIP           while the page is in picture-in-picture, beyond `before`
//   after20         after 20 round trips, beyond `before`; after40 and after80 the same later
//                   on, which tell what each trip holds from what was filled once
// the same four as held*: the anonymous and shared part of the PSS alone, without the
// libraries' file pages, whose share moves with every other process on the machine that maps
// them (on a busy machine by tens of MB within seconds); and, as numbers, the top-level widgets
// and web pages before and after, which must match, and every widget and QWindow at each count
// of trips. Each figure is the lowest of a dozen readings over three seconds.
// The program runs as the tests do (support/TestProcess.h): offscreen unless another platform
// is set.
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"
#include "LumivastStreamingAppKit/playback/PIPWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"
#include "LumivastStreamingAppKit/platform/WindowPlacement.h"
#include "LumivastStreamingAppKit/web/ContentViewerService.h"

#include "support/EventLoop.h"
#include "support/TestFilm.h"
#include "support/TestHttpServer.h"
#include "support/TestProcess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// ---- the process tree's memory

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint64 candidate = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QString("/proc/%1/stat").arg(candidate));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its closing bracket.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid)
            children.append(candidate);
    }
    return children;
}

// A process's proportional set size, in kB: all of it, and the part of anonymous and shared
// memory, which is what the process holds. The rest is file pages (the libraries), whose share
// moves with every other process on the machine that maps the same files.
struct Pss {
    qint64 total = 0;
    qint64 held = 0;

    Pss& operator+=(const Pss& other)
    {
        total += other.total;
        held += other.held;
        return *this;
    }
};

qint64 kilobytesAfterColon(const QByteArray& line)
{
    return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
}

Pss pssOf(qint64 pid)
{
    QFile rollup(QString("/proc/%1/smaps_rollup").arg(pid));
    Pss pss;
    if (!rollup.open(QIODevice::ReadOnly))
        return pss;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            pss.total = kilobytesAfterColon(line);
        else if (line.startsWith("Pss_Anon:") || line.startsWith("Pss_Shmem:"))
            pss.held += kilobytesAfterColon(line);
    }
    return pss;
}

Pss treePss(qint64 pid = getpid())
{
    Pss pss = pssOf(pid);
    for (qint64 child : childrenOf(pid))
        pss += treePss(child);
    return pss;
}

// The lowest of readings a quarter second apart, after a pause: what is held for good, not what
// the engine's processes take and give back from one moment to the next. This process first
// hands its free heap back to the system, so that the figure is what is held, not what the
// allocator keeps for later.
Pss settledTreePss()
{
    runMainQueueFor(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    Pss lowest{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int i = 0; i < 12; ++i) {
        const Pss reading = treePss();
        lowest.total = std::min(lowest.total, reading.total);
        lowest.held = std::min(lowest.held, reading.held);
        runMainQueueFor(250);
    }
    return lowest;
}

int webPageCount()
{
    QSet<QWebEnginePage*> pages;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* view = qobject_cast<QWebEngineView*>(widget); view && view->page())
            pages.insert(view->page());
    }
    return int(pages.size());
}

// ---- a main window's content with its services, as picture-in-picture borrows it

class FilmContent : public PIPWindowContent {
public:
    FilmContent(QWebEngineProfile& profile, const QString& url, const std::shared_ptr<di::Resolver>& resolver)
        : m_pip(std::make_shared<BasePIPService>(resolver))
    {
        m_view = new QWidget;
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* web = new QWebEngineView(m_view);
        web->setPage(new QWebEnginePage(&profile, web));
        layout->addWidget(web);
        m_view->resize(480, 270);
        web->load(QUrl(url));
    }
    ~FilmContent() override { delete m_view; }

    QWidget* contentViewController() const override { return m_view; }
    std::shared_ptr<PIPService> pipService() const override { return m_pip; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override { return m_settings; }
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_viewer; }
    std::shared_ptr<SiteService> siteService() const override { return nullptr; }
    std::shared_ptr<NavigationService> navigationService() const override { return nullptr; }

private:
    QWidget* m_view;
    std::shared_ptr<BasePIPService> m_pip;
    std::shared_ptr<BaseContentSettingService> m_settings = std::make_shared<BaseContentSettingService>();
    std::shared_ptr<BaseContentViewService> m_viewer = std::make_shared<BaseContentViewService>();
};

const QByteArray autoplayingFilmPage = R"html(<html><head><title>Film</title></head><body style="margin:0;background:#000">
<video id="v" muted loop autoplay width="480" height="270" src="/film.webm"></video></body></html>)html";

void pictureInPictureRoundTrips(benchmark::State& state)
{
    TestHttpServer server;
    const QByteArray film = filmBytes();
    if (film.isEmpty()) {
        state.SkipWithError("ffmpeg made no film");
        return;
    }
    server.setHandler([film](const RecordedRequest& request) {
        if (request.path == "/film.webm")
            return filmResponse(request, film);
        return CannedResponse{200, {{"Content-Type", "text/html"}}, autoplayingFilmPage};
    });

    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    Dispatcher dispatcher;
    auto preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    auto manager = std::make_shared<BasePIPWindowManagerService>(preferences);
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    container->containerScope()->define<PIPWindowManagerService>([manager](di::Resolver&) { return manager; });
    // Picture-in-picture windows read their preferences from the process's container.
    mainContainer().containerScope()->define<PreferencesService>([preferences](di::Resolver&) { return preferences; });

    QWebEngineProfile profile;
    QWidget mainWindow;
    auto* mainLayout = new QVBoxLayout(&mainWindow);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    auto content = std::make_shared<FilmContent>(profile, server.url("/watch"), container);
    const auto giveBack = [&] {
        mainLayout->addWidget(content->contentViewController());
        content->contentViewController()->show();
    };
    giveBack();
    mainWindow.resize(480, 270);
    mainWindow.show();
    // Until the film has played a while, and the engine has settled after its start.
    auto* view = content->contentViewController()->findChild<QWebEngineView*>();
    const auto playedFor = [&](double seconds) {
        auto played = std::make_shared<double>(0);
        view->page()->runJavaScript("document.getElementById('v') ? document.getElementById('v').currentTime : 0",
                                    [played](const QVariant& time) { *played = time.toDouble(); });
        runMainQueueFor(200);
        return *played > seconds;
    };
    if (!runMainQueueUntil([&] { return playedFor(1.0); }, 60000)) {
        state.SkipWithError("the film does not play");
        return;
    }
    runMainQueueFor(5000);

    const Pss before = settledTreePss();
    const int topLevelBefore = int(QApplication::topLevelWidgets().size());
    const int pagesBefore = webPageCount();

    // As large as the first picture-in-picture window of the content will be.
    const QSize contentSize = content->contentViewController()->size();
    const platform::Rect firstFrame = firstPIPWindowFrame({double(contentSize.width()), double(contentSize.height())},
                                                          std::nullopt, platform::visibleFrame(*QGuiApplication::primaryScreen()));
    const QSize emptyWindowSize(qRound(firstFrame.width), qRound(firstFrame.height));
    Pss withEmptyWindow;
    {
        PIPWindowController empty;
        empty.window()->resize(emptyWindowSize);
        empty.showWindow();
        withEmptyWindow = settledTreePss();
        empty.close();
    }
    runMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto enter = [&] {
        auto coordinator = std::make_shared<PIPWindowControllerCoordinator>(
            std::make_shared<LVPIPWindowCoordinatorFactory>(content), container);
        coordinator->start();
        runMainQueueUntil([&] {
            QWidget* window = coordinator->windowController ? coordinator->windowController->window() : nullptr;
            return window && window->isVisible();
        });
        return coordinator;
    };
    const auto leave = [&](const std::shared_ptr<PIPWindowControllerCoordinator>& coordinator) {
        coordinator->stop();
        giveBack();
        runMainQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Taken after 20 round trips (the figure the target is about), then after 40 and 80: what
    // grows with the trips is held per trip, what does not was filled once.
    struct Checkpoint {
        int trips;
        Pss pss;
        int widgets;
        int windows;
    };
    const auto checkpoint = [](int trips) {
        return Checkpoint{trips, settledTreePss(), int(QApplication::allWidgets().size()),
                          int(QGuiApplication::allWindows().size())};
    };
    const int widgetsBefore = int(QApplication::allWidgets().size());
    const int windowsBefore = int(QGuiApplication::allWindows().size());
    Pss inPIP;
    QList<Checkpoint> checkpoints;
    QSize pipWindowSize;
    for (auto _ : state) {
        const auto first = enter();
        inPIP = settledTreePss();
        pipWindowSize = first->windowController->window()->size();
        leave(first);
        for (int trip = 2; trip <= int(state.range(0)); ++trip) {
            leave(enter());
            if (const int twenties = trip / 20; trip % 20 == 0 && (twenties & (twenties - 1)) == 0)
                checkpoints.append(checkpoint(trip));
        }
    }
    state.counters["before"] = double(before.total);
    state.counters["emptyWindow"] = double(withEmptyWindow.total - before.total);
    state.counters["inPIP"] = double(inPIP.total - before.total);
    state.counters["heldBefore"] = double(before.held);
    state.counters["heldEmptyWindow"] = double(withEmptyWindow.held - before.held);
    state.counters["heldInPIP"] = double(inPIP.held - before.held);
    for (const Checkpoint& at : checkpoints) {
        const std::string trips = std::to_string(at.trips);
        state.counters["after" + trips] = double(at.pss.total - before.total);
        state.counters["heldAfter" + trips] = double(at.pss.held - before.held);
        state.counters["widgetsAfter" + trips] = at.widgets;
        state.counters["windowsAfter" + trips] = at.windows;
    }
    state.counters["widgetsBefore"] = widgetsBefore;
    state.counters["windowsBefore"] = windowsBefore;
    if (pipWindowSize != emptyWindowSize)
        state.SkipWithError("the picture-in-picture window is not of the empty window's size");
    state.counters["windowWidth"] = pipWindowSize.width();
    state.counters["windowHeight"] = pipWindowSize.height();
    state.counters["topLevelBefore"] = topLevelBefore;
    state.counters["topLevelAfter"] = double(QApplication::topLevelWidgets().size());
    state.counters["pagesBefore"] = pagesBefore;
    state.counters["pagesAfter"] = webPageCount();
    state.SetLabel("kB of PSS (process tree)");
    mainContainer().containerScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; });
}
BENCHMARK(pictureInPictureRoundTrips)->Arg(80)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    prepareTestProcess(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
