/*
 * Checks one tile of the media grid and its view model against a real store in a temporary folder
 * and a local HTTP server that serves the posters. A test gives the tile a model with
 * setViewModel, calls updateContent to show it, and prepareForReuse between two titles. Pictures
 * arrive later, so tests that look at them run the main queue until the pixmap or its scaling
 * changes. Models made in one test share the fixture's store, so a title saved there changes each
 * model of that title.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"

#include "DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "support/ElidedLabels.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace {

using namespace lumivast;

class MediaCellTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Paths without a response of their own answer 404, which is how "/missing.png" becomes a
        // poster that fails to load.
        server.setDefaultResponse({404, {}, {}});
        // At 375 pixels the picture is higher than the 300 the thumbnail check allows, so a
        // full-size decode would fail there.
        server.setResponse("/poster.png", {200, {{"Content-Type", "image/png"}}, test::pngBytes(QSize(250, 375), QColor(40, 120, 200))});
    }

    // Without a poster path the title carries no address at all, which is a different case from an
    // address that fails to load. The title is made from the identifier: "7" gives "Title 7".
    std::shared_ptr<DiscoverableMediasCollectionViewItemViewModel> model(const QString& identifier,
                                                                         std::optional<QString> poster = std::nullopt)
    {
        std::optional<platform::Url> url;
        if (poster)
            url = platform::Url::fromString(server.url(*poster)).value();
        return std::make_shared<DiscoverableMediasCollectionViewItemViewModel>(test::titled(identifier, url), persistence);
    }

    std::unique_ptr<DiscoverableMediasCollectionViewItem> tile()
    {
        auto item = std::make_unique<DiscoverableMediasCollectionViewItem>(nullptr, &loader);
        item->resize(103, 162);
        return item;
    }

    // Members are destroyed in reverse order, so the folder has to come first: the store and the
    // image cache keep their files in it.
    QTemporaryDir folder;
    test::TestHttpServer server;
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    platform::ImageLoader loader{std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}),
                                 std::make_shared<platform::ImageCache>(folder.filePath("images"))};
};

TEST_F(MediaCellTest, theSavedStateStartsFromTheStoreAndFollowsEverySavedListByExactIdentifier)
{
    const auto saved = model("1");
    // Saved before the rows' models exist, so their first state has to come from the store.
    persistence->toggleSaved(savedMediaItem(*saved->mediaItem()));

    struct Row {
        const char* name;
        QString identifier;
        BookmarkPersistenceState state;
    };
    // "11" begins with "1", so a lookup by prefix would wrongly call it saved.
    const Row rows[] = {
        {"the saved title", "1", BookmarkPersistenceState::persisted},
        {"another title", "2", BookmarkPersistenceState::unPersisted},
        {"a title whose identifier starts alike", "11", BookmarkPersistenceState::unPersisted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model(row.identifier)->bookmarkPersistedState().value(), row.state);
    }

    // Saved elsewhere (the detail page): every model of the title follows at once.
    const auto first = model("2");
    const auto second = model("2");
    const auto other = model("3");
    // Nothing runs the main queue between this and the checks, so the change must reach both
    // models within the call.
    persistence->toggleSaved(savedMediaItem(*first->mediaItem()));
    EXPECT_EQ(first->bookmarkPersistedState().value(), BookmarkPersistenceState::persisted);
    EXPECT_EQ(second->bookmarkPersistedState().value(), BookmarkPersistenceState::persisted);
    EXPECT_EQ(other->bookmarkPersistedState().value(), BookmarkPersistenceState::unPersisted);
    EXPECT_EQ(first->saveButtonAppearance().backgroundColor, style::tile::discoverable().savedChip);
    EXPECT_EQ(first->saveButtonAppearance().imageName, "bookmark_button");
    EXPECT_EQ(other->saveButtonAppearance().backgroundColor, style::tile::discoverable().unsavedChip);
    EXPECT_EQ(other->saveButtonAppearance().imageName, "bookmark_border_button");
}

TEST_F(MediaCellTest, atRestTheCardLeavesRoomToGrowAboutTheCentre)
{
    QWidget host;
    host.resize(300, 300);
    auto item = tile();
    // The item is declared after the host and so destroyed first, which takes it out of the host's
    // children; in the other order the host and the unique_ptr would both delete it.
    item->setParent(&host);
    host.show();
    item->setViewModel(model("6"));
    item->updateContent();
    EXPECT_EQ(item->cardView()->geometry(), item->restingCardGeometry());
    EXPECT_DOUBLE_EQ(item->mediaPoster()->alphaValue(), 0.85);
    // QRectF keeps the half pixel: a width of 103 gives 51.5, where QRect::center would give 51.
    const QPointF centre = QRectF(item->rect()).center();
    EXPECT_NEAR(QRectF(item->hoveredCardGeometry()).center().x(), centre.x(), 1.0);
    // One pixel of slack covers rounding to whole pixels: a card 90 wide would grow to 95.4, so 95
    // and 96 both pass.
    EXPECT_NEAR(item->hoveredCardGeometry().width(), item->restingCardGeometry().width() * 1.06, 1.0);
    EXPECT_TRUE(item->rect().contains(item->hoveredCardGeometry())) << "the grown card stays inside the tile";
}

// A title wider than the tile was clipped mid-letter, with nothing to say it went on.
TEST_F(MediaCellTest, aLongTitleIsCutWithAnEllipsisAndShownWholeAsTheTilesToolTip)
{
    QWidget host;
    host.resize(200, 220);
    std::unique_ptr<DiscoverableMediasCollectionViewItem> item = tile();
    item->setParent(&host);
    host.show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return item->isVisible(); }));

    item->setViewModel(model("of a film whose name runs on well past the width of any tile"));
    item->updateContent();
    const QString whole = "Title of a film whose name runs on well past the width of any tile";
    EXPECT_TRUE(test::showsCut(*item->mediaTitle(), whole));
    // Mapped to the host once and used again after reuse, so the label must still lie under this
    // point with the short title.
    const QPoint onTitle = item->mediaTitle()->mapTo(&host, item->mediaTitle()->rect().center());
    EXPECT_EQ(test::toolTipUnder(host, onTitle), whole);

    item->prepareForReuse();
    item->setViewModel(model("7"));
    item->updateContent();
    EXPECT_EQ(item->mediaTitle()->text(), "Title 7");
    EXPECT_EQ(test::toolTipUnder(host, onTitle), "Title 7");
}

TEST_F(MediaCellTest, aTitleWithoutAPosterShowsThePlaceholderScaledDownAndAReusedTileStretchesAgain)
{
    auto item = tile();
    item->setViewModel(model("7"));
    item->updateContent();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !item->mediaPoster()->pixmap().isNull(); }));
    EXPECT_EQ(item->mediaPoster()->imageScaling(), DiscoverablePosterView::ImageScaling::proportionallyDown);
    EXPECT_EQ(item->mediaTitle()->text(), "Title 7");

    // Reuse has to undo the placeholder's scaling and clear its pixmap before the next title
    // brings its own.
    item->prepareForReuse();
    EXPECT_EQ(item->mediaPoster()->imageScaling(), DiscoverablePosterView::ImageScaling::axesIndependently);
    EXPECT_TRUE(item->mediaPoster()->pixmap().isNull());

    item->setViewModel(model("8", QStringLiteral("/poster.png")));
    item->updateContent();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !item->mediaPoster()->pixmap().isNull(); }));
    EXPECT_EQ(item->mediaPoster()->imageScaling(), DiscoverablePosterView::ImageScaling::axesIndependently);
    EXPECT_LE(item->mediaPoster()->pixmap().width(), 250);
    EXPECT_LE(item->mediaPoster()->pixmap().height(), 300) << "decoded as a thumbnail";

    item->setViewModel(model("9", QStringLiteral("/missing.png")));
    // Reuse leaves the scaling at axesIndependently, so the wait below ends only when the tile has
    // switched to the placeholder's scaling.
    item->prepareForReuse();
    item->updateContent();
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return item->mediaPoster()->imageScaling() == DiscoverablePosterView::ImageScaling::proportionallyDown; }));
}

TEST_F(MediaCellTest, aReusedTileStopsFollowingThePreviousTitle)
{
    auto item = tile();
    const auto first = model("20");
    item->setViewModel(first);
    item->updateContent();
    const auto second = model("21");
    item->prepareForReuse();
    item->setViewModel(second);
    item->updateContent();
    // The first model is still alive and turns to saved; a tile still observing it would take the
    // savedChip colour.
    persistence->toggleSaved(savedMediaItem(*first->mediaItem()));
    EXPECT_EQ(item->saveButton()->buttonBackgroundColor(), style::tile::discoverable().unsavedChip) << "still the second title's look";
}

} // namespace

// A catalogue's title that looked like markup was shown as rich text, tags gone.
TEST_F(MediaCellTest, aTitleThatLooksLikeMarkupIsShownAsWritten)
{
    std::unique_ptr<DiscoverableMediasCollectionViewItem> item = tile();
    item->setViewModel(model("<b>Bold</b> & <img src=\"file:///etc/hostname\">"));
    item->updateContent();
    // QLabel's default, Qt::AutoText, would guess rich text from the tags and render them.
    EXPECT_EQ(item->mediaTitle()->textFormat(), Qt::PlainText);
    // The source text is compared, since the label's own text may be cut to the tile's width.
    EXPECT_EQ(elidedTextSource(*item->mediaTitle()), "Title <b>Bold</b> & <img src=\"file:///etc/hostname\">");
}
