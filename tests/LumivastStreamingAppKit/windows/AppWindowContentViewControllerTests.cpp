/*
 * Exercises the content view of a main window inside a real QMainWindow: pointer reports, the
 * control bar it gets from its delegate, and the overlay shown while something is dragged over it.
 * The fixture puts a fresh controller in the window, and a recording delegate, attached where a
 * test needs one, collects what the controller passes on. Fades and deferred deletion advance only
 * in the event loop, so the tests run it until a condition holds, or for a fixed time to show that
 * nothing more happens.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"

#include "../widgets/ControlEvents.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QMainWindow>
#include <QMimeData>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace lumivast;
using test::runMainQueueUntil;

namespace {

class RecordingDelegate : public AppWindowContentViewControllerDelegate {
public:
    void contentMouseEntered() override { events.append("entered"); }
    void contentMouseExited() override { events.append("exited"); }
    void contentMouseMoved() override { events.append("moved"); }
    void openDroppedURL(const platform::Url& url) override { opened.append(url.absoluteString()); }
    QWidget* makeToolContentViewController() override
    {
        // Counts the bars handed out, which tells a newly made bar from one the tool window kept.
        ++made;
        // Made without a parent, so whoever asked for the bar has to take ownership of it.
        auto* bar = new QLabel(QStringLiteral("controls"));
        bar->setObjectName(QStringLiteral("controls"));
        return bar;
    }

    QStringList events;
    QStringList opened;
    int made = 0;
};

// A page that takes every pointer move itself, as a web view does.
class GreedyPage : public QWidget {
public:
    // Without mouse tracking Qt sends a widget moves only while a button is held, and the plain
    // move in the test would not be counted.
    GreedyPage() { setMouseTracking(true); }
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        // An accepted mouse event does not travel on to the parent widget, so the content has to
        // learn of the move some other way.
        event->accept();
    }
};

struct ContentFixture : ::testing::Test {
    QMainWindow window;
    // A plain pointer, because setCentralWidget() in SetUp() makes the window its owner.
    AppWindowContentViewController* content = new AppWindowContentViewController;
    // Declared last and so destroyed first: the window and its content outlive the delegate, which
    // they are given through weakReference().
    RecordingDelegate delegate;

    void SetUp() override
    {
        window.setCentralWidget(content);
        window.resize(640, 400);
    }
};

TEST_F(ContentFixture, comesFromItsStoryboardAsAStackWithoutTabs)
{
    // A second controller that is in no window; the fixture's own one plays no part here.
    std::unique_ptr<AppWindowContentViewController> made = AppWindowContentViewController::instantiate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->contentTabView()->count(), 0);
    EXPECT_EQ(made->state(), State::mouseOut);
    EXPECT_EQ(made->accessoryWindowState(), ToolWindowAccessoryState::iddle);
    EXPECT_EQ(made->accessoryAnchoringViewState(), State::mouseOut);
    EXPECT_EQ(made->delegate(), nullptr);
    EXPECT_EQ(made->contentTabView()->findChildren<QTabBar*>().size(), 0);
}

TEST_F(ContentFixture, pointerEventsReachTheDelegateAndQtAlike)
{
    content->setDelegate(delegate.weakReference());
    auto* page = new GreedyPage;
    content->contentTabView()->addWidget(page);
    window.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    // A window shown under the pointer left there by other tests hears of it at once.
    test::runMainQueue();
    delegate.events.clear();

    // Events sent to the content itself are reported before the sending call returns, so the lists
    // are compared without running the event loop.
    test::enter(content);
    EXPECT_EQ(delegate.events, QStringList{"entered"});
    // A move over the page reaches the page and is still reported, once.
    const QPoint overPage = page->mapTo(&window, page->rect().center());
    test::mouseInWindow(&window, QEvent::MouseMove, overPage);
    // The page may see more than one move, but the report checked next must come exactly once.
    EXPECT_GE(page->moves, 1);
    EXPECT_EQ(delegate.events.count("moved"), 1);
    delegate.events.clear();
    test::leave(content);
    EXPECT_EQ(delegate.events, QStringList{"exited"});

    // Moves over another part of the window are not the content's.
    window.setContentsMargins(0, 40, 0, 0);
    // Applies the new margins now instead of at the next layout request. The content then starts
    // 40 pixels down, and the point (10, 10) used below lies in the band above it.
    window.layout()->activate();
    delegate.events.clear();
    test::mouseInWindow(&window, QEvent::MouseMove, QPoint(10, 10));
    EXPECT_EQ(delegate.events.count("moved"), 0);
    delegate.events.clear();

    // Without a delegate nothing is reported, and nothing breaks.
    content->setDelegate({});
    test::enter(content);
    // The content has moved down by the top margin, so the old point is shifted by the same 40
    // pixels to stay over it.
    test::mouseInWindow(&window, QEvent::MouseMove, overPage + QPoint(0, 40));
    test::leave(content);
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(ContentFixture, everyReadMakesANewControlBar)
{
    // With no delegate to ask, the content still returns a widget, a plain one without a name, and
    // the caller owns it.
    QWidget* bare = content->toolContentViewController();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->objectName(), QString());
    delete bare;

    content->setDelegate(delegate.weakReference());
    // Both bars are kept alive together, so differing addresses prove two objects and not one
    // address used twice.
    std::unique_ptr<QWidget> first(content->toolContentViewController());
    std::unique_ptr<QWidget> second(content->toolContentViewController());
    EXPECT_EQ(delegate.made, 2);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->objectName(), "controls");

    // The tool window keeps the one it cached while it lives.
    window.setGeometry(100, 100, 400, 200);
    window.show();
    showToolWindow(&window);
    QWidget* shown = content->cachedToolContentViewController();
    ASSERT_NE(shown, nullptr);
    showToolWindow(&window);
    EXPECT_EQ(content->cachedToolContentViewController(), shown);
    // Two bars came from the direct reads and one from the first showToolWindow(); the second
    // showing added none.
    EXPECT_EQ(delegate.made, 3);

    // Hiding the content hides the tool windows.
    platform::ScopedLogSink quiet(platform::ScopedLogSink::Channel::standardOutput, [](const QString&) {});
    content->hide();
    EXPECT_TRUE(platform::childWindows(&window).isEmpty());
}

TEST_F(ContentFixture, aDragEnteringTwiceReusesOneOverlay)
{
    window.show();
    content->showDropOverlay();
    // A QPointer turns null when its widget is deleted, so the later comparisons cannot match a
    // dead overlay.
    const QPointer<DraggingOperationView> overlay = content->dragOperationView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), content);
    EXPECT_EQ(overlay->geometry(), content->rect());
    EXPECT_EQ(overlay->delegate(), static_cast<DraggingOperationViewDelegate*>(content));
    EXPECT_TRUE(overlay->acceptDrops());
    const QColor ground = window.palette().color(QPalette::Window);
    // The colour below is right only at full alpha; sampled during the fade it would lie nearer
    // the window's ground.
    EXPECT_TRUE(runMainQueueUntil([&] { return overlay->alpha() == 1.0; }));
    // Grey 0.1 at half alpha over the window's ground.
    const auto half = [](int channel) { return (channel + 26) / 2; };
    // Grey 0.1 is about 26 of 255, so a ground channel of 240 should come out as (240 + 26) / 2 =
    // 133, give or take 4 for rounding.
    EXPECT_TRUE(test::colorNear(test::pixel(window.grab().toImage(), 20, 20),
                                QColor(half(ground.red()), half(ground.green()), half(ground.blue())), 4));
    const QString path = QDir(test::testArtifactsFolder("content")).filePath("drop-overlay.png");
    EXPECT_TRUE(window.grab().save(path));

    content->showDropOverlay();
    EXPECT_EQ(content->dragOperationView(), overlay.data());
    EXPECT_EQ(overlay->alpha(), 0.0); // starts its fade again from nothing
    EXPECT_TRUE(runMainQueueUntil([&] { return overlay->alpha() == 1.0; }));
    // Searches the widget tree as well, since a leftover overlay that the content no longer points
    // to would pass the pointer check above.
    EXPECT_EQ(content->findChildren<DraggingOperationView*>().size(), 1);
}

TEST_F(ContentFixture, theOverlayFadesOutAndGoesOnce)
{
    window.show();
    content->showDropOverlay();
    const QPointer<DraggingOperationView> overlay = content->dragOperationView();
    ASSERT_TRUE(overlay);

    QElapsedTimer timer;
    timer.start();
    content->dismissDragOperationView();
    EXPECT_TRUE(runMainQueueUntil([&] { return !content->dragOperationView(); }, 3000));
    // Only a lower bound is timed, to show that the overlay fades and does not vanish at once; the
    // wait above sets the upper limit.
    EXPECT_GE(timer.elapsed(), 150);
    // A null dragOperationView() shows only that the content let go of the overlay; this looks at
    // the widget itself.
    EXPECT_TRUE(test::deletedLater(overlay));

    // A second request finds nothing to do.
    content->dismissDragOperationView();
    EXPECT_EQ(content->dragOperationView(), nullptr);

    // A drag that comes back during the fade-out keeps its overlay.
    content->showDropOverlay();
    const QPointer<DraggingOperationView> second = content->dragOperationView();
    content->dismissDragOperationView();
    content->showDropOverlay();
    // A fixed wait, because the point is what must not happen: a fade-out left running would take
    // the overlay away. The new fade-in finishes in the same time.
    test::runMainQueueFor(400);
    EXPECT_EQ(content->dragOperationView(), second.data());
    EXPECT_EQ(second->alpha(), 1.0);
}

TEST_F(ContentFixture, theOverlayTakesDragsAndLeavesWithThem)
{
    content->setDelegate(delegate.weakReference());
    window.show();
    content->showDropOverlay();
    DraggingOperationView* overlay = content->dragOperationView();

    QMimeData data;
    data.setText(QStringLiteral("https://example.org/"));
    // Built by hand and sent straight to the overlay, so no desktop drag is needed. It offers both
    // copy and move, and the overlay has to settle on copy.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(overlay, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(overlay, &leave);
    // The leave event alone starts the dismissal; nothing here calls dismissDragOperationView().
    // The raw overlay pointer must not be used after this.
    EXPECT_TRUE(runMainQueueUntil([&] { return !content->dragOperationView(); }, 3000));

    // The content takes the dropped address itself and passes it on to its own delegate,
    // independently of an overlay being there.
    content->openDroppedURL(*platform::Url::fromString("https://example.org/watch"));
    EXPECT_EQ(delegate.opened, QStringList{"https://example.org/watch"});
}

} // namespace
