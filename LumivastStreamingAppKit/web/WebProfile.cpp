#include "LumivastStreamingAppKit/web/WebProfile.h"

#include "LumivastStreamingAppKit/platform/StartTrace.h"
#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"

#include <QDir>
#include <QStandardPaths>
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

void startWebEngine()
{
    const platform::startTrace::Span span("web engine start");
    WebsiteDataStore::defaultDataStore();
}

} // namespace lumivast
