/*
 * Checks the recolouring functions tinted and grayscaled pixel by pixel, for both QImage and
 * QPixmap. The images come from shape(), which fills one quadrant opaque, one half-transparent and
 * leaves two empty, so a probe in a quadrant tells how that coverage came through. The tests also
 * cover pixel density, which must survive the copy, and null input, for which tinted gives a null
 * image and grayscaled an empty optional.
 */
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"

#include "ControlEvents.h"

#include <QPainter>

#include <gtest/gtest.h>

using lumivast::grayscaled;
using lumivast::tinted;
using lumivast::test::colorNear;

namespace {

// A transparent square with an opaque red disc and a half-transparent blue bar.
QImage shape(int side, qreal pixelRatio = 1.0)
{
    // The size is in device pixels: side 16 at ratio 2 makes 32 x 32. With the ratio set before
    // the painter opens, the fills below are in logical units and cover the same quadrants at
    // either density.
    QImage image(QSize(side, side) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, side / 2.0, side / 2.0), QColor(255, 0, 0));
    painter.fillRect(QRectF(side / 2.0, side / 2.0, side / 2.0, side / 2.0), QColor(0, 0, 255, 128));
    return image;
}

} // namespace

TEST(ImageTint, colorsEveryVisiblePixelAndKeepsCoverage)
{
    const QImage source = shape(16);
    const QImage copy = tinted(source, QColor(255, 255, 255));
    ASSERT_EQ(copy.size(), source.size());

    // One probe for each kind of coverage: opaque, half-transparent and empty. The colour is
    // replaced while the alpha stays 255, 128 and 0.
    EXPECT_TRUE(colorNear(copy.pixelColor(2, 2), QColor(255, 255, 255)));
    EXPECT_TRUE(colorNear(copy.pixelColor(12, 12), QColor(255, 255, 255, 128)));
    EXPECT_EQ(copy.pixelColor(12, 2).alpha(), 0);
    // The source is untouched.
    EXPECT_TRUE(colorNear(source.pixelColor(2, 2), QColor(255, 0, 0)));

    // Tinting a tinted copy again keeps the shape.
    const QImage again = tinted(tinted(copy, QColor(170, 170, 170)), QColor(255, 255, 255));
    // One point in each quadrant, so a change of alpha shows wherever it happens. The trace number
    // packs the point: (2, 12) reads as 212.
    for (const QPoint at : {QPoint(2, 2), QPoint(12, 12), QPoint(12, 2), QPoint(2, 12)}) {
        SCOPED_TRACE(at.x() * 100 + at.y());
        EXPECT_EQ(again.pixelColor(at).alpha(), copy.pixelColor(at).alpha());
    }

    EXPECT_TRUE(tinted(QImage(), Qt::white).isNull());
    EXPECT_TRUE(tinted(QPixmap(), Qt::white).isNull());
}

TEST(ImageTint, keepsThePixelDensityOfAPixmap)
{
    const QPixmap source = QPixmap::fromImage(shape(16, 2.0));
    const QPixmap copy = tinted(source, QColor(0, 255, 0));
    EXPECT_EQ(copy.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_EQ(copy.size(), QSize(32, 32));
    // pixelColor counts device pixels, so 31 is the last column of the 32 px copy and lies in the
    // empty top right quadrant.
    EXPECT_TRUE(colorNear(copy.toImage().pixelColor(31, 0).toRgb(), QColor(0, 0, 0, 0)));
    EXPECT_TRUE(colorNear(copy.toImage().pixelColor(2, 2), QColor(0, 255, 0)));
}

TEST(ImageGrayscale, makesGreyPixelsOfTheSameSizeAndTransparency)
{
    const QImage source = shape(64, 2.0);
    const std::optional<QImage> grey = grayscaled(source);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->deviceIndependentSize(), QSizeF(64, 64));
    EXPECT_EQ(grey->size(), QSize(128, 128));

    // Equal channels are what makes a pixel grey. The probes are device pixels of a 128 px image:
    // (4, 4) is in the opaque quadrant, (120, 4) in an empty one and (120, 120) in the
    // half-transparent one, where 2 steps of rounding are allowed.
    const QColor red = grey->pixelColor(4, 4);
    EXPECT_EQ(red.red(), red.green());
    EXPECT_EQ(red.green(), red.blue());
    EXPECT_EQ(red.alpha(), 255);
    EXPECT_EQ(grey->pixelColor(120, 4).alpha(), 0);
    EXPECT_NEAR(grey->pixelColor(120, 120).alpha(), 128, 2);

    // Black and white stay; a middle grey turns to the 0.7 tone.
    QImage tones(3, 1, QImage::Format_ARGB32);
    tones.setPixelColor(0, 0, QColor(0, 0, 0));
    tones.setPixelColor(1, 0, QColor(255, 255, 255));
    tones.setPixelColor(2, 0, QColor(128, 128, 128));
    const std::optional<QImage> mapped = grayscaled(tones);
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(colorNear(mapped->pixelColor(0, 0), QColor(0, 0, 0)));
    EXPECT_TRUE(colorNear(mapped->pixelColor(1, 0), QColor(255, 255, 255)));
    // 0.7 of 255 is 178.5, hence 179. An unchanged 128 would fail here, so the tone mapping is
    // tested and not just the loss of colour.
    EXPECT_TRUE(colorNear(mapped->pixelColor(2, 0), QColor(179, 179, 179)));
}

TEST(ImageGrayscale, givesNothingForANullImage)
{
    EXPECT_FALSE(grayscaled(QImage()));
    EXPECT_FALSE(grayscaled(QPixmap()));
    // The counterpart for the pixmap overload: a pixmap with content does give a result, at its
    // own size.
    const std::optional<QPixmap> pixmap = grayscaled(QPixmap::fromImage(shape(8)));
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->size(), QSize(8, 8));
}
