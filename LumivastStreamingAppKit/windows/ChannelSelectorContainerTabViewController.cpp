/*
 * Fits the channel selector's page container to its selected page, reports the pages it shows, and
 * makes and starts the coordinators behind the three pages. The factory owns the container and the
 * router, which the page coordinators it makes share. The tab coordinator must be started before a
 * tab can be selected, since starting the pages records which container index belongs to which
 * tab. Requests from the pages travel up through weak delegates; a size change first goes down to
 * the container and then comes back up as a request to lay out the root.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorContainerTabViewController.h"

#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

#include <QLayout>
#include <QShowEvent>

namespace lumivast {

// ---- ChannelSelectorContainerTabViewController

ChannelSelectorContainerTabViewController::ChannelSelectorContainerTabViewController(QWidget* parent)
    : platform::TabViewController(parent)
{
    setObjectName(QStringLiteral("ChannelSelectorContainerTabViewController"));
    // A selection is reported when its transition has finished, not when the index is set.
    connect(this, &platform::TabViewController::tabTransitionFinished, this, [this] { didSelectPage(); });
}

void ChannelSelectorContainerTabViewController::viewDidLoad()
{
    platform::TabViewController::viewDidLoad();
    setTransitionOptions(TransitionOption::allowUserInteraction);
}

void ChannelSelectorContainerTabViewController::showEvent(QShowEvent* event)
{
    platform::TabViewController::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The selected page has not changed then, so it is neither fitted nor reported
    // again.
    if (event->spontaneous())
        return;
    fitToSelectedPage();
    // A page chosen before the container first showed was only recorded, never reported.
    didSelectPage();
}

void ChannelSelectorContainerTabViewController::didSelectPage()
{
    QWidget* page = selectedViewController();
    // The cast goes sideways from QWidget to an interface. It gives null for no page as well as
    // for a page without that interface, and in both cases the delegate is not told.
    if (!dynamic_cast<ToolbarItemProvider*>(page))
        return;
    if (ChannelSelectorTabViewDelegate* delegate = m_tabViewDelegate.get())
        delegate->didSelectPage(page);
}

void ChannelSelectorContainerTabViewController::fitToSelectedPage()
{
    QWidget* page = selectedViewController();
    if (!page)
        return;
    // Where a layout places the container, the layout fits it to the room it has. A height of its
    // own would stay until that layout next runs, which nothing may ask for while the selector is
    // open: a grid taller than the selector would then hang below it, unscrollable.
    QWidget* parent = parentWidget();
    QLayout* place = parent ? parent->layout() : nullptr;
    // A parent can have a layout that does not manage this container; indexOf then gives -1 and
    // the container sets its own height below.
    if (place && place->indexOf(this) >= 0) {
        updateGeometry();
        // activate() does nothing on a layout that is still valid, so it is invalidated first.
        // Running the layout here, instead of waiting for the posted request, settles the geometry
        // before the delegate is told.
        place->invalidate();
        place->activate();
    } else {
        // A container 400 wide and 300 high whose page hints a height of 520 becomes 400 by 520.
        resize(width(), page->sizeHint().height());
    }
    if (ChannelSelectorContainerTabViewControllerDelegate* delegate = m_delegate.get())
        delegate->containerDidResize();
}

// ---- LVChannelSelectorContainerTabControllerFactory

LVChannelSelectorContainerTabControllerFactory::LVChannelSelectorContainerTabControllerFactory(
    QWidget* parentController, QWidget* containerView, std::shared_ptr<NavigationService> navigationService,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<SiteService> siteService, platform::Property<EditMode> editMode,
    ChannelSelectorContext context, std::optional<platform::Property<ChannelSelectorViewContext>> viewContext,
    std::shared_ptr<PreferencesService> preferencesService)
    : m_parentController(parentController),
      m_containerView(containerView),
      m_navigationService(std::move(navigationService)),
      m_persistenceService(std::move(persistenceService)),
      m_siteService(std::move(siteService)),
      m_editMode(std::move(editMode)),
      m_context(std::move(context)),
      m_viewContext(std::move(viewContext)),
      m_preferencesService(std::move(preferencesService)),
      m_tabController(new ChannelSelectorContainerTabViewController),
      m_router(std::make_shared<Router>(m_tabController.get()))
{
    // The container is declared before the router in the class, so it exists when the router is
    // built on it. The reference back is weak, so the container does not keep the router alive.
    m_tabController.get()->setTabViewDelegate(m_router->ChannelSelectorTabViewDelegate::weakReference());
}

LVChannelSelectorContainerTabControllerFactory::~LVChannelSelectorContainerTabControllerFactory() = default;

std::shared_ptr<ChannelSelectorViewControllerCoordinator> LVChannelSelectorContainerTabControllerFactory::makeChannelSelectorCoordinator() const
{
    auto factory = std::make_shared<LVChannelSelectorControllerFactory>(ViewControllerDisplayContext::tabViewController(tabController()),
                                                                        m_persistenceService, m_navigationService, m_router, m_editMode);
    return std::make_shared<ChannelSelectorViewControllerCoordinator>(std::move(factory));
}

std::shared_ptr<tavrin::TavrinClient> LVChannelSelectorContainerTabControllerFactory::client() const
{
    // The member is mutable so that this const getter can fill it. Nothing locks it, so calls
    // belong on one thread.
    if (!m_client)
        m_client = std::make_shared<tavrin::JustWatchDiscoveryClient>();
    return m_client;
}

std::shared_ptr<UserItemsViewControllerCoordinator> LVChannelSelectorContainerTabControllerFactory::makeUserItemsCoordinator() const
{
    auto factory = std::make_shared<LVUserItemsControllerFactory>(m_router, m_persistenceService, m_navigationService, client(), m_siteService);
    return std::make_shared<UserItemsViewControllerCoordinator>(std::move(factory));
}

std::shared_ptr<TavrinViewControllerCoordinator> LVChannelSelectorContainerTabControllerFactory::makeTavrinCoordinator() const
{
    auto factory = std::make_shared<LVTavrinControllerFactory>(m_router, tabController(), m_preferencesService, client(),
                                                               m_navigationService, m_persistenceService, m_viewContext);
    return std::make_shared<TavrinViewControllerCoordinator>(std::move(factory));
}

// ---- ChannelSelectorTabViewControllerCoordinator

ChannelSelectorTabViewControllerCoordinator::ChannelSelectorTabViewControllerCoordinator(
    std::shared_ptr<ChannelSelectorContainerTabControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_parentController(m_factory->parentController()),
      m_containerView(m_factory->containerView()),
      m_editMode(m_factory->editMode()),
      m_context(m_factory->channelSelectorContext())
{
}

// Null before the first start, and also when the factory supplies a tab controller of another
// class, so callers check the result.
ChannelSelectorContainerTabViewController* ChannelSelectorTabViewControllerCoordinator::containerTabViewController() const
{
    return qobject_cast<ChannelSelectorContainerTabViewController*>(viewController());
}

void ChannelSelectorTabViewControllerCoordinator::start()
{
    if (!viewController()) {
        setViewController(m_factory->tabController());
        // The base is named because several delegate bases of this class offer weakReference(),
        // and the bare name would be ambiguous.
        if (ChannelSelectorContainerTabViewController* container = containerTabViewController())
            container->setDelegate(ChannelSelectorContainerTabViewControllerDelegate::weakReference());
    }
    addChildViewController(m_parentController, viewController(), m_containerView);
    // The order of these calls decides the indexes. In an empty container, with one page added by
    // each coordinator, channels is recorded as 0, user items as 1 and discovery as 2.
    setUpPage(ChannelSelectorTab::channels, &ChannelSelectorContainerTabControllerFactory::makeChannelSelectorCoordinator);
    setUpPage(ChannelSelectorTab::userItems, &ChannelSelectorContainerTabControllerFactory::makeUserItemsCoordinator);
    setUpPage(ChannelSelectorTab::tavrin, &ChannelSelectorContainerTabControllerFactory::makeTavrinCoordinator);
}

// Looks for the page's coordinator among the children by type and makes it through the given
// factory method when there is none. The delegate is set only on a newly made one, before it
// starts, so requests made during its start already have a receiver.
template <class Page>
void ChannelSelectorTabViewControllerCoordinator::setUpPage(ChannelSelectorTab tab,
                                                             std::shared_ptr<Page> (ChannelSelectorContainerTabControllerFactory::*make)() const)
{
    std::shared_ptr<Page> page = childCoordinator<Page>();
    if (!page) {
        page = ((*m_factory).*make)();
        if constexpr (std::is_same_v<Page, ChannelSelectorViewControllerCoordinator>)
            page->setDelegate(ChannelSelectorControllerCoordinatorDelegate::weakReference());
        else if constexpr (std::is_same_v<Page, UserItemsViewControllerCoordinator>)
            page->setDelegate(UserItemsViewControllerCoordinatorDelegate::weakReference());
        else
            page->setDelegate(TavrinControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(page);
    }
    // Recorded before the page adds itself: its page is the next one.
    if (ChannelSelectorContainerTabViewController* container = containerTabViewController())
        m_tabIndexes[tab] = container->tabViewItemCount();
    else
        m_tabIndexes.erase(tab);
    page->start();
}

void ChannelSelectorTabViewControllerCoordinator::select(ChannelSelectorTab tab)
{
    ChannelSelectorContainerTabViewController* container = containerTabViewController();
    // The indexes come from start(); before that no tab is found and the selected page stays as it
    // is.
    if (const auto index = m_tabIndexes.find(tab); index != m_tabIndexes.end() && container)
        container->setSelectedTabViewItemIndex(index->second);
    if (m_editMode.value() == EditMode::on)
        m_editMode.setValue(EditMode::off);
}

// Opens the page for the context taken from the factory at construction. It needs start() to have
// run: before that there are no indexes and no user items coordinator, and those steps are
// skipped. A context that matches no branch changes neither the page nor edit mode.
void ChannelSelectorTabViewControllerCoordinator::applyContext()
{
    const auto userItems = childCoordinator<UserItemsViewControllerCoordinator>();
    if (m_context.asChannelSelector()) {
        select(ChannelSelectorTab::channels);
    } else if (const ChannelSelectorContext::SavedMedia* saved = m_context.asSavedMedia()) {
        if (userItems)
            userItems->show(UserItemsContext::mediaDetail(saved->item));
        select(ChannelSelectorTab::savedMedia);
    } else if (m_context.isUserItems()) {
        select(ChannelSelectorTab::userItems);
    } else if (m_context.isRecentsHistory()) {
        select(ChannelSelectorTab::userItems);
        if (userItems)
            userItems->show(UserItemsContext::allRecentHistory());
    } else if (m_context.isTavrin()) {
        select(ChannelSelectorTab::tavrin);
    }
}

// This request and the two editor requests below change nothing here; they are dropped when the
// delegate is gone.
void ChannelSelectorTabViewControllerCoordinator::dismissChannelSelector()
{
    if (ChannelSelectorTabViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->closeChannelSelector();
}

void ChannelSelectorTabViewControllerCoordinator::showEmptyChannelEditor()
{
    if (ChannelSelectorTabViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showEmptyChannelEditor();
}

void ChannelSelectorTabViewControllerCoordinator::showChannelEditor(const Channel& channel)
{
    if (ChannelSelectorTabViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(channel);
}

// The new size reaches the root in three steps: this call fits the container, fitToSelectedPage
// calls containerDidResize on the container's delegate, which is this object, and that asks for
// layoutRootView.
void ChannelSelectorTabViewControllerCoordinator::contentSizeDidChange()
{
    if (ChannelSelectorContainerTabViewController* container = containerTabViewController())
        container->fitToSelectedPage();
}

// Showing the container leads here too, since its showEvent also fits the selected page.
void ChannelSelectorTabViewControllerCoordinator::containerDidResize()
{
    if (ChannelSelectorTabViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->layoutRootView();
}

} // namespace lumivast
