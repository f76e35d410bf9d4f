#pragma once

#include "LumivastStreamingAppKit/address-bar/SearchCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include <QLabel>

#include <memory>

namespace lumivast {

class DiscoverablePosterView;
class HoverLift;

// A title of the search results: its poster on black, dimmed to 0.75, with the title and, when
// the title has one, its description. Under the pointer, within 0.2 s (ease-out), the poster
// comes to full alpha and the whole tile is drawn 15 % larger about its centre over a shadow of
// radius 5, above its neighbours; leaving reverses it.
//
// The title the keyboard is on is drawn as under the pointer, with a white ring around it.
//
// The owner sets a view model and calls updateContent(); a tile handed out for another title
// cancels its poster load first (prepareForReuse()). Main thread only.
class SearchCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "SearchCollectionViewItem";
    static constexpr QSize itemSize{140, 200};
    static constexpr qreal restingPosterAlpha = 0.75;
    static constexpr qreal hoverScale = 1.15;
    static constexpr qreal hoverShadowRadius = 5.0;
    static constexpr int hoverMilliseconds = 200;

    // Posters load through `loader` (the shared one by default), which must outlive the tile.
    explicit SearchCollectionViewItem(QWidget* parent = nullptr, const platform::ImageLoader* loader = nullptr);
    ~SearchCollectionViewItem() override;

    const std::shared_ptr<SearchCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<SearchCollectionViewItemViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Fills the tile from its view model; nothing without one.
    void updateContent();

    DiscoverablePosterView* posterView() const { return m_posterView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }
    bool isKeyboardHighlighted() const { return m_keyboardHighlighted; }
    void setKeyboardHighlighted(bool highlighted);
    QWidget* focusRing() const { return m_focusRing; }
    HoverLift* hoverLift() const { return m_hoverLift; }

    void prepareForReuse() override;

protected:
    void hoverChanged(bool hovered) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHoverAppearance();

    const platform::ImageLoader* m_loader;
    std::shared_ptr<SearchCollectionViewItemViewModel> m_viewModel;
    DiscoverablePosterView* m_posterView;
    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    HoverLift* m_hoverLift;
    QWidget* m_focusRing;
    bool m_mouseInTrackingArea = false;
    bool m_keyboardHighlighted = false;
};

} // namespace lumivast
