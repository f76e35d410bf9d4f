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
    iconOnly->setToolTip(QStringLiteral("Go back to the previous page"));
    auto* clickablePanel = new QWidget;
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

    EXPECT_EQ(faults.controls, 5) << faults.report().toStdString();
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

TEST(AccessibilityAudit, takesADisabledControlAndASelectableTextForWhatTheyAre)
{
    QWidget screen;
    screen.setAccessibleName(QStringLiteral("Screen"));
    auto* layout = new QHBoxLayout(&screen);
    auto* disabled = new QPushButton(QStringLiteral("Reset"));
    disabled->setEnabled(false);
    auto* selectable = new QLabel(QStringLiteral("A title to copy"));
    selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* unnamedSelectable = new QLabel;
    unnamedSelectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(disabled);
    layout->addWidget(selectable);
    layout->addWidget(unnamedSelectable);
    screen.show();

    const test::AccessibilityFaults faults = test::accessibilityFaults(&screen);
    EXPECT_TRUE(faults.withoutAction.isEmpty()) << faults.report().toStdString();
    // An empty text that takes the keyboard is still a control without a name.
    EXPECT_EQ(faults.controls, 2) << faults.report().toStdString();
    EXPECT_EQ(faults.withoutName.size(), 1) << faults.report().toStdString();
}

TEST(AccessibilityAudit, leavesOutWhatDoesNotShow)
{
    QWidget screen;
    screen.setAccessibleName(QStringLiteral("Screen"));
    auto* layout = new QHBoxLayout(&screen);
    auto* hidden = new QToolButton;
    layout->addWidget(hidden);
    hidden->hide();
    screen.show();

    EXPECT_TRUE(test::accessibilityFaults(&screen).none());
}
