/*
 * Checks the order of events when a pop-up window closes, and who owns what. The content and the
 * delegate write to one shared log, so its entries show that the content goes first and that the
 * window is still visible when the delegate hears of it. The other tests cover ownership: the
 * controller deletes content that is replaced, and a coordinator may be destroyed from within its
 * own close callback.
 */
#include "LumivastStreamingAppKit/web/PopupWindowController.h"
#include "LumivastStreamingAppKit/windows/PopupWindowCoordinator.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

using namespace lumivast;

namespace {

// In these tests the controller gets its content as a widget, with or without the
// PopupContentClosable side, and has to tell the two kinds apart by itself.
class ClosablePage : public QWidget, public PopupContentClosable {
public:
    explicit ClosablePage(QStringList* log) : m_log(log) {}
    void closePopupContent() override { m_log->append("content torn down"); }

private:
    // Borrowed: the log must outlive the widget.
    QStringList* m_log;
};

class RecordingDelegate : public PopupWindowControllerDelegate {
public:
    explicit RecordingDelegate(QStringList* log) : m_log(log) {}
    void popupWindowWillClose(PopupWindowController& controller) override
    {
        // Notes the window's visibility at the moment of the call, which fixes the call's place
        // before the window is hidden.
        m_log->append(controller.window()->isVisible() ? "delegate told, window visible" : "delegate told");
    }

private:
    QStringList* m_log;
};

TEST(PopupWindowController, closingTearsTheContentDownBeforeTellingTheDelegate)
{
    struct Case {
        const char* name;
        bool closableContent;
        bool withDelegate;
        QStringList log;
    };
    const Case cases[] = {
        {"closable content and a delegate", true, true, {"content torn down", "delegate told, window visible"}},
        {"plain content", false, true, {"delegate told, window visible"}},
        {"no delegate", true, false, {"content torn down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the controller and the delegate, so it is destroyed after them and can
        // still be written to while they go.
        QStringList log;
        PopupWindowController controller;
        EXPECT_FALSE(controller.delegate());
        RecordingDelegate delegate(&log);
        if (c.withDelegate)
            controller.setDelegate(delegate.weakReference());
        QWidget* content = c.closableContent ? new ClosablePage(&log) : new QWidget;
        controller.setContentViewController(content);
        EXPECT_EQ(content->window(), controller.window());
        controller.window()->show();

        EXPECT_TRUE(controller.window()->close()) << "closing always succeeds";
        EXPECT_FALSE(controller.window()->isVisible());
        EXPECT_EQ(log, c.log);
    }
}

TEST(PopupWindowController, replacedContentIsDeleted)
{
    PopupWindowController controller;
    QPointer<QWidget> first = new QWidget;
    controller.setContentViewController(first);
    controller.setContentViewController(new QWidget);
    // No event loop has run since the replacement, so the old content must have been deleted
    // directly and not by deleteLater().
    EXPECT_TRUE(first.isNull());
}

TEST(PopupWindowCoordinator, itsOwnerMayDropItWhenTheWindowCloses)
{
    QStringList log;
    auto controller = std::make_unique<PopupWindowController>();
    controller->setContentViewController(new ClosablePage(&log));
    auto coordinator = std::make_unique<PopupWindowCoordinator>(std::move(controller));
    QPointer<QWidget> window = coordinator->windowController()->window();
    // Destroys the coordinator while its own callback is running, so the coordinator must not
    // touch its members after calling onClose. reset() comes last, as the lambda may go along with
    // onClose.
    coordinator->onClose = [&](PopupWindowCoordinator& closed) {
        EXPECT_EQ(&closed, coordinator.get());
        log.append("closed");
        coordinator.reset();
    };
    window->show();

    window->close();

    EXPECT_EQ(log, (QStringList{"content torn down", "closed"}));
    EXPECT_FALSE(coordinator);
    // The window is still inside close() when its controller goes, so its deletion is waited for
    // with the event loop running.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return window.isNull(); })) << "the window goes with its controller";
}

} // namespace
