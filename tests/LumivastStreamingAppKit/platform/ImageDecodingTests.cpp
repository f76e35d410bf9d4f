/*
 * Exercises the image decoder with generated PNG and ICO bytes: scaling to a bound, refusing bytes
 * that are no complete picture, coping with huge claimed sizes and picking one picture of an icon
 * file. The decoder answers with an optional, so a test makes sure there is a picture before it
 * reads the size.
 */
#include "LumivastStreamingAppKit/platform/ImageDecoding.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

using lumivast::platform::decodeImage;
using lumivast::platform::kLargestDecodedSide;
using namespace lumivast::test;

TEST(ImageDecoding, decodesWithinTheBoundKeepingTheAspectRatio)
{
    struct Case {
        const char* name;
        QSize picture;
        std::optional<QSize> bound;
        QSize expected;
    };
    // The smaller of the two scale factors wins: 400x200 in a 250x300 box could shrink to 0.625 by
    // width or grow to 1.5 by height, so it becomes 250x125.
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
        const std::optional<QImage> image = decodeImage(pngBytes(c.picture), c.bound);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.expected);
    }
}

TEST(ImageDecoding, bytesThatAreNoImageGiveNothing)
{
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
        EXPECT_FALSE(decodeImage(c.bytes));
    }
}

TEST(ImageDecoding, aHeaderClaimingAHugePictureNeitherCrashesNorFillsMemory)
{
    // Refusing the bytes and returning a reduced picture both pass. At four bytes a pixel, a
    // square of side 30000 would take about 3.6 GB.
    for (int side : {30000, 65535}) {
        SCOPED_TRACE(side);
        const std::optional<QImage> image = decodeImage(pngClaimingSide(side));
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
    // The smallest picture that reaches the preferred side is taken: 20 passes over 16 and gets
    // 32.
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
        SCOPED_TRACE(c.preferred.value_or(-1));
        const std::optional<QImage> image = decodeImage(ico, std::nullopt, c.preferred);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.expectedSide);
    }
}
