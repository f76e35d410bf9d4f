#pragma once

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/PipControlsConfig.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

class PIPService;

// The overlay's coordinator, as the panel reaches it.
class PipControlsViewControllerDelegate : public platform::WeaklyReferenced<PipControlsViewControllerDelegate> {
public:
    virtual ~PipControlsViewControllerDelegate() = default;

    // Whether the pointer is over the content the panel lies on now; none when that cannot be
    // told (the panel is in no window on screen).
    virtual std::optional<bool> isMouseInside() const = 0;
    virtual void hideWindows() = 0;
    virtual void openContentSettings() = 0;
};

// The translucent rounded panel over a picture-in-picture video: play/pause, content settings,
// hide the windows, leave picture-in-picture. It starts hidden, with play/pause hidden and
// disabled. It shows when the window's picture-in-picture turns on or the pointer enters, and
// fades out when the pointer leaves, when picture-in-picture turns off, and 1 s after it turned
// on unless the pointer is over the content then. While the content settings show, nothing
// shows or hides it.
//
// During picture-in-picture Tab reaches its buttons (in the order above; play/pause only while
// there is a video) through stand-ins in the content it lies on (its parent, else itself): the
// keyboard brings the panel up, the panel stays while the keyboard is at one of its buttons, and
// hides on leaving it as the pointer's leaving does (unless the pointer is over the content).
// Main thread only.
class PipControlsViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 250;
    static constexpr double autoHideDelaySeconds = 1.0;

    // Follows the service's picture-in-picture changes while it lives.
    explicit PipControlsViewController(std::shared_ptr<PIPService> pipService, QWidget* parent = nullptr);
    ~PipControlsViewController() override;

    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }

    PipControlsViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<PipControlsViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    PipContentSettingState pipContentSettingState() const { return m_pipContentSettingState; }
    void setPipContentSettingState(PipContentSettingState state) { m_pipContentSettingState = state; }

    // Held weakly; none at first. Set it, then bindContentViewer().
    ContentViewer* contentViewer() const { return m_contentViewer.get(); }
    void setContentViewer(ContentViewer* viewer) { m_contentViewer = viewer ? viewer->weakReference() : platform::WeakReference<ContentViewer>(); }
    const PipControlsConfig& controlsConfig() const { return m_controlsConfig; }

    // Takes the viewer's state now and follows its reports through its state-change closure,
    // which holds the panel weakly; a report from a viewer that is no longer contentViewer()
    // changes nothing. Nothing without a viewer. Whoever binds another viewer first clears the
    // previous viewer's closure.
    void bindContentViewer();

    // Hidden when `hidden` or picture-in-picture is off, shown otherwise, with a fade; nothing
    // while the content settings show.
    void setControlsHidden(bool hidden);
    // The rounded panel's state as last asked: true while it is hidden or fading out.
    bool controlsHidden() const { return m_controlsHidden; }

    QWidget* contentView() const { return m_contentView; }
    QAbstractButton* playPauseButton() const { return m_playPauseButton; }
    QAbstractButton* contentSettingsButton() const { return m_contentSettingsButton; }
    QAbstractButton* hideWindowButton() const { return m_hideWindowButton; }
    QAbstractButton* pipButton() const { return m_pipButton; }
    KeyboardStandIns* keyboardStandIns() const { return m_keyboardStandIns; }

    // The buttons' actions.
    void togglePlayPauseAction();
    void togglePipAction();
    void hideWindowAction();
    void contentSettingsButtonClicked();

private:
    void pipStateDidChange();
    void refreshPlayPauseButton();
    void followViewer(ContentViewer& reporter);
    void fitContent();
    void keyboardLeft();

    std::shared_ptr<PIPService> m_pipService;
    QWidget* m_contentView;
    QAbstractButton* m_playPauseButton;
    QAbstractButton* m_contentSettingsButton;
    QAbstractButton* m_hideWindowButton;
    QAbstractButton* m_pipButton;
    // In the content, which may outlive the panel.
    QPointer<KeyboardStandIns> m_keyboardStandIns;
    platform::NotificationToken m_pipServiceObserver;
    platform::WeakReference<PipControlsViewControllerDelegate> m_delegate;
    PipContentSettingState m_pipContentSettingState = PipContentSettingState::notVisible;
    platform::WeakReference<ContentViewer> m_contentViewer;
    PipControlsConfig m_controlsConfig;
    bool m_controlsHidden = true;
};

} // namespace lumivast
