/*
 * Shows real widgets on the primary screen and checks where presentAsSheet puts a sheet and which
 * window flags it gives it. The helpers build a 500 px wide window and a sheet of a fixed size,
 * presentAsSheet ties the two together, and the checks compare their frames in global screen
 * coordinates. Showing and moving a window can take effect later, so the tests run the event loop
 * until a condition holds before they read positions.
 */
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <memory>

using namespace lumivast::platform;
using lumivast::test::runMainQueueUntil;

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::string text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// A main window 500 px wide, as a user narrows it, at one edge of the screen.
std::unique_ptr<QWidget> narrowWindow(bool atRightEdge)
{
    auto window = std::make_unique<QWidget>();
    const QRect screen = available();
    // The top lies 20 px below the screen's, so this leaves at least 20 px free at the bottom. The
    // height is 560 at most, which keeps the 580 px sheet taller than the window on any screen.
    const int height = std::min(560, screen.height() - 40);
    // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1439 the window
    // starts at 940 and ends flush at 1439.
    window->setGeometry(atRightEdge ? screen.right() + 1 - 500 : screen.left(), screen.top() + 20, 500, height);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that has to return one.
    EXPECT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    return window;
}

std::unique_ptr<QDialog> sheetOfSize(const QSize& size)
{
    auto sheet = std::make_unique<QDialog>();
    sheet->setFixedSize(size);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(60, 90, 140));
    sheet->setPalette(palette);
    sheet->setAutoFillBackground(true);
    return sheet;
}

} // namespace

TEST(SheetPresentation, aSheetLiesOnItsWindowAndOnTheScreenAndOneWiderThanTheWindowIsAWindowOfItsOwn)
{
    // Height decides as well as width: the 300 x 580 sheet is narrower than the window but taller,
    // so it too becomes a window of its own.
    struct Case {
        const char* name;
        QSize sheet;
        bool atRightEdge;
        bool ownWindow;
    };
    // 620 px is the width of What's New; 594 that of the add-channel sheet's peers.
    const Case cases[] = {
        {"a narrow sheet at the left edge", {400, 300}, false, false},
        {"a narrow sheet at the right edge", {400, 300}, true, false},
        {"What's New at the left edge", {620, 520}, false, true},
        {"What's New at the right edge", {620, 520}, true, true},
        {"a sheet taller than its window", {300, 580}, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto window = narrowWindow(row.atRightEdge);
        // Declared after the window so that it is destroyed first. The window becomes its parent,
        // and a parent destroyed first would delete the sheet a second time.
        const auto sheet = sheetOfSize(row.sheet);
        presentAsSheet(sheet.get(), window.get());
        ASSERT_TRUE(runMainQueueUntil([&] { return sheet->isVisible(); }));
        const QRect onScreen = sheet->frameGeometry();
        const QRect windowFrame = window->geometry();

        EXPECT_TRUE(available().contains(onScreen)) << text(onScreen) << " off the screen's " << text(available());
        // A sheet wider than the window cannot lie within it, so covering the window's centre is
        // enough for that one.
        EXPECT_TRUE(onScreen.contains(windowFrame.center()) || windowFrame.contains(onScreen))
            << text(onScreen) << " is not on its window at " << text(windowFrame);
        EXPECT_EQ(sheet->parentWidget(), window.get());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(!sheet->windowFlags().testFlag(Qt::FramelessWindowHint), row.ownWindow);
        EXPECT_EQ(sheet->windowFlags().testFlag(Qt::WindowTitleHint), row.ownWindow);
        EXPECT_FALSE(sheet->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        if (!row.ownWindow) {
            // geometry() leaves out the title bar, so the frameless sheet starts right under it.
            EXPECT_EQ(onScreen.top(), windowFrame.top()) << "hangs from the window's top edge";
            EXPECT_EQ(onScreen.center().x(), windowFrame.center().x());
        }
        if (row.sheet.width() == 620 && !row.atRightEdge) {
            // The picture a user sees: the window with its sheet over it.
            QImage picture(available().size(), QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QPainter painter(&picture);
            // Frames are in global coordinates while the picture starts at the corner of the
            // available area, so that corner is subtracted.
            painter.drawPixmap(windowFrame.topLeft() - available().topLeft(), window->grab());
            painter.drawPixmap(onScreen.topLeft() - available().topLeft(), sheet->grab());
            // The painter has to let go of the image before it is saved.
            painter.end();
            EXPECT_TRUE(picture.save(QDir(lumivast::test::testArtifactsFolder("platform")).filePath("wide-sheet-on-narrow-window.png")));
        }
        dismissSheet(sheet.get());
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST(SheetPresentation, aSheetFollowsItsWindowAndStaysOnTheScreen)
{
    const auto window = narrowWindow(false);
    const auto sheet = sheetOfSize({400, 300});
    presentAsSheet(sheet.get(), window.get());
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->isVisible(); }));

    window->move(window->pos() + QPoint(150, 40));
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->frameGeometry().top() == window->geometry().top(); }));
    EXPECT_EQ(sheet->frameGeometry().center().x(), window->geometry().center().x());

    // Half the window off the screen's left edge: the sheet stays on the screen.
    window->move(available().left() - 250, window->y());
    // The window's centre is now at the screen's left edge, so a centred 400 px sheet would start
    // 200 px off the screen. It is held at the edge instead.
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->frameGeometry().left() == available().left(); }))
        << text(sheet->frameGeometry());
}
