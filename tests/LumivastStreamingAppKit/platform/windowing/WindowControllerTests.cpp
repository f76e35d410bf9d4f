/*
 * Checks that a controller deletes its window when it is given another one or is destroyed itself,
 * and that it forgets a window deleted by closing.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QPointer>

using lumivast::platform::WindowController;
using lumivast::test::deletedLater;

TEST(WindowController, ownsItsOptionalWindow)
{
    WindowController empty;
    EXPECT_EQ(empty.window(), nullptr);

    // QPointer turns null once its object is deleted, so the test can watch windows it no longer
    // owns.
    QPointer<QWidget> window = new QWidget;
    QPointer<QWidget> replaced;
    {
        WindowController controller(window);
        EXPECT_EQ(controller.window(), window.data());

        // A window deleted when closed leaves the controller without one.
        replaced = new QWidget;
        replaced->setAttribute(Qt::WA_DeleteOnClose);
        controller.setWindow(replaced);
        EXPECT_TRUE(deletedLater(window)) << "the previous window goes";
        replaced->show();
        replaced->close();
        EXPECT_TRUE(deletedLater(replaced));
        EXPECT_EQ(controller.window(), nullptr);

        window = new QWidget;
        // Left in place until the scope ends, to test the destructor.
        controller.setWindow(window);
    }
    EXPECT_TRUE(deletedLater(window)) << "the window goes with its controller";
}
