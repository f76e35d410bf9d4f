/*
 * Checks the blank page and the picture laid over a window, from its making to the click that
 * dismisses it. A coordinator puts the picture's view into a shown window, simulated clicks go to
 * that window, and a recording delegate counts what it is told. The view is deleted through the
 * event loop and not on the spot, so the tests follow it with a QPointer, which turns null by
 * itself, and check the deletion last.
 */
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/BlankPageViewController.h"
#include "LumivastStreamingAppKit/windows/SnapShotViewController.h"
#include "LumivastStreamingAppKit/windows/SnapshotViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include "../widgets/ControlEvents.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

using namespace lumivast;
using test::deletedLater;
using test::runMainQueueUntil;

namespace {

class RecordingDelegate : public SnapshotControllerCoordinatorDelegate {
public:
    // The count goes up before the callback runs, so a dismissal is recorded even when the
    // callback releases the coordinator.
    void snapshotDismissed() override
    {
        ++dismissals;
        if (onDismissed)
            onDismissed();
    }
    int dismissals = 0;
    // Runs inside the notification, while its caller is still on the stack. Empty unless a test
    // sets it.
    std::function<void()> onDismissed;
};

// A still picture: a light sky over dark ground.
QImage picture()
{
    // The same size as the test window. The sky takes rows 0 to 119 and the ground rows 120 to
    // 199.
    QImage image(300, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 300, 120, QColor(0x9c, 0xc8, 0xf0));
    painter.fillRect(0, 120, 300, 80, QColor(0x35, 0x4a, 0x2a));
    return image;
}

// A shown window whose controller a coordinator holds.
struct Window {
    Window()
    {
        controller->window()->resize(300, 200);
        controller->window()->show();
    }
    void clickCentre()
    {
        // This point is the middle only at 300 by 200, so a test that resizes the window sets that
        // size back before it clicks.
        test::mouseInWindow(controller->window(), QEvent::MouseButtonPress, QPoint(150, 100), Qt::LeftButton);
        test::mouseInWindow(controller->window(), QEvent::MouseButtonRelease, QPoint(150, 100), Qt::LeftButton);
    }
    // Initialized before the constructor's body runs, which is why the body can already size and
    // show the window.
    std::shared_ptr<platform::WindowController> controller = std::make_shared<platform::WindowController>(new QWidget);
};

} // namespace

TEST(BlankPageViewController, comesFromTheStoryboardNamedAfterIt)
{
    std::unique_ptr<BlankPageViewController> first = BlankPageViewController::instantiate();
    std::unique_ptr<BlankPageViewController> second = BlankPageViewController::instantiate();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->children().isEmpty());
}

TEST(SnapShotViewController, showsTheTransparentPictureUnderAPipVeil)
{
    std::unique_ptr<SnapShotViewController> controller = SnapShotViewController::instantiate();
    controller->resize(300, 200);
    controller->show();
    // The picture's view starts fully transparent; setting a snapshot brings it to 1.
    EXPECT_EQ(platform::viewAlpha(controller->snapshotImageView()), 0);
    ASSERT_NE(controller->overlayView(), nullptr);
    EXPECT_EQ(controller->overlayView()->overlayType(), WindowOverlayType::pip);
    EXPECT_EQ(controller->overlayView()->geometry(), controller->rect());

    controller->setSnapshot(picture());
    // Polled, since the alpha may reach 1 only after some turns of the event loop.
    ASSERT_TRUE(runMainQueueUntil([&] { return platform::viewAlpha(controller->snapshotImageView()) == 1; }));
}

TEST(SnapshotViewControllerCoordinator, aClickTellsTheDelegateOnceAndDropsTheSnapshot)
{
    Window window;
    RecordingDelegate delegate;
    auto coordinator = std::make_shared<SnapshotViewControllerCoordinator>(window.controller, picture());
    coordinator->setDelegate(delegate.weakReference());
    coordinator->start();
    // A second start must add no second view; the count of children below checks it.
    coordinator->start();

    QPointer<QWidget> controller = coordinator->viewController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->parentWidget(), window.controller->window());
    EXPECT_EQ(window.controller->window()->findChildren<SnapShotViewController*>().size(), 1);
    EXPECT_EQ(controller->geometry(), QRect(0, 0, 300, 200));
    window.controller->window()->resize(360, 240);
    EXPECT_EQ(controller->geometry(), QRect(0, 0, 360, 240)) << "it keeps covering the window";
    window.controller->window()->resize(300, 200);

    auto* snapshot = static_cast<SnapShotViewController*>(controller.data());
    ASSERT_TRUE(runMainQueueUntil([&] { return platform::viewAlpha(snapshot->snapshotImageView()) == 1; }));
    // Saved only after the alpha has reached 1, so the file shows the opaque picture.
    window.controller->window()->grab().save(QDir(test::testArtifactsFolder("windows")).filePath("SnapShotViewController.png"));

    window.clickCentre();
    EXPECT_EQ(delegate.dismissals, 1);
    EXPECT_EQ(coordinator->viewController(), nullptr);
    // The coordinator lets go of the view at once, but the widget itself lives until the event
    // loop deletes it.
    EXPECT_TRUE(deletedLater(controller));
    window.clickCentre();
    EXPECT_EQ(delegate.dismissals, 1);
}

TEST(SnapshotViewControllerCoordinator, aClickAfterTheCoordinatorIsGoneDoesNothing)
{
    Window window;
    RecordingDelegate delegate;
    // An empty picture will do: this test looks only at the click and the deletion.
    auto coordinator = std::make_shared<SnapshotViewControllerCoordinator>(window.controller, QImage());
    coordinator->setDelegate(delegate.weakReference());
    coordinator->start();
    QPointer<QWidget> controller = coordinator->viewController();
    coordinator.reset();
    ASSERT_TRUE(controller) << "its deletion waits for the event loop";
    // Clicks before the event loop has run, while the view still exists and could still answer.
    window.clickCentre();
    EXPECT_EQ(delegate.dismissals, 0);
    EXPECT_TRUE(deletedLater(controller));
}

TEST(SnapshotViewControllerCoordinator, aDelegateMayReleaseTheCoordinatorWhenTold)
{
    Window window;
    RecordingDelegate delegate;
    auto coordinator = std::make_shared<SnapshotViewControllerCoordinator>(window.controller, picture());
    coordinator->setDelegate(delegate.weakReference());
    coordinator->start();
    QPointer<QWidget> controller = coordinator->viewController();
    // Captures the test's own pointer by reference, so the coordinator loses this owner in the
    // middle of its own notification.
    delegate.onDismissed = [&] { coordinator.reset(); };
    window.clickCentre();
    EXPECT_EQ(delegate.dismissals, 1);
    EXPECT_EQ(coordinator, nullptr);
    EXPECT_TRUE(deletedLater(controller));
}
