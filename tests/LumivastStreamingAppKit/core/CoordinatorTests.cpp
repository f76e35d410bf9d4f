/*
 * Checks how coordinators find and release one another: the lookup of a child by class, and what
 * happens to a coordinator's widget and children when it goes. Small coordinator classes with a
 * base and a subclass are placed in child lists in different orders, since order and inheritance
 * decide the lookup. Lifetimes are watched through QPointer and weak_ptr, which see an object go
 * without keeping it. As real widgets are made, a QApplication has to exist before these tests
 * run.
 */
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/core/WindowCoordinator.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>

using namespace lumivast;
using lumivast::test::deletedLater;

namespace {

// Each start() makes a new widget without a Qt parent, so a second start() replaces the controller
// of the first.
struct ScreenCoordinator : ViewControllerCoordinator {
    explicit ScreenCoordinator(QString name = {}) : name(std::move(name)) {}
    void start() override { setViewController(new QWidget); }
    QString name;
};
struct DetailCoordinator : ScreenCoordinator {
    using ScreenCoordinator::ScreenCoordinator;
};
struct OtherCoordinator : ViewControllerCoordinator {
    void start() override {}
};
struct ToolWindowCoordinator : WindowCoordinator {};
struct SelectorWindowCoordinator : ToolWindowCoordinator {};

// A class without contentCoordinator() gives false here instead of a compile error, which lets a
// test assert that the member is absent.
template <class T>
constexpr bool namesItsContent = requires(const T& coordinator) { coordinator.contentCoordinator(); };

// A lookup without a match gives a null pointer; as "none" it can stand in the same column of
// expected texts as a name.
template <class T>
QString nameOf(const std::shared_ptr<T>& coordinator)
{
    return coordinator ? coordinator->name : QStringLiteral("none");
}

} // namespace

TEST(Coordinator, childLookupYieldsTheFirstChildOfTheClassOrOfASubclass)
{
    using Children = QList<std::shared_ptr<ViewControllerCoordinator>>;
    struct Case {
        const char* name;
        Children children;
        QString screen; // lookup for ScreenCoordinator
        QString detail; // lookup for DetailCoordinator
    };
    const Case cases[] = {
        {"no children", {}, "none", "none"},
        {"another class only", {std::make_shared<OtherCoordinator>()}, "none", "none"},
        {"two of the class: the earlier",
         {std::make_shared<OtherCoordinator>(), std::make_shared<ScreenCoordinator>("a"), std::make_shared<ScreenCoordinator>("b")},
         "a", "none"},
        {"a subclass counts for its base",
         {std::make_shared<DetailCoordinator>("d"), std::make_shared<ScreenCoordinator>("s")}, "d", "d"},
        {"the base does not count for a subclass",
         {std::make_shared<ScreenCoordinator>("s"), std::make_shared<DetailCoordinator>("d")}, "s", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherCoordinator parent;
        parent.childCoordinators = c.children;
        EXPECT_EQ(nameOf(parent.childCoordinator<ScreenCoordinator>()), c.screen);
        EXPECT_EQ(nameOf(parent.childCoordinator<DetailCoordinator>()), c.detail);
        // The lists hold shared pointers, so equality means the same objects in the same order,
        // not merely equal names.
        EXPECT_EQ(parent.childCoordinators, c.children) << "the lookup changes nothing";
    }
}

TEST(Coordinator, windowCoordinatorsLookUpTheirContentChildrenTheSameWay)
{
    ToolWindowCoordinator window;
    // Only a window that shows a main window's content names it (ContentWindowCoordinator).
    static_assert(!namesItsContent<ToolWindowCoordinator>);
    EXPECT_EQ(window.windowController, nullptr);
    EXPECT_EQ(window.childCoordinator<ScreenCoordinator>(), nullptr);

    auto detail = std::make_shared<DetailCoordinator>("d");
    window.childCoordinators = {std::make_shared<OtherCoordinator>(), detail};
    EXPECT_EQ(window.childCoordinator<ScreenCoordinator>(), detail);

    auto selector = std::make_shared<SelectorWindowCoordinator>();
    window.childWindowCoordinators.append(selector);
    EXPECT_EQ(firstCoordinatorOfType<SelectorWindowCoordinator>(window.childWindowCoordinators), selector);
    EXPECT_EQ(firstCoordinatorOfType<ToolWindowCoordinator>(window.childWindowCoordinators), selector);
}

TEST(Coordinator, droppingACoordinatorReleasesItsControllerAndChildren)
{
    // Declared outside the block so that it outlives the coordinator: the widget's end then cannot
    // come from its Qt parent.
    QWidget container;
    QPointer<QWidget> controller;
    std::weak_ptr<ViewControllerCoordinator> child;
    {
        auto parent = std::make_shared<ScreenCoordinator>();
        parent->start();
        controller = parent->viewController();
        controller->setParent(&container); // embedded: Qt is its parent too
        auto made = std::make_shared<ScreenCoordinator>();
        // A weak pointer, so that the only owners are `made` and the parent's list, both of which
        // end with the block.
        child = made;
        parent->childCoordinators.append(made);
    }
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(deletedLater(controller));
}

TEST(Coordinator, aControllerThatQtDeletedIsNoneAndIsNotDeletedAgain)
{
    auto coordinator = std::make_shared<ScreenCoordinator>();
    {
        // Deletes its child widget at the end of the block, while the coordinator is still alive
        // and has not been told.
        QWidget container;
        coordinator->start();
        coordinator->viewController()->setParent(&container);
    }
    EXPECT_EQ(coordinator->viewController(), nullptr);

    // Replacing a controller releases the previous one.
    coordinator->start();
    QPointer<QWidget> first = coordinator->viewController();
    coordinator->start();
    // Holds whether the first widget is already deleted, when first.data() is null, or still waits
    // for its deletion.
    EXPECT_NE(coordinator->viewController(), first.data());
    EXPECT_TRUE(deletedLater(first));
}
