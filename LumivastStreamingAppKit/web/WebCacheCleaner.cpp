/*
 * Clears cookies, open pages' storage and media-key files, for one site or for all of them. A site
 * is turned into a list of domain names, and that same list picks its cookie records, its open
 * pages and its media-key entries. Both clearing methods fetch the records first, then start a
 * cookie removal and a storage removal whose answers meet in one shared SiteClearing. The second
 * answer builds the failure text; for a single site the media keys are then deleted on a
 * background queue before the caller hears anything.
 */
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/web/WebProfile.h"
#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lumivast {

namespace {

constexpr double completionDelay = 1.0;

void completeLater(const WebCacheCleaner::Completion& completion, const ClearingFailure& failure = std::nullopt)
{
    // Both arguments are captured by copy, because the references are gone when the delay ends. An
    // empty completion is accepted and skipped.
    platform::MainQueue::asyncAfter(completionDelay, [completion, failure] {
        if (completion)
            completion(failure);
    });
}

QString describe(const QStringList& list)
{
    return QLatin1Char('[') + list.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::optional<QStringList> entryNames(const QString& folder)
{
    // A folder that cannot be listed gives nullopt and an empty one gives an empty list; the log
    // tells them apart as "none" and "[]".
    const QDir directory(folder);
    if (!directory.exists() || !directory.isReadable())
        return std::nullopt;
    // Hidden and System bring in dot files and dangling links. Without NoDotAndDotDot the caller
    // would get "." and ".." as entries, and deleting those would take the folder itself and its
    // parent.
    return directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void removeEntry(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder has to be told apart: only the link is removed,
    // and the folder it points to keeps its contents.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool isLabelCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == QLatin1Char('-');
}

} // namespace

QStringList mediaKeyDomains(const SiteIdentifier& site)
{
    if (!site.isCustom()) {
        static const QVariantMap fixedLists =
            platform::Bundle::main().propertyList(QStringLiteral("SiteDataDomains")).value_or(QVariant()).toMap();
        const QVariant fixed = fixedLists.value(site.rawValue());
        // A site that is listed with an empty list gets that empty list; only a site missing from
        // the property list goes on to its URL.
        if (fixed.isValid())
            return fixed.toStringList();
    }
    const std::optional<platform::Url> url = site.defaultURL();
    const std::optional<QString> host = url ? url->host() : std::nullopt;
    if (!host || host->isEmpty())
        return {};
    // The registrable domain, not the last two labels: those make "co.uk" of www.bbc.co.uk. A
    // host without one (an IP address, "localhost") keeps its data under its own name.
    return {websiteDataDisplayName(*host)};
}

MediaKeyFolders MediaKeyFolders::standard()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt returns an empty string when it cannot determine the location, and the result would then
    // be "/Lumivast" at the root of the file system.
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return {data + QStringLiteral("/Lumivast")};
}

QString MediaKeyFolders::legacy() const
{
    return library + QStringLiteral("/WebKit/MediaKeys");
}

QString MediaKeyFolders::current() const
{
    return library + QStringLiteral("/WebKit/WebsiteData/MediaKeys");
}

bool mediaKeyEntryMatches(const QString& entryName, const QString& domain)
{
    // An empty string is found at every position, so it would match a name such as "x_", at its
    // very end.
    if (domain.isEmpty())
        return false;
    // The first hit may fail where a later one passes: in "notbbc.co.uk_bbc.co.uk" the hit at 3
    // follows a "t", while the one at 13 follows "_" and ends the name.
    for (qsizetype at = entryName.indexOf(domain, 0, Qt::CaseInsensitive); at >= 0;
         at = entryName.indexOf(domain, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + domain.size();
        const bool startsLabel = at == 0 || !isLabelCharacter(entryName.at(at - 1));
        const bool endsDomain = end == entryName.size()
                                || (!isLabelCharacter(entryName.at(end)) && entryName.at(end) != QLatin1Char('.'));
        if (startsLabel && endsDomain)
            return true;
    }
    return false;
}

namespace {

// The entries naming one of the domains, or every entry when there are none to name.
void removeMediaKeys(const std::optional<QStringList>& domains, const MediaKeyFolders& folders)
{
    platform::standardOutput(QStringLiteral("[SearchPath] ") + describe(QStringList{folders.library}));
    // With an empty library the two folders would become absolute paths starting at "/WebKit".
    if (folders.library.isEmpty())
        return;
    const std::optional<QStringList> legacyEntries = entryNames(folders.legacy());
    const std::optional<QStringList> currentEntries = entryNames(folders.current());
    platform::standardOutput(QStringLiteral("[SearchPath] legacyMediaKeys ")
                             + (legacyEntries ? describe(*legacyEntries) : QStringLiteral("none")));
    platform::standardOutput(QStringLiteral("[SearchPath] mediaKeys ")
                             + (currentEntries ? describe(*currentEntries) : QStringLiteral("none")));

    const auto clearFolder = [&](const QString& folder, const std::optional<QStringList>& entries) {
        for (const QString& name : entries.value_or(QStringList())) {
            if (!domains) {
                removeEntry(folder, name);
                continue;
            }
            for (const QString& domain : *domains) {
                if (!mediaKeyEntryMatches(name, domain))
                    continue;
                platform::standardOutput(QStringLiteral("[SearchPath] removing ") + name + QLatin1Char(' ') + folder);
                removeEntry(folder, name);
                // The entry is gone after its first matching domain; a second match would log and
                // remove it again.
                break;
            }
        }
    };
    clearFolder(folders.legacy(), legacyEntries);
    clearFolder(folders.current(), currentEntries);
}

// The site's keys go off the main thread; the completion comes a second after.
void removeMediaKeysThenComplete(const SiteIdentifier& site, const MediaKeyFolders& folders,
                                 const WebCacheCleaner::Completion& completion, const ClearingFailure& failure)
{
    // The domains are worked out in the capture, so on the calling thread; the background block
    // gets only copies.
    platform::BackgroundQueue::async([domains = mediaKeyDomains(site), folders, completion, failure] {
        removeMediaKeys(domains, folders);
        platform::MainQueue::async([completion, failure] { completeLater(completion, failure); });
    });
}

// What a clearing could not do, once the cookies and the open pages' storage have answered.
struct SiteClearing {
    bool allSites = false;
    // One answer for the cookies and one for the storage. Each has to come exactly once: with one
    // missing, finished is never called, and a third would call it again. The store delivers its
    // answers on the main queue, so a plain int is enough.
    int waiting = 2;
    // Both flags start as true, so a part with nothing to do counts as done.
    bool cookiesDeleted = true;
    bool storageEmptied = true;
    std::function<void(const ClearingFailure&)> finished;

    void answered()
    {
        if (--waiting > 0)
            return;
        QStringList problems;
        if (!cookiesDeleted)
            problems << QStringLiteral("the web engine did not confirm that every cookie is deleted");
        if (!storageEmptied)
            problems << (allSites ? QStringLiteral("an open page did not empty its storage")
                                  : QStringLiteral("an open page of the site did not empty its storage"));
        finished(problems.isEmpty() ? ClearingFailure()
                                    : ClearingFailure(QStringLiteral("Not all data could be cleared: ")
                                                      + problems.join(QStringLiteral(", and "))
                                                      + QStringLiteral(". Try again.")));
    }
};

} // namespace

void clearMediaKeys(const std::optional<SiteIdentifier>& site, const MediaKeyFolders& folders)
{
    // No site becomes nullopt, which deletes every entry, while a site without domains becomes an
    // empty list, which deletes none. The two must not be merged.
    removeMediaKeys(site ? std::optional<QStringList>(mediaKeyDomains(*site)) : std::nullopt, folders);
}

BaseWebCacheCleaner::BaseWebCacheCleaner(std::shared_ptr<WebsiteDataStore> dataStore,
                                         std::optional<MediaKeyFolders> mediaKeyFolders)
    : m_dataStore(dataStore ? std::move(dataStore) : applicationWebsiteDataStore())
    , m_mediaKeyFolders(mediaKeyFolders.value_or(MediaKeyFolders::standard()))
{
}

void BaseWebCacheCleaner::clearAllWebsiteData(Completion completion)
{
    // The callbacks hold the store, not this object, so the cleaner may go before they run. The
    // store drops a fetch without calling back once it is destroyed, so holding it also keeps the
    // completion coming.
    const std::shared_ptr<WebsiteDataStore> store = m_dataStore;
    // The records are not used, but fetching them makes the store learn the cookies that are only
    // on disk. removeAllData() waits for confirmation of just the cookies the store knows.
    store->fetchDataRecords([store, completion](const std::vector<WebsiteDataRecord>&) {
        // Done once the cookies and the open pages' storage have both answered.
        const auto clearing = std::make_shared<SiteClearing>();
        clearing->allSites = true;
        clearing->finished = [completion](const ClearingFailure& failure) { completeLater(completion, failure); };
        store->removeAllData(
            [clearing](bool confirmed) {
                // The flag is set before answered(), which may read both flags at once.
                clearing->cookiesDeleted = confirmed;
                clearing->answered();
            },
            [clearing](bool emptied) {
                clearing->storageEmptied = emptied;
                clearing->answered();
            });
    });
}

void BaseWebCacheCleaner::clearWebsiteData(const SiteIdentifier& site, Completion completion)
{
    platform::standardOutput(QStringLiteral("All website datatypes ") + describe(WebsiteDataStore::allWebsiteDataTypes()));
    const std::shared_ptr<WebsiteDataStore> store = m_dataStore;
    const MediaKeyFolders folders = m_mediaKeyFolders;
    store->fetchDataRecords([store, folders, site, completion](const std::vector<WebsiteDataRecord>& records) {
        const QStringList domains = mediaKeyDomains(site);
        std::vector<WebsiteDataRecord> selected;
        QStringList names;
        for (const WebsiteDataRecord& record : records) {
            if (domains.contains(record.displayName)) {
                selected.push_back(record);
                names << record.displayName;
            }
        }
        platform::standardOutput(QStringLiteral("[WK RECORDS] Will clear records: ") + describe(names));
        if (domains.isEmpty()) {
            // Without a host nothing stored can be told to be the site's.
            removeMediaKeysThenComplete(site, folders, completion,
                                        QStringLiteral("The data of %1 cannot be cleared on its own: it is not a web "
                                                       "site. All Sites clears it.")
                                            .arg(site.displayName()));
            return;
        }
        const auto clearing = std::make_shared<SiteClearing>();
        // The media keys are deleted even when cookies or storage failed; the failure is only
        // carried along to the completion.
        clearing->finished = [site, folders, completion](const ClearingFailure& failure) {
            removeMediaKeysThenComplete(site, folders, completion, failure);
        };
        store->clearSiteStorage(domains, [clearing](bool emptied) {
            clearing->storageEmptied = emptied;
            clearing->answered();
        });
        // Without records there is no cookie removal to answer, so its answer is given here;
        // otherwise the count would stop at 1 and the completion would never run.
        if (selected.empty()) {
            clearing->answered();
            return;
        }
        store->removeData(selected, [clearing](bool confirmed) {
            clearing->cookiesDeleted = confirmed;
            clearing->answered();
        });
    });
}

} // namespace lumivast
