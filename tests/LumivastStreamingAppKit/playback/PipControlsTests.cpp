/*
 * Drives the picture-in-picture controls panel and checks when it shows, hides, talks to its
 * viewer and passes requests on. The PipControls fixture builds the panel directly and scripts its
 * delegate, while PipControlsLayout goes through the coordinator that makes and places the panel.
 * In both, the panel shares a BasePIPService with the test: changing that service's state sets the
 * panel going. Notifications, fades and the one-second pointer check run on the main queue, so
 * tests turn the queue before they look. Where something must happen they wait for the condition,
 * and where nothing may change they let a fixed time pass.
 */
#include "LumivastStreamingAppKit/playback/PipControlsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include "support/EventLoop.h"
#include "support/Keyboard.h"
#include "support/RecordingContentViewer.h"
#include "support/TestArtifacts.h"

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QElapsedTimer>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The coordinator's side of the panel, as the test sets it.
class ScriptedControlsDelegate : public PipControlsViewControllerDelegate {
public:
    std::optional<bool> isMouseInside() const override
    {
        // Counting the questions lets a test tell a check that ran and left the panel alone from
        // one that did not run.
        ++asked;
        return inside;
    }
    void hideWindows() override { calls << "hideWindows"; }
    void openContentSettings() override { calls << "openContentSettings"; }

    // Empty stands for "cannot tell", which is also the answer until a test sets one.
    std::optional<bool> inside;
    mutable int asked = 0;
    QStringList calls;
};

// Members are destroyed in reverse order, so the delegate goes before the root widget and the
// panel in it. The panel therefore gets a weak reference to the delegate.
class PipControls : public ::testing::Test {
protected:
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    // Built with root as its parent and so deleted along with it; the fixture must not delete it.
    PipControlsViewController* panel = nullptr;
    ScriptedControlsDelegate delegate;

    void SetUp() override
    {
        root->resize(480, 270);
        panel = new PipControlsViewController(pip, root.get());
        panel->setDelegate(delegate.weakReference());
        root->show();
        // A child widget does not count as visible while its window is hidden, so shown() could
        // not come true without this.
        ASSERT_TRUE(runMainQueueUntil([&] { return root->isVisible(); }));
    }

    // Shown and faded in.
    bool shown() const { return !panel->controlsHidden() && panel->isVisible() && platform::viewAlpha(panel->contentView()) == 1.0; }
    // Faded out and hidden.
    bool hidden() const { return panel->controlsHidden() && !panel->isVisible() && panel->contentView()->isHidden(); }

    // Turns picture-in-picture on or off as the window's controls do, and waits for the panel to
    // hear of it.
    void toggle(PIPMode mode = PIPMode::browser)
    {
        pip->togglePIP(mode);
        runMainQueue();
    }

    // Renders the icon at the size the button uses. The fixed pixel format keeps a mere difference
    // of format out of the comparison with named().
    static QImage imageOf(const QAbstractButton* button)
    {
        return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Images of different sizes are unequal, so 18 by 18 has to match the icon size of the buttons
    // compared with it.
    static QImage named(const QString& name)
    {
        return platform::vectorImage(name, QSize(18, 18))->toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

} // namespace

TEST_F(PipControls, startsHiddenWithPlayPauseHiddenAndDisabled)
{
    // The root is on screen by now, so the panel is hidden by its own doing and not by its
    // parent's.
    EXPECT_TRUE(hidden());
    EXPECT_TRUE(panel->playPauseButton()->isHidden());
    EXPECT_FALSE(panel->playPauseButton()->isEnabled());
    EXPECT_EQ(panel->pipContentSettingState(), PipContentSettingState::notVisible);
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, PipControlsConfig::PlayPauseButtonState::hidden);
    EXPECT_FALSE(panel->contentViewer());

    // Outside picture-in-picture the pointer shows nothing.
    panel->setControlsHidden(false);
    // Nothing is expected to happen, so there is no condition to wait for; a fade-in started by
    // mistake would be over by now.
    runMainQueueFor(PipControlsViewController::fadeMs + 100);
    EXPECT_TRUE(hidden());
}

TEST_F(PipControls, turningPictureInPictureOnShowsThePanelAndOneSecondLaterItHidesOnlyWithThePointerOutside)
{
    struct Row {
        const char* name;
        std::optional<bool> inside;
        bool hides;
    };
    // A definite "outside" is needed to hide the panel. An unknown pointer position counts like
    // one inside and leaves it up.
    const Row rows[] = {
        {"pointer outside", false, true},
        {"pointer inside", true, false},
        {"cannot tell", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The last two rows leave the panel up and the mode on, so each row first goes back to off
        // and hidden. Setting the state works from either side, where a toggle would turn the
        // first row on.
        pip->setPIPState(PIPState::off());
        panel->setControlsHidden(true);
        ASSERT_TRUE(runMainQueueUntil([&] { return hidden(); }));
        delegate.inside = row.inside;
        // Cleared after the panel has settled, so that the count below belongs to this row's check
        // alone.
        delegate.asked = 0;

        QElapsedTimer clock;
        // Started before the toggle, so the time read is at least the time the panel's own timer
        // has run. That makes the lower bound of 1000 ms below hold.
        clock.start();
        toggle();
        ASSERT_TRUE(runMainQueueUntil([&] { return shown(); }));
        EXPECT_LT(clock.elapsed(), 900) << "shown before the check";
        if (row.hides) {
            ASSERT_TRUE(runMainQueueUntil([&] { return hidden(); }));
            // The fade-out comes on top of the second, so just the lower bound is fixed.
            EXPECT_GE(clock.elapsed(), 1000);
        } else {
            // Counted from the moment the panel was shown, which is after the toggle, so the
            // one-second check falls well within it.
            runMainQueueFor(1300);
            EXPECT_TRUE(shown());
        }
        // One question per turning on: a pointer found inside does not make the panel ask again.
        EXPECT_EQ(delegate.asked, 1);
    }
}

TEST_F(PipControls, turningPictureInPictureOffHidesAtOnceAndTheCheckAsksNothing)
{
    // Keeps the panel up through its first check, so that turning the mode off is what hides it.
    delegate.inside = true;
    toggle();
    ASSERT_TRUE(runMainQueueUntil([&] { return shown(); }));
    // Lets the check that belongs to turning on go by; otherwise its question could be counted
    // against turning off.
    runMainQueueFor(1100);
    delegate.asked = 0;

    toggle();
    // The flag changes as soon as the panel hears of the mode, while the widget stays visible
    // until the fade ends. Hence the separate wait for hidden().
    EXPECT_TRUE(panel->controlsHidden());
    ASSERT_TRUE(runMainQueueUntil([&] { return hidden(); }));
    runMainQueueFor(1100);
    EXPECT_EQ(delegate.asked, 0);
    EXPECT_TRUE(hidden());
}

TEST_F(PipControls, thePointerShowsAndHidesThePanelInPictureInPicture)
{
    // Stops the one-second check from hiding the panel between the steps below. It also shows that
    // setControlsHidden(true) hides without regard to the delegate's answer.
    delegate.inside = true;
    toggle();
    ASSERT_TRUE(runMainQueueUntil([&] { return shown(); }));
    panel->setControlsHidden(true);
    ASSERT_TRUE(runMainQueueUntil([&] { return hidden(); }));
    panel->setControlsHidden(false);
    ASSERT_TRUE(runMainQueueUntil([&] { return shown(); }));
}

TEST_F(PipControls, whileTheContentSettingsShowNothingShowsOrHidesThePanel)
{
    // With the pointer outside, the check would hide the panel if the content settings did not
    // hold it.
    delegate.inside = false;
    toggle();
    ASSERT_TRUE(runMainQueueUntil([&] { return shown(); }));
    panel->setPipContentSettingState(PipContentSettingState::visible);

    panel->setControlsHidden(true);
    runMainQueueFor(1300); // past the fade and the one-second check
    EXPECT_TRUE(shown());
    // Even leaving picture-in-picture does not take the panel away while the settings are up.
    toggle(); // off
    runMainQueueFor(PipControlsViewController::fadeMs + 100);
    EXPECT_TRUE(shown());

    panel->setPipContentSettingState(PipContentSettingState::notVisible);
    // Asks anew, so the test does not depend on whether the requests held back earlier are made up
    // for.
    panel->setControlsHidden(true);
    EXPECT_TRUE(runMainQueueUntil([&] { return hidden(); }));
}

TEST_F(PipControls, thePictureInPictureButtonLeavesFromEitherModeAndEntersInBrowserMode)
{
    // Starts in theater mode to show that the mode left is not remembered: the second click enters
    // browser mode.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    panel->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::off());
    panel->pipButton()->click();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
}

TEST_F(PipControls, thePlayPauseButtonFollowsTheBoundViewerAndIgnoresAnyOther)
{
    using State = PipControlsConfig::PlayPauseButtonState;
    RecordingContentViewer first;
    RecordingContentViewer second;
    // Set before binding and not reported, so the expectations below show that binding reads the
    // viewer's present state.
    first.state = ContentViewerVideoState::paused(1.0f);
    panel->setContentViewer(&first);
    panel->bindContentViewer();
    // The button offers what a press would do, so a paused video gives play and a playing one
    // gives pause.
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::play);
    EXPECT_TRUE(panel->playPauseButton()->isEnabled());
    EXPECT_EQ(imageOf(panel->playPauseButton()), named("play"));

    first.report(ContentViewerVideoState::playing(1.0f));
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::pause);
    EXPECT_EQ(imageOf(panel->playPauseButton()), named("pause"));
    panel->playPauseButton()->click();
    EXPECT_EQ(first.commands, QList<ContentViewerCommand>{ContentViewerCommand::togglePlayPause()});

    // Another viewer is bound; the first keeps its closure and still reports.
    panel->setContentViewer(&second);
    panel->bindContentViewer();
    // The second viewer was given no state, and the button goes away instead of keeping the pause
    // it had from the first.
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::hidden);
    EXPECT_FALSE(panel->playPauseButton()->isEnabled());
    // Without a live callback the next report would reach nobody, and the test would pass for the
    // wrong reason.
    ASSERT_TRUE(first.callback);
    first.report(ContentViewerVideoState::paused());
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::hidden);

    second.report(ContentViewerVideoState::playing());
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::pause);
    second.report(ContentViewerVideoState::noVideo());
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, State::hidden);
    EXPECT_FALSE(panel->playPauseButton()->isEnabled());
    // The configuration and the enabled state change with the report, but the widget itself may
    // take longer to hide.
    EXPECT_TRUE(runMainQueueUntil([&] { return panel->playPauseButton()->isHidden(); }));
}

TEST_F(PipControls, withoutAViewerPlayPauseSendsNothingAndTheStateStays)
{
    RecordingContentViewer viewer;
    viewer.state = ContentViewerVideoState::playing();
    {
        // Destroyed while still set on the panel. Binding and toggling afterwards have to find no
        // viewer instead of a stale pointer.
        RecordingContentViewer gone;
        panel->setContentViewer(&gone);
    }
    panel->bindContentViewer();
    panel->togglePlayPauseAction();
    EXPECT_EQ(panel->controlsConfig().playPauseButtonState, PipControlsConfig::PlayPauseButtonState::hidden);
    EXPECT_TRUE(viewer.commands.isEmpty());
}

TEST_F(PipControls, hideWindowsAndContentSettingsGoToTheDelegate)
{
    panel->hideWindowButton()->click();
    panel->contentSettingsButton()->click();
    EXPECT_EQ(delegate.calls, (QStringList{"hideWindows", "openContentSettings"}));

    // With an empty delegate a click is dropped, so the count stays at the two calls made above.
    panel->setDelegate({});
    panel->hideWindowButton()->click();
    EXPECT_EQ(delegate.calls.size(), 2);
}

TEST_F(PipControls, inPictureInPictureTabReachesTheButtonsWhoseKeysPressThemAndTheKeyboardKeepsThePanelUp)
{
    test::ScopedFocusRing ring;
    ASSERT_TRUE(test::showActive(root.get()));
    const auto ringed = [] {
        const QWidget* widget = platform::FocusRing::ringedWidget();
        return widget ? widget->objectName() : QStringLiteral("(none)");
    };
    // Notes the ring's place after every press, so the list shows the order of the stops and where
    // it wraps round.
    const auto tabs = [&](int count) {
        QStringList visited;
        for (int tab = 0; tab < count; ++tab) {
            test::pressKey(Qt::Key_Tab);
            visited << ringed();
        }
        return visited;
    };

    // Outside picture-in-picture there is nothing to reach.
    EXPECT_EQ(tabs(2), (QStringList{"(none)", "(none)"}));

    delegate.inside = false;
    toggle();
    // The pointer is outside, so the one-second check hides the panel first. The Tab presses below
    // then start from a hidden panel and still find its buttons.
    ASSERT_TRUE(runMainQueueUntil([&] { return hidden(); }));
    // No video: no play/pause.
    EXPECT_EQ(tabs(4), (QStringList{"contentSettingsButton", "hideWindowButton", "pipButton", "contentSettingsButton"}));
    EXPECT_TRUE(runMainQueueUntil([&] { return shown(); })) << "the keyboard brings the panel up";

    // The pointer leaves the window: the panel stays around the keyboard.
    panel->setControlsHidden(true);
    runMainQueueFor(PipControlsViewController::fadeMs + 200);
    EXPECT_TRUE(shown());
    // Saved for a person to look at; no expectation reads it.
    root->grab().save(QDir(testArtifactsFolder("pip-controls")).filePath("keyboard-at-panel.png"));

    RecordingContentViewer viewer;
    viewer.state = ContentViewerVideoState::playing();
    panel->setContentViewer(&viewer);
    panel->bindContentViewer();
    runMainQueueFor(PipControlsViewController::fadeMs + 200);
    // The ring still stands on contentSettingsButton from the four presses above, so the first Tab
    // goes to hideWindowButton. The play/pause button now comes after pipButton, and the fifth
    // press is back at the start.
    EXPECT_EQ(tabs(5), (QStringList{"hideWindowButton", "pipButton", "playPauseButton", "contentSettingsButton", "hideWindowButton"}));

    // Each row names the delegate calls and the number of viewer commands that one key press must
    // cause. Space, Return and Enter press a button, while Left causes neither.
    const struct {
        const char* control;
        Qt::Key key;
        QStringList calls;
        int commands;
    } rows[] = {
        {"hideWindowButton", Qt::Key_Space, {"hideWindows"}, 0},
        {"contentSettingsButton", Qt::Key_Return, {"openContentSettings"}, 0},
        {"playPauseButton", Qt::Key_Enter, {}, 1},
        {"playPauseButton", Qt::Key_Space, {}, 1},
        // Not a button's key.
        {"contentSettingsButton", Qt::Key_Left, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        ASSERT_TRUE(test::tabUntil([&] { return ringed() == row.control; })) << "Tab never brings the ring there";
        // Emptied once the ring has arrived, so that the key press alone accounts for what
        // follows.
        delegate.calls.clear();
        viewer.commands.clear();
        test::pressKey(row.key);
        EXPECT_EQ(delegate.calls, row.calls);
        EXPECT_EQ(viewer.commands.size(), row.commands);
        // A press leaves the keyboard where it was, so a button can be pressed again without
        // tabbing back.
        EXPECT_EQ(ringed(), row.control);
    }

    // Return on the picture-in-picture button leaves it: the panel goes and the keyboard with it.
    ASSERT_TRUE(test::tabUntil([&] { return ringed() == "pipButton"; }));
    test::pressKey(Qt::Key_Return);
    EXPECT_TRUE(pip->pipState().isOff());
    EXPECT_TRUE(runMainQueueUntil([&] { return hidden(); }));
    EXPECT_EQ(ringed(), "(none)");
    // One more Tab shows that the buttons have left the tab order, and not merely lost the ring.
    EXPECT_EQ(tabs(1), QStringList{"(none)"});
}

// The content belongs to the window. The coordinator is declared last and so is released first,
// while the content it was given still exists.
class PipControlsLayout : public ::testing::Test {
protected:
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* content = new QWidget(window.get());
    std::shared_ptr<PipControlsViewControllerCoordinator> coordinator =
        std::make_shared<PipControlsViewControllerCoordinator>(content, pip);

    void SetUp() override
    {
        window->setGeometry(200, 200, 480, 270);
        content->setGeometry(0, 0, 480, 270);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, QColor("#1d5e8c"));
        content->setPalette(palette);
        // Without this a plain child widget would not paint the palette's colour, and the saved
        // picture would show no content behind the panel.
        content->setAutoFillBackground(true);
        coordinator->start();
    }
};

TEST_F(PipControlsLayout, thePanelLiesCentredNearTheBottomOfTheContentAndFollowsItsSize)
{
    PipControlsViewController* panel = coordinator->pipControlsViewController();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), content);
    EXPECT_EQ(panel->delegate(), static_cast<PipControlsViewControllerDelegate*>(coordinator.get()));
    coordinator->start();
    EXPECT_EQ(coordinator->pipControlsViewController(), panel) << "made once";

    // QRect's centre is rounded down: a panel 100 wide in 480 spans 190 to 289, so its centre is
    // 239 against 240, hence the one pixel allowed. QRect::bottom() is the last row inside, so one
    // is added to get the edge.
    const auto centredNearTheBottom = [&] {
        const QRect frame = panel->geometry();
        return qAbs(frame.center().x() - content->width() / 2) <= 1 &&
               frame.bottom() + 1 == content->height() - PipControlsViewControllerCoordinator::bottomMargin;
    };
    EXPECT_TRUE(centredNearTheBottom());
    const int withoutPlayPause = panel->width();
    // A hidden widget hears of its resizes only once shown: the content is on screen, as in use.
    window->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return content->isVisible(); }));
    window->resize(640, 360);
    // The window has no layout, so the content is resized by hand. The position is checked without
    // turning the main queue, so the panel has to move during the resize itself.
    content->resize(640, 360);
    EXPECT_TRUE(centredNearTheBottom());

    // A video brings the play/pause button in: the panel grows, and is centred again once it
    // shows.
    RecordingContentViewer viewer;
    viewer.state = ContentViewerVideoState::playing();
    panel->setContentViewer(&viewer);
    panel->bindContentViewer();
    // The width follows the binding at once, even with the panel still hidden.
    EXPECT_GT(panel->width(), withoutPlayPause);

    pip->togglePIP(PIPMode::browser);
    ASSERT_TRUE(runMainQueueUntil([&] { return !panel->controlsHidden() && platform::viewAlpha(panel->contentView()) == 1.0; }));
    EXPECT_TRUE(centredNearTheBottom());
    runMainQueueFor(100);
    window->grab().save(QDir(testArtifactsFolder("pip-controls")).filePath("overlay-over-content.png"));
}

TEST_F(PipControlsLayout, isTheMouseInsideReadsThePointerNowAndCannotTellOffScreen)
{
    // This is the "cannot tell" answer that leaves the panel up after its one-second check.
    EXPECT_EQ(coordinator->isMouseInside(), std::nullopt) << "the window is not shown";
    window->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));

    QCursor::setPos(content->mapToGlobal(QPoint(20, 20)));
    // Read straight after the pointer is moved, with no turn of the main queue, so the answer
    // cannot rest on a mouse event seen earlier.
    EXPECT_EQ(coordinator->isMouseInside(), true);
    // With a content 480 wide this is x = 510, beyond its right edge.
    QCursor::setPos(content->mapToGlobal(QPoint(content->width() + 30, 10)));
    EXPECT_EQ(coordinator->isMouseInside(), false);

    window->hide();
    // The pointer has not moved since it was found outside, so being off screen takes precedence
    // over where it is.
    EXPECT_EQ(coordinator->isMouseInside(), std::nullopt);
}

TEST_F(PipControlsLayout, requestsOfThePanelGoUpToTheDelegate)
{
    // A local object that goes away before the fixture's coordinator does, which therefore gets a
    // weak reference.
    class Recording : public PipControlsViewControllerCoordinatorDelegate {
    public:
        void hideWindows() override { calls << "hideWindows"; }
        void openContentSettings() override { calls << "openContentSettings"; }
        QStringList calls;
    } delegate;
    coordinator->setDelegate(delegate.weakReference());
    // The click travels from the panel to the coordinator, which is its delegate, and from there
    // to the coordinator's own delegate.
    coordinator->pipControlsViewController()->hideWindowButton()->click();
    coordinator->pipControlsViewController()->contentSettingsButton()->click();
    EXPECT_EQ(delegate.calls, (QStringList{"hideWindows", "openContentSettings"}));
}

TEST_F(PipControls, aScreenReaderReadsThePanelsButtonsWhereverTheKeyboardReachesThem)
{
    root->setAccessibleName(QStringLiteral("Window"));
    // Keeps the panel up past the one-second check while the accessibility tree is read.
    delegate.inside = true;
    toggle();
    RecordingContentViewer viewer;
    viewer.state = ContentViewerVideoState::paused();
    panel->setContentViewer(&viewer);
    panel->bindContentViewer();
    ASSERT_TRUE(runMainQueueUntil([&] { return shown() && panel->playPauseButton()->isVisible(); }));

    const test::AccessibilityFaults faults = test::accessibilityFaults(root.get());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();

    // The names depend on state: "Play" because the video is paused, "Exit" because
    // picture-in-picture is on. The description of play/pause covers both directions.
    const struct {
        const char* name;
        QAbstractButton* button;
        const char* description;
    } rows[] = {
        {"Play", panel->playPauseButton(), "Play Pause"},
        {"Content settings", panel->contentSettingsButton(), "Content Settings"},
        {"Hide windows", panel->hideWindowButton(), "Hide Windows"},
        {"Exit picture in picture", panel->pipButton(), "Exit Picture in Picture"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto node = test::findAccessible(panel, QString::fromUtf8(row.name), QAccessible::PushButton);
        ASSERT_TRUE(node);
        // The search goes by name and role, so this makes sure it found the real button and not
        // another element that reads the same.
        EXPECT_EQ(node->object, row.button);
        EXPECT_EQ(node->description, row.description);
        // Its stand-in, where Tab takes the keyboard, reads the same.
        KeyboardStandIn* standIn = panel->keyboardStandIns()->standIn(row.button);
        ASSERT_TRUE(standIn);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(standIn);
        EXPECT_EQ(reader->text(QAccessible::Name), row.name);
        EXPECT_EQ(reader->role(), QAccessible::PushButton);
    }

    // Play/pause is named for what a press does.
    viewer.report(ContentViewerVideoState::playing());
    runMainQueue();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->playPauseButton())->text(QAccessible::Name), "Pause");
    const auto hide = test::findAccessible(panel, QStringLiteral("Hide windows"));
    ASSERT_TRUE(hide);
    ASSERT_TRUE(test::pressAccessible(*hide));
    // A press through accessibility may arrive later than a click(), so the call is waited for.
    EXPECT_TRUE(runMainQueueUntil([&] { return delegate.calls.contains("hideWindows"); }));
}
