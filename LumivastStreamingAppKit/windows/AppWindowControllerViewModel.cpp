/*
 * Relays the events of one window's services to subjects that its window controller can subscribe
 * to. The constructor installs all the observers, and each handler does little more than pass a
 * value on; no value is kept here. The registrations are held by tokens, by the dispose bag or
 * through m_self, and resetting m_self first in the destructor silences them all. togglePIP()
 * works the other way: it changes the service, and the result returns through
 * pipStateDidChangeSubject.
 */
#include "LumivastStreamingAppKit/windows/AppWindowControllerViewModel.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

namespace lumivast {

// The parameters are empty once moved into the members, so the body must use the members.
AppWindowControllerViewModel::AppWindowControllerViewModel(std::shared_ptr<PIPService> pipService,
                                                           std::shared_ptr<ContentViewerService> contentViewerService,
                                                           std::shared_ptr<PreferencesService> preferencesService,
                                                           std::shared_ptr<SiteService> siteService,
                                                           std::shared_ptr<NavigationService> navigationService,
                                                           std::shared_ptr<ContentSettingService> contentSettingService,
                                                           std::shared_ptr<di::Resolver> resolver)
    : m_navigationService(std::move(navigationService))
    , m_contentViewerService(std::move(contentViewerService))
    , m_siteService(std::move(siteService))
    , m_pipService(std::move(pipService))
    , m_contentSettingService(std::move(contentSettingService))
    , m_preferencesService(std::move(preferencesService))
    , m_resolver(std::move(resolver))
{
    const std::weak_ptr<AppWindowControllerViewModel*> weakSelf = m_self;
    // Runs the action before returning, which is why the handlers below may capture their
    // arguments by reference. An action stored for later would be left with dangling references.
    const auto withSelf = [weakSelf](auto&& action) {
        if (const std::shared_ptr<AppWindowControllerViewModel*> self = weakSelf.lock())
            action(**self);
    };

    m_pipServiceObserver = m_pipService->observe([withSelf](const PIPState& state) {
        withSelf([&](AppWindowControllerViewModel& self) { self.pipStateDidChangeSubject.send(state); });
    });

    // The centre drops the registration once the view model is gone; the token can go.
    m_preferencesService->onChange(m_self, [](AppWindowControllerViewModel* self, PreferencesService*,
                                              const std::optional<QStringList>&) {
        self->preferencesChangeSubject.send();
    });

    // The current state is delivered during construction, before anyone can have subscribed, so a
    // subscriber's first value has to come from the service.
    m_disposeBag.add(m_contentViewerService->contentViewState().observe([withSelf](const ContentViewerVideoState& state) {
        withSelf([&](AppWindowControllerViewModel& self) { self.contenViewStateChangeSubject.send(state); });
    }));

    // The event carries the sender as a plain pointer that owns nothing; a subscriber that keeps
    // it must make sure the service lives on.
    m_navigationService->onProgessValueChangeObservationCenter().addObserver(
        m_self, [](AppWindowControllerViewModel* self, NavigationService* sender, double value) {
            self->progressIndicatorChange.send(ProgressIndicatorChange{value, sender});
        });

    m_siteServiceObserver = m_siteService->observeSiteChanges([withSelf](const std::optional<Navigation>& navigation) {
        const QString text = navigation ? navigation->displayName() : QStringLiteral("Select Site");
        withSelf([&](AppWindowControllerViewModel& self) { self.addressBarTextChange.send(text); });
    });

    // The notification brings the service, not a value, so the opacity sent is the one in force
    // when the handler runs.
    m_contentSettingObserver = m_contentSettingService->observe([withSelf](ContentSettingService& service) {
        withSelf([&](AppWindowControllerViewModel& self) { self.transparencyValueChange.send(service.windowOpacity()); });
    });

    m_disposeBag.add(m_contentViewerService->browserVideoStateObserver().observe([withSelf](const BrowserVideoState& state) {
        withSelf([&](AppWindowControllerViewModel& self) { self.browserVideoStateObserver.send(state); });
    }));

    m_disposeBag.add(m_contentViewerService->isZoomAvailable().observe([withSelf](const bool& available) {
        withSelf([&](AppWindowControllerViewModel& self) { self.isZoomAvailable.send(available); });
    }));
}

AppWindowControllerViewModel::~AppWindowControllerViewModel()
{
    // Subscribers must hear nothing from inside the teardown.
    m_self.reset();
}

void AppWindowControllerViewModel::togglePIP(std::optional<PIPMode> mode)
{
    m_pipService->togglePIP(mode.value_or(PIPMode::browser));
}

bool AppWindowControllerViewModel::hasSinglePIPWindow() const
{
    // Looked up at each call, so the manager need not be registered yet when the view model is
    // made.
    const Requirement<PIPWindowManagerService> manager(m_resolver);
    // Zero windows and two windows both give false.
    return manager->pipFrames().size() == 1;
}

} // namespace lumivast
