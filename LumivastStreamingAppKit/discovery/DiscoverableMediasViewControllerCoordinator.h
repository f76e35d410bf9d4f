#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewController.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"

#include <QPointer>

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

namespace platform {
class ImageLoader;
class UserDefaults;
} // namespace platform

class NavigationService;
class PersistenceService;

// What the discovery strip asks of the page that holds it.
class DiscoverableMediasViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<DiscoverableMediasViewControllerCoordinatorDelegate> {
public:
    virtual ~DiscoverableMediasViewControllerCoordinatorDelegate() = default;
    // A title's play address was requested on the window's navigation service.
    virtual void discoverableMediasDidOpenMedia() = 0;
    // The strip's filter button: the filter lives on the discovery page.
    virtual void discoverableMediasDidRequestMediasFilter() = 0;
};

// The home page's discovery strip: made into `containerView` of `parentController` on the
// first start, under the filter applied last on the discovery page (the first readable
// "mediasFilter" entry held to what the filter sheet offers, else the default), restricted to the sites of the user's channels. A
// title's play address is requested on `navigationService` (the window's) with translation
// on. Main thread only.
class DiscoverableMediasViewControllerCoordinator : public ViewControllerCoordinator,
                                                    public DiscoverableMediasViewControllerViewModelDelegate,
                                                    public DiscoverableMediasViewControllerDelegate {
public:
    // `defaults` holds "mediasFilter" (the application's store unless given); posters load
    // through `imageLoader` (the shared one unless given); cells find the saved media through
    // `resolver` (the process-wide container unless given). Store and loader must outlive the
    // coordinator.
    DiscoverableMediasViewControllerCoordinator(QWidget* parentController, QWidget* containerView,
                                                std::shared_ptr<tavrin::TavrinClient> client,
                                                std::shared_ptr<PersistenceService> persistenceService,
                                                std::shared_ptr<NavigationService> navigationService,
                                                platform::Property<DiscoverableMediasState> discoverableMediasState,
                                                platform::UserDefaults* defaults = nullptr,
                                                const platform::ImageLoader* imageLoader = nullptr,
                                                std::shared_ptr<di::Resolver> resolver = nullptr);
    ~DiscoverableMediasViewControllerCoordinator() override;

    DiscoverableMediasViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<DiscoverableMediasViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    DiscoverableMediasViewController* discoverableMediasViewController() const;
    const std::shared_ptr<DiscoverableMediasViewControllerViewModel>& viewModel() const { return m_viewModel; }

    // Once: the model, the strip, and the strip in its container.
    void start() override;

    void openMediaURL(const platform::Url& url) override;
    void showMediasFilter(QWidget* sender) override;

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    std::shared_ptr<tavrin::TavrinClient> m_client;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    platform::Property<DiscoverableMediasState> m_discoverableMediasState;
    platform::UserDefaults* m_defaults;
    const platform::ImageLoader* m_imageLoader;
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<DiscoverableMediasViewControllerViewModel> m_viewModel;
    platform::WeakReference<DiscoverableMediasViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
