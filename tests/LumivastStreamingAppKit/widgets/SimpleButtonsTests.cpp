/*
 * Checks how three small buttons change their look with their state: enabled or disabled, held or
 * released, with or without an icon. The look a button reports is compared with expected colours
 * where it has one, and the button is also painted to an image so that single pixels confirm it.
 * The states are run through more than once or ended in different ways, since a look that fails to
 * come back would not show in a single change.
 */
#include "LumivastStreamingAppKit/widgets/CustomAppearanceButton.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include "ControlEvents.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace lumivast;
using lumivast::test::colorNear;

TEST(CustomBorderedButton, borderAndTitleTurnGreyWhenDisabledAndWhiteAgainWhenEnabled)
{
    // The desktop's mid grey while disabled, white while enabled.
    const QColor disabledGrey(128, 128, 128);
    CustomBorderedButton button;
    button.setText("Select All");
    button.resize(100, 26);
    // Disabled comes both first and last, so the grey is checked as a starting state and again
    // after the white.
    for (bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled);
        button.setEnabled(enabled);
        const QImage image = test::painted(button);
        const QColor expected = enabled ? QColor(255, 255, 255) : disabledGrey;
        EXPECT_TRUE(colorNear(button.look().border, expected));
        EXPECT_TRUE(colorNear(button.look().title, expected));
        // The middle of the top edge lies on the border and away from the title.
        EXPECT_TRUE(colorNear(image.pixelColor(50, 0), expected, 8));
    }
}

TEST(CustomAppearanceButton, losesItsBorderWhileHeldAndGetsItBackOnReleaseAnywhere)
{
    // The first point is inside the 60 x 24 button and the second far outside; the border must
    // return in both cases.
    for (const QPoint releaseAt : {QPoint(10, 10), QPoint(300, 300)}) {
        SCOPED_TRACE(releaseAt.x());
        CustomAppearanceButton button;
        button.resize(60, 24);
        test::press(&button);
        EXPECT_EQ(button.look().borderWidth, 0);
        EXPECT_TRUE(colorNear(button.look().background, QColor(170, 170, 170)));
        // The same top edge pixel is read in both states: the held background reaches it once the
        // border is gone, and the border covers it again after the release.
        EXPECT_TRUE(colorNear(test::painted(button).pixelColor(30, 0), QColor(170, 170, 170), 8));

        test::mouse(&button, QEvent::MouseButtonRelease, releaseAt);
        EXPECT_EQ(button.look().borderWidth, 1);
        EXPECT_EQ(button.look().background.alpha(), 0);
        EXPECT_TRUE(colorNear(test::painted(button).pixelColor(30, 0),
                              button.palette().color(QPalette::WindowText), 8));
    }
}

TEST(CustomClickButton, drawsItsIconWhiteAndLightGreyWhilePressed)
{
    QPixmap glyph(10, 10);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.fillRect(2, 2, 6, 6, QColor(200, 30, 30));
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();

    CustomClickButton button;
    button.setIcon(QIcon(glyph));
    button.setIconSize(QSize(10, 10));
    // The 10 px icon sits centred in the 20 px button, starting at (5, 5). The filled square then
    // covers 7 to 12, so (10, 10) is inside it and (6, 6) falls on the glyph's empty margin.
    button.resize(20, 20);

    EXPECT_TRUE(colorNear(test::painted(button).pixelColor(10, 10), Qt::white));
    // Repeated so that a tint left over from an earlier press would show.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        test::press(&button);
        QImage image = test::painted(button);
        EXPECT_TRUE(colorNear(image.pixelColor(10, 10), QColor(170, 170, 170)));
        test::release(&button);
        image = test::painted(button);
        EXPECT_TRUE(colorNear(image.pixelColor(10, 10), Qt::white));
        // The shape stays: the corners of the glyph are still empty.
        EXPECT_EQ(image.pixelColor(6, 6).alpha(), 0);
    }

    // Without an icon the button paints nothing of its own, neither ground nor frame.
    CustomClickButton plain;
    plain.resize(20, 20);
    const QImage image = test::painted(plain);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);
}
