#pragma once

#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/channels/ChannelTabSelectorViewController.h"
#include "LumivastStreamingAppKit/core/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorToolbarViewController.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"
#include "LumivastStreamingAppKit/widgets/ToolbarState.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorContainerTabViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;

namespace lumivast {

class AddressBarService;
class PreferencesService;

namespace tavrin {
class MediaItem;
}
class NavigationService;
class PersistenceService;
class SiteService;

// What the selector root asks of its coordinator: to fill its five places, and to apply the
// selector's context whenever the root comes on screen.
class ChannelSelectorRootControllerDelegate : public platform::WeaklyReferenced<ChannelSelectorRootControllerDelegate> {
public:
    virtual ~ChannelSelectorRootControllerDelegate() = default;
    virtual void showToolbar(QWidget* containerView) = 0;
    virtual void showAddressBar(QWidget* containerView) = 0;
    virtual void showChannelSelectorTabs(QWidget* containerView) = 0;
    virtual void showTabSelector(QWidget* containerView) = 0;
    virtual void showAutoSuggestion(QWidget* containerView) = 0;
    virtual void applyChannelSelectorContext() = 0;
};

// The selector's first page: the address bar on top, then the tab bar, the pages and the
// toolbar (68 high while it shows buttons, else none); the suggestion list, when shown, lies
// over everything under the address bar. Main thread only.
class ChannelSelectorRootViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 68;

    explicit ChannelSelectorRootViewController(QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<ChannelSelectorRootControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Set before the view loads; the root follows them from then on.
    void setViewContext(std::optional<platform::Property<ChannelSelectorViewContext>> viewContext) { m_viewContext = std::move(viewContext); }
    void setToolbarState(std::optional<platform::Property<ToolbarState>> state) { m_toolbarState = std::move(state); }

    QWidget* addressBarControllerContainerView() const { return m_addressBarContainer; }
    QWidget* tabSelectorContainerView() const { return m_tabSelectorContainer; }
    QWidget* channelSelectorControllerContainerView() const { return m_pagesContainer; }
    QWidget* toolbarContainerView() const { return m_toolbarContainer; }
    QWidget* autoSuggestionContainverView() const { return m_suggestionContainer; }

    // Runs viewDidLoad() once: asks the delegate for its parts, then follows the shared state.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void viewContextDidChange(std::optional<ChannelSelectorViewContext> previous, ChannelSelectorViewContext context);
    void placeSuggestionContainer();

    QWidget* m_addressBarContainer;
    QWidget* m_tabSelectorContainer;
    QWidget* m_pagesContainer;
    QWidget* m_toolbarContainer;
    QWidget* m_suggestionContainer;
    platform::WeakReference<ChannelSelectorRootControllerDelegate> m_delegate;
    std::optional<platform::Property<ChannelSelectorViewContext>> m_viewContext;
    std::optional<platform::Property<ToolbarState>> m_toolbarState;
    platform::DisposeBag m_disposeBag;
    bool m_viewLoaded = false;
};

// What the selector root and its parts are made from. The address bar and the suggestion list
// are made by their own factories; until those exist these two operations make nothing and the
// two places stay empty.
class ChannelSelectorRootControllerFactory {
public:
    virtual ~ChannelSelectorRootControllerFactory() = default;

    virtual ChannelSelectorRootViewController* viewController() const = 0;
    // The selector's tab controller, whose first page the root becomes.
    virtual platform::TabViewController* rootViewController() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual platform::Property<EditMode> editMode() const = 0;
    virtual platform::Property<ChannelSelectorViewContext> viewContext() const = 0;
    virtual platform::Property<ToolbarState> toolbarState() const = 0;
    virtual ChannelSelectorContext channelSelectorContext() const = 0;

    virtual std::shared_ptr<ViewControllerCoordinator> makeAddressBarCoordinator(QWidget* rootView) const = 0;
    virtual std::shared_ptr<ChannelSelectorTabViewControllerCoordinator> makeChannelSelectorTabCoordinator(QWidget* containerView) const = 0;
    virtual std::shared_ptr<ChannelSelectorToolbarViewControllerCoordinator> makeToolbarCoordinator(QWidget* containerView) const = 0;
    virtual std::shared_ptr<ViewControllerCoordinator> makeAutoSuggestionCoordinator(QWidget* rootView) const = 0;
};

class LVChannelSelectorRootControllerFactory : public ChannelSelectorRootControllerFactory {
public:
    LVChannelSelectorRootControllerFactory(ChannelSelectorContext context, platform::TabViewController* rootViewController,
                                           std::shared_ptr<PersistenceService> persistenceService, platform::Property<EditMode> editMode,
                                           std::shared_ptr<AddressBarService> addressBarService,
                                           std::shared_ptr<NavigationService> navigationService, std::shared_ptr<SiteService> siteService,
                                           std::shared_ptr<PreferencesService> preferencesService = nullptr);
    ~LVChannelSelectorRootControllerFactory() override;

    ChannelSelectorRootViewController* viewController() const override { return m_viewController.get(); }
    platform::TabViewController* rootViewController() const override { return m_rootViewController; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    platform::Property<EditMode> editMode() const override { return m_editMode; }
    platform::Property<ChannelSelectorViewContext> viewContext() const override { return m_viewContext; }
    platform::Property<ToolbarState> toolbarState() const override { return m_toolbarState; }
    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    const std::shared_ptr<AddressBarService>& addressBarService() const { return m_addressBarService; }
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    // What the suggestion list reads of the address bar's text; empty at first.
    platform::Property<QString> addressBarValue() const { return m_addressBarValue; }

    std::shared_ptr<ViewControllerCoordinator> makeAddressBarCoordinator(QWidget* rootView) const override;
    std::shared_ptr<ChannelSelectorTabViewControllerCoordinator> makeChannelSelectorTabCoordinator(QWidget* containerView) const override;
    std::shared_ptr<ChannelSelectorToolbarViewControllerCoordinator> makeToolbarCoordinator(QWidget* containerView) const override;
    // None where the application registers no suggestion services (a test's container).
    std::shared_ptr<ViewControllerCoordinator> makeAutoSuggestionCoordinator(QWidget* rootView) const override;

private:
    ChannelSelectorContext m_context;
    QPointer<platform::TabViewController> m_rootViewController;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<EditMode> m_editMode;
    std::shared_ptr<AddressBarService> m_addressBarService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    platform::Property<ChannelSelectorViewContext> m_viewContext{ChannelSelectorViewContext::channelSelector};
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<SiteService> m_siteService;
    platform::Property<ToolbarState> m_toolbarState{ToolbarState::visible};
    platform::OwnedWidget<ChannelSelectorRootViewController> m_viewController;
    platform::Property<QString> m_addressBarValue{QString()};
};

// What the selector root asks of the selector's tab controller.
class ChannelSelectorRootViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelSelectorRootViewControllerCoordinatorDelegate> {
public:
    virtual ~ChannelSelectorRootViewControllerCoordinatorDelegate() = default;
    virtual void closeChannelSelector() = 0;
    virtual void showChannelEditor(const ChannelEditorContext& context) = 0;
    virtual void showEmptyChannelEditor() = 0;
};

// Drives the selector root: fills its places (toolbar, address bar, pages, tab bar, suggestion
// list), applies the selector's context each time the root shows, and passes the pages' and the
// tab bar's requests where they belong. Main thread only.
class ChannelSelectorRootViewControllerCoordinator : public ViewControllerCoordinator,
                                                     public ChannelSelectorRootControllerDelegate,
                                                     public ChannelTabSelectorViewControllerCoordinatorDelegate,
                                                     public ChannelSelectorTabViewControllerCoordinatorDelegate,
                                                     public AddressBarViewControllerCoordinatorDelegate,
                                                     public AutoSuggestionViewControllerCoordinatorDelegate {
public:
    explicit ChannelSelectorRootViewControllerCoordinator(std::shared_ptr<ChannelSelectorRootControllerFactory> factory);

    void setDelegate(platform::WeakReference<ChannelSelectorRootViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    const std::shared_ptr<ChannelSelectorRootControllerFactory>& factory() const { return m_factory; }
    platform::Property<ChannelSelectorViewContext> viewContext() const { return m_viewContext; }
    ChannelSelectorRootViewController* rootViewController() const;

    // Makes the root once (its parts come with it) and adds it as a page of the tab controller.
    void start() override;

    void showToolbar(QWidget* containerView) override;
    void showAddressBar(QWidget* containerView) override;
    void showChannelSelectorTabs(QWidget* containerView) override;
    void showTabSelector(QWidget* containerView) override;
    void showAutoSuggestion(QWidget* containerView) override;
    void applyChannelSelectorContext() override;

    // Opens a title's detail on the discovery page (selecting its tab), over which the
    // suggestion list steps aside.
    void showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override;

    // A key for the suggestion list, while it shows; false when it went nowhere.
    bool handleKeyDown(QKeyEvent* event);

    void didSelectTab(ChannelSelectorTab tab) override;
    void closeChannelSelector() override;
    void showEmptyChannelEditor() override;
    void showChannelEditor(const Channel& channel) override;
    void layoutRootView() override;

    void addressBarDidRequestClose() override { closeChannelSelector(); }
    void addressBarDidRequestSuggestionCommand(SuggestionListCommand command) override;
    void addressBarDidRequestChannelEditor(const platform::Url& url) override;
    void focusAddressBar() override;
    void dismissChannelSelector() override { closeChannelSelector(); }
    // The suggestion list steps aside for the editor, and the pages are behind it when it closes.
    void showChannelEditor(const ChannelSuggestion& suggestion) override;

private:
    // The address bar's and the suggestion list's coordinators are whatever the factory makes.
    std::shared_ptr<ViewControllerCoordinator> m_addressBarCoordinator;
    std::shared_ptr<ViewControllerCoordinator> m_autoSuggestionCoordinator;

    std::shared_ptr<ChannelSelectorRootControllerFactory> m_factory;
    std::shared_ptr<PersistenceService> m_persistenceService;
    platform::Property<EditMode> m_editMode;
    ChannelSelectorContext m_context;
    platform::Property<ChannelSelectorViewContext> m_viewContext;
    platform::WeakReference<ChannelSelectorRootViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
