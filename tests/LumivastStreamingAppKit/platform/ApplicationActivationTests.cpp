#include "LumivastStreamingAppKit/platform/ApplicationActivation.h"

#include "LumivastStreamingAppKit/platform/FirstScreen.h"

#include "support/RecordingWindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <chrono>

using namespace lumivast;
using platform::ActivationPolicy;

TEST(ApplicationActivation, theProgramOutlivesItsLastWindowWhileHiddenFromTheTaskbarOrInTheTray)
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
        {"accessory, no tray item", ActivationPolicy::accessory, false, false},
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

TEST(ApplicationActivation, aWindowClosedBeforeTheFirstScreenFindsTheTrayItemThatKeepsTheProgram)
{
    platform::ApplicationActivation activation(std::make_shared<test::RecordingWindowSystem>());
    activation.setActivationPolicy(ActivationPolicy::regular);
    QObject launch;
    bool trayItemMade = false;
    platform::afterFirstScreen(&launch, [&] {
        trayItemMade = true;
        activation.setStatusItemShown(true);
    }, std::chrono::hours(1));
    QWidget window;
    window.show();
    // What the close finds decides whether the program ends with it.
    window.close();
    EXPECT_TRUE(trayItemMade);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    activation.setStatusItemShown(false);
}
