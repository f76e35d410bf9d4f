#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"

#include <memory>

namespace lumivast {

class GlobalPreferencesRootControllerFactory;
class GlobalPreferencesWindowController;

// Fills the preferences window with its tab controller and the panes, and selects the tab the
// shared tab property names (now and whenever it changes). On release it writes "--- Deinit
// preferences root coordinator" to standard output. Main thread only.
class GlobalPreferencesRootViewControllerCoordinator
    : public ViewControllerCoordinator,
      public std::enable_shared_from_this<GlobalPreferencesRootViewControllerCoordinator> {
public:
    // Made through create(): the tab subscription holds the coordinator weakly.
    static std::shared_ptr<GlobalPreferencesRootViewControllerCoordinator> create(
        std::shared_ptr<GlobalPreferencesRootControllerFactory> factory);
    ~GlobalPreferencesRootViewControllerCoordinator() override;

    const std::shared_ptr<GlobalPreferencesWindowController>& windowController() const { return m_windowController; }
    const platform::Property<GlobalPreferenceTab>& selectedTabObserver() const { return m_selectedTabObserver; }

    // The first start takes the factory's tab controller and adds the general pane; every start
    // selects the current tab and makes the tab controller the window's content.
    void start() override;
    void selectTab(GlobalPreferenceTab tab);

private:
    explicit GlobalPreferencesRootViewControllerCoordinator(std::shared_ptr<GlobalPreferencesRootControllerFactory> factory);
    void startGeneralTab();

    std::shared_ptr<GlobalPreferencesRootControllerFactory> m_factory;
    platform::Property<GlobalPreferenceTab> m_selectedTabObserver;
    std::shared_ptr<GlobalPreferencesWindowController> m_windowController;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
