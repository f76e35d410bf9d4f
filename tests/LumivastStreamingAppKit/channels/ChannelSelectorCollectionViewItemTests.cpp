/*
 * Checks the tiles of the channels grid through what a user meets: the delayed action button,
 * hover and press colours, edit mode, clicks, icons and names. Most tests start from three stored
 * channels, c0 to c2, with the add tile at index 3, and a channel stored later takes index 3 and
 * pushes the add tile along. Pointer moves, fades and icon decoding finish in the event loop, so
 * the tests run the main queue until a condition holds, or for a fixed time when nothing should
 * happen. A few tests build a header or a streaming site item alone, without the page.
 */
#include "ChannelGridFixture.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/channels/HeaderView.h"
#include "LumivastStreamingAppKit/channels/StreamingSiteCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QAbstractButton>
#include <QElapsedTimer>

using namespace channel_grid_test;

namespace {

class TileTest : public ChannelGridTest {
protected:
    void SetUp() override
    {
        ChannelGridTest::SetUp();
        // Stored before start(), so the page finds the channels when it first loads.
        storeNamed(3);
        start();
    }
};

} // namespace

TEST_F(TileTest, theActionButtonShowsOnlyAfterAQuarterSecondOfHoverAndNeverOnTheAddTile)
{
    QElapsedTimer clock;
    // Started before the pointer moves, so the measured time covers the whole delay.
    clock.start();
    pointAt(1);
    EXPECT_TRUE(tile(1)->mouseInTrackingArea());
    EXPECT_FALSE(tile(1)->channelActionButton()->isVisible());
    ASSERT_TRUE(waitForActionButton(1));
    // Ten milliseconds of slack lets a timer that fires slightly early pass.
    EXPECT_GE(clock.elapsed(), ChannelSelectorCollectionViewItem::actionButtonDelayMilliseconds - 10);

    pointAt(3); // the add tile
    EXPECT_FALSE(tile(1)->channelActionButton()->isVisible()) << "hidden at once when the pointer leaves";
    EXPECT_TRUE(tile(3)->mouseInTrackingArea());
    // Twice the quarter second, so a button that was merely delayed would have shown by the check
    // below.
    test::runMainQueueFor(500);
    EXPECT_FALSE(tile(3)->channelActionButton()->isVisible());
}

TEST_F(TileTest, aPointerThatLeavesWithinAQuarterSecondNeverShowsTheButton)
{
    pointAt(0);
    test::runMainQueueFor(100);
    pointAt(QPoint(5, 5)); // the empty margin of the grid
    EXPECT_FALSE(tile(0)->mouseInTrackingArea());
    // With the 100 ms above this makes 550 ms since the pointer entered, well past the quarter
    // second, so a timer still running would have fired.
    test::runMainQueueFor(450);
    EXPECT_FALSE(tile(0)->channelActionButton()->isVisible());
}

TEST_F(TileTest, theOverlayTurnsGreyOverAQuarterSecondWhileThePointerIsOverTheTile)
{
    LayerView* overlay = tile(0)->highlightView();
    EXPECT_EQ(overlay->backgroundColor().alpha(), 0);
    pointAt(0);
    // Proves the fade has begun; without this check the wait below could succeed at once on an
    // overlay that never moved.
    EXPECT_TRUE(overlay->isAnimating());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !overlay->isAnimating(); }));
    EXPECT_EQ(overlay->backgroundColor(), style::channelTile::selector().fill.hover);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), tile(0)->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the tile, with no release after it, so the tile stays pressed while the
    // colour settles.
    QCoreApplication::sendEvent(tile(0), &press);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !overlay->isAnimating(); }));
    EXPECT_EQ(overlay->backgroundColor(), style::channelTile::selector().fill.pressed) << "grey while pressed";
}

TEST_F(TileTest, toolTipsImagesAndBadgesFollowTheEditMode)
{
    pointAt(0);
    ASSERT_TRUE(waitForActionButton(0));
    QAbstractButton* button = tile(0)->channelActionButton();
    EXPECT_EQ(button->toolTip(), "Edit Channel");
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(tile(0)->editModeView()->isVisible());

    // The checks that follow run without a turn of the event loop, so tiles have to follow the
    // property as soon as it is set. The button pointer is also used across the change, which
    // relies on the tile being kept rather than rebuilt.
    editMode.setValue(EditMode::on);
    EXPECT_EQ(button->toolTip(), "Delete Channel");
    for (int item = 0; item < 3; ++item)
        EXPECT_TRUE(tile(item)->editModeView()->isVisible()) << item;
    EXPECT_FALSE(tile(3)->editModeView()->isVisible()) << "the add tile carries no badge";

    editMode.setValue(EditMode::off);
    EXPECT_EQ(button->toolTip(), "Edit Channel");
    EXPECT_FALSE(tile(1)->editModeView()->isVisible());
}

TEST_F(TileTest, theActionButtonsPictureBrightensWhileThePointerIsOnIt)
{
    pointAt(0);
    ASSERT_TRUE(waitForActionButton(0));
    QAbstractButton* button = tile(0)->channelActionButton();
    const auto pictureColour = [button] {
        // Only fully opaque pixels count, because the soft edges of the drawing would blur the
        // reading. Comparing red alone is enough to rank greys. If no opaque pixel has any red,
        // the result stays transparent black and the checks below fail.
        const QImage image = button->icon().pixmap(QSize(14, 14)).toImage();
        QColor brightest(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).red() > brightest.red())
                    brightest = image.pixelColor(x, y);
        return brightest;
    };
    // White 0.8 at rest, white under the pointer.
    const auto near = [](const QColor& colour, int level) {
        // White 0.8 is 0.8 × 255 = 204. Each colour part may be off by 2 to absorb rounding, so
        // 202 to 206 passes.
        return std::abs(colour.red() - level) <= 2 && std::abs(colour.green() - level) <= 2 && std::abs(colour.blue() - level) <= 2;
    };
    editMode.setValue(EditMode::on);
    EXPECT_TRUE(near(pictureColour(), 204)) << pictureColour().name().toStdString();
    test::enter(button);
    EXPECT_TRUE(tile(0)->mouseInActionButtonTrackingArea());
    EXPECT_EQ(pictureColour(), style::palette::text());
    test::leave(button);
    EXPECT_TRUE(near(pictureColour(), 204)) << pictureColour().name().toStdString();
}

TEST_F(TileTest, aClickIsAPressAndAReleaseInsideTheTile)
{
    // Pressed on tile 0 and released beyond its edge: nothing opens.
    pointAt(0);
    // Kept so that the last check looks at the tile that took the press, whatever lies under the
    // pointer afterwards.
    ChannelSelectorCollectionViewItem* pressed = tile(0);
    test::mouseInWindow(host.get(), QEvent::MouseButtonPress, centreInHost(0), Qt::LeftButton);
    test::mouseInWindow(host.get(), QEvent::MouseButtonRelease, centreInHost(0) + QPoint(0, 200), Qt::LeftButton);
    EXPECT_TRUE(container.calls.isEmpty());
    EXPECT_FALSE(navigation->requestedNavigation());
    EXPECT_FALSE(pressed->mouseInTrackingArea()) << "the tile is at rest again";

    click(0);
    ASSERT_TRUE(navigation->requestedNavigation());
    // One "close" in the whole list also shows that the abandoned press added nothing.
    EXPECT_EQ(container.calls, QStringList({"close"}));
}

TEST_F(TileTest, theActionButtonEditsOutsideEditModeAndDeletesInIt)
{
    pointAt(1);
    ASSERT_TRUE(waitForActionButton(1));
    // click() triggers the button without a pointer, which is why the second click, after edit
    // mode is switched on, needs no new hover.
    tile(1)->channelActionButton()->click();
    EXPECT_EQ(container.calls, QStringList({"editor c1"}));

    editMode.setValue(EditMode::on);
    tile(1)->channelActionButton()->click();
    EXPECT_EQ(storedNames(), QStringList({"c0", "c2"}));
    // c2 moves up from index 2 to 1. The names are read directly after the click, so the deletion
    // has to reach the grid within it.
    EXPECT_EQ(tileNames(), QStringList({"c0", "c2", "Add"})) << "the grid follows the stored list";
}

TEST_F(TileTest, iconsAreDecodedAwayFromTheMainThreadAndAReusedTileHasItsIconAtOnce)
{
    const QList<Channel> channels = DefaultChannelProvider().defaultChannels();
    store(channels.mid(0, 2));
    page()->reload();
    // Three channels from SetUp, two defaults and the add tile make 6; the defaults sit at indexes
    // 3 and 4.
    ASSERT_EQ(tileCount(), 6);
    ChannelSelectorCollectionViewItem* netflix = tile(3);
    // Has to be checked before the event loop is run again, since the wait below is what lets the
    // decoded picture arrive.
    EXPECT_FALSE(netflix->iconImageView()->image()) << "decoded on a background thread first";
    ASSERT_TRUE(waitForIcons());
    EXPECT_TRUE(tile(0)->iconImageView()->image()) << "no bytes: the name's lettermark";

    page()->reload();
    // No wait comes between the reload and this check, so a picture that had to be decoded again
    // would be missing here.
    EXPECT_TRUE(tile(3)->iconImageView()->image()) << "from the image cache's memory";
    EXPECT_TRUE(tile(4)->iconImageView()->image());
    EXPECT_EQ(tile(5)->nameLabel()->text(), "Add");
    EXPECT_TRUE(tile(5)->iconImageView()->image()) << "the add tile's own picture";
}

// A stored channel without a picture, or with bytes that are no picture, showed an empty grey
// square.
TEST_F(TileTest, aChannelWithNoIconOrAnUnreadableOneShowsTheLettermarkOfItsName)
{
    Channel unreadable = persistence_test::customChannel("Night Owl", 3, "https://night-owl.example/");
    // Present but impossible to decode, which is a different case from tile 0, whose channel has
    // no bytes at all.
    unreadable.iconImage = QByteArray("not a picture");
    store({unreadable});
    page()->reload();
    ASSERT_EQ(tileCount(), 5);
    ASSERT_TRUE(waitForIcons());
    for (const int item : {0, 3}) {
        SCOPED_TRACE(item);
        const std::optional<QImage> shown = tile(item)->iconImageView()->image();
        ASSERT_TRUE(shown);
        // Drawn at the width of the shown picture, so the comparison holds whatever size the tile
        // asked for.
        const QImage expected = channelLettermark(tile(item)->nameLabel()->text(), shown->width());
        // QImage does not treat pictures of different formats as equal, so the shown one is
        // converted first.
        EXPECT_EQ(shown->convertToFormat(expected.format()), expected);
        int white = 0;
        for (int y = 0; y < shown->height(); ++y) {
            for (int x = 0; x < shown->width(); ++x)
                white += shown->pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
        }
        // Asks for more white pixels than one full row: a picture 64 pixels wide needs at least
        // 65. A few stray bright pixels would not pass for letters.
        EXPECT_GT(white, shown->width()) << "letters a user can see on the grey square";
    }
    savepicture("grid-channels-without-icons.png");
}

TEST(HeaderView, tellsItsDelegateOfTheEditButton)
{
    struct Delegate : HeaderViewDelegate {
        int clicks = 0;
        void headerViewEditButtonClicked() override { ++clicks; }
    } delegate;
    HeaderView header;
    // Clicked with no delegate set: the header has to bear that, and the final count of 1 shows
    // this click was not reported later.
    header.editButton()->click();
    header.setDelegate(delegate.weakReference());
    header.headerTitleLabel()->setText("Icons");
    header.editButton()->click();
    EXPECT_EQ(delegate.clicks, 1);
}

TEST(HeaderView, itsTitleIsWrittenInWhiteInsideAGrid)
{
    platform::CollectionView grid;
    QPalette dark = grid.palette();
    // With both background roles black, any bright pixel found in the label has to come from its
    // text.
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Window, Qt::black);
    grid.setPalette(dark);
    grid.resize(400, 200);
    auto* header = new HeaderView(grid.viewport());
    header->resize(400, 30);
    header->headerTitleLabel()->setText("Icons");
    grid.show();
    const QImage painted = header->headerTitleLabel()->grab().toImage();
    int brightest = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            brightest = std::max(brightest, painted.pixelColor(x, y).lightness());
    // Lightness runs from 0 to 255; 200 leaves room for thin strokes that smoothing keeps from
    // reaching full white.
    EXPECT_GE(brightest, 200);
}

TEST(StreamingSiteCollectionViewItem, itsDarkGreyBackgroundWaitsTransparentUnderTheLogo)
{
    StreamingSiteCollectionViewItem item;
    item.resize(120, 80);
    item.show();
    EXPECT_EQ(item.backgroundView()->backgroundColor(), style::palette::hoverFill());
    EXPECT_EQ(item.backgroundView()->cornerRadius(), 6);
    // The colour is already in place and the view's alpha hides it, so showing the background
    // means changing the alpha alone.
    EXPECT_EQ(platform::viewAlpha(item.backgroundView()), 0);
    // An inset of 8 on each side: 120 - 16 = 104 wide and 80 - 16 = 64 high.
    EXPECT_EQ(item.siteImageView()->geometry(), QRect(8, 8, 104, 64));
}

TEST_F(TileTest, theNameIsWrittenInWhiteInsideTheGrid)
{
    // Grabs the label alone, so a bright icon or a neighbouring tile cannot satisfy the check.
    const QImage painted = tile(0)->nameLabel()->grab().toImage();
    int brightest = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            brightest = std::max(brightest, painted.pixelColor(x, y).lightness());
    EXPECT_GE(brightest, 200) << "the name stands out against the dark selector";
}

// A channel named like markup showed a bold "Bold" with its tags gone.
TEST_F(TileTest, aNameThatLooksLikeMarkupIsShownAsWritten)
{
    Channel markup = persistence_test::customChannel("<b>Bold</b> & x", 3, "https://bold.example/");
    store({markup});
    page()->reload();
    ASSERT_EQ(tileCount(), 5);
    QLabel* label = tile(3)->nameLabel();
    // By default a QLabel guesses the format from its text and would render these tags as rich
    // text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The name may be cut to fit, so the expected text is shortened with the label's own font and
    // width. The check below makes sure both tags survived the cut.
    EXPECT_EQ(label->text(), label->fontMetrics().elidedText("<b>Bold</b> & x", Qt::ElideRight, label->width()));
    EXPECT_TRUE(label->text().startsWith("<b>Bold</b>"));
    savepicture("grid-markup-name.png");
}

// Bytes that are no picture show the lettermark of the name; the tile kept the lettermark of
// the name it had when it first drew them.
TEST_F(TileTest, aRenamedChannelWithAnUnreadableIconShowsTheLettermarkOfItsNewName)
{
    Channel unreadable = persistence_test::customChannel("Kestrel", 3, "https://kestrel.example/");
    unreadable.iconImage = QByteArray("not a picture");
    store({unreadable});
    page()->reload();
    ASSERT_TRUE(waitForIcons());
    // Looks the tile up on every call, because the update below may replace it.
    const auto shown = [&] { return tile(3)->iconImageView()->image(); };
    ASSERT_TRUE(shown());
    // Measured before the rename, so both lettermarks are compared at the same size.
    const int side = shown()->width();
    ASSERT_EQ(shown()->convertToFormat(QImage::Format_ARGB32_Premultiplied), channelLettermark("Kestrel", side));

    // The last stored channel is Kestrel, which was added after the three from SetUp.
    persistence->update(persistence->getChannels().last(),
                        CustomChannelData{"Zed", *platform::Url::fromString("https://kestrel.example/"), std::nullopt});
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tile(3) && tile(3)->nameLabel()->text() == "Zed"; }));
    // The name and the picture may change in different turns of the event loop, so each has its
    // own wait. The picture can be absent for a moment, hence the test of shown() before it is
    // used.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        return shown() && shown()->convertToFormat(QImage::Format_ARGB32_Premultiplied) == channelLettermark("Zed", side);
    }));
}
