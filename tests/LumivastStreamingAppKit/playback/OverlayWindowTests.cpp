/*
 * Checks that controls floated in a window of their own stay exactly over a host widget that lives
 * in another window, and that the floating window is masked to those controls. The fixture builds
 * the main window, hands the overlay to an OverlayWindow and asks for it to be shown; the tests
 * then move, hide, resize or rehouse the host and wait for both windows to agree again. Window
 * changes can take effect after the call that asks for them, so the tests poll through the event
 * loop instead of reading a result once.
 */
#include "LumivastStreamingAppKit/playback/OverlayWindow.h"

#include "support/EventLoop.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumivast;
using test::runMainQueueUntil;

namespace {

// The parent owns the result. The block is not shown here: Qt keeps a child hidden when it is
// added to a parent that is already visible, so a late addition needs its own show(). Without
// auto-fill a plain child widget would not paint the palette colour.
QWidget* block(QWidget* parent, const QRect& geometry, const QColor& colour)
{
    auto* widget = new QWidget(parent);
    widget->setGeometry(geometry);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// A window with a toolbar above the host, which a native video would fill, and an overlay of
// two controls apart from each other.
class OverlayOverHost : public testing::Test {
protected:
    // The layout puts the host at y = 50 under the toolbar, 600 by 350, so an overlay at y = 300
    // and 40 high still fits inside it.
    void SetUp() override
    {
        window.setGeometry(100, 80, 600, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* toolbar = new QWidget;
        toolbar->setFixedHeight(50);
        layout->addWidget(toolbar);
        host = new QWidget;
        layout->addWidget(host);
        overlay = new QWidget;
        overlay->resize(200, 40);
        block(overlay, QRect(0, 0, 40, 40), Qt::white);
        block(overlay, QRect(160, 10, 40, 20), Qt::red);
        floating = new OverlayWindow(overlay, host);
        window.show();
        // This rectangle is in the host's coordinates. With the window's contents at (100, 80) and
        // the host 50 lower, the overlay belongs at (130, 430) on the screen.
        floating->setGeometry(QRect(30, 300, 200, 40));
        floating->setShown(true);
    }

    // The expected place is worked out from the host's current screen position on each call, so
    // the same check serves after a move, a new layout or a change of window. The overlay must
    // also fill its floating window from (0, 0).
    bool overlayOverHost() const
    {
        QWidget* shown = floating->window();
        return shown->isVisible() && overlay->isVisible() && shown->geometry() == QRect(host->mapToGlobal(QPoint(30, 300)), QSize(200, 40)) &&
               overlay->geometry() == QRect(0, 0, 200, 40);
    }

    QWidget window;
    QWidget* host = nullptr;
    QWidget* overlay = nullptr;
    // The host's, and the overlay is its own.
    OverlayWindow* floating = nullptr;
};

} // namespace

// The region expected for one control: its rectangle widened by the margin on all four sides and
// not clipped to the overlay. With a margin m, a control at (0, 0) starts at (-m, -m).
QRegion grown(const QRect& control)
{
    const int margin = OverlayWindow::controlMargin;
    return QRegion(control.adjusted(-margin, -margin, margin, margin));
}

TEST(OverlayWindowShape, coversTheShownControlsAndNotBetweenThem)
{
    QWidget overlay;
    overlay.resize(200, 40);
    block(&overlay, QRect(0, 0, 40, 40), Qt::white);
    // A group of controls counts by its controls.
    QWidget* group = block(&overlay, QRect(150, 0, 50, 40), Qt::green);
    // At (10, 10) in a group at (150, 0), this control lies at (160, 10) in the overlay, which is
    // the second rectangle expected below. The group's own 50 by 40 area must not be added.
    block(group, QRect(10, 10, 40, 20), Qt::red);
    // A hidden control takes no room in the shape.
    block(&overlay, QRect(80, 0, 40, 40), Qt::blue)->hide();

    // The overlay itself has not been shown, so isVisible() is false for all its controls. The
    // shape has to leave out those hidden explicitly, not those that are merely not on screen yet.
    const QRegion shape = OverlayWindow::controlsShape(&overlay);

    EXPECT_EQ(shape, grown(QRect(0, 0, 40, 40)) + grown(QRect(160, 10, 40, 20)));
}

TEST_F(OverlayOverHost, isAFramelessToolWindowThatNeverTakesTheKeyboardShapedToItsControls)
{
    ASSERT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000));
    QWidget* shown = floating->window();
    EXPECT_EQ(overlay->window(), shown);
    EXPECT_EQ(shown->parentWidget(), nullptr);
    // The tie to the main window exists between the native windows only, as there is no widget
    // parent. The native handles are there to compare because the wait above saw the window
    // visible.
    EXPECT_EQ(shown->windowHandle()->transientParent(), window.windowHandle());
    const Qt::WindowFlags flags = shown->windowFlags();
    // Window types share bits, so the whole type field is compared; testing the Qt::Tool bits
    // alone would also match other types.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(shown->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(shown->mask(), grown(QRect(0, 0, 40, 40)) + grown(QRect(160, 10, 40, 20)));
    EXPECT_EQ(floating->shape(), shown->mask());

    // A control shown later is in the shape.
    block(overlay, QRect(80, 0, 40, 40), Qt::blue)->show();
    // The point is inside the new control, which spans x 80 to 119, and in the gap between the two
    // older ones.
    EXPECT_TRUE(runMainQueueUntil([&] { return shown->mask().contains(QPoint(100, 20)); }, 5'000));
}

TEST_F(OverlayOverHost, followsItsHostsWindowAsItMovesAndResizes)
{
    ASSERT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000));
    window.move(260, 150);
    // Waiting for the new position first keeps the next check from passing on the old placement.
    ASSERT_TRUE(runMainQueueUntil([&] { return window.pos() == QPoint(260, 150); }, 5'000));
    EXPECT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000)) << overlay->geometry().x();

    // A taller toolbar moves the host within the window.
    window.layout()->itemAt(0)->widget()->setFixedHeight(90);
    // Until the layout runs, the old placement still satisfies overlayOverHost(), so the host's
    // new y is part of the condition.
    EXPECT_TRUE(runMainQueueUntil([&] { return host->y() == 90 && overlayOverHost(); }, 5'000));
}

TEST_F(OverlayOverHost, goesWhenItsHostOrItsWindowDoesAndComesBackWithThem)
{
    ASSERT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000));
    struct Step {
        const char* what;
        std::function<void()> away;
        std::function<void()> back;
    };
    // Each step undoes itself, so the next one starts with the overlay back in place. Closing only
    // hides this window, as it is a fixture member without delete-on-close.
    const Step steps[] = {
        {"the host hidden (another tab in front)", [&] { host->hide(); }, [&] { host->show(); }},
        {"the window closed", [&] { window.close(); }, [&] { window.show(); }},
        {"the window minimized", [&] { window.showMinimized(); }, [&] { window.showNormal(); }},
        {"the overlay not wanted", [&] { floating->setShown(false); }, [&] { floating->setShown(true); }},
    };
    for (const Step& step : steps) {
        step.away();
        EXPECT_TRUE(runMainQueueUntil([&] { return !floating->window()->isVisible(); }, 5'000)) << step.what;
        step.back();
        EXPECT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000)) << step.what;
    }
}

TEST_F(OverlayOverHost, followsItsHostIntoAnotherWindow)
{
    ASSERT_TRUE(runMainQueueUntil([&] { return overlayOverHost(); }, 5'000));
    QWidget other;
    other.setGeometry(700, 100, 500, 500);
    auto* layout = new QVBoxLayout(&other);
    // Adding the host to this layout reparents it from the fixture's window to the new one, where
    // it starts at y = 0 with no toolbar above it.
    layout->addWidget(host);
    other.show();

    EXPECT_TRUE(runMainQueueUntil(
        [&] { return floating->window()->windowHandle()->transientParent() == other.windowHandle() && overlayOverHost(); },
        5'000));
    // The overlay and its window go with its host, whatever window holds it.
    const QPointer<QWidget> overlayAlive(overlay);
    const QPointer<QWidget> windowAlive(floating->window());
    // The pointers are checked with no event loop run in between, so the overlay and its window
    // must be destroyed within this call, not by a deferred delete.
    delete host;
    EXPECT_FALSE(overlayAlive);
    EXPECT_FALSE(windowAlive);
}
