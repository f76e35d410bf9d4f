/*
 * Puts a model's titles into a scrolling grid and keeps grid, overlays and filter button in step
 * with it. The first showing subscribes to the model's batches, loading status and filter state,
 * and then asks it to load; from there the model drives the page through the three apply methods.
 * The grid pulls counts and tiles straight from the model, so the model's list must already match
 * a batch when that batch is announced. Clicks, Retry and the check for a next page go back to the
 * model, while filter clicks and hiding go to the model's delegate.
 */
#include "LumivastStreamingAppKit/discovery/TavrinViewController.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHideEvent>
#include <QLabel>
#include <QPointF>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace {

const StoryboardScene<TavrinViewController> scene(QStringLiteral("Tavrin"));

} // namespace

CustomHiglightButton* makeMediasFilterButton(QWidget* parent)
{
    auto* button = new CustomHiglightButton(parent);
    button->setObjectName(QStringLiteral("filterButton"));
    button->setText(QStringLiteral(" Filter"));
    button->setFixedSize(80, 30);
    QIcon icon;
    // Should the image be missing, the button keeps its text and gets an empty icon.
    if (const std::optional<QImage> image = ImageAssets::main().image(QStringLiteral("slider_icon"), 32))
        icon = QIcon(QPixmap::fromImage(tinted(*image, style::catalogueGrid().filterIcon)));
    button->setIcon(icon);
    button->setIconSize(QSize(14, 14));
    return button;
}

TavrinViewController::TavrinViewController(QWidget* parent)
    : GridScreen(parent),
      m_mediasCollectionView(new CustomKeyEventColletionView(this)),
      m_loadingViews(this, m_mediasCollectionView, QStringLiteral("No results"), QStringLiteral("Could not reach the catalogue."), [this] {
          // Read when Retry is clicked, not here: m_viewModel is declared after m_loadingViews and
          // does not exist yet while this is being built.
          if (m_viewModel)
              m_viewModel->retry();
      })
{
    setObjectName(QStringLiteral("TavrinViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mediasCollectionView);

    CustomKeyEventColletionView* grid = m_mediasCollectionView;
    grid->setObjectName(QStringLiteral("mediasCollectionView"));
    grid->setAccessibleName(tr("Titles"));
    grid->reusePool().registerItem(QString::fromLatin1(DiscoverableMediasCollectionViewItem::reuseIdentifier),
                                   [this] { return new DiscoverableMediasCollectionViewItem(nullptr, m_imageLoader); });
    auto flow = std::make_unique<platform::CollectionViewFlowLayout>();
    flow->setMinimumInteritemSpacing(minimumInteritemSpace);
    flow->setMinimumLineSpacing(minimumLineSpacing);
    flow->setSectionInset(QMarginsF(24, 18, 24, bottomInset));
    // A starting size of 102.8 x 162, since (594 - 20) / 5 - 12 = 102.8. sizeForItem() answers
    // with the size for the grid's real width.
    flow->setItemSize(itemSize(594));
    grid->setCollectionViewLayout(std::move(flow));
    grid->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    grid->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
    grid->setSelectable(true);
    grid->useDarkPageLook();
    // The page's own code does not show the grid again: m_loadingViews was handed it and is told
    // each loading status.
    grid->hide();
}

TavrinViewController::~TavrinViewController()
{
    // Ends the subscriptions while the page's members still exist; the model is shared and may
    // outlive the page.
    m_disposeBag.dispose();
}

QSizeF TavrinViewController::itemSize(qreal gridWidth)
{
    // Each tile gives up the gaps of a whole row, 4 x 3 = 12, so five fit with room to spare. At a
    // width of 720 a tile is 700 / 5 - 12 = 128; five of them with their gaps take 652 of the 672
    // between the side insets of 24. Below a width of 85 the result would drop under 1, and the
    // max() holds it there.
    const qreal width = (gridWidth - 20) / numberOfItemsPerRow - (numberOfItemsPerRow - 1) * minimumInteritemSpace;
    return QSizeF(std::max<qreal>(width, 1), itemHeight);
}

CustomHiglightButton* TavrinViewController::filterButton() const
{
    // Made here on demand because both items() and applyFilterState() may be the first to need it.
    // The member is mutable so that this const getter can fill it.
    if (!m_filterButton.get()) {
        CustomHiglightButton* button = makeMediasFilterButton();
        auto* self = const_cast<TavrinViewController*>(this);
        // With the page as context object, Qt drops the connection when the page is destroyed,
        // even if the button were still around.
        connect(button, &QAbstractButton::clicked, self, [self] { self->filterButtonClicked(); });
        m_filterButton.reset(button);
    }
    return m_filterButton.get();
}

QList<QAbstractButton*> TavrinViewController::items() const
{
    return {filterButton()};
}

void TavrinViewController::filterButtonClicked()
{
    // Without a model, or with a model that has no delegate, the click does nothing.
    if (TavrinControllerViewModelDelegate* delegate = m_viewModel ? m_viewModel->delegate() : nullptr)
        delegate->showMediasFilter();
}

void TavrinViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the work starts, so a second showing, or a call made from within this one, does
    // not subscribe twice. It stays set without a model too: a model given later is not followed.
    m_viewLoaded = true;
    if (!m_viewModel) {
        applyLoadingStatus(MediasLoadingStatus::noResults);
        return;
    }
    // The observers hold the page weakly, so a report that arrives after its end is ignored.
    const QPointer<TavrinViewController> self(this);
    m_disposeBag.add(m_viewModel->batchUpdates().observe([self](const platform::ListDifference& difference) {
        if (self)
            self->applyBatchUpdates(difference);
    }));
    m_disposeBag.add(m_viewModel->loadingStatus().observe([self](const MediasLoadingStatus& status) {
        if (self)
            self->applyLoadingStatus(status);
    }));
    m_disposeBag.add(m_viewModel->mediasFilterState().observe([self](const MediasFilterState& state) {
        if (self)
            self->applyFilterState(state);
    }));
    // Comes after the subscriptions, so that whatever the load reports at once already finds the
    // page listening.
    m_viewModel->loadMedias();
}

void TavrinViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed before loading, so the first status appears over a page whose overlays already have
    // their geometry.
    placeOverlays();
    loadViewIfNeeded();
}

void TavrinViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, as when the window is minimised; what the
    // page has presented stays open then. A hide by the application itself, such as a switch to
    // another page, dismisses it.
    if (event->spontaneous())
        return;
    if (TavrinControllerViewModelDelegate* delegate = m_viewModel ? m_viewModel->delegate() : nullptr)
        delegate->dismissPresentedControllers();
}

void TavrinViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    // The tiles follow the grid's width.
    if (platform::CollectionViewLayout* layout = m_mediasCollectionView->collectionViewLayout())
        layout->invalidateLayout();
}

void TavrinViewController::placeOverlays()
{
    // The second rectangle is 24 narrower on each side, the same as the grid's side insets.
    m_loadingViews.setGeometry(rect(), rect().adjusted(24, 0, -24, 0));
}

void TavrinViewController::applyLoadingStatus(MediasLoadingStatus status)
{
    m_loadingViews.show(status);
}

void TavrinViewController::applyFilterState(MediasFilterState state)
{
    CustomHiglightButton* button = filterButton();
    // No colour stands for the button's plain look. The icon and the border flag are handed back
    // as they were, so that only the background changes.
    const std::optional<QColor> background =
        state == MediasFilterState::on ? std::optional<QColor>(style::catalogueGrid().filterOn) : std::nullopt;
    button->configure(background, button->icon(), button->shouldUpdateBorderColor());
    button->update();
}

void TavrinViewController::applyBatchUpdates(const platform::ListDifference& difference)
{
    CustomKeyEventColletionView* grid = m_mediasCollectionView;
    const bool firstPage = m_viewModel && m_viewModel->shouldReloadCollectionView();
    // A first page starts at the top, also when it brings only titles that were shown already
    // (a new filter's titles among the thousands scrolled through): left where the old list was
    // scrolled to, it would open at its end.
    const auto startAtTheTop = [grid] {
        // The top of the content lies at minus the top inset: with an inset of 10 the offset
        // becomes -10, where 0 would leave the grid scrolled 10 down. The sideways position is
        // kept. The layout after it makes the tiles for the new place.
        grid->scrolling().setContentOffset(QPointF(grid->scrolling().contentOffset().x(), -grid->scrolling().contentInsets().top()));
        grid->layoutIfNeeded();
    };
    // Such a list replaces the old one, so no batch is worked out. The return also skips the
    // paging check at the end, as a reload has the grid ask for its tiles afresh.
    if (firstPage && !difference.insertions.isEmpty()) {
        grid->reloadData();
        grid->layoutIfNeeded();
        startAtTheTop();
        return;
    }
    // Indexes are gathered by kind, so that deletions, insertions and updates each reach the grid
    // as one call, and not at all when there are none. The titles form a single section, hence the
    // 0 in each path.
    grid->performBatchUpdates([&] {
        QList<IndexPath> deleted;
        for (int index : difference.deletions)
            deleted.append({0, index});
        QList<IndexPath> inserted;
        for (int index : difference.insertions)
            inserted.append({0, index});
        QList<IndexPath> updated;
        for (int index : difference.updates)
            updated.append({0, index});
        if (!deleted.isEmpty())
            grid->deleteItems(deleted);
        if (!inserted.isEmpty())
            grid->insertItems(inserted);
        if (!updated.isEmpty())
            grid->reloadItems(updated);
        for (const auto& [from, to] : difference.moves)
            grid->moveItem({0, from}, {0, to});
    });
    // Done before the paging check, which would otherwise look at the tiles of the old scroll
    // position.
    if (firstPage)
        startAtTheTop();
    // A batch keeps the tiles of the titles that stay, so the grid asks for none of them again:
    // the one before the last may be in view already, made before its page told whether another
    // follows.
    const int trigger = grid->numberOfItemsInSection(0) - TavrinViewControllerViewModel::pagingDistance;
    // With fewer titles than the paging distance the trigger is negative and no page is asked for
    // here. A trigger tile out of view has no item, and the next page then waits until scrolling
    // brings it in.
    if (m_viewModel && trigger >= 0 && grid->itemAtIndexPath({0, trigger}))
        m_viewModel->loadNextPageIfNeeded(trigger);
}

int TavrinViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    return m_viewModel ? m_viewModel->numberOfItems() : 0;
}

platform::CollectionViewItem* TavrinViewController::itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath)
{
    platform::CollectionViewItem* item =
        collectionView.reusePool().makeItem(QString::fromLatin1(DiscoverableMediasCollectionViewItem::reuseIdentifier));
    auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(item);
    // An index past the model's count leaves the tile as the pool gave it, instead of reading
    // beyond the list.
    if (tile && m_viewModel && indexPath.item < m_viewModel->numberOfItems()) {
        tile->setViewModel(m_viewModel->cellViewModel(indexPath.item));
        tile->updateContent();
    }
    return item;
}

void TavrinViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Taken by value before the selection is cleared, since indexPaths is a reference to a list
    // owned elsewhere.
    const IndexPath picked = indexPaths.first();
    collectionView.deselectAll();
    if (m_viewModel)
        m_viewModel->selectItem(picked.item);
}

std::optional<QSizeF> TavrinViewController::sizeForItem(CollectionView& collectionView, const IndexPath&)
{
    // Worked out from the current width on each request, which is why resizeEvent() has to
    // invalidate the layout: the old sizes would stay otherwise.
    return itemSize(collectionView.width());
}

} // namespace lumivast
