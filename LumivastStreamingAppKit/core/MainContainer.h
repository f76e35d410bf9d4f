#pragma once

#include "LumivastDIKit/Container.h"

#include <cstdlib>
#include <memory>

namespace lumivast {

// The process-wide container; made on first use, lives until the process ends. Its lines go
// to the system log.
di::Container& mainContainer();
std::shared_ptr<di::Container> sharedMainContainer();

// Resolves T from its resolver on every read; a read that resolves nothing stops the process
// (the container has already said why).
template <class T>
class Requirement {
public:
    Requirement() : m_container(sharedMainContainer()) {}
    explicit Requirement(std::shared_ptr<di::Resolver> container) : m_container(std::move(container)) {}

    std::shared_ptr<T> get() const
    {
        std::shared_ptr<T> value = m_container ? m_container->template require<T>() : nullptr;
        if (!value)
            std::abort();
        return value;
    }
    std::shared_ptr<T> operator->() const { return get(); }
    T& operator*() const { return *get(); }

private:
    std::shared_ptr<di::Resolver> m_container;
};

// Like Requirement, but a read that resolves nothing yields an empty pointer.
template <class T>
class OptionalRequirement {
public:
    OptionalRequirement() : m_container(sharedMainContainer()) {}
    explicit OptionalRequirement(std::shared_ptr<di::Resolver> container) : m_container(std::move(container)) {}

    std::shared_ptr<T> get() const { return m_container ? m_container->template require<T>() : nullptr; }

private:
    std::shared_ptr<di::Resolver> m_container;
};

} // namespace lumivast
