#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/lifecycle/ApplicationRunner.h"
#include "LumivastStreamingAppKit/platform/desktop/SessionBus.h"
#include "LumivastStreamingAppKit/platform/process/FreedMemory.h"
#include "LumivastStreamingAppKit/platform/process/StallProbe.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/process/StartupWarmUp.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/web/WebProfile.h"
#include "LumivastStreamingAppKit/widgets/ApplicationStyle.h"
#include "Lumivast_Streaming/AppDelegate.h"

#include <QApplication>
#include <QScreen>

namespace {

// Once this start is the one that runs (a later start hands its request over before this).
void beforeLaunch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    lumivast::platform::warmUpFirstWindowInBackground(screen ? screen->devicePixelRatio() : 1.0);
    lumivast::RealmPersistenceService::openDatabaseAhead(lumivast::RealmPersistenceService::defaultDatabasePath());
    lumivast::startWebEngine();
}

} // namespace

int main(int argc, char** argv)
{
    lumivast::platform::startTrace::begin();
    lumivast::platform::keepFreedMemoryReturnable();
    // The web engine shares its GL contexts with the widgets; Qt asks for this before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumivast::platform::chooseQtPlatform();
    lumivast::platform::chooseSessionBus();
    lumivast::setWebEngineEnvironment();
    QApplication application(argc, argv);
    lumivast::applyApplicationLook();
    // Ties the windows to the installed desktop entry (name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivast-streaming"));
    // A returning user's settings are read while the web engine starts; a long history once the
    // first page is up.
    lumivast::platform::UserDefaults::loadStandardInBackground();
    lumivast::BaseSiteService::readStandardHistoryInBackground();
    lumivast::platform::startTrace::mark("application object made");
    lumivast::platform::startTrace::probeMainThreadStalls();
    lumivast::AppDelegate delegate;
    lumivast::platform::startTrace::mark("delegate made");
    return lumivast::ApplicationRunner::run(delegate, {QCoreApplication::arguments(), std::nullopt, beforeLaunch});
}
