/*
 * Builds a main window's channel selector and controls its opening and closing. The factory
 * gathers what the view needs and returns null when a piece is absent; the coordinator asks it for
 * a view in start(), passing a close handler that leads back to stop(). The open flag and the
 * guarded view pointer are separate state, so the coordinator can be open without having a view.
 * Closing hides the view, schedules its deletion and informs the delegate as the final step.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorStandIn.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/WindowController.h"

namespace lumivast {

// A null resolver falls back to the shared main container, so makeChannelSelectorView() has one to
// look services up in.
LVChannelSelectorWindowControllerFactory::LVChannelSelectorWindowControllerFactory(
    std::shared_ptr<platform::WindowController> parentWindowController, std::shared_ptr<SiteService> siteService,
    std::shared_ptr<NavigationService> navigationService, ChannelSelectorContext context, std::shared_ptr<di::Resolver> resolver)
    : m_parentWindowController(std::move(parentWindowController))
    , m_siteService(std::move(siteService))
    , m_navigationService(std::move(navigationService))
    , m_context(std::move(context))
    , m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

QWidget* LVChannelSelectorWindowControllerFactory::makeChannelSelectorView(std::function<void()> close)
{
    QWidget* parent = m_parentWindowController ? m_parentWindowController->window() : nullptr;
    // An optional lookup, so an unregistered service shows up as null in the check below.
    const std::shared_ptr<PersistenceService> persistence = OptionalRequirement<PersistenceService>(m_resolver).get();
    // Without the services the suggestion list reads (a program or test that registers none)
    // there is no selector to show.
    if (!parent || !persistence || !m_siteService || !m_navigationService
        || !OptionalRequirement<AppProperties>(m_resolver).get() || !OptionalRequirement<WebAutocompleteService>(m_resolver).get())
        return nullptr;
    auto addressBarService = std::make_shared<BaseAddressBarService>(persistence, m_siteService);
    return new ChannelSelectorStandIn(parent, m_resolver, std::move(addressBarService), m_navigationService, persistence,
                                      std::move(close));
}

// The context is read through m_factory, which is declared first and so initialised first; the
// parameter has already been moved from. The factory must not be null.
ChannelSelectorWindowControllerCoordinator::ChannelSelectorWindowControllerCoordinator(
    std::shared_ptr<ChannelSelectorWindowControllerFactory> factory)
    : m_factory(std::move(factory)), m_channelSelectorContext(m_factory->channelSelectorContext())
{
}

ChannelSelectorWindowControllerCoordinator::~ChannelSelectorWindowControllerCoordinator()
{
    // Later: this may go while the window handles a key that closed it.
    if (m_selectorView)
        m_selectorView->deleteLater();
}

void ChannelSelectorWindowControllerCoordinator::start()
{
    // Set even if the factory then returns no view: stop() still informs the delegate, and another
    // start() asks the factory again.
    m_isOpen = true;
    if (!m_selectorView) {
        // m_self holds a pointer to this coordinator and is released with it, so lock() fails once
        // the coordinator is destroyed and a late close request does nothing.
        std::weak_ptr<ChannelSelectorWindowControllerCoordinator*> weakSelf = m_self;
        m_selectorView = m_factory->makeChannelSelectorView([weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->stop();
        });
    }
    if (auto* standIn = qobject_cast<ChannelSelectorStandIn*>(m_selectorView.data()))
        standIn->present();
    else if (m_selectorView)
        m_selectorView->show();
}

void ChannelSelectorWindowControllerCoordinator::stop()
{
    if (!m_isOpen)
        return;
    // Cleared before the view is hidden, so a nested stop() returns at once and the delegate is
    // told once.
    m_isOpen = false;
    if (m_selectorView) {
        m_selectorView->hide();
        // Deletion is deferred because the close request can come from the view's own code, which
        // is still running. Clearing the pointer makes the next start() build a new view.
        m_selectorView->deleteLater();
        m_selectorView = nullptr;
    }
    // Last: the delegate may drop this coordinator.
    if (SiteSelectorWindowCoordinatorDelegate* delegate = m_delegate.get())
        delegate->hideSiteSelector();
}

} // namespace lumivast
