/*
 * Carries the outcome of running a factory from the scope to its caller, as a value to keep, a
 * value not to keep or a failure, and the caller switches on kind() before it reads value() or
 * error().
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace lumivast::di {

struct FactoryError {
    std::string localizedDescription;
};

// What a scope makes of a factory's result.
template <class T>
class Factored {
public:
    enum class Kind { cacheable, transient, fail };

    // The pointer is not checked here, so a null value can come with this kind too.
    static Factored cacheable(std::shared_ptr<T> value) { return {Kind::cacheable, std::move(value), {}}; }
    static Factored transient(std::shared_ptr<T> value) { return {Kind::transient, std::move(value), {}}; }
    static Factored fail(std::optional<FactoryError> error = std::nullopt) { return {Kind::fail, nullptr, std::move(error)}; }

    Kind kind() const { return m_kind; }
    const std::shared_ptr<T>& value() const { return m_value; }
    const std::optional<FactoryError>& error() const { return m_error; }

private:
    Factored(Kind kind, std::shared_ptr<T> value, std::optional<FactoryError> error)
        : m_kind(kind), m_value(std::move(value)), m_error(std::move(error)) {}

    Kind m_kind;
    std::shared_ptr<T> m_value;
    std::optional<FactoryError> m_error;
};

} // namespace lumivast::di
