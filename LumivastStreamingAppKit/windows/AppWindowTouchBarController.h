#pragma once

#include "LumivastStreamingAppKit/core/BrowserViewState.h"
#include "LumivastStreamingAppKit/platform/desktop/TouchBar.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class AppWindow;
class PreferencesService;
class WebNavigationHandler;

// The window controller, as its touch bar reaches it: what the items show and what they do.
class AppWindowTouchBarHost {
public:
    // The window; none while it is no AppWindow.
    virtual AppWindow* touchBarWindow() const = 0;
    // Back and Forward of the content shown; none without content.
    virtual const WebNavigationHandler* touchBarNavigation() const = 0;
    virtual bool isAtStatusLevel() const = 0;
    virtual bool isVideoPlaying() const = 0;
    // Where the picture-in-picture corner is kept.
    virtual std::shared_ptr<PreferencesService> preferences() const = 0;

    virtual void backButtonAction() = 0;
    virtual void forwardButtonAction() = 0;
    virtual void toggleFullScreen() = 0;
    virtual void pipButtonAction() = 0;
    virtual void updateVideoPlayer() = 0;

protected:
    ~AppWindowTouchBarHost() = default;
};

// The touch bar of one main window, a model only: `browse` shows back and forward; once a video
// has played, also the full-screen label, picture-in-picture, a large space, play and pause. It
// is made on demand and dropped whenever what it shows may have changed; its items carry out the
// host's actions. Main thread only.
class AppWindowTouchBarController {
public:
    // `host` outlives this.
    explicit AppWindowTouchBarController(AppWindowTouchBarHost& host);
    AppWindowTouchBarController(const AppWindowTouchBarController&) = delete;
    AppWindowTouchBarController& operator=(const AppWindowTouchBarController&) = delete;

    // Made when there is none, kept until dropped.
    const platform::TouchBar& touchBar();
    bool hasTouchBar() const { return m_touchBar.has_value(); }
    void invalidateTouchBar() { m_touchBar.reset(); }
    platform::TouchBar makeTouchBar();
    // None for an unknown identifier and while the window is no AppWindow.
    std::optional<platform::TouchBarItem> makeTouchBarItem(const QString& identifier);

    BrowserViewState browserState() const { return m_browserState; }
    // As the browser announces it; the touch bar is dropped.
    void setBrowserState(BrowserViewState state);
    // A video that starts playing shows the video items, unless the browser is already watching;
    // the touch bar is dropped either way.
    void videoPlayingDidChange(bool isPlaying);

private:
    AppWindowTouchBarHost& m_host;
    BrowserViewState m_browserState = BrowserViewState::browse;
    std::optional<platform::TouchBar> m_touchBar;
};

} // namespace lumivast
