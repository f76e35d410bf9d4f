#pragma once

#include "LumivastStreamingAppKit/core/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace lumivast {

namespace platform {
class ImageLoader;
class UserDefaults;
} // namespace platform

class NavigationService;
class PreferencesService;
class Router;
class TavrinViewController;

// What the discovery page asks of the selector's page container: to close the selector once a
// title was opened for watching.
class TavrinControllerCoordinatorDelegate : public platform::WeaklyReferenced<TavrinControllerCoordinatorDelegate> {
public:
    virtual ~TavrinControllerCoordinatorDelegate() = default;
    virtual void dismissChannelSelector() = 0;
};

// The user default that keeps the filter applied last: a list of one-entry dictionaries, a
// filter's name to the JSON of that filter.
inline constexpr const char* mediasFilterDefaultsKey = "mediasFilter";

// What the discovery page is made from: the shared state of the page, its filter sheet and its
// coordinator, the page and its model (made once), and the sheets laid over it.
class TavrinControllerFactory {
public:
    virtual ~TavrinControllerFactory() = default;

    virtual std::shared_ptr<Router> router() const = 0;
    virtual QWidget* rootViewController() const = 0;
    // None: "userChannelsResultsOnly" keeps its default and is not written.
    virtual std::shared_ptr<PreferencesService> preferencesService() const = 0;
    virtual std::shared_ptr<tavrin::TavrinClient> mediasClient() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual platform::UserDefaults& userDefaults() const = 0;
    virtual platform::Property<MediasFilterState> mediasFilterState() const = 0;
    virtual platform::Property<bool> userChannelsResultsOnly() const = 0;
    virtual platform::Property<MediasFilter> mediasFilter() const = 0;
    virtual std::optional<platform::Property<ChannelSelectorViewContext>> viewContext() const = 0;
    virtual const MediasFilter& defaultFilter() const = 0;
    virtual TavrinViewController* viewController() const = 0;
    virtual const std::shared_ptr<TavrinViewControllerViewModel>& viewModel() const = 0;

    virtual std::shared_ptr<MediaDetailControllerCoordinator> makeMediaDetailCoordinator(const MediaDetailItem& mediaDetailItem) = 0;
    virtual std::shared_ptr<MediasFilterViewControllerCoordinator> makeMediasFilterCoordinator() = 0;
    // The filters kept under "mediasFilter", in order; entries that do not read are skipped.
    virtual QList<MediasFilter> storedMediasFilters() const = 0;
};

class LVTavrinControllerFactory : public TavrinControllerFactory {
public:
    // `defaults` holds "mediasFilter" (the application's store unless given); `imageLoader`
    // loads the posters (the shared one unless given). Both must outlive the factory.
    LVTavrinControllerFactory(std::shared_ptr<Router> router, QWidget* rootViewController,
                              std::shared_ptr<PreferencesService> preferencesService, std::shared_ptr<tavrin::TavrinClient> mediasClient,
                              std::shared_ptr<NavigationService> navigationService, std::shared_ptr<PersistenceService> persistenceService,
                              std::optional<platform::Property<ChannelSelectorViewContext>> viewContext,
                              platform::UserDefaults* defaults = nullptr, const platform::ImageLoader* imageLoader = nullptr);
    ~LVTavrinControllerFactory() override;

    std::shared_ptr<Router> router() const override { return m_router; }
    QWidget* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<PreferencesService> preferencesService() const override { return m_preferencesService; }
    std::shared_ptr<tavrin::TavrinClient> mediasClient() const override { return m_mediasClient; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    platform::UserDefaults& userDefaults() const override { return *m_defaults; }
    platform::Property<MediasFilterState> mediasFilterState() const override { return m_mediasFilterState; }
    platform::Property<bool> userChannelsResultsOnly() const override { return m_userChannelsResultsOnly; }
    platform::Property<MediasFilter> mediasFilter() const override { return m_mediasFilter; }
    std::optional<platform::Property<ChannelSelectorViewContext>> viewContext() const override { return m_viewContext; }
    const MediasFilter& defaultFilter() const override { return m_defaultFilter; }
    TavrinViewController* viewController() const override;
    const std::shared_ptr<TavrinViewControllerViewModel>& viewModel() const override { return m_viewModel; }

    std::shared_ptr<MediaDetailControllerCoordinator> makeMediaDetailCoordinator(const MediaDetailItem& mediaDetailItem) override;
    std::shared_ptr<MediasFilterViewControllerCoordinator> makeMediasFilterCoordinator() override;
    QList<MediasFilter> storedMediasFilters() const override;

private:
    std::shared_ptr<Router> m_router;
    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<tavrin::TavrinClient> m_mediasClient;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::UserDefaults* m_defaults;
    platform::Property<MediasFilterState> m_mediasFilterState{MediasFilterState::off};
    platform::Property<bool> m_userChannelsResultsOnly{true};
    platform::Property<MediasFilter> m_mediasFilter;
    std::optional<platform::Property<ChannelSelectorViewContext>> m_viewContext;
    MediasFilter m_defaultFilter;
    platform::OwnedWidget<TavrinViewController> m_viewController;
    std::shared_ptr<TavrinViewControllerViewModel> m_viewModel;
};

// The filters a "mediasFilter" value holds, in order: each dictionary's entry whose value is
// data that reads as a filter; anything else is skipped. A value that is no list holds none.
QList<MediasFilter> mediasFiltersFromDefaultsValue(const QVariant& value);
// The value with the filter stored under its name: in place of the first dictionary that has
// that name, else appended (a value that is no list becomes a list of the one dictionary).
QVariantList mediasFiltersDefaultsValueStoring(const QVariant& value, const MediasFilter& filter);

// The discovery page: restores the filter kept last, stores or forgets the filter the user
// applies, keeps "userChannelsResultsOnly" in step with the page's switch, and opens the title
// detail and the filter sheet over the page (one of each at a time, reused while it lasts).
// Main thread only.
class TavrinViewControllerCoordinator : public ViewControllerCoordinator,
                                        public TavrinControllerViewModelDelegate,
                                        public MediaDetailControllerCoordinatorDelegate,
                                        public MediasFilterViewControllerCoordinatorDelegate {
public:
    explicit TavrinViewControllerCoordinator(std::shared_ptr<TavrinControllerFactory> factory);
    ~TavrinViewControllerCoordinator() override;

    const std::shared_ptr<TavrinControllerFactory>& factory() const { return m_factory; }
    TavrinControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<TavrinControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }
    TavrinViewController* tavrinViewController() const;

    // Makes the page's model (restoring the kept filter, held to what the sheet offers; one that
    // cannot be made sense of, or that comes out as the default, leaves the default in force) on
    // the first call; every call adds the page to the selector's page container.
    void start() override;

    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override;
    void showMediasFilter() override;
    void mediasFilterDidChange(const MediasFilter& filter) override;
    void dismissPresentedControllers() override;

    void mediaDetailDidRequestNavigation(const platform::Url& url) override;
    void mediaDetailDidFinish() override;

    std::optional<MediasFilter> defaultMediasFilter() override;
    void mediasFilterCoordinatorDidFinish(MediasFilterViewControllerCoordinator* coordinator) override;

private:
    std::shared_ptr<TavrinViewControllerViewModel> makeViewModel();
    void storeMediasFilter(const MediasFilter& filter);
    template <class Child>
    void removeChildCoordinators();

    std::shared_ptr<TavrinControllerFactory> m_factory;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    platform::Property<MediasFilterState> m_mediasFilterState;
    platform::Property<bool> m_userChannelsResultsOnly;
    platform::Property<MediasFilter> m_mediasFilter;
    MediasFilter m_defaultFilter;
    std::optional<platform::Property<ChannelSelectorViewContext>> m_viewContext;
    std::shared_ptr<Router> m_router;
    platform::WeakReference<TavrinControllerCoordinatorDelegate> m_delegate;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
