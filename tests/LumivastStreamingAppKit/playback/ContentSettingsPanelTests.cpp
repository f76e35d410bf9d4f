/*
 * Checks the settings panel from its slider scales up to the windows that hold it. A slider move
 * goes from the panel to the coordinator, which is its delegate, and on to the service, which
 * posts the change; a refresh brings service values back to the sliders. The display context
 * decides whether the panel opens as a popover at an anchor or as a floating window, and the
 * picture-in-picture state decides who places the floating one. Windows appear and go through the
 * event loop, so the window tests wait for their parent to be visible before starting the
 * coordinator.
 */
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

#include "support/EventLoop.h"
#include "support/PostedNotifications.h"
#include "support/TestArtifacts.h"

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <cmath>
#include <limits>

using namespace lumivast;
using namespace lumivast::test;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Every "ContentSettingChange" of one service.
PostedNotifications settingChanges(ContentSettingService& service)
{
    // Bound to the address of one service, so changes of another are not counted. The braces build
    // the result directly in the caller, with no copy or move on the way.
    return {NotificationName::contentSettingChange(), &service};
}

// The real window manager, keeping the accessory windows it was asked to place.
class RecordingWindowManager : public BasePIPWindowManagerService {
public:
    void positionAccessoryWindow(QWidget* accessoryWindow, const QWidget* tool) override
    {
        // Noted first, then passed on, so a test can see the request while the window is still
        // really placed. Repeated requests add repeated entries.
        placed.append({accessoryWindow, tool});
        BasePIPWindowManagerService::positionAccessoryWindow(accessoryWindow, tool);
    }
    QList<std::pair<QWidget*, const QWidget*>> placed;
};

class RecordingSettingsDelegate : public ContentSettingsCoordinatorDelegate {
public:
    void removeContentSettingsCoordinators() override
    {
        ++removals;
        // Gives up the delegate's share of the coordinator. If a test has already dropped its own
        // pointer, this was the last one and the coordinator ends here.
        coordinator.reset();
    }
    std::shared_ptr<ContentSettingsViewControllerCoordinator> coordinator;
    int removals = 0;
};

} // namespace

TEST(ContentSettingsScale, fromTheVideoSliders)
{
    // The scale is not linear: 100 is the neutral 1.0, yet 50 gives 0.375 rather than 0.5, and the
    // upper half climbs to 6.0. Positions outside 0 to 200 count as the nearest end, so 250 reads
    // as 200 and -20 as 0.
    const std::pair<float, double> rows[] = {
        {0, 0.0}, {50, 0.375}, {100, 1.0}, {150, 2.25}, {200, 6.0}, {250, 6.0}, {-20, 0.0},
    };
    for (const auto& [position, value] : rows) {
        SCOPED_TRACE(position);
        EXPECT_DOUBLE_EQ(videoValueFromSlider(position), value);
    }
}

TEST(ContentSettingsScale, toTheVideoSliders)
{
    const std::pair<double, float> rows[] = {
        {0.0, 0}, {0.375, 50}, {1.0, 100}, {2.25, 150}, {6.0, 200},
        // Beyond the range: clamped, never a non-finite position.
        {60.0, 200}, {infinity, 200}, {-0.1, 0}, {-1.5, 0}, {-infinity, 0}, {notANumber, 100},
    };
    // A value that is no number lands on the neutral 100, while the infinities go to the end on
    // their side.
    for (const auto& [value, position] : rows) {
        SCOPED_TRACE(value);
        const float shown = videoSliderValue(value);
        EXPECT_TRUE(std::isfinite(shown));
        EXPECT_NEAR(shown, position, 0.001);
    }
    // Both ways over the whole slider: a position comes back as itself.
    for (int position = 0; position <= videoSliderMaximum; ++position) {
        SCOPED_TRACE(position);
        // The position travels as a float and through a curve, so it comes back nearly equal, not
        // exactly; 0.001 is far less than the gap between two whole positions.
        EXPECT_NEAR(videoSliderValue(videoValueFromSlider(float(position))), float(position), 0.001);
    }
}

TEST(ContentSettingsScale, theTransparencySlider)
{
    // The percentage is cut, not rounded: 0.29 * 100 comes out just under 29 in binary and gives
    // 28. The slider's lower end is 10, so 0.05 and 0.0 both show as 10, and no number at all
    // shows as fully opaque.
    const std::pair<double, int> rows[] = {
        {1.0, 100}, {0.5, 50}, {0.29, 28}, {0.37, 37}, {0.05, 10}, {0.0, 10}, {3.0, 100}, {infinity, 100}, {notANumber, 100},
    };
    for (const auto& [opacity, whole] : rows) {
        SCOPED_TRACE(opacity);
        EXPECT_EQ(transparencySliderValue(opacity), whole);
    }
    EXPECT_DOUBLE_EQ(opacityFromTransparencySlider(37), 0.37);
}

namespace {

// Each test gets a new fixture object, and with it a new service, picture-in-picture state and
// window manager, which the coordinators it makes then share.
class ContentSettingsPanel : public ::testing::Test {
protected:
    std::shared_ptr<BaseContentSettingService> service = std::make_shared<BaseContentSettingService>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    std::shared_ptr<RecordingWindowManager> manager = std::make_shared<RecordingWindowManager>();
    // Declared last and so destroyed first: a coordinator it still holds is released while the
    // fixture's service and manager are alive.
    RecordingSettingsDelegate delegate;

    std::shared_ptr<ContentSettingsViewControllerCoordinator> makeCoordinator(const ContentSettingDisplayContext& context)
    {
        auto coordinator = std::make_shared<ContentSettingsViewControllerCoordinator>(
            std::make_shared<LumivastStreamingContentSettingsControllerFactory>(service, context, pip, manager));
        // The coordinator refers to the delegate weakly and the delegate owns the coordinator, so
        // the two do not keep each other alive.
        coordinator->setDelegate(delegate.weakReference());
        delegate.coordinator = coordinator;
        return coordinator;
    }

    ContentSettingsViewController* panelOf(const ContentSettingsViewControllerCoordinator& coordinator)
    {
        // Null if there is no view controller yet or it is of another type, so callers assert the
        // result before using it for the first time.
        return qobject_cast<ContentSettingsViewController*>(coordinator.viewController());
    }
};

} // namespace

TEST_F(ContentSettingsPanel, withoutADelegateItShowsNeutralPositionsAndWritesNothing)
{
    // Would put the brightness slider at 150 if the panel read the service; the 100 expected below
    // shows that it does not.
    service->setVideoBrightness(2.25);
    ContentSettingsViewController panel;
    // Counting starts after the write above, so that its own notification is left out.
    PostedNotifications changes = settingChanges(*service);
    panel.show();
    EXPECT_EQ(panel.transparencySlider()->value(), 100);
    EXPECT_EQ(panel.videoBrightnessSlider()->value(), 100);
    EXPECT_FALSE(panel.videoOnlyCheckbox()->isChecked());
    panel.videoBrightnessSlider()->setValue(150);
    panel.transparencySlider()->setValue(40);
    panel.resetVideoBrightnessButton()->click();
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(panel.resetVideoBrightnessButton()->isEnabled());
}

TEST_F(ContentSettingsPanel, everyShowRefreshesAndEveryMoveWrites)
{
    const auto coordinator = makeCoordinator(ContentSettingDisplayContext::floating(nullptr));
    coordinator->start(); // no parent window: nothing shows, but the panel is made
    ContentSettingsViewController* panel = panelOf(*coordinator);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->delegate(), coordinator.get());

    service->setWindowOpacity(0.5);
    service->setSaturation(6.0);
    service->setContrast(0.0);
    service->setFilterMode(FilterMode::videoOnly);
    // No window was shown, so the refresh that comes with showing is asked for directly.
    panel->refresh();
    EXPECT_EQ(panel->transparencySlider()->value(), 50);
    EXPECT_EQ(panel->videoBrightnessSlider()->value(), 100);
    EXPECT_EQ(panel->saturationSlider()->value(), 200);
    EXPECT_EQ(panel->contrastSlider()->value(), 0);
    EXPECT_TRUE(panel->videoOnlyCheckbox()->isChecked());
    // A reset button is enabled only where there is something to reset: brightness is still at its
    // neutral 1.0, while saturation and contrast have been moved to the two ends.
    EXPECT_FALSE(panel->resetVideoBrightnessButton()->isEnabled());
    EXPECT_TRUE(panel->resetSaturationButton()->isEnabled());
    EXPECT_TRUE(panel->resetContrastButton()->isEnabled());
    const QColor accent = panel->palette().color(QPalette::Highlight);
    EXPECT_EQ(panel->resetSaturationButton()->palette().color(QPalette::ButtonText), accent);
    EXPECT_NE(panel->resetVideoBrightnessButton()->palette().color(QPalette::ButtonText), accent);

    PostedNotifications changes = settingChanges(*service);
    panel->videoBrightnessSlider()->setValue(150);
    EXPECT_DOUBLE_EQ(service->videoBrightness(), 2.25);
    EXPECT_TRUE(panel->resetVideoBrightnessButton()->isEnabled());
    EXPECT_EQ(panel->resetVideoBrightnessButton()->palette().color(QPalette::ButtonText), accent);
    EXPECT_EQ(changes.count, 1);

    // A transparency move refreshes no reset button.
    panel->contrastSlider()->setFloatValue(100);
    panel->transparencySlider()->setValue(37);
    EXPECT_DOUBLE_EQ(service->windowOpacity(), 0.37);
    // The contrast slider already stands at 100, where a refresh would disable its button. That it
    // is still enabled shows the transparency move did not touch it; the saturation reset further
    // down does.
    EXPECT_TRUE(panel->resetContrastButton()->isEnabled());

    // Cleared so that the reset is counted alone. It both moves the slider and writes the service,
    // yet must post once, not twice.
    changes.count = 0;
    panel->resetSaturationButton()->click();
    EXPECT_EQ(panel->saturationSlider()->value(), 100);
    EXPECT_DOUBLE_EQ(service->saturation(), 1.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(panel->resetSaturationButton()->isEnabled());
    EXPECT_FALSE(panel->resetContrastButton()->isEnabled()) << "a reset refreshes all three";

    panel->videoOnlyCheckbox()->click();
    EXPECT_EQ(service->filterMode(), FilterMode::everything);
    panel->videoOnlyCheckbox()->click();
    EXPECT_EQ(service->filterMode(), FilterMode::videoOnly);
}

TEST_F(ContentSettingsPanel, aPositionBetweenWholeNumbersShowsItsWholePartAndKeepsItsValue)
{
    ContentSettingsViewController panel;
    panel.videoBrightnessSlider()->setFloatValue(videoSliderValue(1.7));
    const float kept = panel.videoBrightnessSlider()->floatValue();
    EXPECT_GT(kept, 132.0f);
    EXPECT_LT(kept, 133.0f);
    // The whole part is only what value() shows. The fraction stays in floatValue(), and 1.7 is
    // recovered from that; going back through 132 would lose it.
    EXPECT_EQ(panel.videoBrightnessSlider()->value(), 132);
    EXPECT_NEAR(videoValueFromSlider(kept), 1.7, 1e-5);
}

TEST_F(ContentSettingsPanel, thePopoverIsOneChildWindowAtTheAnchorPlacedAgainWhenAskedAgain)
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 500);
    auto* anchor = new QToolButton(&mainWindow);
    anchor->setGeometry(700, 10, 30, 30);
    mainWindow.show();
    // The popover is placed from the anchor's position on the screen, so the main window has to be
    // up first.
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow.isVisible(); }));

    auto coordinator = makeCoordinator(ContentSettingDisplayContext::popOver(&mainWindow, anchor));
    coordinator->start();
    QWidget* window = coordinator->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(platform::parentWindow(window), &mainWindow);
    EXPECT_EQ(window->windowType(), Qt::Popup) << "a popover, closed by a click elsewhere";
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar, no window buttons";
    ASSERT_TRUE(panelOf(*coordinator));
    EXPECT_EQ(panelOf(*coordinator)->window(), window);

    const QPoint placed = window->pos();
    // Moved well away, so that the second start is seen to place the same window again and not
    // merely to leave it where it was.
    window->move(placed + QPoint(-300, 200));
    coordinator->start();
    EXPECT_EQ(coordinator->window(), window);
    EXPECT_EQ(window->pos(), placed);
    EXPECT_EQ(platform::childWindows(&mainWindow).size(), 1);

    window->grab().save(QDir(testArtifactsFolder("content-settings")).filePath("panel.png"));

    // Closing drops the coordinator; its window goes with it.
    const QPointer<QWidget> watched(window);
    coordinator.reset(); // the content coordinator is its one owner
    // With the test's pointer gone, the delegate holds the last one. Closing must reach
    // removeContentSettingsCoordinators, which releases it, and the window then follows. The
    // QPointer turns null on deletion, where the plain pointer would dangle.
    window->close();
    EXPECT_EQ(delegate.removals, 1);
    EXPECT_TRUE(deletedLater(watched));
}

TEST_F(ContentSettingsPanel, aFloatingPanelGoesBelowItsWindowWhereItFitsElseAbove)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    struct Row {
        const char* name;
        int top;
        bool below;
    };
    // The panel's window is a tool window's, as the control bar's is: the tool window hangs under
    // its own window, which lies above it.
    const Row rows[] = {
        {"high on the screen", available.top() + 40, true},
        {"near the bottom", available.bottom() - 250, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget owner;
        owner.setGeometry(available.left() + 100, row.top, 400, 150);
        QWidget parent(&owner, Qt::Tool);
        // The bar ends 204 pixels under row.top. Starting 250 pixels from the bottom of the
        // available area leaves about 46 below the bar, too few for the panel; starting 40 from
        // the top leaves nearly the whole height.
        parent.setGeometry(available.left() + 100, row.top + 160, 400, 44);
        owner.show();
        parent.show();
        ASSERT_TRUE(runMainQueueUntil([&] { return parent.isVisible(); }));
        const auto coordinator = makeCoordinator(ContentSettingDisplayContext::floating(&parent));
        coordinator->start();
        QWidget* window = coordinator->window();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Filters");
        // Not resizable, so that no window manager offers to maximise it.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        const platform::Rect placed = platform::windowFrame(window);
        const platform::ReferenceWindow reference = platform::referenceWindow(&parent);
        const bool fits = platform::canBePlacedBelow(placed, reference);
        // Checks the row against the real frames: whether the panel fits depends on the screen and
        // on the panel's height, which row.below only presumes.
        EXPECT_EQ(fits, row.below);
        const platform::Point expected = platform::originRelativeTo(placed, reference, row.below);
        EXPECT_EQ(platform::windowFrame(window).x, expected.x);
        EXPECT_EQ(platform::windowFrame(window).y, expected.y);
        const QRect frame = window->frameGeometry();
        // A check in plain pixels, independent of the placement helpers used above. Above means
        // above the owner, not just above the bar, since a panel right over the bar would cover
        // the owner.
        if (row.below)
            EXPECT_GE(frame.top(), parent.frameGeometry().bottom());
        else
            EXPECT_LE(frame.bottom(), owner.frameGeometry().top());
        EXPECT_TRUE(manager->placed.isEmpty()) << "off picture-in-picture the manager is not asked";
        window->close();
        // Lets the closing finish before owner and parent go out of scope, so that the next row
        // does not start with work left over from this one.
        runMainQueue();
    }
}

TEST_F(ContentSettingsPanel, aFloatingPanelIsAToolPanelWithItsOwnTitleAndCloseButtonAndNoMaximise)
{
    QWidget parent;
    parent.setGeometry(300, 200, 320, 180);
    parent.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return parent.isVisible(); }));
    const auto coordinator = makeCoordinator(ContentSettingDisplayContext::floating(&parent));
    coordinator->start();
    QWidget* window = coordinator->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
    // No window manager's title bar, whose buttons it does not choose; a tool panel of its parent.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window->parentWidget(), &parent);
    // Its own title and one button, which the keyboard reaches and which closes it.
    auto* title = window->findChild<QLabel*>("panelTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Filters");
    const QList<QToolButton*> buttons = window->findChild<QWidget*>("panelHeader")->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QToolButton* close = buttons.first();
    EXPECT_EQ(close->accessibleName(), "Close");
    // Tests one bit, so a stronger policy that also takes clicks passes as long as Tab reaches the
    // button.
    EXPECT_TRUE(close->focusPolicy() & Qt::TabFocus);
    // Both positions are mapped to the window, because the title and the panel sit in different
    // parents and their own y values could not be compared.
    EXPECT_LT(title->mapTo(window, QPoint(0, 0)).y(), panelOf(*coordinator)->mapTo(window, QPoint(0, 0)).y())
        << "the title strip is above the settings";
    window->grab().save(QDir(testArtifactsFolder("content-settings")).filePath("floating-panel.png"));
    // Unlike in the popover test, the test keeps its own pointer to the coordinator, so the
    // delegate's release does not end it and the window can still be asked whether it is visible.
    close->click();
    runMainQueue();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delegate.removals, 1);
}

TEST_F(ContentSettingsPanel, inPictureInPictureTheWindowManagerPlacesTheFloatingPanel)
{
    QWidget parent;
    parent.setGeometry(300, 200, 320, 180);
    parent.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return parent.isVisible(); }));
    // Set before the coordinator is made and started. With the state off, the same floating
    // context is placed without asking the manager, as the test of the two screen heights shows.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    const auto coordinator = makeCoordinator(ContentSettingDisplayContext::floating(&parent));
    coordinator->start();
    ASSERT_EQ(manager->placed.size(), 1);
    EXPECT_EQ(manager->placed[0].first, coordinator->window());
    EXPECT_EQ(manager->placed[0].second, &parent);
    coordinator->start();
    EXPECT_EQ(manager->placed.size(), 2) << "placed again when asked again";
}

// The labels beside the sliders are not read with them, and three buttons read "Reset" alone.
TEST_F(ContentSettingsPanel, aScreenReaderReadsEachSliderAndResetButtonByWhatItSets)
{
    ContentSettingsViewController panel;
    // The bare panel is the root of the search for faults, so it is given a name of its own as
    // well.
    panel.setAccessibleName(panel.windowTitle());
    panel.show();
    const test::AccessibilityFaults faults = test::accessibilityFaults(&panel);
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();

    const struct {
        const char* name;
        QAccessible::Role role;
        QWidget* control;
    } rows[] = {
        {"Transparency", QAccessible::Slider, panel.transparencySlider()},
        {"Brightness", QAccessible::Slider, panel.videoBrightnessSlider()},
        {"Saturation", QAccessible::Slider, panel.saturationSlider()},
        {"Contrast", QAccessible::Slider, panel.contrastSlider()},
        {"Reset brightness", QAccessible::PushButton, panel.resetVideoBrightnessButton()},
        {"Reset saturation", QAccessible::PushButton, panel.resetSaturationButton()},
        {"Reset contrast", QAccessible::PushButton, panel.resetContrastButton()},
        {"Video only", QAccessible::CheckBox, panel.videoOnlyCheckbox()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto node = test::findAccessible(&panel, QString::fromUtf8(row.name), row.role);
        ASSERT_TRUE(node);
        // Compares the object itself, so a right name attached to the wrong slider or button fails
        // too.
        EXPECT_EQ(node->object, row.control);
    }
    // A slider's value reads as it moves.
    panel.videoBrightnessSlider()->setValue(150);
    const auto brightness = test::findAccessible(&panel, QStringLiteral("Brightness"));
    ASSERT_TRUE(brightness && brightness->interface->valueInterface());
    EXPECT_EQ(brightness->interface->valueInterface()->currentValue().toInt(), 150);
}
