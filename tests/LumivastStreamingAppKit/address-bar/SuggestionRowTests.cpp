/*
 * Checks suggestion rows on two levels: view models that turn a suggestion or channel into icon,
 * texts and an add action, and widgets that show a view model and follow its highlight flag. The
 * view model tests mostly run tables of cases without a widget. The widget tests put items into a
 * dark list, save a picture of it and read texts, visibility and single pixels back. Added
 * channels end up in a recording delegate that the test owns; rows hold it by weak reference and
 * do not keep it alive.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCellViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannelCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItem.h"
#include "LumivastStreamingAppKit/address-bar/WebAutoCompleteCollectionViewItemViewModel.h"

#include "AddressBarFixture.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "SuggestionRowScreens.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace lumivast;
using lumivast::test::asset;
using lumivast::test::url;

namespace {

// The one channel the tests offer for adding. What the delegate records is compared with this same
// value.
const ChannelSuggestion suggested{"Example Kids", url("https://kids.example.org/"),
                                  ChannelSuggestionImageType::local("example_kids"), {"example", "kids"}};

// Each call draws a new UUID, so two channels of the same name still differ in their identity.
// Leaving out the icon gives a channel with no picture data at all, which is not the same case as
// data that cannot be read.
Channel savedChannel(const QString& name, std::optional<QByteArray> icon = std::nullopt)
{
    return Channel{0, std::move(icon), QUuid::createUuid(), name, ChannelURL::custom(url("https://example.com/"))};
}

// Keeps a copy of each suggestion in the order the rows pass them on, so a test can count the
// calls as well as compare the values.
struct RecordingDelegate : AutoSuggestionChannelCellViewModelDelegate {
    void addChannelSuggestion(const ChannelSuggestion& suggestion) override { added.push_back(suggestion); }
    std::vector<ChannelSuggestion> added;
};

std::unique_ptr<QWidget> darkList()
{
    return test::darkRowList(420);
}

void saveScreenshot(QWidget& list, const QString& name)
{
    test::saveRowsScreenshot(list, name);
}

TEST(WebAutoCompleteCollectionViewItemViewModel, showsTheAddressOrTermAndTitlesItForTheBar)
{
    const struct {
        const char* name;
        // The second argument of link() and query() is the description. It turns up in neither
        // expected text, so a row that showed it would fail here.
        Suggestion suggestion;
        std::optional<QImage> icon;
        QString label;
        QString title;
    } cases[] = {
        {"a link", Suggestion::link("https://www.example.com/watch/now?v=1#t", "Example"), asset("link_icon"),
         "https://www.example.com/watch/now?v=1#t", "www.example.com/watch/now"},
        {"a link without a path", Suggestion::link("http://example.com", "Example"), asset("link_icon"), "http://example.com",
         "example.com"},
        // No scheme: no host to show in the bar.
        {"a link without a scheme", Suggestion::link("example.com/watch", "Example"), asset("link_icon"),
         "example.com/watch", ""},
        {"a link that is no address", Suggestion::link("not an address", "x"), asset("link_icon"), "not an address", ""},
        {"a search term", Suggestion::query("star wars", "Star Wars (film)"), asset("autocomplete_search_icon"), "star wars",
         "star wars"},
        {"another kind", Suggestion::other(), std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebAutoCompleteCollectionViewItemViewModel row(c.suggestion);
        EXPECT_EQ(row.cellType(), AutoSuggestionCellType::web);
        // Both sides are optional, so for the kind without an icon the row must return no image,
        // not an empty one.
        EXPECT_EQ(row.icon(), c.icon);
        EXPECT_EQ(row.label(), c.label);
        EXPECT_EQ(row.title(), c.title);
    }
}

TEST(AutoSuggestionChannelCellViewModel, showsTheChannelAndAddsOnlyASuggestion)
{
    const QByteArray iconData = test::pngBytes(QSize(8, 8), Qt::blue);
    const test::LocalPicture local;
    RecordingDelegate delegate;
    const struct {
        const char* name;
        AutoSuggestionChannel channel;
        // No value means that the row has no picture at all. That differs from the lettermark
        // cases, where a picture is drawn from the channel's name.
        std::optional<QImage> icon;
        QString title;
        bool canAdd;
    } cases[] = {
        {"a saved channel with an icon", AutoSuggestionChannel::persistedChannel(savedChannel("Example TV", iconData)),
         QImage::fromData(iconData), "Example TV", false},
        // Without a picture of its own, the lettermark of its name, as large as the row's assets.
        {"a saved channel without an icon", AutoSuggestionChannel::persistedChannel(savedChannel("Plain TV")),
         channelLettermark("Plain TV", 64), "Plain TV", false},
        {"a saved channel whose icon is no image",
         AutoSuggestionChannel::persistedChannel(savedChannel("Broken TV", QByteArray("not an image"))),
         channelLettermark("Broken TV", 64), "Broken TV", false},
        {"a saved channel whose icon draws a file of this machine",
         AutoSuggestionChannel::persistedChannel(savedChannel("Hostile TV", local.svgDrawingIt())),
         channelLettermark("Hostile TV", 64), "Hostile TV", false},
        // The package has no "example_kids_color" asset.
        {"a suggestion without its asset", AutoSuggestionChannel::suggestion(suggested), std::nullopt, "Example Kids", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One delegate serves all cases, so each starts from an empty record and the size checked
        // below counts only its own call.
        delegate.added.clear();
        AutoSuggestionChannelCellViewModel row(c.channel, delegate.weakReference());
        EXPECT_EQ(row.cellType(), AutoSuggestionCellType::channel);
        EXPECT_EQ(row.iconImage(), c.icon);
        EXPECT_EQ(row.title(), c.title);
        EXPECT_EQ(row.name(), c.title);
        EXPECT_EQ(row.canAddChannel(), c.canAdd);
        // Called without asking canAddChannel() first: the view model itself must hold back a
        // saved channel. The delegate therefore sees no call for the saved channels and exactly
        // one for the suggestion.
        row.addChannel();
        EXPECT_EQ(delegate.added.size(), c.canAdd ? 1u : 0u);
    }
}

TEST(AutoSuggestionChannelCellViewModel, aSuggestionOfThePackageShowsItsChannelTile)
{
    // The package draws its channels' pictures as lettermark tiles of its own.
    const QStringList names = ImageAssets::channelAssetNames();
    // Looks for a channel name whose "_color" picture is not in the bundle, so that the picture
    // can only come from ImageAssets. If no name qualifies, the assertion below ends the test
    // before the end iterator is dereferenced.
    const auto drawn = std::find_if(names.cbegin(), names.cend(),
                                    [](const QString& name) { return !platform::Bundle::main().image(name + "_color"); });
    ASSERT_NE(drawn, names.cend());
    const QString imageName = *drawn;
    const ChannelSuggestion packaged{"Packaged TV", url("https://packaged.example/"), ChannelSuggestionImageType::local(imageName),
                                     {"packaged"}};
    const AutoSuggestionChannelCellViewModel row(AutoSuggestionChannel::suggestion(packaged));
    const std::optional<QImage> icon = row.iconImage();
    ASSERT_TRUE(icon);
    // The width is read back from the row's icon, so the comparison asks for the same size without
    // fixing that size here.
    EXPECT_EQ(icon, ImageAssets::main().image(imageName + "_color", icon->width()));
    // A tile: its corner is clear, its middle coloured.
    EXPECT_EQ(icon->pixelColor(0, 0).alpha(), 0);
    // Sampled in the middle column a sixth of the way down; a tile 64 pixels wide and high would
    // be read at (32, 10).
    EXPECT_EQ(icon->pixelColor(icon->width() / 2, icon->height() / 6).alpha(), 255);

    AutoSuggestionChannelCollectionViewItem item;
    // Goes through the widget as well, since a picture in the view model does not yet prove that
    // the item puts it on its label.
    item.setViewModel(std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::suggestion(packaged)));
    EXPECT_FALSE(item.iconImageView()->pixmap().isNull());
}

TEST(AutoSuggestionChannelCellViewModel, aRowThatOutlivesItsListAddsNothing)
{
    auto delegate = std::make_unique<RecordingDelegate>();
    AutoSuggestionChannelCellViewModel row(AutoSuggestionChannel::suggestion(suggested), delegate->weakReference());
    // This first call shows that the reference works, so the silence after the delegate is gone
    // cannot come from a row that never reached it.
    row.addChannel();
    ASSERT_EQ(delegate->added.size(), 1u);
    EXPECT_EQ(delegate->added.front(), suggested);

    // Destroys the delegate while the row still holds its weak reference. The record goes with it,
    // so nothing is left to count and the last call only has to return.
    delegate.reset();
    row.addChannel(); // nothing to call, and no crash
}

// Both kinds of row are driven through the base class pointer, so the flag must behave alike for
// each: off at first, on when set, and off again.
TEST(AutoSuggestionCellViewModel, theHighlightWritesTheRowsFlag)
{
    std::vector<std::shared_ptr<AutoSuggestionCellViewModel>> rows = {
        std::make_shared<WebAutoCompleteCollectionViewItemViewModel>(Suggestion::query("a", "")),
        std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::suggestion(suggested)),
    };
    for (const auto& row : rows) {
        // The rows carry no case name, so the cell type tells them apart in a failure message.
        SCOPED_TRACE(int(row->cellType()));
        EXPECT_FALSE(row->isHighlighted());
        row->setHighlighted(true);
        EXPECT_TRUE(row->isHighlighted());
        row->setHighlighted(false);
        EXPECT_FALSE(row->isHighlighted());
    }
}

TEST(WebAutoCompleteCollectionViewItem, showsItsRowAndPaintsTheHighlight)
{
    std::unique_ptr<QWidget> list = darkList();
    const struct {
        Suggestion suggestion;
        bool highlighted;
    } shown[] = {
        {Suggestion::link("https://www.example.com/watch", "Example"), false},
        {Suggestion::query("star wars", "Star Wars"), true},
        {Suggestion::query("star trek", ""), false},
    };
    std::vector<WebAutoCompleteCollectionViewItem*> items;
    for (const auto& s : shown) {
        // The list is the parent and owns the item, so the plain pointers kept in items are good
        // only while list lives.
        auto* item = new WebAutoCompleteCollectionViewItem(list.get());
        auto row = std::make_shared<WebAutoCompleteCollectionViewItemViewModel>(s.suggestion);
        // Set before the item gets its view model, so the item must read the flag as it stands and
        // not merely wait for a change.
        row->setHighlighted(s.highlighted);
        item->setViewModel(row);
        list->layout()->addWidget(item);
        items.push_back(item);
    }
    EXPECT_EQ(items[0]->suggestionLabel()->text(), "https://www.example.com/watch");
    EXPECT_FALSE(items[0]->iconImageView()->pixmap().isNull());
    EXPECT_EQ(items[1]->suggestionLabel()->text(), "star wars"); // never the description
    EXPECT_TRUE(items[1]->isHighlightShown());
    EXPECT_FALSE(items[0]->isHighlightShown());
    // Taken while the second row is still highlighted; the flag is cleared further down.
    saveScreenshot(*list, QStringLiteral("web-rows.png"));

    // The highlight, as painted.
    const QImage highlighted = items[1]->grab().toImage();
    // rgb() leaves out the alpha value, so only the colour itself is compared.
    EXPECT_EQ(highlighted.pixelColor(2, 2).rgb(), AutoSuggestionItem::highlightColor().rgb());
    const auto row = std::static_pointer_cast<WebAutoCompleteCollectionViewItemViewModel>(items[1]->viewModel());
    // Changes the view model only. The item is not told directly and has to follow the flag by
    // itself, in its state and in its painting.
    row->setHighlighted(false);
    EXPECT_FALSE(items[1]->isHighlightShown());
    // The earlier image is a snapshot and does not change with the widget, so a new grab is
    // needed.
    EXPECT_NE(items[1]->grab().toImage().pixelColor(2, 2).rgb(), AutoSuggestionItem::highlightColor().rgb());
}

TEST(WebAutoCompleteCollectionViewItem, anotherKindOfRowIsKeptButNotShown)
{
    WebAutoCompleteCollectionViewItem item;
    auto link = std::make_shared<WebAutoCompleteCollectionViewItemViewModel>(Suggestion::link("https://a.example/", ""));
    item.setViewModel(link);
    auto channel = std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::suggestion(suggested));
    item.setViewModel(channel);
    // The item stores a view model of any kind but fills its label only from a web row. After the
    // switch it therefore returns the channel row while the label still reads the link's address.
    EXPECT_EQ(item.viewModel(), channel);
    EXPECT_EQ(item.suggestionLabel()->text(), "https://a.example/");
}

TEST(AutoSuggestionChannelCollectionViewItem, showsTheChannelWithItsAddButtonOnlyForASuggestion)
{
    std::unique_ptr<QWidget> list = darkList();
    RecordingDelegate delegate;
    const QByteArray iconData = test::pngBytes(QSize(32, 32), QColor(0xe5, 0x4b, 0x4b));
    auto savedRow = std::make_shared<AutoSuggestionChannelCellViewModel>(
        AutoSuggestionChannel::persistedChannel(savedChannel("Example TV", iconData)), delegate.weakReference());
    auto suggestedRow = std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::suggestion(suggested),
                                                                             delegate.weakReference());
    // Highlighted before it is attached, so the item must take over the current state on
    // setViewModel().
    suggestedRow->setHighlighted(true);

    auto* saved = new AutoSuggestionChannelCollectionViewItem(list.get());
    auto* offered = new AutoSuggestionChannelCollectionViewItem(list.get());
    saved->setViewModel(savedRow);
    offered->setViewModel(suggestedRow);
    list->layout()->addWidget(saved);
    list->layout()->addWidget(offered);
    // isVisible() is true only when the parents are shown too. Without this call the add button
    // would count as invisible in both rows.
    list->show();

    EXPECT_EQ(saved->channelName()->text(), "Example TV");
    EXPECT_FALSE(saved->iconImageView()->pixmap().isNull());
    EXPECT_FALSE(saved->addButton()->isVisible());
    EXPECT_EQ(offered->channelName()->text(), "Example Kids");
    // The suggested channel has no picture, and the item must leave the label empty instead of
    // filling in something else.
    EXPECT_TRUE(offered->iconImageView()->pixmap().isNull());
    EXPECT_TRUE(offered->addButton()->isVisible());
    EXPECT_TRUE(offered->isHighlightShown());
    EXPECT_FALSE(saved->isHighlightShown());
    saveScreenshot(*list, QStringLiteral("channel-rows.png"));

    // The icon sits on the channel grey.
    const QImage icon = saved->iconImageView()->grab().toImage();
    // Read one pixel below the top edge, in the middle column, where the ground must show and not
    // the red of the icon.
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, 1), QColor(56, 56, 56));

    // A real click has to travel from the button through the item and its view model to the
    // delegate; addChannel() is not called by the test.
    QTest::mouseClick(offered->addButton(), Qt::LeftButton);
    ASSERT_EQ(delegate.added.size(), 1u);
    EXPECT_EQ(delegate.added.front(), suggested);

    // Once the channel is saved, the same text gives a saved-channel row without the button.
    offered->setViewModel(std::make_shared<AutoSuggestionChannelCellViewModel>(
        AutoSuggestionChannel::persistedChannel(savedChannel("Example Kids")), delegate.weakReference()));
    EXPECT_FALSE(offered->addButton()->isVisible());
    EXPECT_FALSE(offered->isHighlightShown());
}

TEST(AutoSuggestionChannelCollectionViewItem, aReusedRowFollowsOnlyItsNewViewModel)
{
    AutoSuggestionChannelCollectionViewItem item;
    auto first = std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::suggestion(suggested));
    auto second =
        std::make_shared<AutoSuggestionChannelCellViewModel>(AutoSuggestionChannel::persistedChannel(savedChannel("Plain TV")));
    item.setViewModel(first);
    item.setViewModel(second);

    // The test still holds the first view model, so its change would reach the item if
    // setViewModel() had left the old connection in place.
    first->setHighlighted(true);
    EXPECT_FALSE(item.isHighlightShown());
    second->setHighlighted(true);
    EXPECT_TRUE(item.isHighlightShown());

    // A row given nothing keeps what it shows and follows nothing.
    item.setViewModel(nullptr);
    second->setHighlighted(false);
    EXPECT_TRUE(item.isHighlightShown());
    EXPECT_EQ(item.channelName()->text(), "Plain TV");
}

} // namespace
