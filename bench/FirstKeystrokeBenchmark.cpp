// How long a returning user waits, after a start, for the first key typed into the channel
// selector's address field to show its suggestions: from the key to the first row of the list
// painted. The first key of a process (cold: the list's first rows, their fonts, icons and
// styles) is what the user meets once per start; the same key typed again later is reported
// apart.
//
// Each cold key needs a process of its own. Without arguments the program writes a profile once
// (10,000 visits and 500 channels with icons, as AddressBarWindow.h makes them) and then starts
// itself on it for every measured start: the stores are read from those files as the program
// reads them, the channel selector opens over a main window, and one key is typed with QTest.
//
//     taskset -c 2-7 build/bench/FirstKeystrokeBenchmark                   # letters s, c, n; 3 starts each
//     taskset -c 2-7 build/bench/FirstKeystrokeBenchmark --letters c --starts 9
//
// A long-used profile, 100,000 visits and 2,000 channels, is written by giving its counts (any
// other counts work the same way; the defaults are 10,000 and 500):
//
//     taskset -c 2-7 build/bench/FirstKeystrokeBenchmark --visits 100000 --channels 2000 --starts 9
//
// "c" is the profile's worst letter: it starts every channel's name ("Channel <i>"), so the key
// makes a row for every channel.
#include "AddressBarWindow.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionItem.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace lumivast;

namespace {

constexpr int laterKeys = 10;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool runUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    QElapsedTimer deadline;
    deadline.start();
    while (!condition()) {
        if (deadline.hasExpired(milliseconds))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Writes the profile into a folder that outlives the process and prints the folder.
int writeProfile(int visits, int channels)
{
    bench::AddressBarWindow window(visits, channels);
    window.folder.setAutoRemove(false);
    std::printf("%s\n", qPrintable(window.folder.path()));
    return 0;
}

// Notes the first paint of a suggestion row since the last reset.
class RowPaints : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<AutoSuggestionItem*>(watched))
            painted = true;
        return false;
    }
};

// What the program's container holds for the selector and its list, the stores on the
// profile's files, read now.
struct ReturningUser {
    QString folder;
    platform::UserDefaults defaults{folder + "/defaults.plist"};
    std::shared_ptr<RealmPersistenceService> persistence = std::make_shared<RealmPersistenceService>(folder + "/default.realm");
    std::shared_ptr<BaseSiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, sharedMainContainer());
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    std::shared_ptr<platform::WindowController> mainController;

    explicit ReturningUser(QString profile) : folder(std::move(profile))
    {
        const auto scope = mainContainer().containerScope();
        scope->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        scope->define<FeatureFlagsService>([](di::Resolver&) -> std::shared_ptr<FeatureFlagsService> {
            return std::make_shared<BaseFeatureFlagsService>(QStringLiteral("featureFlags"), platform::Bundle::main());
        });
        scope->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
            return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
        });
        scope->define<AppProperties>(
            [](di::Resolver&) -> std::shared_ptr<AppProperties> { return PListBasedAppProperties::make(QStringLiteral("AppProperties")); });
        scope->define<WebAutocompleteService>([](di::Resolver&) -> std::shared_ptr<WebAutocompleteService> {
            return std::make_shared<GoogleChromeWebAutocompleteService>(GoogleChromeWebAutocompleteService::standardUrlFormat(),
                                                                        api::UrlSession::ephemeral());
        });
        // As at the program's start: the packaged list, loaded in the background long before a key.
        std::shared_ptr<TopDomainsService> topDomains;
        BaseTopDomainsService::Made made = BaseTopDomainsService::make(QStringLiteral("TopDomains.csv"));
        if (const auto* service = std::get_if<std::shared_ptr<BaseTopDomainsService>>(&made)) {
            runUntil([service] { return (*service)->isLoaded(); });
            topDomains = *service;
        }
        scope->define<TopDomainsService>([topDomains](di::Resolver&) { return topDomains; });

        mainController = bench::showMainWindow();
        QWidget* window = mainController->window();
        runUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    }
};

void runFor(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!elapsed.hasExpired(milliseconds))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Keystroke {
    double handled = 0.0; // ms until the field, the bar and the list's model had the key
    double painted = 0.0; // ms until the first row was painted
    size_t rows = 0;
};

// Types `letter` into the empty field; the time until the first row is painted.
std::optional<Keystroke> typeOneKey(QLineEdit* field, const AutoSuggestionViewController& list, RowPaints& paints, char letter)
{
    paints.painted = false;
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(field, letter);
    Keystroke keystroke;
    keystroke.handled = double(timer.nsecsElapsed()) / 1e6;
    while (!paints.painted) {
        if (timer.hasExpired(10000))
            return std::nullopt;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    keystroke.painted = double(timer.nsecsElapsed()) / 1e6;
    for (const auto& section : list.rows())
        keystroke.rows += section.size();
    return keystroke;
}

// One start on the profile: opens the selector, types the letter (cold), then empties the field
// and types it again `laterKeys` times. Prints one line per keystroke for the parent.
int typeAfterStart(const QString& profile, char letter)
{
    ReturningUser user(profile);
    auto selector = std::make_shared<ChannelSelectorWindowControllerCoordinator>(std::make_shared<LVChannelSelectorWindowControllerFactory>(
        user.mainController, user.siteService, user.navigation, ChannelSelectorContext::channelSelector(), sharedMainContainer()));
    selector->start();
    const auto root = [&] { return selector->rootTabCoordinator() ? selector->rootTabCoordinator()->rootCoordinator() : nullptr; };
    const auto field = [&]() -> QLineEdit* {
        const auto bar = root() ? root()->childCoordinator<AddressBarViewControllerCoordinator>() : nullptr;
        return bar && bar->addressBarViewController() ? bar->addressBarViewController()->addressBarTextField() : nullptr;
    };
    const auto list = [&]() -> AutoSuggestionViewController* {
        const auto suggestions = root() ? root()->childCoordinator<AutoSuggestionViewControllerCoordinator>() : nullptr;
        return suggestions ? suggestions->autoSuggestionViewController() : nullptr;
    };
    if (!runUntil([&] { return selector->selectorWindow() && selector->selectorWindow()->isVisible() && field() && field()->hasFocus() && list(); })) {
        std::fprintf(stderr, "the selector did not open with its address field focused\n");
        return 1;
    }
    // What the selector still does once it shows (its channel tiles' icons) is over before a
    // user's first key.
    runFor(500);

    RowPaints paints;
    QCoreApplication::instance()->installEventFilter(&paints);
    const QWidget* suggestions = root()->rootViewController()->autoSuggestionContainverView();
    for (int key = 0; key <= laterKeys; ++key) {
        const std::optional<Keystroke> keystroke = typeOneKey(field(), *list(), paints, letter);
        if (!keystroke) {
            std::fprintf(stderr, "no suggestion row was painted after the key\n");
            return 1;
        }
        std::printf("%s %c handled %.3f painted %.3f rows %zu\n", key == 0 ? "cold" : "later", letter, keystroke->handled,
                    keystroke->painted, keystroke->rows);
        std::fflush(stdout);
        QTest::keyClick(field(), Qt::Key_Backspace);
        if (!runUntil([&] { return !suggestions->isVisible(); })) {
            std::fprintf(stderr, "the list stayed after the field was emptied\n");
            return 1;
        }
        runFor(100);
    }
    QCoreApplication::instance()->removeEventFilter(&paints);
    selector->stop();
    return 0;
}

QString runSelf(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(QCoreApplication::applicationFilePath()), qPrintable(arguments.join(' ')));
        std::exit(1);
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int measure(const QString& letters, int starts, int visits, int channels)
{
    const QString profile =
        runSelf({QStringLiteral("--write-profile"), QString::number(visits), QString::number(channels)}).trimmed();
    std::map<QChar, std::vector<double>> cold;
    std::map<QChar, std::vector<double>> coldHandled;
    std::map<QChar, std::vector<double>> later;
    std::map<QChar, size_t> rows;
    static const QRegularExpression line(QStringLiteral(R"(^(cold|later) (\S) handled (\S+) painted (\S+) rows (\d+)$)"));
    for (int start = 1; start <= starts; ++start) {
        for (const QChar letter : letters) {
            const QString output = runSelf({QStringLiteral("--type"), QString(letter), profile});
            for (const QString& text : output.split(u'\n', Qt::SkipEmptyParts)) {
                const QRegularExpressionMatch match = line.match(text);
                if (!match.hasMatch())
                    continue;
                const double painted = match.captured(4).toDouble();
                rows[letter] = match.captured(5).toULongLong();
                if (match.captured(1) == QLatin1String("cold")) {
                    cold[letter].push_back(painted);
                    coldHandled[letter].push_back(match.captured(3).toDouble());
                    std::printf("start %d, letter %c: first key %7.2f ms to the first row painted (%.2f ms in the key's "
                                "handling), %zu rows\n",
                                start, letter.toLatin1(), painted, match.captured(3).toDouble(), rows[letter]);
                } else {
                    later[letter].push_back(painted);
                }
            }
            std::fflush(stdout);
        }
    }
    QDir(profile).removeRecursively();

    std::printf("\nkey to the first suggestion row painted; %d visits, %d channels; target under 16 ms\n", visits, channels);
    for (const QChar letter : letters) {
        const std::vector<double>& first = cold[letter];
        const std::vector<double>& next = later[letter];
        std::printf("letter %c (%zu rows): first key median %.2f ms, worst %.2f ms (handling median %.2f ms); "
                    "later keys median %.2f ms, worst %.2f ms (%zu keys)\n",
                    letter.toLatin1(), rows[letter], median(first), first.empty() ? 0.0 : *std::max_element(first.begin(), first.end()),
                    median(coldHandled[letter]), median(next), next.empty() ? 0.0 : *std::max_element(next.begin(), next.end()),
                    next.size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing leaves the machine: every outside host the selector's pages might ask refuses at once.
    for (const char* variable : {"LUMIVAST_SEARCH_SUGGESTION_HOST", "LUMIVAST_CATALOGUE_URL", "LUMIVAST_CATALOGUE_DETAIL_URL",
                                 "LUMIVAST_CATALOGUE_IMAGE_URL", "LUMIVAST_API_BASE_URL", "LUMIVAST_STATIC_PAGES_HOST",
                                 "LUMIVAST_WEB_HOST", "LUMIVAST_GEOLOCATION_ENDPOINT", "LUMIVAST_ANALYTICS_ENDPOINT"}) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, "http://127.0.0.1:9");
    }
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--write-profile") && arguments.size() == 3)
        return writeProfile(arguments[1].toInt(), arguments[2].toInt());
    if (arguments.value(0) == QLatin1String("--type") && arguments.size() == 3 && arguments[1].size() == 1)
        return typeAfterStart(arguments[2], arguments[1][0].toLatin1());

    QString letters = QStringLiteral("scn");
    int starts = 3;
    int visits = bench::AddressBarWindow::visits;
    int channels = bench::AddressBarWindow::channels;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--letters"))
            letters = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--starts"))
            starts = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--visits"))
            visits = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--channels"))
            channels = arguments[i + 1].toInt();
    }
    return measure(letters, std::max(starts, 1), std::max(visits, 0), std::max(channels, 0));
}
