#pragma once

#include "LumivastStreamingAppKit/channels/ChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QList>

#include <functional>
#include <memory>

namespace lumivast {

class PersistenceService;

enum class ChannelSelectorState { empty, loaded };

// The owner of a channel grid model (the selector's grid coordinator, the home page's strip):
// it performs every side effect the grid asks for. Held weakly by the model.
class ChannelSelectorViewModelDelegate : public platform::WeaklyReferenced<ChannelSelectorViewModelDelegate> {
public:
    virtual ~ChannelSelectorViewModelDelegate() = default;

    // Fetch the stored channels and hand them to the completion (at once or later).
    virtual void loadChannels(std::function<void(const QList<Channel>&)> completion) = 0;
    // Open a channel tile; start adding a channel for an action tile.
    virtual void openItem(const ChannelCollectionViewItem& item) = 0;
    virtual void editItem(const ChannelCollectionViewItem& item) = 0;
    // Store the channel at its new position `to` (0-based among the channels).
    virtual void moveItem(const ChannelCollectionViewItem& item, int to) = 0;
    virtual void deleteItem(const ChannelCollectionViewItem& item) = 0;
};

// The model behind every channel grid: the user's channels as tiles in their stored order,
// then one `add` tile, with one tile view model each. It never changes storage itself: it asks
// its delegate, and rebuilds from what the persistence service sends after each change (and
// from what the delegate loads on fetchChannels()). Stored channels are never changed in
// place here: a move reorders the tiles at once and waits for the stored list to come back.
//
// Its owner makes it with the selector's edit-mode property, sets the delegate, and hands it to
// the view, which sets `refresh` and calls fetchChannels(). Main thread only.
class ChannelSelectorViewControllerViewModel final : public ChannelSelectorCollectionViewItemViewModelDelegate {
public:
    using TileViewModel = ChannelSelectorCollectionViewItemViewModel;

    // Subscribes to the service's channel changes for as long as the model lives (the
    // subscription holds the model weakly); the service itself is not kept.
    ChannelSelectorViewControllerViewModel(platform::Property<EditMode> editMode, const PersistenceService& persistenceService);
    ChannelSelectorViewControllerViewModel(const ChannelSelectorViewControllerViewModel&) = delete;
    ChannelSelectorViewControllerViewModel& operator=(const ChannelSelectorViewControllerViewModel&) = delete;

    // The tiles in display order. After each rebuild: the channels, then `add`, last.
    const QList<ChannelCollectionViewItem>& selectorChannels() const { return m_selectorChannels; }
    // One per tile, in the order of selectorChannels() as it was at the last rebuild (a move
    // reorders the tiles only; their view models follow at the next rebuild). Every rebuild
    // makes all of them anew.
    const QList<std::shared_ptr<TileViewModel>>& channelCollecionViewModels() const { return m_channelCollecionViewModels; }
    // `loaded` exactly when a channel tile exists; set (changed or not) on every update.
    const platform::Property<ChannelSelectorState>& channelSelectorState() const { return m_channelSelectorState; }
    // The selector's shared edit mode; the model reads and switches it but does not own it.
    const platform::Property<EditMode>& editMode() const { return m_editMode; }

    // Called after every rebuild, once the tiles and their view models are in place.
    std::function<void()> refresh;

    platform::WeakReference<ChannelSelectorViewModelDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<ChannelSelectorViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // Asks the delegate for the channels and rebuilds from its answer if the model still
    // exists then. Nothing without a delegate.
    void fetchChannels();
    // Rebuilds: the channels in the given order, `add` appended, the state, every tile view
    // model anew, then `refresh`.
    void update(const QList<Channel>& channels);
    void updateState();
    void makeCellViewModels();

    // Whether the first of the paths (in the given order) is a channel tile; false for none.
    bool canDragItems(const QList<platform::IndexPath>& indexPaths) const;
    // Moves the tile at `source` to where `proposed` (a drop before that tile) puts it: when the
    // source lies before the drop, one place earlier, since its own removal shifts the later
    // tiles. Refused (false, nothing changes) when that target is on or after the add tile, or
    // when `source` is no channel tile. Otherwise reorders the tiles, tells the delegate
    // moveItem(channel, target) and answers true; the tile view models and `refresh` wait for
    // the stored list to come back.
    bool moveChannel(platform::IndexPath source, platform::IndexPath proposed);

    // An action tile switches edit mode off first, then is opened; a channel tile is edited
    // in edit mode and opened otherwise. Without a delegate only the switch happens.
    void didSelect(const ChannelCollectionViewItem& item) override;
    // Passed on unchanged to the delegate's editItem() / deleteItem().
    void didRequestEdit(const ChannelCollectionViewItem& item) override;
    void didRequestDelete(const ChannelCollectionViewItem& item) override;

private:
    QList<ChannelCollectionViewItem> m_selectorChannels;
    QList<std::shared_ptr<TileViewModel>> m_channelCollecionViewModels;
    platform::Property<ChannelSelectorState> m_channelSelectorState{ChannelSelectorState::empty};
    platform::WeakReference<ChannelSelectorViewModelDelegate> m_delegate;
    platform::Property<EditMode> m_editMode;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
