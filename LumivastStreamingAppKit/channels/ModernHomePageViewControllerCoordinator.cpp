/*
 * Brings up the home page once, fills its channel strip and passes what its children report to its
 * own delegate. start() makes the page, adds it to the stacked widget, then starts the strip's
 * coordinator and, if there is one, the root tab's. Children sit in the inherited
 * childCoordinators list and are found there by type. Closing the selector and opening a channel
 * both end in closeHomePage().
 */
#include "LumivastStreamingAppKit/channels/ModernHomePageViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/channels/ModernHomePageViewController.h"
#include "LumivastStreamingAppKit/platform/Log.h"

namespace lumivast {

ModernHomePageViewControllerCoordinator::ModernHomePageViewControllerCoordinator(
    QStackedWidget* rootViewController, QList<std::shared_ptr<ViewControllerCoordinator>> children,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<NavigationService> navigationService)
    : m_rootViewController(rootViewController),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService))
{
    // Assigned in the body because an inherited member cannot appear in the initializer list.
    childCoordinators = std::move(children);
}

ModernHomePageViewControllerCoordinator::~ModernHomePageViewControllerCoordinator() = default;

// Null before start() has made the page.
ModernHomePageViewController* ModernHomePageViewControllerCoordinator::homePageViewController() const
{
    return qobject_cast<ModernHomePageViewController*>(viewController());
}

std::shared_ptr<ChannelSelectorRootTabViewControllerCoordinator> ModernHomePageViewControllerCoordinator::rootTabCoordinator() const
{
    return childCoordinator<ChannelSelectorRootTabViewControllerCoordinator>();
}

std::shared_ptr<HomePageChannelSelectorControllerCoordinator> ModernHomePageViewControllerCoordinator::channelStripCoordinator() const
{
    return childCoordinator<HomePageChannelSelectorControllerCoordinator>();
}

void ModernHomePageViewControllerCoordinator::start()
{
    // A repeated start() neither adds a second page nor starts the children again.
    if (viewController())
        return;
    std::unique_ptr<ModernHomePageViewController> made = ModernHomePageViewController::instantiate();
    // Taken before release() empties the unique_ptr; the typed pointer is needed below for the
    // strip's container.
    ModernHomePageViewController* page = made.get();
    setViewController(made.release());
    // Checked after the page is stored, so without a stacked widget the page exists but no child
    // is started.
    if (!m_rootViewController)
        return;
    // The stacked widget becomes the page's parent and owner. Adding makes the page current only
    // if the stack was empty.
    m_rootViewController->addWidget(page);

    // A strip coordinator handed in with the children is kept; otherwise one is made around the
    // page's container.
    if (!channelStripCoordinator()) {
        auto strip = std::make_shared<HomePageChannelSelectorControllerCoordinator>(
            page, page->channelStripContainer(), m_editMode, m_persistenceService, m_navigationService);
        // The strip refers back weakly, so the shared pointer in childCoordinators does not form
        // an ownership cycle.
        strip->setDelegate(HomePageChannelSelectorCoordinatorDelegate::weakReference());
        childCoordinators.append(strip);
    }
    // Looked up again because the strip may just have been appended; by now one is in the list.
    channelStripCoordinator()->start();
    if (const auto rootTab = rootTabCoordinator())
        rootTab->start();
}

void ModernHomePageViewControllerCoordinator::closeHomePage()
{
    // The delegate is held weakly, and with none the request is dropped.
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->closeHomePage();
}

void ModernHomePageViewControllerCoordinator::closeChannelSelector()
{
    closeHomePage();
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidOpenChannel()
{
    closeHomePage();
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidRequestEditOf(const Channel& channel)
{
    // The channel editor's sheet for the home page is not in the program yet.
    platform::systemLog(QStringLiteral("Home page: no channel editor to edit ") + platform::quotedForLog(channel.name));
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidRequestAddChannel()
{
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->showAddChannelSheet();
}

} // namespace lumivast
