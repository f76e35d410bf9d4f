/*
 * Drives a drag and drop inside one window with simulated pointer and key events, and checks what
 * the widgets under the pointer receive. Scene lays out a source and two recording targets side by
 * side, and its drag method queues the test's steps and then runs the drag until it ends. Each
 * test then compares the returned action with the events the targets wrote down.
 */
#include "LumivastStreamingAppKit/platform/windowing/InWindowDrag.h"

#include "support/EventLoop.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace lumivast;

namespace {

// A widget that takes drops of text, answering with `action`, and records what it was given.
class DropTarget : public QWidget {
public:
    explicit DropTarget(QWidget* parent, Qt::DropAction action = Qt::MoveAction) : QWidget(parent), m_action(action)
    {
        setAcceptDrops(true);
    }

    // Everything received, in order; the tests compare whole lists, so an extra or missing event
    // fails them.
    QStringList events;
    QPoint lastPosition;
    QString dropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        events << "enter";
        accept(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        events << "move";
        lastPosition = event->position().toPoint();
        accept(event);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { events << "leave"; }
    // The action set here is what the drag is expected to return to its caller, so a drop on a
    // target that answers with a move gives Qt::MoveAction.
    void dropEvent(QDropEvent* event) override
    {
        events << "drop";
        lastPosition = event->position().toPoint();
        dropped = event->mimeData()->text();
        event->setDropAction(m_action);
        event->accept();
    }
    // The three mouse handlers write the same word, since the tests ask just whether mouse events
    // got through at all.
    void mousePressEvent(QMouseEvent*) override { events << "mouse"; }
    void mouseMoveEvent(QMouseEvent*) override { events << "mouse"; }
    void mouseReleaseEvent(QMouseEvent*) override { events << "mouse"; }

private:
    // Serves both enter and move, as QDragEnterEvent derives from QDragMoveEvent. Data without
    // text, or a drag that doesn't offer this target's action, is refused.
    void accept(QDragMoveEvent* event)
    {
        if (!event->mimeData()->hasText() || !(event->possibleActions() & m_action)) {
            event->ignore();
            return;
        }
        event->setDropAction(m_action);
        event->accept();
    }
    Qt::DropAction m_action;
};

// A window with a source on the left and two targets; the drag runs while `steps` are played
// on the window as the user's pointer.
struct Scene {
    // Declared first because the widgets below take it as their parent, which also deletes them.
    QWidget window;
    QWidget* source = new QWidget(&window);
    DropTarget* first = new DropTarget(&window);
    DropTarget* second = new DropTarget(&window, Qt::CopyAction);

    // Three squares of 100 in a row: x from 0 is the source, from 100 the first target, from 200
    // the second. The points in the tests rely on this. The window must be exposed before its
    // handle is sent events.
    Scene()
    {
        window.resize(300, 100);
        source->setGeometry(0, 0, 100, 100);
        first->setGeometry(100, 0, 100, 100);
        second->setGeometry(200, 0, 100, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    Qt::DropAction drag(const std::function<void()>& steps)
    {
        auto* drag = new QDrag(source);
        auto* data = new QMimeData;
        data->setText("channel-7");
        // The drag takes ownership of the data, so deleting the drag is enough.
        drag->setMimeData(data);
        QPixmap picture(20, 20);
        picture.fill(Qt::white);
        drag->setPixmap(picture);
        // The press that began it, on the source.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, {50, 50});
        // Queued before the call below, which returns when the drag is over; the steps then run
        // from the event loop while it is in progress.
        QTimer::singleShot(0, &window, steps);
        const Qt::DropAction result = platform::runInWindowDrag(*drag, Qt::MoveAction | Qt::CopyAction);
        drag->deleteLater();
        return result;
    }

    // Takes window coordinates, not those of a widget.
    void move(const QPoint& point) { QTest::mouseMove(window.windowHandle(), point); }
};

} // namespace

TEST(InWindowDrag, theWidgetUnderTheReleaseGetsTheDropInItsOwnCoordinatesAndTheOthersItsLeave)
{
    Scene scene;
    const Qt::DropAction result = scene.drag([&] {
        scene.move({150, 50});
        scene.move({250, 40});
        scene.move({160, 30});
        QTest::mouseRelease(scene.window.windowHandle(), Qt::LeftButton, {}, {160, 30});
    });
    EXPECT_EQ(result, Qt::MoveAction);
    EXPECT_EQ(scene.first->dropped, "channel-7");
    // The release at (160, 30) in the window, less the first target's corner at (100, 0).
    EXPECT_EQ(scene.first->lastPosition, QPoint(60, 30));
    // Entering gives an enter and a move at once. The pointer goes to the first target, to the
    // second, and back, so the first is entered twice; the release at the same point adds a drop
    // and no further move.
    EXPECT_EQ(scene.first->events, QStringList({"enter", "move", "leave", "enter", "move", "drop"}));
    EXPECT_EQ(scene.second->events, QStringList({"enter", "move", "leave"}));
}

TEST(InWindowDrag, aReleaseOverNoTargetOrEscapeDropsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Scene&)> ending;
    };
    // Both endings must look alike to the target: it was entered, then left, with no drop. After
    // Escape the later release must add nothing.
    const Case cases[] = {
        {"released back over the source",
         [](Scene& scene) {
             scene.move({150, 50});
             scene.move({50, 50});
             QTest::mouseRelease(scene.window.windowHandle(), Qt::LeftButton, {}, {50, 50});
         }},
        {"Escape over a target",
         [](Scene& scene) {
             scene.move({150, 50});
             QTest::keyClick(scene.window.windowHandle(), Qt::Key_Escape);
             // Let go over the source, after the drag ended.
             QTest::mouseRelease(scene.window.windowHandle(), Qt::LeftButton, {}, {50, 50});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so the recorded events start empty.
        Scene scene;
        const Qt::DropAction result = scene.drag([&] { c.ending(scene); });
        EXPECT_EQ(result, Qt::IgnoreAction);
        EXPECT_EQ(scene.first->events, QStringList({"enter", "move", "leave"}));
        EXPECT_TRUE(scene.first->dropped.isEmpty());
    }
}

TEST(InWindowDrag, theWindowsWidgetsGetNoMouseEventsWhileItRunsAndTheNextClickReachesThem)
{
    Scene scene;
    scene.drag([&] {
        scene.move({150, 50});
        // A second button pressed and released in mid-drag must not reach the target as mouse
        // events, and the drop must still arrive.
        QTest::mousePress(scene.window.windowHandle(), Qt::RightButton, {}, {150, 50});
        QTest::mouseRelease(scene.window.windowHandle(), Qt::RightButton, {}, {150, 50});
        QTest::mouseRelease(scene.window.windowHandle(), Qt::LeftButton, {}, {150, 50});
    });
    EXPECT_FALSE(scene.first->events.contains("mouse"));
    EXPECT_TRUE(scene.first->events.contains("drop"));
    // The click after the drag is the user's, not lost.
    QTest::mouseClick(scene.window.windowHandle(), Qt::LeftButton, {}, {150, 50});
    // No mouse event was recorded up to the click, so an entry now can come from that click alone.
    EXPECT_TRUE(scene.first->events.contains("mouse"));
}
