#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"
#include "LumivastStreamingAppKit/discovery/MediaClipPlayerViewController.h"
#include "LumivastStreamingAppKit/discovery/MediasDetialViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/desktop/SharingServices.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QMenu>
#include <QPointer>

#include <memory>

class QAction;

namespace lumivast {

class ChannelSelectorPresentationAnimator;
class MediaDetailViewController;
class PresentationAnimatorDelegate;

// The owner of a detail: the discovery page's coordinator, or the saved items' one.
class MediaDetailControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<MediaDetailControllerCoordinatorDelegate> {
public:
    virtual ~MediaDetailControllerCoordinatorDelegate() = default;

    // The user picked a link: the owner's window goes there (and the selector closes).
    virtual void mediaDetailDidRequestNavigation(const platform::Url& url) = 0;
    // The detail is over; the owner drops it. One closing may be told more than once.
    virtual void mediaDetailDidFinish() = 0;
};

// What a detail coordinator is made from.
class MediaDetailControllerFactory {
public:
    virtual ~MediaDetailControllerFactory() = default;

    // The page the detail is laid over.
    virtual QWidget* parentViewController() const = 0;
    // Hears of the detail's presentations (the selector's router refreshes its toolbar).
    virtual platform::WeakReference<PresentationAnimatorDelegate> router() const = 0;
    virtual const MediaDetailItem& mediaDetailItem() const = 0;
    virtual std::shared_ptr<tavrin::TavrinClient> client() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual std::shared_ptr<MediasDetialViewControllerViewModel> mediasDetialViewControllerViewModel() const = 0;
    // The view model's channel providers after the first (the one the main button names).
    virtual QList<MediaStreamingProvider> additionalStreamingProviders() const = 0;
};

class LVMediaDetailControllerFactory : public MediaDetailControllerFactory {
public:
    // Makes the view model for the item.
    LVMediaDetailControllerFactory(QWidget* parentViewController, platform::WeakReference<PresentationAnimatorDelegate> router,
                                   std::shared_ptr<tavrin::TavrinClient> client, MediaDetailItem mediaDetailItem,
                                   std::shared_ptr<PersistenceService> persistenceService);
    // With a view model of the caller's (tests give one in a region of their choosing).
    LVMediaDetailControllerFactory(QWidget* parentViewController, platform::WeakReference<PresentationAnimatorDelegate> router,
                                   std::shared_ptr<MediasDetialViewControllerViewModel> viewModel);

    QWidget* parentViewController() const override { return m_parentViewController; }
    platform::WeakReference<PresentationAnimatorDelegate> router() const override { return m_router; }
    const MediaDetailItem& mediaDetailItem() const override { return m_viewModel->mediaDetailItem(); }
    std::shared_ptr<tavrin::TavrinClient> client() const override { return m_viewModel->client(); }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_viewModel->persistenceService(); }
    std::shared_ptr<MediasDetialViewControllerViewModel> mediasDetialViewControllerViewModel() const override
    {
        return m_viewModel;
    }
    QList<MediaStreamingProvider> additionalStreamingProviders() const override;

private:
    QPointer<QWidget> m_parentViewController;
    platform::WeakReference<PresentationAnimatorDelegate> m_router;
    std::shared_ptr<MediasDetialViewControllerViewModel> m_viewModel;
};

// Shows a title's detail page over the page that asked for it and answers what the page's view
// model asks: the offer and link menus, opening a picked link, playing a clip, closing.
//
// Every link picked on the detail, whichever the menu or button, ends the same way: the owner is
// asked to go there, the detail is dismissed, and the owner hears it is finished. Only web
// addresses (http, https) are passed on; anything else is dropped with a console line.
//
// The page is made on the first start() and reused: a later start() (another title in the same
// detail) dismisses it when it is shown and presents it again. Each clip gets a new player,
// presented over the page. Main thread only.
class MediaDetailControllerCoordinator : public ViewControllerCoordinator,
                                         public MediasDetialViewControllerViewModelDelegate,
                                         public MediaClipPlayerViewControllerDelegate {
public:
    explicit MediaDetailControllerCoordinator(std::shared_ptr<MediaDetailControllerFactory> factory,
                                              std::shared_ptr<platform::SharingServices> sharingServices =
                                                  std::make_shared<platform::DesktopSharingServices>(),
                                              MediaClipAddresses clipAddresses = MediaClipAddresses::standard());
    ~MediaDetailControllerCoordinator() override;
    MediaDetailControllerCoordinator(const MediaDetailControllerCoordinator&) = delete;
    MediaDetailControllerCoordinator& operator=(const MediaDetailControllerCoordinator&) = delete;

    const std::shared_ptr<MediaDetailControllerFactory>& factory() const { return m_factory; }

    platform::WeakReference<MediaDetailControllerCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<MediaDetailControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    void start() override;

    // The page, once start() has made it.
    MediaDetailViewController* detailViewController() const;
    bool isDetailPresented() const { return m_detailPresented; }
    // The last clip player made; none at first.
    MediaClipPlayerViewController* mediaClipPlayerVC() const { return m_mediaClipPlayerVC.get(); }
    // The menu shown last, while it is open.
    QMenu* shownMenu() const { return m_shownMenu; }

    // The view model's requests.
    void showOfferProviders(QWidget* view) override;
    void showAdditionalLinks(QWidget* view) override;
    void openMediaURL(const platform::Url& url) override;
    void closeMediaDetail() override;
    void showMediaClip(const tavrin::MediaClip& clip) override;
    // The clip player's request.
    void closeMediaClipPlayer() override;

    // The menus as they stand now, each entry wired to the handlers below.
    std::unique_ptr<QMenu> makeOfferProvidersMenu() const;
    std::unique_ptr<QMenu> makeAdditionalLinksMenu() const;

    // The menus' entries: each opens what the entry carries when it is of the expected kind.
    void handleOfferProviderSelection(const QAction* item);
    void handleChannelSelection(const QAction* item);
    void handleIMDBSelection(const QAction* item);
    void handleJustWatchSelection(const QAction* item);

private:
    void popUp(std::unique_ptr<QMenu> menu, QWidget* view);
    void dismissDetail();

    std::shared_ptr<MediaDetailControllerFactory> m_factory;
    std::shared_ptr<MediasDetialViewControllerViewModel> m_viewModel;
    std::shared_ptr<platform::SharingServices> m_sharingServices;
    MediaClipAddresses m_clipAddresses;
    platform::WeakReference<MediaDetailControllerCoordinatorDelegate> m_delegate;
    std::unique_ptr<ChannelSelectorPresentationAnimator> m_detailAnimator;
    std::unique_ptr<ChannelSelectorPresentationAnimator> m_clipAnimator;
    platform::OwnedWidget<MediaClipPlayerViewController> m_mediaClipPlayerVC;
    QPointer<QMenu> m_shownMenu;
    bool m_detailPresented = false;
    bool m_clipPresented = false;
    // Set while the page is taken down to be presented again, when its disappearing is no close.
    bool m_representing = false;
};

} // namespace lumivast
