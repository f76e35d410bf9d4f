#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/channels/ViewControllerDisplayContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <memory>

namespace lumivast {

class NavigationService;
class PersistenceService;
class RouterProtocol;

// Opens a channel the way every channel grid does: its address (custom, or the region's
// "SiteURL" address) requested as a site navigation on the window's navigation service. False,
// and nothing requested, for a channel whose address cannot be formed.
bool requestChannelNavigation(NavigationService& navigationService, const Channel& channel);

// What the channels page asks of the selector's page container.
class ChannelSelectorControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelSelectorControllerCoordinatorDelegate> {
public:
    virtual ~ChannelSelectorControllerCoordinatorDelegate() = default;

    virtual void dismissChannelSelector() = 0;
    // The selector's channel editor with an empty form.
    virtual void showEmptyChannelEditor() = 0;
    // The selector's channel editor filled with the channel.
    virtual void showChannelEditor(const Channel& channel) = 0;
    // The page's size hint may have changed.
    virtual void contentSizeDidChange() = 0;
};

// What the channels page is made from.
class ChannelSelectorControllerFactory {
public:
    virtual ~ChannelSelectorControllerFactory() = default;

    virtual ViewControllerDisplayContext displayContext() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    // Where opened channels are requested.
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<RouterProtocol> router() const = 0;
    // The page from the "SiteSelector" scenes with its model, whose delegate (held weakly) is
    // `delegate`, bound.
    virtual std::unique_ptr<ChannelSelectorViewController> makeChannelSelectorViewController(
        platform::WeakReference<ChannelSelectorViewModelDelegate> delegate) const = 0;
};

class LVChannelSelectorControllerFactory : public ChannelSelectorControllerFactory {
public:
    LVChannelSelectorControllerFactory(ViewControllerDisplayContext displayContext,
                                       std::shared_ptr<PersistenceService> persistenceService,
                                       std::shared_ptr<NavigationService> navigationService,
                                       std::shared_ptr<RouterProtocol> router, platform::Property<EditMode> editMode);

    ViewControllerDisplayContext displayContext() const override { return m_displayContext; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<RouterProtocol> router() const override { return m_router; }
    const platform::Property<EditMode>& editMode() const { return m_editMode; }

    std::unique_ptr<ChannelSelectorViewController> makeChannelSelectorViewController(
        platform::WeakReference<ChannelSelectorViewModelDelegate> delegate) const override;

private:
    ViewControllerDisplayContext m_displayContext;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<RouterProtocol> m_router;
    platform::Property<EditMode> m_editMode;
};

// Puts the channels page into the channel selector and does what its model asks: loads, moves
// and deletes channels through the persistence service (the page follows what the service then
// publishes), opens a channel by requesting its address on the window's navigation service and
// asking to close the selector, and hands edits and the add tile to the selector's editor.
// Requests to the delegate are dropped when it is gone; the navigation is requested anyway.
// Main thread only.
class ChannelSelectorViewControllerCoordinator : public ViewControllerCoordinator,
                                                 public ChannelSelectorViewControllerDelegate,
                                                 public ChannelSelectorViewModelDelegate {
public:
    explicit ChannelSelectorViewControllerCoordinator(std::shared_ptr<ChannelSelectorControllerFactory> factory);
    ~ChannelSelectorViewControllerCoordinator() override;

    const std::shared_ptr<ChannelSelectorControllerFactory>& factory() const { return m_factory; }
    const ViewControllerDisplayContext& displayContext() const { return m_displayContext; }
    const std::shared_ptr<RouterProtocol>& router() const { return m_router; }

    // Held weakly; none at first.
    platform::WeakReference<ChannelSelectorControllerCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<ChannelSelectorControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    ChannelSelectorViewController* channelSelectorViewController() const;

    // Makes the page the first time, then installs it by display context: as a new page of the
    // router's container (tab view controller), filling a container view (child of its
    // parent), or nowhere (window).
    void start() override;

    void loadChannels(std::function<void(const QList<Channel>&)> completion) override;
    // The add tile asks for the empty editor; a channel: its address (custom, or the region's
    // "SiteURL" address) is requested as a site navigation, then the selector is asked to close.
    // A channel whose address cannot be formed opens nothing.
    void openItem(const ChannelCollectionViewItem& item) override;
    // The add tile: as openItem(); a channel: its editor.
    void editItem(const ChannelCollectionViewItem& item) override;
    // Channels only; action tiles are never stored.
    void moveItem(const ChannelCollectionViewItem& item, int to) override;
    void deleteItem(const ChannelCollectionViewItem& item) override;

    void contentSizeDidChange() override;

private:
    std::shared_ptr<ChannelSelectorControllerFactory> m_factory;
    ViewControllerDisplayContext m_displayContext;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<RouterProtocol> m_router;
    platform::WeakReference<ChannelSelectorControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
