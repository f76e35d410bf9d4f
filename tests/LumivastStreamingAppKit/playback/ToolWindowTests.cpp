#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "support/EventLoop.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumivast;
using test::runMainQueueUntil;
using test::runMainQueueFor;

namespace {

// The mini-browser controls as far as tool windows care: a row with one anchoring button.
class Controls : public QWidget, public ToolWindowViewProvider {
public:
    explicit Controls(QSize size) : m_size(size)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        row = new QWidget;
        row->setFixedHeight(24);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        anchor = new QPushButton("Volume");
        anchor->setFixedSize(40, 24);
        rowLayout->addStretch();
        rowLayout->addWidget(anchor);
        rowLayout->addStretch();
        layout->addWidget(row);
        layout->addStretch();
    }
    QSize sizeHint() const override { return m_size; }
    QWidget* rootStackView() const override { return row; }

    QWidget* row;
    QPushButton* anchor;

private:
    QSize m_size;
};

// What a window shows: the tool-window state and a new control bar on every request.
class Content : public QWidget, public WindowToolProvider {
public:
    QWidget* toolContentViewController() override
    {
        ++made;
        return new Controls(controlsSize);
    }
    int made = 0;
    QSize controlsSize{300, 60};
};

class Window : public QWidget {
public:
    explicit Window(const QRect& geometry)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new Content;
        layout->addWidget(content);
        setGeometry(geometry);
    }
    Content* content;
};

class PIPWindow : public Window, public PIPContentStateProvider {
public:
    using Window::Window;
    PIPContentState contentState() const override { return state; }
    void setContentState(PIPContentState newState) override { state = newState; }
    PIPContentState state = PIPContentState::normal;
};

// A point in Qt's global coordinates, y-up.
platform::Point at(QPoint qt)
{
    return platform::flippedPoint({double(qt.x()), double(qt.y())}, platform::primaryScreenHeight());
}

QList<ToolWindow*> toolWindowsOf(QWidget* window)
{
    QList<ToolWindow*> found;
    for (QWidget* child : platform::childWindows(window)) {
        if (auto* tool = qobject_cast<ToolWindow*>(child))
            found.append(tool);
    }
    return found;
}

struct ToolWindowFixture : ::testing::Test {
    std::shared_ptr<BasePIPWindowManagerService> manager = std::make_shared<BasePIPWindowManagerService>();
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput,
                                 [this](const QString& line) { lines.append(line); }};

    void SetUp() override
    {
        QCursor::setPos(790, 5); // away from every window of the tests
        mainContainer().containerScope()->define<PIPWindowManagerService>([manager = manager](di::Resolver&) { return manager; });
    }
};

TEST_F(ToolWindowFixture, showsReusesAndHidesTheToolWindowUnderItsParent)
{
    Window main({100, 100, 400, 200});
    main.show();

    showToolWindow(&main);
    QList<ToolWindow*> tools = toolWindowsOf(&main);
    ASSERT_EQ(tools.size(), 1);
    ToolWindow* tool = tools.first();
    EXPECT_TRUE(tool->isVisible());
    // As wide as the parent's frame (decorations included), 10 under it.
    const QRect parentFrame = main.frameGeometry();
    EXPECT_EQ(tool->geometry(), QRect(parentFrame.x(), parentFrame.bottom() + 1 + 10, parentFrame.width(), 60));
    EXPECT_EQ(tool->windowPosition(), WindowPosition::below);
    EXPECT_EQ(main.content->made, 1);
    EXPECT_EQ(main.content->cachedToolContentViewController(), tool->contentViewController());
    EXPECT_TRUE(tool->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(tool->testAttribute(Qt::WA_TranslucentBackground));
    // It fades in over 0.25 s.
    EXPECT_LT(tool->windowOpacity(), 1.0);
    EXPECT_TRUE(runMainQueueUntil([&] { return tool->windowOpacity() == 1.0; }));

    showToolWindow(&main);
    EXPECT_EQ(toolWindowsOf(&main), QList<ToolWindow*>{tool});
    EXPECT_EQ(main.content->made, 1);

    const QPointer<ToolWindow> hidden(tool);
    hideToolWindows(&main);
    EXPECT_TRUE(toolWindowsOf(&main).isEmpty());
    EXPECT_TRUE(test::deletedLater(hidden));
    EXPECT_TRUE(lines.contains("Deinit tool window"));
    EXPECT_EQ(main.content->cachedToolContentViewController(), nullptr);

    // The next show builds both again.
    showToolWindow(&main);
    EXPECT_EQ(toolWindowsOf(&main).size(), 1);
    EXPECT_EQ(main.content->made, 2);
}

TEST_F(ToolWindowFixture, goesAboveWithoutRoomBelowAndFollowsItsParent)
{
    const int screenHeight = int(platform::primaryScreenHeight());
    Window main({100, screenHeight - 120, 400, 100});
    main.show();
    showToolWindow(&main);
    ASSERT_EQ(toolWindowsOf(&main).size(), 1);
    ToolWindow* tool = toolWindowsOf(&main).first();
    EXPECT_EQ(tool->windowPosition(), WindowPosition::above);
    QRect parentFrame = main.frameGeometry();
    EXPECT_EQ(tool->geometry(), QRect(parentFrame.x(), parentFrame.y() - 10 - 60, parentFrame.width(), 60));

    main.setGeometry(50, 100, 500, 200);
    layoutVisibleToolWindows(&main);
    EXPECT_EQ(tool->windowPosition(), WindowPosition::below);
    parentFrame = main.frameGeometry();
    EXPECT_EQ(tool->geometry(), QRect(parentFrame.x(), parentFrame.bottom() + 1 + 10, parentFrame.width(), 60));
}

TEST_F(ToolWindowFixture, pictureInPictureWindowsShareOneToolWindowAtATime)
{
    PIPWindow first({50, 50, 300, 170});
    PIPWindow second({420, 50, 300, 170});
    first.show();
    second.show();
    manager->addPIPFrame(&first, platform::windowFrame(&first));
    manager->addPIPFrame(&second, platform::windowFrame(&second));

    // Within 10 points outside a normal window counts as over it.
    handleToolWindowMouseMoved(&first, at({355, 100}));
    EXPECT_EQ(first.content->state(), State::mouseOver);
    ASSERT_EQ(toolWindowsOf(&first).size(), 1);
    EXPECT_EQ(second.state, PIPContentState::dimmed);

    // A dimmed window shows none, even with the pointer right over it.
    handleToolWindowMouseMoved(&second, at({500, 100}));
    EXPECT_TRUE(toolWindowsOf(&second).isEmpty());
    EXPECT_EQ(second.content->made, 0);

    // Leaving the first one hides its tool window and brings the other back.
    handleToolWindowMouseMoved(&first, at({380, 400}));
    EXPECT_EQ(first.content->state(), State::mouseOut);
    EXPECT_TRUE(toolWindowsOf(&first).isEmpty());
    EXPECT_EQ(second.state, PIPContentState::normal);

    // The main window gets no grace margin.
    Window main({100, 300, 300, 100});
    main.show();
    handleToolWindowMouseMoved(&main, at({405, 350}));
    EXPECT_EQ(main.content->state(), State::mouseOut);
    EXPECT_TRUE(toolWindowsOf(&main).isEmpty());
}

TEST_F(ToolWindowFixture, accessoryWindowsStayWhileThePointerIsOnThemOrTheirAnchor)
{
    PIPWindow pip({100, 60, 400, 200});
    pip.show();
    manager->addPIPFrame(&pip, platform::windowFrame(&pip));
    handleToolWindowMouseMoved(&pip, at({200, 100}));
    ASSERT_EQ(toolWindowsOf(&pip).size(), 1);
    ToolWindow* tool = toolWindowsOf(&pip).first();
    auto* controls = static_cast<Controls*>(tool->contentViewController());

    auto* panel = new QWidget;
    panel->setFixedSize(80, 60);
    int willClose = 0;
    pip.content->setAccessoryAnchoringViewState(State::mouseOver);
    ToolAccessoryWindow* accessory = showAccessoryWindow(tool, panel, controls->anchor);
    ASSERT_NE(accessory, nullptr);
    accessory->windowWillClose = [&] { ++willClose; };
    EXPECT_EQ(platform::parentWindow(accessory), tool);
    ASSERT_EQ(manager->toolAccessoryWindows().size(), 1u);
    EXPECT_EQ(manager->toolAccessoryWindows()[0].tool, tool);
    // Centred on its anchor, 4 under it: the tool window sits below its parent with room.
    const QRect anchorOnScreen(controls->anchor->mapToGlobal(QPoint(0, 0)), controls->anchor->size());
    EXPECT_NEAR(accessory->geometry().x() + 40, anchorOnScreen.x() + 20, 1);
    EXPECT_EQ(accessory->geometry().top(), anchorOnScreen.top() + 24 + 4);

    // From the anchor across the tool window onto the accessory, then below the tool window
    // on the accessory only: it stays, and so does the tool window.
    const auto onlyPIP = [&](const platform::Point&) { return QList<QWidget*>{&pip}; };
    pip.content->setAccessoryAnchoringViewState(State::mouseOut);
    const int accessoryX = accessory->geometry().center().x();
    handleMouseMovedEvent(at({accessoryX, tool->geometry().top() + 40}), onlyPIP);
    EXPECT_EQ(pip.content->accessoryWindowState(), ToolWindowAccessoryState::mouseOver);
    handleMouseMovedEvent(at({accessoryX, tool->geometry().top() + 80}), onlyPIP);
    EXPECT_EQ(pip.content->accessoryWindowState(), ToolWindowAccessoryState::mouseOver);
    EXPECT_EQ(platform::childWindows(tool).size(), 1);
    EXPECT_EQ(toolWindowsOf(&pip).size(), 1);

    // Off both, and off the window: the accessory closes and the tool window goes too.
    const QPointer<ToolAccessoryWindow> closing(accessory);
    handleMouseMovedEvent(at({700, 550}), onlyPIP);
    EXPECT_EQ(willClose, 1);
    EXPECT_TRUE(manager->toolAccessoryWindows().empty());
    EXPECT_EQ(pip.content->accessoryWindowState(), ToolWindowAccessoryState::iddle);
    EXPECT_TRUE(toolWindowsOf(&pip).isEmpty());
    EXPECT_TRUE(test::deletedLater(closing));
    EXPECT_TRUE(lines.contains("Deinit accessory window"));
}

TEST_F(ToolWindowFixture, leavingTheAnchorClosesOnlyWhenThePointerIsNotOnTheAccessory)
{
    Window main({100, 60, 400, 200});
    main.show();
    showToolWindow(&main);
    ToolWindow* tool = toolWindowsOf(&main).first();
    auto* controls = static_cast<Controls*>(tool->contentViewController());
    auto* panel = new QWidget;
    panel->setFixedSize(80, 60);
    ToolAccessoryWindow* accessory = showAccessoryWindow(tool, panel, controls->anchor);
    ASSERT_NE(accessory, nullptr);
    main.content->setAccessoryWindowState(ToolWindowAccessoryState::mouseOut);

    QCursor::setPos(accessory->geometry().center());
    closeAccessoryWindowsIfPointerLeft(tool);
    EXPECT_EQ(platform::childWindows(tool).size(), 1);

    QCursor::setPos(700, 550);
    closeAccessoryWindowsIfPointerLeft(tool);
    EXPECT_TRUE(platform::childWindows(tool).isEmpty());
    // The tool window itself stays.
    EXPECT_EQ(toolWindowsOf(&main).size(), 1);
}

TEST_F(ToolWindowFixture, thePointerMonitorsPollOnlyWhilePictureInPictureWindowsExist)
{
    PIPWindow pip({100, 100, 300, 170});
    QList<QWidget*> pipWindows;
    MouseMovedMonitors monitors([&](const platform::Point&) { return pipWindows; });
    EXPECT_TRUE(runMainQueueUntil([&] { return !monitors.isPolling(); }));

    pipWindows = {&pip};
    pip.show(); // any window shown wakes the poll
    EXPECT_TRUE(monitors.isPolling());

    QCursor::setPos(200, 150);
    EXPECT_TRUE(runMainQueueUntil([&] { return toolWindowsOf(&pip).size() == 1; }));
    QCursor::setPos(700, 20);
    EXPECT_TRUE(runMainQueueUntil([&] { return toolWindowsOf(&pip).isEmpty(); }));

    pipWindows.clear();
    EXPECT_TRUE(runMainQueueUntil([&] { return !monitors.isPolling(); }));
}

TEST_F(ToolWindowFixture, aPictureInPictureWindowThatOpensUnderARestingPointerBringsTheBar)
{
    PIPWindow pip({100, 100, 300, 170});
    manager->addPIPFrame(&pip, platform::windowFrame(&pip));
    QList<QWidget*> pipWindows = {&pip};
    MouseMovedMonitors monitors([&](const platform::Point&) { return pipWindows; });
    QCursor::setPos(200, 150);
    // Polled there while the window is still being placed.
    runMainQueueFor(3 * MouseMovedMonitors::pollIntervalMs);
    ASSERT_TRUE(toolWindowsOf(&pip).isEmpty());

    pip.show();
    EXPECT_TRUE(runMainQueueUntil([&] { return toolWindowsOf(&pip).size() == 1; }))
        << "the pointer did not move, and the bar never came";
}

TEST_F(ToolWindowFixture, everyHoverOfAShownPictureInPictureWindowBringsTheBar)
{
    // Placed, not shown yet: the pointer already rests where it is going to open.
    PIPWindow pip({100, 100, 300, 170});
    manager->addPIPFrame(&pip, platform::windowFrame(&pip));
    handleToolWindowMouseMoved(&pip, at({200, 150}));
    EXPECT_TRUE(toolWindowsOf(&pip).isEmpty()) << "a window not shown took the hover";

    pip.show();
    handleToolWindowMouseMoved(&pip, at({210, 150}));
    ASSERT_EQ(toolWindowsOf(&pip).size(), 1);

    // The bar goes by another way than the pointer leaving (the content hidden, a drag).
    hideToolWindows(&pip);
    ASSERT_TRUE(toolWindowsOf(&pip).isEmpty());
    // Away and back, as a user does who sees no bar.
    handleToolWindowMouseMoved(&pip, at({700, 500}));
    handleToolWindowMouseMoved(&pip, at({220, 150}));
    EXPECT_EQ(toolWindowsOf(&pip).size(), 1) << "the bar did not come back on hover";
}

TEST_F(ToolWindowFixture, aBarTakenAwayWhileThePointerStaysComesBackWithTheNextMoveUnlessADragWithholdsIt)
{
    PIPWindow pip({100, 100, 300, 170});
    manager->addPIPFrame(&pip, platform::windowFrame(&pip));
    pip.show();
    handleToolWindowMouseMoved(&pip, at({200, 150}));
    ASSERT_EQ(toolWindowsOf(&pip).size(), 1);

    // Taken away by another way than the pointer leaving (the content hidden as the window is
    // placed again): the pointer never leaves, it only moves on over the window.
    hideToolWindows(&pip);
    handleToolWindowMouseMoved(&pip, at({201, 150}));
    EXPECT_EQ(toolWindowsOf(&pip).size(), 1) << "a hover over the window brought no bar";

    // A drag holds the bar back while the pointer moves with the window, and lets it come after.
    withholdToolWindows(&pip, true);
    EXPECT_TRUE(toolWindowsOf(&pip).isEmpty());
    handleToolWindowMouseMoved(&pip, at({210, 150}));
    handleToolWindowMouseMoved(&pip, at({220, 150}));
    EXPECT_TRUE(toolWindowsOf(&pip).isEmpty()) << "the bar came during the drag";
    withholdToolWindows(&pip, false);
    handleToolWindowMouseMoved(&pip, at({221, 150}));
    EXPECT_EQ(toolWindowsOf(&pip).size(), 1);
}

TEST_F(ToolWindowFixture, windowsWithoutProviderOrContentAreLeftAlone)
{
    QWidget bare;
    bare.setGeometry(100, 100, 300, 200);
    bare.show();
    showToolWindow(&bare);
    handleToolWindowMouseMoved(&bare, at({150, 150}));
    EXPECT_TRUE(platform::childWindows(&bare).isEmpty());

    class Empty : public Content {
    public:
        QWidget* toolContentViewController() override { return nullptr; }
    };
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->addWidget(new Empty);
    holder.setGeometry(100, 100, 300, 200);
    holder.show();
    showToolWindow(&holder);
    EXPECT_TRUE(platform::childWindows(&holder).isEmpty());
    QWidget panel;
    EXPECT_EQ(showAccessoryWindow(nullptr, &panel, nullptr), nullptr);
}

} // namespace
