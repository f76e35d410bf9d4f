/*
 * Makes the general pane through the factory and hands it to the tab controller. The root widget
 * is read from the factory once, at construction, and then watched through a QPointer. The pane is
 * stored with setViewController(), and its presence there is what makes a later start() return
 * early.
 */
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/AnimatedFrameTabViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralGlobalPreferencesViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesControllerFactory.h"

#include <QIcon>

namespace lumivast {

namespace {

// The desktop theme's icon, else the one in the application package.
QIcon generalPreferencesIcon()
{
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            QIcon(QStringLiteral(":/bundle/images/PreferencesGeneral.svg")));
}

} // namespace

GeneralPreferencesViewControllerCoordinator::GeneralPreferencesViewControllerCoordinator(
    std::shared_ptr<GeneralPreferencesControllerFactory> factory)
    : m_factory(std::move(factory)), m_rootViewController(m_factory->rootViewController())
{
}

GeneralPreferencesViewControllerCoordinator::~GeneralPreferencesViewControllerCoordinator()
{
    platform::standardOutput(QStringLiteral("--- Deinit General prefs coordinator"));
}

void GeneralPreferencesViewControllerCoordinator::start()
{
    if (viewController())
        return;
    std::unique_ptr<GeneralGlobalPreferencesViewController> pane = m_factory->makeGeneralPreferencesViewController();
    // From here the unique_ptr no longer deletes the pane.
    GeneralGlobalPreferencesViewController* made = pane.release();
    setViewController(made);
    // The cast gives null for a root that has been deleted as well as for one of another type; the
    // pane is then made and stored but gets no tab.
    if (auto* tabs = qobject_cast<AnimatedFrameTabViewController*>(m_rootViewController.data()))
        tabs->addTabViewItem(made, made->windowTitle(), generalPreferencesIcon());
}

} // namespace lumivast
