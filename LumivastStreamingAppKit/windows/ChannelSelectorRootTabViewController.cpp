/*
 * Holds the channel selector and the channel editor as pages of one tab container, and puts that
 * container into a window or, as a page, into another tab container. Starting the coordinator
 * starts the selector root first and places the container afterwards. The editor is made when a
 * channel is to be edited and none is open, and its page is then selected; leaving it selects the
 * selector again and removes the editor. Both pages are found by their widget at the time of need,
 * not by a stored index.
 */
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/channels/ChannelEditorPages.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <QPainter>
#include <QPainterPath>

namespace lumivast {

ChannelSelectorRootTabViewController::ChannelSelectorRootTabViewController(QWidget* parent) : platform::TabViewController(parent)
{
    setObjectName(QStringLiteral("ChannelSelectorRootTabViewController"));
    setTransitionOptions(TransitionOption::none);
}

void ChannelSelectorRootTabViewController::setConfig(const ChannelSelectorRootTabViewControllerConfig& config)
{
    m_config = config;
    // paintEvent reads the configuration, so the new corner shape appears with the next repaint.
    update();
}

void ChannelSelectorRootTabViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background is square in main window mode and rounded otherwise, where the pixels outside
    // the corners are left unpainted.
    const qreal radius = m_config.mainWindowMode ? 0 : cornerRadius;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, backgroundColor());
}

// ---- LVChannelSelectorRootTabControllerFactory

LVChannelSelectorRootTabControllerFactory::LVChannelSelectorRootTabControllerFactory(ViewControllerDisplayContext displayContext,
                                                                                     std::shared_ptr<PersistenceService> persistenceService,
                                                                                     std::shared_ptr<SiteService> siteService,
                                                                                     std::shared_ptr<NavigationService> navigationService,
                                                                                     ChannelSelectorContext context,
                                                                                     std::shared_ptr<di::Resolver> resolver,
                                                                                     std::shared_ptr<PreferencesService> preferencesService)
    : m_context(std::move(context)),
      m_persistenceService(persistenceService),
      m_displayContext(std::move(displayContext)),
      m_addressBarService(std::make_shared<BaseAddressBarService>(persistenceService, siteService)),
      m_navigationService(std::move(navigationService)),
      m_viewController(new ChannelSelectorRootTabViewController),
      m_siteService(std::move(siteService)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer()),
      m_preferencesService(std::move(preferencesService))
{
}

LVChannelSelectorRootTabControllerFactory::~LVChannelSelectorRootTabControllerFactory() = default;

std::shared_ptr<ChannelSelectorRootViewControllerCoordinator>
LVChannelSelectorRootTabControllerFactory::makeChannelSelectorRootViewControllerCoordinator() const
{
    // The selector root's factory gets the same container as the editor's factory does later,
    // which lets the coordinator switch between the two pages by index.
    auto factory = std::make_shared<LVChannelSelectorRootControllerFactory>(m_context, viewController(), m_persistenceService, m_editMode,
                                                                            m_addressBarService, m_navigationService, m_siteService,
                                                                            m_preferencesService);
    return std::make_shared<ChannelSelectorRootViewControllerCoordinator>(std::move(factory));
}

// ---- ChannelSelectorRootTabViewControllerCoordinator

ChannelSelectorRootTabViewControllerCoordinator::ChannelSelectorRootTabViewControllerCoordinator(
    std::shared_ptr<ChannelSelectorRootTabControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_persistenceService(m_factory->persistenceService()),
      m_displayContext(m_factory->displayContext()),
      m_editMode(m_factory->editMode()),
      m_context(m_factory->channelSelectorContext())
{
}

// With the selector's page first and the editor's second, the answer is 0. It is empty before
// start(), and also when the container does not hold the root's page, where indexOf gives -1.
std::optional<int> ChannelSelectorRootTabViewControllerCoordinator::selectorRootTabIndex() const
{
    const auto root = rootCoordinator();
    auto* tabs = qobject_cast<ChannelSelectorRootTabViewController*>(viewController());
    if (!root || !tabs)
        return std::nullopt;
    const int index = int(tabs->tabViewItems().indexOf(root->viewController()));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

void ChannelSelectorRootTabViewControllerCoordinator::start()
{
    if (!viewController())
        setViewController(m_factory->viewController());
    auto root = rootCoordinator();
    if (!root) {
        root = m_factory->makeChannelSelectorRootViewControllerCoordinator();
        root->setDelegate(ChannelSelectorRootViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(root);
    }
    // The root starts before the container is placed, so its setup has run by the time the
    // container can be seen.
    root->start();

    auto* tabs = qobject_cast<ChannelSelectorRootTabViewController*>(viewController());
    if (const auto* window = m_displayContext.asWindow()) {
        // False gives the rounded shape, for a selector in a window of its own; the branch below
        // uses the square one for a selector that is a page of another container.
        if (tabs)
            tabs->setConfig({false});
        if (window->windowController)
            window->windowController->setContentViewController(viewController());
    } else if (const auto* tabContext = m_displayContext.asTabViewController()) {
        if (tabs)
            tabs->setConfig({true});
        // The container goes behind the pages already there, so their indexes still hold: after
        // three pages it becomes index 3.
        if (tabContext->tabViewController)
            tabContext->tabViewController->setTabViewItems(tabContext->tabViewController->tabViewItems() << viewController());
    }
}

// Before start() there is no root coordinator, and the event is left untouched.
void ChannelSelectorRootTabViewControllerCoordinator::keyDown(QKeyEvent* event)
{
    if (const auto root = rootCoordinator())
        root->handleKeyDown(event);
}

void ChannelSelectorRootTabViewControllerCoordinator::closeChannelSelector()
{
    if (ChannelSelectorRootTabViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->closeChannelSelector();
}

// Empty until the editor's coordinator exists, has a view controller and has its page in the
// container, so showChannelEditor asks for it after opening the page.
std::optional<int> ChannelSelectorRootTabViewControllerCoordinator::channelEditorTabIndex() const
{
    const auto editor = channelEditorCoordinator();
    auto* tabs = qobject_cast<platform::TabViewController*>(viewController());
    if (!editor || !tabs || !editor->viewController())
        return std::nullopt;
    const int index = int(tabs->tabViewItems().indexOf(editor->viewController()));
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

// The context and the suggestions flag count only when no editor coordinator exists; one still
// present is started again with what it was made with.
void ChannelSelectorRootTabViewControllerCoordinator::openChannelEditorPage(platform::Property<ChannelEditorContext> editorContext,
                                                                            bool shouldDisplayChannelSuggestions)
{
    auto editor = channelEditorCoordinator();
    if (!editor) {
        // The editor gets the edit mode's value at this moment, not the property, so a later
        // change of mode does not reach it through this argument.
        auto factory = std::make_shared<LVChannelEditorControllerFactory>(m_factory->viewController(), m_factory->persistenceService(),
                                                                          std::move(editorContext), m_factory->editMode().value(),
                                                                          shouldDisplayChannelSuggestions, m_factory->resolver());
        editor = std::make_shared<ChannelEditorViewControllerCoordinator>(std::move(factory));
        editor->setDelegate(ChannelEditorControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(editor);
    }
    editor->start();
}

void ChannelSelectorRootTabViewControllerCoordinator::showChannelEditor(const ChannelEditorContext& context)
{
    platform::Property<ChannelEditorContext> editorContext(context);
    bool suggestions = false;
    if (const auto flags = OptionalRequirement<FeatureFlagsService>(m_factory->resolver()).get())
        flags->isEnabled(QStringLiteral("inProductionMode"), [&suggestions](bool enabled) { suggestions = enabled; });
    openChannelEditorPage(std::move(editorContext), suggestions);
    auto* tabs = qobject_cast<ChannelSelectorRootTabViewController*>(viewController());
    if (const std::optional<int> index = channelEditorTabIndex(); index && tabs)
        tabs->setSelectedTabViewItemIndex(*index);
}

void ChannelSelectorRootTabViewControllerCoordinator::showEmptyChannelEditor()
{
    showChannelEditor(ChannelEditorContext::empty());
}

// Nothing is saved or undone here: cancelling and finishing both just leave the editor.
void ChannelSelectorRootTabViewControllerCoordinator::channelEditorDidCancel()
{
    leaveChannelEditor();
}

void ChannelSelectorRootTabViewControllerCoordinator::channelEditorDidFinish()
{
    leaveChannelEditor();
}

// Goes back to the selector's page but, unlike leaveChannelEditor, does not remove an open editor.
// Picking a channel uses it as its way back too.
void ChannelSelectorRootTabViewControllerCoordinator::defaultChannelSelectorDidCancel()
{
    auto* tabs = qobject_cast<platform::TabViewController*>(viewController());
    if (const std::optional<int> root = selectorRootTabIndex(); root && tabs)
        tabs->setSelectedTabViewItemIndex(*root);
}

// A channel is stored and the selector shown again; the action other opens an empty editor
// instead, and the remaining actions are ignored.
void ChannelSelectorRootTabViewControllerCoordinator::defaultChannelSelectorDidPick(const ChannelCollectionViewItem& item)
{
    if (const Channel* channel = item.asChannel()) {
        // Without a persistence service the pick is not stored, but the selector still comes back.
        if (m_persistenceService)
            storePickedChannel(*m_persistenceService, *channel);
        defaultChannelSelectorDidCancel();
    } else if (item.asAction() == ChannelActionType::other) {
        showEmptyChannelEditor();
    }
}

void ChannelSelectorRootTabViewControllerCoordinator::leaveChannelEditor()
{
    auto* tabs = qobject_cast<platform::TabViewController*>(viewController());
    // The selector is selected before the editors are removed, so the page on show is not the one
    // being taken away.
    if (const std::optional<int> root = selectorRootTabIndex(); root && tabs)
        tabs->setSelectedTabViewItemIndex(*root);
    // An editor coordinator left among the children would be reused by openChannelEditorPage with
    // its old context, so the next channel needs it gone.
    removeChannelEditors(tabs, childCoordinators);
}

} // namespace lumivast
