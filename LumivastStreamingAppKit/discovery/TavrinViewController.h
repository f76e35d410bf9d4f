#pragma once

#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/discovery/MediasLoadingViews.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QWidget>

#include <memory>

namespace lumivast {

namespace platform {
class ImageLoader;
}

class CustomHiglightButton;
class CustomKeyEventColletionView;

// The selector's discovery page: a grid of posters five to a row under the filter in force,
// with " Filter" in the selector's toolbar (blue "3456D4" while a filter other than the default
// is on). While titles load a turning indicator shows; with none found, "No results"; when the
// catalogue could not be reached, "Could not reach the catalogue." with "Retry".
//
// A first page that brings new titles reloads the grid, one of titles shown already comes as a
// batch of changes; either way the grid then stands at its top. Every other answer reaches the
// grid as a batch of changes (appended pages stay below the titles shown); after a batch the
// tile before the last, when it is in view, asks for the next page as a new tile would.
// Only the rows in and near view have tiles, reused while scrolling. A click on a tile opens the
// title's detail; the save button on a tile saves it. Keys: see CustomKeyEventColletionView.
// Main thread only.
class TavrinViewController : public GridScreen, public Storyboardable<TavrinViewController>, public ToolbarItemProvider {
    Q_OBJECT
public:
    static constexpr qreal bottomInset = 14.0;
    static constexpr qreal minimumInteritemSpace = 3.0;
    static constexpr qreal numberOfItemsPerRow = 5.0;
    static constexpr qreal itemHeight = 162.0;
    static constexpr qreal minimumLineSpacing = 28.0;

    explicit TavrinViewController(QWidget* parent = nullptr);
    ~TavrinViewController() override;

    // Set before the page loads; it keeps the model alive.
    const std::shared_ptr<TavrinViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<TavrinViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Posters load through `loader` (the shared one by default), which must outlive the page.
    void setImageLoader(const platform::ImageLoader* loader) { m_imageLoader = loader; }

    // Once: follows the model's batches, status and filter state, then asks it to load. The
    // page's first showing runs it.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    CustomKeyEventColletionView* mediasCollectionView() const { return m_mediasCollectionView; }
    // The indicator, the no-results message, and the message and Retry shown when the catalogue
    // could not be reached.
    const MediasLoadingViews& loadingViews() const { return m_loadingViews; }
    // " Filter", 80 x 30, made on first use; the page owns it wherever the toolbar puts it.
    CustomHiglightButton* filterButton() const;
    QList<QAbstractButton*> items() const override;

    // (width - 20) / 5 - 12 wide, 162 high, for a grid `gridWidth` wide.
    static QSizeF itemSize(qreal gridWidth);

    void filterButtonClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLoadingStatus(MediasLoadingStatus status);
    void applyFilterState(MediasFilterState state);
    void applyBatchUpdates(const platform::ListDifference& difference);
    void placeOverlays();

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;

    CustomKeyEventColletionView* m_mediasCollectionView;
    MediasLoadingViews m_loadingViews;
    mutable platform::OwnedWidget<CustomHiglightButton> m_filterButton;
    std::shared_ptr<TavrinViewControllerViewModel> m_viewModel;
    const platform::ImageLoader* m_imageLoader = nullptr;
    bool m_viewLoaded = false;
    platform::DisposeBag m_disposeBag;
};

// " Filter" with the sliders icon, 80 x 30: the filter button of the discovery screens.
CustomHiglightButton* makeMediasFilterButton(QWidget* parent = nullptr);

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, TavrinViewController)

} // namespace lumivast
