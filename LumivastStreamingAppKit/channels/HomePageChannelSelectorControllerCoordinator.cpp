/*
 * Connects the home page's channel strip to the services behind it. start() creates the page and
 * its grid model, makes this coordinator the model's delegate and embeds the page. From then on
 * the model's requests arrive as the load, open, edit, move and delete calls: loading and deleting
 * go to the persistence service, opening goes to the navigation service, and what needs the
 * surrounding page goes to the weakly held delegate. Action tiles carry no channel, so asChannel()
 * returning null is what tells them apart.
 */
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorControllerCoordinator.h"

#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

namespace lumivast {

// The two widgets are held in QPointers, which turn null when the widgets are destroyed; start()
// relies on that before embedding.
HomePageChannelSelectorControllerCoordinator::HomePageChannelSelectorControllerCoordinator(
    QWidget* parentController, QWidget* containerView, platform::Property<EditMode> editMode,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<NavigationService> navigationService)
    : m_parentController(parentController),
      m_containerView(containerView),
      m_editMode(std::move(editMode)),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService))
{
}

HomePageChannelSelectorControllerCoordinator::~HomePageChannelSelectorControllerCoordinator() = default;

HomePageChannelSelectorViewController* HomePageChannelSelectorControllerCoordinator::channelSelectorViewController() const
{
    return qobject_cast<HomePageChannelSelectorViewController*>(viewController());
}

void HomePageChannelSelectorControllerCoordinator::start()
{
    if (viewController())
        return;
    std::unique_ptr<HomePageChannelSelectorViewController> page =
        HomePageChannelSelectorViewController::instantiate(QStringLiteral("ModernHomePageViewController"));
    // The model is given the service by dereferencing the pointer, so a persistence service must
    // have been passed in before start() is called.
    m_channelSelectorViewModel = std::make_shared<ChannelSelectorViewControllerViewModel>(m_editMode, *m_persistenceService);
    // Set before the page is bound, so a request raised during binding already reaches this
    // coordinator.
    m_channelSelectorViewModel->setDelegate(ChannelSelectorViewModelDelegate::weakReference());
    page->setViewModel(m_channelSelectorViewModel);
    page->bindViewModel();
    // Taken before release() empties the unique_ptr, since the embedding below still needs the
    // page under its own type.
    HomePageChannelSelectorViewController* strip = page.get();
    setViewController(page.release());
    // If either widget is gone the page is made and kept but not embedded, and a later start()
    // does not try again.
    if (m_parentController && m_containerView)
        addChildViewController(m_parentController, strip, m_containerView);
}

void HomePageChannelSelectorControllerCoordinator::loadChannels(std::function<void(const QList<Channel>&)> completion)
{
    m_persistenceService->getChannels(completion);
}

void HomePageChannelSelectorControllerCoordinator::openItem(const ChannelCollectionViewItem& item)
{
    const Channel* channel = item.asChannel();
    if (!channel) {
        if (!viewController())
            return;
        if (HomePageChannelSelectorCoordinatorDelegate* delegate = m_delegate.get())
            delegate->homePageChannelSelectorDidRequestAddChannel();
        return;
    }
    // A refused request ends here, so the delegate hears of an opening only when navigation was
    // really requested.
    if (!requestChannelNavigation(*m_navigationService, *channel))
        return;
    // The delegate may close the home page, and this coordinator with it: nothing after this.
    if (HomePageChannelSelectorCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageChannelSelectorDidOpenChannel();
}

void HomePageChannelSelectorControllerCoordinator::editItem(const ChannelCollectionViewItem& item)
{
    const Channel* channel = item.asChannel();
    // Action tiles have nothing to edit, so a request for one is dropped.
    if (!channel)
        return;
    if (HomePageChannelSelectorCoordinatorDelegate* delegate = m_delegate.get())
        delegate->homePageChannelSelectorDidRequestEditOf(*channel);
}

void HomePageChannelSelectorControllerCoordinator::moveItem(const ChannelCollectionViewItem&, int) {}

void HomePageChannelSelectorControllerCoordinator::deleteItem(const ChannelCollectionViewItem& item)
{
    // Only the stored channel is deleted here; the strip itself is not touched.
    if (const Channel* channel = item.asChannel())
        m_persistenceService->deleteChannel(*channel);
}

} // namespace lumivast
