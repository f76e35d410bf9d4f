#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"

#include <memory>

namespace lumivast {

class GeneralPreferencesViewControllerCoordinator;
class GlobalPreferencesTabViewController;
class GlobalPreferencesWindowController;

// What the preferences window's root coordinator is made from.
class GlobalPreferencesRootControllerFactory {
public:
    virtual ~GlobalPreferencesRootControllerFactory() = default;

    // The tab controller, made with the factory; none once Qt has deleted it.
    virtual GlobalPreferencesTabViewController* preferencesTabController() const = 0;
    virtual std::shared_ptr<GlobalPreferencesWindowController> windowController() const = 0;
    virtual platform::Property<GlobalPreferenceTab> selectedTabObserver() const = 0;
    // A new coordinator whose pane goes into the tab controller.
    virtual std::shared_ptr<GeneralPreferencesViewControllerCoordinator> makeGeneralPreferencesCoordinator() const = 0;
};

class LVGlobalPreferencesRootControllerFactory : public GlobalPreferencesRootControllerFactory {
public:
    // Makes the tab controller from the "GlobalPreferences" storyboard.
    LVGlobalPreferencesRootControllerFactory(std::shared_ptr<GlobalPreferencesWindowController> windowController,
                                             platform::Property<GlobalPreferenceTab> selectedTabObserver);
    ~LVGlobalPreferencesRootControllerFactory() override;

    GlobalPreferencesTabViewController* preferencesTabController() const override;
    std::shared_ptr<GlobalPreferencesWindowController> windowController() const override { return m_windowController; }
    platform::Property<GlobalPreferenceTab> selectedTabObserver() const override { return m_selectedTabObserver; }
    std::shared_ptr<GeneralPreferencesViewControllerCoordinator> makeGeneralPreferencesCoordinator() const override;

private:
    platform::OwnedWidget<GlobalPreferencesTabViewController> m_preferencesTabController;
    std::shared_ptr<GlobalPreferencesWindowController> m_windowController;
    platform::Property<GlobalPreferenceTab> m_selectedTabObserver;
};

} // namespace lumivast
