#pragma once

#include "LumivastStreamingAppKit/core/WindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowController.h"

#include <memory>

namespace lumivast {

class GlobalPreferencesWindowControllerFactory;

// Told by the preferences window's coordinator; its owner (the app coordinator, a main window's
// coordinator) drops every such coordinator it holds.
class GlobalPreferencesCoordinatorDelegate : public platform::WeaklyReferenced<GlobalPreferencesCoordinatorDelegate> {
public:
    virtual ~GlobalPreferencesCoordinatorDelegate() = default;

    // The preferences window closed.
    virtual void globalPreferencesCoordinatorDidClose() = 0;
};

// Opens the preferences window and drives it until it closes. The window opens in front of the
// main windows, kept on top as they are while "keepWindowOnTop" is set (the preference from the
// main container), and is centred on the main screen at every start. On release it writes "--- Deinit
// Global preference window controller coordinator" to standard output. Main thread only.
class GlobalPreferencesWindowControllerCoordinator : public WindowCoordinator, public GlobalPreferencesWindowDelegate {
public:
    explicit GlobalPreferencesWindowControllerCoordinator(std::shared_ptr<GlobalPreferencesWindowControllerFactory> factory);
    ~GlobalPreferencesWindowControllerCoordinator() override;

    const std::shared_ptr<GlobalPreferencesWindowControllerFactory>& factory() const { return m_factory; }
    const platform::Property<GlobalPreferenceTab>& selectedTabObserver() const { return m_selectedTabObserver; }

    // Held weakly; none at first.
    platform::WeakReference<GlobalPreferencesCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<GlobalPreferencesCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    // Opens the window with its content, or, while it is open, centres it again and brings it
    // forward (the tab stays as it is).
    void start();
    // Releases the content's coordinators, lets go of the window controller (the factory keeps
    // it) and tells the delegate.
    void stop();

    // The window is closing.
    void windowWillClose() override;

private:
    void startRootCoordinator();

    std::shared_ptr<GlobalPreferencesWindowControllerFactory> m_factory;
    platform::Property<GlobalPreferenceTab> m_selectedTabObserver;
    platform::WeakReference<GlobalPreferencesCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
