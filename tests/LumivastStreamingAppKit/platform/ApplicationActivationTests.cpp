/*
 * Checks how the activation policy and the tray item together decide Qt's application-wide
 * quit-on-last-window flag. Each row drives the same activation object through both setters, first
 * in one order and then in the other, and reads the flag after each pair. Only a regular
 * application without a tray item quits with its last window.
 */
#include "LumivastStreamingAppKit/platform/ApplicationActivation.h"

#include "support/RecordingWindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>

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
    // The flag belongs to the whole process, so the regular state without a tray item is put back
    // for tests that run after this one.
    activation.setStatusItemShown(false);
    activation.setActivationPolicy(ActivationPolicy::regular);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}
