/*
 * Drives the selector by keystrokes in its address field and checks what follows: when the
 * suggestion container shows, which address is requested and how often closing is asked for. SetUp
 * runs the base fixture first, then builds and presents the selector over a shown main window, so
 * a test starts with it open. The close callback just adds to a counter, which the tests compare
 * with 1.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorStandIn.h"

#include "LumivastStreamingAppKit/address-bar/SuggestionListFixture.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <vector>

using namespace lumivast;

namespace {

// The selector over a main window, on the services the application registers.
struct ChannelSelectorStandInTest : test::SuggestionListTest {
    QWidget mainWindow;
    std::shared_ptr<test::RecordingNavigationService> navigation = std::make_shared<test::RecordingNavigationService>();
    int closes = 0;
    ChannelSelectorStandIn* selector = nullptr;

    void SetUp() override
    {
        test::SuggestionListTest::SetUp();
        mainWindow.setGeometry(100, 100, 1000, 700);
        mainWindow.show();
        selector = new ChannelSelectorStandIn(&mainWindow, makeServices(), addressBar, navigation, persistence, [this] { ++closes; });
        selector->present();
    }

    QLineEdit* field() const { return selector->addressBarCoordinator()->addressBarViewController()->addressBarTextField(); }
};

TEST_F(ChannelSelectorStandInTest, opensOverTheWindowWithTheFieldFocusedAndTheListOnlyWhileTyping)
{
    EXPECT_TRUE(selector->isVisible());
    EXPECT_TRUE(test::runMainQueueUntil([&] { return field()->hasFocus(); }));
    // isVisibleTo(selector) reads the container's state relative to the selector, whatever the
    // visibility of the windows above it.
    EXPECT_FALSE(selector->suggestionContainer()->isVisibleTo(selector));
    // With SetUp's geometry the main window spans x 100 to 1099, and QRect rounds its centre down
    // to 599.
    EXPECT_EQ(selector->geometry().center().x(), mainWindow.geometry().center().x());

    QTest::keyClicks(field(), "st");
    EXPECT_EQ(selector->viewContext().value(), ChannelSelectorViewContext::autoSuggestion);
    EXPECT_TRUE(selector->suggestionContainer()->isVisibleTo(selector));
    // Down puts the suggestion's title in the field but leaves the focus there, so the later
    // Return still reaches the field.
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(field()->text(), "Star Stories");
    EXPECT_TRUE(field()->hasFocus()) << "the field keeps the keyboard";
    QCoreApplication::processEvents();
    const QImage picture = selector->grab().toImage();
    EXPECT_TRUE(picture.save(QDir(test::testArtifactsFolder(QStringLiteral("address-bar"))).filePath("selector-typing.png")));

    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(*navigation->requested, std::vector<QString>({"https://stories.example/ (translated)"}));
    EXPECT_EQ(closes, 1);
}

TEST_F(ChannelSelectorStandInTest, clearingTheTextHidesTheListAndEscapeCloses)
{
    QTest::keyClicks(field(), "e");
    ASSERT_TRUE(selector->suggestionContainer()->isVisibleTo(selector));
    // One character was typed, so one Backspace leaves the field empty.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(selector->suggestionContainer()->isVisibleTo(selector));
    EXPECT_EQ(selector->height(), ChannelSelectorStandIn::barHeight);

    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(navigation->requested->empty());
}

} // namespace
