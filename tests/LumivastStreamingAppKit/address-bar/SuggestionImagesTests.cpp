#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace lumivast;

namespace {

Channel savedChannel(const QString& name, std::optional<QByteArray> icon)
{
    return Channel{0, std::move(icon), QUuid::createUuid(), name,
                   ChannelURL::custom(*platform::Url::fromString("https://" + name.toLower() + ".example/"))};
}

std::optional<QImage> rowPicture(const Channel& channel)
{
    return channelIcon(AutoSuggestionChannel::persistedChannel(channel));
}

void madeAhead(const QList<Channel>& channels)
{
    ASSERT_EQ(prepareChannelPictures(channels).wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

// Made ahead on another thread, a picture must be the very one the row would have made itself:
// the icon at the rows' size, else the lettermark of the name.
TEST(SuggestionImages, picturesMadeAheadAreThoseTheRowsShowAndFollowChangesOfTheChannels)
{
    QList<Channel> channels{savedChannel("Alpha", test::pngBytes(QSize(128, 128), Qt::red)),
                            savedChannel("Beta", test::pngBytes(QSize(40, 40), Qt::green)),
                            savedChannel("Gamma", std::nullopt),
                            savedChannel("Delta", QByteArray("no picture at all"))};
    madeAhead(channels);
    for (const Channel& channel : channels) {
        SCOPED_TRACE(channel.name.toStdString());
        EXPECT_TRUE(isChannelPictureMade(channel));
        const std::optional<QImage> shown = rowPicture(channel);
        const std::optional<QImage> ownMaking = channelPicture(channel.iconImage, channel.name, 64);
        ASSERT_TRUE(shown && ownMaking);
        EXPECT_EQ(*shown, *ownMaking);
    }

    // A new icon for a channel is a new picture, made ahead in its turn; the old one goes.
    const Channel before = channels[0];
    channels[0].iconImage = test::pngBytes(QSize(128, 128), Qt::blue);
    madeAhead(channels);
    EXPECT_TRUE(isChannelPictureMade(channels[0]));
    EXPECT_FALSE(isChannelPictureMade(before));
    const std::optional<QImage> changed = rowPicture(channels[0]);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->pixelColor(changed->rect().center()), QColor(Qt::blue));
}

// Only the first channels listed are made ahead: a long list must not hold a picture of each.
TEST(SuggestionImages, onlyTheFirstChannelsListedAreMadeAhead)
{
    const QByteArray icon = test::pngBytes(QSize(32, 32), Qt::darkCyan);
    QList<Channel> channels;
    for (int i = 0; i < 300; ++i)
        channels.append(savedChannel(QStringLiteral("Channel%1").arg(i), icon));
    madeAhead(channels);
    EXPECT_TRUE(isChannelPictureMade(channels.first()));
    EXPECT_TRUE(isChannelPictureMade(channels[127]));
    EXPECT_FALSE(isChannelPictureMade(channels[128]));
    EXPECT_FALSE(isChannelPictureMade(channels.last()));
    // Shown all the same, made on the spot.
    EXPECT_EQ(rowPicture(channels.last()), channelPicture(icon, channels.last().name, 64));
}

} // namespace
