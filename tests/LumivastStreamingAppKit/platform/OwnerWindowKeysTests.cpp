#include "LumivastStreamingAppKit/platform/OwnerWindowKeys.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

using namespace lumivast::platform;
using lumivast::test::runMainQueueUntil;

namespace {

// A window with a menu bar whose File menu has Quit (Ctrl+Q), recording the keys that reach it.
class OwnerWindow : public QWidget {
public:
    OwnerWindow()
    {
        setGeometry(100, 100, 500, 400);
        auto* bar = new QMenuBar(this);
        quit = bar->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(quit, &QAction::triggered, quit, [this] { ++quits; });
    }
    QAction* quit;
    int quits = 0;
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt)
            keys << event->keyCombination();
    }
};

// A window tied to `parent`, of the given kind, holding a button and a text field.
QWidget* childWindow(QWidget* parent, Qt::WindowFlags flags)
{
    auto* window = new QWidget(parent, flags);
    window->setGeometry(parent->mapToGlobal(QPoint(20, 40)).x(), parent->mapToGlobal(QPoint(20, 40)).y(), 240, 90);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QPushButton(QStringLiteral("Play"), window));
    layout->addWidget(new QLineEdit(window));
    window->show();
    return window;
}

} // namespace

TEST(OwnerWindowKeys, controlAndAltKeysNoWidgetTookInAWindowTiedToAnotherAreThatWindowsShortcuts)
{
    forwardShortcutsToOwnerWindows();
    struct Row {
        const char* name;
        std::function<QWidget*(QWidget& owner)> make;
    };
    const Row rows[] = {
        {"a control bar", [](QWidget& owner) { return childWindow(&owner, Qt::Tool | Qt::FramelessWindowHint); }},
        // Two windows away: a panel opened from the control bar.
        {"a panel of the control bar",
         [](QWidget& owner) { return childWindow(childWindow(&owner, Qt::Tool), Qt::Tool | Qt::FramelessWindowHint); }},
        {"a window of the kind Wayland pop-ups are", [](QWidget& owner) { return childWindow(&owner, Qt::ToolTip); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnerWindow owner;
        owner.show();
        QWidget* window = row.make(owner);
        ASSERT_TRUE(runMainQueueUntil([&] { return window->isVisible(); }));
        EXPECT_EQ(ownerWindow(window), &owner);
        auto* button = window->findChild<QPushButton*>();
        auto* field = window->findChild<QLineEdit*>();

        // The owner's own key (picture-in-picture), and its menu's shortcut.
        QTest::keyClick(button, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(owner.keys, QList<QKeyCombination>{Qt::CTRL | Qt::Key_P});
        EXPECT_EQ(owner.quits, 1);
        // What the window's widgets take stays there: plain keys, and a text field's Ctrl+A.
        QTest::keyClick(button, Qt::Key_A);
        field->setText(QStringLiteral("typed"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->selectedText(), QStringLiteral("typed"));
        EXPECT_EQ(owner.keys.size(), 1);
        // A disabled entry is no shortcut: its key reaches the window as a key.
        owner.quit->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(owner.quits, 1);
        EXPECT_EQ(owner.keys.value(1), Qt::CTRL | Qt::Key_Q);
    }
}

TEST(OwnerWindowKeys, aWindowOfItsOwnKeepsItsKeys)
{
    forwardShortcutsToOwnerWindows();
    OwnerWindow owner;
    OwnerWindow other;
    owner.show();
    other.show();
    ASSERT_TRUE(runMainQueueUntil([&] { return owner.isVisible() && other.isVisible(); }));
    EXPECT_EQ(ownerWindow(&other), &other);
    QTest::keyClick(&other, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(owner.keys.isEmpty());
    EXPECT_EQ(other.keys, QList<QKeyCombination>{Qt::CTRL | Qt::Key_P});
}
