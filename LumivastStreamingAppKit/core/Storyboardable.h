#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <utility>

namespace lumivast {

// The identifier a controller has in its storyboard: the last "."-piece of its qualified type
// name ("LumivastStreamingAppKit.RecentsViewController" gives "RecentsViewController"); the
// whole name when it has no dot.
QString storyboardIdentifier(const QString& qualifiedTypeName);

// The qualified name is the one LUMIVAST_DI_TYPE gives, else the compiler's.
template <class Controller>
QString storyboardIdentifier()
{
    return storyboardIdentifier(QString::fromStdString(di::typeNamesOf<Controller>().qualified()));
}

// Screens are built in code. What a storyboard held becomes a table of factories: one per
// storyboard name and controller identifier, registered by the controller's own source file
// with a StoryboardScene. Main thread only, registration included (static registrations run
// while the library loads).
class StoryboardRegistry {
public:
    static StoryboardRegistry& shared();

    // Replaces an earlier entry under the same name and identifier.
    template <class Controller>
    void add(const QString& storyboard, const QString& identifier, std::function<std::unique_ptr<Controller>()> factory)
    {
        m_factories.insert({storyboard, identifier}, std::any(std::move(factory)));
    }

    // A new controller from the entry on every call; nothing is cached. A missing entry, or one
    // that makes another class, is a broken package: a line naming it goes to the system log
    // and the process stops.
    template <class Controller>
    std::unique_ptr<Controller> instantiate(const QString& storyboard, const QString& identifier) const
    {
        const auto* factory = std::any_cast<std::function<std::unique_ptr<Controller>()>>(entry(storyboard, identifier));
        if (!factory)
            stopForClassMismatch(storyboard, identifier);
        return (*factory)();
    }

private:
    // Stops the process when there is no entry.
    const std::any* entry(const QString& storyboard, const QString& identifier) const;
    [[noreturn]] static void stopForClassMismatch(const QString& storyboard, const QString& identifier);

    QHash<std::pair<QString, QString>, std::any> m_factories;
};

// Registers a controller class in a storyboard under its identifier, with its default
// constructor or a factory of its own. In the controller's source file:
//   static const StoryboardScene<RecentsViewController> scene(QStringLiteral("SiteSelector"));
template <class Controller>
struct StoryboardScene {
    explicit StoryboardScene(const QString& storyboard,
                             std::function<std::unique_ptr<Controller>()> factory = [] { return std::make_unique<Controller>(); })
    {
        StoryboardRegistry::shared().add<Controller>(storyboard, storyboardIdentifier<Controller>(), std::move(factory));
    }
};

// Adopted by window and view controllers that come from a storyboard:
//   class RecentsViewController : public QWidget, public Storyboardable<RecentsViewController>
// Both operations return a new controller of the adopting class, never none.
template <class Controller>
class Storyboardable {
public:
    // From the storyboard named after the class.
    static std::unique_ptr<Controller> instantiate() { return instantiate(storyboardIdentifier<Controller>()); }

    static std::unique_ptr<Controller> instantiate(const QString& storyboardName)
    {
        return StoryboardRegistry::shared().instantiate<Controller>(storyboardName, storyboardIdentifier<Controller>());
    }
};

} // namespace lumivast
