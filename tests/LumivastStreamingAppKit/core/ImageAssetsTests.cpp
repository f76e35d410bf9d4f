/*
 * Checks how ImageAssets turns a name into a picture: a readable file in the package comes first,
 * then a lettermark drawn for a fixed set of channel names and their "_color" forms, and otherwise
 * nothing. Fixture tests work on a temporary package that starts empty, so they control which of
 * the two sources answers. Other tests read the application's own bundle and depend on what is
 * packaged there. Further checks cover initials, colours, sizes, reuse of drawn pictures and the
 * icons given to favourite sites and channels.
 */
#include "LumivastStreamingAppKit/core/ImageAssets.h"

#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"

#include "support/ImageFixtures.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

using namespace lumivast;

namespace {

// An empty package, so that only lettermarks answer; tests add files to it.
class ImageAssetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Named pictures are looked up in this subfolder. It must exist before addFile runs, as
        // QFile creates no folders.
        ASSERT_TRUE(QDir(folder.path()).mkpath("images"));
    }

    // The file is closed when the function returns, so its bytes can then be read. A failed
    // assertion in here leaves only this helper, not the test that called it.
    void addFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath("images/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir folder;
};

// Gives two entries per channel, the plain name and its "_color" form, so 28 channels make 56
// names.
QStringList allChannelAssetNames()
{
    QStringList names;
    for (const QString& name : ImageAssets::channelAssetNames())
        names << name << name + "_color";
    return names;
}

// Counts only fully opaque, pure white pixels. The softened edges of letters are left out, so the
// result is lower than the area they cover.
int whitePixels(const QImage& image)
{
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            count += argb.pixel(x, y) == qRgba(255, 255, 255, 255);
    return count;
}

// The relative luminance of the web's contrast rules.
double luminance(const QColor& color)
{
    // Undoes the sRGB curve of one channel, with the straight part near black handled apart.
    const auto channel = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

TEST(LettermarkInitials, takesTheFirstLettersOfTwoWordsAndKeepsATrailingPlus)
{
    struct Case {
        const char* displayName;
        const char* initials;
    };
    // At most two words count, so "The Roku Channel" gives TR. Letters are raised to capitals,
    // extra spaces are ignored, and a closing plus takes the second place, as in D+. Capitals
    // inside a word start no new one: "fuboTV" gives F.
    const Case cases[] = {
        {"Netflix", "N"},
        {"HBO Max", "HM"},
        {"Disney+", "D+"},
        {"Paramount+", "P+"},
        {"The Roku Channel", "TR"},
        {"At&t Tv Now", "AT"},
        {"Tubi Tv", "TT"},
        {"IMDb Tv", "IT"},
        {"  spaced   out  ", "SO"},
        {"fuboTV", "F"},
        {"Plus +", "P+"}, // the "+" word gives the plus, not a second one
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName);
        EXPECT_EQ(lettermarkInitials(c.displayName), c.initials);
    }
}

TEST_F(ImageAssetsTest, everyChannelAssetNameResolvesToALettermarkOfTheAskedSize)
{
    // The package has no files here, so each picture must be a lettermark.
    const ImageAssets assets{platform::Bundle(folder.path())};
    for (const QString& name : allChannelAssetNames()) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QImage> image = assets.image(name, 64);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), QSize(64, 64));
        // More than 64 of the 4096 pixels have to be pure white, enough to show that letters were
        // really drawn.
        EXPECT_GT(whitePixels(*image), 64) << "the letters are white";
        const QColor corner = image->pixelColor(0, 0);
        // The middle of the top edge, one pixel down, lies away from the rounded corners and above
        // the letters.
        const QColor edge = image->pixelColor(32, 1);
        if (name.endsWith("_color")) {
            // The rounded square: clear in the very corner, the name's colour along the edges.
            EXPECT_EQ(corner.alpha(), 0);
            // chopped(6) takes off "_color", because the colour belongs to the plain channel name.
            EXPECT_EQ(edge.rgb(), ImageAssets::lettermarkColor(name.chopped(6)).rgb());
        } else {
            EXPECT_EQ(corner.alpha(), 0);
            EXPECT_EQ(edge.alpha(), 0) << "the plain drawing is the letters alone";
        }
    }
}

TEST_F(ImageAssetsTest, theChannelAssetNamesAreEverySiteImageOurLogoAndTheSuggestionsOwnNames)
{
    const QStringList names = ImageAssets::channelAssetNames();
    for (const char* name : {"lumivastStreaming", "netflix", "HBOmax", "amazon", "tubi", "disneyPlus", "crackle", "tubiTv"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.contains(name));
    }
    // An exact count, so adding or dropping a channel name means changing it here too.
    EXPECT_EQ(names.size(), 28);
    // A set drops duplicates, so equal sizes mean that each name is listed once.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());

    struct Case {
        const char* name;
        const char* text;
    };
    // The "_color" form has the same letters as the plain one. Names in mixed case are split into
    // words, so lumivastStreaming gives LS.
    const Case cases[] = {{"disneyPlus", "D+"}, {"HBOmax_color", "HM"}, {"tubiTv", "TT"}, {"lumivastStreaming", "LS"}, {"amazon", "A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageAssets::lettermarkText(c.name), c.text);
    }
}

TEST_F(ImageAssetsTest, noOtherNameGetsALettermark)
{
    const ImageAssets assets{platform::Bundle(folder.path())};
    // Near misses: wrong case, a doubled or misspelt suffix, stray spaces, a file ending and a
    // path. Names must match exactly, so "HBOmax" is accepted elsewhere while "hbomax" and
    // "HBOMax" are refused here.
    const char* names[] = {
        "Netflix",        "NETFLIX",     "netflix_Color", "netflix_color_color", "_color", "", "hbomax",
        "HBOMax",         "twitchtv",    "amazonPrime",   "homePage",            "add",    "netflix.png",
        "../netflix",     " netflix",    "netflix ",      "espn_colour",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // With an empty package a picture could only be a lettermark, so none may come back.
        EXPECT_FALSE(assets.image(name));
        EXPECT_FALSE(ImageAssets::isChannelAssetName(name));
        EXPECT_FALSE(ImageAssets::lettermarkText(name));
    }
}

TEST_F(ImageAssetsTest, thePackagesOwnPictureComesFirst)
{
    // The file has a channel's name, so a lettermark would be available too. Its 10 by 6 size and
    // red colour show that the file won.
    addFile("netflix.png", test::pngBytes(QSize(10, 6), Qt::red));
    // "add" is no channel name, so its picture can only come from this file. Being a vector
    // drawing, it is rendered at the asked size of 40, not at the 4 units of its view box.
    addFile("add.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#00f"/></svg>)");
    const ImageAssets assets{platform::Bundle(folder.path())};

    const std::optional<QImage> bitmap = assets.image("netflix", 64);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), QSize(10, 6)) << "a bitmap keeps its own size";
    EXPECT_EQ(bitmap->pixelColor(5, 3), QColor(Qt::red));

    const std::optional<QImage> vector = assets.image("add", 40);
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->size(), QSize(40, 40));
    EXPECT_EQ(vector->pixelColor(20, 20), QColor(Qt::blue));

    // The colour drawing has no file of its own: still a lettermark.
    const std::optional<QImage> color = assets.image("netflix_color", 64);
    ASSERT_TRUE(color);
    // The red file is 10 by 6, so a 64 by 64 result cannot be that file handed out for the colour
    // form.
    EXPECT_EQ(color->size(), QSize(64, 64));
}

TEST_F(ImageAssetsTest, anUnreadablePackageFileFallsBackToTheLettermark)
{
    // The name ends in .png but the bytes do not decode. "hulu" is a channel name, so there is a
    // lettermark to fall back on.
    addFile("hulu.png", "not a picture");
    const ImageAssets assets{platform::Bundle(folder.path())};
    const std::optional<QImage> image = assets.image("hulu", 32);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(32, 32));
}

TEST(ImageAssets, ourLogoStaysTheApplicationsOwnPicture)
{
    // This name also has the lettermark LS, so comparing with the bundle's picture shows that the
    // packaged file is preferred.
    const std::optional<QImage> logo = ImageAssets::main().image("lumivastStreaming");
    const std::optional<QImage> packaged = platform::Bundle::main().image("lumivastStreaming");
    ASSERT_TRUE(logo);
    ASSERT_TRUE(packaged);
    EXPECT_EQ(*logo, *packaged);
}

TEST(ImageAssets, everyImageNameOfThePackagedChannelSuggestionsResolves)
{
    const std::optional<QVariant> properties = platform::Bundle::main().propertyList("AppProperties");
    ASSERT_TRUE(properties);
    const QVariantList suggestions = properties->toMap().value("channelSuggestions").toList();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(suggestions.isEmpty());
    for (const QVariant& suggestion : suggestions) {
        const QString name = suggestion.toMap().value("imageName").toString();
        SCOPED_TRACE(name.toStdString());
        // Either source will do, a packaged file or a lettermark. A suggestion whose name has
        // neither fails here.
        EXPECT_TRUE(ImageAssets::main().image(name));
        EXPECT_TRUE(ImageAssets::main().image(name + "_color"));
    }
}

TEST_F(ImageAssetsTest, aLettermarkIsDrawnOncePerNameAndSize)
{
    const ImageAssets assets{platform::Bundle(folder.path())};
    const QImage first = assets.image("peacock", 48).value();
    // Copies of a QImage that share their pixels have the same cacheKey, so an equal key means the
    // picture was reused and not drawn again.
    EXPECT_EQ(assets.image("peacock", 48)->cacheKey(), first.cacheKey());
    EXPECT_NE(assets.image("peacock_color", 48)->cacheKey(), first.cacheKey());
    // The size is part of what identifies a drawing: after one at 48 pixels, asking for 96 must
    // not return the smaller one.
    EXPECT_EQ(assets.image("peacock", 96)->size(), QSize(96, 96));

    struct Case {
        int pixelSize;
        bool drawn;
    };
    // Sizes from 1 up to and including maximumPixelSize are drawn. Zero, negative and larger sizes
    // give no picture.
    const Case cases[] = {{0, false}, {-4, false}, {1, true}, {ImageAssets::maximumPixelSize, true},
                          {ImageAssets::maximumPixelSize + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelSize);
        EXPECT_EQ(assets.image("peacock", c.pixelSize).has_value(), c.drawn);
    }
}

TEST(ImageAssets, lettermarkColoursAreFixedAndCarryWhiteLetters)
{
    // A hash that changes between runs (Qt's own is seeded per process) would recolour every
    // channel at each start.
    EXPECT_EQ(ImageAssets::lettermarkColor("netflix"), ImageAssets::lettermarkColor(QString("net") + "flix"));
    // Pins one actual value, so a change to the hash or the palette shows up here even if it is
    // stable within a run.
    EXPECT_EQ(ImageAssets::lettermarkColor("netflix").name(), "#00838f");

    QSet<QRgb> used;
    for (const QString& name : ImageAssets::channelAssetNames()) {
        SCOPED_TRACE(name.toStdString());
        // White has luminance 1, so its contrast is 1.05 / (L + 0.05). A ratio of at least 3
        // allows a background luminance of up to 0.30.
        const QColor color = ImageAssets::lettermarkColor(name);
        used.insert(color.rgb());
        EXPECT_EQ(color.alpha(), 255);
        // Large bold letters: the contrast the web asks of large text.
        EXPECT_GE(1.05 / (luminance(color) + 0.05), 3.0) << "white letters must read on " << color.name().toStdString();
    }
    // Channels may share a colour, as long as at least 8 different ones are in use.
    EXPECT_GE(used.size(), 8) << "the channels should not share a handful of colours";
}

TEST(ImageAssets, storedFavouriteSitesGetTheirSitesPicture)
{
    struct Case {
        const char* name;
        SiteIdentifier site;
        bool hasImage;
    };
    // The asset for hbomax is spelled "HBOmax" and names are matched by case, so that site needs a
    // translation and not just its own name. The home page is the one case without a picture.
    const Case cases[] = {
        {"built-in site", SiteIdentifier::peacock, true},
        {"site whose asset is named otherwise", SiteIdentifier::hbomax, true},
        {"custom site", SiteIdentifier::custom(*platform::Url::fromString("https://example.com/")), true},
        {"home page", SiteIdentifier::homePage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bundledSiteImage(c.site).has_value(), c.hasImage);
    }
    // The call passes no size, so the picture has to come in the default one.
    EXPECT_EQ(bundledSiteImage(SiteIdentifier::peacock)->size(), QSize(ImageAssets::defaultPixelSize, ImageAssets::defaultPixelSize));
}

// An imported favourite site at an address of the user's own becomes a channel without an icon,
// so that its tile shows its lettermark as one added by hand does, not a white square.
TEST(ImageAssets, aChannelMadeOfACustomAddressHasNoIconOfItsOwn)
{
    // The test above shows that this function does give a picture for a custom site. The missing
    // icon below is therefore decided by defaultChannelData, not by a failed lookup.
    const SiteImageProvider images = bundledSiteImage;
    const CustomChannelData custom =
        defaultChannelData(SiteIdentifier::custom(*platform::Url::fromString("https://example.com/")),
                           *platform::Url::fromString("https://example.com/"), images);
    EXPECT_FALSE(custom.iconImage.has_value());
    // Without a name from the user, the channel is called after the host of its address.
    EXPECT_EQ(custom.name, QStringLiteral("example.com"));
    const std::optional<CustomChannelData> builtIn = defaultChannelData(SiteIdentifier::peacock, images);
    ASSERT_TRUE(builtIn);
    // The counterpart for a built-in site: with the same image function, the channel does get an
    // icon.
    EXPECT_TRUE(builtIn->iconImage.has_value());
}

// A picture of every lettermark, plain on the tiles' grey and in colour, for a person to look at.
TEST(ImageAssets, savesAPictureOfAllLettermarks)
{
    const QStringList names = ImageAssets::channelAssetNames();
    constexpr int tile = 64;
    constexpr int cell = 76;
    constexpr int labelWidth = 130;
    constexpr int columns = 4;
    constexpr int columnWidth = labelWidth + 2 * cell + 12;
    // Rounds up so that a last, partly filled row has room: 28 names in 4 columns give (28 + 3) /
    // 4 = 7 rows.
    const int rows = int((names.size() + columns - 1) / columns);
    // One column is 130 + 2 * 76 + 12 = 294 pixels wide, so with 7 rows the sheet measures 1176 by
    // 532.
    QImage sheet(columns * columnWidth, rows * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(30, 30, 32));
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(13);
    painter.setFont(font);
    for (int i = 0; i < names.size(); ++i) {
        // Names run down a column before the next one starts. With 7 rows, index 9 lands in column
        // 1, row 2, at left 294 and top 2 * 76 + 6 = 158.
        const int left = (i / rows) * columnWidth;
        const int top = (i % rows) * cell + (cell - tile) / 2;
        painter.setPen(Qt::white);
        painter.drawText(QRect(left + 8, top, labelWidth - 8, tile), Qt::AlignVCenter | Qt::AlignLeft, names[i]);
        const QRect plainTile(left + labelWidth, top, tile, tile);
        // Without this the white pen used for the label would outline the grey tile. The next
        // round sets the white pen again.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(56, 56, 56));
        painter.drawRoundedRect(plainTile, 6, 6);
        const std::optional<QImage> plain = ImageAssets::main().image(names[i], tile);
        const std::optional<QImage> color = ImageAssets::main().image(names[i] + "_color", tile);
        // Both pictures are dereferenced just below, so a missing one has to stop the test here.
        ASSERT_TRUE(plain && color) << names[i].toStdString();
        // Drawing into a rectangle scales the picture to the tile, which matters for packaged
        // bitmaps that keep their own size.
        painter.drawImage(plainTile, *plain);
        painter.drawImage(QRect(left + labelWidth + cell, top, tile, tile), *color);
    }
    // Ends painting before the image is saved, while the painter object itself lives on to the end
    // of the test.
    painter.end();
    const QString path = QDir(test::testArtifactsFolder("channels")).filePath("lettermarks.png");
    // Checks only that the sheet could be written. How the lettermarks look is not tested.
    EXPECT_TRUE(sheet.save(path));
}

} // namespace
