#pragma once

#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableHomePageRootViewController.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"

#include <QPointer>
#include <QStackedWidget>

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

namespace platform {
class ImageLoader;
class UserDefaults;
} // namespace platform

namespace tavrin {
class TavrinClient;
}

class NavigationService;
class PersistenceService;

// The main window's content, as its home page reaches it.
class ModernHomePageControllerCoordintaorDelegate
    : public platform::WeaklyReferenced<ModernHomePageControllerCoordintaorDelegate> {
public:
    virtual ~ModernHomePageControllerCoordintaorDelegate() = default;

    // Removes the home page's tab and its coordinator.
    virtual void closeHomePage() = 0;
    // A title was opened from the page: the window goes to it, and the home page stays behind
    // it for Back to return to.
    virtual void homePageDidOpenTitle() = 0;
    // The add-channel sheet, over the window.
    virtual void showAddChannelSheet() = 0;
    // The channel's editor, over the window.
    virtual void showEditChannelSheet(const Channel& channel) = 0;
    // The discovery page, where the filter of the discovery strip is set.
    virtual void showMediasFilter() = 0;
};

// The home page of a main window: a tab of the window's content tab view showing, under the
// film search field, the user's channels in a paged strip
// (HomePageChannelSelectorControllerCoordinator) with the page's edit button, and below them
// the discovery strip (DiscoverableMediasViewControllerCoordinator). Opening a channel there,
// or a pick in a channel selector hosted by the page, closes the home page; a title opened from
// the discovery strip or the film search's results (on the user's channel that streams it, as
// the strip opens its titles) leaves it behind the page that shows the title. The add tile asks
// the delegate for the add-channel sheet, the discovery strip's filter button for the discovery
// page. The page plays nothing: as a ContentViewer it has no video, ignores
// commands and its state-change closure, and cannot tell a zoom. Main thread only.
class ModernHomePageViewControllerCoordinator : public ViewControllerCoordinator,
                                                public ContentViewer,
                                                public ChannelSelectorRootTabViewControllerCoordinatorDelegate,
                                                public HomePageChannelSelectorCoordinatorDelegate,
                                                public DiscoverableHomePageRootViewControllerDelegate,
                                                public DiscoverableMediasViewControllerCoordinatorDelegate,
                                                public SearchTextFieldViewControllerCoordinatorDelegate {
public:
    // `rootViewController` is the window's content tab view; the children are started with the
    // page (a channel selector's tab coordinator among them is started after the page is in
    // place). The strip opens channels on `navigationService` and reads and deletes them
    // through `persistenceService`. The discovery strip asks `mediasClient` (the catalogue at its
    // configured address unless given) for titles, reads the filter from `defaults` (the
    // application's store unless given) and loads posters through `imageLoader` (the shared one
    // unless given); its cells find the saved media through `resolver` (the process-wide
    // container unless given).
    ModernHomePageViewControllerCoordinator(QStackedWidget* rootViewController,
                                            QList<std::shared_ptr<ViewControllerCoordinator>> children,
                                            std::shared_ptr<PersistenceService> persistenceService,
                                            std::shared_ptr<NavigationService> navigationService,
                                            std::shared_ptr<tavrin::TavrinClient> mediasClient = nullptr,
                                            platform::UserDefaults* defaults = nullptr,
                                            const platform::ImageLoader* imageLoader = nullptr,
                                            std::shared_ptr<di::Resolver> resolver = nullptr);
    ~ModernHomePageViewControllerCoordinator() override;

    QStackedWidget* rootViewController() const { return m_rootViewController; }
    DiscoverableHomePageRootViewController* homePageViewController() const;

    platform::WeakReference<ModernHomePageControllerCoordintaorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<ModernHomePageControllerCoordintaorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // The first start makes the page, adds it as a tab of the root and fills it with the channel
    // strip and the discovery strip; a later start changes nothing. Without a root the page is made and nothing more.
    void start() override;

    // The first child that is a channel selector's tab coordinator.
    std::shared_ptr<ChannelSelectorRootTabViewControllerCoordinator> rootTabCoordinator() const;
    // The film search field in the page's top place.
    std::shared_ptr<SearchTextFieldViewControllerCoordinator> searchTextFieldCoordinator() const;
    std::shared_ptr<HomePageChannelSelectorControllerCoordinator> channelStripCoordinator() const;
    std::shared_ptr<DiscoverableMediasViewControllerCoordinator> discoveryStripCoordinator() const;

    // ---- ContentViewer
    ContentViewerVideoState videoContentState() const override { return ContentViewerVideoState::noVideo(); }
    void onContentViewerStateChange(StateChangeCallback) override {}
    void perform(const ContentViewerCommand&) override {}
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }

    // ---- a hosted channel selector: a pick closes the home page
    void closeChannelSelector() override;

    // ---- the channel strip
    // The channel was requested: the home page closes.
    void homePageChannelSelectorDidOpenChannel() override;
    void homePageChannelSelectorDidRequestEditOf(const Channel& channel) override;
    void homePageChannelSelectorDidRequestAddChannel() override;

    // ---- the page's edit button: switches the channel strip's edit mode
    void didClickEditButton() override;
    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    const platform::Property<DiscoverableMediasState>& discoverableMediasState() const { return m_discoverableMediasState; }

    // ---- the discovery strip and the film search
    // A title was requested: the home page goes behind it.
    void discoverableMediasDidOpenMedia() override;
    // Opened as the discovery strip opens its titles.
    void searchTextFieldDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item) override;
    void discoverableMediasDidRequestMediasFilter() override;

private:
    void closeHomePage();

    QPointer<QStackedWidget> m_rootViewController;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<tavrin::TavrinClient> m_mediasClient;
    platform::UserDefaults* m_defaults;
    const platform::ImageLoader* m_imageLoader;
    std::shared_ptr<di::Resolver> m_resolver;
    // Shared by the page's edit button and the channel strip.
    platform::Property<EditMode> m_editMode{EditMode::off};
    platform::Property<DiscoverableMediasState> m_discoverableMediasState{DiscoverableMediasState::visible};
    platform::WeakReference<ModernHomePageControllerCoordintaorDelegate> m_delegate;
};

} // namespace lumivast
