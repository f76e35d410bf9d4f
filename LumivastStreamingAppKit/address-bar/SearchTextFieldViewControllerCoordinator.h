#pragma once

#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"

#include <QPointer>

namespace lumivast {

// Puts the film search field into a container of its host screen (the home page's field
// container). Main thread only.
class SearchTextFieldViewControllerCoordinator : public ViewControllerCoordinator {
public:
    // The container is a view of `parentController`, the screen that hosts the field.
    SearchTextFieldViewControllerCoordinator(QWidget* parentController, QWidget* containerView,
                                             SearchTextFieldViewController::ClientMaker makeClient = {});

    QWidget* parentController() const { return m_parentController; }
    QWidget* containerView() const { return m_containerView; }
    SearchTextFieldViewController* searchTextFieldViewController() const
    {
        return qobject_cast<SearchTextFieldViewController*>(viewController());
    }

    // Makes the field the first time and fills the container with it; nothing without a
    // container.
    void start() override;

private:
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    SearchTextFieldViewController::ClientMaker m_makeClient;
};

} // namespace lumivast
