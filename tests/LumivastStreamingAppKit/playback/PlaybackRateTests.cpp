/*
 * Fixes the rules of playback rates: the set of known rates, the ways to read one from a number or
 * an identifier, the menu that offers them and the selection that remembers one. A menu item
 * carries its rate's identifier as data; selectPlaybackRate reads that back, sends the rate to the
 * viewer if there is one and stores it in the selection. The selection then follows the video's
 * reports, but holds a fresh choice for a while against reports of the old rate. Times are passed
 * in, so the waiting is tested without sleeping. The last tests cover the play/pause image for
 * each video state.
 */
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include "support/RecordingContentViewer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

using namespace lumivast;

namespace {

// Gives rates a readable form, so that a failed comparison prints titles such as "1.5x" or "none".
QString nameOf(const std::optional<PlaybackRate>& rate)
{
    return rate ? rate->buttonTitle() : QStringLiteral("none");
}

} // namespace

TEST(PlaybackRate, theEightCasesRunFromSlowestToFastestAndTheNamesAreNotTheFactors)
{
    const auto& cases = PlaybackRate::allCases();
    ASSERT_EQ(cases.size(), 8u);
    // A set drops duplicates, so a size of eight proves that the cases differ under both equality
    // and hash.
    EXPECT_EQ(std::unordered_set<PlaybackRate>(cases.begin(), cases.end()).size(), 8u);
    // The order matters beyond this test: the menu lists the rates in it.
    for (std::size_t index = 1; index < cases.size(); ++index)
        EXPECT_LT(cases[index - 1].factor(), cases[index].factor()) << index;

    struct Row {
        PlaybackRate rate;
        float factor;
        const char* menuTitle;
        const char* buttonTitle;
        const char* identifier;
    };
    // The default is marked in the menu title but not in the button title, and an identifier keeps
    // its decimal where the titles drop it: "2.0" against "2x". The name oneQuarter stands for
    // 1.2, not 1.25.
    const Row rows[] = {
        {PlaybackRate::half, 0.5f, "0.5x", "0.5x", "0.5"},
        {PlaybackRate::eighth, 0.8f, "0.8x", "0.8x", "0.8"}, // not an eighth
        {PlaybackRate::normal, 1.0f, "1x - default", "1x", "1.0"},
        {PlaybackRate::oneQuarter, 1.2f, "1.2x", "1.2x", "1.2"},
        {PlaybackRate::double_, 2.0f, "2x", "2x", "2.0"},
        {PlaybackRate::triple, 3.0f, "3x", "3x", "3.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(row.rate.factor(), row.factor);
        EXPECT_EQ(row.rate.menuTitle(), row.menuTitle);
        EXPECT_EQ(row.rate.buttonTitle(), row.buttonTitle);
        EXPECT_EQ(row.rate.menuItemIdentifier(), row.identifier);
    }
    EXPECT_EQ(PlaybackRate(), PlaybackRate::normal) << "every surface starts at normal";
}

TEST(PlaybackRate, everyIdentifierReadsBackToItsOwnCase)
{
    // Runs over every case, so it also covers oneHalf and oneEighth, which the table above leaves
    // out.
    for (const PlaybackRate rate : PlaybackRate::allCases()) {
        SCOPED_TRACE(rate.menuItemIdentifier().toStdString());
        // What is written has a decimal point, although reading also accepts "1" without one.
        EXPECT_TRUE(rate.menuItemIdentifier().contains('.'));
        EXPECT_EQ(PlaybackRate::fromMenuItemIdentifier(rate.menuItemIdentifier()), rate);
        EXPECT_EQ(PlaybackRate::fromFactor(rate.factor()), rate);
    }
}

TEST(PlaybackRate, aFactorFindsACaseOnlyWhenItIsExactlyOneOfTheEight)
{
    struct Row {
        float factor;
        std::optional<PlaybackRate> expected;
    };
    // The match is exact, with no tolerance: 1.25 is not rounded to 1.2, and even the next float
    // above 1.2 finds nothing. Narrowing the double 0.8 gives the same float as 0.8f, so that one
    // is found. NaN equals no number and so matches no case.
    const Row rows[] = {
        {0.5f, PlaybackRate::half},
        {float(0.8), PlaybackRate::eighth}, // a double rate narrowed, as a page reports it
        {1.0f, PlaybackRate::normal},
        {1.5f, PlaybackRate::oneHalf},
        {3.0f, PlaybackRate::triple},
        {1.25f, std::nullopt},
        {std::nextafter(1.2f, 2.0f), std::nullopt},
        {0.0f, std::nullopt},
        {-1.0f, std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.factor);
        EXPECT_EQ(PlaybackRate::fromFactor(row.factor), row.expected);
    }
}

TEST(PlaybackRate, anIdentifierCountsOnlyAsAWholeDecimalNumberWithoutBlanks)
{
    struct Row {
        const char* identifier;
        std::optional<PlaybackRate> expected;
    };
    // The text is read as a number and not compared as text, so "1" and "0.50" count although the
    // identifiers are "1.0" and "0.5". "1.25" is a proper number but no known rate.
    // QString::toFloat by itself skips blanks at both ends, so the rows with spaces, tab and
    // newline ask for a stricter rule than that.
    const Row rows[] = {
        {"1.0", PlaybackRate::normal},
        {"1", PlaybackRate::normal},
        {"0.50", PlaybackRate::half},
        {"1.8", PlaybackRate::oneEighth},
        {" 1.0", std::nullopt},
        {"1.0 ", std::nullopt},
        {"\t1.5", std::nullopt},
        {"1.5\n", std::nullopt},
        {"1x", std::nullopt},
        {"1.0x", std::nullopt},
        {"", std::nullopt},
        {"1.25", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"\u0661.\u0660", std::nullopt}, // other digits
        {"1,5", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        // fromUtf8 is needed for the row with digits from outside ASCII.
        EXPECT_EQ(nameOf(PlaybackRate::fromMenuItemIdentifier(QString::fromUtf8(row.identifier))), nameOf(row.expected));
    }
}

TEST(PlaybackRate, theSelectionFollowsTheVideosRateOnlyToAnotherKnownRate)
{
    using S = ContentViewerVideoState;
    struct Row {
        const char* name;
        PlaybackRate selected;
        ContentViewerVideoState state;
        PlaybackRate expected;
    };
    // A report moves the selection when it carries a known rate, whether playing or paused. At
    // 1.25 there is no case to move to, so 1.5 stays, as it does when the report has no rate or
    // there is no video.
    const Row rows[] = {
        {"playing at another rate", PlaybackRate::normal, S::playing(1.5f), PlaybackRate::oneHalf},
        {"paused at another rate", PlaybackRate::normal, S::paused(2.0f), PlaybackRate::double_},
        {"the selected rate", PlaybackRate::double_, S::playing(2.0f), PlaybackRate::double_},
        {"an unknown rate", PlaybackRate::oneHalf, S::playing(1.25f), PlaybackRate::oneHalf},
        {"no rate", PlaybackRate::oneHalf, S::playing(), PlaybackRate::oneHalf},
        {"no video", PlaybackRate::triple, S::noVideo(), PlaybackRate::triple},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.selected.following(row.state), row.expected);
    }
}

TEST(PlaybackRate, stepsStopAtBothEnds)
{
    // One step goes to the neighbour in the list: from 1.0 up to 1.2 or down to 0.8. At an end
    // there is no result, neither a wrap to the other end nor the same rate again.
    EXPECT_EQ(PlaybackRate(PlaybackRate::normal).stepped(true), PlaybackRate::oneQuarter);
    EXPECT_EQ(PlaybackRate(PlaybackRate::normal).stepped(false), PlaybackRate::eighth);
    EXPECT_EQ(PlaybackRate(PlaybackRate::triple).stepped(true), std::nullopt);
    EXPECT_EQ(PlaybackRate(PlaybackRate::half).stepped(false), std::nullopt);
}

TEST(PlaybackRateMenu, listsTheEightRatesInOrderWithOnlyTheSelectedOneChecked)
{
    const std::unique_ptr<QMenu> menu = makePlaybackRateMenu(PlaybackRate::oneHalf);
    EXPECT_EQ(menu->title(), "PlaybackRate");
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 8);
    for (qsizetype index = 0; index < items.size(); ++index) {
        // Ties a position in the menu to the same position in allCases(), which the index-based
        // tests below rely on.
        const PlaybackRate rate = PlaybackRate::allCases()[std::size_t(index)];
        SCOPED_TRACE(rate.menuTitle().toStdString());
        // The two leading blanks belong to the item's text, so the rate has to be taken from the
        // data and not from the text.
        EXPECT_EQ(items[index]->text(), "  " + rate.menuTitle());
        EXPECT_TRUE(items[index]->isCheckable());
        EXPECT_EQ(items[index]->isChecked(), rate == PlaybackRate::oneHalf);
        EXPECT_EQ(items[index]->data().toString(), rate.menuItemIdentifier());
    }
    // The rates begin 0.5, 0.8, 1, so index 2 is normal, the one with the longer title.
    EXPECT_EQ(items[2]->text(), "  1x - default");
}

TEST(PlaybackRateMenu, aChoiceGoesToTheViewerWhenThereIsOneAndBecomesTheSelectionEither)
{
    test::RecordingContentViewer viewer;
    PlaybackRateSelection selection{PlaybackRate::normal};
    const std::unique_ptr<QMenu> menu = makePlaybackRateMenu(selection.rate().value());

    // Counting from zero the rates run 0.5, 0.8, 1, 1.2, 1.5, so index 4 is 1.5.
    selectPlaybackRate(*menu->actions()[4], &viewer, selection); // "  1.5x"
    // The selection changes with the choice itself; no report from the viewer has come in.
    EXPECT_EQ(selection.rate().value(), PlaybackRate::oneHalf);
    EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::playbackRate(1.5f)});

    // Index 6 is 2.0, after 1.8 at index 5. Without a viewer the choice is still kept, and the
    // command count stays at one.
    selectPlaybackRate(*menu->actions()[6], nullptr, selection); // "  2x", no viewer
    EXPECT_EQ(selection.rate().value(), PlaybackRate::double_);
    EXPECT_EQ(viewer.commands.size(), 1);
}

TEST(PlaybackRateMenu, anItemWithoutAReadableIdentifierChangesNothing)
{
    test::RecordingContentViewer viewer;
    // Starts at a rate that none of the identifiers resembles, so a wrong reading as normal would
    // show.
    PlaybackRateSelection selection{PlaybackRate::half};
    // The last entry is a double. Turned into text it would be "1", which reads as normal, so it
    // is refused for not being a string.
    const QVariant identifiers[] = {QVariant(), QVariant(QStringLiteral(" 1.0")), QVariant(QStringLiteral("1x")),
                                    QVariant(QStringLiteral("1.25")), QVariant(1.0)};
    for (const QVariant& identifier : identifiers) {
        SCOPED_TRACE(identifier.toString().toStdString());
        // The text is that of a real menu item, which shows that the title does not stand in when
        // the data cannot be read.
        QAction item(QStringLiteral("  1x - default"));
        item.setData(identifier);
        selectPlaybackRate(item, &viewer, selection);
        EXPECT_EQ(selection.rate().value(), PlaybackRate::half);
        EXPECT_TRUE(viewer.commands.isEmpty());
    }
}

TEST(PlaybackRateSelection, aChosenRateHoldsAgainstReportsOfTheOldOneUntilTheVideoTakesItOrTheWaitEnds)
{
    using namespace std::chrono_literals;
    // An arbitrary fixed start; the times of the reports are counted from it.
    const PlaybackRateSelection::Clock::time_point chosen{};
    // One report from the video: its state, the time since the choice, and the rate the selection
    // must show afterwards.
    struct Report {
        ContentViewerVideoState state;
        std::chrono::milliseconds after;
        PlaybackRate shown;
    };
    struct Row {
        const char* name;
        std::vector<Report> reports;
    };
    // The choice is 2.0 at time zero, made while the selection was at normal. A report of 1.0 is
    // passed over at 999 ms and followed at 1000 ms, so the wait is one second and its end already
    // counts as over. A report of 2.0 ends the wait early: after it at 10 ms, 1.5 is followed at
    // 20 ms.
    const Row rows[] = {
        {"reports sent before the choice are passed over",
         {{ContentViewerVideoState::playing(1.0f), 10ms, PlaybackRate::double_},
          {ContentViewerVideoState::paused(1.0f), 20ms, PlaybackRate::double_},
          {ContentViewerVideoState::playing(2.0f), 30ms, PlaybackRate::double_}}},
        {"once the video took it, its next change is followed at once",
         {{ContentViewerVideoState::playing(2.0f), 10ms, PlaybackRate::double_},
          {ContentViewerVideoState::playing(1.5f), 20ms, PlaybackRate::oneHalf}}},
        {"a video that never takes it gets its own rate back after the wait",
         {{ContentViewerVideoState::playing(1.0f), 999ms, PlaybackRate::double_},
          {ContentViewerVideoState::playing(1.0f), 1000ms, PlaybackRate::normal},
          {ContentViewerVideoState::playing(2.0f), 1100ms, PlaybackRate::double_}}},
        {"a report without a rate leaves the chosen one",
         {{ContentViewerVideoState::noVideo(), 10ms, PlaybackRate::double_},
          {ContentViewerVideoState::noVideo(), 2000ms, PlaybackRate::double_}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackRateSelection selection;
        selection.choose(PlaybackRate::double_, chosen);
        // The reports of a row go to the same selection in order, since each result depends on
        // what came before it.
        for (const Report& report : row.reports) {
            selection.follow(report.state, chosen + report.after);
            EXPECT_EQ(nameOf(selection.rate().value()), nameOf(report.shown)) << report.after.count() << " ms";
        }
    }

    // Without a choice every report is followed, as before.
    PlaybackRateSelection untouched;
    // With no choice made there is nothing to hold, so the first report counts at once.
    untouched.follow(ContentViewerVideoState::playing(1.5f));
    EXPECT_EQ(untouched.rate().value(), PlaybackRate::oneHalf);
}

TEST(PlayPauseImage, showsPauseWhilePlayingPlayWhilePausedAndADarkGreyPlayWithoutVideo)
{
    const QSize size(20, 20);
    // A missing image becomes a null QImage, so images can be compared without unwrapping the
    // optional first.
    const auto pixels = [&](const std::optional<QPixmap>& image) { return image ? image->toImage() : QImage(); };
    EXPECT_EQ(pixels(playPauseImage(ContentViewerVideoState::playing(1.0f), size)),
              pixels(platform::vectorImage("chrome_pause_button", size)));
    EXPECT_EQ(pixels(playPauseImage(ContentViewerVideoState::paused(), size)), pixels(platform::vectorImage("chrome_play_button", size)));
    // Two null images would be equal, so this also fails if both pictures are missing.
    EXPECT_NE(pixels(playPauseImage(ContentViewerVideoState::paused(), size)),
              pixels(playPauseImage(ContentViewerVideoState::playing(), size)));

    const QImage none = pixels(playPauseImage(ContentViewerVideoState::noVideo(), size));
    ASSERT_FALSE(none.isNull());
    int opaque = 0;
    for (int y = 0; y < none.height(); ++y) {
        for (int x = 0; x < none.width(); ++x) {
            const QColor pixel = none.pixelColor(x, y);
            // Pixels on the edge of the shape are partly transparent, and their colour can be
            // rounded, so the exact colour is asked of fully opaque ones.
            if (pixel.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(pixel.rgb(), style::palette::hoverFill().rgb());
            }
        }
    }
    // A wholly transparent image would pass the loop without a single comparison.
    EXPECT_GT(opaque, 0);
}

TEST(PlayPauseImage, aMissingImageGivesNone)
{
    // An existing folder with nothing in it, so that the bundle has no picture to find.
    QTemporaryDir empty;
    const platform::Bundle bundle(empty.path());
    // The state without video is included because its image is coloured grey: a missing picture
    // must give no image there either, not a blank one.
    for (const ContentViewerVideoState& state :
         {ContentViewerVideoState::playing(), ContentViewerVideoState::paused(), ContentViewerVideoState::noVideo()})
        EXPECT_FALSE(playPauseImage(state, QSize(20, 20), 1.0, bundle));
}
