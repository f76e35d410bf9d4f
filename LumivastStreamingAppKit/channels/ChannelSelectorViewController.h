#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/widgets/GridScreen.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <QWidget>

#include <memory>

namespace lumivast {

class CustomKeyEventColletionView;
class EditButton;

class ChannelSelectorViewControllerDelegate : public platform::WeaklyReferenced<ChannelSelectorViewControllerDelegate> {
public:
    virtual ~ChannelSelectorViewControllerDelegate() = default;

    // After every reload: the page's size hint may have changed.
    virtual void contentSizeDidChange() = 0;
};

// The channel selector's channels page: the grid of the user's channels, then the add tile,
// centred in rows of 112 x 130 tiles between side insets of 60, with room of 14 above the first
// row and 68 below the last. A click opens a channel (edits it in edit mode) or starts adding one;
// a tile's action button edits or deletes it; a channel tile dragged before another tile (never
// on or after the add tile) moves there. The page lists its Edit button for the selector's
// toolbar; the button follows the selector's shared edit mode and switches it.
//
// The page renders its model only: it reloads when the model says it rebuilt, and every click,
// drag and drop goes to the model. Drags carry one channel tile's identifier as stored (its
// upper-case UUID text); drops that did not start in this grid are refused. "DRAG" lines go to
// standard output when a drag begins and while a drop is validated. Every show scrolls back to
// the first tile. Keys: see CustomKeyEventColletionView (Escape closes the selector, other keys do
// nothing). Main thread only.
class ChannelSelectorViewController : public GridScreen,
                                      public Storyboardable<ChannelSelectorViewController>,
                                      public ToolbarItemProvider {
    Q_OBJECT
public:
    static constexpr qreal sideInset = 60;
    static constexpr qreal topContentInset = 14;
    static constexpr qreal bottomContentInset = 68;

    explicit ChannelSelectorViewController(QWidget* parent = nullptr);
    ~ChannelSelectorViewController() override;

    CustomKeyEventColletionView* channelSelectorCollectionView() const { return m_channelSelectorCollectionView; }
    // "Edit", 66 x 30, made on first use; the page owns it wherever the toolbar puts it.
    EditButton* editButton() const;

    // Held weakly; none at first.
    platform::WeakReference<ChannelSelectorViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<ChannelSelectorViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The page keeps its model alive. Without one the grid is empty, takes no drags or drops and
    // the Edit button does nothing.
    const std::shared_ptr<ChannelSelectorViewControllerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<ChannelSelectorViewControllerViewModel> viewModel) { m_viewModel = std::move(viewModel); }
    // Once the model is set: reloads on every rebuild of the model, makes the Edit button follow
    // the edit mode (its current value at once), then asks the model to fetch the channels.
    // Nothing without a model.
    void bindViewModel();
    // The grid shows the model's tiles now, laid out; then the delegate hears of it.
    void reload();
    // Switches the shared edit mode; nothing without a model.
    void editButtonClicked();

    // The tiles of the drag begun in this grid, while it runs.
    const QList<platform::IndexPath>& dragginIndexPaths() const { return m_dragginIndexPaths; }

    // The Edit button alone.
    QList<QAbstractButton*> items() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int numberOfItemsInSection(const platform::CollectionView& collectionView, int section) const override;
    platform::CollectionViewItem* itemForIndexPath(platform::CollectionView& collectionView,
                                                   const platform::IndexPath& indexPath) override;

    bool canDragItems(platform::CollectionView& collectionView, const QList<platform::IndexPath>& indexPaths) override;
    QMimeData* pasteboardWriterForItem(platform::CollectionView& collectionView, const platform::IndexPath& indexPath) override;
    void draggingSessionWillBegin(platform::CollectionView& collectionView, const QPointF& screenPoint,
                                  const QList<platform::IndexPath>& indexPaths) override;
    void draggingSessionEnded(platform::CollectionView& collectionView, const QPointF& screenPoint,
                              Qt::DropAction operation) override;
    Qt::DropAction validateDrop(platform::CollectionView& collectionView, const platform::CollectionViewDropInfo& info,
                                platform::CollectionViewDropTarget& proposedTarget) override;
    bool acceptDrop(platform::CollectionView& collectionView, const platform::CollectionViewDropInfo& info,
                    const platform::CollectionViewDropTarget& target) override;

    CustomKeyEventColletionView* m_channelSelectorCollectionView;
    mutable platform::OwnedWidget<EditButton> m_editButton;
    platform::WeakReference<ChannelSelectorViewControllerDelegate> m_delegate;
    std::shared_ptr<ChannelSelectorViewControllerViewModel> m_viewModel;
    QList<platform::IndexPath> m_dragginIndexPaths;
    platform::DisposeBag m_disposeBag;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ChannelSelectorViewController)

} // namespace lumivast
