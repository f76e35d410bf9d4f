#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/Property.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace lumivast {

class AddressBarService;
class NavigationService;
class PersistenceService;

namespace di {
class Resolver;
}

// The channel selector as far as it is built: a frameless window over the main window with the
// address bar, and under it the suggestion list while the user types. It is the root both
// coordinators report to. Closing it (Escape, or anything opened) runs the close handler.
class ChannelSelectorStandIn : public QWidget,
                               public AddressBarViewControllerCoordinatorDelegate,
                               public AutoSuggestionViewControllerCoordinatorDelegate {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static constexpr int listHeight = 360;

    ChannelSelectorStandIn(QWidget* parentWindow, std::shared_ptr<di::Resolver> resolver,
                           std::shared_ptr<AddressBarService> addressBarService,
                           std::shared_ptr<NavigationService> navigationService,
                           std::shared_ptr<PersistenceService> persistenceService, std::function<void()> close);
    ~ChannelSelectorStandIn() override;

    platform::Property<ChannelSelectorViewContext> viewContext() const { return m_viewContext; }
    QWidget* addressBarContainer() const { return m_addressBarContainer; }
    QWidget* suggestionContainer() const { return m_suggestionContainer; }
    const std::shared_ptr<AddressBarViewControllerCoordinator>& addressBarCoordinator() const { return m_addressBar; }
    const std::shared_ptr<AutoSuggestionViewControllerCoordinator>& autoSuggestionCoordinator() const { return m_suggestions; }

    // Over the top of its main window, the address field focused.
    void present();

    void addressBarDidRequestClose() override;
    void addressBarDidRequestSuggestionCommand(SuggestionListCommand command) override;
    void addressBarDidRequestChannelEditor(const platform::Url& url) override;
    void focusAddressBar() override;
    void dismissChannelSelector() override;
    void showChannelEditor(const ChannelSuggestion& suggestion) override;
    // It has no discovery page to show a title's detail on: a film opens nothing here.
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>&) override {}

private:
    void place();

    platform::Property<ChannelSelectorViewContext> m_viewContext{ChannelSelectorViewContext::channelSelector};
    QWidget* m_addressBarContainer;
    QWidget* m_suggestionContainer;
    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<AddressBarViewControllerCoordinator> m_addressBar;
    std::shared_ptr<AutoSuggestionViewControllerCoordinator> m_suggestions;
    std::function<void()> m_close;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
