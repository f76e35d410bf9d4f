#include "LumivastStreamingAppKit/channels/SelectorStandInPages.h"

#include "LumivastStreamingAppKit/channels/Router.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>

namespace lumivast {

namespace {

void addPage(const std::shared_ptr<RouterProtocol>& router, QWidget* page)
{
    if (platform::TabViewController* container = router ? router->tabViewController() : nullptr)
        container->setTabViewItems(container->tabViewItems() << page);
}

} // namespace

SelectorTitledPage::SelectorTitledPage(const QString& title, QList<QAbstractButton*> items, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    for (QAbstractButton* item : items) {
        // The page keeps its buttons; the toolbar only shows them.
        item->setParent(this);
        item->hide();
        m_items << item;
    }
}

QList<QAbstractButton*> SelectorTitledPage::items() const
{
    QList<QAbstractButton*> items;
    for (const QPointer<QAbstractButton>& item : m_items) {
        if (item)
            items << item;
    }
    return items;
}

void SelectorTitledPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignHCenter | Qt::AlignTop, m_title);
}

UserItemsViewControllerCoordinator::UserItemsViewControllerCoordinator(std::shared_ptr<RouterProtocol> router)
    : m_router(std::move(router))
{
}

void UserItemsViewControllerCoordinator::start()
{
    if (!viewController())
        setViewController(new SelectorTitledPage(QStringLiteral("My Streaming"), {}));
    addPage(m_router, viewController());
}

TavrinViewControllerCoordinator::TavrinViewControllerCoordinator(std::shared_ptr<RouterProtocol> router,
                                                                 std::shared_ptr<NavigationService> navigationService,
                                                                 std::shared_ptr<PersistenceService> persistenceService)
    : m_router(std::move(router))
    , m_navigationService(std::move(navigationService))
    , m_persistenceService(std::move(persistenceService))
{
}

TavrinViewControllerCoordinator::~TavrinViewControllerCoordinator() = default;

void TavrinViewControllerCoordinator::start()
{
    if (!viewController()) {
        auto* filterButton = new QPushButton(QStringLiteral("Filter"));
        filterButton->setObjectName(QStringLiteral("filterButton"));
        filterButton->setEnabled(false);
        setViewController(new SelectorTitledPage(QStringLiteral("Discover"), {filterButton}));
    }
    addPage(m_router, viewController());
}

void TavrinViewControllerCoordinator::showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem)
{
    if (!mediaItem || !m_persistenceService)
        return;
    start();
    if (!m_client)
        m_client = std::make_shared<tavrin::JustWatchDiscoveryClient>();
    platform::WeakReference<PresentationAnimatorDelegate> presentations;
    if (auto* router = dynamic_cast<Router*>(m_router.get()))
        presentations = router->PresentationAnimatorDelegate::weakReference();
    auto factory = std::make_shared<LVMediaDetailControllerFactory>(viewController(), presentations, m_client,
                                                                    MediaDetailItem::mediaItem(mediaItem), m_persistenceService);
    m_mediaDetail = std::make_shared<MediaDetailControllerCoordinator>(std::move(factory));
    m_mediaDetail->setDelegate(MediaDetailControllerCoordinatorDelegate::weakReference());
    m_mediaDetail->start();
}

void TavrinViewControllerCoordinator::mediaDetailDidRequestNavigation(const platform::Url& url)
{
    if (m_navigationService)
        m_navigationService->requestNavigation(url, true);
    if (TavrinControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->dismissChannelSelector();
}

void TavrinViewControllerCoordinator::mediaDetailDidFinish()
{
    // Told from inside the detail's own calls: it goes once they have returned.
    std::shared_ptr<MediaDetailControllerCoordinator> finished = std::move(m_mediaDetail);
    platform::MainQueue::async([finished] {});
}

} // namespace lumivast
