#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Disposable.h"

#include <utility>
#include <vector>

namespace lumivast::platform {

// The subscriptions of one owner; they end when the bag is destroyed or disposed.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag() { dispose(); }

    void add(Disposable disposable) { m_disposables.push_back(std::move(disposable)); }

    // Ends every subscription now, the latest first; the bag can take new ones afterwards.
    void dispose()
    {
        // A subscription's end may add to or dispose this bag again: work on a detached list.
        std::vector<Disposable> ending = std::exchange(m_disposables, {});
        while (!ending.empty()) {
            ending.back().dispose();
            ending.pop_back();
        }
    }

    bool isEmpty() const { return m_disposables.empty(); }

private:
    std::vector<Disposable> m_disposables;
};

} // namespace lumivast::platform
