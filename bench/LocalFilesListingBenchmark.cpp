// How long the local files browser takes to list a large granted folder away from the main
// thread, and how much of the main thread a click that enters it costs until the list shows it.
// The folder is made up here: 10,000 entries, mostly videos, some folders, some other files.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"
#include "LumivastStreamingAppKit/library/FilesBrowserViewModel.h"
#include "LumivastStreamingAppKit/library/ModernFilesBrowserViewController.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/ForwardingLocalFilesService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <random>

using namespace lumivast;

namespace {

constexpr int kEntries = 10000;
constexpr unsigned kSeed = 65;

// Names of a few words, as films are named, with the suffixes a film folder holds.
bool makeFolder(const QString& path)
{
    static const char* const words[] = {"The", "Last", "Night", "summer", "Holiday", "Road", "river", "City", "day",
                                        "Éclair", "Zoo", "one", "Two", "Ocean", "light", "dark", "Après", "ÅSA"};
    static const char* const suffixes[] = {"mkv", "mp4", "MP4", "avi", "mov", "webm", "txt", "srt", "jpg", "m4v"};
    if (!QDir().mkpath(path))
        return false;
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> word(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> suffix(0, int(std::size(suffixes)) - 1);
    std::uniform_int_distribution<int> kind(0, 19);
    for (int i = 0; i < kEntries; ++i) {
        const QString name = QStringLiteral("%1 %2 %3 (%4)").arg(words[word(random)], words[word(random)], words[word(random)]).arg(i);
        if (kind(random) == 0) {
            if (!QDir().mkdir(path + '/' + name))
                return false;
            continue;
        }
        QFile file(path + '/' + name + '.' + suffixes[suffix(random)]);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

struct Setting {
    QTemporaryDir temporary;
    QString root = temporary.filePath("Films");
    platform::UserDefaults defaults{temporary.filePath("defaults.plist")};
    std::shared_ptr<BaseLocalFilesService> service;
    bool ready = false;

    Setting()
    {
        if (!makeFolder(root))
            return;
        service = std::make_shared<BaseLocalFilesService>(defaults, [this] {
            return QList<platform::Url>{platform::Url::fileUrl(root, true)};
        });
        platform::ScopedLogSink quiet(platform::ScopedLogSink::Channel::standardOutput, [](const QString&) {});
        service->addFolder();
        ready = service->bookmarkedFolders().size() == 1;
    }
};

Setting& setting()
{
    static Setting shared;
    return shared;
}

// Runs the main queue until the condition holds; false after a minute.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// From the question to the rows on the main thread: reading, sorting and icon names of 10,000
// entries on the background pool.
void listingAwayFromTheMainThread(benchmark::State& state)
{
    Setting& shared = setting();
    if (!shared.ready) {
        state.SkipWithError("the folder could not be made");
        return;
    }
    platform::ScopedLogSink quiet(platform::ScopedLogSink::Channel::standardOutput, [](const QString&) {});
    shared.service->setSelectedPath({platform::Url::fileUrl(shared.root, true)});
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::optional<qint64> elapsed;
        shared.service->listCurrentFolder([&](FolderListing listing) {
            elapsed = timer.nsecsElapsed();
            rows = listing.entries.size();
        });
        if (!waitFor([&] { return elapsed.has_value(); })) {
            state.SkipWithError("no listing");
            return;
        }
        state.SetIterationTime(double(*elapsed) / 1e9);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(listingAwayFromTheMainThread)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Forwards to the real service and times, on the main thread, the delivery of each listing: what
// the list does with the rows it gets (model reset, layout).
class TimedDeliveries : public test::ForwardingLocalFilesService {
public:
    using ForwardingLocalFilesService::ForwardingLocalFilesService;

    void listCurrentFolder(std::function<void(FolderListing)> completion) override
    {
        inner().listCurrentFolder([this, completion = std::move(completion)](FolderListing listing) {
            QElapsedTimer timer;
            timer.start();
            completion(std::move(listing));
            lastDeliveryNs = timer.nsecsElapsed();
            ++deliveries;
        });
    }

    qint64 lastDeliveryNs = 0;
    int deliveries = 0;
};

// A click on the granted folder at the top level until the list shows its 10,000 entries. The
// main thread's share is the click itself, the delivery of the rows and the first paint of the
// list; a 1 ms main-queue timer runs meanwhile, and its longest gap shows that the main thread
// was never held long.
void clickToReloadedList(benchmark::State& state)
{
    Setting& shared = setting();
    if (!shared.ready) {
        state.SkipWithError("the folder could not be made");
        return;
    }
    platform::ScopedLogSink quiet(platform::ScopedLogSink::Channel::standardOutput, [](const QString&) {});
    shared.service->setSelectedPath({});
    auto timed = std::make_shared<TimedDeliveries>(shared.service);
    platform::Property<EditMode> editMode(EditMode::off);
    const auto viewModel = FilesBrowserViewModel::make(timed, editMode);
    ModernFilesBrowserViewController list;
    list.resize(520, 500);
    list.setViewModel(viewModel);
    viewModel->setModernViewController(list.weakReference());
    list.show();
    if (!waitFor([&] { return list.model()->rowCount() == 2; })) {
        state.SkipWithError("no top level");
        return;
    }

    double worstMainThreadMs = 0;
    double worstGapMs = 0;
    qint64 timerFires = 0;
    qsizetype shownRows = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const int deliveriesBefore = timed->deliveries;

        QElapsedTimer clock;
        qint64 lastFire = 0;
        qint64 longestGap = 0;
        clock.start();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastFire);
            lastFire = now;
            ++timerFires;
        });
        ticker.start();

        QElapsedTimer click;
        click.start();
        viewModel->didSelectItem(0);
        const qint64 clickNs = click.nsecsElapsed();
        if (!waitFor([&] { return timed->deliveries > deliveriesBefore; })) {
            state.SkipWithError("no listing");
            return;
        }
        QElapsedTimer paint;
        paint.start();
        list.collectionView()->viewport()->repaint();
        const qint64 paintNs = paint.nsecsElapsed();
        ticker.stop();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        worstMainThreadMs = std::max(worstMainThreadMs, double(clickNs + timed->lastDeliveryNs + paintNs) / 1e6);
        worstGapMs = std::max(worstGapMs, double(longestGap) / 1e6);
        shownRows = list.model()->rowCount();

        // Back to the top level for the next round.
        shared.service->setSelectedPath({});
        if (!waitFor([&] { return list.model()->rowCount() == 2; })) {
            state.SkipWithError("no top level");
            return;
        }
    }
    state.counters["mainThreadMs"] = worstMainThreadMs;
    state.counters["longestTimerGapMs"] = worstGapMs;
    state.counters["timerFires"] = double(timerFires) / double(state.iterations());
    state.counters["rows"] = double(shownRows);
}
BENCHMARK(clickToReloadedList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runWidgetBenchmarks(argc, argv);
}
