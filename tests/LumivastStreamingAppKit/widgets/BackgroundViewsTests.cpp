/*
 * Renders two background widgets into images and compares single pixels with the expected colours.
 * One must fill its whole area at any size, the other must leave its rounded corners to the parent
 * behind it. The points are chosen just outside and just inside the expected edge.
 */
#include "LumivastStreamingAppKit/widgets/PopOverContenView.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include "ControlEvents.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace lumivast;
using lumivast::test::colorNear;

TEST(PopOverContenView, paintsItsColourUnderItsChildrenAtAnySize)
{
    const QColor raised = style::palette::raisedBackground();
    PopOverContenView content;
    auto* label = new QLabel(QStringLiteral("Details"), &content);
    label->move(10, 10);
    // The second, larger size shows that the fill follows a resize.
    for (const QSize size : {QSize(200, 120), QSize(420, 300)}) {
        SCOPED_TRACE(size.width());
        content.resize(size);
        const QImage image = content.grab().toImage();
        EXPECT_TRUE(colorNear(image.pixelColor(1, 1), raised, 0));
        EXPECT_TRUE(colorNear(image.pixelColor(size.width() - 2, size.height() - 2), raised, 0));
    }
}

TEST(RoundedCornersView, leavesItsCornersToWhatLiesBehind)
{
    QWidget behind;
    behind.setAutoFillBackground(true);
    QPalette palette = behind.palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    behind.setPalette(palette);
    behind.resize(300, 200);
    auto* view = new RoundedCornersView(&behind);
    view->setGeometry(behind.rect());
    QPalette viewPalette = view->palette();
    viewPalette.setColor(QPalette::Window, QColor(236, 236, 236));
    view->setPalette(viewPalette);
    EXPECT_EQ(view->cornerRadius(), 10);

    const QImage image = behind.grab().toImage();
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(1, 1)}) {
        // Packs the point into one number for the failure message: (299, 199) reads 299199.
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_TRUE(colorNear(image.pixelColor(corner), QColor(255, 0, 0), 0));
    }
    // With a radius of 10, the curve ends before 12 along an edge. Near the corner, (6, 6) lies
    // about 5 from the arc's centre at (10, 10) and is inside, while (1, 1) lies about 12 away and
    // is not.
    for (const QPoint inside : {QPoint(150, 100), QPoint(12, 0), QPoint(0, 12), QPoint(287, 199), QPoint(6, 6)}) {
        SCOPED_TRACE(inside.x() * 1000 + inside.y());
        EXPECT_TRUE(colorNear(image.pixelColor(inside), QColor(236, 236, 236), 3));
    }
}
