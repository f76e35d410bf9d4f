#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/Rect.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace lumivast {

// An open picture-in-picture window and the frame (y-up) it was placed at.
struct PIPWindowFrame {
    QPointer<QWidget> window;
    platform::Rect frame;
};

// An accessory window opened from a tool window.
struct ToolAccessoryWindowEntry {
    QPointer<QWidget> accessoryWindow;
    QPointer<QWidget> tool;
};

// The one keeper of the process's picture-in-picture windows (container scope): which are
// open, and which accessory windows their tool windows have opened. Windows are compared by
// identity; a window deleted while listed stays listed as an empty pointer. Main thread only.
class PIPWindowManagerService {
public:
    virtual ~PIPWindowManagerService() = default;

    // In the order the windows were placed.
    virtual const std::vector<PIPWindowFrame>& pipFrames() const = 0;
    virtual const std::vector<ToolAccessoryWindowEntry>& toolAccessoryWindows() const = 0;
    // The tool-window code records every accessory window it opens.
    virtual void appendToolAccessoryWindow(QWidget* accessoryWindow, QWidget* tool) = 0;

    // Every listed window but `window` that is a PIPContentStateProvider becomes dimmed.
    virtual void dimPIPWindows(const QWidget* window) = 0;
    // Hides the visible accessory windows recorded for the tool window, then forgets them.
    virtual void closeToolWindows(const QWidget* tool) = 0;
    // Forgets the accessory windows recorded for the tool window; the others keep their order.
    virtual void removeToolWindows(const QWidget* tool) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PIPWindowManagerService)

// The lists and the dimming and accessory rules. Placing new picture-in-picture windows comes
// with the picture-in-picture windows themselves; they record the result with addPIPFrame().
class BasePIPWindowManagerService : public PIPWindowManagerService {
public:
    const std::vector<PIPWindowFrame>& pipFrames() const override { return m_pipFrames; }
    const std::vector<ToolAccessoryWindowEntry>& toolAccessoryWindows() const override { return m_toolAccessoryWindows; }
    void appendToolAccessoryWindow(QWidget* accessoryWindow, QWidget* tool) override;

    void dimPIPWindows(const QWidget* window) override;
    void closeToolWindows(const QWidget* tool) override;
    void removeToolWindows(const QWidget* tool) override;

    // Appends a placed window with its frame.
    void addPIPFrame(QWidget* window, const platform::Rect& frame);
    // Forgets the window's first entry, then sets every other listed window back to normal.
    void removePIPWindow(const QWidget* window);

private:
    std::vector<PIPWindowFrame> m_pipFrames;
    std::vector<ToolAccessoryWindowEntry> m_toolAccessoryWindows;
};

} // namespace lumivast
