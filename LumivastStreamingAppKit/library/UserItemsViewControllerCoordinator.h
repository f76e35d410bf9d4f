#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"
#include "LumivastStreamingAppKit/library/RecentsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/library/UserItemsViewController.h"
#include "LumivastStreamingAppKit/library/UserItemsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <memory>
#include <optional>

namespace lumivast {

class NavigationService;
class PersistenceService;
class Router;
class SiteService;
namespace tavrin {
class TavrinClient;
}

// What the user items page is asked to show over itself.
class UserItemsContext {
public:
    enum class Kind { mediaDetail, normal, allRecentHistory };
    static UserItemsContext normal() { return {Kind::normal, std::nullopt}; }
    static UserItemsContext mediaDetail(SavedMediaItem item) { return {Kind::mediaDetail, std::move(item)}; }
    static UserItemsContext allRecentHistory() { return {Kind::allRecentHistory, std::nullopt}; }

    Kind kind() const { return m_kind; }
    const std::optional<SavedMediaItem>& item() const { return m_item; }

private:
    UserItemsContext(Kind kind, std::optional<SavedMediaItem> item) : m_kind(kind), m_item(std::move(item)) {}
    Kind m_kind;
    std::optional<SavedMediaItem> m_item;
};

// What the user items page asks of the selector's page container: to close the selector once
// it opened a site or a title.
class UserItemsViewControllerCoordinatorDelegate : public platform::WeaklyReferenced<UserItemsViewControllerCoordinatorDelegate> {
public:
    virtual ~UserItemsViewControllerCoordinatorDelegate() = default;
    virtual void dismissChannelSelector() = 0;
};

class UserItemsControllerFactory {
public:
    virtual ~UserItemsControllerFactory() = default;

    virtual std::shared_ptr<Router> router() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual UserItemsViewController* userItemsViewController() const = 0;
    virtual std::shared_ptr<UserItemsViewControllerViewModel> userItemsViewControllerViewModel() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;

    virtual std::shared_ptr<RecentsControllerFactory> makeRecentsControllerFactory() const = 0;
    virtual std::shared_ptr<RecentsViewControllerCoordinator> makeRecentsViewControllerCoordinator() const = 0;
    virtual std::shared_ptr<MediaDetailControllerCoordinator> makeMediaDetailControllerCoordinator(const SavedMediaItem& item) const = 0;
};

// Makes the page and its model at once, so both sections are built as soon as it exists.
class LVUserItemsControllerFactory : public UserItemsControllerFactory {
public:
    // `resolver` gives the full history screen its site service and the rows their icons (the
    // main container by default).
    LVUserItemsControllerFactory(std::shared_ptr<Router> router, std::shared_ptr<PersistenceService> persistenceService,
                                 std::shared_ptr<NavigationService> navigationService, std::shared_ptr<tavrin::TavrinClient> client,
                                 std::shared_ptr<SiteService> siteService, std::shared_ptr<di::Resolver> resolver = nullptr);
    ~LVUserItemsControllerFactory() override;

    std::shared_ptr<Router> router() const override { return m_router; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    UserItemsViewController* userItemsViewController() const override { return m_userItemsViewController.get(); }
    std::shared_ptr<UserItemsViewControllerViewModel> userItemsViewControllerViewModel() const override { return m_viewModel; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    const std::shared_ptr<tavrin::TavrinClient>& client() const { return m_client; }

    std::shared_ptr<RecentsControllerFactory> makeRecentsControllerFactory() const override;
    std::shared_ptr<RecentsViewControllerCoordinator> makeRecentsViewControllerCoordinator() const override;
    std::shared_ptr<MediaDetailControllerCoordinator> makeMediaDetailControllerCoordinator(const SavedMediaItem& item) const override;

private:
    std::shared_ptr<Router> m_router;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<tavrin::TavrinClient> m_client;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<UserItemsViewControllerViewModel> m_viewModel;
    platform::OwnedWidget<UserItemsViewController> m_userItemsViewController;
};

// The selector's "My Streaming" page: adds it to the page container, opens the full history or a
// saved title's detail over it, and sends the user back to the window when a visit or a link is
// opened. At most one history screen and one detail at a time, each dropped when it reports
// closing. Main thread only.
class UserItemsViewControllerCoordinator : public ViewControllerCoordinator,
                                           public UserItemsViewControllerViewModelDelegate,
                                           public RecentsViewControllerCoordinatorDelegate,
                                           public MediaDetailControllerCoordinatorDelegate {
public:
    explicit UserItemsViewControllerCoordinator(std::shared_ptr<UserItemsControllerFactory> factory);
    ~UserItemsViewControllerCoordinator() override;

    const std::shared_ptr<UserItemsControllerFactory>& factory() const { return m_factory; }
    void setDelegate(platform::WeakReference<UserItemsViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    const UserItemsContext& userItemsContext() const { return m_context; }

    // Adds the page to the page container (again on every call), then acts on the context.
    void start() override;
    void show(const UserItemsContext& context);

    void showMediaDetail(const SavedMediaItem& item) override;
    void showAllRecentHistory() override;
    void openHistoryEntry(const HistoryEntry& entry) override;

    void recentsCoordinatorDidOpenHistoryEntry() override;
    void recentsCoordinatorDidClose() override;

    void mediaDetailDidRequestNavigation(const platform::Url& url) override;
    void mediaDetailDidFinish() override;

private:
    void actOnContext();
    template <class Child>
    void dropChildren();
    void dismissChannelSelector();

    std::shared_ptr<UserItemsControllerFactory> m_factory;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<Router> m_router;
    UserItemsContext m_context = UserItemsContext::normal();
    platform::WeakReference<UserItemsViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
