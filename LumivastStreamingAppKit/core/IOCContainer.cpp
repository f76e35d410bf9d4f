/*
 * Keeps plug-ins in one ordered list and answers questions about their names and capabilities.
 * Adding drops null pointers, and removal relies on the plug-in's own equality. The templates in
 * the header walk this list and call respondsTo when a capability is asked for.
 */
#include "LumivastStreamingAppKit/core/IOCContainer.h"

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QMetaMethod>
#include <QObject>

#include <algorithm>
#include <iterator>

namespace lumivast {

QString IOCPlugin::description() const
{
    return QStringLiteral("<%1: 0x%2>")
        .arg(QString::fromStdString(di::demangledName(typeid(*this))))
        .arg(quintptr(this), 0, 16);
}

bool IOCPlugin::respondsTo(const QString& capability) const
{
    // A cross-cast: IOCPlugin is no QObject, but the plug-in's full type may derive from both.
    const auto* object = dynamic_cast<const QObject*>(this);
    if (!object)
        return false;
    const QMetaObject* meta = object->metaObject();
    const QByteArray name = capability.toUtf8();
    // Counting from 0 takes in inherited methods, so QObject's own, such as deleteLater, match
    // too.
    for (int i = 0; i < meta->methodCount(); ++i) {
        // name() has no parameter list: "play" matches play(int), while "play(int)" matches
        // nothing.
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

IOCContainer& IOCContainer::shared()
{
    // Never destroyed: plug-ins still registered at exit (window controllers) must not be
    // released by static destruction, after the application object is gone.
    static IOCContainer* const registry = new IOCContainer;
    return *registry;
}

void IOCContainer::add(const std::vector<Plugin>& plugins)
{
    std::copy_if(plugins.begin(), plugins.end(), std::back_inserter(m_plugins),
                 [](const Plugin& plugin) { return plugin != nullptr; });
}

void IOCContainer::add(Plugin plugin)
{
    if (!plugin)
        return;
    platform::systemLog(QStringLiteral("Adding plugin ") + plugin->description());
    m_plugins.push_back(std::move(plugin));
}

void IOCContainer::remove(const IOCPlugin& plugin)
{
    // The registered plug-in's isEqual decides, with the argument as the other side, which matters
    // when an override is not symmetric.
    const auto found = std::find_if(m_plugins.begin(), m_plugins.end(), [&plugin](const Plugin& candidate) {
        return candidate && candidate->isEqual(plugin);
    });
    if (found != m_plugins.end())
        m_plugins.erase(found);
}

} // namespace lumivast
