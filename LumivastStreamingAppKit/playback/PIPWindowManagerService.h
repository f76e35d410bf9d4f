#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/windowing/Rect.h"
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace lumivast {

class PreferencesService;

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

// The one keeper of the process's picture-in-picture windows (container scope): where a new
// one goes, which are open, and which accessory windows their tool windows have opened.
// Windows are compared by identity; a window deleted while listed (one that went without
// removePIPWindow()) is dropped before the list is read, counted or copied, while a closed one
// that still exists stays listed. Frames are y-up (platform/windowing/WindowGeometry.h). Main thread only: placing a further
// window computes its frame off the main thread, and records it and calls back on the main
// queue.
class PIPWindowManagerService {
public:
    using PlacementCompletion = std::function<void(const platform::Rect& frame)>;

    virtual ~PIPWindowManagerService() = default;

    // In the order the windows were placed, each with the frame it was placed at (moving the
    // window later does not change it).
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
    // Moves an accessory window of a picture-in-picture window's tool window where it covers no
    // other picture-in-picture window (pipAccessoryWindowOrigin()); a tool window of no
    // picture-in-picture window places it below or above itself as usual.
    virtual void positionAccessoryWindow(QWidget* accessoryWindow, const QWidget* tool) = 0;

    // The first window: records and returns its frame, firstPIPWindowFrame() of its size and
    // minimum size, the "pipWindowFrame" preference and the visible frame of the screen that
    // preference overlaps most (else the window's own screen); the stored size counts only while
    // the preference "savePipResizing" is on. A window without screen gets the zero rectangle and
    // is not recorded.
    virtual platform::Rect addPIPWindow(QWidget* window) = 0;
    // How a further window goes against `lastFrame` on a screen of visible frame `screenFrame`.
    virtual PIPVerticalPlacement verticalPlacement(const platform::Rect& lastFrame,
                                                   const platform::Rect& screenFrame) const = 0;
    // A further window, placed with the fromBottom chain of placedPIPWindowFrame() against the
    // frames recorded when it starts. Once the frame is found, on the main queue, the window is
    // recorded with it and the completion gets it, once. When the chain finds nothing, the
    // window is placed as a first window instead. A window deleted meanwhile is neither
    // recorded nor reported.
    virtual void placeWindowBeside(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
                                   PlacementCompletion completion) = 0;
    // The same with the chain of `placement` (fromTop or fromMiddle, as verticalPlacement() said).
    virtual void placeWindowVertically(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
                                       PIPVerticalPlacement placement, PlacementCompletion completion) = 0;
    // Forgets the window's first record, then sets every other listed window back to normal
    // (also when the window was not listed).
    virtual void removePIPWindow(const QWidget* window) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PIPWindowManagerService)

class BasePIPWindowManagerService : public PIPWindowManagerService {
public:
    // The stored frame is read from the preferences service; without one there is none.
    explicit BasePIPWindowManagerService(std::shared_ptr<PreferencesService> preferencesService = nullptr);
    BasePIPWindowManagerService(const BasePIPWindowManagerService&) = delete;
    BasePIPWindowManagerService& operator=(const BasePIPWindowManagerService&) = delete;

    const std::shared_ptr<PreferencesService>& preferencesService() const { return m_preferencesService; }
    // The gap between stacked picture-in-picture windows.
    double padding() const { return pipWindowPadding; }

    const std::vector<PIPWindowFrame>& pipFrames() const override;
    const std::vector<ToolAccessoryWindowEntry>& toolAccessoryWindows() const override { return m_toolAccessoryWindows; }
    void appendToolAccessoryWindow(QWidget* accessoryWindow, QWidget* tool) override;

    void dimPIPWindows(const QWidget* window) override;
    void closeToolWindows(const QWidget* tool) override;
    void removeToolWindows(const QWidget* tool) override;
    void positionAccessoryWindow(QWidget* accessoryWindow, const QWidget* tool) override;

    platform::Rect addPIPWindow(QWidget* window) override;
    PIPVerticalPlacement verticalPlacement(const platform::Rect& lastFrame, const platform::Rect& screenFrame) const override;
    void placeWindowBeside(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
                           PlacementCompletion completion) override;
    void placeWindowVertically(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
                               PIPVerticalPlacement placement, PlacementCompletion completion) override;
    void removePIPWindow(const QWidget* window) override;

    // Records a window at a frame without placing it.
    void addPIPFrame(QWidget* window, const platform::Rect& frame);

private:
    void place(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
               PIPVerticalPlacement placement, PlacementCompletion completion);

    void pruneDeletedWindows() const;
    QList<platform::Rect> recordedFrames() const;

    std::shared_ptr<PreferencesService> m_preferencesService;
    // Pruned of deleted windows by every read.
    mutable std::vector<PIPWindowFrame> m_pipFrames;
    std::vector<ToolAccessoryWindowEntry> m_toolAccessoryWindows;
    // Placements hold it weakly: a result that arrives after the manager is gone does nothing.
    std::shared_ptr<BasePIPWindowManagerService*> m_self = std::make_shared<BasePIPWindowManagerService*>(this);
};

} // namespace lumivast
