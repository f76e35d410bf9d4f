/*
 * Keeps the picture-in-picture windows with the frame recorded for each, and works out frames for
 * new ones. addPIPWindow() starts from the stored preference, while place() searches on a
 * background queue, returns to the main queue to record the result and falls back to
 * addPIPWindow() when nothing is found. The recorded frames feed that search and also the placing
 * of tool accessory windows, which sit in a second list keyed by their tool. Windows are held
 * weakly, and pipFrames() drops the entries of deleted ones before anyone reads the list.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"

#include <QScreen>

#include <algorithm>

namespace lumivast {

namespace {

// With a null `except` no window is left out, since entries of deleted windows are skipped first.
void setContentStateOfOthers(const std::vector<PIPWindowFrame>& frames, const QWidget* except, PIPContentState state)
{
    for (const PIPWindowFrame& entry : frames) {
        if (!entry.window || entry.window == except)
            continue;
        // A QWidget is not itself a PIPContentStateProvider, so the cast goes across to the
        // window's other base; windows without it are passed over.
        if (auto* provider = dynamic_cast<PIPContentStateProvider*>(entry.window.data()))
            provider->setContentState(state);
    }
}

} // namespace

BasePIPWindowManagerService::BasePIPWindowManagerService(std::shared_ptr<PreferencesService> preferencesService)
    : m_preferencesService(std::move(preferencesService))
{
}

void BasePIPWindowManagerService::pruneDeletedWindows() const
{
    std::erase_if(m_pipFrames, [](const PIPWindowFrame& entry) { return !entry.window; });
}

// Returns the live list, not a copy: adding, removing or pruning entries invalidates iterators
// into it.
const std::vector<PIPWindowFrame>& BasePIPWindowManagerService::pipFrames() const
{
    pruneDeletedWindows();
    return m_pipFrames;
}

// Copies the frames as they were recorded, without asking the windows where they are now. Being
// plain values, they can go to the background queue.
QList<platform::Rect> BasePIPWindowManagerService::recordedFrames() const
{
    QList<platform::Rect> frames;
    for (const PIPWindowFrame& entry : pipFrames())
        frames.append(entry.frame);
    return frames;
}

void BasePIPWindowManagerService::appendToolAccessoryWindow(QWidget* accessoryWindow, QWidget* tool)
{
    m_toolAccessoryWindows.push_back({accessoryWindow, tool});
}

void BasePIPWindowManagerService::dimPIPWindows(const QWidget* window)
{
    setContentStateOfOthers(pipFrames(), window, PIPContentState::dimmed);
}

// Accessory windows are hidden, not deleted, and then forgotten. The entries go even when their
// window was already hidden or gone.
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

void BasePIPWindowManagerService::positionAccessoryWindow(QWidget* accessoryWindow, const QWidget* tool)
{
    if (!accessoryWindow || !tool)
        return;
    // The callback can outlive this call, so it holds the service and the tool weakly and gives no
    // place once either is gone.
    const std::weak_ptr<BasePIPWindowManagerService*> weakSelf = m_self;
    const QPointer<const QWidget> weakTool(tool);
    // Follows the picture-in-picture window the tool window belongs to.
    platform::placeWindow(accessoryWindow, platform::parentWindow(tool),
                          [weakSelf, weakTool](const platform::Size& size) -> std::optional<platform::WindowPlace> {
        const std::shared_ptr<BasePIPWindowManagerService*> self = weakSelf.lock();
        if (!self || !weakTool)
            return std::nullopt;
        // Looked up on each run, so the place follows the tool when its parent window or that
        // window's screen has changed.
        const QWidget* parent = platform::parentWindow(weakTool);
        const QScreen* parentScreen = parent ? parent->screen() : nullptr;
        const std::optional<platform::Point> origin = pipAccessoryWindowOrigin(
            size, platform::referenceWindow(weakTool),
            parentScreen ? std::optional(platform::visibleFrame(*parentScreen)) : std::nullopt, (*self)->recordedFrames(),
            (*self)->padding());
        if (!origin)
            return std::nullopt;
        return platform::WindowPlace{{origin->x, origin->y, size.width, size.height}, std::nullopt};
    });
}

// Records and returns a frame but does not move the window; that is left to the caller. Without a
// window or a screen it records nothing and returns an empty rectangle.
platform::Rect BasePIPWindowManagerService::addPIPWindow(QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return {};
    const std::optional<platform::Rect> stored =
        m_preferencesService ? NSRectPreference(m_preferencesService, preference::pipWindowFrame).value() : std::nullopt;
    const platform::Rect current = platform::windowFrame(window);
    // A stored frame comes back on the screen it overlaps most, which need not be the window's;
    // one off every screen on the nearest, at its edge.
    const QList<platform::Rect> screens = platform::visibleFrames();
    const std::optional<qsizetype> storedScreen = stored ? platform::nearestFrameIndex(*stored, screens) : std::nullopt;
    const QSize minimum = window->minimumSize();
    const bool restoresStoredSize =
        m_preferencesService && BoolPreference(m_preferencesService, preference::savePipResizing).value();
    // When the stored frame is nearest to index 1 of `screens`, screens[1] is the area used, even
    // if the window is on another screen. Without a stored frame it is the window's own screen.
    // Without a preferences service there is no stored frame and restoresStoredSize is false.
    const platform::Rect frame =
        firstPIPWindowFrame({current.width, current.height}, stored,
                            storedScreen ? screens[*storedScreen] : platform::visibleFrame(*screen),
                            {double(minimum.width()), double(minimum.height())}, restoresStoredSize);
    m_pipFrames.push_back({window, frame});
    return frame;
}

// Uses the same padding() as the search in place(), so the choice of direction and the placement
// agree on the gap.
PIPVerticalPlacement BasePIPWindowManagerService::verticalPlacement(const platform::Rect& lastFrame,
                                                                    const platform::Rect& screenFrame) const
{
    return pipVerticalPlacement(lastFrame, screenFrame, padding());
}

void BasePIPWindowManagerService::placeWindowBeside(QWidget* window, const platform::Rect& lastFrame,
                                                    const platform::Rect& screenFrame, PlacementCompletion completion)
{
    place(window, lastFrame, screenFrame, PIPVerticalPlacement::fromBottom, std::move(completion));
}

void BasePIPWindowManagerService::placeWindowVertically(QWidget* window, const platform::Rect& lastFrame,
                                                        const platform::Rect& screenFrame, PIPVerticalPlacement placement,
                                                        PlacementCompletion completion)
{
    place(window, lastFrame, screenFrame, placement, std::move(completion));
}

// Runs in three steps: copy the inputs here, search in the background, then record and report on
// the main queue. The completion therefore comes after this call has returned.
void BasePIPWindowManagerService::place(QWidget* window, const platform::Rect& lastFrame, const platform::Rect& screenFrame,
                                        PIPVerticalPlacement placement, PlacementCompletion completion)
{
    // A snapshot: frames recorded after this point do not enter the search.
    const QList<platform::Rect> recorded = recordedFrames();
    const std::weak_ptr<BasePIPWindowManagerService*> weakSelf = m_self;
    const QPointer<QWidget> placed(window);
    const double gap = padding();
    // The background work sees values only; the window and the lists stay on the main thread.
    platform::BackgroundQueue::async([=, completion = std::move(completion)]() mutable {
        // `lastFrame` and `screenFrame` are references in place(), but [=] copies the rectangles,
        // so the caller's may be gone by now. `mutable` lets the completion be moved on rather
        // than copied.
        const std::optional<platform::Rect> found = placedPIPWindowFrame(placement, lastFrame, screenFrame, recorded, gap);
        platform::MainQueue::async([=, completion = std::move(completion)] {
            // If the service or the window went away during the search, nothing is recorded and
            // the completion is not called.
            const std::shared_ptr<BasePIPWindowManagerService*> self = weakSelf.lock();
            if (!self || !placed)
                return;
            platform::Rect frame;
            if (found) {
                frame = *found;
                (*self)->m_pipFrames.push_back({placed.data(), frame});
            } else {
                // addPIPWindow() records the entry itself, so none is added here. The completion
                // still runs, with an empty rectangle if the window has no screen.
                frame = (*self)->addPIPWindow(placed.data());
            }
            if (completion)
                completion(frame);
        });
    });
}

// Does not look for an earlier entry of the same window; removePIPWindow() takes out one entry per
// call.
void BasePIPWindowManagerService::addPIPFrame(QWidget* window, const platform::Rect& frame)
{
    m_pipFrames.push_back({window, frame});
}

void BasePIPWindowManagerService::removePIPWindow(const QWidget* window)
{
    // Pruning first keeps a null `window` from matching the entry of a deleted one.
    pruneDeletedWindows();
    const auto found = std::find_if(m_pipFrames.begin(), m_pipFrames.end(),
                                    [window](const PIPWindowFrame& entry) { return entry.window == window; });
    if (found != m_pipFrames.end())
        m_pipFrames.erase(found);
    // Undoes dimPIPWindows() for the windows that remain; the removed one keeps its state.
    setContentStateOfOthers(m_pipFrames, window, PIPContentState::normal);
}

} // namespace lumivast
