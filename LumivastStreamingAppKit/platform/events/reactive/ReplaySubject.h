#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"
#include "LumivastStreamingAppKit/platform/events/reactive/SubjectCore.h"

#include <cstddef>
#include <memory>

namespace lumivast::platform {

// A subject that first hands every new observer the last `replayCount` values sent.
// Copies share one subject. It never fails or completes.
template <class T>
class ReplaySubject : public Signal<T> {
public:
    explicit ReplaySubject(std::size_t replayCount)
        : ReplaySubject(std::make_shared<detail::SubjectCore<T>>(replayCount))
    {
    }

    void send(const T& value) { m_core->send(value); }

private:
    explicit ReplaySubject(std::shared_ptr<detail::SubjectCore<T>> core)
        : Signal<T>(detail::SubjectCore<T>::signalOf(core)), m_core(std::move(core))
    {
    }

    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

} // namespace lumivast::platform
