#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

enum class PIPMode {
    theater, // the picture-in-picture window shows the video zoomed to fill it
    browser, // it shows the whole page
};

// Whether a main window's content is in picture-in-picture, and in which mode.
class PIPState {
public:
    static PIPState off() { return PIPState(std::nullopt); }
    static PIPState on(PIPMode mode) { return PIPState(mode); }

    bool isOff() const { return !m_mode; }
    bool isOn() const { return m_mode.has_value(); }
    // The mode while on.
    std::optional<PIPMode> mode() const { return m_mode; }

    bool operator==(const PIPState&) const = default;

private:
    explicit PIPState(std::optional<PIPMode> mode) : m_mode(mode) {}
    std::optional<PIPMode> m_mode;
};

class PIPWindowManagerService;

// One main window's picture-in-picture state. Toggles post "PIPServiceChange" with the
// service as object and no user info; the window coordinators, the page and the controls
// react to it. Those who write the state with setPIPState() post the notification
// themselves when others are to hear of it. Main thread only.
class PIPService {
public:
    virtual ~PIPService() = default;

    virtual PIPState pipState() const = 0;
    // Corner choices for every picture-in-picture window showing this service's content.
    virtual platform::PassthroughSubject<PIPDefaultPosition>& pipPosition() = 0;
    // True while a picture-in-picture window (or the main window) is being dragged.
    virtual bool pipWindowIsMoving() const = 0;
    // The process's one picture-in-picture window manager, resolved again at every call; the
    // process stops when none is defined.
    virtual std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const = 0;

    // Off becomes on(mode); on in either mode becomes off (a toggle never switches modes).
    // Then posts "PIPServiceChange".
    virtual void togglePIP(PIPMode mode) = 0;
    // Stores the state and posts nothing.
    virtual void setPIPState(const PIPState& state) = 0;
    virtual void setPIPWindowIsMoving(bool moving) = 0;

    // The handler receives the service's state after each "PIPServiceChange" of this service,
    // on the main thread, while the token lives and the service exists. Not called at once.
    [[nodiscard]] virtual platform::NotificationToken observe(std::function<void(const PIPState&)> handler) = 0;
};

class BasePIPService : public PIPService {
public:
    // The window manager is looked up in `resolver`.
    explicit BasePIPService(std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    BasePIPService(const BasePIPService&) = delete;
    BasePIPService& operator=(const BasePIPService&) = delete;

    PIPState pipState() const override { return m_pipState; }
    platform::PassthroughSubject<PIPDefaultPosition>& pipPosition() override { return m_pipPosition; }
    bool pipWindowIsMoving() const override { return m_pipWindowIsMoving; }
    std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const override;

    void togglePIP(PIPMode mode) override;
    void setPIPState(const PIPState& state) override { m_pipState = state; }
    void setPIPWindowIsMoving(bool moving) override { m_pipWindowIsMoving = moving; }

    [[nodiscard]] platform::NotificationToken observe(std::function<void(const PIPState&)> handler) override;

private:
    Requirement<PIPWindowManagerService> m_pipWindowManagerService;
    bool m_pipWindowIsMoving = false;
    PIPState m_pipState = PIPState::off();
    platform::PassthroughSubject<PIPDefaultPosition> m_pipPosition;
    // Observers hold it weakly: a notification after the service is gone does nothing.
    std::shared_ptr<BasePIPService*> m_self = std::make_shared<BasePIPService*>(this);
};

} // namespace lumivast
