// What picture-in-picture holds in memory: a main window plays a film in a real web page; its
// content goes into a picture-in-picture window and back, as the application does it (a new
// window coordinator each time, the content lent to the window and given back). Figures are the
// proportional set size (PSS) of this process and its children (the web engine's processes),
// against the cost of one empty picture-in-picture window of the same size, shown in the same
// run. The first argument is the number of round trips; the second, when 1, makes the main
// window as large as the picture-in-picture window first (a control: the page is then never
// shown at a size it did not have before).
//
// The page's garbage is collected (JavaScript and DOM heaps, then the engine's memory pressure
// signal, through its debugging port) before `before` is read and once more after the last
// trips: the figures after the trips are read as the program leaves them, and once collected,
// which splits garbage the engine has not yet collected from what it keeps.
//
// Counters, in kB of the whole tree's PSS:
//   before          the main window showing the page (collected)
//   emptyWindow     what one empty picture-in-picture window adds: the margin
//   inPIP           while the page is in picture-in-picture, beyond `before`
//   after20         after 20 round trips, beyond `before`; after40 and after80 the same later
//                   on, which tell what each trip holds from what was filled once
//   collectedAfter80  after 80 trips and a collection, beyond `before`
// the same as held*: the anonymous and shared part of the PSS alone, without the libraries'
// file pages, whose share moves with every other process on the machine that maps them (on a
// busy machine by tens of MB within seconds); heldOverMargin*: by how much the held figure
// exceeds the margin (the target: 0 or less). Where the held growth lives:
//   rendererAnon*   the page's renderer process's anonymous memory
//   appAnon*        this process's (the application, the engine's browser side and its
//                   compositor, which runs in it)
//   appShared*      the shared memory this process maps, and sharedRegions* the count of the
//                   engine's shared memory regions it maps (those of the renderer's frames)
//   domNodes*       the page's DOM nodes, garbage not yet collected included
// and, as numbers, the top-level widgets and web pages before and after, which must match, and
// every widget and QWindow at each count of trips. Each figure is the lowest of a dozen readings
// over three seconds. The program runs as the tests do (support/TestProcess.h): offscreen
// unless another platform is set.
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"

#include "DevToolsSession.h"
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
#include <array>
#include <cctype>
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

// A process's proportional set size, in kB, in its three parts: anonymous memory and shared
// memory, which is what the process holds, and file pages (the libraries), whose share moves
// with every other process on the machine that maps the same files.
struct Pss {
    qint64 anonymous = 0;
    qint64 shared = 0;
    qint64 file = 0;

    qint64 held() const { return anonymous + shared; }
    qint64 total() const { return anonymous + shared + file; }
    Pss& operator+=(const Pss& other)
    {
        anonymous += other.anonymous;
        shared += other.shared;
        file += other.file;
        return *this;
    }
    Pss lowest(const Pss& other) const
    {
        return {std::min(anonymous, other.anonymous), std::min(shared, other.shared), std::min(file, other.file)};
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
        if (line.startsWith("Pss_Anon:"))
            pss.anonymous = kilobytesAfterColon(line);
        else if (line.startsWith("Pss_Shmem:"))
            pss.shared = kilobytesAfterColon(line);
        else if (line.startsWith("Pss_File:"))
            pss.file = kilobytesAfterColon(line);
    }
    return pss;
}

// The tree's memory by kind of process: this one (the application with the engine's browser side
// and its compositor, which runs in it), the page's renderer and the zygotes it was forked from.
enum class Role { application, renderer, zygote };
constexpr std::array roles{Role::application, Role::renderer, Role::zygote};
constexpr std::array<const char*, 3> roleNames{"application", "renderer", "zygote"};

bool isZygote(qint64 pid)
{
    QFile commandLine(QString("/proc/%1/cmdline").arg(pid));
    return commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains("--type=zygote");
}

// What a zygote forks keeps its command line: a renderer is told by its parent.
Role roleOf(qint64 pid, qint64 parent)
{
    if (pid == getpid())
        return Role::application;
    if (isZygote(parent))
        return Role::renderer;
    return Role::zygote;
}

struct TreePss {
    std::array<Pss, roles.size()> byRole;

    const Pss& operator[](Role role) const { return byRole[size_t(role)]; }
    Pss whole() const
    {
        Pss sum;
        for (const Pss& part : byRole)
            sum += part;
        return sum;
    }
    TreePss lowest(const TreePss& other) const
    {
        TreePss result;
        for (size_t i = 0; i < byRole.size(); ++i)
            result.byRole[i] = byRole[i].lowest(other.byRole[i]);
        return result;
    }
};

void addTree(qint64 pid, qint64 parent, TreePss& tree)
{
    tree.byRole[size_t(roleOf(pid, parent))] += pssOf(pid);
    for (qint64 child : childrenOf(pid))
        addTree(child, pid, tree);
}

// The engine's shared memory regions this process has mapped (its compositor keeps those of
// the renderer's frames).
int sharedRegionsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    return int(maps.readAll().count("/dev/shm/"));
}

TreePss treePss()
{
    TreePss tree;
    addTree(getpid(), getppid(), tree);
    return tree;
}

// The lowest of readings a quarter second apart, after a pause: what is held for good, not what
// the engine's processes take and give back from one moment to the next. This process first
// hands its free heap back to the system, so that the figure is what is held, not what the
// allocator keeps for later.
TreePss settledTreePss()
{
    runMainQueueFor(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    constexpr qint64 unread = std::numeric_limits<qint64>::max();
    TreePss lowest;
    lowest.byRole.fill(Pss{unread, unread, unread});
    for (int i = 0; i < 12; ++i) {
        lowest = lowest.lowest(treePss());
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
    // As large as the first picture-in-picture window of the content will be.
    const auto pipSizeFor = [](QSize contentSize) {
        const platform::Rect frame = firstPIPWindowFrame({double(contentSize.width()), double(contentSize.height())},
                                                         std::nullopt, platform::visibleFrame(*QGuiApplication::primaryScreen()));
        return QSize(qRound(frame.width), qRound(frame.height));
    };
    const bool sameSize = state.range(1) != 0;
    if (sameSize) {
        // The control: the main window has the picture-in-picture window's size, so that the page
        // is never shown at a size it did not have before.
        mainWindow.resize(pipSizeFor(content->contentViewController()->size()));
        runMainQueueUntil([&] { return content->contentViewController()->size() == mainWindow.size(); });
        leave(enter());
        runMainQueueUntil([&] { return content->contentViewController()->size() == mainWindow.size(); });
    }

    // Every figure compares with a page whose garbage was collected (below); those after the
    // trips are taken without collecting first, as the program runs, and once more after a
    // collection.
    bench::DevToolsSession devTools;
    if (!devTools.open(quint16(qEnvironmentVariableIntValue("LUMIVAST_BENCH_DEBUG_PORT")), server.url("/"))) {
        state.SkipWithError("the engine's debugging port does not answer");
        return;
    }
    // Garbage collection in the page's JavaScript and DOM heaps, then the memory pressure signal
    // by which the engine's processes give back their caches and free pages.
    const auto collectGarbage = [&] {
        devTools.call("HeapProfiler.collectGarbage");
        devTools.call("Memory.simulatePressureNotification", {{"level", "critical"}});
        runMainQueueFor(1000);
        devTools.call("HeapProfiler.collectGarbage");
    };
    const auto domNodes = [&] {
        const std::optional<QJsonObject> counters = devTools.call("Memory.getDOMCounters");
        return counters ? counters->value("nodes").toInt() : -1;
    };
    collectGarbage();
    const TreePss before = settledTreePss();
    const int topLevelBefore = int(QApplication::topLevelWidgets().size());
    const int pagesBefore = webPageCount();
    const int nodesBefore = domNodes();
    const int sharedRegionsBefore = sharedRegionsMapped();

    const QSize contentSize = content->contentViewController()->size();
    const QSize emptyWindowSize = pipSizeFor(contentSize);
    TreePss withEmptyWindow;
    {
        PIPWindowController empty;
        empty.window()->resize(emptyWindowSize);
        empty.showWindow();
        withEmptyWindow = settledTreePss();
        empty.close();
    }
    runMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Taken after 20 round trips (the figure the target is about), then after 40 and 80: what
    // grows with the trips is held per trip, what does not was filled once.
    struct Checkpoint {
        int trips;
        TreePss pss;
        int widgets;
        int windows;
        int nodes;
        int sharedRegions;
    };
    const auto checkpoint = [&](int trips) {
        return Checkpoint{trips, settledTreePss(), int(QApplication::allWidgets().size()),
                          int(QGuiApplication::allWindows().size()), domNodes(), sharedRegionsMapped()};
    };
    const int widgetsBefore = int(QApplication::allWidgets().size());
    const int windowsBefore = int(QGuiApplication::allWindows().size());
    TreePss inPIP;
    QList<Checkpoint> checkpoints;
    TreePss collected;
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
        collectGarbage();
        collected = settledTreePss();
    }
    const auto pssCounters = [&](const std::string& name, const TreePss& tree) {
        state.counters[name] = double(tree.whole().total() - before.whole().total());
        std::string held = "held" + name;
        held[4] = char(std::toupper(held[4]));
        state.counters[held] = double(tree.whole().held() - before.whole().held());
        state.counters["heldOverMargin" + held.substr(4)] = double(tree.whole().held() - withEmptyWindow.whole().held());
    };
    // Where the held part of a figure lives: the renderer's and this process's anonymous memory,
    // and the shared memory this process maps.
    const auto decomposition = [&](const std::string& suffix, const TreePss& tree) {
        state.counters["rendererAnon" + suffix] = double(tree[Role::renderer].anonymous - before[Role::renderer].anonymous);
        state.counters["appAnon" + suffix] = double(tree[Role::application].anonymous - before[Role::application].anonymous);
        state.counters["appShared" + suffix] = double(tree[Role::application].shared - before[Role::application].shared);
    };
    state.counters["before"] = double(before.whole().total());
    state.counters["heldBefore"] = double(before.whole().held());
    state.counters["emptyWindow"] = double(withEmptyWindow.whole().total() - before.whole().total());
    state.counters["heldEmptyWindow"] = double(withEmptyWindow.whole().held() - before.whole().held());
    pssCounters("inPIP", inPIP);
    for (const Checkpoint& at : checkpoints) {
        const std::string trips = std::to_string(at.trips);
        pssCounters("after" + trips, at.pss);
        decomposition("After" + trips, at.pss);
        state.counters["widgetsAfter" + trips] = at.widgets;
        state.counters["windowsAfter" + trips] = at.windows;
        state.counters["domNodesAfter" + trips] = at.nodes;
        state.counters["sharedRegionsAfter" + trips] = at.sharedRegions;
    }
    const std::string last = checkpoints.isEmpty() ? std::string() : std::to_string(checkpoints.last().trips);
    pssCounters("collectedAfter" + last, collected);
    decomposition("CollectedAfter" + last, collected);
    state.counters["domNodesBefore"] = nodesBefore;
    state.counters["domNodesCollectedAfter" + last] = domNodes();
    state.counters["sharedRegionsBefore"] = sharedRegionsBefore;
    state.counters["widgetsBefore"] = widgetsBefore;
    state.counters["windowsBefore"] = windowsBefore;
    if (pipWindowSize != emptyWindowSize)
        state.SkipWithError("the picture-in-picture window is not of the empty window's size");
    if (sameSize && contentSize != pipWindowSize)
        state.SkipWithError("the content is not of the picture-in-picture window's size");
    state.counters["contentWidth"] = contentSize.width();
    state.counters["contentHeight"] = contentSize.height();
    state.counters["windowWidth"] = pipWindowSize.width();
    state.counters["windowHeight"] = pipWindowSize.height();
    state.counters["topLevelBefore"] = topLevelBefore;
    state.counters["topLevelAfter"] = double(QApplication::topLevelWidgets().size());
    state.counters["pagesBefore"] = pagesBefore;
    state.counters["pagesAfter"] = webPageCount();
    state.SetLabel(sameSize ? "kB of PSS (process tree); content of the window's size"
                            : "kB of PSS (process tree)");
    mainContainer().containerScope()->define<PreferencesService>([](di::Resolver&) { return nullptr; });
}
BENCHMARK(pictureInPictureRoundTrips)->Args({80, 0})->Args({80, 1})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    prepareTestProcess(home);
    // Before the engine starts: the figures' garbage collections go through its debugging port.
    const quint16 debugPort = bench::freeLoopbackPort();
    qputenv("LUMIVAST_BENCH_DEBUG_PORT", QByteArray::number(debugPort));
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:" + QByteArray::number(debugPort));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
