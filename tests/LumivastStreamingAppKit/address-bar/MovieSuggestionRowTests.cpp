/*
 * Checks the film rows of the suggestion list, from the texts a row's view model derives to the
 * pixels that are drawn. The film helper builds a title from fixed values, row wraps it in a view
 * model over the fixture's saved-titles database, and addItem puts a view for it into a list. Rows
 * share no state except that database, so a title saved in one row reaches the others through it.
 * Further tests cover the save button's colours, opening a title through a delegate that may be
 * gone, and posters loaded from a local server. Changes that travel through the store or the
 * network are awaited on the main queue.
 */
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionButton.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/MovieSuggestionCollectionViewItemViewModel.h"

#include "AddressBarFixture.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/lifecycle/ApplicationLookFixture.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "SuggestionRowScreens.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/StubMediaItem.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <vector>

using namespace lumivast;

namespace {

using Scores = std::optional<QList<tavrin::Scoring>>;

// Builds a title that is mostly defaults, so a test names only the values it is about. The unique
// identifier comes from title and media type, with blanks turned into hyphens: "Low Tide" as a
// movie contains "identifier=Low-Tide" and "mediatype=movie". Two films made with the same title
// and type therefore count as the same saved title.
std::shared_ptr<const tavrin::MediaItem> film(const QString& title, Scores scores = std::nullopt,
                                              const QString& mediaType = QStringLiteral("movie"),
                                              std::optional<qint64> year = 2019,
                                              std::optional<platform::Url> poster = std::nullopt)
{
    test::MediaItemValues values;
    values.title = title;
    values.identifier = title;
    values.uniqueIdentifier = "justwatch:///?jw_entity_id=tm1&identifier=" + QString(title).replace(' ', '-') + "&mediatype=" + mediaType;
    values.scores = std::move(scores);
    values.mediaType = mediaType;
    values.releaseYear = year;
    values.posterURL = std::move(poster);
    return test::StubMediaItem::make(std::move(values));
}

// Keeps the opened titles as shared pointers, so a test can compare them by identity with the
// title it put in.
struct RecordingViewer : MovieSuggestionCollectionViewItemViewModelDelegate {
    void openMedia(const std::shared_ptr<const tavrin::MediaItem>& mediaItem) override { opened.push_back(mediaItem); }
    std::vector<std::shared_ptr<const tavrin::MediaItem>> opened;
};

// Film rows over a real saved-titles database.
struct MovieRowTest : test::AddressBarFixture {
    // Each call creates a separate view model over the shared database, so two rows for one title
    // can agree only through what is stored.
    std::shared_ptr<MovieSuggestionCollectionViewItemViewModel> row(std::shared_ptr<const tavrin::MediaItem> item)
    {
        return std::make_shared<MovieSuggestionCollectionViewItemViewModel>(std::move(item), persistence);
    }
};

std::unique_ptr<QWidget> darkList()
{
    return test::darkRowList(560);
}

// The list owns the item as its parent, so the returned pointer is good for as long as the list
// lives. The view model is shared, and the caller may keep a copy to change the row later.
MovieSuggestionCollectionViewItem* addItem(QWidget& list, std::shared_ptr<AutoSuggestionCellViewModel> viewModel)
{
    auto* item = new MovieSuggestionCollectionViewItem(&list);
    item->setFixedHeight(64);
    item->setViewModel(std::move(viewModel));
    list.layout()->addWidget(item);
    return item;
}

void saveScreenshot(QWidget& list, const QString& name)
{
    test::saveRowsScreenshot(list, name);
}

// The picture is chosen from the exact score and the text from the score cut to a whole number. So
// 75 and 75.5 both read "75%", but the first is red and the second fresh. Above 75 is fresh, 60 up
// to and including 75 is red, and below 60 is low.
TEST_F(MovieRowTest, readsTheFirstScoreOfEachSourceAndShowsIt)
{
    // NaN has no defined conversion to a whole number, and comparisons with a threshold are false
    // for it. It has to be treated as no score, with neither text nor picture.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Source names are matched exactly, letter case included, and later scores of the same source
    // are ignored. IMDB values keep at least one decimal, so 8 reads "8.0". Otherwise they use the
    // fewest digits that give back the same double, which for 0.1 + 0.2 is 0.30000000000000004.
    const struct {
        const char* name;
        Scores scores;
        QString tomatoText;
        std::optional<QString> tomatoImage;
        QString imdbText;
    } cases[] = {
        {"75 is red", QList<tavrin::Scoring>{{"Rotten Tomatoes", 75}}, "75%", "rotten-red", ""},
        {"just above 75 is fresh, cut to 75", QList<tavrin::Scoring>{{"Rotten Tomatoes", 75.5}}, "75%", "rotten-fresh", ""},
        {"60 is red", QList<tavrin::Scoring>{{"Rotten Tomatoes", 60}}, "60%", "rotten-red", ""},
        {"just under 60 is low", QList<tavrin::Scoring>{{"Rotten Tomatoes", 59.9}}, "59%", "rotten-low", ""},
        {"85.9 shows 85", QList<tavrin::Scoring>{{"Rotten Tomatoes", 85.9}}, "85%", "rotten-fresh", ""},
        {"cut toward zero", QList<tavrin::Scoring>{{"Rotten Tomatoes", -0.5}}, "0%", "rotten-low", ""},
        {"the first of each source counts",
         QList<tavrin::Scoring>{{"IMDB", 7.0}, {"Rotten Tomatoes", 91.0}, {"Rotten Tomatoes", 10.0}, {"IMDB", 2.0}}, "91%",
         "rotten-fresh", "7.0"},
        {"a name in other letter case is no score", QList<tavrin::Scoring>{{"rotten tomatoes", 90}, {"imdb", 8}}, "",
         std::nullopt, ""},
        {"IMDB with its tenths", QList<tavrin::Scoring>{{"IMDB", 7.5}}, "", std::nullopt, "7.5"},
        {"IMDB whole", QList<tavrin::Scoring>{{"IMDB", 8}}, "", std::nullopt, "8.0"},
        {"IMDB in its shortest exact form", QList<tavrin::Scoring>{{"IMDB", 0.1 + 0.2}}, "", std::nullopt,
         "0.30000000000000004"},
        {"a tomato score that is no number", QList<tavrin::Scoring>{{"Rotten Tomatoes", nan}}, "", std::nullopt, ""},
        {"no scores at all", std::nullopt, "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = row(film("Lantern", c.scores));
        EXPECT_EQ(shown->cellType(), AutoSuggestionCellType::movie);
        EXPECT_EQ(shown->title(), "Lantern");
        EXPECT_EQ(shown->rottenTomatoesText(), c.tomatoText);
        EXPECT_EQ(shown->rottenTomatoesImageName(), c.tomatoImage);
        // Our own drawings come with the package.
        EXPECT_EQ(shown->rottenTomatoesImage().has_value(), c.tomatoImage.has_value());
        EXPECT_EQ(shown->imdbText(), c.imdbText);
    }
}

// A missing year leaves its label empty, while a missing score hides its whole group, so no
// picture stands there without a number.
TEST_F(MovieRowTest, theRowShowsTheTitleItsKindAndItsScores)
{
    std::unique_ptr<QWidget> list = darkList();
    const struct {
        const char* name;
        std::shared_ptr<const tavrin::MediaItem> item;
        QString year;
        QString badge;
        QColor badgeColor;
        bool tomatoShown;
        bool imdbShown;
    } cases[] = {
        {"a film with both scores",
         film("The Lantern Keeper", QList<tavrin::Scoring>{{"IMDB", 7.4}, {"Rotten Tomatoes", 88}}), "2019", "Movie",
         MovieSuggestionCollectionViewItem::movieColor(), true, true},
        {"a series without scores or year", film("Harbour Lights", std::nullopt, "show", std::nullopt), "", "Series",
         MovieSuggestionCollectionViewItem::seriesColor(), false, false},
        {"a series with only IMDB", film("Tidewater", QList<tavrin::Scoring>{{"IMDB", 6}}, "show", 2021), "2021", "Series",
         MovieSuggestionCollectionViewItem::seriesColor(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieSuggestionCollectionViewItem* item = addItem(*list, row(c.item));
        EXPECT_EQ(item->titleLabel()->text(), c.item->title());
        EXPECT_EQ(item->releaseYearLabel()->text(), c.year);
        EXPECT_EQ(item->mediaTypeLabel()->text(), c.badge);
        // The badge's colour is set through the palette's text colour, so it can be read back
        // without drawing the row.
        EXPECT_EQ(item->mediaTypeLabel()->palette().color(QPalette::WindowText), c.badgeColor);
        // The list is not shown in this test, so isVisible would be false for all of these.
        // isHidden gives the state of the group itself.
        EXPECT_EQ(item->rottenTomatoesStackView()->isHidden(), !c.tomatoShown);
        EXPECT_EQ(item->rottenTomatoesImageView()->pixmap().isNull(), !c.tomatoShown);
        EXPECT_EQ(item->imdbStackView()->isHidden(), !c.imdbShown);
    }

    // Another kind of title keeps the badge the row showed last.
    MovieSuggestionCollectionViewItem* reused = addItem(*list, row(film("Harbour Lights", std::nullopt, "show")));
    // "show_season" is neither the film nor the series type, so the title changes while badge text
    // and colour stay as the previous view model set them.
    reused->setViewModel(row(film("Season 2", std::nullopt, "show_season", std::nullopt)));
    EXPECT_EQ(reused->titleLabel()->text(), "Season 2");
    EXPECT_EQ(reused->mediaTypeLabel()->text(), "Series");
    EXPECT_EQ(reused->mediaTypeLabel()->palette().color(QPalette::WindowText), MovieSuggestionCollectionViewItem::seriesColor());

    // Another kind of row is kept and changes nothing on screen.
    reused->setViewModel(std::make_shared<WebAutoCompleteCollectionViewItemViewModel>(Suggestion::query("x", "")));
    EXPECT_EQ(reused->titleLabel()->text(), "Season 2");
}

// The rows do not know each other. A click changes the store, and each row showing that title has
// to pick the change up from there.
TEST_F(MovieRowTest, savingATitleSwitchesEveryRowShowingIt)
{
    std::unique_ptr<QWidget> list = darkList();
    const auto lantern = film("The Lantern Keeper", QList<tavrin::Scoring>{{"IMDB", 7.4}, {"Rotten Tomatoes", 88}});
    const auto harbour = film("Harbour Lights", QList<tavrin::Scoring>{{"Rotten Tomatoes", 55}}, "show", 2021);
    // The toggle saves a title that is not stored yet. The assertion after it makes sure it went
    // that way, as the clicks below count on the starting state.
    persistence->toggleSaved(savedMediaItem(*lantern));
    ASSERT_TRUE(persistence->isMediaItemSaved(lantern->uniqueIdentifier()));

    // The same title in two lists (rows of their own), and another title.
    MovieSuggestionCollectionViewItem* first = addItem(*list, row(lantern));
    MovieSuggestionCollectionViewItem* second = addItem(*list, row(lantern));
    MovieSuggestionCollectionViewItem* other = addItem(*list, row(harbour));
    list->show();

    // The saved state shows in two ways that must agree: the name of the picture and the button's
    // fill, which is absent when the title is not saved.
    const auto expectSaved = [](MovieSuggestionCollectionViewItem* item, bool saved) {
        EXPECT_EQ(item->saveButtonImageName(), saved ? "bookmark_button" : "bookmark_border_button");
        EXPECT_EQ(item->saveButton()->layerBackgroundColor(),
                  saved ? std::optional<QColor>(style::movieSuggestion().saved) : std::nullopt);
        EXPECT_FALSE(item->saveButton()->icon().isNull());
    };
    expectSaved(first, true);
    expectSaved(second, true);
    expectSaved(other, false);
    saveScreenshot(*list, QStringLiteral("film-rows-saved-and-not.png"));

    // The click is on the first row, but the wait is for the second, which can learn of it only
    // through the store.
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return second->saveButtonImageName() == "bookmark_border_button"; }));
    EXPECT_FALSE(persistence->isMediaItemSaved(lantern->uniqueIdentifier()));
    expectSaved(first, false);
    expectSaved(second, false);
    expectSaved(other, false);

    QTest::mouseClick(other->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return other->saveButtonImageName() == "bookmark_button"; }));
    EXPECT_TRUE(persistence->isMediaItemSaved(harbour->uniqueIdentifier()));
    expectSaved(first, false);
    expectSaved(other, true);

    // A row given another view model stops following the first one's title.
    second->setViewModel(row(harbour));
    expectSaved(second, true);
    // Saves the lantern title again. The second row used to show it and must now keep its own
    // title and state.
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return first->saveButtonImageName() == "bookmark_button"; }));
    EXPECT_EQ(second->titleLabel()->text(), "Harbour Lights");
    expectSaved(second, true);
}

// A fill colour wins over the pressed state and is used for background and border alike. Without
// one, the pressed state picks both from the chip style.
TEST(MovieSuggestionButton, drawsItsChipByPressedStateAndColour)
{
    const style::ChipStyle& chip = style::saveChip();
    const QColor saved = style::movieSuggestion().saved;
    const struct {
        const char* name;
        bool pressed;
        std::optional<QColor> colour;
        QColor background;
        QColor border;
    } cases[] = {
        {"pressed, filled", true, saved, saved, saved},
        {"pressed, outlined: the border as it was", true, std::nullopt, chip.pressedFill, chip.outline},
        {"filled", false, saved, saved, saved},
        {"outlined", false, std::nullopt, chip.restingFill, chip.restingOutline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row, so neither colour nor pressed state carries over from the row
        // before.
        MovieSuggestionButton button;
        button.resize(30, 24);
        EXPECT_EQ(button.look().cornerRadius, 6.0);
        EXPECT_EQ(button.look().borderWidth, 1.0);
        button.setLayerBackgroundColor(c.colour);
        // Sets the pressed look without a click, so no click handler runs.
        button.setDown(c.pressed);
        (void)button.grab(); // draws
        EXPECT_EQ(button.look().background, c.background);
        EXPECT_EQ(button.look().border, c.border);
    }
}

// The view model holds its delegate weakly, so a row may outlive the viewer it reports to.
TEST_F(MovieRowTest, theWatchControlOpensTheTitleWhileItsListLives)
{
    // Held by a unique_ptr so that the test can destroy it halfway while the row and its view
    // model live on.
    auto viewer = std::make_unique<RecordingViewer>();
    const auto lantern = film("The Lantern Keeper");
    const auto shown = row(lantern);
    shown->setDelegate(viewer->weakReference());
    MovieSuggestionCollectionViewItem item;
    item.setViewModel(shown);
    item.show();
    QTest::mouseClick(item.watchButton(), Qt::LeftButton);
    ASSERT_EQ(viewer->opened.size(), 1u);
    // Compares the pointers, so the viewer must get the very title the row was made from and not
    // an equal copy.
    EXPECT_EQ(viewer->opened.front(), lantern);

    viewer.reset();
    QTest::mouseClick(item.watchButton(), Qt::LeftButton); // nothing to call, and no crash
}

// The server is declared before the item, so it is still there when the item is destroyed. Its
// address is asked from the server at run time.
TEST_F(MovieRowTest, thePosterComesThroughTheImageLoader)
{
    test::TestHttpServer posters;
    posters.setResponse("/poster/lantern.png",
                        test::CannedResponse{200, {{"Content-Type", "image/png"}}, test::pngBytes(QSize(80, 112), QColor(200, 120, 40))});
    MovieSuggestionCollectionViewItem item;
    item.setViewModel(row(film("The Lantern Keeper", std::nullopt, "movie", 2019, test::url(posters.url("/poster/lantern.png")))));
    // The picture comes over HTTP, so it appears some time after the view model was set.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !item.posterImageView()->pixmap().isNull(); }));

    // A title without a poster clears it.
    item.setViewModel(row(film("Harbour Lights")));
    // No wait here: the old poster has to go as soon as the new title is set, or a reused row
    // would show the picture of another film.
    EXPECT_TRUE(item.posterImageView()->pixmap().isNull());
}

// The "Series" badge is small bold text: on the list's ground and on a highlighted row it reads at
// 4.5:1, in a blue near (0.24, 0.54, 0.84) that is the series' own, not the links' accent.
TEST_F(MovieRowTest, theSeriesBadgeReadsInItsOwnBlueOnPlainAndHighlightedRows)
{
    std::unique_ptr<QWidget> list = darkList();
    // Copies the palette and changes just the window colour, so the rows are drawn on the real
    // list's ground and not on the one the test list came with.
    QPalette ground = list->palette();
    ground.setColor(QPalette::Window, style::suggestionList().background);
    list->setPalette(ground);
    const std::shared_ptr<AutoSuggestionCellViewModel> rows[] = {
        row(film("Harbour Lights", std::nullopt, "show", 2021)),
        row(film("Tidewater", std::nullopt, "show", 2022)),
    };
    MovieSuggestionCollectionViewItem* items[] = {addItem(*list, rows[0]), addItem(*list, rows[1])};
    // Highlighted through the view model after the item was attached, so the item has to follow
    // the change.
    rows[1]->setHighlighted(true);
    list->show();
    // The window has to be exposed before the picture is taken, as the contrast is measured on
    // drawn pixels.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list->windowHandle() && list->windowHandle()->isExposed(); }));
    const QImage picture = list->grab().toImage();
    saveScreenshot(*list, QStringLiteral("series-badges.png"));
    const QColor series = items[0]->mediaTypeLabel()->palette().color(QPalette::WindowText);
    // The fractions named above times 255 give about 61, 138 and 214. The margin of 20 allows a
    // shift in shade but not a change to another colour.
    EXPECT_NEAR(series.red(), 61, 20);
    EXPECT_NEAR(series.green(), 138, 20);
    EXPECT_NEAR(series.blue(), 214, 20);
    for (MovieSuggestionCollectionViewItem* item : items) {
        SCOPED_TRACE(item->titleLabel()->text().toStdString());
        ASSERT_EQ(item->mediaTypeLabel()->text(), "Series");
        // The badge's position is turned into list coordinates, because the picture is of the
        // whole list.
        const QRect badge(item->mediaTypeLabel()->mapTo(list.get(), QPoint(0, 0)), item->mediaTypeLabel()->size());
        // Taken from a corner of the row in the picture itself, so the highlighted row is measured
        // against the ground that was drawn under it.
        const QColor rowGround = picture.pixelColor(item->mapTo(list.get(), QPoint(2, 2)));
        EXPECT_GE(test::strongestContrast(picture, badge, rowGround), 4.5) << "on " << rowGround.name().toStdString();
    }
}

// Puts a saved film, a highlighted series and a film with a low score in one list, so a single
// screenshot shows the looks side by side.
TEST_F(MovieRowTest, highlightedAndPlainRowsOfEveryKindAsTheListShowsThem)
{
    std::unique_ptr<QWidget> list = darkList();
    const auto lantern = film("The Lantern Keeper", QList<tavrin::Scoring>{{"IMDB", 7.4}, {"Rotten Tomatoes", 88}});
    persistence->toggleSaved(savedMediaItem(*lantern));
    const std::shared_ptr<AutoSuggestionCellViewModel> rows[] = {
        row(lantern),
        row(film("Harbour Lights", QList<tavrin::Scoring>{{"IMDB", 8}, {"Rotten Tomatoes", 64}}, "show", 2021)),
        row(film("Low Tide", QList<tavrin::Scoring>{{"Rotten Tomatoes", 31}}, "movie", 2008)),
    };
    std::vector<MovieSuggestionCollectionViewItem*> items;
    for (const auto& shown : rows)
        items.push_back(addItem(*list, shown));
    rows[1]->setHighlighted(true);
    list->show();
    EXPECT_TRUE(items[1]->isHighlightShown());
    EXPECT_FALSE(items[0]->isHighlightShown());
    // Reads a drawn pixel near the row's corner, so the highlight must really be painted and not
    // just be reported by isHighlightShown. rgb() reduces both colours to 8 bits a channel, which
    // makes them comparable however they were built.
    EXPECT_EQ(items[1]->grab().toImage().pixelColor(2, 2).rgb(), AutoSuggestionItem::highlightColor().rgb());
    saveScreenshot(*list, QStringLiteral("film-rows.png"));
}

} // namespace
