/*
 * Checks two small types that pages and windows share: the toolbar interface, whose defaults offer
 * nothing, and the display context, which says where a page is shown. The context keeps a window
 * controller alive but merely watches widgets, so its widget pointers turn null once the widgets
 * are deleted.
 */
#include "LumivastStreamingAppKit/channels/ViewControllerDisplayContext.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>

using namespace lumivast;

namespace {

// Overrides nothing, so the test sees the interface's own defaults.
class PlainPage : public QWidget, public ToolbarItemProvider {};

class PageWithButtons : public QWidget, public ToolbarItemProvider {
public:
    QList<QAbstractButton*> rightBarButtonItems() const override { return {m_apply}; }
    QAbstractScrollArea* contentScrollView() const override { return m_scroll; }

private:
    // Both widgets are children of the page, which deletes them; callers get plain pointers that
    // are valid as long as the page is.
    QPushButton* m_apply = new QPushButton("Apply", this);
    QScrollArea* m_scroll = new QScrollArea(this);
};

TEST(ToolbarItemProvider, aPageThatProvidesNothingListsNoButtonsAndNoScrollArea)
{
    const PlainPage page;
    EXPECT_TRUE(page.items().isEmpty());
    EXPECT_TRUE(page.leftBarButtonItems().isEmpty());
    EXPECT_TRUE(page.rightBarButtonItems().isEmpty());
    EXPECT_EQ(page.contentScrollView(), nullptr);

    const PageWithButtons other;
    // Going through the interface shows that the overrides are reached by virtual calls.
    const ToolbarItemProvider& provider = other;
    EXPECT_TRUE(provider.items().isEmpty());
    ASSERT_EQ(provider.rightBarButtonItems().size(), 1);
    EXPECT_EQ(provider.rightBarButtonItems()[0]->text(), "Apply");
    EXPECT_NE(provider.contentScrollView(), nullptr);
}

TEST(ViewControllerDisplayContext, keepsTheWindowControllerButNoWidget)
{
    std::weak_ptr<platform::WindowController> controller;
    std::optional<ViewControllerDisplayContext> window;
    {
        // After this block the context holds the sole strong reference, so lock() below succeeds
        // because of it.
        auto made = std::make_shared<platform::WindowController>();
        controller = made;
        window = ViewControllerDisplayContext::window(made);
    }
    ASSERT_TRUE(window->asWindow());
    EXPECT_EQ(window->asWindow()->windowController, controller.lock());
    EXPECT_FALSE(window->asTabViewController());

    auto* parent = new QWidget;
    auto* container = new QWidget(parent);
    const ViewControllerDisplayContext inContainer = ViewControllerDisplayContext::containerView(parent, container);
    const ViewControllerDisplayContext copy = inContainer;
    ASSERT_TRUE(copy.asContainerView());
    EXPECT_EQ(copy.asContainerView()->containerView, container);
    // Deleting the parent deletes the child too, and the copied context sees both pointers become
    // null.
    delete parent;
    EXPECT_TRUE(copy.asContainerView()->parent.isNull());
    EXPECT_TRUE(copy.asContainerView()->containerView.isNull());

    auto* tabs = new platform::TabViewController;
    const ViewControllerDisplayContext inTabs = ViewControllerDisplayContext::tabViewController(tabs);
    EXPECT_EQ(inTabs.asTabViewController()->tabViewController, tabs);
    delete tabs;
    EXPECT_TRUE(inTabs.asTabViewController()->tabViewController.isNull());
}

} // namespace
