#pragma once

#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"

#include <QPointer>

namespace lumivast {

// The host screen of the film search field, which opens the titles chosen there.
class SearchTextFieldViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<SearchTextFieldViewControllerCoordinatorDelegate> {
public:
    virtual ~SearchTextFieldViewControllerCoordinatorDelegate() = default;
    virtual void searchTextFieldDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item) = 0;
};

// Puts the film search field into a container of its host screen (the home page's field
// container) and passes the titles chosen among its results on to its delegate. Main thread
// only.
class SearchTextFieldViewControllerCoordinator : public ViewControllerCoordinator, public AutocompleteViewModelDelegate {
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

    void setDelegate(platform::WeakReference<SearchTextFieldViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Makes the field the first time and fills the container with it; nothing without a
    // container.
    void start() override;

    void autocompleteDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item) override;

private:
    platform::WeakReference<SearchTextFieldViewControllerCoordinatorDelegate> m_delegate;
    QPointer<QWidget> m_parentController;
    QPointer<QWidget> m_containerView;
    SearchTextFieldViewController::ClientMaker m_makeClient;
};

} // namespace lumivast
