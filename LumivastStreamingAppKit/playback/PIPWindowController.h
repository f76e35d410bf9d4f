#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/desktop/TouchBar.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QTimer>

#include <memory>
#include <optional>

class QWidget;

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class PIPService;
class PIPWindow;

// The window controller of one picture-in-picture window (a PIPWindow, made with the
// controller, hidden). It carries the services of the main window whose content the window
// shows. The content is only lent to the window: closing the window or dropping the
// controller gives it back, undeleted. Main thread only.
//
//  - Every change of the content settings (not their state when handed over) sets the
//    window's opacity: below 1.0 (or above) with a clear background and no shadow, exactly 1.0
//    with a black one and a shadow.
//  - A second after the window last moved or was resized its frame (y-up) goes to the
//    preference "pipWindowFrame", where the next first picture-in-picture window opens; a
//    missing preferences service then stops the process.
//  - Its touch bar: the picture-in-picture button (leaves picture-in-picture), play (while the
//    video does not play) and pause (while it plays), built again whenever the content's video
//    state changes.
class PIPWindowController : public platform::WindowController, public Storyboardable<PIPWindowController> {
public:
    static constexpr int frameSaveDelayMs = 1000;

    // The preferences come from `resolver`.
    explicit PIPWindowController(std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    ~PIPWindowController() override;

    // None once the window is closed.
    PIPWindow* pipWindow() const;

    // The content's widget, shown filling the window; the window takes its size.
    QWidget* contentViewController() const;
    void setContentViewController(QWidget* content);
    // Hides the window, gives the content back and deletes the window.
    void close();

    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    // The window gets it too.
    void setPIPService(std::shared_ptr<PIPService> service);
    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    void setContentSettingService(std::shared_ptr<ContentSettingService> service);
    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    // Its video state, the current one first, says whether the video plays.
    void setContentViewerService(std::shared_ptr<ContentViewerService> service);

    // True until a content viewer service says otherwise.
    bool isVideoPlaying() const { return m_isVideoPlaying; }

    // Built on demand, kept until the video state changes or updateTouchBar().
    const platform::TouchBar& touchBar();
    bool hasTouchBar() const { return m_touchBar.has_value(); }
    void updateTouchBar() { m_touchBar.reset(); }

    // Picture-in-picture on in browser mode, or off; nothing without a service.
    void pipButtonAction();
    // Pauses a playing video, plays any other; nothing without a service or a viewer.
    void updateVideoPlayer();
    // Writes the window's frame to "pipWindowFrame"; nothing without a window.
    void savePIPWindowFrame();

private:
    void applyWindowOpacity(double opacity);
    platform::TouchBar makeTouchBar();

    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    bool m_isVideoPlaying = true;
    std::optional<platform::TouchBar> m_touchBar;
    // After the services: the observations end before them.
    platform::NotificationToken m_contentSettingObserver;
    platform::Disposable m_videoStateSubscription;
    QTimer m_pipWindowFramePersistanceTimer;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PIPWindowController)

} // namespace lumivast
