/*
 * Turns a chain of dependencies into one factory on a scope. Scoping::given starts the chain with
 * a single getter, each further given wraps the earlier getter in a new one, and define hands the
 * scope a factory that runs the whole chain before the caller's own. Writing the chain resolves
 * nothing; the getters run each time that factory runs. A missing dependency becomes nullopt and
 * then a null result, so the caller's factory receives no null dependency.
 */
#pragma once

#include "LumivastDIKit/Container.h"

#include <optional>
#include <tuple>
#include <utility>

namespace lumivast::di {

// A chain of dependencies started on a scope with `given` and ended with `define`.
class Requirement {
public:
    explicit Requirement(std::shared_ptr<Scoping> scope) : m_scope(std::move(scope)) {}
    Scoping& scope() const { return *m_scope; }

protected:
    // Keeps the scope alive from one step of the chain to the next, as the container makes a new
    // scope object on every read.
    std::shared_ptr<Scoping> m_scope;
};

template <class... Dependencies>
class RequirementValue : public Requirement {
    static_assert(sizeof...(Dependencies) >= 1 && sizeof...(Dependencies) <= 6,
                  "a requirement chain holds one to six dependencies");

public:
    using Value = std::tuple<std::shared_ptr<Dependencies>...>;
    using ValueGetter = std::function<std::optional<Value>(Resolver&)>;

    RequirementValue(std::shared_ptr<Scoping> scope, ValueGetter getter)
        : Requirement(std::move(scope)), m_getter(std::move(getter)) {}

    template <class U>
    RequirementValue<Dependencies..., U> given(Tag tag = std::nullopt) const
    {
        return given<U>([tag](Resolver& resolver) { return resolver.require<U>(tag); });
    }

    // Dependencies resolve in chain order; the first one that is missing stops the chain.
    template <class U, class G>
        requires std::invocable<G, Resolver&>
    RequirementValue<Dependencies..., U> given(G getter) const
    {
        // Copies the earlier getter and leaves this chain unchanged, so one prefix can serve
        // several definitions.
        return RequirementValue<Dependencies..., U>(
            m_scope, [earlier = m_getter, getter = Getter<U>(std::move(getter))](
                         Resolver& resolver) -> std::optional<std::tuple<std::shared_ptr<Dependencies>..., std::shared_ptr<U>>> {
                // For given<A>().given<B>().given<C>() the calls go down to A first, then B, then
                // C; without an A, neither B nor C is asked for.
                std::optional<Value> value = earlier(resolver);
                if (!value)
                    return std::nullopt;
                std::shared_ptr<U> next = getter(resolver);
                if (!next)
                    return std::nullopt;
                return std::tuple_cat(std::move(*value), std::make_tuple(std::move(next)));
            });
    }

    // The factory takes every dependency in `given` order, then the resolver.
    template <class U, class Factory>
    Scoping& define(Tag tag, Factory factory) const
    {
        return m_scope->define<U>(
            std::move(tag), [getter = m_getter, factory = std::move(factory)](Resolver& resolver) mutable -> std::shared_ptr<U> {
                std::optional<Value> value = getter(resolver);
                if (!value)
                    return nullptr;
                // After given<A>().given<B>() this calls factory(a, b, resolver); the local tuple
                // holds the dependencies until the call returns.
                return std::apply([&](auto&... dependencies) -> std::shared_ptr<U> { return factory(dependencies..., resolver); },
                                  *value);
            });
    }

    template <class U, class Factory>
    Scoping& define(Factory factory) const { return define<U>(std::nullopt, std::move(factory)); }

private:
    ValueGetter m_getter;
};

template <class T>
RequirementValue<T> Scoping::given(Tag tag)
{
    return given<T>([tag](Resolver& resolver) { return resolver.require<T>(tag); });
}

template <class T, class G>
    requires std::invocable<G, Resolver&>
RequirementValue<T> Scoping::given(G getter)
{
    // shared_from_this() needs a scope already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    return RequirementValue<T>(shared_from_this(), [getter = Getter<T>(std::move(getter))](Resolver& resolver)
                                   -> std::optional<std::tuple<std::shared_ptr<T>>> {
        std::shared_ptr<T> value = getter(resolver);
        if (!value)
            return std::nullopt;
        return std::make_tuple(std::move(value));
    });
}

} // namespace lumivast::di
