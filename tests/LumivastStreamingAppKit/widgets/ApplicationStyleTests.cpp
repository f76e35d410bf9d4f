/*
 * Checks the application's widget style: the overflow arrows it draws itself, the standard icons
 * it leaves to the platform's style, and the focus ring that comes and goes with it. Arrows are
 * rendered to images and judged by their pixels, with small helpers that measure where the ink
 * lies, how two pictures differ and what colour they have. Two tests install the style for the
 * whole application and must put the former one back, because later tests in the process share it.
 */
#include "LumivastStreamingAppKit/widgets/ApplicationStyle.h"

#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"

#include "support/TestArtifacts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace lumivast;

namespace {

// Finds the plugins by looking for their folder in the list of files mapped into this process,
// which Linux provides. If the list cannot be read the answer is not empty, so the test relying on
// it skips instead of passing without proof.
QStringList loadedImageFormatPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    return QString::fromUtf8(maps.readAll()).split(u'\n').filter(QStringLiteral("/imageformats/"));
}

// The mean position of the ink along a row (or, turned, a column) of the picture.
double meanInk(const QImage& image, int line, Qt::Orientation along)
{
    double sum = 0;
    int count = 0;
    // The width bounds the walk in both directions, so the picture must be square when read by
    // columns. Ink at 10, 11 and 12 gives 11; a line without ink gives -1.
    for (int at = 0; at < image.width(); ++at) {
        const QRgb pixel = along == Qt::Horizontal ? image.pixel(at, line) : image.pixel(line, at);
        // Leaves out the faint pixels of smoothed edges, which would blur the mean.
        if (qAlpha(pixel) > 64) {
            sum += at;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

// Pixels whose coverage differs by more than a quarter.
int differingPixels(const QImage& one, const QImage& other)
{
    // Both pictures must have the same size, as the second is read at the first one's coordinates.
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += std::abs(qAlpha(one.pixel(x, y)) - qAlpha(other.pixel(x, y))) > 64 ? 1 : 0;
    return differing;
}

// The colour of the first fully covered pixel; none without one.
QColor ink(const QImage& image)
{
    // Partly covered pixels are passed over, because their stored colour can be off by rounding.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                return QColor(image.pixel(x, y));
    return {};
}

} // namespace

TEST(ApplicationStyleTest, aMenuBarTooNarrowForItsMenusShowsItsOverflowArrowWithoutReadingAnImageFile)
{
    if (!loadedImageFormatPlugins().isEmpty())
        GTEST_SKIP() << "an earlier test of this process read an image file";
    // As the program does: the application's style, for every widget made afterwards.
    const QString platformStyle = QApplication::style()->name();
    // The application takes ownership and deletes the style it had, so only that style's name is
    // kept, and a new one is made from it afterwards.
    QApplication::setStyle(new ApplicationStyle);
    // Declared before the window, so it runs after the window is gone.
    const auto restore = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(platformStyle)); });
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    // Eight titles cannot fit in the 240 points given below, which forces the bar to show its
    // overflow button.
    for (const char* title : {"Lumivast Streaming", "File", "Edit", "View", "History", "Channels", "Window", "Help"})
        bar->addMenu(QString::fromLatin1(title));
    window.resize(240, 80);
    window.show();

    EXPECT_TRUE(loadedImageFormatPlugins().isEmpty()) << loadedImageFormatPlugins().join(u'\n').toStdString();
    // The bar makes this button itself and offers no accessor for it, so it is looked up by type
    // among its children.
    const QToolButton* overflow = bar->findChild<QToolButton*>();
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    EXPECT_FALSE(overflow->icon().isNull());
    window.grab().save(QDir(test::testArtifactsFolder("widgets")).filePath("ApplicationStyle-menu-bar-overflow.png"));
}

TEST(ApplicationStyleTest, theOverflowArrowsPointWhereTheHiddenEntriesLie)
{
    ApplicationStyle style;
    const QImage right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(32, 32)).toImage();
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QImage left =
        style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft).pixmap(QSize(32, 32)).toImage();
    const QImage down = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).pixmap(QSize(32, 32)).toImage();

    // A chevron's point lies further its way than its arms: the middle line against one near the top.
    EXPECT_GT(meanInk(right, 16, Qt::Horizontal), meanInk(right, 10, Qt::Horizontal));
    EXPECT_LT(meanInk(left, 16, Qt::Horizontal), meanInk(left, 10, Qt::Horizontal));
    // Read by columns, so the result is a height: column 16 passes through the point, column 10
    // through an arm.
    EXPECT_GT(meanInk(down, 16, Qt::Vertical), meanInk(down, 10, Qt::Vertical));
    // The same two chevrons each time, turned.
    EXPECT_LE(differingPixels(left, right.mirrored(true, false)), 4);
    // A quarter turn clockwise takes the right arrow to the down arrow; four pixels are allowed
    // for differences in edge smoothing.
    EXPECT_LE(differingPixels(down, right.transformed(QTransform().rotate(90))), 4);

    // Without a bar, in the application palette's button text; a disabled one in its disabled text.
    const QImage disabled =
        style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(ink(right), QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText));
    EXPECT_EQ(ink(disabled), QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
}

TEST(ApplicationStyleTest, anOverflowArrowTakesTheColourOfItsBarsTitlesWhenDrawn)
{
    ApplicationStyle style;
    QWidget bar;
    const QIcon arrow = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    // A dark window's bar gets its light titles after the bar is made.
    QPalette dark = bar.palette();
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    // The icon already exists at this point, so it must look up the bar's palette each time it is
    // drawn; a colour fixed when the icon was made would fail the check.
    bar.setPalette(dark);
    EXPECT_EQ(ink(arrow.pixmap(QSize(32, 32)).toImage()), QColor(235, 235, 235));
}

TEST(ApplicationStyleTest, otherStandardIconsAreThePlatformStylesOwn)
{
    ApplicationStyle style;
    // A second instance of the style that ours builds on, so the comparison is with icons that
    // have not passed through ours.
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(style.baseStyle()->name()));
    ASSERT_NE(platform, nullptr);
    const QIcon ours = style.standardIcon(QStyle::SP_DialogOkButton);
    const QIcon theirs = platform->standardIcon(QStyle::SP_DialogOkButton);
    // QIcon has no comparison of its own, so the sizes and the rendered pixels stand in for it.
    EXPECT_EQ(ours.availableSizes(), theirs.availableSizes());
    EXPECT_EQ(ours.pixmap(16).toImage(), theirs.pixmap(16).toImage());
}

TEST(ApplicationStyleTest, bringsTheFocusRingAndDrawsNoFocusRectangleOfItsOwn)
{
    // Holds only if earlier tests have put the former style back, since the ring is bound to the
    // installed style.
    ASSERT_FALSE(platform::FocusRing::isInstalled());
    const QString platformStyle = QApplication::style()->name();
    QApplication::setStyle(new ApplicationStyle);
    auto restore = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(platformStyle)); });
    EXPECT_TRUE(platform::FocusRing::isInstalled());

    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QStyleOptionFocusRect option;
    option.rect = canvas.rect();
    // Styles may leave the frame out when the focus did not come from the keyboard; with both
    // flags set, an empty canvas shows that the style itself declines to draw.
    option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    painter.end();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0) << x << "," << y;

    // The guard covers an early return from the assertions above. Here the style is put back by
    // hand, so that the ring's removal can be checked.
    restore.dismiss();
    QApplication::setStyle(QStyleFactory::create(platformStyle));
    EXPECT_FALSE(platform::FocusRing::isInstalled());
}
