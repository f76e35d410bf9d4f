/*
 * Paints a selector page that consists of a title, keeps its toolbar buttons, and builds the
 * Discover page from it, which start() hands to the router.
 */
#include "LumivastStreamingAppKit/channels/SelectorStandInPages.h"

#include "LumivastStreamingAppKit/channels/Router.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>

namespace lumivast {

SelectorTitledPage::SelectorTitledPage(const QString& title, QList<QAbstractButton*> items, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    for (QAbstractButton* item : items) {
        // The page keeps its buttons; the toolbar only shows them.
        item->setParent(this);
        // An explicit hide keeps the button from appearing inside the page when the page itself is
        // shown.
        item->hide();
        m_items << item;
    }
}

QList<QAbstractButton*> SelectorTitledPage::items() const
{
    QList<QAbstractButton*> items;
    // A button deleted elsewhere leaves a null QPointer, so the result can be shorter than the
    // list first given.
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

TavrinViewControllerCoordinator::TavrinViewControllerCoordinator(std::shared_ptr<RouterProtocol> router) : m_router(std::move(router)) {}

void TavrinViewControllerCoordinator::start()
{
    // The page is made once, but each start() with a router adds it there.
    if (!viewController()) {
        auto* filterButton = new QPushButton(QStringLiteral("Filter"));
        filterButton->setObjectName(QStringLiteral("filterButton"));
        filterButton->setEnabled(false);
        // The page's constructor makes itself the button's parent, so the button is deleted with
        // the page.
        setViewController(new SelectorTitledPage(QStringLiteral("Discover"), {filterButton}));
    }
    if (m_router)
        addSelectorPage(*m_router, viewController());
}

} // namespace lumivast
