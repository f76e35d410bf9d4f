#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>
#include <QWidget>

namespace lumivast {

// Content of a popup window that must be torn down when the window closes (the web page
// stops loading, blanks itself and lets go of its view).
class PopupContentClosable {
public:
    virtual ~PopupContentClosable() = default;

    virtual void closePopupContent() = 0;
};

class PopupWindowController;

class PopupWindowControllerDelegate : public platform::WeaklyReferenced<PopupWindowControllerDelegate> {
public:
    virtual ~PopupWindowControllerDelegate() = default;

    // The window is closing; its content has already been torn down. The delegate may
    // destroy the controller here.
    virtual void popupWindowWillClose(PopupWindowController& controller) = 0;
};

// Owns the top-level window of a page presented on its own. Closing the window always
// succeeds: content that is PopupContentClosable is torn down first, then the delegate is
// told; either step is skipped when its party is missing. Main thread only.
class PopupWindowController {
public:
    // The window is made hidden, with no content and no delegate.
    PopupWindowController();
    ~PopupWindowController();
    PopupWindowController(const PopupWindowController&) = delete;
    PopupWindowController& operator=(const PopupWindowController&) = delete;

    QWidget* window() const;

    QWidget* contentViewController() const { return m_content; }
    // The window takes the content over (as its child, filling it), replacing and deleting
    // the content before.
    void setContentViewController(QWidget* content);

    // Held weakly; none at first.
    platform::WeakReference<PopupWindowControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<PopupWindowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    class Window;
    void windowWillClose();

    QPointer<Window> m_window;
    QPointer<QWidget> m_content;
    platform::WeakReference<PopupWindowControllerDelegate> m_delegate;
};

} // namespace lumivast
