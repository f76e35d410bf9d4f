#pragma once

#include "LumivastDIKit/Factored.h"
#include "LumivastDIKit/TypeName.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace lumivast::di {

class Container;
template <class... Dependencies>
class RequirementValue;

using Tag = std::optional<std::string>;

struct FactoryKey {
    std::type_index factoryType;
    Tag tag;
    TypeNames names;

    template <class T>
    static FactoryKey of(Tag tag) { return {std::type_index(typeid(T)), std::move(tag), typeNamesOf<T>()}; }

    bool operator==(const FactoryKey& other) const { return factoryType == other.factoryType && tag == other.tag; }

    // FactoryKey(factoryType: Module.Type, tag: nil) / tag: Optional("a")
    std::string description() const;
};

struct FactoryKeyHash {
    std::size_t operator()(const FactoryKey& key) const;
};

class FactoryProtocol {
public:
    virtual ~FactoryProtocol() = default;
};

// The resolving side of the container.
class Resolver {
public:
    virtual ~Resolver() = default;

    // Empty when nothing resolves; the container has logged why.
    template <class T>
    std::shared_ptr<T> require(Tag tag = std::nullopt)
    {
        return std::static_pointer_cast<T>(resolve(FactoryKey::of<T>(std::move(tag))));
    }

protected:
    virtual std::shared_ptr<void> resolve(const FactoryKey& key) = 0;
};

template <class T>
using Getter = std::function<std::shared_ptr<T>(Resolver&)>;

// A scope decides whether what a factory makes is kept (container scope) or not (transient scope).
class Scoping : public std::enable_shared_from_this<Scoping> {
public:
    virtual ~Scoping() = default;

    virtual Container& container() const = 0;
    virtual Factored<void> scoped(std::shared_ptr<void> value) const = 0;

    template <class T>
    Factored<T> scoped(std::shared_ptr<T> value) const;

    // The factory takes the resolver and returns a std::shared_ptr to T (empty for "nothing").
    template <class T, class Factory>
        requires std::invocable<Factory, Resolver&>
    Scoping& define(Tag tag, Factory factory);

    template <class T, class Factory>
        requires std::invocable<Factory, Resolver&>
    Scoping& define(Factory factory) { return define<T>(std::nullopt, std::move(factory)); }

    template <class T>
    RequirementValue<T> given(Tag tag = std::nullopt);

    template <class T, class G>
        requires std::invocable<G, Resolver&>
    RequirementValue<T> given(G getter);

private:
    void store(FactoryKey key, std::function<Factored<void>(Resolver&)> factory);
};

class BaseScope : public Scoping {
public:
    explicit BaseScope(Container& container) : m_container(container) {}
    Container& container() const override { return m_container; }

private:
    Container& m_container;
};

class ContainerScope final : public BaseScope {
public:
    using BaseScope::BaseScope;
    Factored<void> scoped(std::shared_ptr<void> value) const override;
};

class TransientScope final : public BaseScope {
public:
    using BaseScope::BaseScope;
    Factored<void> scoped(std::shared_ptr<void> value) const override;
};

// The table of factories. Its rules:
// - One thread at a time: definition and resolution must not run concurrently; the container
//   takes no lock.
// - No cycles: definitions must not require one another in a circle. A factory that asks, itself
//   or through others, for a key still being made gets nothing, with the line
//   "Dependency cycle: " and the chain of keys joined by " -> ", ending with the repeated key;
//   the factories on the chain then fail as with any missing dependency.
// - A factory may define and resolve other entries, even replace its own.
class Container : public Resolver {
public:
    using Log = std::function<void(const std::string&)>;

    explicit Container(Log log);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Every read makes a new scope object bound to this container.
    std::shared_ptr<Scoping> containerScope();
    std::shared_ptr<Scoping> transientScope();

protected:
    std::shared_ptr<void> resolve(const FactoryKey& key) override;

private:
    friend class Scoping;
    struct CachingFactory;

    std::unordered_map<FactoryKey, std::shared_ptr<FactoryProtocol>, FactoryKeyHash> m_factories;
    std::vector<FactoryKey> m_resolving; // keys whose factories are running, outermost first
    Log m_log;
};

template <class T>
Factored<T> Scoping::scoped(std::shared_ptr<T> value) const
{
    const Factored<void> result = scoped(std::static_pointer_cast<void>(std::move(value)));
    switch (result.kind()) {
    case Factored<void>::Kind::cacheable: return Factored<T>::cacheable(std::static_pointer_cast<T>(result.value()));
    case Factored<void>::Kind::transient: return Factored<T>::transient(std::static_pointer_cast<T>(result.value()));
    case Factored<void>::Kind::fail: break;
    }
    return Factored<T>::fail(result.error());
}

template <class T, class Factory>
    requires std::invocable<Factory, Resolver&>
Scoping& Scoping::define(Tag tag, Factory factory)
{
    std::shared_ptr<const Scoping> scope = shared_from_this();
    store(FactoryKey::of<T>(std::move(tag)),
          [scope, factory = std::move(factory)](Resolver& resolver) mutable {
              std::shared_ptr<T> made = factory(resolver);
              return scope->scoped(std::static_pointer_cast<void>(std::move(made)));
          });
    return *this;
}

} // namespace lumivast::di

#include "LumivastDIKit/Requirement.h"
