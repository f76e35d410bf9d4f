#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;
class QWebEngineProfile;

namespace lumivast {

// What a web profile stores for one site: its cookies, grouped under the registrable domain
// of their domain (the host itself when it has none, as for an IP address).
struct WebsiteDataRecord {
    QString displayName;
    QList<QNetworkCookie> cookies;
};

// The website data of one web profile, as the cache cleaner removes it. The engine lists
// nothing per site but cookies: a site's record holds its cookies, and every removal also
// clears the profile's HTTP cache, which all sites share.
//
// The cookies are those the profile's cookie store announced since the store was made, and
// those the profile keeps on disk from earlier runs (its "Cookies" database, read off the main
// thread at each fetch; the engine announces those to nobody). Deletions go through the
// cookie store. Completions run on the main queue. Main thread only.
//
// A site's storage (local and session storage, IndexedDB, cache storage) has no call in the
// engine: the watched pages of a cleared site empty their own, and clearing all data leaves the
// storage folders of every site to be deleted at the next start, before the engine opens them.
class WebsiteDataStore : public QObject {
    Q_OBJECT
public:
    explicit WebsiteDataStore(QWebEngineProfile* profile);
    ~WebsiteDataStore() override;

    // The kinds of data a removal touches: "cookies", "HTTP cache", "visited links", "site storage".
    static QStringList allWebsiteDataTypes();

    // How long a page may take to say that it emptied its storage, and the cookie store to
    // confirm a deletion.
    static constexpr int answerTimeoutMs = 5000;

    // A page of this store's profile, whose storage is emptied when its site is cleared; the
    // store forgets it when it goes.
    void watchPage(QWebEnginePage* page);
    // Empties the storage of the watched pages whose site (its display name, as a record's) is
    // one of these, and tells whether every one of them said it did (true when none is
    // watched), on the main queue.
    void clearSiteStorage(const QStringList& displayNames, std::function<void(bool emptied)> completion = {});
    // Empties the storage of every watched page, and tells as clearSiteStorage() does.
    void clearAllSiteStorage(std::function<void(bool emptied)> completion = {});

    // The records, ordered by display name.
    void fetchDataRecords(std::function<void(std::vector<WebsiteDataRecord>)> completion);
    // Deletes the records' cookies, then the HTTP cache; completes once the cookie store has
    // confirmed every deletion, or after answerTimeoutMs with `confirmed` false: a cookie whose
    // deletion was not confirmed stays in the records.
    void removeData(const std::vector<WebsiteDataRecord>& records, std::function<void(bool confirmed)> completion);
    // Deletes every cookie, the HTTP cache and the visited links, empties the storage of every
    // watched page and leaves every site's storage on disk to go at the next start; completes
    // as removeData() does. `storageEmptied` hears whether every watched page said it emptied
    // its storage.
    void removeAllData(std::function<void(bool confirmed)> completion, std::function<void(bool emptied)> storageEmptied = {});

    QWebEngineProfile* profile() const { return m_profile; }

private:
    struct Removal;
    void cookieRemoved(const QNetworkCookie& cookie);
    void deliverRecords(const std::function<void(std::vector<WebsiteDataRecord>)>& completion) const;
    enum class CookieDeletion { each, all };
    void deleteCookies(const QList<QNetworkCookie>& cookies, CookieDeletion deletion, std::function<void(bool confirmed)> completion);
    void complete(const std::shared_ptr<Removal>& removal);

    // Outlives the store: the application's profile lives as long as the engine, a test's as
    // long as the test.
    QWebEngineProfile* m_profile;
    QList<QNetworkCookie> m_cookies;
    QList<QNetworkCookie> m_deleted;
    void emptyStorageOfPages(const std::function<bool(const QString& host)>& chosen, std::function<void(bool emptied)> completion);

    std::vector<std::shared_ptr<Removal>> m_removals;
    QList<QPointer<QWebEnginePage>> m_pages;
};

// The display name of the record that holds a cookie of this domain, or the data of a page of
// this host: the registrable domain, else (an IP address, "localhost") the host itself, in
// lower case and without the brackets of an IPv6 address.
QString websiteDataDisplayName(const QString& cookieDomain);

// The cookies (name, domain, path) in a web profile's cookie database, opened read-only; none
// when the file is missing or unreadable.
QList<QNetworkCookie> storedCookies(const QString& databasePath);

// Deletes the site storage under a profile's storage path when a removal of all data left it
// to go, and says whether it did; nothing else in the folder is touched. Call it before the
// engine opens the path: the storage is moved aside at once, and deleted off the main thread.
bool deleteSiteStorageLeftToGo(const QString& storagePath);

} // namespace lumivast
