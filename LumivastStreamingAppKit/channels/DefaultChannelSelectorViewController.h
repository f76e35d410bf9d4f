#pragma once

#include "LumivastStreamingAppKit/channels/ChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/HoverTile.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QWidget>

#include <memory>
#include <optional>

namespace lumivast {

class CustomKeyEventColletionView;
class ImageView;
class LayerButton;
class LayerView;

class DefaultChannelCollectionViewItemViewModelDelegate
    : public platform::WeaklyReferenced<DefaultChannelCollectionViewItemViewModelDelegate> {
public:
    virtual ~DefaultChannelCollectionViewItemViewModelDelegate() = default;
    virtual void defaultChannelItemViewModelDidSelect(const ChannelCollectionViewItem& item) = 0;
};

// One tile of the chooser: a ready-made channel (its icon as a white mask) or the "Other" tile.
class DefaultChannelCollectionViewItemViewModel {
public:
    explicit DefaultChannelCollectionViewItemViewModel(ChannelCollectionViewItem channel) : m_channel(std::move(channel)) {}

    const ChannelCollectionViewItem& channel() const { return m_channel; }
    void setDelegate(platform::WeakReference<DefaultChannelCollectionViewItemViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // An action: the "add" image; a channel: its icon bytes as a template (white where the
    // picture is opaque); none when the bytes are missing or no image the channel store
    // accepts (decodeImage(), ImageOrigin::channelStore).
    std::optional<QImage> iconImage() const;
    // Nothing once the delegate is gone.
    void select() const;

private:
    ChannelCollectionViewItem m_channel;
    platform::WeakReference<DefaultChannelCollectionViewItemViewModelDelegate> m_delegate;
};

class DefaultChannelSelectorViewModelDelegate : public platform::WeaklyReferenced<DefaultChannelSelectorViewModelDelegate> {
public:
    virtual ~DefaultChannelSelectorViewModelDelegate() = default;
    virtual void defaultChannelSelectorViewModelDidSelect(const ChannelCollectionViewItem& item) = 0;
};

// The chooser's tiles: with "inProductionMode" on the eight ready-made channels, off the four of
// the review list; then "Other".
class DefaultChannelSelectorViewModel : public DefaultChannelCollectionViewItemViewModelDelegate {
public:
    DefaultChannelSelectorViewModel(bool inProductionMode, QList<ChannelCollectionViewItem> channels);
    // The tiles for the flag, from a new provider of ready-made channels.
    static QList<ChannelCollectionViewItem> defaultTiles(bool inProductionMode);

    void setDelegate(platform::WeakReference<DefaultChannelSelectorViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    bool inProductionMode() const { return m_inProductionMode; }
    const QList<ChannelCollectionViewItem>& channels() const { return m_channels; }
    const QList<std::shared_ptr<DefaultChannelCollectionViewItemViewModel>>& cellViewModels() const { return m_cellViewModels; }

    void defaultChannelItemViewModelDidSelect(const ChannelCollectionViewItem& item) override;

private:
    bool m_inProductionMode;
    QList<ChannelCollectionViewItem> m_channels;
    QList<std::shared_ptr<DefaultChannelCollectionViewItemViewModel>> m_cellViewModels;
    platform::WeakReference<DefaultChannelSelectorViewModelDelegate> m_delegate;
};

// A chooser tile, 86 x 86: the icon over the name. Channels on dark grey, "Other" clear; the
// pointer turns it grey 71 over 0.25 s, a press grey; a release inside picks it (the grid's own
// selection is not used).
class DefaultChannelCollectionViewItem : public HoverTile {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("DefaultChannelCollectionViewItem");
    static constexpr QSize itemSize{86, 86};
    static QColor hoverColor() { return style::channelTile::defaultChannel().fill.hover; }

    explicit DefaultChannelCollectionViewItem(QWidget* parent = nullptr);

    const std::shared_ptr<DefaultChannelCollectionViewItemViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<DefaultChannelCollectionViewItemViewModel> viewModel);
    LayerView* backgroundView() const { return m_backgroundView; }
    ImageView* iconImagView() const { return m_iconImagView; }
    QLabel* nameLabel() const { return m_nameLabel; }
    // The colour at rest: dark grey for a channel, clear for an action or without a model.
    QColor restingColor() const;

    void prepareForReuse() override;

    // Picks the tile's channel as a click does.
    bool activateFromKeyboard() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateHighlight() override;

    LayerView* m_backgroundView;
    ImageView* m_iconImagView;
    QLabel* m_nameLabel;
    std::shared_ptr<DefaultChannelCollectionViewItemViewModel> m_viewModel;
};

class DefaultChannelSelectorControllerDelegate : public platform::WeaklyReferenced<DefaultChannelSelectorControllerDelegate> {
public:
    virtual ~DefaultChannelSelectorControllerDelegate() = default;
    virtual void defaultChannelSelectorControllerDidCancel() = 0;
};

// The chooser's screen: the tiles centred on a dark rounded panel, and Cancel. The tiles have the
// keyboard when it shows (arrows move between them, Return picks one); Escape cancels. Main
// thread only.
class DefaultChannelSelectorViewController : public GridScreen, public Storyboardable<DefaultChannelSelectorViewController> {
    Q_OBJECT
public:
    explicit DefaultChannelSelectorViewController(QWidget* parent = nullptr);
    ~DefaultChannelSelectorViewController() override;

    const std::shared_ptr<DefaultChannelSelectorViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<DefaultChannelSelectorViewModel> viewModel);
    void setDelegate(platform::WeakReference<DefaultChannelSelectorControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    CustomKeyEventColletionView* defaultChannelCollectionView() const { return m_collectionView; }
    LayerButton* cancelButton() const { return m_cancelButton; }
    bool mouseInTrackingArea() const;

    void cancelButtonClicked();

    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;

private:
    LayerView* m_collectionViewBackgroundView;
    CustomKeyEventColletionView* m_collectionView;
    LayerButton* m_cancelButton;
    std::shared_ptr<DefaultChannelSelectorViewModel> m_viewModel;
    platform::WeakReference<DefaultChannelSelectorControllerDelegate> m_delegate;
};

} // namespace lumivast
