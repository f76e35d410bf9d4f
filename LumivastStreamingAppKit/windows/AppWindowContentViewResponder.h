#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"

#include <memory>

namespace lumivast {

class AppWindowContentControllerFactory;
class MiniBrowserControlsViewControllerDelegate;
class NavigationService;
class PipControlsViewController;
class VLCPlayerViewController;

// The content whose view the responder answers, as the responder reaches it.
class AppWindowContentViewResponderHost {
public:
    // The overlay controls laid over the content; none before the content is built.
    virtual PipControlsViewController* overlayControls() const = 0;
    // The native player while its tab is in front; none otherwise.
    virtual VLCPlayerViewController* playerInFront() const = 0;
    // The content's view, which the keyboard reaches the tool window's controls from; none
    // before the content is built.
    virtual QWidget* contentView() const = 0;

protected:
    ~AppWindowContentViewResponderHost() = default;
};

// Answers the content view of a window: the pointer over the content shows and hides the
// player's controls and the overlay controls, a dropped URL is requested, and the tool
// window's controls are made on request. Main thread only.
class AppWindowContentViewResponder : public AppWindowContentViewControllerDelegate {
public:
    // The tool window's controls are made with `factory`, follow `navigationStateChange` (the
    // content's) and go to `toolControlsDelegate`; a dropped URL is requested on `factory`'s
    // navigation service. `host`, the subject and the delegate outlive this.
    AppWindowContentViewResponder(std::shared_ptr<AppWindowContentControllerFactory> factory,
                                  const platform::PassthroughSubject<platform::Void>& navigationStateChange,
                                  AppWindowContentViewResponderHost& host, MiniBrowserControlsViewControllerDelegate& toolControlsDelegate);
    AppWindowContentViewResponder(const AppWindowContentViewResponder&) = delete;
    AppWindowContentViewResponder& operator=(const AppWindowContentViewResponder&) = delete;

    // Entering shows the player's controls for 4 s, leaving hides them, moving shows them
    // again; only while the player is in front. Entering and leaving also show and hide the
    // overlay controls (in picture-in-picture only).
    void contentMouseEntered() override;
    void contentMouseExited() override;
    void contentMouseMoved() override;
    // Requested on the window's navigation service.
    void openDroppedURL(const platform::Url& url) override;
    QWidget* makeToolContentViewController() override;

private:
    std::shared_ptr<AppWindowContentControllerFactory> m_factory;
    std::shared_ptr<NavigationService> m_navigationService;
    const platform::PassthroughSubject<platform::Void>& m_navigationStateChange;
    AppWindowContentViewResponderHost& m_host;
    MiniBrowserControlsViewControllerDelegate& m_toolControlsDelegate;
};

} // namespace lumivast
