/*
 * Gives tests of the user's history and saved titles real services over files in a temporary
 * folder, so that what they check has gone through actual storage. History is written to and read
 * from the settings file directly, while saved titles go through the persistence service. The
 * container resolves to the same service objects the fixture holds, so a change made by a model
 * and one made by a test meet in one place.
 */
#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace lumivast::test {

// A visit as a test stores it.
struct Visit {
    QString address;
    std::optional<QDateTime> date;
    // An empty title stands for a visit without one.
    QString title;
};

// The identifier depends on the number alone, so a second call with the same number names the same
// title. That is how a test deletes a title it saved earlier without keeping the item.
inline SavedMediaItem savedTitle(int number, const QString& poster = {})
{
    SavedMediaItem item;
    item.id = QStringLiteral("justwatch:///?identifier=%1&mediatype=movie").arg(number);
    item.title = QStringLiteral("Film %1").arg(number);
    if (!poster.isEmpty())
        item.posterURL = platform::Url::fromString(poster);
    return item;
}

// A real settings file with its visit history, a real saved-items database, the window's
// navigation service, and a container of the program's kind that gives the site service.
class UserItemsFixture : public testing::Test {
protected:
    // A fixture that overrides this must call it before it uses the container.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        container->containerScope()->define<SiteService>([site = site](di::Resolver&) { return site; });
        container->containerScope()->define<PersistenceService>([persistence = persistence](di::Resolver&) { return persistence; });
    }

    // Writes the entries without going through the site service. Every visit gets a new
    // identifier, and its address must parse.
    void storeHistory(const QList<Visit>& visits)
    {
        QList<HistoryEntry> entries;
        for (const Visit& visit : visits)
            entries.append(HistoryEntry{Navigation::site(platform::Url::fromString(visit.address).value()), visit.date, QUuid::createUuid(),
                                        visit.title});
        BaseSiteService::saveHistoryEntries(entries, defaults);
    }

    QStringList storedAddresses()
    {
        QStringList addresses;
        for (const HistoryEntry& entry : BaseSiteService::loadHistoryEntries(defaults, *container))
            addresses << entry.navigation.url()->absoluteString();
        return addresses;
    }

    // This toggles, so a second call with the same number takes the title out again.
    void save(int number, const QString& poster = {}) { persistence->toggleSaved(savedTitle(number, poster)); }

    // The order of these members matters: the database and settings paths come from the folder,
    // and the site service is built from the settings and the container. Being first, the folder
    // is also destroyed last.
    QTemporaryDir folder;
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<BaseSiteService> site =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
};

} // namespace lumivast::test
