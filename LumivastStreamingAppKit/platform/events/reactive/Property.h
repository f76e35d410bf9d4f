#pragma once

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"
#include "LumivastStreamingAppKit/platform/events/reactive/SubjectCore.h"

#include <memory>
#include <utility>

namespace lumivast::platform {

// A value that others watch. Observing it delivers the current value at once, then the
// value of every setValue(), equal or not (removeDuplicates() keeps the changes only,
// dropFirst() skips the current value). Copies share one property. It never fails.
template <class T>
class Property : public Signal<T> {
public:
    explicit Property(T initialValue)
        : Property(std::make_shared<detail::SubjectCore<T>>(1), std::move(initialValue))
    {
    }

    T value() const { return *m_core->latest(); }
    void setValue(const T& value) { m_core->send(value); }

private:
    Property(std::shared_ptr<detail::SubjectCore<T>> core, T initialValue)
        : Signal<T>(detail::SubjectCore<T>::signalOf(core)), m_core(std::move(core))
    {
        m_core->send(initialValue);
    }

    std::shared_ptr<detail::SubjectCore<T>> m_core;
};

} // namespace lumivast::platform
