/*
 * Checks the view model behind the channel grid: how it turns a list of channels into tiles,
 * passes clicks, edits, deletes and moves to its delegate, and follows a persistence service. Most
 * tests run on a fixture that joins a model to an in-memory service, one edit mode property and a
 * delegate that writes each request down as text, so an expectation is a list of strings in call
 * order. Tiles reach that delegate through the model, which is their own delegate. The last test
 * uses a Realm-backed service and a delegate that carries requests out, so stored changes come
 * back and rebuild the tiles.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"

#include "../core/persistence/PersistenceTestSupport.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "support/ImageFixtures.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

using namespace lumivast;
using persistence_test::customChannel;
using persistence_test::namesOf;
using persistence_test::Recorder;
using platform::IndexPath;
using Model = ChannelSelectorViewControllerViewModel;
using Item = ChannelCollectionViewItem;

namespace {

// A channel tile is described by its channel's name, an action tile by a plus sign and its action.
// asChannel gives null for an action tile, which is what leads to the second return.
QString describe(const Item& item)
{
    if (const Channel* channel = item.asChannel())
        return channel->name;
    return item.asAction() == ChannelActionType::add ? "+add" : "+other";
}

// Comparing the resulting string lists checks the number, kind and order of tiles in one
// expectation.
QStringList describe(const QList<Item>& items)
{
    QStringList names;
    for (const Item& item : items)
        names << describe(item);
    return names;
}

// Makes c0, c1 and so on, with the index equal to the number in the name, so a reordered list
// still shows where each channel started. A count of 0 gives an empty list.
QList<Channel> channels(int count)
{
    QList<Channel> made;
    for (int i = 0; i < count; ++i)
        made << customChannel(QString("c%1").arg(i), i, QString("https://site%1.example/").arg(i));
    return made;
}

// What the grid asks of its owner, in order: "open c0", "edit +add", "move c1 2", ...
class RecordingGridDelegate : public ChannelSelectorViewModelDelegate {
public:
    QStringList calls;
    QList<Channel> stored;
    // Set: loadChannels keeps the completion instead of answering.
    bool answerLater = false;
    // Filled while answerLater is set. The test then calls it itself, to play an answer that
    // arrives after the request has returned.
    std::function<void(const QList<Channel>&)> pendingCompletion;

    // Logs the request, then by default answers from the stored list before returning, so a fetch
    // is complete as soon as the call comes back.
    void loadChannels(std::function<void(const QList<Channel>&)> completion) override
    {
        calls << "load";
        if (answerLater)
            pendingCompletion = std::move(completion);
        else
            completion(stored);
    }
    // Set: an open also says the edit mode it found.
    const platform::Property<EditMode>* noteEditModeAtOpen = nullptr;

    // The edit mode is read here, inside the call, because a check after the click could not tell
    // whether the mode changed before or after the open.
    void openItem(const Item& item) override
    {
        QString call = "open " + describe(item);
        if (noteEditModeAtOpen)
            call += noteEditModeAtOpen->value() == EditMode::on ? " (edit mode on)" : " (edit mode off)";
        calls << call;
    }
    void editItem(const Item& item) override { calls << "edit " + describe(item); }
    void moveItem(const Item& item, int to) override { calls << QString("move %1 %2").arg(describe(item)).arg(to); }
    void deleteItem(const Item& item) override { calls << "delete " + describe(item); }
};

class GridModelTest : public testing::Test {
protected:
    // The model gets its delegate and refresh callback before its first channels. The counter is
    // zeroed last, so the refresh caused by that first update is not counted and each test sees
    // just its own. The callback captures the fixture, so the model must not outlive it; tests
    // keep it in a local variable.
    std::unique_ptr<Model> makeModel(int channelCount = 0)
    {
        auto model = std::make_unique<Model>(editMode, persistence);
        model->setDelegate(delegate.weakReference());
        model->refresh = [this] { ++refreshes; };
        if (channelCount > 0)
            model->update(channels(channelCount));
        refreshes = 0;
        return model;
    }

    // Shared by the model, its tiles and the test: setting it here is seen through all of them. It
    // lives as long as the fixture, so tests that loop over cases must set it again for each case.
    platform::Property<EditMode> editMode{EditMode::off};
    // The lookup passed in finds nothing for any site.
    InMemoryPersistenceService persistence{[](const SiteIdentifier&) { return std::nullopt; }};
    RecordingGridDelegate delegate;
    int refreshes = 0;
};

// ---- rebuild ---------------------------------------------------------------------------------

TEST_F(GridModelTest, aRebuildListsTheChannelsInTheirOrderThenTheAddTile)
{
    // One row per size of list. The add tile is listed even with no channels, yet the state is
    // then empty, so the state follows the channels and not the tiles.
    struct Case {
        int channels;
        QStringList tiles;
        ChannelSelectorState state;
    };
    const Case cases[] = {
        {0, {"+add"}, ChannelSelectorState::empty},
        {1, {"c0", "+add"}, ChannelSelectorState::loaded},
        {3, {"c0", "c1", "c2", "+add"}, ChannelSelectorState::loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const auto model = makeModel();
        model->update(channels(c.channels));

        EXPECT_EQ(describe(model->selectorChannels()), c.tiles);
        EXPECT_EQ(model->channelSelectorState().value(), c.state);
        EXPECT_EQ(refreshes, 1);
        // Fatal on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(model->channelCollecionViewModels().size(), model->selectorChannels().size());
        for (int i = 0; i < model->selectorChannels().size(); ++i) {
            const auto& tile = model->channelCollecionViewModels()[i];
            EXPECT_EQ(tile->channel(), model->selectorChannels()[i]);
            // The tile's delegate is the model itself, which is how a gesture on a tile gets to
            // the grid's owner.
            EXPECT_EQ(tile->delegate().get(), model.get());
            EXPECT_EQ(tile->cellHighlightState().value(), ChannelSelectorCellHighlightState::unHighligted);
        }
    }
}

TEST_F(GridModelTest, theRebuildKeepsTheGivenOrderNotTheIndexes)
{
    const auto model = makeModel();
    QList<Channel> given = channels(3);
    // The first and last channels change places but keep their indexes, so the list carries 2, 1,
    // 0. A rebuild that sorted by index would give c0 first and fail.
    std::swap(given[0], given[2]);
    model->update(given);
    EXPECT_EQ(describe(model->selectorChannels()), QStringList({"c2", "c1", "c0", "+add"}));
}

TEST_F(GridModelTest, theStateIsSetTwiceOnEveryRebuildAndRefreshComesLast)
{
    const auto model = makeModel();
    Recorder<ChannelSelectorState> states(model->channelSelectorState());
    // Notes how many tile view models exist at the moment of each refresh. A refresh sent before
    // the new tiles were in place would show the count of the previous rebuild.
    QList<size_t> tilesAtRefresh;
    model->refresh = [&] { tilesAtRefresh << size_t(model->channelCollecionViewModels().size()); };

    model->update({});
    model->update(channels(2));
    model->update({});

    using enum ChannelSelectorState;
    // Seven values from three updates: the one present when recording starts, then two for each
    // update. The repeats are recorded too, so setting an equal value still notifies.
    EXPECT_EQ(states.values, QList<ChannelSelectorState>({empty, empty, empty, loaded, loaded, empty, empty}));
    // No channels give the add tile alone, so 1; two channels and the add tile give 3.
    EXPECT_EQ(tilesAtRefresh, QList<size_t>({1, 3, 1}));
}

TEST_F(GridModelTest, aSecondRebuildReplacesEveryTileViewModelAndTheyAllShareTheEditMode)
{
    const auto model = makeModel();
    const QList<Channel> stored = channels(2);
    model->update(stored);
    // This copy keeps the old view models alive, so a new one cannot be given the address of an
    // old one and the pointer comparison below is meaningful.
    const auto before = model->channelCollecionViewModels();
    model->update(stored);
    const auto after = model->channelCollecionViewModels();
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(after[i], before[i]);
        EXPECT_EQ(after[i]->channel(), before[i]->channel());
    }

    // Set after both rebuilds: the new tiles must follow the shared property, not hold the value
    // they were built with.
    editMode.setValue(EditMode::on);
    for (const auto& tile : after)
        EXPECT_EQ(tile->editMode().value(), EditMode::on);
    EXPECT_EQ(model->editMode().value(), EditMode::on);
}

TEST_F(GridModelTest, fetchingAsksTheDelegateAndRebuildsFromItsAnswer)
{
    delegate.stored = channels(2);
    const auto model = makeModel();
    model->fetchChannels();
    EXPECT_EQ(delegate.calls, QStringList({"load"}));
    EXPECT_EQ(describe(model->selectorChannels()), QStringList({"c0", "c1", "+add"}));
    EXPECT_EQ(refreshes, 1);

    // Without a delegate there is nobody to ask, so a fetch changes nothing and the count stays at
    // 1.
    model->setDelegate({});
    model->fetchChannels();
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GridModelTest, anAnswerThatComesAfterTheModelIsGoneIsDropped)
{
    delegate.answerLater = true;
    auto model = makeModel();
    model->fetchChannels();
    ASSERT_TRUE(delegate.pendingCompletion);
    // The completion outlives the model here. Calling it must not reach into the destroyed model,
    // and the unchanged count shows that no rebuild took place.
    model.reset();
    delegate.pendingCompletion(channels(1));
    EXPECT_EQ(refreshes, 0);
}

TEST_F(GridModelTest, theSubscriptionEndsWithTheModel)
{
    auto model = makeModel();
    // An added channel refreshes the grid without a fetch, because the model listens to the
    // service. The service outlives the model, so the second add would reach a subscription left
    // behind.
    persistence.add({"first", persistence_test::url("https://first.example/"), std::nullopt});
    EXPECT_EQ(refreshes, 1);
    model.reset();
    persistence.add({"second", persistence_test::url("https://second.example/"), std::nullopt});
    EXPECT_EQ(refreshes, 1);
}

// ---- tiles -----------------------------------------------------------------------------------

TEST_F(GridModelTest, eachKindOfTileHasItsNameBackgroundAndImage)
{
    // Four channels for the icon cases: a readable picture twice as wide as high, no icon, bytes
    // that are no picture, and an SVG that draws a picture stored on this machine. The last three
    // are all expected to end as the lettermark of their name.
    Channel withIcon = channels(1)[0];
    withIcon.iconImage = test::pngBytes(QSize(200, 100), Qt::red);
    Channel withoutIcon = channels(2)[1];
    Channel broken = customChannel("broken");
    broken.iconImage = QByteArray("no picture");
    const test::LocalPicture local;
    Channel hostile = customChannel("hostile");
    hostile.iconImage = local.svgDrawingIt(64);

    struct Case {
        const char* name;
        Item item;
        QString title;
        QColor background;
        std::optional<QSize> imageSize; // at 64 pixels
        QColor imageCentre;
        bool lettermark = false; // of the name
    };
    // The first icon keeps its proportions: 200 by 100 fitted into 64 gives 64 by 32. Lettermarks
    // and action images fill the whole 64 by 64. An empty centre colour is an invalid QColor and
    // turns the centre check off.
    const Case cases[] = {
        {"channel with icon", Item::channel(withIcon), "c0", style::channelTile::selector().iconFill, QSize(64, 32), Qt::red},
        {"channel without icon", Item::channel(withoutIcon), "c1", style::channelTile::selector().iconFill, QSize(64, 64), {}, true},
        {"channel with unreadable icon", Item::channel(broken), "broken", style::channelTile::selector().iconFill, QSize(64, 64), {}, true},
        {"channel whose icon draws a file of this machine", Item::channel(hostile), "hostile", style::channelTile::selector().iconFill, QSize(64, 64), {}, true},
        {"add", Item::action(ChannelActionType::add), "Add", QColor(0, 0, 0, 0), QSize(64, 64), Qt::white},
        {"other", Item::action(ChannelActionType::other), "Other", style::palette::hoverFill(), QSize(64, 64), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without a model or delegate: name, background and image come from the item alone.
        const ChannelSelectorCollectionViewItemViewModel tile(c.item, editMode, {});
        EXPECT_EQ(tile.name(), c.title);
        EXPECT_EQ(tile.backgroundColor(), c.background);
        const std::optional<QImage> image = tile.image(64);
        ASSERT_EQ(image.has_value(), c.imageSize.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->size(), *c.imageSize);
        if (c.imageCentre.isValid()) {
            EXPECT_EQ(image->pixelColor(image->width() / 2, image->height() / 2), c.imageCentre);
        }
        if (c.lettermark) {
            EXPECT_EQ(*image, channelLettermark(c.title, 64));
            // The colour of the local picture must not appear anywhere in the tile, which shows
            // that the file was not drawn into it.
            EXPECT_FALSE(test::showsColour(*image, test::LocalPicture::colour()));
        }
    }
}

TEST_F(GridModelTest, actionTilesAreDrawnWhite)
{
    for (const ChannelActionType type : {ChannelActionType::add, ChannelActionType::other}) {
        SCOPED_TRACE(int(type));
        const QImage image = ChannelSelectorCollectionViewItemViewModel(Item::action(type), editMode, {}).image(48).value();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Pixels on smoothed edges are partly transparent and are left out; the fully
                // opaque ones have to be pure white.
                if (pixel.alpha() == 255) {
                    ++opaque;
                    EXPECT_EQ(pixel, QColor(Qt::white));
                }
            }
        }
        // Without this an image with no opaque pixel would pass, since the loop would have
        // compared nothing.
        EXPECT_GT(opaque, 20);
    }
}

// What a tile bound to each kind of view model would show, for a person to look at: the
// ready-made channels' lettermarks, a channel without icon, "Add" and "Other".
TEST_F(GridModelTest, savesAPictureOfEachKindOfTile)
{
    QList<Channel> shown;
    for (const char* site : {"Netflix", "Disney+", "HBO Max"}) {
        Channel channel = customChannel(site);
        // The asset names differ from the shown names in case and spelling, so they are mapped by
        // hand; whatever is not one of the first two falls to the last asset.
        const QString asset = QString(site) == "Netflix" ? "netflix" : QString(site) == "Disney+" ? "disneyPlus" : "HBOmax";
        channel.iconImage = test::encoded(tinted(ImageAssets::main().image(asset).value(), Qt::white));
        shown << channel;
    }
    shown << customChannel("No icon");
    const auto model = makeModel();
    model->update(shown);
    QList<std::shared_ptr<ChannelSelectorCollectionViewItemViewModel>> tiles = model->channelCollecionViewModels();
    // A rebuild adds just the add tile after the channels, so the other tile has to be made by
    // hand for the sheet.
    tiles << std::make_shared<ChannelSelectorCollectionViewItemViewModel>(Item::action(ChannelActionType::other), editMode,
                                                                          platform::WeakReference<ChannelSelectorCollectionViewItemViewModelDelegate>());

    constexpr int tile = 110;
    // Tiles are 110 wide with gaps of 10. Four channels, the add tile and the other tile make six,
    // so the sheet is 6 * 120 + 10 = 730 by 130.
    QImage sheet(int(tiles.size()) * (tile + 10) + 10, tile + 20, QImage::Format_ARGB32);
    sheet.fill(QColor(30, 30, 32));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < tiles.size(); ++i) {
        // The tile at position 2 starts at 10 + 2 * 120 = 250. Inside each frame the image covers
        // 12 to 68 from the top and the name starts at 74, so they do not overlap.
        const QRect frame(10 + i * (tile + 10), 10, tile, tile);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tiles[i]->backgroundColor());
        painter.drawRoundedRect(frame, 6, 6);
        if (const std::optional<QImage> image = tiles[i]->image(56))
            painter.drawImage(QRect(frame.center().x() - 28, frame.top() + 12, 56, 56), *image);
        painter.setPen(Qt::white);
        painter.drawText(frame.adjusted(0, 74, 0, 0), Qt::AlignHCenter | Qt::AlignTop, tiles[i]->name());
    }
    // The painter has to let go of the image before the image is saved.
    painter.end();
    // Saving is the one thing checked here; how the tiles look is left to the person who opens the
    // picture.
    EXPECT_TRUE(sheet.save(QDir(test::testArtifactsFolder("channels")).filePath("grid-tiles.png")));
}

TEST_F(GridModelTest, tilesReportTheirGesturesThroughTheModel)
{
    const auto model = makeModel(2);
    // Position 1 is c1. The test calls the tile's delegate as the tile would, and the model passes
    // each request on to its own delegate.
    const auto& tile = model->channelCollecionViewModels()[1];
    tile->delegate().get()->didRequestEdit(tile->channel());
    tile->delegate().get()->didRequestDelete(tile->channel());
    EXPECT_EQ(delegate.calls, QStringList({"edit c1", "delete c1"}));
}

// ---- selection -------------------------------------------------------------------------------

TEST_F(GridModelTest, aClickOpensEditsOrLeavesEditModeByTileAndMode)
{
    // Each row gives the clicked item, the mode before the click and whether a delegate is set,
    // then the expected calls and the mode afterwards. In edit mode a channel is edited and the
    // mode stays on; an action tile turns the mode off and then opens. The mode is turned off even
    // with no delegate to open anything.
    struct Case {
        const char* name;
        Item item;
        EditMode mode;
        bool withDelegate;
        QStringList calls;
        EditMode modeAfter;
    };
    const Item channel = Item::channel(channels(1)[0]);
    const Item add = Item::action(ChannelActionType::add);
    const Item other = Item::action(ChannelActionType::other);
    const Case cases[] = {
        {"channel", channel, EditMode::off, true, {"open c0"}, EditMode::off},
        {"channel in edit mode", channel, EditMode::on, true, {"edit c0"}, EditMode::on},
        {"add", add, EditMode::off, true, {"open +add"}, EditMode::off},
        // Edit mode is already off when the add flow opens.
        {"add in edit mode", add, EditMode::on, true, {"open +add (edit mode off)"}, EditMode::off},
        {"other in edit mode", other, EditMode::on, true, {"open +other (edit mode off)"}, EditMode::off},
        {"channel without delegate", channel, EditMode::on, false, {}, EditMode::on},
        {"add without delegate", add, EditMode::on, false, {}, EditMode::off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = makeModel(1);
        if (!c.withDelegate)
            model->setDelegate({});
        // Set after the model is made and for each row, because the property still holds what the
        // previous row left in it.
        editMode.setValue(c.mode);
        delegate.calls.clear();
        // Rows that start outside edit mode expect the bare call, so the note is switched off
        // again for them; the pointer would otherwise stay from an earlier row.
        delegate.noteEditModeAtOpen = c.mode == EditMode::on ? &editMode : nullptr;

        model->didSelect(c.item);

        EXPECT_EQ(delegate.calls, c.calls);
        EXPECT_EQ(editMode.value(), c.modeAfter);
    }
}

// ---- dragging and moving ---------------------------------------------------------------------

TEST_F(GridModelTest, onlyAChannelTileCanBeDraggedJudgedByTheFirstPath)
{
    // Two channels put the add tile at position 2, and position 7 has no tile. With several paths
    // the first one decides, so a channel followed by the add tile can be dragged and the reverse
    // cannot.
    const auto model = makeModel(2);
    struct Case {
        const char* name;
        QList<IndexPath> paths;
        bool draggable;
    };
    const Case cases[] = {
        {"none", {}, false},
        {"first channel", {{0, 0}}, true},
        {"last channel", {{0, 1}}, true},
        {"add tile", {{0, 2}}, false},
        {"channel first, add tile second", {{0, 0}, {0, 2}}, true},
        {"add tile first, channel second", {{0, 2}, {0, 0}}, false},
        {"past the end", {{0, 7}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model->canDragItems(c.paths), c.draggable);
    }
}

TEST_F(GridModelTest, aMoveLandsBeforeTheDropAndNeverOnOrAfterTheAddTile)
{
    struct Case {
        const char* name;
        int channels;
        int source;
        // The gap the item is dropped into, counted while the item is still in its old place.
        // Moving towards the end therefore lands one lower: from 0 to gap 3 ends at 2. Moving
        // towards the front needs no shift: from 3 to gap 1 ends at 1.
        int proposed;
        bool taken;
        QStringList tiles;
        QStringList calls;
    };
    // With three channels the add tile is at 3, so gap 3 is the last one accepted and gap 4 is
    // refused. The add tile itself cannot be moved. A refused move leaves the tiles alone and
    // tells the delegate nothing, while a drop onto the item's own place still counts as a move
    // and is reported. The number in the call is the final position, after the shift.
    const Case cases[] = {
        {"first before the add tile", 3, 0, 3, true, {"c1", "c2", "c0", "+add"}, {"move c0 2"}},
        {"later to earlier, no shift", 5, 3, 1, true, {"c0", "c3", "c1", "c2", "c4", "+add"}, {"move c3 1"}},
        {"first to second place", 3, 0, 2, true, {"c1", "c0", "c2", "+add"}, {"move c0 1"}},
        {"onto its own place", 3, 1, 2, true, {"c0", "c1", "c2", "+add"}, {"move c1 1"}},
        {"to the front", 3, 2, 0, true, {"c2", "c0", "c1", "+add"}, {"move c2 0"}},
        {"after the add tile", 3, 0, 4, false, {"c0", "c1", "c2", "+add"}, {}},
        {"later one onto the add tile", 3, 2, 3, true, {"c0", "c1", "c2", "+add"}, {"move c2 2"}},
        {"second before the add tile", 3, 1, 3, true, {"c0", "c2", "c1", "+add"}, {"move c1 2"}},
        {"the add tile itself", 3, 3, 0, false, {"c0", "c1", "c2", "+add"}, {}},
        {"only channel", 1, 0, 1, true, {"c0", "+add"}, {"move c0 0"}},
        {"only channel past the add tile", 1, 0, 2, false, {"c0", "+add"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = makeModel(c.channels);
        delegate.calls.clear();
        EXPECT_EQ(model->moveChannel({0, c.source}, {0, c.proposed}), c.taken);
        EXPECT_EQ(describe(model->selectorChannels()), c.tiles);
        EXPECT_EQ(delegate.calls, c.calls);
        EXPECT_EQ(model->channelSelectorState().value(), ChannelSelectorState::loaded);
    }
}

TEST_F(GridModelTest, aMoveLeavesTheTileViewModelsAndTheViewAlone)
{
    const auto model = makeModel(3);
    // A move reorders the items but neither rebuilds the tile view models nor asks for a refresh,
    // so the first view model still belongs to c0 while the first item is now c1. The two lists
    // agree again after the next rebuild.
    const auto before = model->channelCollecionViewModels();
    ASSERT_TRUE(model->moveChannel({0, 0}, {0, 3}));
    EXPECT_EQ(model->channelCollecionViewModels(), before);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(describe(model->channelCollecionViewModels()[0]->channel()), "c0");
}

TEST_F(GridModelTest, aMoveWithoutDelegateStillReordersTheTiles)
{
    const auto model = makeModel(3);
    model->setDelegate({});
    // The reordering is the model's own work and the result is still true; the delegate is just
    // told about it.
    EXPECT_TRUE(model->moveChannel({0, 2}, {0, 0}));
    EXPECT_EQ(describe(model->selectorChannels()), QStringList({"c2", "c0", "c1", "+add"}));
}

// ---- with the stored channels ----------------------------------------------------------------

// Does what the grid's owners do: reads, moves and deletes through the persistence service.
class StoringGridDelegate : public ChannelSelectorViewModelDelegate {
public:
    // Holds a reference, so the service must outlive this delegate.
    explicit StoringGridDelegate(PersistenceService& service) : m_service(service) {}
    void loadChannels(std::function<void(const QList<Channel>&)> completion) override { m_service.getChannels(completion); }
    void openItem(const Item&) override {}
    void editItem(const Item&) override {}
    // An action tile has no channel to dereference, so both this and the delete below need a
    // channel item.
    void moveItem(const Item& item, int to) override { m_service.move(*item.asChannel(), to); }
    void deleteItem(const Item& item) override { m_service.deleteChannel(*item.asChannel()); }

private:
    PersistenceService& m_service;
};

TEST(GridModelWithStorage, followsTheStoredChannelsThroughAddDeleteAndMoveWithOneRefreshEach)
{
    // Declared first and so destroyed last, after the service that keeps its file in this folder.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RealmPersistenceService service(folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    // Stored before the model exists, so these three do not count as refreshes.
    for (const char* name : {"one", "two", "three"})
        service.add({name, persistence_test::url(QString("https://%1.example/").arg(name)), std::nullopt});

    platform::Property<EditMode> editMode{EditMode::off};
    StoringGridDelegate owner(service);
    Model model(editMode, service);
    // From here a request goes from the model to the owner, to the service, and back to the model
    // as a change. No event loop is run, so each change has to arrive before the call that caused
    // it returns.
    model.setDelegate(owner.weakReference());
    int refreshes = 0;
    model.refresh = [&] { ++refreshes; };

    const auto tiles = [&] { return describe(model.selectorChannels()); };
    // Read from the view models and not from the items, because a move alone leaves these in the
    // old order.
    const auto tileViewModels = [&] {
        QStringList names;
        for (const auto& tile : model.channelCollecionViewModels())
            names << tile->name();
        return names;
    };

    model.fetchChannels();
    EXPECT_EQ(tiles(), QStringList({"one", "two", "three", "+add"}));
    EXPECT_EQ(refreshes, 1);

    service.add({"four", persistence_test::url("https://four.example/"), std::nullopt});
    EXPECT_EQ(tiles(), QStringList({"one", "two", "three", "four", "+add"}));
    EXPECT_EQ(refreshes, 2);

    // Position 1 is "two". The model does not remove the tile itself; the tile goes when the
    // deletion comes back from the service.
    model.didRequestDelete(model.selectorChannels()[1]);
    EXPECT_EQ(tiles(), QStringList({"one", "three", "four", "+add"}));
    EXPECT_EQ(refreshes, 3);

    // Dropped before the add tile: the stored list comes back renumbered and rebuilds the tiles.
    ASSERT_TRUE(model.moveChannel({0, 0}, {0, 3}));
    EXPECT_EQ(refreshes, 4);
    EXPECT_EQ(tiles(), QStringList({"three", "four", "one", "+add"}));
    EXPECT_EQ(tileViewModels(), QStringList({"three", "four", "one", "Add"}));
    EXPECT_EQ(namesOf(service.getChannels()), QStringList({"three", "four", "one"}));
    // The indexes come from the model's own items, to show that it took over the renumbered
    // channels and not just their order. The add tile has no index and is skipped.
    QList<int> indexes;
    for (const Item& item : model.selectorChannels())
        if (const Channel* channel = item.asChannel())
            indexes << channel->index;
    EXPECT_EQ(indexes, QList<int>({0, 1, 2}));

    for (const Channel& channel : service.getChannels())
        service.deleteChannel(channel);
    EXPECT_EQ(tiles(), QStringList({"+add"}));
    EXPECT_EQ(model.channelSelectorState().value(), ChannelSelectorState::empty);
    // Three deletions, one refresh each: 4 + 3 = 7.
    EXPECT_EQ(refreshes, 7);
}

} // namespace
