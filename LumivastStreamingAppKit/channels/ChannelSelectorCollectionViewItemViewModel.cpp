/*
 * Works out what a grid tile shows and which command a key stands for, from the item and the
 * shared edit mode given at construction. Each method asks first whether the item is a channel;
 * only then does the action matter, and one other than `add` is treated as "Other". Nothing is
 * kept between calls, so a caller that wants a picture again has to hold on to it.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItemViewModel.h"

#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

namespace lumivast {

ChannelSelectorCollectionViewItemViewModel::ChannelSelectorCollectionViewItemViewModel(
    ChannelCollectionViewItem channel, platform::Property<EditMode> editMode,
    platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate> delegate)
    : m_channel(std::move(channel)), m_delegate(std::move(delegate)), m_editMode(std::move(editMode))
{
}

std::optional<QImage> ChannelSelectorCollectionViewItemViewModel::image(int pixelSize) const
{
    if (const Channel* channel = m_channel.asChannel())
        return channelPicture(channel->iconImage, channel->name, pixelSize);
    const QString asset = m_channel.asAction() == ChannelActionType::add ? QStringLiteral("add") : QStringLiteral("other");
    std::optional<QImage> picture = ImageAssets::main().image(asset, pixelSize);
    // A missing asset stays empty and goes to the caller untinted.
    if (picture)
        picture = tinted(*picture, style::palette::text());
    return picture;
}

QString ChannelSelectorCollectionViewItemViewModel::name() const
{
    if (const Channel* channel = m_channel.asChannel())
        return channel->name;
    return m_channel.asAction() == ChannelActionType::add ? QStringLiteral("Add") : QStringLiteral("Other");
}

QColor ChannelSelectorCollectionViewItemViewModel::backgroundColor() const
{
    if (m_channel.asChannel())
        return style::channelTile::selector().iconFill;
    return m_channel.asAction() == ChannelActionType::add ? style::palette::clear() : style::palette::hoverFill();
}

ChannelTileKeyAction ChannelSelectorCollectionViewItemViewModel::keyAction(int key) const
{
    if (!m_channel.asChannel())
        return ChannelTileKeyAction::none;
    if (key == Qt::Key_F2)
        return ChannelTileKeyAction::edit;
    // The mode is read at the key press, so a change made after the tile was built counts.
    if (key == Qt::Key_Delete && m_editMode.value() == EditMode::on)
        return ChannelTileKeyAction::remove;
    return ChannelTileKeyAction::none;
}

} // namespace lumivast
