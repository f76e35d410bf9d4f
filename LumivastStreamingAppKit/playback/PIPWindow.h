#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>

namespace lumivast {

enum class PIPDefaultPosition;
class PIPService;
class PreferencesService;
class WindowBackgroundDrag;
namespace platform {
class WindowSystem;
}

// The small always-on-top window that shows a main window's content while it is in
// picture-in-picture: frameless, no taskbar entry, black behind the content, which fills it.
// While shown it keeps the program running like a main window. Its window controller
// (PIPWindowController) owns it. Main thread only.
//
// It is dragged by a press anywhere in it (WindowBackgroundDrag: the page under the pointer
// still gets its clicks), and resized from a band of `resizeBand` pixels along its edges. The
// release slides it back into its screen's visible frame; while it moves, its tool window is
// hidden and its service says it is moving. It follows the preference
// "windowSpaceSwitchingLocation" (a missing preferences service stops the process): while on,
// the window shows on every workspace. The window manager is told each time the window is on
// the display (it forgets what a window asked for once the window is hidden), and at once when
// the preference changes. A preferences change also slides it back into its screen when the
// left button has been released in it at least once, it has a service and that service says no
// window is moving. Corner positions published on its service's pipPosition
// slide it into that corner of its screen's visible frame. Ctrl+P (exactly), the main window's
// key for picture-in-picture, ends it from the window too: the menu bar is in the main window,
// which is hidden now. Escape and a double click in the window (not on one of its buttons) end
// it as well; a page in the window never sees that double click.
class PIPWindow : public QWidget, public PIPContentStateProvider {
    Q_OBJECT
public:
    // A video still worth watching; a stored frame below it is not restored.
    static constexpr QSize minimumWindowSize{160, 90};
    static constexpr int resizeBand = 6;

    // The preferences come from `resolver`; the workspaces are set through `windowSystem` (the
    // X11 one when none).
    explicit PIPWindow(std::shared_ptr<di::Resolver> resolver = sharedMainContainer(),
                       std::shared_ptr<platform::WindowSystem> windowSystem = nullptr, QWidget* parent = nullptr);
    ~PIPWindow() override;

    // Writing only stores it; the tool-window code reads it.
    PIPContentState contentState() const override { return m_contentState; }
    void setContentState(PIPContentState state) override { m_contentState = state; }

    // The picture-in-picture service of the content's main window; none until the window
    // controller hands it over. Handing one over follows its pipPosition.
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    void setPIPService(std::shared_ptr<PIPService> service);

    // None before the first press in the window; false while the left button is down in it,
    // true after its release.
    std::optional<bool> mouseUp() const;
    // True from a drag event inside the window until the next one outside it or the release.
    bool isDragging() const;
    // What the preference asks for now.
    bool isOnAllWorkspaces() const { return m_isOnAllWorkspaces; }

    // What shows where the content lets it through (the content settings' opacity makes it
    // clear), and whether the window should cast a shadow: kept for the window system, which
    // draws none here.
    void setBackgroundColor(const QColor& color);
    bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool hasShadow) { m_hasShadow = hasShadow; }

    // Slides the window into its screen's visible frame (0.25 s); nothing without a screen.
    void clampIntoScreen();
    // Slides the window, keeping its size, into that corner of its screen's visible frame
    // (0.25 s), flush with the edges; nothing without a screen.
    void snapToCorner(PIPDefaultPosition position);

    QWidget* contentView() const { return m_contentView; }
    // The content becomes the window's child and fills it; the window takes the content's
    // current size. The content before leaves the window, parentless and hidden, undeleted:
    // the content belongs to its coordinator, never to the window.
    void setContentView(QWidget* content);
    // The content leaves the window (see setContentView); nothing when it has left already.
    QWidget* takeContentView();

signals:
    // The window moved or was resized.
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void preferencesDidChange();
    // Back to the main window; nothing while the service is off (or missing).
    void leavePictureInPicture();

    // Tells the window manager where the window shows, once the window is on the display.
    void applyWorkspaces();

    PIPContentState m_contentState = PIPContentState::normal;
    std::shared_ptr<PreferencesService> m_preferences;
    std::shared_ptr<platform::WindowSystem> m_windowSystem;
    // The window's own handle, whose exposure says it is on the display.
    QPointer<QWindow> m_windowHandle;
    // The window manager was told since the window was last put on the display.
    bool m_workspacesApplied = false;
    std::shared_ptr<PIPService> m_pipService;
    platform::Disposable m_pipPositionSubscription;
    QPointer<QWidget> m_contentView;
    WindowBackgroundDrag* m_drag;
    bool m_isOnAllWorkspaces = true;
    bool m_hasShadow = true;
};

} // namespace lumivast
