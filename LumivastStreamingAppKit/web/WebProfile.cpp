#include "LumivastStreamingAppKit/web/WebProfile.h"

#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"

#include "Quillet/QuilletController.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

namespace lumivast {

namespace {

QString folder(QStandardPaths::StandardLocation location, const QString& fallback, const QString& name)
{
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::homePath() + fallback;
    return base + QStringLiteral("/Lumivast/") + name;
}

} // namespace

QWebEngineProfile* applicationWebProfile()
{
    static QWebEngineProfile* const profile = [] {
        // A profile with a storage name keeps what it has on disk; the engine's default profile is
        // off the record, and a user would be signed out of every site at each start. It is never
        // deleted: pages may outlive any owner, and the engine ends it with itself.
        const QString storagePath =
            folder(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"), QStringLiteral("WebsiteData"));
        deleteSiteStorageLeftToGo(storagePath);
        auto* made = new QWebEngineProfile(QStringLiteral("Default"));
        // Before any page uses it: the engine reads the paths when the first page starts.
        made->setPersistentStoragePath(storagePath);
        made->setCachePath(folder(QStandardPaths::GenericCacheLocation, QStringLiteral("/.cache"), QStringLiteral("WebCache")));
        return made;
    }();
    return profile;
}

std::shared_ptr<WebsiteDataStore> applicationWebsiteDataStore()
{
    static const std::shared_ptr<WebsiteDataStore> store = std::make_shared<WebsiteDataStore>(applicationWebProfile());
    return store;
}

namespace {

QPointer<BrowserWebPage>& pageMadeAtStart()
{
    static QPointer<BrowserWebPage> page;
    return page;
}

} // namespace

void setWebEngineEnvironment()
{
    // The engine asks the graphics library for compressed textures this way; the same value.
    if (!qEnvironmentVariableIsSet("force_s3tc_enable"))
        qputenv("force_s3tc_enable", "true");
}

void startWebEngine()
{
    {
        const platform::startTrace::Span span("web engine start");
        applicationWebsiteDataStore();
    }
    const platform::startTrace::Span span("first page");
    auto* page = new BrowserWebPage(applicationWebProfile());
    // Asking for its history makes the engine create the page's contents, which starts its
    // renderer process; nothing is loaded.
    page->history()->count();
    pageMadeAtStart() = page;
    // A start whose first screen has no web page (the onboarding, a file in the player) lets
    // it go, as does quitting before it is taken: the engine ends with no page left.
    const auto letGo = [] { delete pageMadeAtStart().data(); };
    platform::afterFirstScreen(QCoreApplication::instance(), letGo);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, letGo);
}

BrowserWebPage* takePageMadeAtStart(QWebEngineProfile* profile)
{
    QPointer<BrowserWebPage>& made = pageMadeAtStart();
    if (!made || made->profile() != profile)
        return nullptr;
    return std::exchange(made, nullptr).data();
}

} // namespace lumivast
