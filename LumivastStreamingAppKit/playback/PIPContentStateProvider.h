#pragma once

namespace lumivast {

// Whether a picture-in-picture window (or the main window) may bring up its tool window: only
// one picture-in-picture window at a time shows one, and the others are dimmed meanwhile.
enum class PIPContentState { normal, dimmed };

// Adopted by the window classes that picture-in-picture dims; the tool-window code finds it
// on a window with dynamic_cast. Writing the state only stores it.
class PIPContentStateProvider {
public:
    virtual ~PIPContentStateProvider() = default;

    virtual PIPContentState contentState() const = 0;
    virtual void setContentState(PIPContentState state) = 0;
};

} // namespace lumivast
