/*
 * Declares the tile and the sheet controller with which a user chooses an icon for a channel. The
 * controller answers the grid's questions about sections, items and headers and receives its
 * selections through the GridScreen overrides, while the icons themselves live in a shared view
 * model. That view model has to be set before the view loads. A tile gets its icon as an optional
 * item view model, so it can also stand without one.
 */
#pragma once

#include "LumivastStreamingAppKit/channels/IconPickerViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/HoverTile.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QWidget>

#include <memory>
#include <optional>

// Declared outside the namespace because the Qt class is global; inside, the same line would
// introduce a separate lumivast::QCheckBox.
class QCheckBox;

namespace lumivast {

// Only pointers to these appear below, so declarations are enough and their headers need not be
// pulled in.
class CircularIndicatorView;
class CustomButton;
class CustomKeyEventColletionView;
class ImageView;
class LayerView;

struct IconPickerCollectionViewItemViewModel {
    QImage iconImage;
};

// One offered icon on a dark grey rounded square; the pointer lays grey 71 at alpha 0.2 over it
// in 0.25 s.
class IconPickerCollectionViewItem : public HoverTile {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("IconPickerCollectionViewItem");
    static constexpr QSize itemSize{72, 72};
    static QColor highlightColor() { return style::channelTile::iconPicker().fill.hover; }

    explicit IconPickerCollectionViewItem(QWidget* parent = nullptr);

    const std::optional<IconPickerCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    // Takes an optional so that a tile can be given no icon at all: nullopt is a valid argument.
    void setViewModel(std::optional<IconPickerCollectionViewItemViewModel> viewModel);
    ImageView* iconImageView() const { return m_iconImageView; }
    LayerView* highlightView() const { return m_highlightView; }

    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHighlight() override;

    LayerView* m_backgroundView;
    ImageView* m_iconImageView;
    LayerView* m_highlightView;
    std::optional<IconPickerCollectionViewItemViewModel> m_viewModel;
};

// The icon picker's sheet: the sections of icons, the "Black & White" switch, a spinner while the
// site's icons are looked up, and Cancel. A click on an icon picks it. The icons have the keyboard
// when the sheet shows (arrows move between them, Return picks one); Escape cancels. Main thread
// only.
class IconPickerViewController : public GridScreen, public Storyboardable<IconPickerViewController> {
    Q_OBJECT
public:
    // The width holds at most seven 72-wide tiles in a row, before any spacing: 7 x 72 = 504 fits
    // in 560, 8 x 72 = 576 does not.
    static constexpr QSize sheetSize{560, 470};
    static constexpr qreal headerHeight = 22;
    static QColor backgroundColor() { return style::channelSheet().background; }

    explicit IconPickerViewController(QWidget* parent = nullptr);
    ~IconPickerViewController() override;

    // Null until setViewModel() has been called.
    const std::shared_ptr<IconPickerViewControllerViewModel>& viewModel() const { return m_viewModel; }
    // Set before the view loads.
    void setViewModel(std::shared_ptr<IconPickerViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }

    bool isViewLoaded() const { return m_viewLoaded; }
    void loadViewIfNeeded();

    CustomKeyEventColletionView* iconPickerCollectionView() const { return m_collectionView; }
    CustomButton* cancelButton() const { return m_cancelButton; }
    CircularIndicatorView* progressIndicator() const { return m_progressIndicator; }
    QCheckBox* grayScaleFilterButton() const { return m_grayScaleFilterButton; }

    void cancelButtonClicked();

    // Section numbers have meaning only against the view model's current list: with favicons
    // found, section 0 is the site's and section 1 the built-in icons; without them the built-in
    // icons move up to section 0.
    int numberOfSections(const platform::CollectionView& collectionView) const override;
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView* viewForSupplementaryElement(platform::CollectionView& collectionView,
                                                                  platform::SupplementaryElementKind kind,
                                                                  const platform::IndexPath& indexPath) override;
    // The grid reports a list of index paths, whereas the view model's selectIcon() takes a single
    // section and item.
    void didSelectItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void viewDidLoad();

    // Shared ownership keeps the view model alive as long as the controller. The view model refers
    // to its own delegate weakly, so that link does not keep the sheet's coordinator alive.
    std::shared_ptr<IconPickerViewControllerViewModel> m_viewModel;
    CustomKeyEventColletionView* m_collectionView;
    CustomButton* m_cancelButton;
    CircularIndicatorView* m_progressIndicator;
    QCheckBox* m_grayScaleFilterButton;
    bool m_viewLoaded = false;
    // Declared last and so destroyed first: the subscriptions in it end before the view model is
    // released and before the QWidget base deletes its child widgets. Members that a subscription
    // uses belong above it.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
