/*
 * Exercises the rebuild of the Channels menu against a real channel database in a temporary folder
 * and a coordinator that records its calls. A fixture test stores channels, calls rebuild and then
 * reads the menu's actions; storing alone changes nothing in the menu. The fixture keeps a plain
 * pointer to the menu across rebuilds, which works because a rebuild refills the same QMenu
 * instead of making another. The last test covers MainMenu by itself: lookup by title, deletion
 * and removal.
 */
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/lifecycle/ChannelsMenu.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include "support/RecordingAppCoordinator.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTemporaryDir>

using namespace lumivast;
using platform::Url;

namespace {

QStringList titles(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* item : menu.actions())
        texts << item->text();
    return texts;
}

// A main menu with "File" and "Channels", and channels in a real database file.
class ChannelsMenuTest : public testing::Test {
protected:
    // File goes in first so that Channels sits at index 1, the position at which the menu bar
    // tests look for it.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("File")));
        channelsMenu = mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("Channels")));
    }

    // Empties the database before adding, so the count is exact and a test can also shrink the
    // list: after 4 and then 2, just Channel 1 and Channel 2 remain. Call rebuild afterwards to
    // see the result in the menu.
    void storeChannels(int count)
    {
        for (const Channel& channel : persistence->getChannels())
            persistence->deleteChannel(channel);
        for (int number = 1; number <= count; ++number) {
            persistence->add({QStringLiteral("Channel %1").arg(number),
                              *Url::fromString(QStringLiteral("https://c%1.tv/").arg(number)), std::nullopt});
        }
    }

    void rebuild(const std::optional<PIPState>& pipState = PIPState::off())
    {
        rebuildChannelsMenu(mainMenu, persistence, pipState, coordinator);
    }

    // Must stay above persistence: members are initialised in order of declaration, and the
    // database path is taken from this folder.
    QTemporaryDir folder;
    MainMenu mainMenu;
    QMenu* channelsMenu = nullptr;
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    std::shared_ptr<test::RecordingAppCoordinator> coordinator = std::make_shared<test::RecordingAppCoordinator>();
};

TEST_F(ChannelsMenuTest, listsNineChannelsAndShowAllBeyondTenWhileTheCurrentWindowIsNotInPictureInPicture)
{
    // Nine is the most channels listed, matching Ctrl+1 to Ctrl+9. With 10 stored, the tenth is
    // left out and Show All is still missing; with 11 it appears, making 10 actions, provided
    // there is a current window outside picture in picture.
    const struct {
        int stored;
        std::optional<PIPState> currentWindow;
        int channelEntries;
        bool showAll;
    } cases[] = {
        {9, PIPState::off(), 9, false},
        {10, PIPState::off(), 9, false},
        {11, PIPState::off(), 9, true},
        {11, PIPState::on(PIPMode::theater), 9, false},
        {11, PIPState::on(PIPMode::browser), 9, false},
        {11, std::nullopt, 9, false}, // no current main window
        {3, std::nullopt, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " channels, "
                                        << (!c.currentWindow ? "no window" : c.currentWindow->isOff() ? "window" : "window in pip"));
        storeChannels(c.stored);
        rebuild(c.currentWindow);

        const QList<QAction*> entries = channelsMenu->actions();
        // A wrong count ends the test here, which keeps the indexing below in range.
        ASSERT_EQ(entries.size(), c.channelEntries + (c.showAll ? 1 : 0));
        for (int position = 0; position < c.channelEntries; ++position) {
            // The stored index counts from zero while title and shortcut count from one: position
            // 0 is " Channel 1" with Ctrl+1. The leading space is part of the text.
            const Channel* channel = platform::representedObject<Channel>(entries[position]);
            ASSERT_TRUE(channel);
            EXPECT_EQ(channel->index, position);
            EXPECT_EQ(entries[position]->text(), QStringLiteral(" Channel %1").arg(position + 1));
            EXPECT_EQ(entries[position]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(position + 1)));
        }
        if (c.showAll) {
            EXPECT_EQ(entries.last()->text(), " Show All");
            EXPECT_TRUE(entries.last()->shortcut().isEmpty());
            EXPECT_EQ(platform::imageAssetName(*entries.last()), "site_selector_icon");
        }
    }
}

TEST_F(ChannelsMenuTest, aRebuildReplacesTheEntriesOfTheSameMenu)
{
    // The bar takes the menus before the first rebuild, so it can show later entries only if the
    // menu object stays the same.
    QMenuBar windowMenuBar;
    for (QMenu* menu : mainMenu.menus())
        windowMenuBar.addMenu(menu);

    storeChannels(4);
    rebuild();
    storeChannels(2);
    rebuild();

    EXPECT_EQ(titles(*channelsMenu), QStringList({" Channel 1", " Channel 2"}));
    EXPECT_EQ(mainMenu.menu("Channels"), channelsMenu);
    // A window's menu bar shows the new entries without being told.
    EXPECT_EQ(windowMenuBar.actions().at(1)->menu(), channelsMenu);
}

TEST_F(ChannelsMenuTest, aWindowsMenuBarOpensTheMenuOnlyWhileItHasEntries)
{
    QMenuBar windowMenuBar;
    for (QMenu* menu : mainMenu.menus())
        windowMenuBar.addMenu(menu);
    // QMenuBar shows a menu through the menu's own action, so disabling the menu also greys its
    // title.
    QAction* title = windowMenuBar.actions().at(1);

    const struct {
        int stored;
        bool opens;
    } steps[] = {{0, false}, {1, true}, {3, true}, {0, false}, {2, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.stored << " channels");
        storeChannels(step.stored);
        rebuild();
        EXPECT_EQ(channelsMenu->actions().size(), step.stored);
        EXPECT_EQ(channelsMenu->isEnabled(), step.opens);
        EXPECT_EQ(title->isEnabled(), step.opens);
    }
}

TEST_F(ChannelsMenuTest, entriesAskTheAppCoordinator)
{
    storeChannels(11);
    rebuild();
    // Index 2 is the third channel. The last entry is Show All, since 11 channels are stored and
    // the window is not in picture in picture.
    channelsMenu->actions().at(2)->trigger();
    channelsMenu->actions().last()->trigger();
    EXPECT_EQ(coordinator->calls, QStringList({"handleChannelSelection( Channel 3)", "openLocation"}));

    // Entries outliving the coordinator do nothing.
    coordinator.reset();
    channelsMenu->actions().first()->trigger();
}

TEST_F(ChannelsMenuTest, withoutChannelsMenuOrPersistenceNothingChanges)
{
    storeChannels(2);
    rebuild();
    storeChannels(5);
    // A null persistence leaves the old entries in place and does not clear them: five channels
    // are stored, yet the two from the last rebuild remain.
    rebuildChannelsMenu(mainMenu, nullptr, PIPState::off(), coordinator);
    EXPECT_EQ(titles(*channelsMenu), QStringList({" Channel 1", " Channel 2"}));

    MainMenu withoutChannels;
    QMenu* file = withoutChannels.addMenu(std::make_unique<QMenu>(QStringLiteral("File")));
    rebuildChannelsMenu(withoutChannels, persistence, PIPState::off(), coordinator);
    EXPECT_TRUE(file->actions().isEmpty());

    MainMenu empty;
    rebuildChannelsMenu(empty, persistence, PIPState::off(), coordinator);
    EXPECT_TRUE(empty.menus().isEmpty());
}

TEST(MainMenu, findsTopLevelMenusByExactTitleAndForgetsDeletedOnes)
{
    MainMenu mainMenu;
    EXPECT_TRUE(MainMenu::shared().menus().isEmpty());
    QMenu* first = mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("Channels")));
    QMenu* second = mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("Channels")));
    mainMenu.addMenu(std::make_unique<QMenu>(QStringLiteral("Help")));

    // Of two menus with the same title, the one added first is found.
    EXPECT_EQ(mainMenu.menu("Channels"), first);
    EXPECT_EQ(mainMenu.menu("channels"), nullptr);
    // A menu may be deleted directly. The lookup then moves on to the second one, and three menus
    // become two.
    delete first;
    EXPECT_EQ(mainMenu.menu("Channels"), second);
    EXPECT_EQ(mainMenu.menus().size(), 2);
    mainMenu.removeAllMenus();
    EXPECT_TRUE(mainMenu.menus().isEmpty());
}

} // namespace
