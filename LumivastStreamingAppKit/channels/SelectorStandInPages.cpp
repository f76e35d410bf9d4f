#include "LumivastStreamingAppKit/channels/SelectorStandInPages.h"

#include "LumivastStreamingAppKit/channels/Router.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <QAbstractButton>
#include <QPainter>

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

} // namespace lumivast
