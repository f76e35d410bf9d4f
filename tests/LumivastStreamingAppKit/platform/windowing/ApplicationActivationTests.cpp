#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"

#include "support/EventLoop.h"
#include "support/RecordingWindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using namespace lumivast;
using platform::ActivationPolicy;

// Out of the taskbar and out of the tray, a program left without a window could be reached no more.
TEST(ApplicationActivation, theProgramOutlivesItsLastWindowOnlyWhileInTheTray)
{
    platform::ApplicationActivation activation(std::make_shared<test::RecordingWindowSystem>());
    const struct {
        const char* name;
        ActivationPolicy policy;
        bool statusItemShown;
        bool quitsWithLastWindow;
    } rows[] = {
        {"regular, no tray item", ActivationPolicy::regular, false, true},
        {"regular, in the tray", ActivationPolicy::regular, true, false},
        {"accessory, no tray item", ActivationPolicy::accessory, false, true},
        {"accessory, in the tray", ActivationPolicy::accessory, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Either order of the two changes ends the same.
        activation.setActivationPolicy(row.policy);
        activation.setStatusItemShown(row.statusItemShown);
        EXPECT_EQ(QApplication::quitOnLastWindowClosed(), row.quitsWithLastWindow);
        activation.setStatusItemShown(row.statusItemShown);
        activation.setActivationPolicy(row.policy);
        EXPECT_EQ(QApplication::quitOnLastWindowClosed(), row.quitsWithLastWindow);
    }
    activation.setStatusItemShown(false);
    activation.setActivationPolicy(ActivationPolicy::regular);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST(ApplicationActivation, outOfTheTaskbarAWindowThatGoesWithTheKeyboardHandsItBackToTheWindowTheUserCameFrom)
{
    platform::ApplicationActivation activation(std::make_shared<test::RecordingWindowSystem>());
    activation.setActivationPolicy(ActivationPolicy::accessory);
    const auto restore = qScopeGuard([&] { activation.setActivationPolicy(ActivationPolicy::regular); });
    QWidget main;
    main.resize(400, 300);
    // A panel of the main window, as the channel selector is.
    auto* panel = new QWidget(&main, Qt::Tool);
    panel->resize(200, 150);
    QWidget preferences;
    preferences.resize(200, 150);

    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const struct {
        const char* name;
        QWidget* window;
        std::function<void(QWidget*)> end;
    } rows[] = {
        {"a panel hidden", panel, [](QWidget* window) { window->hide(); }},
        {"a window closed", &preferences, [](QWidget* window) { window->close(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.window->show();
        row.window->activateWindow();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return QApplication::activeWindow() == row.window; }));
        row.end(row.window);
        EXPECT_TRUE(test::runMainQueueUntil([&] { return QApplication::activeWindow() == &main; }));
    }

    // A window hidden without the keyboard hands nothing on; one that goes with it gives nothing
    // to a window the user came from that is hidden too.
    preferences.show();
    preferences.activateWindow();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return QApplication::activeWindow() == &preferences; }));
    main.hide();
    test::runMainQueueFor(50);
    EXPECT_EQ(QApplication::activeWindow(), &preferences);
    preferences.close();
    test::runMainQueueFor(50);
    EXPECT_FALSE(main.isVisible());
    EXPECT_NE(QApplication::activeWindow(), &main);
}
