#pragma once

#include <functional>

namespace lumivast {

// Ends one registration when cancelled. Dropping the token does not cancel it.
class ObservationToken {
public:
    ObservationToken() = default;
    explicit ObservationToken(std::function<void()> cancellationClosure)
        : m_cancellationClosure(std::move(cancellationClosure)) {}

    void cancel()
    {
        if (m_cancellationClosure)
            m_cancellationClosure();
    }

private:
    std::function<void()> m_cancellationClosure;
};

} // namespace lumivast
