#pragma once

#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <variant>

namespace lumivast {

// Where a screen puts its view controller (its main widget). The value keeps the window
// controller alive; it does not keep widgets alive: a widget Qt has deleted reads as null, and
// the screen then installs nothing. Copied freely. Installing is the screen's own job, as each
// screen does it its own way.
class ViewControllerDisplayContext {
public:
    // The screen's widget becomes the window's content.
    struct Window {
        std::shared_ptr<platform::WindowController> windowController;
    };
    // The screen's widget becomes a new page of the tab view controller.
    struct TabViewController {
        QPointer<platform::TabViewController> tabViewController;
    };
    // The screen's widget becomes a child of `parent` and fills `containerView`.
    struct ContainerView {
        QPointer<QWidget> parent;
        QPointer<QWidget> containerView;
    };

    static ViewControllerDisplayContext window(std::shared_ptr<platform::WindowController> windowController)
    {
        return {Window{std::move(windowController)}};
    }
    static ViewControllerDisplayContext tabViewController(platform::TabViewController* tabViewController)
    {
        return {TabViewController{tabViewController}};
    }
    static ViewControllerDisplayContext containerView(QWidget* parent, QWidget* containerView)
    {
        return {ContainerView{parent, containerView}};
    }

    const Window* asWindow() const { return std::get_if<Window>(&m_value); }
    const TabViewController* asTabViewController() const { return std::get_if<TabViewController>(&m_value); }
    const ContainerView* asContainerView() const { return std::get_if<ContainerView>(&m_value); }

private:
    ViewControllerDisplayContext(std::variant<Window, TabViewController, ContainerView> value) : m_value(std::move(value)) {}
    std::variant<Window, TabViewController, ContainerView> m_value;
};

} // namespace lumivast
