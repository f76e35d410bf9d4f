#pragma once

#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace lumivast {

class CustomHiglightButton;
class HoverLift;

// A poster: its image stretched over the whole view, or, once a title had no poster, the
// placeholder scaled down to fit, on grey "3a393a". Its alpha is drawn, not an effect, so that
// the image's fade-in can still lie on it.
class DiscoverablePosterView : public QLabel {
    Q_OBJECT
public:
    enum class ImageScaling { axesIndependently, proportionallyDown };

    explicit DiscoverablePosterView(QWidget* parent = nullptr);

    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling);
    qreal alphaValue() const { return m_alphaValue; }
    void setAlphaValue(qreal alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageScaling m_imageScaling = ImageScaling::axesIndependently;
    qreal m_alphaValue = 0.85;
};

// A tile of a poster grid: the title's poster over its title, and the save button in a rounded
// box on the poster's corner. A saved title keeps its (blue, filled) button in view; an unsaved
// one shows it only while the pointer is over the tile. Under the pointer the tile grows by 6 %
// about its centre, with a shadow, and the poster comes to full alpha (0.2 s, ease-out).
//
// The owner sets a view model and calls updateContent() for every title it shows; a tile
// handed out for another title first cancels its poster load (prepareForReuse()). A click on
// the tile is the grid's; the tile handles only its save button. Main thread only.
class DiscoverableMediasCollectionViewItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "DiscoverableMediasCollectionViewItem";
    // Posters are decoded no larger than this.
    static constexpr QSize posterThumbnailPixelSize{250, 300};
    static constexpr qreal hoverScale = 1.06;
    static constexpr int hoverMilliseconds = 200;

    // Posters load through `loader` (the shared one by default), which must outlive the tile.
    explicit DiscoverableMediasCollectionViewItem(QWidget* parent = nullptr,
                                                  const platform::ImageLoader* loader = nullptr);
    ~DiscoverableMediasCollectionViewItem() override;

    const std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> viewModel)
    {
        m_viewModel = std::move(viewModel);
    }
    void updateContent();

    DiscoverablePosterView* mediaPoster() const { return m_mediaPoster; }
    QLabel* mediaTitle() const { return m_mediaTitle; }
    CustomHiglightButton* saveButton() const { return m_saveButton; }
    QWidget* saveButtonContainerView() const { return m_saveButtonContainerView; }
    // The part that grows under the pointer: poster, title and button.
    QWidget* cardView() const { return m_cardView; }
    HoverLift* hoverLift() const { return m_hoverLift; }
    bool mouseInTrackingArea() const { return m_mouseInTrackingArea; }
    // 0 at rest, 1 fully hovered; animated between the two.
    qreal hoverProgress() const;
    // Where the card lies, and where it is drawn fully hovered.
    QRect restingCardGeometry() const;
    QRect hoveredCardGeometry() const;

    void prepareForReuse() override;

protected:
    void hoverChanged(bool hovered) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveButonClicked();
    void updateSaveButton();
    void layOutCard();

    const platform::ImageLoader* m_loader;
    std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> m_viewModel;
    QWidget* m_cardView;
    DiscoverablePosterView* m_mediaPoster;
    QLabel* m_mediaTitle;
    LayerView* m_saveButtonContainerView;
    CustomHiglightButton* m_saveButton;
    HoverLift* m_hoverLift;
    bool m_mouseInTrackingArea = false;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
