#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/Rect.h"
#include "LumivastStreamingAppKit/playback/PIPWindowCoordinatorFactory.h"
#include "LumivastStreamingAppKit/playback/WindowControllerContentCoordinator.h"
#include "LumivastStreamingAppKit/windows/ContentWindowCoordinator.h"

#include <memory>

namespace lumivast {

class PIPState;
class PIPWindowManagerService;

// The application coordinator, as a picture-in-picture window coordinator sees it.
class PIPWindowControllerDelegate : public platform::WeaklyReferenced<PIPWindowControllerDelegate> {
public:
    virtual ~PIPWindowControllerDelegate() = default;

    // The content's picture-in-picture state turned off: the delegate gives the content a main
    // window again and stops the coordinator. It may drop the coordinator here.
    virtual void pipWindowControllerDidEnd(const std::shared_ptr<PIPWindowContent>& contentCoordinator) = 0;
};

// Drives one picture-in-picture window around a main window's content: makes the window on
// the first start and places it next to the picture-in-picture windows already open, shows it
// on every start, closes it on stop, and tells its delegate when the content's
// picture-in-picture state turns off. The application coordinator owns it (shared) and
// starts and stops it. Main thread only.
//
// Placing, on the first start: when picture-in-picture windows are open and one screen wholly
// holds the new window, against the frame of the oldest open one (the first of the window
// manager's pipFrames()) within that screen's visible frame, as the manager's
// verticalPlacement() says; otherwise as the first window (addPIPWindow()). The manager finds
// the frame; it is set on the main queue, and the window is shown 0.3 s later. A start while
// that runs adds nothing; a placement that completes after stop() is taken back from the
// manager. The window manager is the one `resolver` gives; reading it when none resolves stops
// the process.
class PIPWindowControllerCoordinator : public ContentWindowCoordinator, public WindowControllerContentCoordinator {
public:
    static constexpr double showDelaySeconds = 0.3;

    // Takes the content and its picture-in-picture, site and navigation services from the
    // factory, and follows the picture-in-picture service's changes while it lives.
    explicit PIPWindowControllerCoordinator(std::shared_ptr<PIPWindowCoordinatorFactory> factory,
                                            std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    ~PIPWindowControllerCoordinator() override;
    PIPWindowControllerCoordinator(const PIPWindowControllerCoordinator&) = delete;
    PIPWindowControllerCoordinator& operator=(const PIPWindowControllerCoordinator&) = delete;

    // Makes the window when there is none (with the content's widget in it); nothing when the
    // factory makes no controller or the controller has no window. Places the window the first
    // time, shows it every later time.
    void start();
    // Unregisters the window from the window manager, closes it (the content's widget leaves it,
    // undeleted) and drops the window controller. Nothing without window controller.
    void stop();

    const std::shared_ptr<PIPWindowCoordinatorFactory>& factory() const { return m_factory; }
    // The content shown; the coordinator owns it.
    const std::shared_ptr<PIPWindowContent>& windowContentControllerCoordinator() const { return m_content; }
    // The same content, as a main window's content coordinator; none when it is not one.
    std::shared_ptr<AppWindowContentViewControllerCoordinator> contentCoordinator() const override;
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }

    // The window controller, while there is one.
    PIPWindowController* pipWindowController() const;
    // True until the window has been placed and shown once.
    bool setInitialPosition() const { return m_setInitialPosition; }

    // Held weakly; none at first.
    platform::WeakReference<PIPWindowControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<PIPWindowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    QWidget* window() const;
    void handlePIPState(const PIPState& state);
    void place(QWidget* window);
    void applyFrame(QWidget* window, const platform::Rect& frame);

    std::shared_ptr<PIPWindowContent> m_content;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<PIPWindowCoordinatorFactory> m_factory;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<di::Resolver> m_resolver;
    bool m_setInitialPosition = true;
    bool m_isPlacing = false;
    platform::WeakReference<PIPWindowControllerDelegate> m_delegate;
    // Deferred work holds it weakly: whatever arrives after the coordinator is gone does nothing.
    std::shared_ptr<PIPWindowControllerCoordinator*> m_self = std::make_shared<PIPWindowControllerCoordinator*>(this);
    platform::NotificationToken m_pipServiceObserver;
};

} // namespace lumivast
