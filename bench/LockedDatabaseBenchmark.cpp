// How long the window waits while another program holds the channel database locked (a backup
// tool, an sqlite3 shell): the longest main-thread stall while a second process holds
// "default.realm" locked (BEGIN EXCLUSIVE) for 20 s, the window opens 10 pages one second apart
// (each tells the address bar its site, which looks the site's channel up) and the channel
// editor saves a new channel. The parts are the program's own: the channel database service,
// the window's site service and address bar service, and the channel editor page, with a
// StallProbe (a 5 ms timer) on the main thread.
//
//     build/bench/LockedDatabaseBenchmark            # prints the longest stall and when it was
//
// Also says whether the saved channel reached the file once the lock was gone. Exits 1 when the
// longest stall is 50 ms or more.
#include "AddressBarWindow.h"
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/persistence/SqliteDatabase.h"
#include "LumivastStreamingAppKit/platform/process/StallProbe.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QProcess>

#include <cstdio>

using namespace lumivast;

namespace {

constexpr int kLockSeconds = 20;
constexpr int kPages = 10;
constexpr double kLimitMs = 50.0;

// A second process that holds the file locked for `seconds`, as an sqlite3 shell would; started
// once it holds the lock. Python's sqlite3 module: no fork of this threaded process.
std::unique_ptr<QProcess> holdLocked(const QString& path, int seconds)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import sqlite3, sys, time\n"
                                   "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                   "db.execute('BEGIN EXCLUSIVE')\n"
                                   "print('locked', flush=True)\n"
                                   "time.sleep(float(sys.argv[2]))\n"
                                   "db.execute('COMMIT')\n"),
                    path, QString::number(seconds)});
    if (!process->waitForReadyRead(10000) || !process->readAll().startsWith("locked"))
        return nullptr;
    return process;
}

class Owner : public ChannelEditorControllerCoordinatorDelegate {
public:
    bool finished = false;
    void channelEditorDidCancel() override {}
    void channelEditorDidFinish() override { finished = true; }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The window as a returning user has it: 500 channels in the file, a long history.
    auto window = std::make_unique<bench::AddressBarWindow>();
    const QString path = window->folder.filePath("default.realm");

    auto container = std::make_shared<di::Container>([](const std::string&) {});
    container->containerScope()->define<FavIconDownloadService>([](di::Resolver&) -> std::shared_ptr<FavIconDownloadService> {
        return std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral()));
    });
    const std::shared_ptr<AppProperties> properties = PListBasedAppProperties::make("AppProperties");
    container->containerScope()->define<AppProperties>([properties](di::Resolver&) { return properties; });
    auto host = std::make_unique<QWidget>();
    host->resize(820, 640);
    auto* tabs = new platform::TabViewController(host.get());
    auto* layout = new QVBoxLayout(host.get());
    layout->addWidget(tabs);
    tabs->setTabViewItems({new QWidget});
    host->show();
    QCoreApplication::processEvents();

    Owner owner;
    auto factory = std::make_shared<LVChannelEditorControllerFactory>(
        tabs, window->persistence, platform::Property<ChannelEditorContext>(ChannelEditorContext::empty()), EditMode::off, false,
        container);
    auto editor = std::make_shared<ChannelEditorViewControllerCoordinator>(factory);
    editor->setDelegate(owner.weakReference());
    editor->start();
    tabs->setSelectedTabViewItemIndex(1);
    auto* page = qobject_cast<ChannelEditorViewController*>(editor->viewController());
    page->loadViewIfNeeded();
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();

    const std::unique_ptr<QProcess> holder = holdLocked(path, kLockSeconds);
    if (!holder) {
        std::fprintf(stderr, "could not lock %s from a second process\n", qPrintable(path));
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    qint64 longestAt = 0;
    platform::StallProbe probe([&](double lateness) {
        longest = lateness;
        longestAt = clock.elapsed();
    });
    probe.start();

    // The pages, one a second.
    for (int page = 0; page < kPages; ++page) {
        QTimer::singleShot(1000 * (page + 1), &app, [&window, page] {
            const auto url = *platform::Url::fromString(QString("https://www.channel%1.com/watch/%2").arg(page * 37 % 500).arg(page));
            window->siteService->setSelectedNavigation(Navigation::site(url), std::nullopt, window->siteService->activeTab());
        });
    }

    // Then a new channel typed into the editor (opened before the lock: making the page is no
    // work of the database) and saved, while the file is still locked.
    QTimer::singleShot(1000 * (kPages + 2), &app, [&] {
        page->siteNameTextField()->setText("Saved while locked");
        page->viewModel()->customName().setValue("Saved while locked");
        page->siteUrlTextField()->setText("https://locked.example/");
        page->viewModel()->customURL().setValue("https://locked.example/");
        page->saveButtonClicked();
    });

    // Until the lock is gone and the store had time to write.
    QTimer::singleShot(1000 * (kLockSeconds + 5), &app, &QCoreApplication::quit);
    app.exec();
    const double longestStall = longest;
    const qint64 stallAt = longestAt;

    holder->waitForFinished(10000);
    std::optional<qint64> stored;
    if (std::optional<SqliteDatabase> file = SqliteDatabase::open(path))
        stored = file->queryInteger(R"(SELECT count(*) FROM "RealmChannel" WHERE "name" = 'Saved while locked')");

    std::printf("longest main-thread stall while the file was locked for %d s, %d pages opened and a channel saved: "
                "%.1f ms (at %.1f s)\n",
                kLockSeconds, kPages, longestStall, double(stallAt) / 1000.0);
    std::printf("the channel saved during the lock is in the file afterwards: %s\n", stored.value_or(0) > 0 ? "yes" : "no");
    std::printf("the editor closed once it was stored: %s\n", owner.finished ? "yes" : "no");
    std::printf("limit %.0f ms: %s\n", kLimitMs, longestStall < kLimitMs ? "met" : "missed");

    editor.reset();
    host.reset();
    window.reset();
    return longestStall < kLimitMs ? 0 : 1;
}
