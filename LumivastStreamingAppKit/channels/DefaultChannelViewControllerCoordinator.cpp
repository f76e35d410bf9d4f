/*
 * Builds the chooser of ready-made channels and relays what the user does in it. start() has the
 * factory make a controller whose model reports picks and which itself reports Cancel, both to the
 * coordinator, which passes them to its own weakly held delegate without acting on them. Storing a
 * pick is a separate step, storePickedChannel(), left to whoever receives it.
 */
#include "LumivastStreamingAppKit/channels/DefaultChannelViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"

namespace lumivast {

void storePickedChannel(PersistenceService& persistenceService, const Channel& channel)
{
    Channel copy = channel;
    copy.id = QUuid::createUuid();
    // The stored count serves as the next index: with channels at 0, 1 and 2 stored, the copy gets
    // 3. It has to be read before save() adds the copy.
    copy.index = int(persistenceService.getChannels().size());
    persistenceService.save(copy);
}

LVDefaultChannelControllerFactory::LVDefaultChannelControllerFactory(QWidget* rootViewController, bool inProductionMode)
    : m_rootViewController(rootViewController), m_inProductionMode(inProductionMode)
{
}

std::unique_ptr<DefaultChannelSelectorViewController> LVDefaultChannelControllerFactory::makeViewController(
    platform::WeakReference<DefaultChannelSelectorViewModelDelegate> delegate) const
{
    auto model = std::make_shared<DefaultChannelSelectorViewModel>(m_inProductionMode,
                                                                   DefaultChannelSelectorViewModel::defaultTiles(m_inProductionMode));
    model->setDelegate(std::move(delegate));
    std::unique_ptr<DefaultChannelSelectorViewController> controller =
        DefaultChannelSelectorViewController::instantiate(QStringLiteral("SiteSelector"));
    controller->setViewModel(std::move(model));
    return controller;
}

DefaultChannelViewControllerCoordinator::DefaultChannelViewControllerCoordinator(std::shared_ptr<DefaultChannelControllerFactory> factory)
    : m_factory(std::move(factory))
{
}

void DefaultChannelViewControllerCoordinator::start()
{
    // A repeated start keeps the chooser already made, along with its state.
    if (viewController())
        return;
    std::unique_ptr<DefaultChannelSelectorViewController> controller =
        m_factory->makeViewController(DefaultChannelSelectorViewModelDelegate::weakReference());
    controller->setDelegate(DefaultChannelSelectorControllerDelegate::weakReference());
    // release() gives up the unique_ptr's ownership; without it the chooser would be destroyed
    // when this function returns.
    setViewController(controller.release());
}

void DefaultChannelViewControllerCoordinator::defaultChannelSelectorViewModelDidSelect(const ChannelCollectionViewItem& item)
{
    if (DefaultChannelViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->defaultChannelSelectorDidPick(item);
}

void DefaultChannelViewControllerCoordinator::defaultChannelSelectorControllerDidCancel()
{
    if (DefaultChannelViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->defaultChannelSelectorDidCancel();
}

} // namespace lumivast
