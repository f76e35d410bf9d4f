#pragma once

#include <functional>
#include <utility>

namespace lumivast::platform {

// Owns one subscription: destroying or disposing it ends the subscription. Keep it in a
// DisposeBag to tie the subscription to the bag's owner.
class [[nodiscard]] Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> dispose) : m_dispose(std::move(dispose)) {}
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    Disposable(Disposable&& other) noexcept : m_dispose(std::exchange(other.m_dispose, {})) {}
    Disposable& operator=(Disposable&& other) noexcept
    {
        if (this != &other) {
            dispose();
            m_dispose = std::exchange(other.m_dispose, {});
        }
        return *this;
    }
    ~Disposable() { dispose(); }

    void dispose()
    {
        // Taken out first: the action may end up disposing this object again.
        if (std::function<void()> action = std::exchange(m_dispose, {}))
            action();
    }
    bool isDisposed() const { return !m_dispose; }

private:
    std::function<void()> m_dispose;
};

} // namespace lumivast::platform
