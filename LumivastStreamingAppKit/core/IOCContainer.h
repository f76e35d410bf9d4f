#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumivast {

// Anything the plug-in registry can hold.
class IOCPlugin {
public:
    virtual ~IOCPlugin() = default;

    // How the registry names the plug-in in its log line: "<TypeName: 0x…>" unless overridden.
    virtual QString description() const;
    // The plug-in's own equality; the same object unless overridden.
    virtual bool isEqual(const IOCPlugin& other) const { return this == &other; }
    // Whether it offers the named capability. A QObject plug-in offers the name of each of its
    // invokable methods (slots, signals, Q_INVOKABLE); any other plug-in offers nothing.
    virtual bool respondsTo(const QString& capability) const;
};

// A plug-in that defers its setup until it is handed out.
class LazyIOCPlugin {
public:
    virtual ~LazyIOCPlugin() = default;
    // Called every time the registry hands the plug-in out.
    virtual void loadIfNeeded() = 0;
};

// The process-wide ordered registry of plug-ins, found later by what they implement or by a
// capability they offer. Holds any number of objects (the same one more than once, too), unlike
// the container's one instance per service. Used from the main thread.
class IOCContainer {
public:
    using Plugin = std::shared_ptr<IOCPlugin>;

    // Made on first use, exactly once, kept until the process ends.
    static IOCContainer& shared();

    // Appends in order, silently.
    void add(const std::vector<Plugin>& plugins);
    // Appends with "Adding plugin <description>" in the system log.
    void add(Plugin plugin);
    // Removes the first registered plug-in equal to this one; later duplicates stay.
    void remove(const IOCPlugin& plugin);

    // Every registered plug-in that is a T, in registration order.
    template <class T>
    std::vector<std::shared_ptr<T>> pluginsThatConformTo() const
    {
        std::vector<std::shared_ptr<T>> found;
        handOut<T>(std::nullopt, [&found](const std::shared_ptr<T>& plugin) { found.push_back(plugin); });
        return found;
    }

    // The first of them. Every matching lazy plug-in is loaded, not only the one returned.
    template <class T>
    std::shared_ptr<T> plugin() const
    {
        const std::vector<std::shared_ptr<T>> found = pluginsThatConformTo<T>();
        return found.empty() ? nullptr : found.front();
    }

    template <class T>
    void foreachPlugins(const std::function<void(const std::shared_ptr<T>&)>& block) const
    {
        handOut<T>(std::nullopt, block);
    }

    // Only plug-ins that are a T and offer the capability.
    template <class T>
    void foreachPlugins(const QString& capability, const std::function<void(const std::shared_ptr<T>&)>& block) const
    {
        handOut<T>(capability, block);
    }

    const std::vector<Plugin>& plugins() const { return m_plugins; }

private:
    template <class T>
    void handOut(const std::optional<QString>& capability,
                 const std::function<void(const std::shared_ptr<T>&)>& use) const
    {
        if (!use)
            return;
        // A block that adds or removes plug-ins changes later lookups only.
        const std::vector<Plugin> snapshot = m_plugins;
        for (const Plugin& candidate : snapshot) {
            std::shared_ptr<T> plugin = std::dynamic_pointer_cast<T>(candidate);
            if (!plugin || (capability && !candidate->respondsTo(*capability)))
                continue;
            if (auto* lazy = dynamic_cast<LazyIOCPlugin*>(candidate.get()))
                lazy->loadIfNeeded();
            use(plugin);
        }
    }

    std::vector<Plugin> m_plugins;
};

} // namespace lumivast
