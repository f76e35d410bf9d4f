#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/HoverTile.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QWidget>

#include <memory>

namespace lumivast {

class CustomKeyEventColletionView;
class ImageView;
class LayerView;

struct ChannelSuggestionCollectionViewItemViewModel {
    ChannelSuggestion channelSuggestion;
};

// One suggested site: its icon, white, on a dark grey square, its title below. The pointer turns
// the tile grey 71 over 0.25 s, a press grey over 0.2 s; after a click the tile keeps the hover
// colour. Clicks select through the grid.
class ChannelSuggestionCollectionViewItem : public HoverTile {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("ChannelSuggestionCollectionViewItem");
    static constexpr QSize itemSize{86, 119};
    static QColor hoverColor() { return style::channelTile::suggestion().fill.hover; }
    static QColor iconBackgroundColor() { return style::channelTile::suggestion().iconFill; }

    explicit ChannelSuggestionCollectionViewItem(QWidget* parent = nullptr);

    const std::optional<ChannelSuggestionCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::optional<ChannelSuggestionCollectionViewItemViewModel> viewModel);

    ImageView* suggestionImageView() const { return m_suggestionImageView; }
    QLabel* suggestionTitle() const { return m_suggestionTitle; }
    LayerView* backgroundView() const { return m_backgroundView; }

    void prepareForReuse() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void configure();
    void updateHighlight() override;

    LayerView* m_backgroundView;
    LayerView* m_iconBackground;
    ImageView* m_suggestionImageView;
    QLabel* m_suggestionTitle;
    std::optional<ChannelSuggestionCollectionViewItemViewModel> m_viewModel;
};

// The grid of suggested sites under the channel editor's name field, under the header
// "Entertainment". It reloads whenever its model's filtered list changes; a click hands the
// suggestion to the model and clears the selection. Main thread only.
class ChannelSuggestionViewController : public GridScreen, public Storyboardable<ChannelSuggestionViewController> {
    Q_OBJECT
public:
    static constexpr qreal headerHeight = 30;
    static constexpr qreal interitemSpacing = 2;
    static inline const QString headerTitle = QStringLiteral("Entertainment");

    explicit ChannelSuggestionViewController(QWidget* parent = nullptr);
    ~ChannelSuggestionViewController() override;

    const std::shared_ptr<ChannelSuggestionViewControllerViewModel>& viewModel() const { return m_viewModel; }
    // Set before the view loads (it is first shown).
    void setViewModel(std::shared_ptr<ChannelSuggestionViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }

    CustomKeyEventColletionView* channelSuggestionCollectionView() const { return m_collectionView; }
    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView* viewForSupplementaryElement(platform::CollectionView& collectionView,
                                                                  platform::SupplementaryElementKind kind,
                                                                  const platform::IndexPath& indexPath) override;
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void viewDidLoad();

    CustomKeyEventColletionView* m_collectionView;
    std::shared_ptr<ChannelSuggestionViewControllerViewModel> m_viewModel;
    bool m_viewLoaded = false;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
