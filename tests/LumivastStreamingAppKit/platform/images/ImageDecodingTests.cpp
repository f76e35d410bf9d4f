/*
 * Feeds byte arrays to decodeImage() and checks which ones give a picture, at what size, and which
 * are refused with an empty optional. The origin passed along selects the accepted formats, while
 * the rules on SVG content and on size caps are checked to be the same for both origins. Refused
 * and accepted inputs come in pairs where possible, such as a reference to a file against a
 * reference to a fragment, or one byte over a cap against exactly at it. The cases sit in tables,
 * and SCOPED_TRACE names the row that failed.
 */
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using lumivast::platform::decodeImage;
using lumivast::platform::ImageOrigin;
using lumivast::platform::kLargestDecodedSide;
using lumivast::platform::kLargestImageFileBytes;
using lumivast::platform::kLargestImagePixelCount;
using lumivast::platform::kLargestImageSide;
using namespace lumivast::test;

namespace {

// Tests that loop over this array require the same rule for both origins. A new origin has to be
// added here and in nameOf() to be covered.
constexpr ImageOrigin kOrigins[] = {ImageOrigin::network, ImageOrigin::channelStore};

const char* nameOf(ImageOrigin origin)
{
    return origin == ImageOrigin::network ? "network" : "channel store";
}

// One red pixel: Qt reads GIF but cannot write it.
const QByteArray kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                         ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                         35);

} // namespace

TEST(ImageDecoding, decodesWithinTheBoundKeepingTheAspectRatio)
{
    struct Case {
        const char* name;
        QSize picture;
        std::optional<QSize> bound;
        QSize expected;
    };
    // The smaller of the two side ratios applies to both sides. For 400 x 200 in 250 x 300 these
    // are 0.625 and 1.5, which gives 250 x 125. Without a bound the largest decoded side still
    // holds: a width of twice that limit is halved, and so the height goes from 10 to 5.
    const Case cases[] = {
        {"unbounded small", {40, 20}, std::nullopt, {40, 20}},
        {"scaled into a square", {400, 200}, QSize(100, 100), {100, 50}},
        {"scaled into a tall box", {400, 200}, QSize(250, 300), {250, 125}},
        {"never scaled up", {20, 20}, QSize(100, 100), {20, 20}},
        {"larger than any screen", {kLargestDecodedSide * 2, 10}, std::nullopt, {kLargestDecodedSide, 5}},
        // A bound with no area is no bound.
        {"empty bound", {30, 30}, QSize(0, 0), {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = decodeImage(pngBytes(c.picture), ImageOrigin::network, c.bound);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.expected);
    }
}

TEST(ImageDecoding, bytesThatAreNoImageGiveNothing)
{
    // Half of the file still has a valid signature and header, so the failure has to be noticed in
    // the picture data. The first 8 bytes are the PNG signature alone, without even a size.
    const QByteArray png = pngBytes({16, 16});
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"html", "<html><body>Not found</body></html>"},
        {"truncated", png.left(png.size() / 2)},
        {"header only", png.left(8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeImage(c.bytes, ImageOrigin::network));
    }
}

TEST(ImageDecoding, aHeaderClaimingAHugePictureNeitherCrashesNorFillsMemory)
{
    // At 4 bytes a pixel these sides would need about 3.6 GB and 17 GB if the header were
    // believed.
    for (int side : {30000, 65535}) {
        SCOPED_TRACE(side);
        const std::optional<QImage> image = decodeImage(pngClaimingSide(side), ImageOrigin::network);
        // Either outcome is accepted: a refusal, or a picture that stays within the decoded side
        // limit.
        if (image) {
            EXPECT_LE(image->width(), kLargestDecodedSide);
            EXPECT_LE(image->height(), kLargestDecodedSide);
        }
    }
}

TEST(ImageDecoding, picksThePictureOfAnIconFileThatSuitsThePreferredSide)
{
    const QByteArray ico = icoBytes({{16, 16}, {32, 32}, {64, 64}});
    ASSERT_FALSE(ico.isEmpty());
    // The smallest picture that reaches the preferred side wins. For 20 the 16 is too small, so 32
    // is taken rather than 64.
    const struct {
        std::optional<int> preferred;
        int expectedSide;
    } cases[] = {
        {std::nullopt, 16}, // the file's first picture
        {20, 32},
        {32, 32},
        {16, 16},
        {200, 64}, // none reaches it: the largest
    };
    for (const auto& c : cases) {
        // The row without a preference shows as -1 in a failure message.
        SCOPED_TRACE(c.preferred.value_or(-1));
        const std::optional<QImage> image = decodeImage(ico, ImageOrigin::network, std::nullopt, c.preferred);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.expectedSide);
    }
}

TEST(ImageDecoding, anSvgNamingAFileOfThisMachineNeverShowsIt)
{
    const LocalPicture local;
    const QByteArray svg = local.svgDrawingIt();
    // Qt's own reader draws the file into the picture: the fixture is the real threat.
    ASSERT_TRUE(showsColour(QImage::fromData(svg), LocalPicture::colour()));
    for (const ImageOrigin origin : kOrigins) {
        SCOPED_TRACE(nameOf(origin));
        // The whole document is refused; a picture with just the foreign part left out would fail
        // here too.
        EXPECT_FALSE(decodeImage(svg, origin));
    }
}

TEST(ImageDecoding, refusesSvgThatReachesBeyondItselfAndPicturesOverTheCaps)
{
    const LocalPicture local;
    const QByteArray path = local.path().toUtf8();
    // These attributes give each shape a drawable size, so that a row is not refused merely for
    // having nothing to draw. Rows whose text contains a parenthesis followed by a quote use the
    // raw string delimiter x, since a plain raw string would end there.
    const QByteArray square = R"(width="16" height="16")";
    // Builds an SVG whose only content is an image element pointing at the given reference, using
    // the older xlink:href spelling. Rows for plain href or another prefix write the element out
    // themselves.
    const auto image = [&](const QByteArray& reference) {
        return svgDocument(R"(<image xlink:href=")" + reference + R"(" )" + square + "/>");
    };
    QByteArray overTheByteCap = pngBytes({16, 16});
    // Pads a valid PNG with zeros to exactly one byte over the cap. Data after the end of a PNG
    // does not spoil it, as the test of the caps below shows, so the length is the only ground for
    // refusal.
    overTheByteCap.append(QByteArray(kLargestImageFileBytes + 1 - overTheByteCap.size(), '\0'));

    // Several rows hide the same url() from a plain text search: by character data, by a comment
    // in the middle of the word, or by the CSS escape \72, which is the letter r. In the size rows
    // one limit is broken at a time where possible: a picture one pixel high breaks only the side
    // cap, and 5001 x 5000 is 25,005,000 pixels, 5,000 more than allowed.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"href to an absolute path", svgDocument(R"(<image href=")" + path + R"(" )" + square + "/>")},
        {"xlink:href to an absolute path", image(path)},
        {"xlink:href to a file: address", image("file://" + path)},
        {"href to a resource", svgDocument(R"(<image href="qrc:/bundle/images/add.png" )" + square + "/>")},
        {"xlink:href to a resource path", image(":/bundle/images/add.png")},
        {"xlink:href to a relative path", image("picture.png")},
        {"xlink:href to a web address", image("http://127.0.0.1:9/picture.png")},
        {"another namespace prefix", svgDocument(R"(<image xmlns:l="http://www.w3.org/1999/xlink" l:href=")" + path + R"(" )" +
                                                 square + "/>")},
        {"data: image holding an svg", image("data:image/svg+xml;base64," + local.svgDrawingIt().toBase64())},
        // Its bytes are only said to be PNG.
        {"data: image said to be png", image("data:image/png;base64," + pngBytes({16, 16}).toBase64())},
        {"use of another document", svgDocument(R"(<use xlink:href="shapes.svg#shape"/>)")},
        {"url(file:) in a style attribute", svgDocument("<rect " + square + R"x( style="fill:url(file://)x" + path + R"x()"/>)x")},
        {"quoted url in a presentation attribute", svgDocument("<rect " + square + R"x( fill="url(')x" + path + R"x(')"/>)x")},
        {"url in a style element", svgDocument("<style>rect{fill:url(" + path + ")}</style><rect " + square + "/>")},
        {"url in a style element's character data",
         svgDocument("<style><![CDATA[rect{fill:url(" + path + ")}]]></style><rect " + square + "/>")},
        {"url split by a comment in a style element",
         svgDocument("<style>rect{fill:ur<!-- -->l(" + path + ")}</style><rect " + square + "/>")},
        {"escaped url in a style element", svgDocument(R"(<style>rect{fill:u\72l()" + path + ")}</style><rect " + square + "/>")},
        {"style sheet import", svgDocument("<style>@import 'theme.css';</style><rect " + square + "/>")},
        {"entity declaration", R"(<!DOCTYPE svg [<!ENTITY picture ")" + path + R"(">]>)" + image("&picture;")},
        {"document type with an internal subset", R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "svg11.dtd" [<!ATTLIST svg x CDATA "1">]>)" +
                                                       svgDocument("<rect " + square + "/>")},
        {"style sheet instruction", R"(<?xml-stylesheet href="theme.css"?>)" + svgDocument("<rect " + square + "/>")},
        {"no well-formed document", svgDocument("<rect " + square + ">")},
        {"compressed svg", gzipped(local.svgDrawingIt())},
        {"svg declaring a huge picture", svgDocument("<rect " + square + "/>", kLargestImageSide + 1)},
        {"png with a side over the cap", monochromePngBytes({kLargestImageSide + 1, 1})},
        {"png with more pixels than the cap", monochromePngBytes({5001, 5000})},
        {"png header claiming a huge picture", pngClaimingSide(20000)},
        {"bytes over the byte cap", overTheByteCap},
    };
    for (const auto& c : cases) {
        // Pictures from the channel store get no exemption from these refusals.
        for (const ImageOrigin origin : kOrigins) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(origin));
            EXPECT_FALSE(decodeImage(c.bytes, origin));
        }
    }
}

TEST(ImageDecoding, svgThatDrawsFromItselfAloneDecodes)
{
    const QByteArray square = R"(width="16" height="16")";
    // Both stops have the same blue, so the gradient is one flat colour and the pixel check below
    // can be exact.
    const QByteArray gradient = R"(<defs><linearGradient id="g"><stop offset="0" stop-color="#0000ff"/>)"
                                R"(<stop offset="1" stop-color="#0000ff"/></linearGradient></defs>)";
    // These are the permitted counterparts of the refused rows above: url() and use may point at a
    // fragment of the same document, and a document type may name an outside DTD as long as it has
    // no internal subset. Rejecting too much would fail here.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain shape", svgDocument("<rect " + square + R"( fill="#0000ff"/>)")},
        {"xml declaration and comments", R"(<?xml version="1.0" encoding="UTF-8"?><!-- drawn by hand -->)" +
                                              svgDocument("<rect " + square + R"( fill="#0000ff"/>)")},
        {"gradient by fragment", svgDocument(gradient + "<rect " + square + R"x( fill="url(#g)"/>)x")},
        {"gradient by fragment in style", svgDocument(gradient + "<rect " + square + R"x( style="fill:url(#g)"/>)x")},
        {"style element by fragment", svgDocument(gradient + "<style>rect{fill:url(#g)}</style><rect " + square + "/>")},
        {"the SVG 1.1 document type", R"(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)" +
                                           svgDocument("<rect " + square + R"( fill="#0000ff"/>)")},
        {"use of a fragment", svgDocument(R"(<defs><rect id="r" )" + square + R"( fill="#0000ff"/></defs><use xlink:href="#r"/>)")},
    };
    for (const auto& c : cases) {
        for (const ImageOrigin origin : kOrigins) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(origin));
            const std::optional<QImage> image = decodeImage(c.bytes, origin);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), QSize(16, 16));
            // Checking a pixel in the middle shows that the shape was really drawn; the size alone
            // would also fit a blank picture.
            EXPECT_EQ(image->pixelColor(8, 8), QColor(Qt::blue));
        }
    }
}

TEST(ImageDecoding, rasterFormatsByOrigin)
{
    const QImage picture = solidImage({16, 16}, Qt::red);
    // The two flags state whether the format decodes from each origin. TIFF is the one row where
    // they differ.
    const struct {
        const char* format;
        QByteArray bytes;
        bool fromTheNetwork;
        bool fromTheChannelStore;
    } cases[] = {
        {"png", encoded(picture, "png"), true, true},
        {"jpeg", encoded(picture, "jpeg"), true, true},
        {"gif", kRedGif, true, true},
        {"webp", encoded(picture, "webp"), true, true},
        {"bmp", encoded(picture, "bmp"), true, true},
        {"ico", encoded(picture, "ico"), true, true},
        {"cur", encoded(picture, "cur"), true, true},
        // What the program writes channel icons as.
        {"tiff", encoded(picture, "tiff"), false, true},
        {"xpm", encoded(picture, "xpm"), false, false},
        {"ppm", encoded(picture, "ppm"), false, false},
        {"icns", encoded(picture, "icns"), false, false},
        {"wbmp", encoded(picture, "wbmp"), false, false},
    };
    for (const auto& c : cases) {
        // If a format could not be written, its bytes would be empty and refused for that reason,
        // so a row that expects a refusal would pass without testing anything.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.format;
        for (const ImageOrigin origin : kOrigins) {
            SCOPED_TRACE(std::string(c.format) + ", " + nameOf(origin));
            const std::optional<QImage> image = decodeImage(c.bytes, origin);
            EXPECT_EQ(image.has_value(), origin == ImageOrigin::network ? c.fromTheNetwork : c.fromTheChannelStore);
            if (image) {
                EXPECT_EQ(image->width(), QString(c.format) == "gif" ? 1 : 16);
            }
        }
    }
}

TEST(ImageDecoding, picturesUpToTheCapsDecodeScaledIntoTheBound)
{
    // Zeros fill a small PNG up to exactly the byte cap, the last length that is accepted.
    const QByteArray atTheByteCap = monochromePngBytes({16, 16}).leftJustified(kLargestImageFileBytes, '\0');
    // The bound of 64 x 64 keeps the results small. The square of 5000 fills it, while the 16 x 16
    // picture keeps its size because nothing is scaled up.
    const struct {
        const char* name;
        QByteArray bytes;
        QSize expected; // within 64 x 64
    } cases[] = {
        {"the longest side", monochromePngBytes({kLargestImageSide, 1024}), {64, 4}},
        {"the most pixels", monochromePngBytes({5000, 5000}), {64, 64}},
        {"the most bytes", atTheByteCap, {16, 16}},
    };
    // Ties the literal 5000 x 5000 above to the constant. If the cap changes, the test stops here
    // instead of quietly no longer testing the limit.
    ASSERT_EQ(kLargestImagePixelCount, 5000 * 5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = decodeImage(c.bytes, ImageOrigin::network, QSize(64, 64));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.expected);
    }
}
