#pragma once

#include <QTimer>

#include <memory>

namespace lumivast {

namespace platform {
class WindowController;
}

class AppWindowControllerViewModel;

// Keeps a main window's frame in the preferences ("windowFrame"): gives the window the stored
// frame as it loads (where it can still be seen, else 60 % x 65 % of the main screen, centred)
// and stores it 1.0 s after the last move or resize, never in full screen, in
// picture-in-picture only while one picture-in-picture window is open. Main thread only.
class AppWindowFrameKeeper {
public:
    static constexpr double frameSaveDelaySeconds = 1.0;
    static constexpr double relativeWindowWidth = 0.6;
    static constexpr double relativeWindowHeight = 0.65;

    // `windowController` outlives this; the preferences and the picture-in-picture state are
    // `viewModel`'s.
    AppWindowFrameKeeper(platform::WindowController& windowController, std::shared_ptr<AppWindowControllerViewModel> viewModel);
    AppWindowFrameKeeper(const AppWindowFrameKeeper&) = delete;
    AppWindowFrameKeeper& operator=(const AppWindowFrameKeeper&) = delete;

    // The one place a main window takes its stored frame: as it loads, before its content
    // coordinator puts the content in and cascades it.
    void restoreWindowFrame();
    // The window moved or was resized: the frame is stored once it has been still for
    // frameSaveDelaySeconds.
    void scheduleFrameSave();
    void cancelScheduledSave() { m_windowFramePersistanceTimer.stop(); }
    bool isFrameSavePending() const { return m_windowFramePersistanceTimer.isActive(); }
    // Stores now the frame whose save is still waiting for the second after the last move or
    // resize: the program may end within that second.
    void savePendingWindowFrame();
    void saveWindowFrame();

private:
    platform::WindowController& m_windowController;
    std::shared_ptr<AppWindowControllerViewModel> m_viewModel;
    QTimer m_windowFramePersistanceTimer;
};

} // namespace lumivast
