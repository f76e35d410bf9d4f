/*
 * Runs four actions that store a setting and checks, for each, which thread writes the settings
 * file and how soon. A table pairs an action with the key it must leave. One loop gives it a fresh
 * store on a temporary plist, replaces the store's file writer with one that counts writes, runs
 * the action, then turns the main queue until the key can be read back from the file. The writer
 * has to be in place before the action, or an early write would go uncounted.
 */
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "../core/feature-flags/FeatureFlagsTestSupport.h"
#include "support/EventLoop.h"
#include "support/RecordingFileWriter.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace lumivast;
using platform::UserDefaults;

namespace {

// What the program keeps in its settings as the user goes about, each written to the file at
// once: by the store's writer off the main thread, never by the main thread, which goes on.
TEST(SettingsWrites, whatIsKeptAtOnceIsWrittenOffTheMainThread)
{
    QTemporaryDir folder;
    auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"),
                                                                 [](const SiteIdentifier&) { return std::nullopt; });
    auto inProduction = std::make_shared<test::TableFeatureFlagsService>(QMap<QString, bool>{{"inProductionMode", true}});
    const AppTransferInstruction instruction{"Moving", "We have a new app.", "Get it",
                                             *platform::Url::fromString("https://apps.example.com/x"), std::nullopt, true,
                                             AppTransferInstructionPresentationMode::modal, 12.25};
    const struct {
        const char* what;
        const char* key;
        // Takes the store as an argument because the loop makes a new one for each row, so no row
        // can pass on a key that an earlier one left.
        std::function<void(UserDefaults&)> act;
    } rows[] = {
        {"a flag seen on for the first time", "FeatureFlagsCache",
         [&](UserDefaults& defaults) {
             // The service is a temporary, gone at the end of this statement, so the key has to
             // reach the file without it.
             CachingFeatureFlagsService(inProduction, {"inProductionMode"}, defaults).isEnabled("inProductionMode");
         }},
        {"a flag forced", "FeatureFlagsCache",
         [&](UserDefaults& defaults) {
             CachingFeatureFlagsService(inProduction, {"inProductionMode"}, defaults).force("inProductionMode", false);
         }},
        {"the app-transfer message fetched", "appTransferInstruction",
         [&](UserDefaults& defaults) { BaseAppTransferService::cacheInstruction(defaults, instruction); }},
        {"favourite sites handed over", "favoriteSites",
         [&](UserDefaults& defaults) {
             auto site = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);
             BaseFavoritesSiteService(site, persistence, &defaults).saveFavoriteSites({SiteIdentifier(SiteIdentifier::netflix)});
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir place;
        const QString path = place.filePath("settings.plist");
        UserDefaults defaults(path);
        test::RecordingFileWriter disk;
        defaults.setFileWriter(disk.writer());

        row.act(defaults);
        // Asked before the main queue turns, so it catches a write made inside the action itself;
        // the same question after the wait covers the writes made while the queue ran.
        EXPECT_EQ(disk.writesOnTheMainThread(), 0) << "the main thread wrote the settings file";
        ASSERT_TRUE(defaults.contains(row.key));
        // At once: before a second, when gathered changes would be written.
        QElapsedTimer clock;
        clock.start();
        // No readable file yet counts as an empty map, so the wait goes on instead of failing on
        // the first look.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return test::storedSettings(path).value_or(QVariantMap()).contains(row.key); }));
        EXPECT_LT(clock.elapsed(), 900);
        EXPECT_GE(disk.writes(), 1);
        EXPECT_EQ(disk.writesOnTheMainThread(), 0);
    }
}

} // namespace
