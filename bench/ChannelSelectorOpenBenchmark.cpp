// What opening the channel selector costs the main thread, from the selector coordinator's
// start() to its window laid out over the main window: the window, the tab controller, the root
// with its toolbar, address bar, tab strip and suggestion list, the three pages, the veil, and
// the channels page holding all 500 channels of a real channel database (read on the main
// thread, as the page does), its visible tiles configured. Each open is closed again, outside the
// timing; the first open of the process (fonts, styles, first window) is reported on its own.
#include "AddressBarWindow.h"
#include "BenchSupport.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorContainerTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QThreadPool>

using namespace lumivast;

namespace {

// A main window showing a page, with the program's services for its selector: the channel
// database and, in the process-wide container where the selector finds them, what its
// suggestion list draws from.
struct MainWindowWithChannels : bench::SuggestionListWindow {
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    std::shared_ptr<platform::WindowController> mainController;

    MainWindowWithChannels()
    {
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        const auto scope = mainContainer().transientScope();
        scope->define<AppProperties>([this](di::Resolver&) { return appProperties; });
        scope->define<WebAutocompleteService>([this](di::Resolver&) { return webAutocomplete; });
        scope->define<TopDomainsService>([this](di::Resolver&) { return topDomains; });

        mainController = bench::showMainWindow();
        QCoreApplication::processEvents();
    }

    ~MainWindowWithChannels()
    {
        const auto scope = mainContainer().transientScope();
        scope->define<AppProperties>([](di::Resolver&) { return nullptr; });
        scope->define<WebAutocompleteService>([](di::Resolver&) { return nullptr; });
        scope->define<TopDomainsService>([](di::Resolver&) { return nullptr; });
    }

    std::shared_ptr<ChannelSelectorWindowControllerCoordinator> makeSelector() const
    {
        return std::make_shared<ChannelSelectorWindowControllerCoordinator>(std::make_shared<LVChannelSelectorWindowControllerFactory>(
            mainController, siteService, navigation, ChannelSelectorContext::channelSelector(), container));
    }
};

platform::CollectionView* channelGrid(const ChannelSelectorWindowControllerCoordinator& selector)
{
    const auto tabs = selector.rootTabCoordinator();
    const auto root = tabs ? tabs->rootCoordinator() : nullptr;
    const auto pages = root ? root->childCoordinator<ChannelSelectorTabViewControllerCoordinator>() : nullptr;
    const auto grid = pages ? pages->childCoordinator<ChannelSelectorViewControllerCoordinator>() : nullptr;
    ChannelSelectorViewController* controller = grid ? grid->channelSelectorViewController() : nullptr;
    return controller ? controller->channelSelectorCollectionView() : nullptr;
}

// Runs the main queue until the selector shows every channel and the add tile, then lays out
// what is still due; false when that does not happen within ten seconds.
bool untilLaidOut(const ChannelSelectorWindowControllerCoordinator& selector, int channels)
{
    QElapsedTimer deadline;
    deadline.start();
    platform::CollectionView* grid = nullptr;
    while (!(grid = channelGrid(selector)) || grid->numberOfItemsInSection(0) != channels + 1) {
        if (deadline.hasExpired(10000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    grid->layoutIfNeeded();
    return selector.selectorWindow() && selector.selectorWindow()->isVisible();
}

void close(std::shared_ptr<ChannelSelectorWindowControllerCoordinator>& selector)
{
    selector->stop();
    selector.reset();
    // The icons decoded meanwhile, the veil's fade and the deleted widgets.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void startToLaidOutSelectorWith500Channels(benchmark::State& state)
{
    MainWindowWithChannels window;
    const int channels = bench::AddressBarWindow::channels;

    QElapsedTimer timer;
    auto first = window.makeSelector();
    timer.start();
    first->start();
    if (!untilLaidOut(*first, channels)) {
        state.SkipWithError("the selector did not show its channels");
        return;
    }
    state.counters["firstOpenMs"] = double(timer.nsecsElapsed()) / 1e6;
    close(first);

    bench::OperationTimes times;
    for (auto _ : state) {
        auto selector = window.makeSelector();
        timer.start();
        selector->start();
        const bool laidOut = untilLaidOut(*selector, channels);
        times.add(state, timer.nsecsElapsed());
        if (!laidOut) {
            state.SkipWithError("the selector did not show its channels");
            break;
        }
        close(selector);
    }
    times.report(state);
    state.SetLabel("start() to the window laid out with 500 stored channels; target under 100 ms");
}
BENCHMARK(startToLaidOutSelectorWith500Channels)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks(argc, argv, {}, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}
