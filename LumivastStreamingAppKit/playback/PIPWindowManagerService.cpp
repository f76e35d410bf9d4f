#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"

#include <algorithm>

namespace lumivast {

namespace {

void setContentStateOfOthers(const std::vector<PIPWindowFrame>& frames, const QWidget* except, PIPContentState state)
{
    for (const PIPWindowFrame& entry : frames) {
        if (!entry.window || entry.window == except)
            continue;
        if (auto* provider = dynamic_cast<PIPContentStateProvider*>(entry.window.data()))
            provider->setContentState(state);
    }
}

} // namespace

void BasePIPWindowManagerService::appendToolAccessoryWindow(QWidget* accessoryWindow, QWidget* tool)
{
    m_toolAccessoryWindows.push_back({accessoryWindow, tool});
}

void BasePIPWindowManagerService::dimPIPWindows(const QWidget* window)
{
    setContentStateOfOthers(m_pipFrames, window, PIPContentState::dimmed);
}

void BasePIPWindowManagerService::closeToolWindows(const QWidget* tool)
{
    for (const ToolAccessoryWindowEntry& entry : m_toolAccessoryWindows) {
        if (entry.tool == tool && entry.accessoryWindow && entry.accessoryWindow->isVisible())
            entry.accessoryWindow->hide();
    }
    removeToolWindows(tool);
}

void BasePIPWindowManagerService::removeToolWindows(const QWidget* tool)
{
    std::erase_if(m_toolAccessoryWindows, [tool](const ToolAccessoryWindowEntry& entry) { return entry.tool == tool; });
}

void BasePIPWindowManagerService::addPIPFrame(QWidget* window, const platform::Rect& frame)
{
    m_pipFrames.push_back({window, frame});
}

void BasePIPWindowManagerService::removePIPWindow(const QWidget* window)
{
    const auto found = std::find_if(m_pipFrames.begin(), m_pipFrames.end(),
                                    [window](const PIPWindowFrame& entry) { return entry.window == window; });
    if (found != m_pipFrames.end())
        m_pipFrames.erase(found);
    setContentStateOfOthers(m_pipFrames, window, PIPContentState::normal);
}

} // namespace lumivast
