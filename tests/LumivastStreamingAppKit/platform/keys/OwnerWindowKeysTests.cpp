#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"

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

namespace {

// An object that is sent a key while it is being deleted, as the web engine does to its view's
// items; the receiver is then no longer what its type says.
class SentAKeyAsItGoes : public QObject {
public:
    ~SentAKeyAsItGoes() override
    {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::sendEvent(this, &tab);
    }
};

} // namespace

// Which events the program-wide filter acts on: only a key press with Control or Alt that reaches
// a window tied to another one; every other receiver and event passes on untouched.
TEST(OwnerWindowKeys, onlyAKeyPressThatReachesAWindowTiedToAnotherIsActedOn)
{
    forwardShortcutsToOwnerWindows();
    OwnerWindow owner;
    owner.show();
    QWidget* bar = childWindow(&owner, Qt::Tool | Qt::FramelessWindowHint);
    auto* menu = new QMenu(bar);
    menu->addAction(QStringLiteral("Item"));
    QObject plainObject;
    ASSERT_TRUE(runMainQueueUntil([&] { return bar->isVisible(); }));

    struct Row {
        const char* name;
        std::function<QObject*()> receiver;
        QEvent::Type type;
        QKeyCombination keys;
        // What the owner then gets: its shortcut run, or the key.
        int quits;
        QList<QKeyCombination> ownerKeys;
    };
    const Row rows[] = {
        {"Ctrl+Q in the control bar", [&] { return bar; }, QEvent::KeyPress, Qt::CTRL | Qt::Key_Q, 1, {}},
        {"Alt+Q, no shortcut of the owner", [&] { return bar; }, QEvent::KeyPress, Qt::ALT | Qt::Key_Q, 0, {Qt::ALT | Qt::Key_Q}},
        {"a release", [&] { return bar; }, QEvent::KeyRelease, Qt::CTRL | Qt::Key_Q, 0, {}},
        {"a plain key", [&] { return bar; }, QEvent::KeyPress, QKeyCombination(Qt::Key_Q), 0, {}},
        {"Ctrl+Q in the owner itself", [&] { return &owner; }, QEvent::KeyPress, Qt::CTRL | Qt::Key_Q, 0, {Qt::CTRL | Qt::Key_Q}},
        {"Ctrl+Q in a menu of the control bar", [&] { return menu; }, QEvent::KeyPress, Qt::CTRL | Qt::Key_Q, 0, {}},
        {"Ctrl+Q to an object that is no widget", [&] { return &plainObject; }, QEvent::KeyPress, Qt::CTRL | Qt::Key_Q, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        owner.quits = 0;
        owner.keys.clear();
        QKeyEvent event(row.type, row.keys.key(), row.keys.keyboardModifiers());
        QCoreApplication::sendEvent(row.receiver(), &event);
        EXPECT_EQ(owner.quits, row.quits);
        EXPECT_EQ(owner.keys, row.ownerKeys);
    }

    // A key to an object on its way out passes by without a look at it.
    delete new SentAKeyAsItGoes;
    EXPECT_EQ(owner.quits, 0);
    EXPECT_TRUE(owner.keys.isEmpty());
}
