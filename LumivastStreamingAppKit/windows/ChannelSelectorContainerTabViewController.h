#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/ChannelTabSelectorViewController.h"
#include "LumivastStreamingAppKit/core/ChannelSelectorViewContext.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/library/UserItemsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <map>
#include <QPointer>

#include <memory>

namespace lumivast {

class NavigationService;
class PersistenceService;
class PreferencesService;
class Router;
class SiteService;
class ChannelSelectorTabViewDelegate;

// Told when the page container took the height of its page.
class ChannelSelectorContainerTabViewControllerDelegate
    : public platform::WeaklyReferenced<ChannelSelectorContainerTabViewControllerDelegate> {
public:
    virtual ~ChannelSelectorContainerTabViewControllerDelegate() = default;
    virtual void containerDidResize() = 0;
};

// The selector's page container: its pages change at once, without tabs of their own; every
// page it shows is reported to its tab-view delegate (the router, which fills the toolbar).
class ChannelSelectorContainerTabViewController : public platform::TabViewController {
    Q_OBJECT
public:
    explicit ChannelSelectorContainerTabViewController(QWidget* parent = nullptr);

    void setDelegate(platform::WeakReference<ChannelSelectorContainerTabViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    void setTabViewDelegate(platform::WeakReference<ChannelSelectorTabViewDelegate> delegate) { m_tabViewDelegate = std::move(delegate); }

    // Takes the fitting height of the selected page (its size hint), keeping origin and width,
    // then tells the delegate. Inside a layout the layout places it again instead, in the room
    // it has, which the page then scrolls within.
    void fitToSelectedPage();

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;

private:
    void didSelectPage();

    platform::WeakReference<ChannelSelectorContainerTabViewControllerDelegate> m_delegate;
    platform::WeakReference<ChannelSelectorTabViewDelegate> m_tabViewDelegate;
};

// What the page container and its pages are made from.
class ChannelSelectorContainerTabControllerFactory {
public:
    virtual ~ChannelSelectorContainerTabControllerFactory() = default;

    virtual QWidget* parentController() const = 0;
    virtual QWidget* containerView() const = 0;
    virtual platform::Property<EditMode> editMode() const = 0;
    virtual ChannelSelectorContext channelSelectorContext() const = 0;
    virtual platform::TabViewController* tabController() const = 0;

    virtual std::shared_ptr<ChannelSelectorViewControllerCoordinator> makeChannelSelectorCoordinator() const = 0;
    virtual std::shared_ptr<UserItemsViewControllerCoordinator> makeUserItemsCoordinator() const = 0;
    virtual std::shared_ptr<TavrinViewControllerCoordinator> makeTavrinCoordinator() const = 0;
};

// Owns the page container and its router (the container's tab-view delegate from the start).
class LVChannelSelectorContainerTabControllerFactory : public ChannelSelectorContainerTabControllerFactory {
public:
    LVChannelSelectorContainerTabControllerFactory(QWidget* parentController, QWidget* containerView,
                                                   std::shared_ptr<NavigationService> navigationService,
                                                   std::shared_ptr<PersistenceService> persistenceService,
                                                   std::shared_ptr<SiteService> siteService, platform::Property<EditMode> editMode,
                                                   ChannelSelectorContext context,
                                                   std::optional<platform::Property<ChannelSelectorViewContext>> viewContext = std::nullopt,
                                                   std::shared_ptr<PreferencesService> preferencesService = nullptr);
    ~LVChannelSelectorContainerTabControllerFactory() override;

    QWidget* parentController() const override { return m_parentController; }
    QWidget* containerView() const override { return m_containerView; }
    platform::Property<EditMode> editMode() const override { return m_editMode; }
    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    platform::TabViewController* tabController() const override { return m_tabController.get(); }
    const std::shared_ptr<Router>& router() const { return m_router; }
    // The catalogue client of the selector's pages: one for all of them, made on first need.
    std::shared_ptr<tavrin::TavrinClient> client() const;

    std::shared_ptr<ChannelSelectorViewControllerCoordinator> makeChannelSelectorCoordinator() const override;
    std::shared_ptr<UserItemsViewControllerCoordinator> makeUserItemsCoordinator() const override;
    // The discovery page, with the page container's one catalogue client (made on first need).
    std::shared_ptr<TavrinViewControllerCoordinator> makeTavrinCoordinator() const override;

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<SiteService> m_siteService;
    mutable std::shared_ptr<tavrin::TavrinClient> m_client;
    platform::Property<EditMode> m_editMode;
    ChannelSelectorContext m_context;
    std::optional<platform::Property<ChannelSelectorViewContext>> m_viewContext;
    std::shared_ptr<PreferencesService> m_preferencesService;
    platform::OwnedWidget<ChannelSelectorContainerTabViewController> m_tabController;
    std::shared_ptr<Router> m_router;
};

// What the page container asks of the selector root.
class ChannelSelectorTabViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<ChannelSelectorTabViewControllerCoordinatorDelegate> {
public:
    virtual ~ChannelSelectorTabViewControllerCoordinatorDelegate() = default;
    virtual void closeChannelSelector() = 0;
    virtual void showEmptyChannelEditor() = 0;
    virtual void showChannelEditor(const Channel& channel) = 0;
    virtual void layoutRootView() = 0;
};

// Puts the page container into the selector root with its three pages (channels, user items,
// discovery, in that order), selects pages for the tab bar and the selector's context, and
// passes the pages' requests up. Every change of page ends edit mode. Main thread only.
class ChannelSelectorTabViewControllerCoordinator : public ViewControllerCoordinator,
                                                    public ChannelSelectorControllerCoordinatorDelegate,
                                                    public UserItemsViewControllerCoordinatorDelegate,
                                                    public TavrinControllerCoordinatorDelegate,
                                                    public ChannelSelectorContainerTabViewControllerDelegate {
public:
    explicit ChannelSelectorTabViewControllerCoordinator(std::shared_ptr<ChannelSelectorContainerTabControllerFactory> factory);

    void setDelegate(platform::WeakReference<ChannelSelectorTabViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    const std::shared_ptr<ChannelSelectorContainerTabControllerFactory>& factory() const { return m_factory; }
    // Which page of the container shows which tab.
    const std::map<ChannelSelectorTab, int>& tabIndexes() const { return m_tabIndexes; }
    ChannelSelectorContainerTabViewController* containerTabViewController() const;

    void start() override;
    // Shows the tab's page when it has one; ends edit mode in every case (sending nothing when
    // it is already off).
    void select(ChannelSelectorTab tab);
    void applyContext();

    void dismissChannelSelector() override;
    void showEmptyChannelEditor() override;
    void showChannelEditor(const Channel& channel) override;
    void contentSizeDidChange() override;
    void containerDidResize() override;

private:
    template <class Page>
    void setUpPage(ChannelSelectorTab tab, std::shared_ptr<Page> (ChannelSelectorContainerTabControllerFactory::*make)() const);

    std::shared_ptr<ChannelSelectorContainerTabControllerFactory> m_factory;
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    platform::Property<EditMode> m_editMode;
    ChannelSelectorContext m_context;
    std::map<ChannelSelectorTab, int> m_tabIndexes;
    platform::WeakReference<ChannelSelectorTabViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
