#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class AddressBarService;
class AppProperties;
class NavigationService;
class PersistenceService;
class TopDomainsService;
class WebAutocompleteService;

namespace di {
class Resolver;
}

// What the suggestion list asks of the selector's root.
class AutoSuggestionViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<AutoSuggestionViewControllerCoordinatorDelegate> {
public:
    virtual ~AutoSuggestionViewControllerCoordinatorDelegate() = default;
    virtual void focusAddressBar() = 0;
    virtual void dismissChannelSelector() = 0;
    virtual void showChannelEditor(const ChannelSuggestion& suggestion) = 0;
    virtual void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) = 0;
};

// Where the suggestion list goes and what its model is made from.
class AutoSuggestionControllerFactory {
public:
    virtual ~AutoSuggestionControllerFactory() = default;
    virtual std::shared_ptr<AppProperties> appProperties() const = 0;
    virtual std::shared_ptr<WebAutocompleteService> webAutoCompleteService() const = 0;
    // None: the list offers no well-known sites.
    virtual std::shared_ptr<TopDomainsService> topDomainService() const = 0;
    // The container the list fills.
    virtual QWidget* rootView() const = 0;
    virtual std::shared_ptr<AddressBarService> addressBarService() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    // A new model on the services above.
    virtual std::shared_ptr<AutoSuggestionViewControllerViewModel> makeAutoSuggestionViewControllerViewModel() const;
};

// Resolves the app properties, the web suggestion service and the well-known sites from the
// application's services on each read; the rest is the selector's.
class LVAutoSuggestionControllerFactory : public AutoSuggestionControllerFactory {
public:
    LVAutoSuggestionControllerFactory(std::shared_ptr<di::Resolver> resolver, QWidget* rootView,
                                      std::shared_ptr<AddressBarService> addressBarService,
                                      std::shared_ptr<NavigationService> navigationService,
                                      std::shared_ptr<PersistenceService> persistenceService);

    std::shared_ptr<AppProperties> appProperties() const override;
    std::shared_ptr<WebAutocompleteService> webAutoCompleteService() const override;
    std::shared_ptr<TopDomainsService> topDomainService() const override;
    QWidget* rootView() const override { return m_rootView; }
    std::shared_ptr<AddressBarService> addressBarService() const override { return m_addressBarService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }

private:
    std::shared_ptr<di::Resolver> m_resolver;
    QPointer<QWidget> m_rootView;
    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<PersistenceService> m_persistenceService;
};

// Puts the suggestion list into the selector root, opens what it chooses in the window and
// passes the rest up. Main thread only.
class AutoSuggestionViewControllerCoordinator : public ViewControllerCoordinator,
                                                public AutoSuggestionViewControllerViewModelDelegate,
                                                public AutoSuggestionViewControllerDelegate {
public:
    explicit AutoSuggestionViewControllerCoordinator(std::shared_ptr<AutoSuggestionControllerFactory> factory);

    void setDelegate(platform::WeakReference<AutoSuggestionViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    AutoSuggestionViewController* autoSuggestionViewController() const
    {
        return qobject_cast<AutoSuggestionViewController*>(viewController());
    }

    // Makes model and list the first time, then fills the root view with the list.
    void start() override;

    // The window opens it (a store link as the app would), then the selector closes.
    void openURL(const platform::Url& url, bool keepingHistory) override;
    void showChannelEditor(const ChannelSuggestion& suggestion) override;
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override;
    void returnFocusToAddressBar() override;

private:
    std::shared_ptr<AutoSuggestionControllerFactory> m_factory;
    QPointer<QWidget> m_rootView;
    std::shared_ptr<NavigationService> m_navigationService;
    platform::WeakReference<AutoSuggestionViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
