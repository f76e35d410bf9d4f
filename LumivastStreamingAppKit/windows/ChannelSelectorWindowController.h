#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QWidget>

class QKeyEvent;

namespace lumivast {

// What the selector window passes to its owner: Escape, and the keys none of its views took.
class ChannelSelectorWindowControllerDelegate : public platform::WeaklyReferenced<ChannelSelectorWindowControllerDelegate> {
public:
    virtual ~ChannelSelectorWindowControllerDelegate() = default;
    virtual void escapePressed() = 0;
    virtual void keyDown(QKeyEvent* event) = 0;
};

// The channel selector's window: frameless and see-through round its rounded content, a tool
// window of the main window (it stays above it and goes with it); on Wayland, which places a
// program's windows itself, a part of the main window laid over its page. No key it gets goes
// further, but for keys with Control or Alt: its main window's shortcuts.
class SiteSelectorWindow : public QWidget {
    Q_OBJECT
public:
    explicit SiteSelectorWindow(QWidget* mainWindow);

    void setDelegate(platform::WeakReference<ChannelSelectorWindowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::WeakReference<ChannelSelectorWindowControllerDelegate> m_delegate;
};

// Owns the selector window; made with its main window, which the window belongs to.
class ChannelSelectorWindowController : public platform::WindowController {
public:
    explicit ChannelSelectorWindowController(QWidget* mainWindow);

    SiteSelectorWindow* selectorWindow() const { return qobject_cast<SiteSelectorWindow*>(window()); }

private:
    // The first content, replaced by the selector's pages; kept here, as a replaced content
    // leaves the window undeleted.
    platform::OwnedWidget<QWidget> m_roundedCornersView;
};

} // namespace lumivast
