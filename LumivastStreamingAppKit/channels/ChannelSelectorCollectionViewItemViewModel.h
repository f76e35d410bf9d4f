#pragma once

#include "LumivastStreamingAppKit/channels/ChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace lumivast {

enum class ChannelSelectorCellHighlightState { highlighted, unHighligted };

// What a key does to a tile that has the grid's keyboard, besides a click (Return, Enter, Space).
enum class ChannelTileKeyAction { none, edit, remove };

// What a tile reports of the user's gestures, with the tile's own item. The grid model that
// made the tile's view model implements it.
class ChannelSelectorCollectionViewItemViewModelDelegate
    : public platform::WeaklyReferenced<ChannelSelectorCollectionViewItemViewModelDelegate> {
public:
    virtual ~ChannelSelectorCollectionViewItemViewModelDelegate() = default;

    // The tile was clicked.
    virtual void didSelect(const ChannelCollectionViewItem& item) = 0;
    // The tile's edit command.
    virtual void didRequestEdit(const ChannelCollectionViewItem& item) = 0;
    // The tile's delete command (its button while the grid is in edit mode).
    virtual void didRequestDelete(const ChannelCollectionViewItem& item) = 0;
};

// The view model of one tile, made by the grid model at every rebuild: a tile bound to it
// shows what it says and reports to its delegate. Nothing changes in it after it is made
// except through the two shared properties. Main thread only.
class ChannelSelectorCollectionViewItemViewModel {
public:
    ChannelSelectorCollectionViewItemViewModel(ChannelCollectionViewItem channel, platform::Property<EditMode> editMode,
                                               platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate> delegate);
    ChannelSelectorCollectionViewItemViewModel(const ChannelSelectorCollectionViewItemViewModel&) = delete;
    ChannelSelectorCollectionViewItemViewModel& operator=(const ChannelSelectorCollectionViewItemViewModel&) = delete;

    const ChannelCollectionViewItem& channel() const { return m_channel; }
    // Empty once the grid model is gone.
    platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate> delegate() const { return m_delegate; }
    // The grid's edit mode: the very property the grid model and every other tile share.
    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    // Made for this tile with `unHighligted`; nothing sends another value into it.
    const platform::Property<ChannelSelectorCellHighlightState>& cellHighlightState() const { return m_cellHighlightState; }

    // Made on each call, never ahead: a rebuild of many tiles decodes nothing.
    // - A channel: channelPicture() of its icon and name.
    // - `add` / `other`: the image asset "add" / "other" drawn at `pixelSize`, tinted white.
    std::optional<QImage> image(int pixelSize = ImageAssets::defaultPixelSize) const;
    // The channel's name; "Add"; "Other".
    QString name() const;
    // A channel: grey 56/255; `add`: clear; `other`: the desktop's dark grey (white 1/3).
    QColor backgroundColor() const;

    // The keys of the tile's action button, for a channel only: F2 edits the channel, as the button
    // does outside edit mode; Delete deletes it in edit mode, as the button does there, and outside
    // edit mode does nothing, so that a stray key costs no channel.
    ChannelTileKeyAction keyAction(int key) const;

private:
    ChannelCollectionViewItem m_channel;
    platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate> m_delegate;
    platform::Property<EditMode> m_editMode;
    platform::Property<ChannelSelectorCellHighlightState> m_cellHighlightState{ChannelSelectorCellHighlightState::unHighligted};
};

} // namespace lumivast
