#include "LumivastStreamingAppKit/windows/AppWindowFrameKeeper.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerViewModel.h"

#include <QWidget>

namespace lumivast {

AppWindowFrameKeeper::AppWindowFrameKeeper(platform::WindowController& windowController,
                                           std::shared_ptr<AppWindowControllerViewModel> viewModel)
    : m_windowController(windowController), m_viewModel(std::move(viewModel))
{
    m_windowFramePersistanceTimer.setSingleShot(true);
    m_windowFramePersistanceTimer.setInterval(int(frameSaveDelaySeconds * 1000));
    QObject::connect(&m_windowFramePersistanceTimer, &QTimer::timeout, [this] { saveWindowFrame(); });
}

void AppWindowFrameKeeper::restoreWindowFrame()
{
    QWidget* window = m_windowController.window();
    if (!platform::restoreWindowContentFrame(window, NSRectPreference(m_viewModel->preferencesService(), preference::windowFrame).value()))
        platform::resizeRelativeToMainScreen(window, relativeWindowWidth, relativeWindowHeight);
}

void AppWindowFrameKeeper::scheduleFrameSave()
{
    m_windowFramePersistanceTimer.start();
}

void AppWindowFrameKeeper::savePendingWindowFrame()
{
    if (!m_windowFramePersistanceTimer.isActive())
        return;
    m_windowFramePersistanceTimer.stop();
    saveWindowFrame();
}

void AppWindowFrameKeeper::saveWindowFrame()
{
    QWidget* window = m_windowController.isWindowLoaded() ? m_windowController.window() : nullptr;
    if (!window || window->isFullScreen())
        return;
    if (m_viewModel->pipService()->pipState().isOn() && !m_viewModel->hasSinglePIPWindow())
        return;
    // A frame that would not be restored (off every screen, below the minimum size) would only
    // replace a good one.
    const platform::Rect frame = platform::windowContentFrame(window);
    if (!platform::restorableFrame(frame, window))
        return;
    // Each stored frame rewrites the whole settings file on the main thread; a window opened
    // where it was stored would otherwise do so on every start.
    const NSRectPreference stored(m_viewModel->preferencesService(), preference::windowFrame);
    if (stored.value() != frame)
        stored.setValue(frame);
}

} // namespace lumivast
