/*
 * Checks the provider of ready-made channels: its two channel lists, the asset names it asks for,
 * and the plain and coloured icons it returns. Images come through a lookup function handed to the
 * provider, so most tests pass a fake that paints one colour per name and logs the requests; an
 * expected icon can then be worked out from its name. The tests at the end use the default lookup,
 * to check the packaged pictures themselves. Plain icons up to a certain place in the icon list
 * are turned white, and a missing asset leaves a channel without an icon but drops the picture
 * from the image lists.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"

#include "../core/persistence/PersistenceTestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

using namespace lumivast;
using persistence_test::halfTransparentImage;
using persistence_test::isWhiteHalfTransparentIcon;
using persistence_test::namesOf;
using persistence_test::indexesOf;
using ChannelIcon = DefaultChannelProvider::ChannelIcon;

namespace {

// A package of coloured squares, one colour per asset name, that records what was asked and
// can lack some names.
struct FakeAssets {
    // Copied into each source when it is made, so names have to be added before source() is
    // called.
    QStringList missing;
    // Held by shared pointer so that a source and this object write to and read from the same log,
    // and so that a source made from a temporary still has a log to write to.
    std::shared_ptr<QStringList> asked = std::make_shared<QStringList>();

    // The fixed seed gives a name the same colour each time, so a test can work out the expected
    // colour without keeping the image.
    static QColor colorOf(const QString& name) { return QColor::fromRgb(0xFF000000 | (qHash(name, 7) & 0xFFFFFF)); }

    DefaultChannelProvider::ImageSource source() const
    {
        return [missing = missing, asked = asked](const QString& name) -> std::optional<QImage> {
            // Logged before the check for missing names, so a failed lookup shows up in the log as
            // well.
            asked->append(name);
            if (missing.contains(name))
                return std::nullopt;
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(colorOf(name));
            return image;
        };
    }
};

// A channel without a key gives an empty string, which keeps the positions in line with the
// channels.
QStringList keysOf(const QList<Channel>& channels)
{
    QStringList keys;
    for (const Channel& channel : channels)
        keys << channel.channelURL.key().value_or("");
    return keys;
}

QList<QUuid> idsOf(const QList<Channel>& channels)
{
    QList<QUuid> ids;
    for (const Channel& channel : channels)
        ids << channel.id;
    return ids;
}

// The squares have a single colour, so one pixel stands for the whole image.
QColor colorOfImage(const QImage& image)
{
    return image.pixelColor(1, 1);
}

TEST(DefaultChannelProvider, listsItsChannelsInTheirOwnOrder)
{
    const DefaultChannelProvider provider(FakeAssets().source());

    EXPECT_EQ(namesOf(provider.defaultChannels()),
              QStringList({"Netflix", "YouTube", "Amazon", "Disney+", "Hulu", "HBO Max", "Showtime", "Twitch"}));
    // The list order is not the index order: Hulu has 5 and comes before HBO Max with 4, and
    // Showtime has 8 and comes before Twitch with 6. Index 7 is missing here because it belongs to
    // AnyTime in the other list.
    EXPECT_EQ(indexesOf(provider.defaultChannels()), QList<int>({0, 1, 2, 3, 5, 4, 8, 6}));
    EXPECT_EQ(keysOf(provider.defaultChannels()),
              QStringList({"NETFLIX_URL", "YOUTUBE_URL", "AMAZON_URL", "DISNEYPLUS_URL", "HULU_URL", "HBOMAX_URL",
                           "SHOWTIME_URL", "TWITCHTV_URL"}));

    EXPECT_EQ(namesOf(provider.reviewChannels()), QStringList({"Netflix", "YouTube", "Hulu", "AnyTime"}));
    EXPECT_EQ(indexesOf(provider.reviewChannels()), QList<int>({0, 1, 5, 7}));
    EXPECT_EQ(provider.reviewChannels()[3].channelURL, ChannelURL::defaultURL("SHOWTIMEANYTIME_URL"));

    // The shared entries are the very same values.
    EXPECT_EQ(provider.reviewChannels()[0], provider.defaultChannels()[0]);
    EXPECT_EQ(provider.reviewChannels()[1], provider.defaultChannels()[1]);
    // Hulu is third in one list and fifth in the other, hence the differing positions.
    EXPECT_EQ(provider.reviewChannels()[2], provider.defaultChannels()[4]);
}

TEST(DefaultChannelProvider, everyProviderDrawsFreshIdentifiers)
{
    const DefaultChannelProvider first(FakeAssets().source());
    const DefaultChannelProvider second(FakeAssets().source());

    // A set, so an identifier found in both lists of a provider counts once: 8 + 4 entries less 3
    // shared ones is 9.
    QSet<QUuid> ids;
    for (const DefaultChannelProvider* provider : {&first, &second})
        for (const QList<Channel>* list : {&provider->defaultChannels(), &provider->reviewChannels()})
            for (const QUuid& id : idsOf(*list))
                ids.insert(id);
    // Nine per provider; the shared entries counted once.
    EXPECT_EQ(ids.size(), 18);
    // A null identifier would mean that a channel was left without one.
    EXPECT_FALSE(ids.contains(QUuid()));

    EXPECT_EQ(namesOf(first.defaultChannels()), namesOf(second.defaultChannels()));
    EXPECT_EQ(keysOf(first.reviewChannels()), keysOf(second.reviewChannels()));
    EXPECT_EQ(indexesOf(first.defaultChannels()), indexesOf(second.defaultChannels()));
}

TEST(DefaultChannelProvider, storesEachChannelIconWhitenedAndNoneWhenTheAssetIsMissing)
{
    FakeAssets assets;
    assets.missing = {"hulu"};
    // Returns the same half-transparent picture for each name found, so the check can tell that
    // whitening changes the colour and keeps the transparency.
    const DefaultChannelProvider provider([&](const QString& name) -> std::optional<QImage> {
        if (assets.missing.contains(name))
            return std::nullopt;
        return halfTransparentImage();
    });

    for (const Channel& channel : provider.defaultChannels()) {
        SCOPED_TRACE(channel.name.toStdString());
        if (channel.name == "Hulu")
            EXPECT_FALSE(channel.iconImage) << "still listed, without an icon";
        else
            EXPECT_TRUE(isWhiteHalfTransparentIcon(channel.iconImage));
    }
    // The same channel in the other list also has to lack its icon.
    EXPECT_FALSE(provider.reviewChannels()[2].iconImage);
}

TEST(DefaultChannelProvider, asksForTheAssetNamesExactly)
{
    FakeAssets assets;
    const DefaultChannelProvider provider(assets.source());
    // Nothing but the constructor has run, so the channel icons are looked up while the provider
    // is built. There are nine requests for twelve list entries, as the three shared channels are
    // looked up once. The request order is not the list order: HBOmax comes before hulu.
    EXPECT_EQ(*assets.asked, QStringList({"netflix", "youtube", "amazon", "disneyPlus", "HBOmax", "hulu", "twitch", "anytime",
                                          "showtime"}));

    struct Case {
        ChannelIcon icon;
        const char* asset;
    };
    const Case cases[] = {
        {ChannelIcon::amazonPrime, "amazon"},
        {ChannelIcon::hboMax, "HBOmax"},   {ChannelIcon::tubiTv, "tubi"}, {ChannelIcon::paramountPlus, "paramountPlus"},
        {ChannelIcon::crackle, "crackle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        // Drops the requests made by the constructor or by the previous row, leaving just the two
        // below.
        assets.asked->clear();
        // The returned images are ignored; what counts is the name asked for, plain first and then
        // with "_color" added.
        provider.image(c.icon);
        provider.colorImage(c.icon);
        EXPECT_EQ(*assets.asked, QStringList({c.asset, QString(c.asset) + "_color"}));
    }
    // The program's plain icon is drawn, not looked up.
    assets.asked->clear();
    provider.image(ChannelIcon::lumivastStreaming);
    provider.colorImage(ChannelIcon::lumivastStreaming);
    // One request for two calls: the plain icon was made without the lookup.
    EXPECT_EQ(*assets.asked, QStringList({"lumivastStreaming_color"}));
}

TEST(DefaultChannelProvider, whitensThePlainIconsBeforeEspnAndNeverTheColourOnes)
{
    const FakeAssets assets;
    const DefaultChannelProvider provider(assets.source());
    const auto& icons = DefaultChannelProvider::allChannelIcons();
    // Fatal on a mismatch, since front() and back() need a list that is not empty and the limit
    // below relies on the positions.
    ASSERT_EQ(icons.size(), 27u);
    EXPECT_EQ(icons.front(), ChannelIcon::lumivastStreaming);
    EXPECT_EQ(icons.back(), ChannelIcon::crackle);

    for (size_t i = 0; i < icons.size(); ++i) {
        const QString asset = DefaultChannelProvider::assetName(icons[i]);
        SCOPED_TRACE(asset.toStdString());
        const QColor stored = FakeAssets::colorOf(asset);
        // Positions 0 to 20 are turned white, which is 21 icons; from position 21 on the plain
        // icon keeps the colour of its asset. Adding or moving an icon before that limit changes
        // this number.
        const bool whitened = i <= 20;
        if (icons[i] == ChannelIcon::lumivastStreaming) {
            // The first icon is drawn by the provider, so there is no asset colour to compare it
            // with.
            EXPECT_EQ(provider.image(icons[i]), DefaultChannelProvider::defaultIcon());
        } else {
            EXPECT_EQ(colorOfImage(provider.image(icons[i]).value()), whitened ? QColor(Qt::white) : stored);
        }
        EXPECT_EQ(colorOfImage(provider.colorImage(icons[i]).value()), FakeAssets::colorOf(asset + "_color"));
    }
    EXPECT_EQ(DefaultChannelProvider::assetName(ChannelIcon::espn), "espn");
    EXPECT_EQ(DefaultChannelProvider::assetName(ChannelIcon::fuboTv), "fuboTv");
}

TEST(DefaultChannelProvider, imageListsLeaveOutMissingAssetsAndKeepTheCaseOrder)
{
    FakeAssets assets;
    // Two plain names and two coloured ones, so each list loses two of its 27 pictures. A plain
    // picture and its coloured partner are dropped independently of each other.
    assets.missing = {"hbo", "crackle_color", "discoveryPlus", "netflix_color"};
    const DefaultChannelProvider provider(assets.source());

    const QList<QImage> plain = provider.iconImages();
    const QList<QImage> color = provider.colorIconImages();
    ASSERT_EQ(plain.size(), 25);
    ASSERT_EQ(color.size(), 25);

    QStringList plainExpected;
    QStringList colorExpected;
    // Builds the expected names in icon order, skipping the missing ones. The drawn first icon
    // keeps its name in the plain list, although no asset is looked up for it, so that positions
    // match those of the images.
    for (const ChannelIcon icon : DefaultChannelProvider::allChannelIcons()) {
        if (!assets.missing.contains(DefaultChannelProvider::assetName(icon)))
            plainExpected << DefaultChannelProvider::assetName(icon);
        if (!assets.missing.contains(DefaultChannelProvider::colorAssetName(icon)))
            colorExpected << DefaultChannelProvider::colorAssetName(icon);
    }
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        // Without "hbo", the twenty before espn come first, whitened; the rest keep their colour.
        if (i == 0) {
            EXPECT_EQ(plain[i], DefaultChannelProvider::defaultIcon());
        } else {
            // One of the 21 white icons is missing, so the white ones now end at position 19.
            EXPECT_EQ(colorOfImage(plain[i]), i < 20 ? QColor(Qt::white) : FakeAssets::colorOf(plainExpected[i]));
        }
        EXPECT_EQ(colorOfImage(color[i]), FakeAssets::colorOf(colorExpected[i]));
    }
    EXPECT_EQ(colorExpected.first(), "lumivastStreaming_color");
    // With netflix_color missing, the next picture moves up into its place, with no gap left
    // behind.
    EXPECT_EQ(colorExpected[1], "youtube_color");
}

// The package's picture of the program is an opaque tile: whitened, every pixel inside its
// rounded corners would be white, and the picker and the editor showed a blank square.
TEST(DefaultChannelProvider, theDefaultIconIsWhiteLettersTheTileShowsThrough)
{
    // Counts the pixels that are more than half opaque and divides by the area: 4 such pixels in a
    // 4 by 4 image give 0.25. The conversion to double comes before the division, which would
    // otherwise round down to 0.
    const auto opaqueShare = [](const QImage& image) {
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                opaque += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        }
        return double(opaque) / (image.width() * image.height());
    };
    // Made without a lookup of its own, so the packaged images are used.
    const DefaultChannelProvider provider;
    const std::optional<QImage> icon = provider.image(ChannelIcon::lumivastStreaming);
    ASSERT_TRUE(icon);
    EXPECT_EQ(provider.iconImages().first(), *icon) << "the picker's first white icon";
    EXPECT_EQ(DefaultChannelProvider::defaultIcon(), *icon) << "the editor's icon before anything is typed";

    const double share = opaqueShare(*icon);
    EXPECT_GT(share, 0.03) << "the letters are there";
    // A whitened full tile would come out close to 1, so the upper limit is what catches the blank
    // square.
    EXPECT_LT(share, 0.40) << "and the tile shows around them";
    for (int y = 0; y < icon->height(); ++y) {
        for (int x = 0; x < icon->width(); ++x) {
            const QColor pixel = icon->pixelColor(x, y);
            // Smoothed edges are partly transparent and are not compared.
            if (pixel.alpha() == 255) {
                ASSERT_EQ(pixel, QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

TEST(DefaultChannelProvider, thePackagedLookupGivesEveryIconAndEveryChannelAnIcon)
{
    const DefaultChannelProvider provider;
    // The image lists drop what they cannot find, so a full count of 27 shows that no packaged
    // asset is missing.
    EXPECT_EQ(provider.iconImages().size(), 27);
    EXPECT_EQ(provider.colorIconImages().size(), 27);
    for (const Channel& channel : provider.defaultChannels() + provider.reviewChannels()) {
        SCOPED_TRACE(channel.name.toStdString());
        EXPECT_TRUE(channel.iconImage);
        // An absent icon becomes empty bytes, which decode to a null image, so the check fails for
        // that channel and the loop goes on to the next.
        EXPECT_FALSE(QImage::fromData(channel.iconImage.value_or(QByteArray())).isNull());
    }
}

} // namespace
