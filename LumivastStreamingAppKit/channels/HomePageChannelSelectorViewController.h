#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/HomePageStripLayout.h"

#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

// The home page's channel strip: the user's channels and the add tile in one row of 86 x 119
// tiles (the channel grid's tile and model), grey 0.13 behind them, with an arrow at each end.
//
// After every layout (a new size, a rebuild of the model) the strip compares the width the row
// needs (96 points a tile) with its own: a row that is strictly wider scrolls sideways, the
// tiles shown are measured (see homepagestrip::visibleRange()), and the arrows show unless
// every tile is shown; a row that fits is centred and the arrows stay as they were (hidden
// at first). Each new first or last tile shown sets the arrows: the left one is disabled while
// the first tile is shown, the right one while the last is. An arrow pages a screenful: the
// row scrolls in 0.2 s until the target tile (homepagestrip::leftPagingTarget() and
// rightPagingTarget()) stands at the right edge, and the tiles shown are measured again. An
// arrow clicked before anything was measured does nothing.
//
// The strip renders its model only: clicks go to the model, it reloads when the model rebuilds.
// It starts no drag. Main thread only.
class HomePageChannelSelectorViewController : public QWidget,
                                              public Storyboardable<HomePageChannelSelectorViewController>,
                                              private platform::CollectionViewDataSource,
                                              private platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal cellWidth = homepagestrip::cellWidth;
    static constexpr qreal cellSpacing = homepagestrip::cellSpacing;
    // The room each arrow takes at its end of the strip.
    static constexpr int arrowWidth = 36;

    explicit HomePageChannelSelectorViewController(QWidget* parent = nullptr);
    ~HomePageChannelSelectorViewController() override;

    platform::CollectionView* channelSelectorCollectionView() const { return m_channelSelectorCollectionView; }
    QAbstractButton* collectionViewLeftArrow() const { return m_collectionViewLeftArrow; }
    QAbstractButton* collectionViewRightArrow() const { return m_collectionViewRightArrow; }

    // The first and last tiles shown (section 0), none until first measured; a measure that
    // finds no tile leaves them as they were.
    const platform::Property<std::optional<platform::IndexPath>>& firstVisibleIndexPath() const { return m_firstVisibleIndexPath; }
    const platform::Property<std::optional<platform::IndexPath>>& lastVisibleIndexPath() const { return m_lastVisibleIndexPath; }
    int numberOfVisibleItems() const { return m_numberOfVisibleItems; }

    // Set before bindViewModel(); the page keeps it alive. Without one the strip is an empty row
    // with hidden arrows.
    const std::shared_ptr<ChannelSelectorViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<ChannelSelectorViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Reloads on every rebuild of the model, then asks it to fetch the channels. Nothing without
    // a model.
    void bindViewModel();

    // The layout choice described above; the page runs it after each layout of its own. Nothing
    // without a model.
    void chooseLayout();
    // Measures the tiles shown now.
    void updateVisibleRange();
    void leftArrowClicked();
    void rightArrowClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;

    int tileCount() const;
    homepagestrip::VisibleRange knownRange() const;
    void page(std::optional<int> target);
    void layoutArrows();

    platform::CollectionView* m_channelSelectorCollectionView;
    QAbstractButton* m_collectionViewLeftArrow;
    QAbstractButton* m_collectionViewRightArrow;
    platform::Property<std::optional<platform::IndexPath>> m_firstVisibleIndexPath{std::nullopt};
    platform::Property<std::optional<platform::IndexPath>> m_lastVisibleIndexPath{std::nullopt};
    std::shared_ptr<ChannelSelectorViewControllerViewModel> m_viewModel;
    int m_numberOfVisibleItems = 0;
    platform::DisposeBag m_disposeBag;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, HomePageChannelSelectorViewController)

} // namespace lumivast
