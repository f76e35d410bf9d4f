/*
 * Drives the view model of a filter sheet through its observable properties and checks both what
 * they show and what the edited filter then holds. Tests of the view model build a Sheet, which
 * joins it to a recording updater and a recording delegate that write into one event list, so the
 * order of calls across the two can be compared. A typical test sets a control, reads back
 * mediasFilter(), then applies, cancels or resets. Edits stay in the view model's own copy until
 * apply hands them to the updater, while the channels setting is a shared property and changes at
 * once.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerViewModel.h"

#include "RecordingMediasFilterDelegates.h"
#include "support/StubTavrinClient.h"

#include <gtest/gtest.h>

#include <functional>

using namespace lumivast;
using namespace lumivast::tavrin;
using lumivast::platform::Property;
using lumivast::test::RecordingMediasFilterUpdater;
using lumivast::test::RecordingMediasFilterViewModelDelegate;
using lumivast::test::StubTavrinClient;

namespace {

// Built anew on each call, so a test may change its copy and still compare with an untouched
// default. The tests rely on its order: genre ids 1 and 3 sit at indexes 0 and 2, and every genre
// starts selected.
MediasFilter defaultFilter()
{
    return MediasFilter::defaultFilter(StubTavrinClient());
}

// A filter from 1990 to 2010 with an IMDb minimum of 6.
MediasFilter editedFilter()
{
    MediasFilter filter = defaultFilter();
    filter.releaseYearFrom = 1990;
    filter.releaseYearUntil = 2010;
    // Index 1 is the IMDb entry in the default scores. The access is unchecked, so the default
    // must keep at least two scores in this order.
    filter.scoringFilter[1].minimumScoringValue = 6;
    return filter;
}

// Members are initialised in the order they are declared, whatever the constructor's list says.
// viewModel stays last because its initialiser reads userChannelsResultsOnly and updater; it is
// then also the first to be destroyed, while the delegate still exists.
struct Sheet {
    explicit Sheet(MediasFilter filter = defaultFilter())
        : viewModel(std::move(filter), userChannelsResultsOnly, updater)
    {
        viewModel.setDelegate(delegate.weakReference());
    }

    // The view model shares state with this property instead of taking a snapshot: the cancel test
    // sets it through the view model and reads the change here.
    Property<bool> userChannelsResultsOnly{true};
    std::shared_ptr<RecordingMediasFilterUpdater> updater = std::make_shared<RecordingMediasFilterUpdater>(events);
    // "update" comes from the updater, "dismiss" and "default" from the delegate.
    QStringList events;
    // The filter given here is what the delegate hands out on a reset; a test can set it to
    // nullopt to have no default.
    RecordingMediasFilterViewModelDelegate delegate{events, defaultFilter()};
    MediasFilterViewControllerViewModel viewModel;
};

TEST(MediasFilterViewControllerViewModel, opensOnTheDefaultFilterWithEveryControlInPlace)
{
    Sheet sheet;
    MediasFilterViewControllerViewModel& vm = sheet.viewModel;
    // The upper bound follows the calendar, so it is computed here; a year written out would fail
    // from the next January on.
    const qint64 year = currentCalendarYear();
    EXPECT_EQ(vm.releaseYearFrom().value(), "1900");
    EXPECT_EQ(vm.releaseYearUntil().value(), QString::number(year));
    EXPECT_EQ(vm.minimumYear(), 1900.0);
    EXPECT_EQ(vm.maximumYear(), double(year));
    EXPECT_EQ(vm.imdbRating().value(), 0.0);
    EXPECT_EQ(vm.imdbRatingSliderValue().value(), 0.0);
    EXPECT_EQ(vm.imdbRatingText().value(), "0");
    EXPECT_EQ(vm.mediasFilterFetchType().value(), DiscoverableMediaFetchType::popular);
    EXPECT_EQ(vm.mediasType().value(), MediaType::all);
    // With all 18 genres selected there is nothing left to select and everything to clear, hence
    // one button off and the other on.
    EXPECT_FALSE(vm.isSelectAllButtonEnabled().value());
    EXPECT_TRUE(vm.isClearAllButtonEnabled().value());
    EXPECT_EQ(vm.numberOfGenres(), 18);
    EXPECT_EQ(vm.mediasFilter(), defaultFilter());
    // Building the view model and setting its delegate calls neither the updater nor the delegate.
    EXPECT_TRUE(sheet.events.isEmpty());
}

TEST(MediasFilterViewControllerViewModel, readsYearTextsAsSignedDecimalIntegersOnly)
{
    struct Case {
        const char* text;
        std::optional<qint64> number;
    };
    // The number rows sit at the edges of qint64: 9223372036854775807 is the largest value, and
    // one more gives no number instead of wrapping or being clamped. Leading zeros do not switch
    // to octal, so "0042" is 42 and not 34. Blanks are not trimmed, and one sign at most is taken.
    const Case cases[] = {
        {"2000", 2000},
        {"+2000", 2000},
        {"-0", 0},
        {"0042", 42},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {" 2000", std::nullopt},
        {"2000 ", std::nullopt},
        {"2e3", std::nullopt},
        {"2000.0", std::nullopt},
        {"0x7d0", std::nullopt},
        {"\uff12\uff10\uff10\uff10", std::nullopt}, // full-width digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(yearNumber(QString::fromUtf8(c.text)), c.number);
    }
}

// A year reaches the filter only if its text is a number, the start is at least 1900, the end is
// at most this year, and the start is not after the end. The other field's text must be a number
// too: with "soon" as the end, a start of 1995 is refused although it would fit the 2010 still
// held by the filter. A refused text leaves the filter's last good years in place.
TEST(MediasFilterViewControllerViewModel, takesAYearOnlyWithinItsRulesAndKeepsTheOldOneOtherwise)
{
    const QString thisYear = QString::number(currentCalendarYear());
    const QString nextYear = QString::number(currentCalendarYear() + 1);
    enum Field { from, until };
    struct Case {
        const char* name;
        Field field;
        QString text;
        qint64 expectedFrom;
        qint64 expectedUntil;
        QString otherText = QString(); // set first into the other field, when given
    };
    // The filter starts at 1990 to 2010.
    const Case cases[] = {
        {"an earlier start", from, "1995", 1995, 2010},
        {"a start with a plus", from, "+1995", 1995, 2010},
        {"the earliest start", from, "1900", 1900, 2010},
        {"a start equal to the end", from, "2010", 2010, 2010},
        {"a start before 1900", from, "1899", 1990, 2010},
        {"a start after the end", from, "2011", 1990, 2010},
        {"a start with letters", from, "19a5", 1990, 2010},
        {"an empty start", from, "", 1990, 2010},
        {"a start beyond 64 bits", from, "99999999999999999999", 1990, 2010},
        {"a start while the end is no number", from, "1995", 1990, 2010, "soon"},
        {"a later end", until, "2015", 1990, 2015},
        {"this year as the end", until, thisYear, 1990, currentCalendarYear()},
        {"next year as the end", until, nextYear, 1990, 2010},
        {"an end before the start", until, "1989", 1990, 2010},
        {"an end with a space", until, "2015 ", 1990, 2010},
        {"an end while the start is no number", until, "2015", 1990, 2010, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each row, since a year accepted in one row would move the limits for the
        // next.
        Sheet sheet(editedFilter());
        Property<QString>& field = c.field == from ? sheet.viewModel.releaseYearFrom() : sheet.viewModel.releaseYearUntil();
        Property<QString>& other = c.field == from ? sheet.viewModel.releaseYearUntil() : sheet.viewModel.releaseYearFrom();
        // A default-constructed QString is null while "" is merely empty, so isNull() tells a row
        // without otherText from one that would empty the other field.
        if (!c.otherText.isNull())
            other.setValue(c.otherText);
        field.setValue(c.text);
        EXPECT_EQ(sheet.viewModel.mediasFilter().releaseYearFrom, c.expectedFrom);
        EXPECT_EQ(sheet.viewModel.mediasFilter().releaseYearUntil, c.expectedUntil);
        // The year bounds are the filter's own and no input moves them.
        EXPECT_EQ(sheet.viewModel.minimumYear(), 1900.0);
    }
}

TEST(MediasFilterViewControllerViewModel, roundsASliderValueToOneDecimalAndSettlesEveryControlOnIt)
{
    struct Case {
        double sliderValue;
        double rating;
        const char* label;
    };
    // Halves round away from zero: 7.25 gives 7.3 and -0.25 gives -0.3, which also shows that
    // negative values are not clamped. 9.96 carries over to 10. The label drops the decimal of a
    // whole number, so 7.0 reads "7".
    const Case cases[] = {
        {7.25, 7.3, "7.3"}, {7.24, 7.2, "7.2"}, {7.0, 7.0, "7"},  {0.05, 0.1, "0.1"},
        {9.96, 10.0, "10"}, {0.0, 0.0, "0"},    {-0.25, -0.3, "-0.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sliderValue);
        Sheet sheet;
        std::vector<double> sliderValuesSeen;
        // dropFirst() leaves out the value delivered on subscribing, so the list holds only what
        // the row itself causes.
        platform::Disposable watching = sheet.viewModel.imdbRatingSliderValue().dropFirst().observe(
            [&](double value) { sliderValuesSeen.push_back(value); });

        sheet.viewModel.imdbRatingSliderValue().setValue(c.sliderValue);
        EXPECT_DOUBLE_EQ(sheet.viewModel.imdbRating().value(), c.rating);
        EXPECT_DOUBLE_EQ(sheet.viewModel.imdbRatingSliderValue().value(), c.rating);
        EXPECT_EQ(sheet.viewModel.imdbRatingText().value(), c.label);
        EXPECT_DOUBLE_EQ(sheet.viewModel.mediasFilter().scoringFilter[1].minimumScoringValue, c.rating);
        EXPECT_EQ(sheet.viewModel.mediasFilter().scoringFilter[0].minimumScoringValue, 0.0) << "only the IMDb entry";
        // The rounded value comes back to the slider once; nothing goes round again.
        EXPECT_LE(sliderValuesSeen.size(), 2u);
    }
}

// Rounding happens on construction and reaches the filter copy as well, so a stored 6.45 becomes
// 6.5 there even if nobody touches the slider.
TEST(MediasFilterViewControllerViewModel, roundsAStoredScoreWithMoreDecimalsAsSoonAsItIsMade)
{
    MediasFilter stored = defaultFilter();
    stored.scoringFilter[1].minimumScoringValue = 6.45;
    Sheet sheet(stored);
    EXPECT_DOUBLE_EQ(sheet.viewModel.imdbRating().value(), 6.5);
    EXPECT_DOUBLE_EQ(sheet.viewModel.imdbRatingSliderValue().value(), 6.5);
    EXPECT_EQ(sheet.viewModel.imdbRatingText().value(), "6.5");
    EXPECT_DOUBLE_EQ(sheet.viewModel.mediasFilter().scoringFilter[1].minimumScoringValue, 6.5);
}

TEST(MediasFilterViewControllerViewModel, withoutAnImdbEntryTheRatingMovesButTheScoresStay)
{
    MediasFilter filter = defaultFilter();
    // The IMDb entry is found by its exact name: "imdb" in lower case does not match, so the
    // rating opens at 0 and not at 5. Moving the slider to 8 then neither overwrites one of these
    // scores nor adds a new one.
    filter.scoringFilter = {{"Rotten Tomatoes", 40}, {"imdb", 5}};
    Sheet sheet(filter);
    EXPECT_EQ(sheet.viewModel.imdbRating().value(), 0.0);
    EXPECT_EQ(sheet.viewModel.imdbRatingText().value(), "0");

    sheet.viewModel.imdbRatingSliderValue().setValue(8.0);
    EXPECT_EQ(sheet.viewModel.imdbRatingText().value(), "8");
    sheet.viewModel.applyMediasFilter();
    // Fatal, because the next line would index into an empty list if nothing had been applied.
    ASSERT_EQ(sheet.updater->applied.size(), 1);
    EXPECT_EQ(sheet.updater->applied[0].scoringFilter, filter.scoringFilter);
}

TEST(MediasFilterViewControllerViewModel, enablesTheGenreButtonsBySelectionCount)
{
    Sheet sheet;
    MediasFilterViewControllerViewModel& vm = sheet.viewModel;
    // Cells are made by index, but toggleGenreSelection takes a genre id; the test therefore reads
    // the id back from the cell.
    const auto firstCell = vm.makeGenreCellViewModel(0);
    const auto secondCell = vm.makeGenreCellViewModel(1);
    EXPECT_EQ(firstCell->mediaGenre().genre.id, 1);
    EXPECT_TRUE(firstCell->isSelected().value());
    EXPECT_EQ(vm.cellsViewModels().size(), 2);

    // Selecting or clearing all genres also writes the new state into the cells already made,
    // unlike the single toggle below.
    vm.setAllGenresSelected(false);
    EXPECT_TRUE(vm.isSelectAllButtonEnabled().value());
    EXPECT_FALSE(vm.isClearAllButtonEnabled().value());
    EXPECT_FALSE(firstCell->isSelected().value());
    EXPECT_FALSE(secondCell->isSelected().value());

    // One genre of 18 is now selected, so both buttons are enabled. The toggle changes the filter
    // and the buttons but leaves the cell's own property alone.
    vm.toggleGenreSelection(secondCell->mediaGenre().genre.id);
    EXPECT_TRUE(vm.isSelectAllButtonEnabled().value());
    EXPECT_TRUE(vm.isClearAllButtonEnabled().value());
    EXPECT_TRUE(vm.mediasFilter().mediaGenres[1].isSelected);
    EXPECT_FALSE(secondCell->isSelected().value()) << "the clicked box shows its state already";

    vm.toggleGenreSelection(secondCell->mediaGenre().genre.id);
    EXPECT_FALSE(vm.isClearAllButtonEnabled().value());

    // No genre has the id 404, so the toggle is ignored: the selection stays empty and there is
    // still nothing to clear.
    vm.toggleGenreSelection(404);
    EXPECT_FALSE(vm.isClearAllButtonEnabled().value());

    vm.setAllGenresSelected(true);
    EXPECT_FALSE(vm.isSelectAllButtonEnabled().value());
    EXPECT_TRUE(vm.isClearAllButtonEnabled().value());
    EXPECT_TRUE(secondCell->isSelected().value());

    // A cell made again for a genre is another entry.
    vm.makeGenreCellViewModel(1);
    EXPECT_EQ(vm.cellsViewModels().size(), 3);
}

TEST(MediasFilterViewControllerViewModel, applySendsTheEditedCopyThenAsksToClose)
{
    Sheet sheet;
    MediasFilterViewControllerViewModel& vm = sheet.viewModel;
    vm.releaseYearFrom().setValue("1980");
    vm.mediasFilterFetchType().setValue(DiscoverableMediaFetchType::newMedias);
    vm.mediasType().setValue(MediaType::tvshows);
    vm.imdbRatingSliderValue().setValue(5.5);
    // All genres start selected, so this toggle deselects id 3, which is index 2 in the expected
    // filter.
    vm.toggleGenreSelection(3);

    vm.applyMediasFilter();
    EXPECT_EQ(sheet.events, (QStringList{"update", "dismiss"}));
    ASSERT_EQ(sheet.updater->applied.size(), 1);
    // Starting from the default and comparing whole filters also catches a change to a field that
    // no control touched.
    MediasFilter expected = defaultFilter();
    expected.releaseYearFrom = 1980;
    expected.filterFetchType = DiscoverableMediaFetchType::newMedias;
    expected.mediaType = MediaType::tvshows;
    expected.scoringFilter[1].minimumScoringValue = 5.5;
    expected.mediaGenres[2].isSelected = false;
    EXPECT_EQ(sheet.updater->applied[0], expected);
}

// Cancelling has nothing to undo: the edits live in the view model's copy and are simply never
// handed to the updater. The channels setting was written through to the shared property when it
// was set, so it outlives the cancel.
TEST(MediasFilterViewControllerViewModel, cancelSendsNothingButTheChannelsSettingStays)
{
    Sheet sheet(editedFilter());
    sheet.viewModel.releaseYearUntil().setValue("2000");
    sheet.viewModel.setAllGenresSelected(false);
    sheet.viewModel.userChannelsResultsOnly().setValue(false);

    sheet.viewModel.cancelMediasFilter();
    EXPECT_EQ(sheet.events, QStringList{"dismiss"});
    EXPECT_TRUE(sheet.updater->applied.isEmpty());
    EXPECT_FALSE(sheet.userChannelsResultsOnly.value()) << "the discovery screen's own property";
}

TEST(MediasFilterViewControllerViewModel, resetLoadsTheDefaultIntoEveryControlAndNeitherAppliesNorCloses)
{
    // The years, score, media type, fetch type and genres all start away from the default, so a
    // control that the reset missed would show.
    MediasFilter applied = editedFilter();
    applied.mediaType = MediaType::movie;
    applied.filterFetchType = DiscoverableMediaFetchType::newMedias;
    applied.mediaGenres[0].isSelected = false;
    Sheet sheet(applied);
    MediasFilterViewControllerViewModel& vm = sheet.viewModel;
    const auto cell = vm.makeGenreCellViewModel(0);
    vm.setAllGenresSelected(false);
    vm.userChannelsResultsOnly().setValue(false);

    vm.resetMediasFilter();
    EXPECT_EQ(vm.mediasFilter(), defaultFilter());
    EXPECT_EQ(vm.releaseYearFrom().value(), "1900");
    EXPECT_EQ(vm.releaseYearUntil().value(), QString::number(currentCalendarYear()));
    EXPECT_EQ(vm.mediasFilterFetchType().value(), DiscoverableMediaFetchType::popular);
    EXPECT_EQ(vm.mediasType().value(), MediaType::all);
    EXPECT_EQ(vm.imdbRatingText().value(), "0");
    EXPECT_EQ(vm.imdbRatingSliderValue().value(), 0.0);
    // The cell was made before the reset and still follows it.
    EXPECT_TRUE(cell->isSelected().value());
    EXPECT_FALSE(vm.isSelectAllButtonEnabled().value());
    EXPECT_TRUE(vm.isClearAllButtonEnabled().value());
    // The channels setting is not part of the filter, so a reset leaves it as the user put it.
    EXPECT_FALSE(vm.userChannelsResultsOnly().value());
    EXPECT_EQ(sheet.events, QStringList{"default"});
}

TEST(MediasFilterViewControllerViewModel, resetWithoutADefaultChangesNothing)
{
    Sheet sheet(editedFilter());
    // The delegate is still asked, and records "default", but has no filter to give; the view
    // model then keeps the edited one.
    sheet.delegate.defaultFilter = std::nullopt;
    sheet.viewModel.resetMediasFilter();
    EXPECT_EQ(sheet.viewModel.mediasFilter(), editedFilter());
    EXPECT_EQ(sheet.viewModel.releaseYearFrom().value(), "1990");

    // Without a delegate the buttons only reach the updater.
    auto updater = std::make_shared<RecordingMediasFilterUpdater>(sheet.events);
    MediasFilterViewControllerViewModel orphan(editedFilter(), Property<bool>(true), updater);
    orphan.resetMediasFilter();
    orphan.cancelMediasFilter();
    EXPECT_EQ(orphan.mediasFilter(), editedFilter());
    orphan.applyMediasFilter();
    // The list is shared with the sheet: "default" comes from the sheet's reset above and "update"
    // from the orphan's apply. The orphan's reset and cancel left no trace.
    EXPECT_EQ(sheet.events, (QStringList{"default", "update"}));
}

} // namespace
