#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QPointer>

namespace lumivast {

class GlobalPreferencesWindowDelegate : public platform::WeaklyReferenced<GlobalPreferencesWindowDelegate> {
public:
    virtual ~GlobalPreferencesWindowDelegate() = default;

    // The window is closing (hidden, not deleted); the delegate may release the controller.
    virtual void windowWillClose() = 0;
};

// The preferences window: titled "Preferences", sized by its content (which it lays out with
// no margin), neither resizable nor maximisable by the user. Escape and Ctrl+W close it, as its
// title bar does; closing hides it and tells the delegate. Made from the "GlobalPreferences"
// storyboard. Main thread only.
class GlobalPreferencesWindowController : public platform::WindowController,
                                          public Storyboardable<GlobalPreferencesWindowController> {
public:
    GlobalPreferencesWindowController();
    // The window is hidden at once and deleted later.
    ~GlobalPreferencesWindowController() override;

    QWidget* contentViewController() const { return m_content; }
    // The window lays the content out, in place of the one before (which leaves the window but
    // stays its owner's); nullptr empties it.
    void setContentViewController(QWidget* content);

    // Held weakly; none at first.
    platform::WeakReference<GlobalPreferencesWindowDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<GlobalPreferencesWindowDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    class Window;
    void windowWillClose();

    QPointer<QWidget> m_content;
    platform::WeakReference<GlobalPreferencesWindowDelegate> m_delegate;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GlobalPreferencesWindowController)

} // namespace lumivast
