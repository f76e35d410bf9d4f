/*
 * Shows a given list of titles as a grid of poster tiles and turns a click on one into a
 * navigation request. Control starts at setViewModel(), which reloads the grid; the grid then asks
 * the controller for a count and for tiles, and each tile fills itself from a small model of its
 * own. A click travels back through didSelectItems() to PopularViewModel::select(). The controller
 * shares ownership of the list model, while the model refers back through a guarded pointer, so
 * the two do not keep each other alive.
 */
#include "LumivastStreamingAppKit/discovery/PopularViewController.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<PopularViewController> scene(QStringLiteral("PopularViewController"));

// Height kept at the foot of a tile for the title: in a tile 200 high, 166 are left for the
// poster.
constexpr int kTitleHeight = 34;

} // namespace

QString indexPathDescription(const IndexPath& indexPath)
{
    return QStringLiteral("[%1, %2]").arg(indexPath.section).arg(indexPath.item);
}

// ---- PopularViewModel

PopularViewModel::PopularViewModel(QList<std::shared_ptr<const tavrin::MediaItem>> items,
                                   std::shared_ptr<NavigationService> navigationService)
    : m_items(std::move(items)), m_navigationService(std::move(navigationService))
{
}

void PopularViewModel::setViewController(PopularViewController* viewController)
{
    // Held as a QPointer, which turns null when the grid is destroyed, so the model may outlive
    // the grid.
    m_viewController = viewController;
}

void PopularViewModel::select(const IndexPath& indexPath)
{
    platform::standardOutput(QStringLiteral("Select item at  ") + indexPathDescription(indexPath));
    // The console line comes before these checks, so a click that leads nowhere is printed too.
    // The list may hold null titles, hence the last test; the section is not looked at.
    if (indexPath.item < 0 || indexPath.item >= m_items.size() || !m_items[indexPath.item])
        return;
    const std::optional<platform::Url> url = m_items[indexPath.item]->detailPageURL();
    if (!url || !url->isWebAddress() || !m_navigationService)
        return;
    m_navigationService->requestNavigation(Navigation::site(*url, true));
}

// ---- PopularCollectionViewItemViewModel

std::optional<QUrl> PopularCollectionViewItemViewModel::posterImageURL() const
{
    // A null title gives the same answer as a title without a poster.
    const std::optional<platform::Url> poster = m_item ? m_item->posterURL() : std::nullopt;
    if (!poster)
        return std::nullopt;
    platform::standardOutput(QStringLiteral("movieurl ") + poster->absoluteString());
    return poster->toQUrl();
}

// ---- PopularCollectionViewItem

PopularCollectionViewItem::PopularCollectionViewItem(QWidget* parent, const platform::ImageLoader* loader)
    : platform::CollectionViewItem(parent), m_posterView(new QLabel(this)), m_titleLabel(new QLabel(this)), m_loader(loader)
{
    m_posterView->setObjectName(QStringLiteral("posterView"));
    m_posterView->setScaledContents(true);
    const style::PosterTileStyle& look = style::tile::popular();
    style::apply(*m_posterView, style::SheetRule{.background = look.posterPlaceholder});
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLabel->setWordWrap(true);
    // Left to detect the format itself, QLabel would render a title that looks like HTML as markup
    // instead of showing its characters.
    m_titleLabel->setTextFormat(Qt::PlainText);
    style::apply(*m_titleLabel, look.title);

    QFont font = m_titleLabel->font();
    font.setPointSizeF(11);
    m_titleLabel->setFont(font);
    resize(PopularViewController::itemSize.toSize());
}

void PopularCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    // In a tile 120 x 200 the poster takes the rows from 0 to 166 and the title starts at 168, 32
    // high, which leaves a gap of 2. The max() keeps the poster's height from going negative in a
    // tile lower than the title strip.
    m_posterView->setGeometry(0, 0, width(), std::max(0, height() - kTitleHeight));
    m_titleLabel->setGeometry(0, height() - kTitleHeight + 2, width(), kTitleHeight - 2);
}

void PopularCollectionViewItem::prepareForReuse()
{
    // The load belongs to the label, which lives on with the tile: not cancelled, it could bring
    // the old poster in after the tile has been given its next title.
    platform::cancelImageLoad(m_posterView);
    m_posterView->clear();
    m_titleLabel->clear();
    m_viewModel.reset();
}

void PopularCollectionViewItem::updateContent()
{
    // Without a model the labels stay as they are, which for a tile fresh from prepareForReuse()
    // means empty.
    if (!m_viewModel)
        return;
    m_titleLabel->setText(m_viewModel->item() ? m_viewModel->item()->title() : QString());
    platform::ImageViewOptions options;
    options.thumbnailPixelSize = posterThumbnailPixelSize;
    options.fade = true;
    platform::loadImage(m_posterView, m_viewModel->posterImageURL(), options, {},
                        m_loader ? *m_loader : platform::ImageLoader::shared());
}

// ---- PopularViewController

PopularViewController::PopularViewController(QWidget* parent)
    : QWidget(parent), m_collectionView(new CollectionView(this))
{
    setObjectName(QStringLiteral("PopularViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_collectionView);

    CollectionView* grid = m_collectionView;
    grid->setObjectName(QStringLiteral("collectionView"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->viewport()->setAutoFillBackground(false);
    grid->setAutoFillBackground(false);
    auto flow = std::make_unique<CenteringCollectionViewFlowLayout>();
    flow->setItemSize(itemSize);
    grid->setCollectionViewLayout(std::move(flow));
    // The pool runs this when it needs a new tile, so m_imageLoader is read then and not here. A
    // loader set after construction reaches the tiles made from then on; tiles made earlier keep
    // theirs.
    grid->reusePool().registerItem(QString::fromLatin1(PopularCollectionViewItem::identifier),
                                   [this] { return new PopularCollectionViewItem(nullptr, m_imageLoader); });
    // Both bases offer a weakReference(), so the casts choose which one is meant.
    grid->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    grid->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
    grid->setSelectable(true);
}

PopularViewController::~PopularViewController() = default;

void PopularViewController::setViewModel(std::shared_ptr<PopularViewModel> viewModel)
{
    m_viewModel = std::move(viewModel);
    if (m_viewModel)
        m_viewModel->setViewController(this);
    // Also needed when the model is taken away: the count is then 0 and the reload empties the
    // grid.
    m_collectionView->reloadData();
}

int PopularViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    return m_viewModel ? int(m_viewModel->items().size()) : 0;
}

platform::CollectionViewItem* PopularViewController::itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
{
    platform::CollectionViewItem* item = collectionView.reusePool().makeItem(QString::fromLatin1(PopularCollectionViewItem::identifier));
    auto* cell = qobject_cast<PopularCollectionViewItem*>(item);
    if (!cell)
        return item;
    // An index outside the list gives the tile a null model, and updateContent() then leaves it
    // unfilled.
    const bool inList = m_viewModel && indexPath.item >= 0 && indexPath.item < m_viewModel->items().size();
    cell->setViewModel(inList ? std::make_shared<PopularCollectionViewItemViewModel>(m_viewModel->items()[indexPath.item]) : nullptr);
    cell->updateContent();
    return item;
}

void PopularViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Copied out first, so the pick does not depend on what deselectAll() does to the list behind
    // the reference.
    const IndexPath picked = indexPaths.first();
    collectionView.deselectAll();
    if (m_viewModel)
        m_viewModel->select(picked);
}

} // namespace lumivast
