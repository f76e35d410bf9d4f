#pragma once

// One window's address bar over a full profile: 500 saved channels, each with an icon, in a
// real channel database, and 10,000 visits in the window's history (or the counts given).

#include "BenchSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "support/ImageFixtures.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>

namespace lumivast::bench {

struct AddressBarWindow {
    static constexpr int channels = 500;
    static constexpr int visits = 10000;

    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<di::Container> resolver = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence = std::make_shared<RealmPersistenceService>(
        folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    std::shared_ptr<BaseSiteService> siteService;
    std::shared_ptr<BaseAddressBarService> addressBarService;

    // Channel i is at "https://www.channel<i>.com/"; the window shows channel 7.
    explicit AddressBarWindow(int visitCount = visits, int channelCount = channels)
    {
        QList<HistoryEntry> history;
        for (int i = 0; i < visitCount; ++i) {
            const auto url = *platform::Url::fromString(QString("https://site%1.com/watch?v=%2").arg(i % 97).arg(i));
            history.append({Navigation::site(url), QDateTime::currentDateTimeUtc(), QUuid::createUuid(), QString("Title %1").arg(i)});
        }
        BaseSiteService::saveHistoryEntries(history, defaults);

        const QByteArray icon = test::pngBytes(QSize(128, 128), Qt::darkCyan);
        for (int i = 0; i < channelCount; ++i) {
            const auto url = *platform::Url::fromString(QString("https://www.channel%1.com/").arg(i));
            persistence->save(Channel{i, icon, QUuid::createUuid(), QString("Channel %1").arg(i), ChannelURL::custom(url)});
        }

        siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, resolver);
        siteService->setSelectedNavigation(Navigation::site(*platform::Url::fromString("https://www.channel7.com/")),
                                           std::nullopt, siteService->activeTab());
        addressBarService = std::make_shared<BaseAddressBarService>(persistence, siteService);
    }
};

// The window's address bar with what its suggestion list draws from: the packaged properties
// (their channel suggestions), 1,000,000 well-known sites and a web suggestion service that is
// never asked, since the lookup waits for a pause in typing that a benchmark never makes.
struct SuggestionListWindow : AddressBarWindow {
    static constexpr int topDomainCount = 1000000;

    std::shared_ptr<AppProperties> appProperties = PListBasedAppProperties::make("AppProperties");
    std::shared_ptr<WebAutocompleteService> webAutocomplete = std::make_shared<GoogleChromeWebAutocompleteService>(
        "http://127.0.0.1:9/complete/search?client=chrome&q=%@", api::UrlSession::ephemeral());
    std::shared_ptr<TopDomainsService> topDomains =
        std::make_shared<BaseTopDomainsService>(syntheticTopDomains(topDomainCount, 51));
};

// A main window showing a plain page, shown, as the channel selector opens over it.
inline std::shared_ptr<platform::WindowController> showMainWindow()
{
    auto* window = new QMainWindow;
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    window->setCentralWidget(page);
    window->setGeometry(120, 80, 1100, 760);
    auto controller = std::make_shared<platform::WindowController>(window);
    window->show();
    return controller;
}

} // namespace lumivast::bench
