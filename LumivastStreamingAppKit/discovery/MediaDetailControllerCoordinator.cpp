/*
 * Runs the detail page of one title: presents it over the parent widget, presents a clip's player
 * over the page, and pops up the menus of links. Page and player each have their own animator and
 * a flag saying whether they are presented. Menu choices come back through weak references and end
 * in openMediaURL(), which passes the address to the delegate and closes the page. Calls that
 * leave this class may end the coordinator's life, so the closing paths check for that before
 * touching members again. start() comes first, as it makes the page the rest works on.
 */
#include "LumivastStreamingAppKit/discovery/MediaDetailControllerCoordinator.h"

#include "LumivastStreamingAppKit/discovery/MediaDetailMenus.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

#include <QMenu>

namespace lumivast {

// Makes the view model and leaves the rest to the constructor below, so both ways of building a
// factory fill the members in one place.
LVMediaDetailControllerFactory::LVMediaDetailControllerFactory(QWidget* parentViewController,
                                                               platform::WeakReference<PresentationAnimatorDelegate> router,
                                                               std::shared_ptr<tavrin::TavrinClient> client,
                                                               MediaDetailItem mediaDetailItem,
                                                               std::shared_ptr<PersistenceService> persistenceService)
    : LVMediaDetailControllerFactory(parentViewController, std::move(router),
                                     std::make_shared<MediasDetialViewControllerViewModel>(
                                         std::move(mediaDetailItem), std::move(client), std::move(persistenceService)))
{
}

LVMediaDetailControllerFactory::LVMediaDetailControllerFactory(QWidget* parentViewController,
                                                               platform::WeakReference<PresentationAnimatorDelegate> router,
                                                               std::shared_ptr<MediasDetialViewControllerViewModel> viewModel)
    : m_parentViewController(parentViewController), m_router(std::move(router)), m_viewModel(std::move(viewModel))
{
}

// Leaves out the first provider: [A, B, C] gives [B, C], while one provider or none gives an empty
// list.
QList<MediaStreamingProvider> LVMediaDetailControllerFactory::additionalStreamingProviders() const
{
    const QList<MediaStreamingProvider>& providers = m_viewModel->mediaStreamingProviders();
    return providers.size() < 2 ? QList<MediaStreamingProvider>() : providers.mid(1);
}

namespace {

using Coordinator = MediaDetailControllerCoordinator;
using CoordinatorReference = platform::WeakReference<MediasDetialViewControllerViewModelDelegate>;

// A menu entry's action, reaching the coordinator only while it lives.
platform::MenuItemHandler entryHandler(CoordinatorReference coordinator, void (Coordinator::*handle)(const QAction*))
{
    // The reference is captured by value, since a menu may outlive the coordinator. It refers to
    // the delegate base class, so the cast down holds only for references taken from a coordinator
    // itself, as both menu builders below do.
    return [coordinator, handle](QAction* item) {
        if (MediasDetialViewControllerViewModelDelegate* target = coordinator.get())
            (static_cast<Coordinator*>(target)->*handle)(item);
    };
}

} // namespace

// The view model is read from m_factory because the parameter has been moved from by then. Members
// are initialized in the order of their declaration, so m_factory must stay declared before
// m_viewModel. The factory must not be null.
MediaDetailControllerCoordinator::MediaDetailControllerCoordinator(std::shared_ptr<MediaDetailControllerFactory> factory,
                                                                   std::shared_ptr<platform::SharingServices> sharingServices,
                                                                   MediaClipAddresses clipAddresses)
    : m_factory(std::move(factory)),
      m_viewModel(m_factory->mediasDetialViewControllerViewModel()),
      m_sharingServices(std::move(sharingServices)),
      m_clipAddresses(std::move(clipAddresses))
{
}

// Clears the delegate only while it is still this coordinator, so another that has since taken
// over the shared view model keeps its place.
MediaDetailControllerCoordinator::~MediaDetailControllerCoordinator()
{
    // The page may still lie in a presentation background that goes with its animator.
    if (m_viewModel && m_viewModel->delegate().get() == this)
        m_viewModel->setDelegate({});
}

// The cast holds because start() puts a MediaDetailViewController there; before that the result is
// null.
MediaDetailViewController* MediaDetailControllerCoordinator::detailViewController() const
{
    return static_cast<MediaDetailViewController*>(viewController());
}

// May be called again: the page is made once and reused, and a page already shown is dismissed and
// presented anew with a fresh animator. The view model gets its delegate before the page is built
// on it. Without a parent widget the page is made but not presented.
void MediaDetailControllerCoordinator::start()
{
    QWidget* parent = m_factory->parentViewController();
    if (!viewController()) {
        m_viewModel->setDelegate(MediasDetialViewControllerViewModelDelegate::weakReference());
        setViewController(new MediaDetailViewController(m_viewModel, m_sharingServices, m_clipAddresses));
    }
    QWidget* detail = viewController();
    if (!parent || !detail)
        return;

    // While this is set closeMediaDetail() does nothing. A close asked for during the swap would
    // otherwise dismiss the page that is being shown again and tell the delegate that it has
    // finished.
    m_representing = true;
    if (m_detailPresented && m_detailAnimator)
        m_detailAnimator->animateDismissal(detail, parent);
    // The new presentation takes the page out of the old background before that one goes.
    // The animator's own insets keep the selector's bottom bar free; a clip covers the page whole.
    auto animator = std::make_unique<ChannelSelectorPresentationAnimator>(std::nullopt, m_factory->router());
    animator->animatePresentation(detail, parent);
    m_detailAnimator = std::move(animator);
    m_detailPresented = true;
    m_representing = false;
}

void MediaDetailControllerCoordinator::dismissDetail()
{
    QWidget* detail = viewController();
    if (!m_detailPresented || !detail || !m_detailAnimator)
        return;
    // Cleared before the animator runs, so a second call, even one made from within the dismissal,
    // stops at the test above. The animator itself is kept, as it still has the dismissal to carry
    // out.
    m_detailPresented = false;
    m_detailAnimator->animateDismissal(detail, m_factory->parentViewController());
}

// Dismisses the page, then reports the end. The delegate is told even if no page was presented,
// since dismissDetail() simply returns in that case.
void MediaDetailControllerCoordinator::closeMediaDetail()
{
    if (m_representing)
        return;
    // The dismissal may lead to this coordinator being destroyed. The local weak reference
    // outlives it and shows whether m_delegate may still be read.
    const CoordinatorReference alive = MediasDetialViewControllerViewModelDelegate::weakReference();
    dismissDetail();
    if (!alive)
        return;
    if (MediaDetailControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->mediaDetailDidFinish();
}

// Hands the address over, closes the page and reports the end, in that order. A refused address
// does none of this, so the page stays open. Without a delegate the page is still dismissed.
void MediaDetailControllerCoordinator::openMediaURL(const platform::Url& url)
{
    // Addresses come from the catalogue's answers: only web pages may reach the window.
    if (!url.isWebAddress()) {
        platform::standardOutput(QStringLiteral("Not opening a media link that is no web address: ") +
                                 platform::quotedForLog(url.absoluteString()));
        return;
    }
    // Both the delegate's call and the dismissal may destroy the coordinator, hence a test after
    // each. The address is used only in the first step, so the later ones do not depend on the
    // caller's object.
    const CoordinatorReference alive = MediasDetialViewControllerViewModelDelegate::weakReference();
    if (MediaDetailControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->mediaDetailDidRequestNavigation(url);
    if (!alive)
        return;
    dismissDetail();
    if (!alive)
        return;
    if (MediaDetailControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->mediaDetailDidFinish();
}

// Makes a new player for each clip and presents it over the detail page rather than over the
// page's parent. The player is stored before the page is looked at, so without a page it is kept
// but not presented.
void MediaDetailControllerCoordinator::showMediaClip(const tavrin::MediaClip& clip)
{
    QWidget* detail = viewController();
    auto* player = new MediaClipPlayerViewController(clip, m_clipAddresses);
    player->setDelegate(MediaClipPlayerViewControllerDelegate::weakReference());
    m_mediaClipPlayerVC.reset(player);
    if (!detail)
        return;
    auto animator = std::make_unique<ChannelSelectorPresentationAnimator>(PresentationInsets{}, m_factory->router());
    animator->animatePresentation(player, detail);
    // The old animator is replaced only once the new presentation has begun, the same order as in
    // start().
    m_clipAnimator = std::move(animator);
    m_clipPresented = true;
}

// Reached from the player's Close button and from Escape. Only the clip goes; the detail page
// below stays presented.
void MediaDetailControllerCoordinator::closeMediaClipPlayer()
{
    MediaClipPlayerViewController* player = m_mediaClipPlayerVC.get();
    if (!player || !m_clipPresented || !m_clipAnimator)
        return;
    // Cleared first, as in dismissDetail(), so that a repeated request does not start a second
    // dismissal.
    m_clipPresented = false;
    m_clipAnimator->animateDismissal(player, viewController());
}

std::unique_ptr<QMenu> MediaDetailControllerCoordinator::makeOfferProvidersMenu() const
{
    const CoordinatorReference self = MediasDetialViewControllerViewModelDelegate::weakReference();
    MediaDetailMenuHandlers handlers;
    handlers.offerProviderSelection = entryHandler(self, &Coordinator::handleOfferProviderSelection);
    // The namespace must be spelled out: the bare name would find this member function, which
    // takes no arguments.
    return lumivast::makeOfferProvidersMenu(*m_viewModel, handlers);
}

// Each kind of entry gets its own handler because each carries a different kind of object, which
// the handler has to ask for by type.
std::unique_ptr<QMenu> MediaDetailControllerCoordinator::makeAdditionalLinksMenu() const
{
    const CoordinatorReference self = MediasDetialViewControllerViewModelDelegate::weakReference();
    MediaDetailMenuHandlers handlers;
    handlers.offerProviderSelection = entryHandler(self, &Coordinator::handleOfferProviderSelection);
    handlers.channelSelection = entryHandler(self, &Coordinator::handleChannelSelection);
    handlers.imdbSelection = entryHandler(self, &Coordinator::handleIMDBSelection);
    handlers.justWatchSelection = entryHandler(self, &Coordinator::handleJustWatchSelection);
    return lumivast::makeAdditionalLinksMenu(*m_viewModel, m_factory->additionalStreamingProviders(), handlers);
}

// The menu is built anew for each showing, so it reflects the view model as it is at that moment.
void MediaDetailControllerCoordinator::showOfferProviders(QWidget* view)
{
    popUp(makeOfferProvidersMenu(), view);
}

void MediaDetailControllerCoordinator::showAdditionalLinks(QWidget* view)
{
    popUp(makeAdditionalLinksMenu(), view);
}

void MediaDetailControllerCoordinator::popUp(std::unique_ptr<QMenu> menu, QWidget* view)
{
    // Noted before the move, after which menu no longer holds the pointer.
    m_shownMenu = menu.get();
    popUpAbove(std::move(menu), view);
}

// An entry that yields no offer opens nothing. The other selection handlers keep the same rule for
// their own types.
void MediaDetailControllerCoordinator::handleOfferProviderSelection(const QAction* item)
{
    if (const auto* offer = platform::representedObject<tavrin::OfferProvider>(item))
        openMediaURL(offer->url);
}

void MediaDetailControllerCoordinator::handleChannelSelection(const QAction* item)
{
    if (const auto* provider = platform::representedObject<MediaStreamingProvider>(item))
        openMediaURL(provider->mediaURL);
}

// These entries carry the bare address, not a provider, so it goes to openMediaURL() as it is.
void MediaDetailControllerCoordinator::handleIMDBSelection(const QAction* item)
{
    if (const auto* url = platform::representedObject<platform::Url>(item))
        openMediaURL(*url);
}

// Its entries carry a bare address as well, so the same handling serves.
void MediaDetailControllerCoordinator::handleJustWatchSelection(const QAction* item)
{
    handleIMDBSelection(item);
}

} // namespace lumivast
