#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class HomePageChannelSelectorViewController;
class NavigationService;
class PersistenceService;

// What the home page's channel strip tells the page that holds it.
class HomePageChannelSelectorCoordinatorDelegate
    : public platform::WeaklyReferenced<HomePageChannelSelectorCoordinatorDelegate> {
public:
    virtual ~HomePageChannelSelectorCoordinatorDelegate() = default;

    // A channel's navigation was requested.
    virtual void homePageChannelSelectorDidOpenChannel() = 0;
    // The user asked to edit the channel.
    virtual void homePageChannelSelectorDidRequestEditOf(const Channel& channel) = 0;
    // The add tile was clicked: the add-channel sheet is wanted.
    virtual void homePageChannelSelectorDidRequestAddChannel() = 0;
};

// Puts the home page's channel strip into its container and does what the strip's grid model
// asks: loads the channels from the persistence service (the strip follows what the service
// publishes after each change), opens a channel as every channel grid does (its address
// requested as a site navigation on the window's navigation service) and then tells the
// delegate, hands edits to the delegate, deletes channels through the service and never
// reorders them. Requests to a delegate that is gone are dropped. Main thread only.
class HomePageChannelSelectorControllerCoordinator : public ViewControllerCoordinator,
                                                     public ChannelSelectorViewModelDelegate {
public:
    // The strip fills `containerView`, a view of `parentController`, as a child controller.
    HomePageChannelSelectorControllerCoordinator(QWidget* parentController, QWidget* containerView,
                                                 platform::Property<EditMode> editMode,
                                                 std::shared_ptr<PersistenceService> persistenceService,
                                                 std::shared_ptr<NavigationService> navigationService);
    ~HomePageChannelSelectorControllerCoordinator() override;

    platform::WeakReference<HomePageChannelSelectorCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<HomePageChannelSelectorCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    HomePageChannelSelectorViewController* channelSelectorViewController() const;
    // None before start().
    const std::shared_ptr<ChannelSelectorViewControllerViewModel>& channelSelectorViewModel() const
    {
        return m_channelSelectorViewModel;
    }

    // The first start makes the strip page, a grid model whose delegate is this coordinator,
    // hands the model to the page and embeds the page; later starts do nothing.
    void start() override;

    void loadChannels(std::function<void(const QList<Channel>&)> completion) override;
    // An action tile asks the delegate for the add-channel sheet (only once the strip exists); a
    // channel is opened, then the delegate hears of it. A channel whose address cannot be
    // formed opens nothing and tells nobody.
    void openItem(const ChannelCollectionViewItem& item) override;
    // Channels only, to the delegate.
    void editItem(const ChannelCollectionViewItem& item) override;
    // The strip cannot be reordered: nothing is stored.
    void moveItem(const ChannelCollectionViewItem& item, int to) override;
    void deleteItem(const ChannelCollectionViewItem& item) override;

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    platform::Property<EditMode> m_editMode;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    platform::WeakReference<HomePageChannelSelectorCoordinatorDelegate> m_delegate;
    std::shared_ptr<ChannelSelectorViewControllerViewModel> m_channelSelectorViewModel;
};

} // namespace lumivast
