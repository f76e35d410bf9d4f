#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class AddressBarService;
class NavigationService;

// What the address bar asks of the selector's root.
class AddressBarViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<AddressBarViewControllerCoordinatorDelegate> {
public:
    virtual ~AddressBarViewControllerCoordinatorDelegate() = default;
    virtual void addressBarDidRequestClose() = 0;
    virtual void addressBarDidRequestSuggestionCommand(SuggestionListCommand command) = 0;
    virtual void addressBarDidRequestChannelEditor(const platform::Url& url) = 0;
};

// Where the address bar goes and what it is made from.
class AddressBarControllerFactory {
public:
    virtual ~AddressBarControllerFactory() = default;
    virtual QWidget* parentController() const = 0;
    // The container the bar fills.
    virtual QWidget* rootView() const = 0;
    // The selector root's view context, shared with it.
    virtual platform::Property<ChannelSelectorViewContext> viewContext() const = 0;
    virtual std::shared_ptr<AddressBarService> addressBarService() const = 0;
    // A new bar on a new view model whose delegate is the given one.
    virtual AddressBarViewController* makeAddressBarViewController(
        platform::WeakReference<AddressBarViewControllerViewModelDelegate> delegate) = 0;
};

class LVAddressBarControllerFactory : public AddressBarControllerFactory {
public:
    LVAddressBarControllerFactory(QWidget* parentController, QWidget* rootView,
                                  platform::Property<ChannelSelectorViewContext> viewContext,
                                  std::shared_ptr<AddressBarService> addressBarService,
                                  std::shared_ptr<NavigationService> navigationService);

    QWidget* parentController() const override { return m_parentController; }
    QWidget* rootView() const override { return m_rootView; }
    platform::Property<ChannelSelectorViewContext> viewContext() const override { return m_viewContext; }
    std::shared_ptr<AddressBarService> addressBarService() const override { return m_addressBarService; }
    AddressBarViewController* makeAddressBarViewController(
        platform::WeakReference<AddressBarViewControllerViewModelDelegate> delegate) override;

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_rootView;
    platform::Property<ChannelSelectorViewContext> m_viewContext;
    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<NavigationService> m_navigationService;
};

// Puts the address bar into the selector root and passes its requests up. While the service
// lives, whatever the user types switches the root: an empty text shows the pages, any other
// text the suggestion list. Main thread only.
class AddressBarViewControllerCoordinator : public ViewControllerCoordinator,
                                            public AddressBarViewControllerDelegate,
                                            public AddressBarViewControllerViewModelDelegate {
public:
    explicit AddressBarViewControllerCoordinator(std::shared_ptr<AddressBarControllerFactory> factory);
    ~AddressBarViewControllerCoordinator() override;

    void setDelegate(platform::WeakReference<AddressBarViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    AddressBarViewController* addressBarViewController() const
    {
        return qobject_cast<AddressBarViewController*>(viewController());
    }

    // Makes the bar the first time, then fills the root view with it.
    void start() override;

    ChannelSelectorViewContext viewContext() const override { return m_viewContext.value(); }
    void closeSelector() override;
    void forwardSuggestionCommand(SuggestionListCommand command) override;
    // The root opens the channel editor, and shows its pages whether or not it could.
    void requestChannelEditor(const platform::Url& url) override;

private:
    std::shared_ptr<AddressBarControllerFactory> m_factory;
    std::shared_ptr<AddressBarService> m_addressBarService;
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_rootView;
    platform::Property<ChannelSelectorViewContext> m_viewContext;
    platform::WeakReference<AddressBarViewControllerCoordinatorDelegate> m_delegate;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
