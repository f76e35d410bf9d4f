/*
 * Checks the pages of the onboarding tour one at a time, outside the window that hosts them.
 * Timing and layout rules are tested through static functions and need no widget. The animation
 * tests show a page, call animateIn and pump the main queue until an alpha, a position or an end
 * signal says the movement is over. Resting positions are read before the animation starts,
 * because later checks are offsets from them or a return to them. The logo test starts this same
 * program again for each screen scale, and several tests save pictures for a person to look at.
 */
#include "LumivastStreamingAppKit/channels/StreamingSiteCollectionViewItem.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingPageDrawing.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnboardingContentSettingsViewController.h"
#include "LumivastStreamingAppKit/engagement/PictureInPictureViewController.h"
#include "LumivastStreamingAppKit/engagement/StreamingSitesViewController.h"
#include "LumivastStreamingAppKit/engagement/TitleViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "support/EventLoop.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScopedEnvironment.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include <map>

using namespace lumivast;

namespace {

using ContentSettings = OnboardingContentSettingsViewController;
using Knob = ContentSettings::Knob;
using Fading = ContentSettings::Fading;

// A page shown alone at the onboarding window's size.
template <class Page>
std::unique_ptr<Page> shownPage()
{
    // The size is set before show, so the page is laid out once at its final size and positions
    // read right afterwards are the ones the tour has. The caller owns the page, and dropping the
    // pointer destroys it.
    auto page = Page::instantiate(QStringLiteral("OnBoarding"));
    page->resize(OnBoardingWindowController::windowSize);
    page->show();
    return page;
}

void savePicture(QWidget& page, const QString& name)
{
    // A picture that cannot be written fails the test but does not stop it, so the checks after it
    // still run.
    EXPECT_TRUE(page.grab().save(QDir(test::testArtifactsFolder("onboarding")).filePath(name + ".png")));
}

QColor colorAt(QWidget& widget, QPoint point)
{
    // The point counts pixels of the grabbed image. They match widget coordinates only while the
    // device pixel ratio is 1.
    return widget.grab().toImage().pixelColor(point);
}

TEST(OnBoardingPageBackground, theFirstColourIsAtTheBottom)
{
    const auto page = shownPage<TitleViewController>();
    QWidget& background = *page->backgroundView();
    // The last row is height - 1, since rows count from 0. Both samples are taken 10 pixels in
    // from the left, in the same column.
    const QColor bottom = colorAt(background, QPoint(10, background.height() - 1));
    const QColor top = colorAt(background, QPoint(10, 0));
    const style::OnboardingPage& look = style::onboardingPage::standard();
    // With two equal colours a gradient drawn upside down would pass the checks below, so the test
    // stops here in that case.
    ASSERT_NE(look.backgroundFirst, look.backgroundSecond);
    EXPECT_NEAR(bottom.redF(), look.backgroundFirst.redF(), 0.01);
    EXPECT_NEAR(top.redF(), look.backgroundSecond.redF(), 0.01);
    EXPECT_NEAR(top.blueF(), look.backgroundSecond.blueF(), 0.01);
}

// ---- title page

TEST(TitlePage, theContentRisesIntoPlaceAndFadesIn)
{
    const auto page = shownPage<TitleViewController>();
    EXPECT_EQ(platform::viewAlpha(page->contentStackView()), 0.0);
    // Waiting content is transparent and sits 40 below its final place. The constant is an offset
    // from the centre, and positive means lower.
    EXPECT_EQ(page->stackViewCenterYConstant(), 40.0);
    const int waitingTop = page->contentStackView()->y();

    page->animateIn();
    // Movement and fade are two separate animations, so both have to be over. Stopping at the
    // first to finish could read a half-faded alpha or a position still on its way.
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return page->stackViewCenterYConstant() == 0.0 && !platform::isAnimatingViewAlpha(page->contentStackView()); }));
    EXPECT_EQ(platform::viewAlpha(page->contentStackView()), 1.0);
    // y grows downwards, so an offset going from 40 to 0 lifts the top edge by exactly 40.
    EXPECT_EQ(page->contentStackView()->y(), waitingTop - 40);

    // Again: nothing visible changes.
    page->animateIn();
    // Only the fade is waited for this time. The position is then compared with the same final
    // value, which would show a second rise added to the first.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !platform::isAnimatingViewAlpha(page->contentStackView()); }));
    EXPECT_EQ(page->contentStackView()->y(), waitingTop - 40);
    EXPECT_EQ(platform::viewAlpha(page->contentStackView()), 1.0);
    savePicture(*page, "page-1-title");
}

TEST(TitlePage, theTermsLinkOpensTheTermsPageOnTheWebHost)
{
    // An empty variable means the built-in host, a trailing slash is not doubled, and a bare host
    // name gets https. A host given with http keeps it.
    const struct {
        const char* host;
        QString opened;
    } rows[] = {
        {"", "https://www.lumivast.com/tos"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123/tos"},
        {"http://127.0.0.1:8123/", "http://127.0.0.1:8123/tos"},
        {"example.org", "https://example.org/tos"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        // The variable is set before the page is made and stays set past the click, so the row
        // holds whichever of the two moments reads it. It goes out of scope at the end of the row.
        test::ScopedEnvironment host("LUMIVAST_WEB_HOST", row.host);
        TitleViewController page;
        auto opener = std::make_shared<test::RecordingUrlOpener>();
        // The recorder has to be in place before the click, as it is what receives the address
        // that the check below compares.
        page.setUrlOpener(opener);
        page.privacyLinkButton()->click();
        EXPECT_EQ(opener->opened, QStringList({row.opened}));
        EXPECT_EQ(page.privacyLinkButton()->text(), "Terms of Service");
    }
}

// The page at the screen scale its parent test sets (QT_SCALE_FACTOR), in a process of its own:
// the scale is read once, when the application starts.
TEST(TitlePage, DISABLED_theLogoAtThisProcesssScale)
{
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    // An unset or unreadable variable converts to 0, so running this test by hand without a scale
    // stops here.
    ASSERT_GT(scale, 0);
    const auto page = shownPage<TitleViewController>();
    // The window handle is null until the native window exists, hence the check before asking
    // whether it is exposed.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return page->windowHandle() && page->windowHandle()->isExposed(); }));
    EXPECT_EQ(page->devicePixelRatioF(), scale);
    const QPixmap logo = page->logoView()->pixmap();
    // Rounded up, so a side that comes to a fraction gets a whole pixel more: 100.5 would give
    // 101.
    const int pixels = int(std::ceil(TitleViewController::logoSide * scale));
    EXPECT_EQ(logo.size(), QSize(pixels, pixels)) << "one pixel of the picture to each pixel of the screen";
    EXPECT_EQ(logo.devicePixelRatio(), scale);
    EXPECT_EQ(logo.deviceIndependentSize(), QSizeF(TitleViewController::logoSide, TitleViewController::logoSide));
    // animateIn is not called here, so the content holding the logo would still be transparent.
    // Setting the alpha directly makes it show in the picture.
    platform::setViewAlpha(page->contentStackView(), 1.0);
    savePicture(*page->logoView(), QStringLiteral("page-1-title-logo-at-%1").arg(scale));
}

TEST(TitlePage, theLogoIsDrawnFromAsManyPixelsAsTheScreenShowsAtEveryScale)
{
    for (const char* scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", scale);
        child.setProcessEnvironment(environment);
        // The child's output goes to this process's own output, so the expectation that failed in
        // the child can be read in the log.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter picks the one test by its full name, DISABLED_ prefix included. Without the
        // first flag that test would be left out, and an exit code of 0 would prove nothing.
        // Renaming the test means changing this string too.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=TitlePage.DISABLED_theLogoAtThisProcesssScale"});
        ASSERT_TRUE(child.waitForFinished(60000));
        // Status and code tell two failures apart: a crash gives no normal exit, while a failed
        // expectation exits normally with a code other than 0.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
    }
}

// ---- streaming-sites page

TEST(StreamingSitesPage, theTilesFadeInOneAfterAnotherAndEndTogether)
{
    const int count = int(StreamingSitesViewController::siteImageNames().size());
    ASSERT_EQ(count, 9);
    for (int index = 0; index < count; ++index) {
        SCOPED_TRACE(index);
        const auto fade = StreamingSitesViewController::siteFade(index);
        // A tile's delay grows by 0.08 per index and its duration is what remains until 1.0. Tile
        // 3 waits 0.24 and fades for 0.76, tile 8 waits 0.64 and fades for 0.36.
        EXPECT_NEAR(fade.delay, index * 0.08, 1e-9);
        EXPECT_NEAR(fade.delay + fade.duration, 1.0, 1e-9);
        if (index > 0) {
            EXPECT_GT(fade.delay, StreamingSitesViewController::siteFade(index - 1).delay);
        }
    }
    EXPECT_NEAR(StreamingSitesViewController::siteFade(0).duration, 1.0, 1e-9);
    EXPECT_NEAR(StreamingSitesViewController::siteFade(8).delay, 0.64, 1e-9);
    EXPECT_NEAR(StreamingSitesViewController::siteFade(8).duration, 0.36, 1e-9);
    // The icon: from the last tile's delay, half a second.
    const auto icon = StreamingSitesViewController::iconFade(count);
    // iconFade takes the number of tiles, not the last index: 9 tiles make the last index 8, and 8
    // * 0.08 = 0.64. Adding 0.5 gives the end at 1.14.
    EXPECT_NEAR(icon.delay, 0.64, 1e-9);
    EXPECT_NEAR(icon.delay + icon.duration, 1.14, 1e-9);
    // Far down a long list a tile would start after the others ended: it takes no time at all.
    EXPECT_EQ(StreamingSitesViewController::siteFade(20).duration, 0.0);
}

TEST(StreamingSitesPage, everySiteImageIsOurOwnLettermark)
{
    for (const QString& name : StreamingSitesViewController::siteImageNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ImageAssets::isChannelAssetName(name));
        EXPECT_TRUE(ImageAssets::lettermarkText(name));
        EXPECT_TRUE(ImageAssets::main().image(name));
    }
}

TEST(StreamingSitesPage, tilesStayDarkUntilTheFirstAnimateInThenEveryReloadFades)
{
    const auto page = shownPage<StreamingSitesViewController>();
    platform::CollectionView& grid = *page->siteCollectionView();
    // The items are asked for again at each call, since a reload may put other items in the grid.
    // An index without an item gives a null entry, so callers check for null.
    const auto tiles = [&] {
        QList<StreamingSiteCollectionViewItem*> found;
        for (int index = 0; index < 9; ++index)
            found << qobject_cast<StreamingSiteCollectionViewItem*>(grid.itemAtIndexPath({0, index}));
        return found;
    };
    const auto allFadedIn = [&] {
        for (StreamingSiteCollectionViewItem* tile : tiles()) {
            if (!tile || platform::viewAlpha(tile->backgroundView()) != 1.0)
                return false;
        }
        return platform::viewAlpha(page->siteSelectorIconContainerView()) == 1.0;
    };

    grid.reloadData();
    grid.layoutIfNeeded();
    // The first tile has no delay, so a fade started too early would be well under way after 300
    // ms and show as an alpha above 0.
    test::runMainQueueFor(300);
    ASSERT_EQ(tiles().size(), 9);
    for (StreamingSiteCollectionViewItem* tile : tiles()) {
        ASSERT_TRUE(tile);
        EXPECT_EQ(platform::viewAlpha(tile->backgroundView()), 0.0);
    }
    EXPECT_EQ(platform::viewAlpha(page->siteSelectorIconContainerView()), 0.0);
    EXPECT_EQ(tiles().at(4)->siteImageView()->image(), page->siteImages().at(4));

    page->animateIn();
    grid.layoutIfNeeded();
    ASSERT_TRUE(test::runMainQueueUntil(allFadedIn));
    EXPECT_TRUE(page->shouldAnimateIn());
    savePicture(*page, "page-2-streaming-sites");

    // The flag stays: a later reload starts from dark tiles and fades them again.
    grid.reloadData();
    grid.layoutIfNeeded();
    // The last tile is the one to look at, because it waits 0.64 s before its fade begins and so
    // cannot have finished this soon after the reload.
    EXPECT_LT(platform::viewAlpha(tiles().at(8)->backgroundView()), 1.0);
    ASSERT_TRUE(test::runMainQueueUntil(allFadedIn));
}

// ---- content-settings page

TEST(ContentSettingsPage, theStepsFollowEachOtherAndEndWhereTheyBegan)
{
    const auto& steps = ContentSettings::steps();
    ASSERT_EQ(steps.size(), 6u);
    double total = 0;
    // Both maps are overwritten step by step, so after the loop they hold the state in which the
    // chain leaves each knob and each faded view.
    std::map<Knob, qreal> knobs;
    std::map<Fading, qreal> alphas = {{Fading::blackAndWhiteImage, 0.0}, {Fading::brightnessOverlay, 0.0},
                                      {Fading::applicationContent, 1.0}};
    const std::map<Fading, qreal> startingAlphas = alphas;
    for (size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index + 1);
        const auto& step = steps[index];
        // A step's delay counts from the end of the step before it, so the length of the chain is
        // the sum of all delays and durations.
        total += step.delay + step.duration;
        // Each knob goes to its end of the track and back again, in two steps in a row.
        if (index % 2 == 0)
            EXPECT_EQ(step.knobPosition, 0.0);
        else
            EXPECT_EQ(step.knob, steps[index - 1].knob);
        knobs[step.knob] = step.knobPosition;
        alphas[step.fading] = step.alpha;
    }
    EXPECT_NEAR(total, 4.89, 1e-9);
    EXPECT_EQ(steps.front().delay, 0.0);
    for (const Knob knob : {Knob::saturation, Knob::brightness, Knob::transparency})
        EXPECT_EQ(knobs[knob], ContentSettings::restingKnobPosition(knob));
    EXPECT_EQ(ContentSettings::restingKnobPosition(Knob::saturation), 20);
    EXPECT_EQ(ContentSettings::restingKnobPosition(Knob::brightness), 5);
    EXPECT_EQ(ContentSettings::restingKnobPosition(Knob::transparency), 15);
    // Comparing whole maps also catches a step that fades the wrong view, as that view's entry
    // would then end away from its start.
    EXPECT_EQ(alphas, startingAlphas);
    // The darkest the overlay goes, and how far the content fades.
    EXPECT_EQ(steps[2].alpha, 0.9);
    EXPECT_EQ(steps[2].timing, ContentSettings::Timing::easeOut);
    EXPECT_EQ(steps[4].alpha, 0.1);
    EXPECT_EQ(steps[4].duration, 0.7);
}

TEST(ContentSettingsPage, theKnobsAreTheirOwnLightGreyOnTheTracks)
{
    const auto page = shownPage<ContentSettings>();
    for (const Knob knob : {Knob::saturation, Knob::brightness, Knob::transparency}) {
        SCOPED_TRACE(int(knob));
        QWidget& view = *page->knobView(knob);
        // A knob collapsed to almost nothing has no middle to sample, so the colour checks would
        // mean little.
        ASSERT_GT(view.width(), 4);
        // The drawn middle of the round knob: (0.804, 0.804, 0.808).
        const QColor middle = colorAt(view, view.rect().center());
        // 0.804 * 255 is 205.02 and 0.808 * 255 is 206.04. The margin of 2 allows for rounding
        // while drawing.
        EXPECT_NEAR(middle.red(), 205, 2);
        EXPECT_NEAR(middle.green(), 205, 2);
        EXPECT_NEAR(middle.blue(), 206, 2);
    }
}

TEST(ContentSettingsPage, aChainRunsToItsEndAndASecondRunsBesideIt)
{
    const auto page = shownPage<ContentSettings>();
    QWidget* overlay = page->fadingView(Fading::brightnessOverlay);
    QWidget* blackAndWhite = page->fadingView(Fading::blackAndWhiteImage);
    EXPECT_EQ(platform::viewAlpha(overlay), 0.0);
    EXPECT_EQ(platform::viewAlpha(blackAndWhite), 0.0);
    savePicture(*page, "page-3-content-settings-before");
    const int saturationRest = page->knobView(Knob::saturation)->x();

    // The spy is connected before the first animateIn, so it counts the ends of both chains.
    QSignalSpy ended(page.get(), &ContentSettings::chainEnded);
    page->animateIn();
    // Mid-chain: the saturation knob at the end of its track, the picture black and white.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return platform::viewAlpha(blackAndWhite) == 1.0; }));
    EXPECT_EQ(page->knobPosition(Knob::saturation), 0.0);
    // The saturation knob rests at position 20 and goes to 0, which moves the view 20 to the left
    // of where it rested.
    EXPECT_EQ(page->knobView(Knob::saturation)->x(), saturationRest - 20);
    // The brightness step darkens the picture.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return platform::viewAlpha(overlay) == 0.9; }, 4000));
    savePicture(*page, "page-3-content-settings-mid-chain");
    // When the overlay is darkest the saturation pair of steps is over, so that knob is back at 20
    // while the brightness knob has reached 0.
    EXPECT_EQ(page->knobPosition(Knob::saturation), 20.0);
    EXPECT_EQ(page->knobPosition(Knob::brightness), 0.0);

    // A second chain while the first still runs.
    page->animateIn();
    // One chain takes 4.89 s by its steps and the second starts part way through the first, so 12
    // s leaves ample room for both. The resting values may be checked only after the second end,
    // as either chain can still move the views until then.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return ended.size() == 2; }, 12000));
    for (const Knob knob : {Knob::saturation, Knob::brightness, Knob::transparency})
        EXPECT_EQ(page->knobPosition(knob), ContentSettings::restingKnobPosition(knob));
    EXPECT_EQ(platform::viewAlpha(overlay), 0.0);
    EXPECT_EQ(platform::viewAlpha(blackAndWhite), 0.0);
    EXPECT_EQ(platform::viewAlpha(page->fadingView(Fading::applicationContent)), 1.0);
    EXPECT_EQ(page->knobView(Knob::saturation)->x(), saturationRest);
    savePicture(*page, "page-3-content-settings");
}

TEST(ContentSettingsPage, whereWindowsCannotBeSeeThroughTransparencyIsNeitherPromisedNorPlayed)
{
    // This comes before the page is made, since its text and tooltips are checked right after it
    // is shown. The guard clears the override even when an assertion leaves the test early, so
    // later tests do not run as if on Wayland.
    platform::overrideNativeWayland(true);
    const auto restore = qScopeGuard([] { platform::overrideNativeWayland(std::nullopt); });
    const auto page = shownPage<ContentSettings>();
    EXPECT_FALSE(page->subtitleLabel()->text().contains("transparency")) << page->subtitleLabel()->text().toStdString();
    QLabel* transparency = page->knobLabel(Knob::transparency);
    EXPECT_FALSE(transparency->isEnabled());
    EXPECT_TRUE(transparency->toolTip().startsWith("Wayland does not let a program make its windows see-through"));
    EXPECT_EQ(page->knobView(Knob::transparency)->toolTip(), transparency->toolTip());
    // The brightness row is the counterpart: only the transparency row may be switched off and
    // explained.
    EXPECT_TRUE(page->knobLabel(Knob::brightness)->isEnabled());
    EXPECT_TRUE(page->knobLabel(Knob::brightness)->toolTip().isEmpty());

    // The whole chain: the mock window never fades and the transparency knob never moves.
    QWidget* content = page->fadingView(Fading::applicationContent);
    QSignalSpy ended(page.get(), &ContentSettings::chainEnded);
    page->animateIn();
    qreal lowest = 1.0;
    qreal farthest = 0.0;
    // The condition samples both values each time it is tried and keeps the extremes, so a brief
    // fade or movement in mid-chain is remembered even though everything is back at rest by the
    // end.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        lowest = std::min(lowest, platform::viewAlpha(content));
        farthest = std::max(farthest, std::abs(page->knobPosition(Knob::transparency) - ContentSettings::restingKnobPosition(Knob::transparency)));
        return ended.size() == 1;
    }, 12000));
    EXPECT_EQ(lowest, 1.0);
    EXPECT_EQ(farthest, 0.0);
    savePicture(*page, "page-3-content-settings-without-transparency");
}

TEST(ContentSettingsPage, aChainStopsWithItsPage)
{
    auto page = shownPage<ContentSettings>();
    page->animateIn();
    // Position 0 is the end of the first step, so the page is destroyed with five steps still to
    // come.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return page->knobPosition(Knob::saturation) == 0.0; }));
    page.reset();
    // The next steps wait on the main queue; they find no page and do nothing.
    test::runMainQueueFor(1200);
    // There is no page left to examine. Getting here without a crash is the result.
    SUCCEED();
}

// ---- picture-in-picture page

TEST(PictureInPicturePage, theTwoLayouts)
{
    using Page = PictureInPictureViewController;
    const Page::ApplicationLayout small = Page::applicationLayout(true, 16);
    EXPECT_EQ(small.size, QSizeF(103, 57));
    EXPECT_TRUE(small.pinnedToCorner);
    // The picture moves up by the height of the menu bar given as the second argument, so it
    // covers the strip where the bar was.
    EXPECT_EQ(small.imageTop, -16);
    const Page::ApplicationLayout full = Page::applicationLayout(false, 16);
    EXPECT_EQ(full.size, QSizeF(256, 150));
    EXPECT_FALSE(full.pinnedToCorner);
    EXPECT_EQ(full.imageTop, 0);

    const QSizeF screen(300, 178);
    const QRectF corner = Page::applicationFrame(small, screen);
    EXPECT_EQ(corner.size(), QSizeF(103, 57));
    // QRectF::bottomRight is the true edge. With the margin of 6 that the next test measures, the
    // corner lies at (294, 172), and a window of 103 by 57 starts at (191, 115).
    EXPECT_EQ(corner.bottomRight(), QPointF(300 - Page::cornerMargin, 178 - Page::cornerMargin));
    const QRectF centred = Page::applicationFrame(full, screen);
    // The free space is 300 - 256 = 44 across and 178 - 150 = 28 down. Half on each side puts the
    // window at (22, 14) and its centre at (150, 89).
    EXPECT_EQ(centred.center(), QPointF(150, 89));
}

TEST(PictureInPicturePage, theWindowGoesToTheCornerWithoutItsMenuBarAndComesBack)
{
    const auto page = shownPage<PictureInPictureViewController>();
    QWidget* application = page->animatedApplicationView();
    const QRect full = application->geometry();
    EXPECT_EQ(full.size(), QSize(256, 150));
    EXPECT_EQ(full.center(), page->screenView()->rect().center());
    savePicture(*page, "page-4-picture-in-picture-before");

    QSignalSpy ended(page.get(), &PictureInPictureViewController::demonstrationEnded);
    page->animateIn();
    // The menu bar's alpha reaching 0 marks the small stage. Size and place must already be final
    // at that moment.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return platform::viewAlpha(page->animatedApplicationMenuBar()) == 0.0; }));
    EXPECT_EQ(application->size(), QSize(103, 57));
    // QRect::bottomRight names the last pixel inside, one short of the edge, so (1, 1) is added on
    // both sides to compare edges. The 6 is the margin to the corner.
    EXPECT_EQ(application->geometry().bottomRight() + QPoint(1, 1),
              page->screenView()->rect().bottomRight() + QPoint(1, 1) - QPoint(6, 6));
    // Without its bar the picture fills the small window.
    EXPECT_EQ(page->applicationImageView()->geometry(), application->rect());
    savePicture(*page, "page-4-picture-in-picture-small");

    ASSERT_TRUE(test::runMainQueueUntil([&] { return ended.size() == 1; }));
    EXPECT_EQ(application->geometry(), full);
    EXPECT_EQ(platform::viewAlpha(page->animatedApplicationMenuBar()), 1.0);
    // The picture starts below the menu bar again, at the bar's height, instead of filling the
    // window.
    EXPECT_EQ(page->applicationImageView()->y(), int(PictureInPictureViewController::applicationMenuBarHeight));
    savePicture(*page, "page-4-picture-in-picture");
}

} // namespace
