#pragma once

#include <utility>
#include <variant>

namespace lumivast::tavrin {

// A value or the error that stands in its place. Which one it holds is fixed at construction.
template <class T, class E>
class Result {
public:
    Result(T value) : m_content(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_content(std::in_place_index<1>, std::move(error)) {}

    bool succeeded() const { return m_content.index() == 0; }
    explicit operator bool() const { return succeeded(); }

    // Only when it succeeded.
    const T& value() const& { return std::get<0>(m_content); }
    T&& value() && { return std::get<0>(std::move(m_content)); }
    const T* operator->() const { return &value(); }
    const T& operator*() const& { return value(); }

    // Only when it failed.
    const E& error() const { return std::get<1>(m_content); }

private:
    std::variant<T, E> m_content;
};

} // namespace lumivast::tavrin
