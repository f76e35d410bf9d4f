/*
 * Tests the accessibility audit itself, on small screens whose faults are known beforehand. Each
 * test builds a named screen, shows it and passes it to accessibilityFaults(), then compares the
 * lists of missing names, unfit roles and missing actions with what was planted. The lists are
 * read by position, so the order in which widgets join the layout matters. The first test also
 * finds a button through its accessible name and role and presses it that way.
 */
#include "tests/support/Accessibility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumivast;

// The audit the screens' tests lean on must see what a screen reader's user meets.
TEST(AccessibilityAudit, findsAControlWithATooltipAloneOrARoleThatSaysNothing)
{
    QWidget screen;
    screen.setAccessibleName(QStringLiteral("Screen"));
    auto* layout = new QHBoxLayout(&screen);
    auto* named = new QPushButton(QStringLiteral("Reload"));
    auto* iconOnly = new QToolButton;
    // The tooltip is all this button offers; the audit is to report it as nameless all the same.
    iconOnly->setToolTip(QStringLiteral("Go back to the previous page"));
    auto* clickablePanel = new QWidget;
    // Taking the focus makes this plain widget count as a control, although it has neither a name
    // nor a role that tells what it does.
    clickablePanel->setFocusPolicy(Qt::StrongFocus);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setAccessibleName(QStringLiteral("Volume"));
    auto* field = new QLineEdit;
    field->setAccessibleName(QStringLiteral("Address"));
    for (QWidget* widget : {static_cast<QWidget*>(named), static_cast<QWidget*>(iconOnly), clickablePanel,
                            static_cast<QWidget*>(slider), static_cast<QWidget*>(field)})
        layout->addWidget(widget);
    screen.show();

    const test::AccessibilityFaults faults = test::accessibilityFaults(&screen);

    // The five widgets in the layout; the screen that holds them is not counted.
    EXPECT_EQ(faults.controls, 5) << faults.report().toStdString();
    // The tool button and the panel. The panel is at fault twice, as it is also the one entry
    // among the unfit roles.
    ASSERT_EQ(faults.withoutName.size(), 2) << faults.report().toStdString();
    EXPECT_TRUE(faults.withoutName[0].contains(QLatin1String("QToolButton"))) << faults.report().toStdString();
    ASSERT_EQ(faults.unfitRole.size(), 1) << faults.report().toStdString();
    EXPECT_TRUE(faults.unfitRole[0].startsWith(QLatin1String("QWidget"))) << faults.report().toStdString();
    EXPECT_TRUE(faults.withoutAction.isEmpty()) << faults.report().toStdString();

    const auto reload = test::findAccessible(&screen, QStringLiteral("Reload"), QAccessible::PushButton);
    ASSERT_TRUE(reload);
    bool pressed = false;
    QObject::connect(named, &QPushButton::clicked, [&] { pressed = true; });
    EXPECT_TRUE(test::pressAccessible(*reload));
    // A button's press is an animated click: it lands a moment later, as on screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed; }));
}

TEST(AccessibilityAudit, leavesOutWhatDoesNotShow)
{
    QWidget screen;
    screen.setAccessibleName(QStringLiteral("Screen"));
    auto* layout = new QHBoxLayout(&screen);
    // Nameless like the button reported above, so only its being hidden can keep it out of the
    // lists.
    auto* hidden = new QToolButton;
    layout->addWidget(hidden);
    // An explicit hide outlasts the parent's show(), so the button stays hidden when the screen
    // appears.
    hidden->hide();
    screen.show();

    EXPECT_TRUE(test::accessibilityFaults(&screen).none());
}

// A disabled button offers no press until enabled, and a selectable text is read, not acted on:
// neither is a fault; a disabled button without a name still is.
TEST(AccessibilityAudit, takesADisabledButtonAndAReadableTextAsTheyAre)
{
    QWidget screen;
    screen.setAccessibleName(QStringLiteral("Screen"));
    auto* layout = new QHBoxLayout(&screen);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setEnabled(false);
    auto* unnamed = new QToolButton;
    unnamed->setEnabled(false);
    auto* message = new QLabel(QStringLiteral("The file cannot be written."));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* empty = new QLabel;
    // A label without text that still takes the focus: it should be reported both for its missing
    // name and for its role.
    empty->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* widget : {static_cast<QWidget*>(save), static_cast<QWidget*>(unnamed), static_cast<QWidget*>(message),
                            static_cast<QWidget*>(empty)})
        layout->addWidget(widget);
    screen.show();

    const test::AccessibilityFaults faults = test::accessibilityFaults(&screen);
    EXPECT_TRUE(faults.withoutAction.isEmpty()) << faults.report().toStdString();
    // The unnamed tool button first, then the empty label, in layout order. The disabled Save
    // button and the message are named by their own text.
    ASSERT_EQ(faults.withoutName.size(), 2) << faults.report().toStdString();
    EXPECT_TRUE(faults.withoutName[0].contains(QLatin1String("QToolButton"))) << faults.report().toStdString();
    // Only the empty label: the message is a label too, but its selectable text gives a reader
    // something to read.
    ASSERT_EQ(faults.unfitRole.size(), 1) << faults.report().toStdString();
    EXPECT_TRUE(faults.unfitRole[0].startsWith(QLatin1String("QLabel"))) << faults.report().toStdString();
}
