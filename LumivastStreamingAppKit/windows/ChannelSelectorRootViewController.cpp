/*
 * Builds the selector's root page from five empty places, then has a coordinator fill them and
 * react to their requests. The coordinator's start() gives the view its delegate and shared state
 * before loading it; loading calls back to the coordinator, which gets most child coordinators
 * from the factory and starts them. From then on the parts talk through the coordinator, and a
 * shared view context decides whether the suggestion list covers the pages. Requests that concern
 * the whole selector, such as closing it or opening the channel editor, go up to a weakly held
 * delegate and are dropped once that is gone.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lumivast {

// ---- ChannelSelectorRootViewController

namespace {

// Makes an empty child of the parent, which therefore deletes it. The object name lets the place
// be found by findChild() or a style sheet.
QWidget* place(const char* name, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QLatin1String(name));
    return view;
}

} // namespace

ChannelSelectorRootViewController::ChannelSelectorRootViewController(QWidget* parent)
    : QWidget(parent),
      m_addressBarContainer(place("addressBarControllerContainerView", this)),
      m_tabSelectorContainer(place("tabSelectorContainerView", this)),
      m_pagesContainer(place("channelSelectorControllerContainerView", this)),
      m_toolbarContainer(place("toolbarContainerView", this)),
      m_suggestionContainer(place("autoSuggestionContainverView", this))
{
    setObjectName(QStringLiteral("ChannelSelectorRootViewController"));
    // From top to bottom: 12 margin, 44 address bar, 8 gap, 36 tab bar, 8 gap, pages, toolbar. In
    // a root 600 high the pages start at 108 and get 424 with the toolbar at 68, or 492 with it at
    // 0.
    auto* contentStackView = new QVBoxLayout(this);
    contentStackView->setContentsMargins(0, 12, 0, 0);
    contentStackView->setSpacing(0);
    // The address bar's own height; its place keeps it while empty so the pages stay put.
    m_addressBarContainer->setFixedHeight(44);
    contentStackView->addWidget(m_addressBarContainer);
    contentStackView->addSpacing(8);
    m_tabSelectorContainer->setFixedHeight(36);
    contentStackView->addWidget(m_tabSelectorContainer);
    contentStackView->addSpacing(8);
    // The one item with a stretch factor, so the pages take the height the fixed parts leave and
    // absorb each change of the toolbar's height.
    contentStackView->addWidget(m_pagesContainer, 1);
    m_toolbarContainer->setFixedHeight(toolbarHeight);
    contentStackView->addWidget(m_toolbarContainer);
    // Over the pages, outside the stack. Opaque in the list's own colour, which covers it: Qt
    // then leaves the pages under it unpainted whenever a key changes the list.
    m_suggestionContainer->hide();
    m_suggestionContainer->setAutoFillBackground(true);
    QPalette suggestionPalette = m_suggestionContainer->palette();
    suggestionPalette.setColor(QPalette::Window, AutoSuggestionViewController::backgroundColor());
    m_suggestionContainer->setPalette(suggestionPalette);
}

void ChannelSelectorRootViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the work, so that a part calling back in while it is being made can't load the
    // view a second time.
    m_viewLoaded = true;
    viewDidLoad();
}

// Reads the delegate and both optional states once, so they must be set before loading; a state
// set later would not be observed. The parts are requested first, so they exist by the time the
// observers below are registered.
void ChannelSelectorRootViewController::viewDidLoad()
{
    if (ChannelSelectorRootControllerDelegate* delegate = m_delegate.get()) {
        delegate->showToolbar(m_toolbarContainer);
        delegate->showAddressBar(m_addressBarContainer);
        delegate->showChannelSelectorTabs(m_pagesContainer);
        delegate->showTabSelector(m_tabSelectorContainer);
        delegate->showAutoSuggestion(m_suggestionContainer);
    }
    if (m_viewContext) {
        // Remembers the last context between notifications, as the callback receives just the new
        // one. It is empty on the first notification, which therefore can't be mistaken for a
        // return from a detail.
        auto previous = std::make_shared<std::optional<ChannelSelectorViewContext>>();
        m_disposeBag.add(m_viewContext->observe([this, previous](const ChannelSelectorViewContext& context) {
            // The new context is stored before it is acted on, because viewContextDidChange() may
            // itself set the property. A nested notification then finds channelSelector as its
            // previous value, not the outdated detailSearch.
            const std::optional<ChannelSelectorViewContext> before = std::exchange(*previous, context);
            viewContextDidChange(before, context);
        }));
    }
    if (m_toolbarState) {
        m_disposeBag.add(m_toolbarState->observe([this](const ToolbarState& state) {
            // Height 0 rather than hiding the place: the container stays in the layout, and the
            // pages gain or lose exactly 68.
            m_toolbarContainer->setFixedHeight(state == ToolbarState::visible ? toolbarHeight : 0);
        }));
    }
}

// Shows or hides the list according to where the context came from. Going autoSuggestion,
// detailSearch, channelSelector ends in autoSuggestion again, with the list back; going straight
// from autoSuggestion to channelSelector hides it.
void ChannelSelectorRootViewController::viewContextDidChange(std::optional<ChannelSelectorViewContext> previous,
                                                             ChannelSelectorViewContext context)
{
    switch (context) {
    case ChannelSelectorViewContext::autoSuggestion:
        // Placed before it is shown, so that the list doesn't first appear with an outdated
        // geometry.
        placeSuggestionContainer();
        m_suggestionContainer->show();
        m_suggestionContainer->raise();
        break;
    case ChannelSelectorViewContext::detailSearch:
        m_suggestionContainer->hide();
        break;
    case ChannelSelectorViewContext::channelSelector:
        // Back from a title's detail opened from the list: the list comes back.
        if (previous == ChannelSelectorViewContext::detailSearch && m_viewContext)
            m_viewContext->setValue(ChannelSelectorViewContext::autoSuggestion);
        else
            m_suggestionContainer->hide();
        break;
    }
}

// The list is outside the layout, so its geometry is set by hand here, on each resize and before
// each showing.
void ChannelSelectorRootViewController::placeSuggestionContainer()
{
    // QRect::bottom() is top plus height minus one, hence the 1. With the bar at 12 and 44 high,
    // bottom() is 55 and the list starts at 56, leaving it 544 of a root 600 high.
    const int top = m_addressBarContainer->geometry().bottom() + 1;
    m_suggestionContainer->setGeometry(0, top, width(), height() - top);
}

void ChannelSelectorRootViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSuggestionContainer();
}

void ChannelSelectorRootViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Applying the context then would move the focus and could open the editor again
    // without the user having left the page.
    if (event->spontaneous())
        return;
    placeSuggestionContainer();
    if (ChannelSelectorRootControllerDelegate* delegate = m_delegate.get())
        delegate->applyChannelSelectorContext();
}

// ---- LVChannelSelectorRootControllerFactory

LVChannelSelectorRootControllerFactory::LVChannelSelectorRootControllerFactory(
    ChannelSelectorContext context, platform::TabViewController* rootViewController, std::shared_ptr<PersistenceService> persistenceService,
    platform::Property<EditMode> editMode, std::shared_ptr<AddressBarService> addressBarService,
    std::shared_ptr<NavigationService> navigationService, std::shared_ptr<SiteService> siteService,
    std::shared_ptr<PreferencesService> preferencesService)
    : m_context(std::move(context)),
      m_rootViewController(rootViewController),
      m_persistenceService(std::move(persistenceService)),
      m_editMode(std::move(editMode)),
      m_addressBarService(std::move(addressBarService)),
      m_preferencesService(std::move(preferencesService)),
      m_navigationService(std::move(navigationService)),
      m_siteService(std::move(siteService)),
      m_viewController(new ChannelSelectorRootViewController)
{
}

LVChannelSelectorRootControllerFactory::~LVChannelSelectorRootControllerFactory() = default;

// Without an address-bar service there is nothing to make; showAddressBar() takes the null as
// "leave the place empty". The bar gets the same view context that the root observes.
std::shared_ptr<ViewControllerCoordinator> LVChannelSelectorRootControllerFactory::makeAddressBarCoordinator(QWidget* rootView) const
{
    if (!m_addressBarService)
        return nullptr;
    return std::make_shared<AddressBarViewControllerCoordinator>(std::make_shared<LVAddressBarControllerFactory>(
        viewController(), rootView, m_viewContext, m_addressBarService, m_navigationService));
}

// Hands the pages the selector's shared edit mode and view context along with the services, so
// they work on the same state as the root.
std::shared_ptr<ChannelSelectorTabViewControllerCoordinator>
LVChannelSelectorRootControllerFactory::makeChannelSelectorTabCoordinator(QWidget* containerView) const
{
    auto factory = std::make_shared<LVChannelSelectorContainerTabControllerFactory>(viewController(), containerView, m_navigationService,
                                                                                     m_persistenceService, m_siteService, m_editMode, m_context,
                                                                                     m_viewContext, m_preferencesService);
    return std::make_shared<ChannelSelectorTabViewControllerCoordinator>(std::move(factory));
}

std::shared_ptr<ChannelSelectorToolbarViewControllerCoordinator>
LVChannelSelectorRootControllerFactory::makeToolbarCoordinator(QWidget* containerView) const
{
    // The toolbar gets the state that viewDidLoad() observes, which is how a change of it reaches
    // the height of the toolbar's place.
    auto factory = std::make_shared<LVChannelSelectorToolbarControllerFactory>(viewController(), containerView, m_toolbarState);
    return std::make_shared<ChannelSelectorToolbarViewControllerCoordinator>(std::move(factory));
}

// Needs the address-bar and persistence services from this factory, and the app properties and
// autocomplete service from the application's shared container. If one of the four is absent the
// result is null and the list's place stays empty.
std::shared_ptr<ViewControllerCoordinator> LVChannelSelectorRootControllerFactory::makeAutoSuggestionCoordinator(QWidget* rootView) const
{
    const std::shared_ptr<di::Resolver> resolver = sharedMainContainer();
    if (!m_addressBarService || !m_persistenceService || !OptionalRequirement<AppProperties>(resolver).get()
        || !OptionalRequirement<WebAutocompleteService>(resolver).get())
        return nullptr;
    return std::make_shared<AutoSuggestionViewControllerCoordinator>(std::make_shared<LVAutoSuggestionControllerFactory>(
        resolver, rootView, m_addressBarService, m_navigationService, m_persistenceService));
}

// ---- ChannelSelectorRootViewControllerCoordinator

ChannelSelectorRootViewControllerCoordinator::ChannelSelectorRootViewControllerCoordinator(
    std::shared_ptr<ChannelSelectorRootControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_persistenceService(m_factory->persistenceService()),
      m_editMode(m_factory->editMode()),
      m_context(m_factory->channelSelectorContext()),
      m_viewContext(m_factory->viewContext())
{
}

// Null before start() has set the view controller, so callers must check.
ChannelSelectorRootViewController* ChannelSelectorRootViewControllerCoordinator::rootViewController() const
{
    return qobject_cast<ChannelSelectorRootViewController*>(viewController());
}

void ChannelSelectorRootViewControllerCoordinator::start()
{
    if (!viewController()) {
        ChannelSelectorRootViewController* root = m_factory->viewController();
        // Qualified because this class inherits weakReference() from several delegate bases, and
        // the plain name would be ambiguous. The same holds for the other delegates set below.
        root->setDelegate(ChannelSelectorRootControllerDelegate::weakReference());
        root->setToolbarState(m_factory->toolbarState());
        root->setViewContext(m_viewContext);
        // Set before loading, since loading starts the parts and one of them may ask for
        // layoutRootView(), which does nothing while there is no root.
        setViewController(root);
        root->loadViewIfNeeded();
    }
    // The root goes after the pages already there, and the complete list is set again. The factory
    // holds the tab controller weakly, so it can be null here.
    if (platform::TabViewController* tabs = m_factory->rootViewController())
        tabs->setTabViewItems(tabs->tabViewItems() << viewController());
}

// The place is used just when the coordinator is first made; a later call finds that one by its
// type and starts it again. The other show methods follow the same pattern.
void ChannelSelectorRootViewControllerCoordinator::showToolbar(QWidget* containerView)
{
    auto toolbar = childCoordinator<ChannelSelectorToolbarViewControllerCoordinator>();
    if (!toolbar) {
        toolbar = m_factory->makeToolbarCoordinator(containerView);
        childCoordinators.append(toolbar);
    }
    toolbar->start();
}

void ChannelSelectorRootViewControllerCoordinator::showAddressBar(QWidget* containerView)
{
    // Kept in a member, not looked up by type, because the factory returns the base type. A null
    // result is not stored as a child, so a later call asks the factory again.
    if (!m_addressBarCoordinator) {
        m_addressBarCoordinator = m_factory->makeAddressBarCoordinator(containerView);
        if (!m_addressBarCoordinator)
            return;
        // The delegate can be set just on the known coordinator type; a factory may return another
        // one, which then runs without it.
        if (const auto bar = std::dynamic_pointer_cast<AddressBarViewControllerCoordinator>(m_addressBarCoordinator))
            bar->setDelegate(AddressBarViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(m_addressBarCoordinator);
    }
    m_addressBarCoordinator->start();
}

void ChannelSelectorRootViewControllerCoordinator::showChannelSelectorTabs(QWidget* containerView)
{
    auto pages = childCoordinator<ChannelSelectorTabViewControllerCoordinator>();
    if (!pages) {
        pages = m_factory->makeChannelSelectorTabCoordinator(containerView);
        pages->setDelegate(ChannelSelectorTabViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(pages);
    }
    pages->start();
}

void ChannelSelectorRootViewControllerCoordinator::showTabSelector(QWidget* containerView)
{
    auto tabs = childCoordinator<ChannelTabSelectorViewControllerCoordinator>();
    if (!tabs) {
        // Made here directly, not by the factory, since it needs nothing but its place and the
        // selector's context.
        tabs = std::make_shared<ChannelTabSelectorViewControllerCoordinator>(containerView, m_context);
        tabs->setDelegate(ChannelTabSelectorViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(tabs);
    }
    tabs->start();
}

void ChannelSelectorRootViewControllerCoordinator::showAutoSuggestion(QWidget* containerView)
{
    if (!m_autoSuggestionCoordinator) {
        m_autoSuggestionCoordinator = m_factory->makeAutoSuggestionCoordinator(containerView);
        if (!m_autoSuggestionCoordinator)
            return;
        if (const auto list = std::dynamic_pointer_cast<AutoSuggestionViewControllerCoordinator>(m_autoSuggestionCoordinator))
            list->setDelegate(AutoSuggestionViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(m_autoSuggestionCoordinator);
    }
    m_autoSuggestionCoordinator->start();
}

// Called on each non-spontaneous show of the root. A channel-selector context goes no further than
// the grid: with an editor context of the URL kind the editor opens at once, and with another kind
// or none nothing more happens. Other contexts are applied to the tab bar first, then to the
// pages.
void ChannelSelectorRootViewControllerCoordinator::applyChannelSelectorContext()
{
    focusAddressBar();
    if (const ChannelSelectorContext::ChannelSelector* grid = m_context.asChannelSelector()) {
        if (grid->editorContext && grid->editorContext->asUrl()) {
            if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
                delegate->showChannelEditor(*grid->editorContext);
        }
        return;
    }
    if (const auto tabs = childCoordinator<ChannelTabSelectorViewControllerCoordinator>())
        tabs->applyContext();
    if (const auto pages = childCoordinator<ChannelSelectorTabViewControllerCoordinator>())
        pages->applyContext();
}

// Selects the tab before asking for the detail, so the page that shows it is the current one. A
// part that isn't there is skipped.
void ChannelSelectorRootViewControllerCoordinator::showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem)
{
    if (const auto tabs = childCoordinator<ChannelTabSelectorViewControllerCoordinator>()) {
        if (ChannelTabSelectorViewController* controller = tabs->tabSelectorViewController())
            controller->segmentedControl()->selectTab(ChannelSelectorTab::tavrin);
    }
    if (const auto pages = childCoordinator<ChannelSelectorTabViewControllerCoordinator>()) {
        if (const auto discovery = pages->childCoordinator<TavrinViewControllerCoordinator>())
            discovery->showMediaDetail(mediaItem);
    }
    // Hides the list, and records that it was left for a detail: the next change to
    // channelSelector brings it back.
    m_viewContext.setValue(ChannelSelectorViewContext::detailSearch);
}

// Commands are passed on whatever the view context is, unlike keys in handleKeyDown(). Without a
// list they are dropped.
void ChannelSelectorRootViewControllerCoordinator::addressBarDidRequestSuggestionCommand(SuggestionListCommand command)
{
    const auto list = std::dynamic_pointer_cast<AutoSuggestionViewControllerCoordinator>(m_autoSuggestionCoordinator);
    if (AutoSuggestionViewController* controller = list ? list->autoSuggestionViewController() : nullptr)
        controller->handleAddressBarCommand(command);
}

void ChannelSelectorRootViewControllerCoordinator::focusAddressBar()
{
    const auto bar = std::dynamic_pointer_cast<AddressBarViewControllerCoordinator>(m_addressBarCoordinator);
    if (AddressBarViewController* controller = bar ? bar->addressBarViewController() : nullptr) {
        controller->addressBarTextField()->setFocus(Qt::OtherFocusReason);
        // What the user types replaces the page's address, as in any address field.
        controller->addressBarTextField()->selectAll();
    }
}

bool ChannelSelectorRootViewControllerCoordinator::handleKeyDown(QKeyEvent* event)
{
    if (m_viewContext.value() != ChannelSelectorViewContext::autoSuggestion)
        return false;
    // Handed to the list itself: a key event sent to its widget would climb back up to the
    // selector window, which passes it here again.
    const auto list = std::dynamic_pointer_cast<AutoSuggestionViewControllerCoordinator>(m_autoSuggestionCoordinator);
    AutoSuggestionViewController* controller = list ? list->autoSuggestionViewController() : nullptr;
    if (!controller)
        return false;
    // Just the key code is passed on, without text or modifiers. True means that the list was
    // given the key, not that it had a use for it.
    controller->handleKeyDown(event->key());
    return true;
}

// Links the tab bar to the pages, which don't know each other.
void ChannelSelectorRootViewControllerCoordinator::didSelectTab(ChannelSelectorTab tab)
{
    if (const auto pages = childCoordinator<ChannelSelectorTabViewControllerCoordinator>())
        pages->select(tab);
}

// The address bar's close request and the suggestion list's dismissal end here too.
void ChannelSelectorRootViewControllerCoordinator::closeChannelSelector()
{
    if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->closeChannelSelector();
}

void ChannelSelectorRootViewControllerCoordinator::showEmptyChannelEditor()
{
    if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showEmptyChannelEditor();
}

void ChannelSelectorRootViewControllerCoordinator::showChannelEditor(const Channel& channel)
{
    if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(ChannelEditorContext::channel(channel));
}

// Wraps the address as a URL context, the same kind that applyChannelSelectorContext() opens on
// its own.
void ChannelSelectorRootViewControllerCoordinator::addressBarDidRequestChannelEditor(const platform::Url& url)
{
    if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(ChannelEditorContext::url(url));
}

void ChannelSelectorRootViewControllerCoordinator::showChannelEditor(const ChannelSuggestion& suggestion)
{
    if (ChannelSelectorRootViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(ChannelEditorContext::channelSuggestion(suggestion));
    // Coming from autoSuggestion, this takes the branch of viewContextDidChange() that hides the
    // list. It happens even when there is no delegate to open the editor.
    m_viewContext.setValue(ChannelSelectorViewContext::channelSelector);
}

void ChannelSelectorRootViewControllerCoordinator::layoutRootView()
{
    if (ChannelSelectorRootViewController* root = rootViewController()) {
        // QLayout::activate() carries out a pending layout now instead of at the next layout
        // event, so the places have their final geometry when this returns.
        if (QLayout* layout = root->layout())
            layout->activate();
    }
}

} // namespace lumivast
