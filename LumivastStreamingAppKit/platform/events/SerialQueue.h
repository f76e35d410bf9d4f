#pragma once

#include <functional>
#include <memory>

namespace lumivast::platform {

// Work run on the background pool one piece at a time, in the order it was given, so that
// answers handed on to the main queue arrive in the order they were asked for. Work already
// given runs to its end when the queue goes.
class SerialQueue {
public:
    SerialQueue();
    void async(std::function<void()> work);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lumivast::platform
