#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"
#include "LumivastStreamingAppKit/widgets/HoverTile.h"

#include <QLabel>
#include <QRect>
#include <QSize>

#include <memory>

class QAbstractButton;

namespace lumivast {

class ChannelSelectorViewControllerViewModel;
class ImageView;
class LayerView;

// One tile of a channel grid (the selector's channels page, the home page's strip): the
// channel's icon on a grey square with its name below, or an action tile ("Add", "Other").
//
// The pointer: over the tile its overlay turns grey 71 over 0.25 s; on a channel tile the action
// button shows 0.25 s after the pointer came, if it is still there (edit mode off: "vertical_dots",
// "Edit Channel"; on: "close", "Delete Channel"). A press turns the overlay grey 128 over 0.2 s; a
// release inside the tile is a click, told to the tile's view model delegate (the grid model),
// and leaves the tile at rest. In edit mode channel tiles carry a badge.
//
// A channel's icon bytes are decoded off the main thread and kept in the shared image cache's
// memory under the channel's identifier and a hash of the bytes, so that a tile shown again
// (scrolled back, reused, rebuilt) has its icon at once. A channel without bytes, or with bytes
// that decode to nothing, shows the lettermark of its name.
// Main thread only.
class ChannelSelectorCollectionViewItem : public HoverTile {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("ChannelSelectorCollectionViewItem");
    // The selector's tiles; a grid may give its tiles another size (the home page's strip:
    // 86 x 119), and the parts follow it.
    static constexpr QSize itemSize{112, 130};

    // Where the parts sit in a tile of the size: the grey square at the top, centred, as large as
    // the name below it and the margins allow (88 in 112 x 130); the icons inside it (channel
    // and action icons in the square's coordinates), the edit badge over its lower right corner,
    // the action button in its upper right corner, the name under it across the tile.
    struct Frames {
        QRect background;
        QRect channelIcon;
        QRect actionIcon;
        QRect editModeBadge;
        QRect actionButton;
        QRect name;
    };
    static Frames frames(QSize size);
    // The wait between the pointer's arrival and the action button.
    static constexpr int actionButtonDelayMilliseconds = 250;

    explicit ChannelSelectorCollectionViewItem(QWidget* parent = nullptr);
    ~ChannelSelectorCollectionViewItem() override;

    // For a channel grid's data source: a tile made (or reused) under `identifier`, showing the
    // grid model's tile at the index path; an empty tile without a model.
    static platform::CollectionViewItem* make(platform::CollectionView& collectionView, const platform::IndexPath& indexPath,
                                              const ChannelSelectorViewControllerViewModel* gridModel);

    const std::shared_ptr<ChannelSelectorCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    // Set before configure().
    void setViewModel(std::shared_ptr<ChannelSelectorCollectionViewItemViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Shows the view model's tile and follows its edit mode and highlight state; nothing without
    // a view model.
    void configure();
    // Clears icon and name, hides the action button, ends the view model's subscriptions and
    // puts the tile at rest.
    void prepareForReuse() override;

    // Opens the tile as a click does.
    bool activateFromKeyboard() override;
    // F2 and Delete, as the view model's keyAction() says.
    bool keyPressedWhileCurrent(const QKeyEvent& event) override;

    // Edit mode off: the view model's delegate is asked to edit the tile's item; on: to delete it.
    void actionButtonClicked();
    void handleEditAction();
    void handleDeleteAction();

    LayerView* backgroundView() const { return m_backgroundView; }
    ImageView* iconImageView() const { return m_iconImageView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    LayerView* editModeView() const { return m_editModeView; }
    ImageView* editModeIcon() const { return m_editModeIcon; }
    LayerView* highlightView() const { return m_highlightView; }
    QAbstractButton* channelActionButton() const { return m_channelActionButton; }

    bool mouseInActionButtonTrackingArea() const { return m_mouseInActionButtonTrackingArea; }

    // The overlay's colours.
    static QColor hoverColor();
    static QColor pressColor();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ActionButton;

    bool showsChannel() const;
    void layoutParts();
    void showName();
    void updateHighlight() override;
    void applyEditMode(EditMode mode);
    void updateActionButtonImage();
    void showIcon();
    void setActionButtonHovered(bool hovered);

    LayerView* m_highlightView;
    LayerView* m_backgroundView;
    ImageView* m_iconImageView;
    LayerView* m_editModeView;
    ImageView* m_editModeIcon;
    QLabel* m_nameLabel;
    QAbstractButton* m_channelActionButton;

    std::shared_ptr<ChannelSelectorCollectionViewItemViewModel> m_viewModel;
    platform::DisposeBag m_disposeBag;
    EditMode m_editMode = EditMode::off;
    bool m_mouseInActionButtonTrackingArea = false;
    // The cache key of the icon the tile waits for or shows.
    QString m_iconKey;
};

} // namespace lumivast
