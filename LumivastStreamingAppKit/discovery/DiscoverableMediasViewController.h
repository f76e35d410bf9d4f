#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerViewModel.h"
#include "LumivastStreamingAppKit/discovery/MediasLoadingViews.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/HomePageStripLayout.h"

#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

namespace platform {
class ImageLoader;
}

class CircularIndicatorView;
class CustomHiglightButton;
class CustomKeyEventColletionView;

// The arithmetic of the discovery strip's paging: pure functions of frames and counts.
namespace discoverablestrip {

using homepagestrip::TileFrame;
using homepagestrip::VisibleRange;

// The tiles wholly inside the visible rectangle (horizontally), left to right; a tile cut by
// either edge does not count.
VisibleRange visibleRange(QList<TileFrame> tiles, const QRectF& visibleRect);

// The tile to bring to the strip's trailing edge: left one before the first shown (at least
// the first tile), which moves back a full screenful; right the last shown plus the number
// shown less one (at most the last tile), one tile less than a screenful forward.
int leftPagingTarget(int firstVisibleItem);
int rightPagingTarget(int lastVisibleItem, int numberOfVisibleItems, int tileCount);

} // namespace discoverablestrip

// What the strip asks of its owner: the filter, which the strip does not edit itself.
class DiscoverableMediasViewControllerDelegate : public platform::WeaklyReferenced<DiscoverableMediasViewControllerDelegate> {
public:
    virtual ~DiscoverableMediasViewControllerDelegate() = default;
    virtual void showMediasFilter(QWidget* sender) = 0;
};

// The home page's discovery strip: one row of 142 x 214 posters (the discovery grid's tile) on
// grey 0.13, an arrow at each end and " Filter" above the row's right end.
//
// While the first titles load a turning indicator shows in place of the row; with none found,
// "No titles to show."; when the catalogue could not be reached and nothing is shown, "Could
// not load titles." with "Retry". Each new list of titles reloads the row and, 0.1 s later,
// measures the tiles shown (wholly inside the row); so do a scroll, a new size and the end of a
// page turn. From the first measure on, the left arrow hides while the first tile is shown and
// the right one while the last is. An arrow brings its target tile (see discoverablestrip) to
// the right edge in 0.2 s. A click on a tile opens the title (the model picks the address);
// the save button on a tile saves it.
//
// The owner sets the model before the strip loads; loadViewIfNeeded() (the first showing runs
// it) binds it and has it load. Main thread only.
class DiscoverableMediasViewController : public GridScreen, public Storyboardable<DiscoverableMediasViewController> {
    Q_OBJECT
public:
    static constexpr qreal cellWidth = 142.0;
    static constexpr qreal cellHeight = 214.0;
    static constexpr qreal bottomInset = 4.0;
    static constexpr qreal cellSpacing = 10.0;
    static constexpr int arrowWidth = 30;
    static constexpr int headerHeight = 36;
    static constexpr int measureDelayMs = 100;
    // The strip's whole height: the header, the row and its inset.
    static constexpr int preferredHeight = headerHeight + int(cellHeight + bottomInset);

    explicit DiscoverableMediasViewController(QWidget* parent = nullptr);
    ~DiscoverableMediasViewController() override;

    const std::shared_ptr<DiscoverableMediasViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<DiscoverableMediasViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Posters load through `loader` (the shared one by default), which must outlive the strip.
    void setImageLoader(const platform::ImageLoader* loader) { m_imageLoader = loader; }
    DiscoverableMediasViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<DiscoverableMediasViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    CustomKeyEventColletionView* discoverableMediasCollectionView() const { return m_discoverableMediasCollectionView; }
    CustomHiglightButton* mediasFilterButton() const { return m_mediasFilterButton; }
    QAbstractButton* collectionViewLeftArrow() const { return m_collectionViewLeftArrow; }
    QAbstractButton* collectionViewRightArrow() const { return m_collectionViewRightArrow; }
    QWidget* additionalMediasLoadingIndicatorView() const { return m_additionalMediasLoadingIndicatorView; }
    // The indicator, the no-results message and the failure message with Retry.
    const MediasLoadingViews& loadingViews() const { return m_loadingViews; }

    const platform::Property<std::optional<platform::IndexPath>>& firstVisibleIndexPath() const { return m_firstVisibleIndexPath; }
    const platform::Property<std::optional<platform::IndexPath>>& lastVisibleIndexPath() const { return m_lastVisibleIndexPath; }
    int numberOfVisibleItems() const { return m_numberOfVisibleItems; }

    void updateVisibleIndexPaths();
    void filterButtonClicked();
    void leftCollectionViewArrowClicked();
    void rightCollectionViewArrowClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLoadingStatus(MediasLoadingStatus status);
    void reload();
    void scrollToTrailingEdge(int item);
    void layoutSubviews();

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

    CustomKeyEventColletionView* m_discoverableMediasCollectionView;
    CustomHiglightButton* m_mediasFilterButton;
    QAbstractButton* m_collectionViewLeftArrow;
    QAbstractButton* m_collectionViewRightArrow;
    QWidget* m_additionalMediasLoadingIndicatorView;
    CircularIndicatorView* m_additionalMediasProgressIndicator;
    MediasLoadingViews m_loadingViews;
    platform::Property<std::optional<platform::IndexPath>> m_firstVisibleIndexPath{std::nullopt};
    platform::Property<std::optional<platform::IndexPath>> m_lastVisibleIndexPath{std::nullopt};
    int m_numberOfVisibleItems = 0;
    std::shared_ptr<DiscoverableMediasViewControllerViewModel> m_viewModel;
    platform::WeakReference<DiscoverableMediasViewControllerDelegate> m_delegate;
    const platform::ImageLoader* m_imageLoader = nullptr;
    bool m_viewLoaded = false;
    platform::DisposeBag m_disposeBag;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, DiscoverableMediasViewController)

} // namespace lumivast
