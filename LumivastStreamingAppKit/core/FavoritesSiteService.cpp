#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"

#include "LumivastStreamingAppKit/core/SiteURL.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QCoreApplication>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <atomic>

namespace lumivast {

namespace {

const QString kFavoriteSitesKey = QStringLiteral("favoriteSites");

// How many entries the reading takes between two looks at whether it was given up.
constexpr qsizetype kEntriesBetweenChecks = 1024;

} // namespace

// The stored list read into favourites with their addresses. Any thread may read on; it stops at
// a listed home page while that page's address is not known, for only the main thread may ask
// the services for it.
struct BaseFavoritesSiteService::Reading {
    enum class Step { done, needsHomePage };

    Reading(QVariantList storedValue, SiteURLLocalization siteLocalization)
        : stored(std::move(storedValue)), localization(std::move(siteLocalization))
    {
    }

    Step readOn(const std::atomic_bool* cancelled)
    {
        if (!texts) {
            texts = platform::exactTextList(stored).value_or(QStringList());
            stored.clear();
        }
        for (; next < texts->size(); ++next) {
            if (favourites.size() == maximumImportedSites)
                break;
            if (cancelled && next % kEntriesBetweenChecks == 0 && cancelled->load(std::memory_order_relaxed))
                break;
            const QString& rawValue = texts->at(next);
            // A text met before names the same address again: it was taken or skipped then. A
            // long list repeats its known sites, whose addresses are each a table lookup.
            if (seenTexts.contains(rawValue))
                continue;
            const std::optional<SiteIdentifier> site = SiteIdentifier::fromRawValue(rawValue);
            if (site && site->site() == SiteIdentifier::homePage && !homePageURL)
                return Step::needsHomePage;
            seenTexts.insert(rawValue);
            const std::optional<platform::Url> url = site ? site->defaultURL(localization, homePageURL.value_or(std::nullopt)) : std::nullopt;
            if (!url || !url->isWebAddress())
                continue;
            // QUrl writes scheme and host in lower case: "HTTPS://A.example" is "https://a.example/".
            QUrl address = url->toQUrl().adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
            if (address.path().isEmpty())
                address.setPath(QStringLiteral("/"));
            const QString key = address.toString();
            if (seenAddresses.contains(key))
                continue;
            seenAddresses.insert(key);
            favourites.append({*site, *url});
        }
        return Step::done;
    }

    QVariantList stored;
    SiteURLLocalization localization;
    // Known once asked for on the main thread (none when the page has no address).
    std::optional<std::optional<platform::Url>> homePageURL;
    std::optional<QStringList> texts;
    qsizetype next = 0;
    QList<std::pair<SiteIdentifier, platform::Url>> favourites;
    QSet<QString> seenTexts;
    QSet<QString> seenAddresses;
};

struct BaseFavoritesSiteService::Import {
    Import()
    {
        // The program ends without waiting for the rest: the favourites stay stored for the next
        // start. What was done by then has been taken in with the work the main queue held.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            QObject::connect(application, &QCoreApplication::aboutToQuit, &quitting,
                             [cancelled = cancelled] { cancelled->store(true); });
        }
    }

    // The work on the pool gives up once it is set.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    QObject quitting;
    // Once the stored value is read.
    std::shared_ptr<Reading> reading;
    PersistenceService::ChannelMaker makeChannel;
};

BaseFavoritesSiteService::BaseFavoritesSiteService(std::shared_ptr<SiteService> siteService,
                                                   std::shared_ptr<PersistenceService> persistenceService,
                                                   platform::UserDefaults* defaults)
    : m_siteService(std::move(siteService)),
      m_persistenceService(std::move(persistenceService)),
      m_defaults(defaults ? *defaults : platform::UserDefaults::standard())
{
    // The persistence service answers before getChannels returns, while this service exists.
    m_persistenceService->getChannels([this](const QList<Channel>& channels) {
        if (channels.isEmpty())
            importFavoriteSites();
    });
}

BaseFavoritesSiteService::~BaseFavoritesSiteService()
{
    if (m_import)
        m_import->cancelled->store(true);
}

void BaseFavoritesSiteService::saveFavoriteSites(const QList<SiteIdentifier>& sites)
{
    // The favourites being imported stay stored until their channels are in: a quit before then
    // leaves them to the next start's import.
    afterImport([this, sites] {
        QStringList rawValues;
        for (const SiteIdentifier& site : sites)
            rawValues << site.rawValue();
        m_defaults.set(kFavoriteSitesKey, rawValues);
        m_defaults.synchronizeInBackground();
        m_persistenceService->addChannels(favoriteSites(m_defaults));
    });
}

void BaseFavoritesSiteService::importFavoriteSites()
{
    if (m_import) {
        afterImport([this] { importFavoriteSites(); });
        return;
    }
    const auto import = std::make_shared<Import>();
    m_import = import;
    if (m_defaults.isLoaded()) {
        readStoredFavourites(import);
        return;
    }
    const std::weak_ptr<Import> weakImport = import;
    m_defaults.whenLoaded([this, weakImport] {
        if (const std::shared_ptr<Import> waiting = weakImport.lock(); waiting && !waiting->reading)
            readStoredFavourites(waiting);
    });
}

void BaseFavoritesSiteService::readStoredFavourites(const std::shared_ptr<Import>& import)
{
    const std::optional<QVariantList> stored = m_defaults.list(kFavoriteSitesKey);
    import->reading = std::make_shared<Reading>(stored.value_or(QVariantList()), SiteURLLocalization::current());
    if (!stored || stored->isEmpty()) {
        finishImport(import, {});
        return;
    }
    import->makeChannel = m_persistenceService->defaultChannelMaker();
    readOn(import);
}

void BaseFavoritesSiteService::readOn(const std::shared_ptr<Import>& import)
{
    const std::weak_ptr<Import> weakImport = import;
    platform::BackgroundQueue::async([this, weakImport, reading = import->reading, cancelled = import->cancelled,
                                      makeChannel = import->makeChannel] {
        const Reading::Step step = reading->readOn(cancelled.get());
        if (cancelled->load())
            return;
        if (step == Reading::Step::needsHomePage) {
            platform::MainQueue::async([this, weakImport, reading] {
                const std::shared_ptr<Import> import = weakImport.lock();
                if (!import)
                    return;
                reading->homePageURL = SiteIdentifier(SiteIdentifier::homePage).defaultURL();
                readOn(import);
            });
            return;
        }
        // The icons are drawn and encoded here too: a hundred of them hold a thread a while.
        QList<Channel> channels;
        channels.reserve(reading->favourites.size());
        for (const auto& [site, address] : std::as_const(reading->favourites)) {
            if (cancelled->load())
                return;
            channels.append(makeChannel(site, address));
        }
        platform::MainQueue::async([this, weakImport, channels] {
            if (const std::shared_ptr<Import> import = weakImport.lock())
                finishImport(import, channels);
        });
    });
}

void BaseFavoritesSiteService::finishImport(const std::shared_ptr<Import>& import, const QList<Channel>& channels)
{
    if (m_import != import)
        return;
    m_import.reset();
    m_persistenceService->addMadeChannels(channels);
    // What waited for the import, in the order it came; one may start another import.
    while (!m_import && !m_afterImport.isEmpty())
        m_afterImport.takeFirst()();
}

void BaseFavoritesSiteService::afterImport(std::function<void()> then)
{
    if (m_import)
        m_afterImport.append(std::move(then));
    else
        then();
}

QList<SiteIdentifier> BaseFavoritesSiteService::favoriteSites(const platform::UserDefaults& defaults)
{
    const std::optional<QVariantList> stored = defaults.list(kFavoriteSitesKey);
    if (!stored)
        return {};
    Reading reading(*stored, SiteURLLocalization::current());
    while (reading.readOn(nullptr) == Reading::Step::needsHomePage)
        reading.homePageURL = SiteIdentifier(SiteIdentifier::homePage).defaultURL();
    QList<SiteIdentifier> sites;
    for (const auto& favourite : std::as_const(reading.favourites))
        sites.append(favourite.first);
    return sites;
}

} // namespace lumivast
