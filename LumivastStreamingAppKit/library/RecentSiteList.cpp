/*
 * Draws a compact recent-site cell, the row behind it and a site tile, and carries a cell's
 * deletion through to the stored history. The cell's button and its menu action both end in
 * deleteSiteIdentifer(), which asks the cell's view model; that calls the site service and then
 * the list's refresh callback. The cell paints no highlight itself: it reports hover and menu
 * state to its parent row, which picks one colour from the two and its own selection. The tile
 * stands apart from these and only animates its own background.
 */
#include "LumivastStreamingAppKit/library/RecentSiteList.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivast {

// ---- RecentSiteCellViewModel

RecentSiteCellViewModel::RecentSiteCellViewModel(HistoryEntry historyEntry, platform::WeakReference<RecentSiteSelectorViewModel> list,
                                                 std::shared_ptr<di::Resolver> resolver)
    : m_historyEntry(std::move(historyEntry)), m_list(std::move(list)), m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

QString RecentSiteCellViewModel::urlText() const
{
    const std::optional<platform::Url> url = m_historyEntry.navigation.url();
    if (!url)
        return QStringLiteral("----");
    const std::optional<QString> host = url->host();
    return host && !host->isEmpty() ? *host : url->absoluteString();
}

void RecentSiteCellViewModel::deleteEntry() const
{
    // A cell's model can outlive the list. Nothing is deleted then, not even from the stored
    // history.
    if (!m_list.get())
        return;
    // The service is looked up at each deletion rather than held. Without one this step is
    // skipped, but the list is still refreshed below.
    if (const std::shared_ptr<SiteService> siteService = OptionalRequirement<SiteService>(m_resolver).get())
        siteService->deleteHistoryEntry(m_historyEntry);
    // The deletion's notice may have reached the list and released its model.
    if (RecentSiteSelectorViewModel* list = m_list.get(); list && list->refresh)
        list->refresh();
}

// ---- RecentSiteCellTableRowView

RecentSiteCellTableRowView::RecentSiteCellTableRowView(QWidget* parent) : QWidget(parent) {}

void RecentSiteCellTableRowView::setShowingMenu(bool showing)
{
    // std::exchange stores the new value and returns the old one, so a repaint is asked for only
    // on a real change. The two setters below work the same way.
    if (std::exchange(m_showingMenu, showing) != showing)
        update();
}

void RecentSiteCellTableRowView::setHiglighted(bool highlighted)
{
    if (std::exchange(m_highlighted, highlighted) != highlighted)
        update();
}

void RecentSiteCellTableRowView::setSelected(bool selected)
{
    if (std::exchange(m_selected, selected) != selected)
        update();
}

// The open menu is tested before hover, so the row stays marked when the pointer leaves the cell
// for the menu and the hover flag drops. Selection only changes the shade: a selected row with
// neither menu nor hover gives no colour.
std::optional<QColor> RecentSiteCellTableRowView::highlightColor() const
{
    const style::RecentSitesStyle& look = style::recentSites();
    if (m_showingMenu)
        return m_selected ? look.rowSelected : look.rowMenu;
    if (m_highlighted)
        return m_selected ? look.rowSelected : look.rowHover;
    return std::nullopt;
}

void RecentSiteCellTableRowView::paintEvent(QPaintEvent*)
{
    if (const std::optional<QColor> color = highlightColor()) {
        QPainter painter(this);
        painter.fillRect(rect(), *color);
    }
}

// ---- RecentSiteCellView

RecentSiteCellView::RecentSiteCellView(QWidget* parent)
    : QWidget(parent), m_urlLabel(new QLabel(this)), m_deleteButton(new QPushButton(QStringLiteral("×"), this))
{
    m_urlLabel->setObjectName(QStringLiteral("urlLabel"));
    // Keeps characters such as < and & in an address from being read as rich text.
    m_urlLabel->setTextFormat(Qt::PlainText);
    const style::RecentSitesStyle& look = style::recentSites();
    style::apply(*m_urlLabel, style::SheetRule{.text = look.text});
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setToolTip(QStringLiteral("Delete"));
    m_deleteButton->setFixedSize(18, 18);
    m_deleteButton->setFlat(true);
    style::apply(*m_deleteButton, style::ButtonSheet{.normal = {.text = look.text}});
    // A hidden widget takes no room in the layout, so the label has the full width until
    // enterEvent() shows the button.
    m_deleteButton->hide();
    connect(m_deleteButton, &QPushButton::clicked, this, &RecentSiteCellView::deleteSiteIdentifer);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 6, 2);
    layout->addWidget(m_urlLabel, 1);
    layout->addWidget(m_deleteButton);
}

void RecentSiteCellView::setObjectValue(std::shared_ptr<RecentSiteCellViewModel> viewModel)
{
    if (!viewModel)
        return;
    // Model and label change together, so the entry that a deletion removes is the one whose host
    // is shown.
    m_viewModel = std::move(viewModel);
    m_urlLabel->setText(m_viewModel->urlText());
}

RecentSiteCellTableRowView* RecentSiteCellView::row() const
{
    // Looked up at each call, as the cell can be given another parent. Under any other kind of
    // widget this is null, and the callers skip the highlight.
    return qobject_cast<RecentSiteCellTableRowView*>(parentWidget());
}

void RecentSiteCellView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_deleteButton->show();
    if (RecentSiteCellTableRowView* view = row())
        view->setHiglighted(true);
}

void RecentSiteCellView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_deleteButton->hide();
    if (RecentSiteCellTableRowView* view = row())
        view->setHiglighted(false);
}

void RecentSiteCellView::contextMenuEvent(QContextMenuEvent* event)
{
    // An accepted event does not travel on to the parent widget, which could otherwise open a menu
    // of its own.
    event->accept();
    handleRightClick();
}

QMenu* RecentSiteCellView::shownMenu() const
{
    return m_shownMenu;
}

void RecentSiteCellView::handleRightClick()
{
    // One menu per click, however often the cell was given a value.
    if (m_shownMenu)
        m_shownMenu->close();
    // Must come after the old menu is closed: closing it runs menuDidClose(), which clears this
    // flag, so in the reverse order the row would lose its mark while the new menu is open.
    if (RecentSiteCellTableRowView* view = row())
        view->setShowingMenu(true);
    auto* menu = new QMenu(QStringLiteral("RightClickMenu"), this);
    // The menu deletes itself once closed, and the QPointer in m_shownMenu then turns null without
    // a reset.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, &RecentSiteCellView::deleteSiteIdentifer);
    connect(menu, &QMenu::aboutToHide, this, &RecentSiteCellView::menuDidClose);
    m_shownMenu = menu;
    // popup() returns at once, unlike exec(), so the row's mark is cleared later, from
    // aboutToHide.
    menu->popup(QCursor::pos());
}

void RecentSiteCellView::menuDidClose()
{
    if (RecentSiteCellTableRowView* view = row())
        view->setShowingMenu(false);
}

void RecentSiteCellView::deleteSiteIdentifer()
{
    // The local copy keeps the model alive through the call: the deletion can refresh the list,
    // which may give this cell another model or drop it before deleteEntry() returns.
    if (const std::shared_ptr<RecentSiteCellViewModel> model = m_viewModel)
        model->deleteEntry();
}

// ---- SiteSelectorCollectionViewItem

SiteSelectorCollectionViewItem::SiteSelectorCollectionViewItem(QWidget* parent)
    : platform::CollectionViewItem(parent),
      m_backgroundView(new LayerView(this)),
      m_iconImageView(new QLabel(m_backgroundView)),
      m_nameLabel(new QLabel(m_backgroundView))
{
    m_backgroundView->setCornerRadius(6);
    const style::RecentSitesStyle& look = style::recentSites();
    m_backgroundView->setBackgroundColor(look.siteTile.resting);
    m_iconImageView->setObjectName(QStringLiteral("iconImageView"));
    m_iconImageView->setAlignment(Qt::AlignCenter);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    style::apply(*m_nameLabel, style::SheetRule{.text = look.text});
    auto* inner = new QVBoxLayout(m_backgroundView);
    inner->addWidget(m_iconImageView, 1);
    inner->addWidget(m_nameLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_backgroundView);
}

void SiteSelectorCollectionViewItem::prepareForReuse()
{
    // Clears what the last site left, so a reused tile cannot show an old icon beside a new name.
    m_iconImageView->clear();
    m_nameLabel->setText(QString());
}

void SiteSelectorCollectionViewItem::hoverChanged(bool hovered)
{
    m_mouseInTrackingArea = hovered;
    const style::HighlightStyle& fill = style::recentSites().siteTile;
    // The target is either the hover or the resting fill, so a hover change also replaces the
    // pressed fill that mousePressEvent() sets.
    m_backgroundView->animateBackgroundColor(hovered ? fill.hover : fill.resting, hoverMilliseconds);
}

void SiteSelectorCollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    platform::CollectionViewItem::mousePressEvent(event);
    m_backgroundView->animateBackgroundColor(style::recentSites().siteTile.pressed, pressMilliseconds);
}

} // namespace lumivast
