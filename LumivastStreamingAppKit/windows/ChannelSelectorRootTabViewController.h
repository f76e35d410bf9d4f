#pragma once

#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ViewControllerDisplayContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootViewController.h"

#include <memory>

class QKeyEvent;

namespace lumivast {

class AddressBarService;
class NavigationService;
class PersistenceService;
class PreferencesService;
class SiteService;

namespace di {
class Resolver;
}

struct ChannelSelectorRootTabViewControllerConfig {
    // A page of a main window's own tabs rather than the content of the selector window.
    bool mainWindowMode = false;
};

// The selector's pages without tabs: the selector root first, the channel editor while one is
// open. Dark grey; rounded (radius 6) as the selector window's content.
class ChannelSelectorRootTabViewController : public platform::TabViewController {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 6;
    static QColor backgroundColor() { return style::palette::pageBackground(); }

    explicit ChannelSelectorRootTabViewController(QWidget* parent = nullptr);

    const ChannelSelectorRootTabViewControllerConfig& config() const { return m_config; }
    void setConfig(const ChannelSelectorRootTabViewControllerConfig& config);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChannelSelectorRootTabViewControllerConfig m_config;
};

// What the selector's tab controller and its state are made from.
class ChannelSelectorRootTabControllerFactory {
public:
    virtual ~ChannelSelectorRootTabControllerFactory() = default;

    virtual ViewControllerDisplayContext displayContext() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual platform::Property<EditMode> editMode() const = 0;
    virtual ChannelSelectorContext channelSelectorContext() const = 0;
    virtual platform::TabViewController* viewController() const = 0;
    virtual std::shared_ptr<ChannelSelectorRootViewControllerCoordinator> makeChannelSelectorRootViewControllerCoordinator() const = 0;
    // Where the pages find the application's services (feature flags, favicons, suggestions).
    virtual std::shared_ptr<di::Resolver> resolver() const = 0;
};

// One per selector: its own address-bar service and edit mode (first `off`), shared by every
// page of that selector only.
class LVChannelSelectorRootTabControllerFactory : public ChannelSelectorRootTabControllerFactory {
public:
    LVChannelSelectorRootTabControllerFactory(ViewControllerDisplayContext displayContext, std::shared_ptr<PersistenceService> persistenceService,
                                              std::shared_ptr<SiteService> siteService, std::shared_ptr<NavigationService> navigationService,
                                              ChannelSelectorContext context, std::shared_ptr<di::Resolver> resolver = nullptr,
                                              std::shared_ptr<PreferencesService> preferencesService = nullptr);
    ~LVChannelSelectorRootTabControllerFactory() override;

    ViewControllerDisplayContext displayContext() const override { return m_displayContext; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    platform::Property<EditMode> editMode() const override { return m_editMode; }
    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    platform::TabViewController* viewController() const override { return m_viewController.get(); }
    const std::shared_ptr<AddressBarService>& addressBarService() const { return m_addressBarService; }
    std::shared_ptr<di::Resolver> resolver() const override { return m_resolver; }

    std::shared_ptr<ChannelSelectorRootViewControllerCoordinator> makeChannelSelectorRootViewControllerCoordinator() const override;

private:
    ChannelSelectorContext m_context;
    std::shared_ptr<PersistenceService> m_persistenceService;
    ViewControllerDisplayContext m_displayContext;
    std::shared_ptr<AddressBarService> m_addressBarService;
    platform::Property<EditMode> m_editMode{EditMode::off};
    std::shared_ptr<NavigationService> m_navigationService;
    platform::OwnedWidget<ChannelSelectorRootTabViewController> m_viewController;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<PreferencesService> m_preferencesService;
};

// What the selector's tab controller asks of the one who showed it.
class ChannelSelectorRootTabViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelSelectorRootTabViewControllerCoordinatorDelegate> {
public:
    virtual ~ChannelSelectorRootTabViewControllerCoordinatorDelegate() = default;
    virtual void closeChannelSelector() = 0;
};

// Installs the selector's tab controller by its display context with the selector root as its
// first page, passes the root's requests on, and hands keys to the suggestion list while it
// shows. The channel editor is its second page while a channel is added or edited: opening it
// again keeps the editor that is open (with its own context), leaving it goes back to the root
// and drops the editor. Main thread only.
class ChannelSelectorRootTabViewControllerCoordinator : public ViewControllerCoordinator,
                                                        public ChannelSelectorRootViewControllerCoordinatorDelegate,
                                                        public ChannelEditorControllerCoordinatorDelegate,
                                                        public DefaultChannelViewControllerCoordinatorDelegate {
public:
    explicit ChannelSelectorRootTabViewControllerCoordinator(std::shared_ptr<ChannelSelectorRootTabControllerFactory> factory);

    void setDelegate(platform::WeakReference<ChannelSelectorRootTabViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    const std::shared_ptr<ChannelSelectorRootTabControllerFactory>& factory() const { return m_factory; }
    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    std::shared_ptr<ChannelSelectorRootViewControllerCoordinator> rootCoordinator() const
    {
        return childCoordinator<ChannelSelectorRootViewControllerCoordinator>();
    }
    // The page of the selector root; none without one.
    std::optional<int> selectorRootTabIndex() const;
    // The page of the open channel editor; none without one.
    std::optional<int> channelEditorTabIndex() const;
    std::shared_ptr<ChannelEditorViewControllerCoordinator> channelEditorCoordinator() const
    {
        return childCoordinator<ChannelEditorViewControllerCoordinator>();
    }

    void start() override;
    // To the suggestion list while the root shows it; dropped otherwise.
    void keyDown(QKeyEvent* event);

    void closeChannelSelector() override;
    // Opens the editor's page on the context (suggestions only with "inProductionMode" on) and
    // shows it.
    void showChannelEditor(const ChannelEditorContext& context) override;
    void showEmptyChannelEditor() override;

    // Both go back to the selector root and drop the editor.
    void channelEditorDidCancel() override;
    void channelEditorDidFinish() override;

    // A chooser of ready-made channels over the selector: Cancel and a picked channel (stored
    // as a copy) go back to the root, "Other" opens the empty editor.
    void defaultChannelSelectorDidCancel() override;
    void defaultChannelSelectorDidPick(const ChannelCollectionViewItem& item) override;

private:
    void openChannelEditorPage(platform::Property<ChannelEditorContext> editorContext, bool shouldDisplayChannelSuggestions);
    void leaveChannelEditor();

    std::shared_ptr<ChannelSelectorRootTabControllerFactory> m_factory;
    std::shared_ptr<PersistenceService> m_persistenceService;
    ViewControllerDisplayContext m_displayContext;
    platform::Property<EditMode> m_editMode;
    ChannelSelectorContext m_context;
    platform::WeakReference<ChannelSelectorRootTabViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
