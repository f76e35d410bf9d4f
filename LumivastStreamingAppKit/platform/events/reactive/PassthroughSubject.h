#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"
#include "LumivastStreamingAppKit/platform/events/reactive/SubjectCore.h"

#include <concepts>
#include <memory>

namespace lumivast::platform {

// Sends each value to the observers present at that moment; with none, the value is lost.
// Copies share one subject. It never fails or completes.
template <class T>
class PassthroughSubject : public Signal<T> {
public:
    PassthroughSubject() : PassthroughSubject(std::make_shared<detail::SubjectCore<T>>(0)) {}

    void send(const T& value) { m_core->send(value); }
    void send()
        requires std::same_as<T, Void>
    {
        m_core->send(Void{});
    }

private:
    explicit PassthroughSubject(std::shared_ptr<detail::SubjectCore<T>> core)
        : Signal<T>(detail::SubjectCore<T>::signalOf(core)), m_core(std::move(core))
    {
    }

    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

} // namespace lumivast::platform
