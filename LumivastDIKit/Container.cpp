/*
 * Keeps factories by key, runs one when its key is resolved, and caches what it made if the result
 * is marked cacheable. store() puts an entry in the map; resolve() returns the entry's cached
 * instance or runs its factory, passing the container itself so that the factory can resolve what
 * it depends on. m_resolving holds the keys whose factories are running, which is how a cycle is
 * noticed.
 */
#include "LumivastDIKit/Container.h"

#include "LumivastDIKit/QuotedText.h"

#include <algorithm>

namespace lumivast::di {

std::string FactoryKey::description() const
{
    const std::string tagDescription = tag ? "Optional(" + quotedForLog(*tag) + ")" : "nil";
    return "FactoryKey(factoryType: " + names.qualified() + ", tag: " + tagDescription + ")";
}

std::size_t FactoryKeyHash::operator()(const FactoryKey& key) const
{
    // A missing tag contributes 0, and x ^ 0 is x, so an untagged key hashes as its type alone.
    const std::size_t tagHash = key.tag ? std::hash<std::string>{}(*key.tag) : 0;
    return std::hash<std::type_index>{}(key.factoryType) ^ tagHash;
}

struct Container::CachingFactory final : FactoryProtocol {
    explicit CachingFactory(std::function<Factored<void>(Resolver&)> factory) : factory(std::move(factory)) {}

    const std::function<Factored<void>(Resolver&)> factory;
    // Stays empty after a transient result, so the factory runs again on the next resolve.
    std::shared_ptr<void> cachedInstance;
};

void Scoping::store(FactoryKey key, std::function<Factored<void>(Resolver&)> factory)
{
    // A new definition for the same key replaces the old one and its cached instance.
    container().m_factories.insert_or_assign(std::move(key),
                                             std::make_shared<Container::CachingFactory>(std::move(factory)));
}

Factored<void> ContainerScope::scoped(std::shared_ptr<void> value) const
{
    // A null value becomes a failure, so resolve() does not cache it and a later call tries the
    // factory again.
    return value ? Factored<void>::cacheable(std::move(value)) : Factored<void>::fail();
}

Factored<void> TransientScope::scoped(std::shared_ptr<void> value) const
{
    return value ? Factored<void>::transient(std::move(value)) : Factored<void>::fail();
}

Container::Container(Log log) : m_log(std::move(log))
{
    // A container made without a log function stays silent rather than failing on its first line.
    if (!m_log)
        m_log = [](const std::string&) {};
}

Container::~Container() = default;

std::shared_ptr<Scoping> Container::containerScope()
{
    return std::make_shared<ContainerScope>(*this);
}

std::shared_ptr<Scoping> Container::transientScope()
{
    return std::make_shared<TransientScope>(*this);
}

std::shared_ptr<void> Container::resolve(const FactoryKey& key)
{
    const auto found = m_factories.find(key);
    const auto entry = found == m_factories.end()
                           ? nullptr
                           : std::dynamic_pointer_cast<CachingFactory>(found->second);
    if (!entry) {
        m_log("No factory for key: " + key.description());
        return nullptr;
    }
    if (entry->cachedInstance)
        return entry->cachedInstance;

    // A factory that needs, through others, what it makes would recurse until the stack ends.
    const auto repeated = std::find(m_resolving.cbegin(), m_resolving.cend(), key);
    if (repeated != m_resolving.cend()) {
        // If A needs B and B needs A, m_resolving holds A, B when A comes round again, and the
        // line reads A -> B -> A. Keys before the repeated one are left out.
        std::string chain;
        for (auto link = repeated; link != m_resolving.cend(); ++link)
            chain += link->description() + " -> ";
        m_log("Dependency cycle: " + chain + key.description());
        return nullptr;
    }

    // The entry is held while its factory runs: the factory may define or resolve other
    // entries, even replace this one.
    m_resolving.push_back(key);
    const Factored<void> made = entry->factory(*this);
    // Popped before the outcome is looked at, so that a later resolve of this key is not taken for
    // a cycle.
    m_resolving.pop_back();
    const std::string tagText = key.tag.value_or("");
    switch (made.kind()) {
    case Factored<void>::Kind::cacheable:
        m_log("Cached Instance of type [" + key.names.name + "] " + tagText);
        // This goes into the held entry: if the factory redefined its own key, the new entry does
        // not receive this instance.
        entry->cachedInstance = made.value();
        return made.value();
    case Factored<void>::Kind::transient:
        m_log("Transient instance of type [" + key.names.name + "] " + tagText);
        return made.value();
    case Factored<void>::Kind::fail:
        break;
    }
    const std::string reason = made.error() ? made.error()->localizedDescription : "unknown error";
    m_log("Fail to resolve " + key.names.name + " " + tagText + " : " + reason);
    return nullptr;
}

} // namespace lumivast::di
