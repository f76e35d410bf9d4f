#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>

namespace lumivast {

namespace {

// Cookies are the same cookie when the engine would replace one with the other.
bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b)
{
    return a.hasSameIdentifier(b);
}

void addCookie(QList<QNetworkCookie>& cookies, const QNetworkCookie& cookie)
{
    for (QNetworkCookie& known : cookies) {
        if (sameCookie(known, cookie)) {
            known = cookie;
            return;
        }
    }
    cookies << cookie;
}

struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// Left in a profile's storage folder by a removal of all data: the next start deletes the
// site storage before the engine opens it.
const char siteStorageToGo[] = "Site Storage To Delete";
const char siteStorageBeingDeleted[] = "Site Storage Being Deleted";

// What the engine keeps per site besides cookies and the HTTP cache, under the storage path.
const char* const siteStorageEntries[] = {"Local Storage", "Session Storage", "IndexedDB", "databases",
                                          "Service Worker", "File System", "shared_proto_db", "WebStorage",
                                          "blob_storage", "QuotaManager", "QuotaManager-journal"};

// Run in a page's own origin: the storage a script of the site can reach. It answers whether
// the local and the session storage are empty; the rest goes later, unanswered.
const char emptyPageStorage[] = R"((function () {
    var emptied = true;
    try { localStorage.clear(); emptied = emptied && localStorage.length === 0; } catch (e) { emptied = false; }
    try { sessionStorage.clear(); emptied = emptied && sessionStorage.length === 0; } catch (e) { emptied = false; }
    try {
        if (window.indexedDB && indexedDB.databases)
            indexedDB.databases().then(function (all) { all.forEach(function (d) { indexedDB.deleteDatabase(d.name); }); });
    } catch (e) {}
    try {
        if (window.caches)
            caches.keys().then(function (names) { names.forEach(function (name) { caches.delete(name); }); });
    } catch (e) {}
    return emptied;
})();)";

} // namespace

bool deleteSiteStorageLeftToGo(const QString& storagePath)
{
    if (storagePath.isEmpty())
        return false;
    const QDir folder(storagePath);
    // A site's storage can be large: it is moved aside at once and deleted off the main thread,
    // also when a deletion was cut short by the program's end.
    const QString aside = folder.filePath(QString::fromLatin1(siteStorageBeingDeleted));
    const bool leftToGo = folder.exists(QString::fromLatin1(siteStorageToGo));
    if (leftToGo) {
        const QString into = aside + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch());
        QDir().mkpath(into);
        for (const char* entry : siteStorageEntries) {
            const QString path = folder.filePath(QString::fromLatin1(entry));
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue;
            if (!QFile::rename(path, into + QLatin1Char('/') + QString::fromLatin1(entry))) {
                if (info.isDir() && !info.isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
        }
        QFile::remove(folder.filePath(QString::fromLatin1(siteStorageToGo)));
    }
    if (QFileInfo::exists(aside))
        platform::BackgroundQueue::async([aside] { QDir(aside).removeRecursively(); });
    return leftToGo;
}

QList<QNetworkCookie> storedCookies(const QString& databasePath)
{
    if (!QFileInfo::exists(databasePath))
        return {};
    sqlite3* opened = nullptr;
    // Read-only: the engine owns the file and may be writing it.
    const int result = sqlite3_open_v2(databasePath.toUtf8().constData(), &opened, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, DatabaseCloser> database(opened);
    if (result != SQLITE_OK)
        return {};
    sqlite3_busy_timeout(database.get(), 1000);
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), "SELECT host_key, name, path FROM cookies", -1, &prepared, nullptr) != SQLITE_OK)
        return {};
    const std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
    QList<QNetworkCookie> cookies;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        QNetworkCookie cookie(columnText(statement.get(), 1).toUtf8());
        cookie.setDomain(columnText(statement.get(), 0));
        cookie.setPath(columnText(statement.get(), 2));
        cookies << cookie;
    }
    return cookies;
}

struct WebsiteDataStore::Removal {
    QList<QNetworkCookie> waiting;
    std::function<void(bool confirmed)> completion;
    bool done = false;
};

QString websiteDataDisplayName(const QString& cookieDomain)
{
    QString host = cookieDomain;
    while (host.startsWith(QLatin1Char('.')))
        host.remove(0, 1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    host = host.toLower();
    return PublicSuffix::registrableDomain(host).value_or(host);
}

WebsiteDataStore::WebsiteDataStore(QWebEngineProfile* profile) : m_profile(profile)
{
    if (!m_profile)
        return;
    QWebEngineCookieStore* cookies = m_profile->cookieStore();
    connect(cookies, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        m_deleted.removeIf([&](const QNetworkCookie& deleted) { return sameCookie(deleted, cookie); });
        addCookie(m_cookies, cookie);
    });
    connect(cookies, &QWebEngineCookieStore::cookieRemoved, this, &WebsiteDataStore::cookieRemoved);
}

WebsiteDataStore::~WebsiteDataStore() = default;

QStringList WebsiteDataStore::allWebsiteDataTypes()
{
    return {QStringLiteral("cookies"), QStringLiteral("HTTP cache"), QStringLiteral("visited links"),
            QStringLiteral("site storage")};
}

void WebsiteDataStore::watchPage(QWebEnginePage* page)
{
    m_pages.removeAll(nullptr);
    if (page && !m_pages.contains(page))
        m_pages << page;
}

void WebsiteDataStore::clearSiteStorage(const QStringList& displayNames, std::function<void(bool emptied)> completion)
{
    emptyStorageOfPages([&](const QString& host) { return displayNames.contains(websiteDataDisplayName(host)); },
                        std::move(completion));
}

void WebsiteDataStore::clearAllSiteStorage(std::function<void(bool emptied)> completion)
{
    emptyStorageOfPages([](const QString&) { return true; }, std::move(completion));
}

void WebsiteDataStore::emptyStorageOfPages(const std::function<bool(const QString& host)>& chosen,
                                           std::function<void(bool emptied)> completion)
{
    struct Answers {
        int waiting = 0;
        bool emptied = true;
        bool asked = false;
        bool answered = false;
        std::function<void(bool)> completion;
        void finish()
        {
            // Pages were asked and none could answer: nothing says the storage is empty.
            const bool done = emptied && (!asked || answered);
            if (completion)
                platform::MainQueue::async([completion = std::exchange(completion, {}), done] { completion(done); });
        }
    };
    const auto answers = std::make_shared<Answers>();
    answers->completion = std::move(completion);
    m_pages.removeAll(nullptr);
    for (const QPointer<QWebEnginePage>& page : std::as_const(m_pages)) {
        const QString host = page->url().host();
        if (host.isEmpty() || !chosen(host))
            continue;
        ++answers->waiting;
        answers->asked = true;
        page->runJavaScript(QString::fromLatin1(emptyPageStorage), QWebEngineScript::ApplicationWorld,
                            [answers](const QVariant& emptied) {
                                // No answer at all: the page had no document to run it in (one
                                // loading or gone), so it holds nothing of its own; the site's
                                // storage is its origin's, emptied through a page that answered.
                                if (emptied.isValid()) {
                                    answers->emptied = answers->emptied && emptied.toBool();
                                    answers->answered = true;
                                }
                                if (--answers->waiting == 0)
                                    answers->finish();
                            });
    }
    if (answers->waiting == 0) {
        answers->finish();
        return;
    }
    // A page that goes, or hangs, before it answers has not said its storage is empty.
    QTimer::singleShot(answerTimeoutMs, this, [answers] {
        if (answers->waiting == 0)
            return;
        answers->emptied = false;
        answers->waiting = 0;
        answers->finish();
    });
}

void WebsiteDataStore::fetchDataRecords(std::function<void(std::vector<WebsiteDataRecord>)> completion)
{
    const QString database = m_profile && !m_profile->isOffTheRecord()
                                 ? QDir(m_profile->persistentStoragePath()).filePath(QStringLiteral("Cookies"))
                                 : QString();
    QPointer<WebsiteDataStore> self(this);
    platform::BackgroundQueue::async([self, database, completion = std::move(completion)] {
        const QList<QNetworkCookie> stored = database.isEmpty() ? QList<QNetworkCookie>() : storedCookies(database);
        platform::MainQueue::async([self, stored, completion] {
            if (!self)
                return;
            for (const QNetworkCookie& cookie : stored) {
                // The file keeps a deleted cookie until the engine writes it again.
                const bool deleted = std::any_of(self->m_deleted.cbegin(), self->m_deleted.cend(),
                                                 [&](const QNetworkCookie& gone) { return sameCookie(gone, cookie); });
                if (!deleted)
                    addCookie(self->m_cookies, cookie);
            }
            self->deliverRecords(completion);
        });
    });
}

void WebsiteDataStore::deliverRecords(const std::function<void(std::vector<WebsiteDataRecord>)>& completion) const
{
    std::map<QString, WebsiteDataRecord> byName;
    for (const QNetworkCookie& cookie : m_cookies) {
        const QString name = websiteDataDisplayName(cookie.domain());
        WebsiteDataRecord& record = byName[name];
        record.displayName = name;
        record.cookies << cookie;
    }
    std::vector<WebsiteDataRecord> records;
    for (auto& [name, record] : byName)
        records.push_back(std::move(record));
    if (completion)
        completion(records);
}

void WebsiteDataStore::removeData(const std::vector<WebsiteDataRecord>& records, std::function<void(bool confirmed)> completion)
{
    QList<QNetworkCookie> cookies;
    for (const WebsiteDataRecord& record : records)
        cookies << record.cookies;
    deleteCookies(cookies, CookieDeletion::each, std::move(completion));
}

void WebsiteDataStore::removeAllData(std::function<void(bool confirmed)> completion, std::function<void(bool emptied)> storageEmptied)
{
    clearAllSiteStorage(std::move(storageEmptied));
    if (m_profile && !m_profile->isOffTheRecord()) {
        QFile mark(QDir(m_profile->persistentStoragePath()).filePath(QString::fromLatin1(siteStorageToGo)));
        if (!mark.open(QIODevice::WriteOnly))
            platform::systemLog(QStringLiteral("[WK RECORDS] the site storage cannot be left to go: ") + mark.errorString());
    }
    if (m_profile)
        m_profile->clearAllVisitedLinks();
    deleteCookies(m_cookies, CookieDeletion::all, std::move(completion));
}

void WebsiteDataStore::deleteCookies(const QList<QNetworkCookie>& cookies, CookieDeletion deletion,
                                     std::function<void(bool confirmed)> completion)
{
    auto removal = std::make_shared<Removal>();
    removal->completion = std::move(completion);
    for (const QNetworkCookie& cookie : cookies) {
        const bool known = std::any_of(m_cookies.cbegin(), m_cookies.cend(), [&](const QNetworkCookie& held) {
            return sameCookie(held, cookie);
        });
        if (known)
            removal->waiting << cookie;
    }
    m_removals.push_back(removal);
    if (m_profile) {
        QWebEngineCookieStore* store = m_profile->cookieStore();
        if (deletion == CookieDeletion::all)
            store->deleteAllCookies(); // also those of no record, and it confirms each one it had
        else
            for (const QNetworkCookie& cookie : std::as_const(removal->waiting))
                store->deleteCookie(cookie);
    }
    if (removal->waiting.isEmpty() || !m_profile) {
        complete(removal);
        return;
    }
    // A deletion that the store never confirms does not hold the completion back for good.
    QTimer::singleShot(answerTimeoutMs, this, [this, removal] {
        if (!removal->done)
            platform::systemLog(QStringLiteral("[WK RECORDS] %1 cookie removals were not confirmed; their records stay")
                                    .arg(removal->waiting.size()));
        complete(removal);
    });
}

void WebsiteDataStore::complete(const std::shared_ptr<Removal>& removal)
{
    if (removal->done)
        return;
    removal->done = true;
    std::erase(m_removals, removal);
    // Only once no deletion waits: clearing the HTTP cache makes the engine replace the
    // profile's network context, and deletions not yet carried out by then are never carried
    // out nor confirmed (the cookies of a profile kept in memory vanish unannounced).
    if (m_profile && m_removals.empty())
        m_profile->clearHttpCache();
    if (removal->completion)
        platform::MainQueue::async([completion = removal->completion, confirmed = removal->waiting.isEmpty()] {
            completion(confirmed);
        });
}

void WebsiteDataStore::cookieRemoved(const QNetworkCookie& cookie)
{
    m_cookies.removeIf([&](const QNetworkCookie& held) { return sameCookie(held, cookie); });
    addCookie(m_deleted, cookie);
    const std::vector<std::shared_ptr<Removal>> removals = m_removals;
    for (const std::shared_ptr<Removal>& removal : removals) {
        removal->waiting.removeIf([&](const QNetworkCookie& waiting) { return sameCookie(waiting, cookie); });
        if (removal->waiting.isEmpty())
            complete(removal);
    }
}

} // namespace lumivast
