/*
 * Checks the colours, borders, corner radii and titles of six kinds of button as the pointer, the
 * press and the mode change. Events and setters change a button's state, and the tests read the
 * outcome from look() or from the pixels of a painted image. Some colours are read straight after
 * the event or updateAppearance(), others after a paint through drawn(), because painting chooses
 * them. Where two style colours must be told apart, a check that they differ comes first, as a
 * match would otherwise prove nothing.
 */
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/widgets/WindowToolbarButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "ControlEvents.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace lumivast;
using lumivast::test::colorNear;
using lumivast::test::enter;
using lumivast::test::leave;
using lumivast::test::press;
using lumivast::test::release;

namespace {

QColor grey(int level, qreal alpha = 1.0)
{
    return test::withAlpha(QColor(level, level, level), alpha);
}

// Draws the button once, so that the colours chosen while drawing are in its look.
QImage drawn(QWidget& button)
{
    return test::painted(button);
}

QIcon maskIcon()
{
    // The black square on a clear ground is the mask's shape; its own colour does not count, since
    // a mask icon is tinted by whoever draws it.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(2, 2, 8, 8, Qt::black);
    // Painting ends before the pixmap goes into the icon, so that the icon gets the finished
    // pixels.
    painter.end();
    QIcon icon(pixmap);
    icon.setIsMask(true);
    return icon;
}

} // namespace

TEST(WindowToolbarButton, togglingShowsTheMediaColourWhateverThePointerDoes)
{
    struct Case {
        const char* name;
        WindowToolbarButtonState state;
        WindowToolbarButtonMediaState media;
        bool hovered;
        QColor background;
    };
    const style::ToolbarButton& look = style::toolbarButton::standard();
    const QColor hoverFill = look.hoverFill;
    const QColor clear(0, 0, 0, 0);
    // The deep green and the deep ochre of a toggled button, opaque whatever lies under it.
    const QColor playing(0x37, 0x54, 0x3a);
    const QColor paused(0x54, 0x4a, 0x37);
    // Otherwise the hovered toggled cases could not tell the media colour from the hover fill.
    ASSERT_FALSE(colorNear(hoverFill, playing, 8));
    ASSERT_FALSE(colorNear(hoverFill, paused, 8));
    // The toggled rows expect the same colour with and without the pointer, while the normal ones
    // go from clear to the hover fill. The normal rows are set to playing as well, which must not
    // show.
    const Case cases[] = {
        {"toggled playing", WindowToolbarButtonState::toggled, WindowToolbarButtonMediaState::playing, false, playing},
        {"toggled playing hovered", WindowToolbarButtonState::toggled, WindowToolbarButtonMediaState::playing, true, playing},
        {"toggled paused", WindowToolbarButtonState::toggled, WindowToolbarButtonMediaState::paused, false, paused},
        {"toggled paused hovered", WindowToolbarButtonState::toggled, WindowToolbarButtonMediaState::paused, true, paused},
        {"normal", WindowToolbarButtonState::normal, WindowToolbarButtonMediaState::playing, false, clear},
        {"normal hovered", WindowToolbarButtonState::normal, WindowToolbarButtonMediaState::playing, true, hoverFill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowToolbarButton button;
        button.resize(32, 28);
        button.setButtonState(c.state);
        button.setMediaState(c.media);
        // The pointer enters after the state has been applied, so the hovered toggled rows show
        // that entering does not replace the media colour.
        button.updateAppearance();
        if (c.hovered)
            enter(&button);
        EXPECT_TRUE(colorNear(button.look().background, c.background));
        // The look is the colour chosen and this pixel, the middle of 32 x 28, is the colour that
        // reached the image; a right look could still be drawn wrongly.
        EXPECT_TRUE(colorNear(drawn(button).pixelColor(16, 14), c.background));
        EXPECT_EQ(button.look().cornerRadius, 6);
    }

    // Back to normal, the hover fill follows the pointer alone.
    WindowToolbarButton button;
    // The pointer enters while the button is toggled and stays there, so the hover must be
    // remembered behind the media colour and show once the state is normal again.
    button.setButtonState(WindowToolbarButtonState::toggled);
    button.updateAppearance();
    enter(&button);
    button.setButtonState(WindowToolbarButtonState::normal);
    button.updateAppearance();
    EXPECT_TRUE(colorNear(button.look().background, hoverFill));
    leave(&button);
    EXPECT_EQ(button.look().background.alpha(), 0);
}

TEST(EditButton, editModeTurnsEditIntoDoneOnItsEditingFillAndBackWhenLeft)
{
    const style::EditButton& look = style::editButton::standard();
    // The pointer over Done changes its fill.
    ASSERT_NE(look.editingFill, look.editingHoverFill);
    EditButton button;
    // The title matters: Edit is the one that turns into Done, while the next test shows that
    // another title is kept.
    button.setText("Edit");
    EXPECT_TRUE(colorNear(button.look().title, grey(188)));
    EXPECT_TRUE(colorNear(button.look().border, grey(188)));
    EXPECT_EQ(button.look().borderWidth, 1);
    EXPECT_EQ(button.font().pixelSize(), 13);

    button.setEditModeOn(true);
    // Title, border and fill are read right after this call, without a paint.
    button.updateAppearance();
    EXPECT_EQ(button.text(), "Done");
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));
    EXPECT_EQ(button.look().borderWidth, 0);
    EXPECT_TRUE(colorNear(button.look().background, look.editingFill));

    enter(&button);
    EXPECT_TRUE(colorNear(button.look().background, look.editingHoverFill));
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));

    // Leaving edit mode under the pointer forgets the hover.
    button.setEditModeOn(false);
    button.updateAppearance();
    EXPECT_EQ(button.text(), "Edit");
    // No leave event has come, yet the hover is gone, so the grey look of a button without the
    // pointer is expected.
    EXPECT_FALSE(button.isMouseInRect());
    EXPECT_TRUE(colorNear(button.look().title, grey(188)));
    EXPECT_TRUE(colorNear(button.look().border, grey(188)));
    EXPECT_EQ(button.look().borderWidth, 1);
    EXPECT_EQ(button.look().background.alpha(), 0);

    // Closes the old visit so that the enter starts a new one. The hover look is now that of the
    // plain mode, a white title and border on hoverFill, not the editing fills.
    leave(&button);
    enter(&button);
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));
    EXPECT_TRUE(colorNear(button.look().border, Qt::white));
    EXPECT_TRUE(colorNear(button.look().background, look.hoverFill));
}

TEST(EditButton, keepsAnotherTitleAndIgnoresThePointerWhileDisabled)
{
    EditButton button;
    button.setText("Reorder");
    // Edit mode goes on and off again, because going back must not write Edit over a title that
    // was never swapped.
    button.setEditModeOn(true);
    button.updateAppearance();
    EXPECT_EQ(button.text(), "Reorder");
    button.setEditModeOn(false);
    button.updateAppearance();
    EXPECT_EQ(button.text(), "Reorder");

    // Disabled before the pointer comes, so the entering itself must leave the hover unset and the
    // fill clear.
    button.setButtonState(ToolbarButtonState::disabled);
    enter(&button);
    EXPECT_FALSE(button.isMouseInRect());
    EXPECT_EQ(button.look().background.alpha(), 0);
}

TEST(ToolBarButton, fillAndBorderFollowTheColourInEachState)
{
    const QColor blue(30, 106, 220);
    struct Case {
        const char* name;
        ToolBarButton::BackgroundAlphaType alphaType;
        bool hovered;
        bool pressed;
        bool enabled;
        qreal alpha;
    };
    // The expected fill is the set colour at 0.9 alpha under the pointer, 0.8 when pressed and 0.5
    // when pressed with the low type. The enabled pressed rows are hovered too, so they also show
    // that the press outranks the hover.
    const Case cases[] = {
        {"normal", ToolBarButton::BackgroundAlphaType::defaultAlpha, false, false, true, 1.0},
        {"hovered", ToolBarButton::BackgroundAlphaType::defaultAlpha, true, false, true, 0.9},
        {"pressed", ToolBarButton::BackgroundAlphaType::defaultAlpha, true, true, true, 0.8},
        {"pressed, low", ToolBarButton::BackgroundAlphaType::low, true, true, true, 0.5},
        // A disabled button has no press colour.
        {"pressed while disabled", ToolBarButton::BackgroundAlphaType::low, false, true, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolBarButton button;
        button.resize(80, 30);
        button.setLayerBackgroundColor(blue);
        button.setAlphaType(c.alphaType);
        // setDown() also works on a disabled button, which is how the last row gets its press and
        // still expects full alpha.
        button.setEnabled(c.enabled);
        if (c.hovered)
            enter(&button);
        button.setDown(c.pressed);
        // setDown() sends no mouse event, so the look is read after a paint has chosen the colours
        // for the press.
        drawn(button);
        EXPECT_TRUE(colorNear(button.look().background, test::withAlpha(blue, c.alpha)));
        // Compared exactly, not nearly: the border takes the very colour of the fill, alpha
        // included.
        EXPECT_EQ(button.look().border, button.look().background);
        EXPECT_TRUE(colorNear(button.look().title, Qt::white));
    }
}

TEST(ToolBarButton, withoutAColourHasNoFillNorBorderAndIsAPillUnlessARadiusIsSet)
{
    ToolBarButton button;
    button.resize(90, 24);
    // The round without the pointer has to come first, because both rounds share one button and it
    // stays hovered once entered.
    for (bool hovered : {false, true}) {
        SCOPED_TRACE(hovered);
        if (hovered)
            enter(&button);
        button.setDown(hovered);
        const QImage image = drawn(button);
        // An invalid QColor means that no colour was chosen at all, which is different from a
        // valid one with alpha 0.
        EXPECT_FALSE(button.look().background.isValid());
        EXPECT_FALSE(button.look().border.isValid());
        EXPECT_EQ(image.pixelColor(45, 12).alpha(), 0);
    }
    // The pill's radius is half the height, 24 / 2 = 12, and 40 / 2 = 20 after the resize and
    // another paint. A radius set by hand wins over it, so 5 stays 5 at a height of 40.
    EXPECT_EQ(button.look().cornerRadius, 12);
    button.resize(90, 40);
    drawn(button);
    EXPECT_EQ(button.look().cornerRadius, 20);
    button.setLayerCornerRadius(5);
    drawn(button);
    EXPECT_EQ(button.look().cornerRadius, 5);
}

TEST(CustomHiglightButton, withoutAColourEndsClearWithAGrey225BorderEvenWhenTheBorderIsNotToFollow)
{
    const style::HighlightButton& look = style::highlightButton::standard();
    // Released under the pointer, the fill must tell the hover from the press.
    ASSERT_NE(look.hoverFill, look.pressedFill);
    CustomHiglightButton button;
    button.resize(100, 30);
    // No colour, no icon and a border told not to follow. Without a colour that last choice does
    // not hold the border still: it turns white under the pointer below.
    button.configure(std::nullopt, QIcon(), false);
    EXPECT_EQ(button.look().background.alpha(), 0);
    EXPECT_TRUE(colorNear(button.look().border, grey(225)));
    EXPECT_TRUE(colorNear(button.look().title, grey(225)));

    enter(&button);
    EXPECT_TRUE(colorNear(button.look().background, look.hoverFill));
    EXPECT_TRUE(colorNear(button.look().border, Qt::white));
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));

    // The press is set by code while the pointer is inside, so pressedFill has to win over the
    // hover fill.
    button.setDown(true);
    drawn(button);
    EXPECT_TRUE(colorNear(button.look().background, look.pressedFill));

    // Released under the pointer: the hover fill again, not the press colour.
    button.setDown(false);
    drawn(button);
    EXPECT_TRUE(colorNear(button.look().background, look.hoverFill));

    leave(&button);
    drawn(button);
    EXPECT_EQ(button.look().background.alpha(), 0);
    EXPECT_TRUE(colorNear(button.look().border, grey(225)));
}

TEST(CustomHiglightButton, aColourFillsItAndTheBorderFollowsOnlyWhenAsked)
{
    const QColor green(0x37, 0x54, 0x3a);
    // The third argument of configure() decides the border. When it follows, it takes the fill's
    // green and also its 0.8 alpha under the pointer; otherwise it stays grey 225 in both states.
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows);
        CustomHiglightButton button;
        button.resize(100, 30);
        button.configure(green, QIcon(), follows);
        drawn(button);
        EXPECT_TRUE(colorNear(button.look().background, green));
        EXPECT_TRUE(colorNear(button.look().border, follows ? green : grey(225)));
        enter(&button);
        EXPECT_TRUE(colorNear(button.look().background, test::withAlpha(green, 0.8)));
        EXPECT_TRUE(colorNear(button.look().border, follows ? test::withAlpha(green, 0.8) : grey(225)));
    }
}

TEST(CustomHiglightButton, tintsAMaskIconLikeItsTitle)
{
    CustomHiglightButton button;
    button.setButtonIsImageCentered(true);
    button.setIconSize(QSize(12, 12));
    // The 12 x 12 icon centred on 40 x 40 covers 14 to 26, and its square 16 to 24, so the pixel
    // at (20, 20) lies inside the tinted part.
    button.resize(40, 40);
    button.configure(std::nullopt, maskIcon(), true);
    EXPECT_TRUE(colorNear(drawn(button).pixelColor(20, 20), grey(225)));
    enter(&button);
    // Over the hover fill, the icon turns white.
    EXPECT_TRUE(colorNear(drawn(button).pixelColor(20, 20), Qt::white));
}

TEST(ChromeMediaButton, sendsOneMouseInAndOneMouseOutPerPassOfThePointer)
{
    QWidget window;
    window.resize(200, 120);
    // The window is the parent and deletes the button, so the test must not. The moves below are
    // sent through the window and reach the button by position.
    auto* button = new ChromeMediaButton(&window);
    button->setGeometry(60, 40, 36, 36);
    window.show();

    std::vector<MouseTracking> seen;
    // seen is declared before the subscription and so destroyed after it, which keeps the
    // reference held by the lambda valid.
    const platform::Disposable subscription =
        button->mouseTrackingObserver().observe([&](const MouseTracking& value) { seen.push_back(value); });

    // The button covers x from 60 to 96 and y from 40 to 76. The first point lies outside, the
    // next three inside and the last two outside, so six moves make one mouseIn and one mouseOut.
    for (const QPoint at : {QPoint(10, 10), QPoint(70, 50), QPoint(75, 55), QPoint(80, 60), QPoint(150, 100),
                            QPoint(160, 100)})
        test::mouseInWindow(&window, QEvent::MouseMove, at);

    // An ASSERT, because the next lines index the vector and would read past its end if there were
    // fewer entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], MouseTracking::mouseIn(button));
    EXPECT_EQ(seen[1], MouseTracking::mouseOut(button));
    EXPECT_FALSE(button->mouseInTrackingArea());
    // The sender is part of the comparison: the same kind of event from the window is a different
    // value.
    EXPECT_FALSE(seen[0] == MouseTracking::mouseIn(&window));
}

TEST(ChromeMediaButton, drawsItsContentInsideThePaddingsOnAPillOfItsColours)
{
    const style::MediaButton& look = style::mediaButton::standard();
    // The pill lights up under the pointer and its title dims while held.
    EXPECT_GT(look.hoverBackground.lightness(), look.background.lightness());
    EXPECT_LT(look.pressedTitle.lightness(), look.title.lightness());
    ChromeMediaButton button;
    button.resize(40, 30);
    button.setHorizontalImagePadding(4);
    button.setVerticalImagePadding(6);
    // The paddings come off both sides: 40 - 2 x 4 = 32 wide and 30 - 2 x 6 = 18 high. The
    // button's own rect() must stay whole, which is checked after the paint.
    EXPECT_EQ(button.contentRect(), QRect(4, 6, 32, 18));
    drawn(button);
    EXPECT_EQ(button.rect(), QRect(0, 0, 40, 30));
    EXPECT_EQ(button.look().cornerRadius, 15);
    EXPECT_TRUE(colorNear(button.look().background, look.background));
    EXPECT_TRUE(colorNear(button.look().title, look.title));

    enter(&button);
    EXPECT_TRUE(colorNear(button.look().background, look.hoverBackground));
    EXPECT_TRUE(colorNear(button.look().border, look.hoverBackground));

    // While held, the fill is the hover background at 0.8 alpha, but the border keeps that
    // background at full strength.
    press(&button);
    drawn(button);
    EXPECT_TRUE(colorNear(button.look().background, test::withAlpha(look.hoverBackground, 0.8)));
    EXPECT_TRUE(colorNear(button.look().border, look.hoverBackground));
    EXPECT_TRUE(colorNear(button.look().title, look.pressedTitle));
    release(&button);
    drawn(button);
    EXPECT_TRUE(colorNear(button.look().title, look.title));

    // The pointer leaves first, so that the new colour is compared as the plain fill and not mixed
    // up with the hover one; it is in the look without a paint.
    leave(&button);
    button.setLayerBackgroundColor(QColor(10, 20, 30));
    EXPECT_TRUE(colorNear(button.look().background, QColor(10, 20, 30)));
}

TEST(CustomButton, turnsLightWithABlackTitleWhileThePointerIsInside)
{
    const style::OutlinedButton& look = style::outlinedButton::standard();
    CustomButton button;
    button.setText("Remove");
    EXPECT_EQ(button.look().background.alpha(), 0);
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));
    EXPECT_TRUE(colorNear(button.look().border, look.border));
    EXPECT_EQ(button.look().cornerRadius, 4);
    EXPECT_EQ(button.font().pixelSize(), 15);

    enter(&button);
    // A touch short of white, (0.937, 0.941, 0.945).
    EXPECT_TRUE(colorNear(button.look().background, QColor(239, 240, 241)));
    button.resize(80, 30);
    // The look was read above; this pixel near the left edge, at half the height, shows that the
    // light fill is also what gets painted.
    EXPECT_TRUE(colorNear(drawn(button).pixelColor(4, 15), QColor(239, 240, 241)));
    EXPECT_TRUE(colorNear(button.look().title, Qt::black));
    leave(&button);
    EXPECT_EQ(button.look().background.alpha(), 0);
    EXPECT_TRUE(colorNear(button.look().title, Qt::white));
}
