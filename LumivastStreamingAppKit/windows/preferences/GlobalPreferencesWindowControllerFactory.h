#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"

#include <memory>

namespace lumivast {

class GlobalPreferencesRootControllerFactory;
class GlobalPreferencesWindowController;

// What the preferences window's coordinator is made from.
class GlobalPreferencesWindowControllerFactory {
public:
    virtual ~GlobalPreferencesWindowControllerFactory() = default;

    // The same controller for the factory's whole life.
    virtual std::shared_ptr<GlobalPreferencesWindowController> windowController() const = 0;
    // The tab to show; factory and coordinators share this one property.
    virtual platform::Property<GlobalPreferenceTab> selectedTabObserver() const = 0;
    // A new factory, with a new tab controller, for the window's content.
    virtual std::shared_ptr<GlobalPreferencesRootControllerFactory> makeRootControllerFactory() const = 0;
};

class LVGlobalPreferencesWindowControllerFactory : public GlobalPreferencesWindowControllerFactory {
public:
    // Makes the window controller from the "GlobalPreferences" storyboard, and the property with
    // the tab.
    explicit LVGlobalPreferencesWindowControllerFactory(GlobalPreferenceTab selectedTab);

    std::shared_ptr<GlobalPreferencesWindowController> windowController() const override { return m_windowController; }
    platform::Property<GlobalPreferenceTab> selectedTabObserver() const override { return m_selectedTabObserver; }
    std::shared_ptr<GlobalPreferencesRootControllerFactory> makeRootControllerFactory() const override;

private:
    std::shared_ptr<GlobalPreferencesWindowController> m_windowController;
    platform::Property<GlobalPreferenceTab> m_selectedTabObserver;
};

} // namespace lumivast
