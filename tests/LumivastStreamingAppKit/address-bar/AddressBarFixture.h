#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

namespace lumivast::test {

inline platform::Url url(const QString& text)
{
    const std::optional<platform::Url> parsed = platform::Url::fromString(text);
    EXPECT_TRUE(parsed) << text.toStdString();
    return parsed.value_or(*platform::Url::fromString("about:blank"));
}

// A picture of the package, compared by its pixels.
inline std::optional<QImage> asset(const char* name)
{
    std::optional<QImage> image = platform::Bundle::main().image(name);
    EXPECT_TRUE(image) << name;
    return image;
}

// Records each address the window is asked to open, marked " (translated)" when store links are
// to be translated, instead of opening it.
class RecordingNavigationService : public BaseNavigationService {
public:
    using BaseNavigationService::requestNavigation;
    void requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL) override
    {
        requested->push_back(url.absoluteString() + (shouldTranslateItunesURL ? " (translated)" : ""));
    }
    // Recorded as the others, and also among those that keep the page's history.
    void requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL) override
    {
        requestNavigation(url, shouldTranslateItunesURL);
        keepingHistory->push_back(requested->back());
    }
    std::shared_ptr<std::vector<QString>> requested = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::vector<QString>> keepingHistory = std::make_shared<std::vector<QString>>();
};

inline AddressBarContext saved(const Channel& channel)
{
    return AddressBarContext::channel(AutoSuggestionChannel::persistedChannel(channel));
}

// An address bar over a real channel database and a real site service, with the web search
// engine at "https://www.search.test".
struct AddressBarFixture : ::testing::Test {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<RealmPersistenceService> persistence = std::make_shared<RealmPersistenceService>(
        folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    std::shared_ptr<BaseSiteService> siteService =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);
    test::ScopedEnvironment engine{"LUMIVAST_WEB_SEARCH_URL", "https://www.search.test"};

    Channel save(const QString& name, const ChannelURL& channelURL)
    {
        persistence->save(Channel{0, std::nullopt, QUuid::createUuid(), name, channelURL});
        return persistence->getChannels().last();
    }

    void select(const Navigation& navigation)
    {
        siteService->setSelectedNavigation(navigation, std::nullopt, siteService->activeTab());
    }

    std::shared_ptr<BaseAddressBarService> makeService()
    {
        return std::make_shared<BaseAddressBarService>(persistence, siteService);
    }
};

} // namespace lumivast::test
