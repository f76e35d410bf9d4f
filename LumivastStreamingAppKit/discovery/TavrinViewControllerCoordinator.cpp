/*
 * Builds the discovery page with its model and shared state, and runs the flow around it:
 * restoring and saving the applied filter, opening the detail and filter sheets, and passing
 * navigation on. The factory makes the page and model once and hands out the state properties; the
 * coordinator takes them at construction and joins page and model in start(). A filter the user
 * applies travels from the model through mediasFilterDidChange() into the properties and the user
 * defaults. Sheets are child coordinators, held in childCoordinators until their finish callbacks
 * remove them.
 */
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewController.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/widgets/Router.h"

#include <algorithm>

namespace lumivast {

// ---- the stored filters

QList<MediasFilter> mediasFiltersFromDefaultsValue(const QVariant& value)
{
    QList<MediasFilter> filters;
    // A missing default arrives as an invalid variant, so it ends here too and gives an empty
    // list.
    if (value.typeId() != QMetaType::QVariantList)
        return filters;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = entry.toMap();
        // The emptiness test has to come first, because first() may not be called on an empty map.
        // With several entries, first() is the one with the lowest key, and the key itself is not
        // checked against the name inside the JSON.
        if (dictionary.isEmpty() || dictionary.first().typeId() != QMetaType::QByteArray)
            continue;
        // An entry that fails to decode is passed over without ending the loop, so one damaged
        // filter does not cost the readable ones after it.
        if (const tavrin::Decoded<MediasFilter> filter = tavrin::decodeJson<MediasFilter>(dictionary.first().toByteArray()))
            filters.append(filter.value());
    }
    return filters;
}

// Works on a copy and returns it; the caller has to write the result back. With filters A and B
// stored, storing B again gives A and the new B in the same places, while storing C gives A, B, C.
QVariantList mediasFiltersDefaultsValueStoring(const QVariant& value, const MediasFilter& filter)
{
    const QVariantMap stored{{filter.filterName, tavrin::jsonText(filter.toJson())}};
    if (value.typeId() != QMetaType::QVariantList)
        return {stored};
    QVariantList list = value.toList();
    for (QVariant& entry : list) {
        if (entry.typeId() == QMetaType::QVariantMap && entry.toMap().contains(filter.filterName)) {
            // The whole dictionary is replaced, so any other entry it held goes with it and the
            // list keeps its one-entry form. Returning here leaves later dictionaries with the
            // same name untouched.
            entry = stored;
            return list;
        }
    }
    list.append(stored);
    return list;
}

// ---- LVTavrinControllerFactory

LVTavrinControllerFactory::LVTavrinControllerFactory(std::shared_ptr<Router> router, QWidget* rootViewController,
                                                     std::shared_ptr<PreferencesService> preferencesService,
                                                     std::shared_ptr<tavrin::TavrinClient> mediasClient,
                                                     std::shared_ptr<NavigationService> navigationService,
                                                     std::shared_ptr<PersistenceService> persistenceService,
                                                     std::optional<platform::Property<ChannelSelectorViewContext>> viewContext,
                                                     platform::UserDefaults* defaults, const platform::ImageLoader* imageLoader)
    : m_router(std::move(router)),
      m_rootViewController(rootViewController),
      m_preferencesService(std::move(preferencesService)),
      m_mediasClient(std::move(mediasClient)),
      m_navigationService(std::move(navigationService)),
      m_persistenceService(std::move(persistenceService)),
      m_defaults(defaults ? defaults : &platform::UserDefaults::standard()),
      m_mediasFilter(MediasFilter::defaultFilter(*m_mediasClient)),
      m_viewContext(std::move(viewContext)),
      m_defaultFilter(MediasFilter::defaultFilter(*m_mediasClient)),
      m_viewController(TavrinViewController::instantiate(QStringLiteral("Tavrin")).release())
{
    // The client is dereferenced twice while the members are initialised, so it must not be null.
    // That also relies on the client member being declared before both filters, since members are
    // initialised in declaration order.
    m_viewController.get()->setImageLoader(imageLoader);
    // The model gets the filter as a plain value but the filter state and the channel restriction
    // as properties. A later change of the factory's filter property therefore does not reach the
    // model, and makeViewModel() has to hand it a restored filter itself.
    m_viewModel = std::make_shared<TavrinViewControllerViewModel>(m_mediasClient, m_persistenceService, m_mediasFilter.value(),
                                                                  m_mediasFilterState, m_userChannelsResultsOnly);
}

// Defined here, where TavrinViewController is a complete type; the header only declares it, and
// the owned page is destroyed with the factory.
LVTavrinControllerFactory::~LVTavrinControllerFactory() = default;

// Lends the page without giving up ownership, so callers must not delete it.
TavrinViewController* LVTavrinControllerFactory::viewController() const
{
    return m_viewController.get();
}

// Makes a new coordinator on each call. Reusing one while it lasts is up to showMediaDetail().
std::shared_ptr<MediaDetailControllerCoordinator> LVTavrinControllerFactory::makeMediaDetailCoordinator(const MediaDetailItem& mediaDetailItem)
{
    // Stays empty without a router, and the sheet's factory is then given an empty reference.
    platform::WeakReference<PresentationAnimatorDelegate> router;
    if (m_router)
        router = m_router->PresentationAnimatorDelegate::weakReference();
    auto factory = std::make_shared<LVMediaDetailControllerFactory>(viewController(), router, m_mediasClient, mediaDetailItem,
                                                                    m_persistenceService);
    return std::make_shared<MediaDetailControllerCoordinator>(std::move(factory));
}

std::shared_ptr<MediasFilterViewControllerCoordinator> LVTavrinControllerFactory::makeMediasFilterCoordinator()
{
    platform::WeakReference<PresentationAnimatorDelegate> router;
    if (m_router)
        router = m_router->PresentationAnimatorDelegate::weakReference();
    // The sheet starts from the filter in force at this moment. The page's model goes along as the
    // MediasFilterUpdater, whose updateMediasFilter() leads back to the coordinator and to a new
    // load.
    auto factory = std::make_shared<LVMediasFilterControllerFactory>(viewController(), router, m_mediasFilter.value(),
                                                                     m_userChannelsResultsOnly, m_viewModel);
    return std::make_shared<MediasFilterViewControllerCoordinator>(std::move(factory));
}

QList<MediasFilter> LVTavrinControllerFactory::storedMediasFilters() const
{
    return mediasFiltersFromDefaultsValue(m_defaults->object(QString::fromLatin1(mediasFilterDefaultsKey)));
}

// ---- TavrinViewControllerCoordinator

TavrinViewControllerCoordinator::TavrinViewControllerCoordinator(std::shared_ptr<TavrinControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_navigationService(m_factory->navigationService()),
      m_preferencesService(m_factory->preferencesService()),
      m_mediasFilterState(m_factory->mediasFilterState()),
      m_userChannelsResultsOnly(m_factory->userChannelsResultsOnly()),
      m_mediasFilter(m_factory->mediasFilter()),
      m_defaultFilter(m_factory->defaultFilter()),
      m_viewContext(m_factory->viewContext()),
      m_router(m_factory->router())
{
    // Without a preferences service the restriction keeps the value the factory gave it, which is
    // true for LVTavrinControllerFactory.
    if (!m_preferencesService)
        return;
    const BoolPreference preference(m_preferencesService, preference::userChannelsResultsOnly);
    // Set before the observer is added, so taking over the stored value does not itself trigger a
    // write back to the preferences.
    m_userChannelsResultsOnly.setValue(preference.value());
    // The preference is captured by value because the local one is gone when the constructor
    // returns.
    m_disposeBag.add(m_userChannelsResultsOnly.observe([preference](const bool& value) { preference.setValue(value); }));
}

TavrinViewControllerCoordinator::~TavrinViewControllerCoordinator()
{
    // The model holds this property as well and may outlive the coordinator, so the writing to the
    // preferences is ended here explicitly.
    m_disposeBag.dispose();
}

// Null before start() has set a page, and also when the controller set is of another type.
TavrinViewController* TavrinViewControllerCoordinator::tavrinViewController() const
{
    return qobject_cast<TavrinViewController*>(viewController());
}

void TavrinViewControllerCoordinator::start()
{
    // The test is on the controller, not on a flag, so if the factory had no page to give, the
    // next call tries again.
    if (!viewController()) {
        TavrinViewController* page = m_factory->viewController();
        if (page)
            page->setViewModel(makeViewModel());
        setViewController(page);
    }
    if (platform::TabViewController* container = m_router ? m_router->tabViewController() : nullptr) {
        // The new list is the container's present items with this page at the end, so pages
        // already there keep their positions.
        if (viewController())
            container->setTabViewItems(container->tabViewItems() << viewController());
    }
}

// Takes the factory's model rather than making one, and prepares it before the page receives it.
std::shared_ptr<TavrinViewControllerViewModel> TavrinViewControllerCoordinator::makeViewModel()
{
    const std::shared_ptr<TavrinViewControllerViewModel>& viewModel = m_factory->viewModel();
    const QList<MediasFilter> stored = m_factory->storedMediasFilters();
    const std::optional<MediasFilter> filter = stored.isEmpty() ? std::nullopt : stored.first().fittedTo(m_defaultFilter);
    // A restored filter equal to the default is treated like none: the state is not switched to
    // on, and the model keeps the default it was built with.
    if (filter && *filter != m_defaultFilter) {
        m_mediasFilter.setValue(*filter);
        m_mediasFilterState.setValue(MediasFilterState::on);
        // This setter only stores the filter. Unlike updateMediasFilter() it starts no load and
        // does not call the delegate, so restoring does not write the filter to the defaults
        // again.
        if (viewModel)
            viewModel->setMediasFilter(*filter);
    }
    // The coordinator has several delegate bases, so the qualified name picks the weak reference
    // of the right one.
    if (viewModel)
        viewModel->setDelegate(TavrinControllerViewModelDelegate::weakReference());
    return viewModel;
}

// Called by the model from updateMediasFilter(), before the model takes the filter over and loads.
void TavrinViewControllerCoordinator::mediasFilterDidChange(const MediasFilter& filter)
{
    platform::UserDefaults& defaults = m_factory->userDefaults();
    if (filter == m_defaultFilter) {
        m_mediasFilterState.setValue(MediasFilterState::off);
        m_mediasFilter.setValue(m_defaultFilter);
        // Removes the whole list, not one entry, so the next start finds nothing stored and stays
        // with the default.
        defaults.remove(QString::fromLatin1(mediasFilterDefaultsKey));
        return;
    }
    m_mediasFilterState.setValue(MediasFilterState::on);
    m_mediasFilter.setValue(filter);
    storeMediasFilter(filter);
}

void TavrinViewControllerCoordinator::storeMediasFilter(const MediasFilter& filter)
{
    platform::UserDefaults& defaults = m_factory->userDefaults();
    const QString key = QString::fromLatin1(mediasFilterDefaultsKey);
    // The present value is read again before each write, so filters stored under other names
    // survive.
    defaults.set(key, mediasFiltersDefaultsValueStoring(defaults.object(key), filter));
}

void TavrinViewControllerCoordinator::showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem)
{
    if (!mediaItem)
        return;
    const MediaDetailItem item = MediaDetailItem::mediaItem(mediaItem);
    std::shared_ptr<MediaDetailControllerCoordinator> detail = childCoordinator<MediaDetailControllerCoordinator>();
    if (detail) {
        // An open detail is given the new title and told to load it, instead of a second sheet
        // being laid over the first.
        if (const auto viewModel = detail->factory()->mediasDetialViewControllerViewModel()) {
            viewModel->setMediaDetailItem(item);
            viewModel->loadMediaDetail();
        }
    } else {
        detail = m_factory->makeMediaDetailCoordinator(item);
        detail->setDelegate(MediaDetailControllerCoordinatorDelegate::weakReference());
        // Without this the local pointer would be the only owner shown here, and the coordinator
        // could be gone once this method returns.
        childCoordinators.append(detail);
    }
    detail->start();
}

void TavrinViewControllerCoordinator::showMediasFilter()
{
    std::shared_ptr<MediasFilterViewControllerCoordinator> filter = childCoordinator<MediasFilterViewControllerCoordinator>();
    if (!filter) {
        filter = m_factory->makeMediasFilterCoordinator();
        filter->setDelegate(MediasFilterViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(filter);
    }
    filter->start();
}

void TavrinViewControllerCoordinator::dismissPresentedControllers()
{
    // The local pointer keeps the coordinator alive through the call, even if closing leads to
    // mediaDetailDidFinish(), which drops it from the children.
    if (const auto detail = childCoordinator<MediaDetailControllerCoordinator>(); detail && detail->isDetailPresented())
        detail->closeMediaDetail();
    if (const auto filter = childCoordinator<MediasFilterViewControllerCoordinator>())
        filter->dismissMediasFilter();
}

void TavrinViewControllerCoordinator::mediaDetailDidRequestNavigation(const platform::Url& url)
{
    if (m_navigationService)
        m_navigationService->requestNavigation(url, true);
    // The delegate is held weakly, so a page container that is gone is passed over; the navigation
    // has been requested by then.
    if (TavrinControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->dismissChannelSelector();
}

void TavrinViewControllerCoordinator::mediaDetailDidFinish()
{
    if (m_viewContext)
        m_viewContext->setValue(ChannelSelectorViewContext::channelSelector);
    // Dropping the child last lets the next showMediaDetail() build a fresh coordinator for its
    // title.
    removeChildCoordinators<MediaDetailControllerCoordinator>();
}

std::optional<MediasFilter> TavrinViewControllerCoordinator::defaultMediasFilter()
{
    // The same value mediasFilterDidChange() compares with, so applying it unchanged switches the
    // filter state off and clears the stored filters.
    return m_defaultFilter;
}

void TavrinViewControllerCoordinator::mediasFilterCoordinatorDidFinish(MediasFilterViewControllerCoordinator*)
{
    // Found by type, not by the pointer passed in, which suffices because showMediasFilter() keeps
    // at most one.
    removeChildCoordinators<MediasFilterViewControllerCoordinator>();
}

template <class Child>
void TavrinViewControllerCoordinator::removeChildCoordinators()
{
    // The cast also matches classes derived from Child, and a null entry never matches, so it
    // stays in the list.
    childCoordinators.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<Child*>(child.get()) != nullptr;
    });
}

} // namespace lumivast
