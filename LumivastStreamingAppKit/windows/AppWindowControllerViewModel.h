#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class NavigationService;
class PreferencesService;
class SiteService;

// Page-load progress (0 to 100) with the navigation service that reported it.
struct ProgressIndicatorChange {
    double progressValue = 0;
    NavigationService* navigationService = nullptr;
};

// One main window's service changes, turned into subjects for its window controller. The
// window controller owns it; the services are the window's own, the preferences service the
// container's. Values sent before anyone subscribes are lost: subscribers read current
// values themselves first.
//
// Every observer installed by the constructor holds the view model weakly: once it is
// destroyed, nothing more is sent, and its notification observers are removed. The
// notification-based subjects (picture-in-picture, address text, transparency) send on the
// main queue after the service's notification; the others send synchronously from the
// service. Main thread only.
class AppWindowControllerViewModel {
public:
    // The picture-in-picture window manager is looked up in `resolver` by hasSinglePIPWindow().
    AppWindowControllerViewModel(std::shared_ptr<PIPService> pipService,
                                 std::shared_ptr<ContentViewerService> contentViewerService,
                                 std::shared_ptr<PreferencesService> preferencesService,
                                 std::shared_ptr<SiteService> siteService,
                                 std::shared_ptr<NavigationService> navigationService,
                                 std::shared_ptr<ContentSettingService> contentSettingService,
                                 std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    ~AppWindowControllerViewModel();
    AppWindowControllerViewModel(const AppWindowControllerViewModel&) = delete;
    AppWindowControllerViewModel& operator=(const AppWindowControllerViewModel&) = delete;

    // The window's picture-in-picture state after each "PIPServiceChange" of its service.
    platform::PassthroughSubject<PIPState> pipStateDidChangeSubject;
    // Every video state of the content viewer service, from the current one on.
    platform::PassthroughSubject<ContentViewerVideoState> contenViewStateChangeSubject;
    // One event per preferences change.
    platform::PassthroughSubject<platform::Void> preferencesChangeSubject;
    platform::PassthroughSubject<ProgressIndicatorChange> progressIndicatorChange;
    // Each change of the page video's zoom.
    platform::PassthroughSubject<BrowserVideoState> browserVideoStateObserver;
    // After each "SiteServiceChange": the selected navigation's display name, or "Select Site".
    platform::PassthroughSubject<QString> addressBarTextChange;
    // After each "ContentSettingChange": the window opacity.
    platform::PassthroughSubject<double> transparencyValueChange;
    // Whether the page's video can be zoomed, from the current value on.
    platform::PassthroughSubject<bool> isZoomAvailable;

    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }
    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    const std::shared_ptr<PreferencesService>& preferencesService() const { return m_preferencesService; }

    // Off becomes on(mode), on(browser) without a mode; on in either mode becomes off. Then
    // "PIPServiceChange" is posted with the picture-in-picture service as object.
    void togglePIP(std::optional<PIPMode> mode = std::nullopt);

    // Whether exactly one picture-in-picture window is open. Stops the program when no
    // picture-in-picture window manager resolves.
    bool hasSinglePIPWindow() const;

private:
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<di::Resolver> m_resolver;
    // Observers hold it weakly: whatever arrives after the view model is gone does nothing.
    std::shared_ptr<AppWindowControllerViewModel*> m_self = std::make_shared<AppWindowControllerViewModel*>(this);
    platform::NotificationToken m_pipServiceObserver;
    platform::NotificationToken m_siteServiceObserver;
    platform::NotificationToken m_contentSettingObserver;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
