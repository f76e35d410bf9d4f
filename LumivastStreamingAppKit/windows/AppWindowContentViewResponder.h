#pragma once

#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"

namespace lumivast {

class AppWindowContentViewControllerCoordinator;
class MiniBrowserControlsViewControllerDelegate;

// Answers the content view of a window: the pointer over the content shows and hides the
// player's controls and the overlay controls, a dropped URL is requested, and the tool
// window's controls are made on request. Main thread only.
class AppWindowContentViewResponder : public AppWindowContentViewControllerDelegate {
public:
    // `content` and the tool controls' delegate outlive this.
    AppWindowContentViewResponder(AppWindowContentViewControllerCoordinator& content,
                                  MiniBrowserControlsViewControllerDelegate& toolControlsDelegate)
        : m_content(content), m_toolControlsDelegate(toolControlsDelegate)
    {
    }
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
    AppWindowContentViewControllerCoordinator& m_content;
    MiniBrowserControlsViewControllerDelegate& m_toolControlsDelegate;
};

} // namespace lumivast
